#pragma once
// Shared pieces of the register tests: login contexts of the demo users of
// the central stand-in and the answer of the certificate picker.
#include <string>

#include "admin/DadosBasico.h"
#include "dfe/core/DFeWinCrypt.h"
#include "support/BancoCentral.h"

namespace cadastrosteste {

// The demo users: firm staff (1), the client user of company 1 (2) and the
// master user of a client company (3); the active company `empresa`.
inline admin::TDadosBasico Contexto(int usuario, int empresa = 1) {
  admin::TDadosBasico d;
  d.UsuarioLogadoID = std::to_string(usuario);
  d.EmpresaAtivaID = std::to_string(empresa);
  d.EmpresaAtivaRazao = empresa == 1 ? "EMPRESA DEMONSTRACAO LTDA" : "COMERCIO EXEMPLO DE VILA VELHA LTDA";
  d.EmpresaAtivaCNPJ = empresa == 1 ? "11.222.333/0001-81" : "11.444.777/0001-61";
  d.EmpresaAtivaMunicipio = empresa == 1 ? "SÃO PAULO" : "VILA VELHA";
  d.EmpresaAtivaUF = empresa == 1 ? "SP" : "ES";
  switch (usuario) {
    case 1:
      d.UsuarioLogadoNome = "FUNCIONARIO PELM";
      d.UsuarioLogadoEmail = "funcionario@pelm.com.br";
      d.UsuarioFuncionarioPelm = "S";
      break;
    case 2:
      d.UsuarioLogadoNome = "CLIENTE DEMONSTRACAO";
      d.UsuarioLogadoEmail = "cliente@demonstracao.com.br";
      d.UsuarioFuncionarioPelm = "N";
      break;
    default:
      d.UsuarioLogadoNome = "MASTER DEMONSTRACAO";
      d.UsuarioLogadoEmail = "master@demonstracao.com.br";
      d.UsuarioFuncionarioPelm = "N";
      d.UsuarioMaster = d.UsuarioClientePelm = true;
  }
  return d;
}

// The certificate picker answers with a fixed serial number (empty: the
// user cancels) while it lives.
class EscolhaNoRepositorio {
 public:
  explicit EscolhaNoRepositorio(std::string serie)
      : anterior_(dfe::TDFeWinCrypt::SetSeletorCertificado(
            [serie](const dfe::TListaCertificados&, const std::string&, const std::string&) { return serie; })) {}
  ~EscolhaNoRepositorio() { dfe::TDFeWinCrypt::SetSeletorCertificado(anterior_); }
  EscolhaNoRepositorio(const EscolhaNoRepositorio&) = delete;
  EscolhaNoRepositorio& operator=(const EscolhaNoRepositorio&) = delete;

 private:
  dfe::TDFeWinCrypt::TSeletorCertificado anterior_;
};

// The configuration row of company `empresa` as the save tests start from
// it: homologation, NSUs 5, 6 and 7, the supplier folder "/dados/xml".
inline void ConfiguracaoInicial(const std::filesystem::path& dataDir, int empresa) {
  const std::string id = std::to_string(empresa);
  testsupport::ExecutaNoBanco(
      dataDir,
      ("DELETE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + id +
       "; INSERT INTO CONFIGURACAO (CONFIG_FK_EMP, CONFIG_USAR_CAPICOM, CONFIG_AMBIENTE_WEBSERVICE, CONFIG_ULT_NSU, "
       "CONFIG_UTL_NSU_CTE, CONFIG_ULT_NSU_SERV_NACIONAL, CONFIG_USA_CERTIF_BD, CONFIG_PATH_GRAVAR_XML_ENT) VALUES (" +
       id + ", 'N', 'H', 5, 6, 7, 'N', '/dados/xml');")
          .c_str());
}

}  // namespace cadastrosteste
