#pragma once
// The login context: who is logged in, which company is active and three
// settings. The login creates it, the company activation fills the company
// half, and every window receives it when it is opened.
#include <string>

#include "platform/SSLType.h"

namespace admin {

using platform::TSSLType;

struct TDadosBasico {
  std::string EmpresaAtivaRazao;      // legal name of the active company
  std::string EmpresaAtivaCNPJ;       // CNPJ, masked 99.999.999/9999-99
  std::string UsuarioLogadoNome;
  bool UsuarioLogadoAdmin = false;    // always false
  std::string EmpresaAtivaID;         // empty when no company is active
  std::string UsuarioLogadoID;
  std::string UsuarioLogadoEmail;
  std::string EmpresaAtivaMunicipio;
  std::string EmpresaAtivaUF;
  std::string EmpresaAtivaCodIBGE;    // 7-digit IBGE code; picks the NFS-e provider
  bool EmpresaAtivaUsaCapicom = false;
  std::string EmpresaAtivaTipoCC;     // cost-centre allocation: "V" value, "P" percentage
  bool EmpresaAtivaUsaCC = false;
  std::string EmpresaAtivaAmbiente;   // "P" production, "H" homologation, empty: not configured
  bool UsuarioLogadoVisuArquivos = false;
  std::string EmpresaIDGO;            // id in the firm's client system
  std::string UsuarioFuncionarioPelm; // "S" for staff of the firm (the column's text as stored)
  TSSLType TypeTLS = TSSLType::LT_TLSv1_2;
  bool ConfigNaoExibirTelaEstoque = false;
  std::string UsuarioPerfil;          // profile id in the active company; empty when none
  std::string COnfigPathXMLFornecedor;
  bool UsuarioMaster = false;
  bool UsuarioClientePelm = false;
};

// The active company as the windows' headers show it: the legal name, a line
// break, then CNPJ - municipality - state.
inline std::string CabecalhoEmpresa(const TDadosBasico& d) {
  return d.EmpresaAtivaRazao + "\n" + d.EmpresaAtivaCNPJ + " - " + d.EmpresaAtivaMunicipio + " - " + d.EmpresaAtivaUF;
}

}  // namespace admin
