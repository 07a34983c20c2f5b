#pragma once
// The login context of the demo's company 2, for the management windows'
// tests and the measuring tool of big lists (header-only: the programs that
// include it link the admin library).
#include "admin/DadosBasico.h"

namespace gerenciarteste {

// Company 2 for the master user of the client company (cost centres by
// percentage) or, with `funcionario`, for a staff member of the firm.
inline admin::TDadosBasico DadosEmpresa2(bool funcionario = false) {
  admin::TDadosBasico d;
  d.UsuarioLogadoID = funcionario ? "1" : "3";
  d.UsuarioLogadoNome = funcionario ? "FUNCIONARIO PELM" : "MASTER DEMONSTRACAO";
  d.UsuarioFuncionarioPelm = funcionario ? "S" : "N";
  d.UsuarioClientePelm = !funcionario;
  d.UsuarioMaster = !funcionario;
  d.EmpresaAtivaID = "2";
  d.EmpresaAtivaRazao = "COMERCIO EXEMPLO DE VILA VELHA LTDA";
  d.EmpresaAtivaCNPJ = "11.444.777/0001-61";
  d.EmpresaAtivaMunicipio = "VILA VELHA";
  d.EmpresaAtivaUF = "ES";
  d.EmpresaAtivaAmbiente = "H";
  d.EmpresaAtivaTipoCC = "P";
  d.EmpresaAtivaUsaCC = true;
  d.UsuarioPerfil = funcionario ? "" : "2";
  return d;
}

}  // namespace gerenciarteste
