#pragma once
// The cost-centre register without any widget: the company's cost centres
// listed by situation, code or description, a new one, the edit of a listed
// one and its save. Cost centres are never removed, only made inactive.
//
// The window (TfrmCadCentroCusto) runs the server steps on a worker thread
// and fills the table its grid shows on the UI thread.
#include <string>

#include "admin/DadosBasico.h"
#include "admin/EstadoCadastro.h"
#include "admin/PerfilUsuario.h"
#include "platform/MemTable.h"
#include "windows/items/CentroCusto.h"

namespace itens {

enum class TSituacaoPesquisaCC { Todos, Ativo, Inativo };
enum class TCampoPesquisaCC { Codigo, Descricao };

class TCadCentroCustoControle {
 public:
  TCadCentroCustoControle();

  void SetDadosBasicos(const admin::TDadosBasico& d) { FDados = d; }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }
  // True when the active company differs from the one the list was last
  // prepared for (the window then empties its list); remembers it.
  bool TrocaEmpresa();
  // The window's header: legal name, line break, "CNPJ - municipality - state".
  std::string Cabecalho() const;

  // "Novo" and "Editar" enabled: from the cost-centre option's edit flag
  // when the user has a profile in the company, else for staff of the firm.
  static bool PodeEditar(const admin::TDadosBasico& d, const admin::TPerfilUsuario* perfil);

  // --- List ---
  std::string SqlLista(TSituacaoPesquisaCC situacao, TCampoPesquisaCC campo, const std::string& texto,
                       TCampoPesquisaCC ordem) const;
  // Reads the list into `destino` (worker thread); false, with nothing read,
  // without a valid company id. A failed read raises EFalhaLeitura.
  bool PesquisaCentroCusto(platform::TMemTable& destino, TSituacaoPesquisaCC situacao, TCampoPesquisaCC campo,
                           const std::string& texto, TCampoPesquisaCC ordem) const;
  // The grid's table (UI thread only).
  platform::TMemTable tableListaCentroCusto;

  // --- Edit ---
  // The data page for the list's current row (UI thread); raises "Selecione
  // um centro de custo para editar. " without one.
  TCentroCusto CarregaCampos();

  // --- Save ---
  // Raises the first missing field's message: description, then code.
  static void ValidaGravacao(const TCentroCusto& c);
  // A new cost centre (iState TInsert) or the edited one (TAlterando,
  // `c.Id`: only the fields the user changed since CarregaCampos, see
  // AtualizaCentroCusto); Ok only when the server took the write.
  admin::TResultadoGravacao Grava(const TCentroCusto& c, const admin::TDecisaoConflitos& decisao = {}) const;
  bool GravaCadastro(const TCentroCusto& c) const { return Grava(c).Ok; }

  admin::TState iState = admin::TState::TInsert;

 private:
  admin::TDadosBasico FDados;
  std::string UltimaEmpresaAtiva;
  TCentroCusto lido_;  // what the data page showed for the edit
};

}  // namespace itens
