#pragma once
// The main window's menu without any widget: the eight tiles, each with the
// profile flag that enables it, the checks made before it opens its window,
// how that window is shown, how long its instance lives and what a failed
// opening does. The window (TfrmPrincipal) reads everything from this table;
// the windows themselves plug in through TJanelaDoMenu (JanelasDoMenu.h).
#include <array>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"

namespace app {

// The tiles, top to bottom.
enum class TTela {
  ConsultaDFe,
  GerenciaDFe,
  DFeEmitidos,
  GerenciarEmpresa,
  GerenciarUsuario,
  Perfil,
  ConfiguracaoSistema,
  CentroCusto,
};
inline constexpr std::size_t kQuantidadeTelas = 8;
inline constexpr std::size_t Indice(TTela t) { return static_cast<std::size_t>(t); }

// A check before a tile opens its window; the tile refuses with its message
// when the condition holds.
enum class TChecagem {
  SemContexto,           // no login context
  SemPerfilFuncionarioN, // staff flag "N" and no permission object
  SemPerfilNaoFuncionario,  // staff flag other than "S" and no permission object
  SemEmpresa,            // no active company
  SemAmbiente,           // the active company's environment is not configured
  SemPerfilNaEmpresa,    // staff flag other than "S" and no profile in the active company
};

struct TRecusa {
  TChecagem Checagem;
  const char* Mensagem;
};

enum class TModalidade { NaoModal, Modal };
// Mantida: made on first use, kept until the program ends (closing it only
// hides it); PorAbertura: made for one opening and freed when it returns.
enum class TInstancia { Mantida, PorAbertura };
// How a failure raised by the window's ChamaForm reaches the user: as it
// is, or as "Erro. " + its message. A kept window is freed in every case,
// so the next click makes it anew.
enum class TFalhaAbertura { Propaga, PropagaComErro };

struct TDefinicaoTela {
  TTela Tela;
  const char* Botao;    // the tile's control name
  const char* Legenda;  // its caption
  int Opcao;            // the profile's program option
  bool admin::TPerfilUsuario::*Acesso;  // the access flag that enables the tile
  bool TambemMasterNaoCliente;  // also enabled for a master user who is not a client user
  bool SoCliente;               // shown and enabled for client users only
  std::vector<TRecusa> Checagens;  // in order
  TModalidade Modalidade;
  TInstancia Instancia;
  TFalhaAbertura Falha;
  bool ParaPainel;   // the dashboard timer stands still while the window is open
  bool ExibeFundo;   // the main window is dimmed while the window is open
};

// The eight tiles in menu order.
const std::array<TDefinicaoTela, kQuantidadeTelas>& DefinicoesTelas();
const TDefinicaoTela& DefinicaoTela(TTela tela);

// Why the tile refuses to open its window (its first check that holds), or
// empty when it may open.
std::string RecusaAbertura(TTela tela, const admin::TDadosBasico* dados, const admin::TPerfilUsuario* perfil);

// Enabled state of the eight tiles.
struct TPermissoesMenu {
  bool ConsultaDFe = false;
  bool GerenciaDFe = false;
  bool DFeEmitidos = false;
  bool GerenciarEmpresa = false;
  bool GerenciarUsuario = false;
  bool Perfil = false;
  bool ConfiguracaoSistema = false;
  bool CentroCusto = false;

  bool& operator[](TTela t);
  bool operator[](TTela t) const;
};
// Tiles when a user logs in: all off but the company register of a master
// user who is not a client user.
TPermissoesMenu PermissoesIniciais(const admin::TDadosBasico& dados);
// Tiles after an activation: from the profile's access flags, or (without a
// profile) all off, all on for staff of the firm who are client users.
// Staff who are client users get all rights of options 1 to 10 on `perfil`.
TPermissoesMenu PermissoesMenu(const admin::TDadosBasico& dados, admin::TPerfilUsuario* perfil);

// The download and management tiles' checks (RecusaAbertura of those tiles).
std::string RecusaConsultaDFe(const admin::TDadosBasico* dados, const admin::TPerfilUsuario* perfil);
std::string RecusaGerenciarDFe(const admin::TDadosBasico* dados, const admin::TPerfilUsuario* perfil);

}  // namespace app
