#pragma once
// The state and rules of the management window that need no display: the
// tables its grids show, which controls a user and company see, which
// buttons the profile enables, the company the window was opened for last,
// the selection of notes and the tick on every row.
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"

namespace gerenciar {

// The manifest operation armed last in the window.
enum class TOperacao { opConfirmacao, opDesconhecimento, opOperacaoNaoRealizada, opConfirmacaoCTe, opDesacordo };

// What the opening shows for the user and company (client = a user of a
// client company of the firm; CC = the company uses cost centres and the
// user is a client).
struct TVisibilidadeGerenciar {
  bool LegendaCentroCusto = false;         // "CC Informado", "CC não Informado": CC
  bool LegendasCliente = false;            // relation, firm and pending signs' legends: client
  bool InfoCentroCustoTodosItens = false;  // items page: client with an allocation kind
  bool EditarDadosItens = false;           // items page: client
  bool ColunaProdutoInterno = false;       // items grid column 10 (else column 4 is 350 wide): client
  bool ColunasSinaisCliente = false;       // NF-e grid columns 1, 2 and 19: client
  bool ColunaCategoria = false;            // NF-e grid column 29: the company of the client settings ("61")
  bool ConfirmarCTe = false;               // CT-e confirmation entry: client
};
TVisibilidadeGerenciar Visibilidade(const admin::TDadosBasico& dados, bool usaCentroCusto);

// The buttons the window enables when shown: everything for the firm's
// staff, else the profile's edit right of the management option (manifest
// and item data) and its NFS-e access. Without a profile nothing.
struct THabilitacaoGerenciar {
  bool Manifestar = false;
  bool ManifestarCTe = false;
  bool EditarDadosItens = false;
  bool NFSe = false;
};
THabilitacaoGerenciar Habilitacao(const admin::TDadosBasico& dados, const admin::TPerfilUsuario* perfil);

// First day of the month before `hoje` (the start of the default periods).
platform::TDateTime InicioPeriodoPadrao(platform::TDateTime hoje);

// The header: legal name, a line break, a blank, CNPJ, " - ", municipality, " - ", state.
std::string TextoEmpresaAtiva(const admin::TDadosBasico& dados);

class TGerenciarDFeControle {
 public:
  TGerenciarDFeControle();

  // Tables the grids show and the window's other reads.
  platform::TMemTable tableNotaFiscal;   // the NF-e or CT-e list
  platform::TMemTable tableNFSe;         // the NFS-e list
  platform::TMemTable tableConfigEmpresa;
  platform::TMemTable tableViewEvento;   // the events of one note
  platform::TMemTable tableViewCategoria;  // the company's categories (filled by the category feature)

  TOperacao iOperacao = TOperacao::opConfirmacao;
  bool ViewEventosCTe = false;

  // The active company at the previous opening, for the life of the program.
  static std::string& UltimaEmpresaAtiva();

  // Keeps the context; true when its company differs from the last opening
  // (which is then recorded): the NF-e list must start anew.
  bool AbreEmpresa(const admin::TDadosBasico& dados);
  const admin::TDadosBasico* Dados() const { return dados_; }

  // Reads the company configuration and sets UsaCentroCusto (false when the
  // read fails). Returns whether the company has a certificate serial.
  bool CarregaConfiguracao();
  bool UsaCentroCusto() const { return usaCentroCusto_; }

  // The list is empty again (a page change or a company change).
  void FechaListas();

  // The note: NFE_ID of the current row, 0 when the list is empty.
  int IdNotaAtual() const;
  int IdNFSeAtual() const;
  // A text field of the current row ("" without rows).
  std::string CampoNotaAtual(const std::string& campo) const;
  std::string CampoNFSeAtual(const std::string& campo) const;

  // Writes `marcar` into `selecionar` of every visible row, in one pass over
  // the rows whatever their number.
  void MarcaTodos(bool marcar);
  // Shows only the ticked rows; true when at least one remains. On any
  // failure the filter is turned off and the answer is false.
  bool FiltraNotasSelecionadas();
  void RemoveFiltro();

  // CAT_ID of each ticked category name found in tableViewCategoria (only
  // while that table is open).
  std::vector<std::string> CategoriasDoFiltro(const std::vector<std::string>& nomesMarcados) const;

 private:
  const admin::TDadosBasico* dados_ = nullptr;
  bool usaCentroCusto_ = false;
};

}  // namespace gerenciar
