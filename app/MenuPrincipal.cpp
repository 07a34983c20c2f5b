/*
 * Holds the fixed table of the main menu's eight tiles and the rules drawn from it: which check
 * refuses a tile's window and which tiles are enabled for a user. The table is built once in TTela
 * order, so lookups index it by Indice instead of searching. RecusaAbertura walks a tile's checks
 * in order and stops at the first one Vale finds true. The two permission builders combine each
 * row's Acesso member pointer and its master and client flags with the logged user's data.
 */
#include "app/MenuPrincipal.h"

namespace app {

namespace {

using admin::TPerfilUsuario;

// Shared by several rows. ConsultaDFe keeps its own wording for the same cases.
constexpr const char* kErroSemContexto = "Erro.";
constexpr const char* kSemPerfil = "Usuario ativo não tem perfil definido.";
constexpr const char* kAtiveEmpresa = "Ative uma empresa antes de continuar!";

// SemContexto is tested first because it is the only check that accepts a null d. Every other case
// reads d, so each row's list puts SemContexto ahead of the rest.
bool Vale(TChecagem c, const admin::TDadosBasico* d, const TPerfilUsuario* p) {
  if (c == TChecagem::SemContexto) return d == nullptr;
  switch (c) {
    // The two profile checks differ only in the flag test. A blank staff flag without a profile is
    // refused by SemPerfilNaoFuncionario but not by this one.
    case TChecagem::SemPerfilFuncionarioN: return d->UsuarioFuncionarioPelm == "N" && !p;
    case TChecagem::SemPerfilNaoFuncionario: return d->UsuarioFuncionarioPelm != "S" && !p;
    case TChecagem::SemEmpresa: return d->EmpresaAtivaID.empty();
    case TChecagem::SemAmbiente: return d->EmpresaAtivaAmbiente.empty();
    // Unlike the two above, this reads the profile name in the company data, not the permission
    // object.
    case TChecagem::SemPerfilNaEmpresa: return d->UsuarioFuncionarioPelm != "S" && d->UsuarioPerfil.empty();
    // Present only so every enumerator has a case; it was already handled before the switch.
    case TChecagem::SemContexto: break;
  }
  return false;
}

}  // namespace

const std::array<TDefinicaoTela, kQuantidadeTelas>& DefinicoesTelas() {
  using C = TChecagem;
  // Function-local static, built on the first call and shared afterwards. The rows must follow
  // TTela order. GerenciarEmpresa is the only row with TambemMasterNaoCliente and has no checks.
  // CentroCusto is the only SoCliente row.
  static const std::array<TDefinicaoTela, kQuantidadeTelas> telas{{
      {TTela::ConsultaDFe, "btnConsultaDFe", "CONSULTA DF-E", 1, &TPerfilUsuario::ConsultaDFeAcesso, false, false,
       {{C::SemContexto, "Erro. "},
        {C::SemPerfilFuncionarioN, kSemPerfil},
        {C::SemEmpresa, "Atenção! Ative uma empresa antes de continuar!"},
        {C::SemAmbiente, "Atenção! Configure os dados básicos da empresa, antes de consulta DF-e."}},
       TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, true, false},
      {TTela::GerenciaDFe, "btnGerenciaDFe", "GERENCIAR DF-E", 2, &TPerfilUsuario::GerenciarDFeAcessar, false, false,
       {{C::SemContexto, kErroSemContexto}, {C::SemPerfilFuncionarioN, kSemPerfil}, {C::SemEmpresa, kAtiveEmpresa}},
       TModalidade::Modal, TInstancia::PorAbertura, TFalhaAbertura::PropagaComErro, true, false},
      {TTela::DFeEmitidos, "btnDFeEmitidos", "DF-E EMITIDOS", 3, &TPerfilUsuario::DFeEmitidosAcesso, false, false,
       {{C::SemContexto, kErroSemContexto}, {C::SemPerfilNaoFuncionario, kSemPerfil}, {C::SemEmpresa, kAtiveEmpresa}},
       TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, false, false},
      {TTela::GerenciarEmpresa, "btnGerenciarEmpresa", "EMPRESA", 6, &TPerfilUsuario::EmpresaAcesso, true, false, {},
       TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, false, false},
      {TTela::GerenciarUsuario, "btnGerenciarUsuario", "USUÁRIOS", 7, &TPerfilUsuario::UsuarioAcesso, false, false,
       {{C::SemContexto, kErroSemContexto}, {C::SemEmpresa, kAtiveEmpresa}},
       TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, false, false},
      {TTela::Perfil, "btnPerfil", "PERFIL DO USUÁRIO", 10, &TPerfilUsuario::PerfilAcesso, false, false,
       {{C::SemContexto, kErroSemContexto}, {C::SemEmpresa, kAtiveEmpresa}},
       TModalidade::Modal, TInstancia::PorAbertura, TFalhaAbertura::Propaga, false, false},
      {TTela::ConfiguracaoSistema, "btnConfiguracaoSistema", "CONFIGURAÇÃO", 8, &TPerfilUsuario::ConfigSistemaAcesso,
       false, false,
       {{C::SemContexto, kErroSemContexto},
        {C::SemEmpresa, kAtiveEmpresa},
        {C::SemPerfilNaEmpresa, "Usuário logado não tem permissão para acessar essa tela."}},
       TModalidade::Modal, TInstancia::PorAbertura, TFalhaAbertura::Propaga, false, true},
      {TTela::CentroCusto, "btnCentroCusto", "CENTRO DE CUSTO", 11, &TPerfilUsuario::CentroCustoAcesso, false, true,
       {{C::SemContexto, kErroSemContexto}, {C::SemEmpresa, kAtiveEmpresa}},
       TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, false, false},
  }};
  return telas;
}

// The enum value is used directly as an index, so only the eight enumerators are valid here.
const TDefinicaoTela& DefinicaoTela(TTela tela) { return DefinicoesTelas()[Indice(tela)]; }

std::string RecusaAbertura(TTela tela, const admin::TDadosBasico* dados, const TPerfilUsuario* perfil) {
  // An empty list, as for GerenciarEmpresa, returns empty and lets the tile open.
  for (const auto& r : DefinicaoTela(tela).Checagens)
    if (Vale(r.Checagem, dados, perfil)) return r.Mensagem;
  return {};
}

bool& TPermissoesMenu::operator[](TTela t) {
  // The member pointers follow TTela order, so Indice(t) picks the matching field. A new tile
  // needs the enum, this list and the table extended together.
  bool TPermissoesMenu::*const campos[] = {
      &TPermissoesMenu::ConsultaDFe,      &TPermissoesMenu::GerenciaDFe, &TPermissoesMenu::DFeEmitidos,
      &TPermissoesMenu::GerenciarEmpresa, &TPermissoesMenu::GerenciarUsuario, &TPermissoesMenu::Perfil,
      &TPermissoesMenu::ConfiguracaoSistema, &TPermissoesMenu::CentroCusto};
  return this->*campos[Indice(t)];
}

// Reuses the non-const overload, only reading, and returns a copy.
bool TPermissoesMenu::operator[](TTela t) const { return const_cast<TPermissoesMenu&>(*this)[t]; }

TPermissoesMenu PermissoesIniciais(const admin::TDadosBasico& dados) {
  TPermissoesMenu p;
  for (const auto& t : DefinicoesTelas())
    if (t.TambemMasterNaoCliente && !dados.UsuarioClientePelm) p[t.Tela] = dados.UsuarioMaster;
  return p;
}

TPermissoesMenu PermissoesMenu(const admin::TDadosBasico& dados, TPerfilUsuario* perfil) {
  // Staff flag exactly "S" together with the client flag.
  const bool funcionarioCliente = dados.UsuarioFuncionarioPelm == "S" && dados.UsuarioClientePelm;
  TPermissoesMenu p;
  if (!perfil) {
    // Without a profile every tile gets the same value, and the master and SoCliente rules are not
    // applied.
    for (const auto& t : DefinicoesTelas()) p[t.Tela] = funcionarioCliente;
    return p;
  }
  // This changes the caller's profile before its flags are read below, so those flags reflect what
  // it sets.
  if (funcionarioCliente) perfil->SetFuncionarioPelm();
  for (const auto& t : DefinicoesTelas()) {
    bool ligado = perfil->*t.Acesso;
    if (t.TambemMasterNaoCliente && !dados.UsuarioClientePelm) ligado = ligado || dados.UsuarioMaster;
    // Applied last, so it overrides both the profile flag and the master rule for non-client
    // users.
    if (t.SoCliente && !dados.UsuarioClientePelm) ligado = false;
    p[t.Tela] = ligado;
  }
  return p;
}

// The same as RecusaAbertura for this tile, whose list also checks SemAmbiente.
std::string RecusaConsultaDFe(const admin::TDadosBasico* dados, const TPerfilUsuario* perfil) {
  return RecusaAbertura(TTela::ConsultaDFe, dados, perfil);
}

std::string RecusaGerenciarDFe(const admin::TDadosBasico* dados, const TPerfilUsuario* perfil) {
  return RecusaAbertura(TTela::GerenciaDFe, dados, perfil);
}

}  // namespace app
