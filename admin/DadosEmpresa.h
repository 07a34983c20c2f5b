#pragma once
// The data page of the company register as the window shows it: what the
// controls hold, copied out so the logic runs without the window.
#include <string>

#include "platform/DateTime.h"

namespace admin {

struct TDadosEmpresa {
  std::string ID;                    // edtID
  std::string Razao;                 // edtRazao
  std::string CNPJ;                  // edtCNPJ, as shown (masked)
  std::string UF;                    // edtUF: the selected state; empty: none selected
  int UFID = 0;                      //   its UF_ID
  std::string Cidade;                // edtCidade: the selected municipality; empty: none
  int CidadeID = 0;                  //   its MI_ID
  bool Ativo = true;                 // edtSituacao: "Ativo" (item 0) or "Inativo"
  std::string InscricaoMunicipal;    // edtInscricaoMunicipal
  // The certificate group.
  std::string SerieCertificado;      // edtSerieCertificado
  std::string ArquivoCertificado;    // edtArquivoCertificado: file name without folder
  std::string Senha;                 // edtSenha
  platform::TDateTime DataVencimento = 0;  // DateEdit1 (a date; 0: empty)
};

}  // namespace admin
