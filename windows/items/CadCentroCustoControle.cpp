/*
 * Builds the cost-centre list query from the active company and the chosen filters, reads it into
 * a table, turns the list's current row into the record the data page edits, and sends a save
 * either to insert or to update. The constructor gives the grid's table its columns up front.
 * PesquisaCentroCusto fills whatever table it is given, which the header places on the worker
 * thread. CarregaCampos must run before an edit is saved, because it stores in lido_ the values
 * the update compares the user's changes against.
 */
#include "windows/items/CadCentroCustoControle.h"

#include "admin/GravacaoCentral.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "windows/items/GravacaoItens.h"
#include "server/LeituraLista.h"

namespace itens {

TCadCentroCustoControle::TCadCentroCustoControle() { DeclaraCentroCusto(tableListaCentroCusto); }

bool TCadCentroCustoControle::TrocaEmpresa() {
  // Comparing and then storing makes a switch report true only once: going from company 5 to 7
  // returns true, and a second call while 7 is still active returns false.
  if (FDados.EmpresaAtivaID == UltimaEmpresaAtiva) return false;
  UltimaEmpresaAtiva = FDados.EmpresaAtivaID;
  return true;
}

std::string TCadCentroCustoControle::Cabecalho() const {
  return FDados.EmpresaAtivaRazao + "\n" + FDados.EmpresaAtivaCNPJ + " - " + FDados.EmpresaAtivaMunicipio + " - " +
         FDados.EmpresaAtivaUF;
}

bool TCadCentroCustoControle::PodeEditar(const admin::TDadosBasico& d, const admin::TPerfilUsuario* perfil) {
  // A profile decides on its own: a profile whose flag is off denies editing even to staff of the
  // firm.
  if (perfil) return perfil->CentroCustoEditar;
  return d.UsuarioFuncionarioPelm == "S";
}

std::string TCadCentroCustoControle::SqlLista(TSituacaoPesquisaCC situacao, TCampoPesquisaCC campo,
                                              const std::string& texto, TCampoPesquisaCC ordem) const {
  std::string sql = "SELECT *  FROM CENTRO_CUSTO   WHERE CC_FK_EMPRESA = " + FDados.EmpresaAtivaID;
  if (situacao == TSituacaoPesquisaCC::Ativo) sql += " AND CC_SITUACAO = " + platform::QuotedStr("A");
  if (situacao == TSituacaoPesquisaCC::Inativo) sql += " AND CC_SITUACAO = " + platform::QuotedStr("I");
  // The text is trimmed, so blank text adds no filter; "  12 " searched by code becomes CC_CODIGO
  // LIKE '%12%', and any field other than Codigo searches the description.
  const std::string t = platform::Trim(texto);
  if (!t.empty())
    sql += std::string(campo == TCampoPesquisaCC::Codigo ? " AND CC_CODIGO LIKE " : " AND CC_DESCRICAO LIKE ") +
           platform::QuotedStr("%" + t + "%");
  // Any order other than Codigo sorts by description.
  return sql + (ordem == TCampoPesquisaCC::Codigo ? " ORDER BY CC_CODIGO" : " ORDER BY CC_DESCRICAO");
}

bool TCadCentroCustoControle::PesquisaCentroCusto(platform::TMemTable& destino, TSituacaoPesquisaCC situacao,
                                                  TCampoPesquisaCC campo, const std::string& texto,
                                                  TCampoPesquisaCC ordem) const {
  // Declared before the id check, so `destino` has its columns even when nothing is read.
  DeclaraCentroCusto(destino);
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, SqlLista(situacao, campo, texto, ordem));
  return true;
}

TCentroCusto TCadCentroCustoControle::CarregaCampos() {
  auto& t = tableListaCentroCusto;
  // A row whose CC_ID is 0 counts as no selection.
  if (!t.Active() || t.IsEmpty() || t.FieldByName("CC_ID").AsInteger() == 0)
    throw EVORuException("Selecione um centro de custo para editar. ");
  TCentroCusto c;
  c.Id = t.FieldByName("CC_ID").AsString();
  c.Codigo = t.FieldByName("CC_CODIGO").AsString();
  c.Descricao = t.FieldByName("CC_DESCRICAO").AsString();
  // Any situation other than "A" loads as inactive.
  c.Ativo = t.FieldByName("CC_SITUACAO").AsString() == "A";
  lido_ = c;
  return c;
}

void TCadCentroCustoControle::ValidaGravacao(const TCentroCusto& c) {
  if (platform::Trim(c.Descricao).empty()) throw EVORuException("Informe uma descrição para o centro de custo! ");
  if (platform::Trim(c.Codigo).empty()) throw EVORuException("Informe um código para o centro de custo! ");
}

admin::TResultadoGravacao TCadCentroCustoControle::Grava(const TCentroCusto& c,
                                                         const admin::TDecisaoConflitos& decisao) const {
  // Any state other than TInsert goes to the update, with lido_ and the user's decision on
  // conflicts; the insert path ignores `decisao` and adds a fixed message when the server did not
  // confirm.
  if (iState != admin::TState::TInsert) return AtualizaCentroCusto(FDados, c, &lido_, decisao);
  admin::TResultadoGravacao r;
  r.Ok = InsereCentroCusto(FDados, c);
  if (!r.Ok) r.Erro = "O servidor não confirmou a gravação.";
  return r;
}

}  // namespace itens
