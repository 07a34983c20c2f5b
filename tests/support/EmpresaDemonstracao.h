#pragma once
// The login context of the firm's staff user with the stand-in's demo
// company active, as its activation leaves it: the holder of the test
// certificate in the fake tax services.
#include "admin/DadosBasico.h"

namespace testsupport {

inline admin::TDadosBasico EmpresaDemonstracao() {
  admin::TDadosBasico d;
  d.EmpresaAtivaID = "1";
  d.EmpresaAtivaRazao = "EMPRESA DEMONSTRACAO LTDA";
  d.EmpresaAtivaCNPJ = "11.222.333/0001-81";
  d.EmpresaAtivaUF = "SP";
  d.EmpresaAtivaMunicipio = "SÃO PAULO";
  d.EmpresaAtivaCodIBGE = "3550308";
  d.UsuarioLogadoID = "1";
  d.UsuarioLogadoNome = "FUNCIONARIO PELM";
  d.UsuarioFuncionarioPelm = "S";
  return d;
}

}  // namespace testsupport
