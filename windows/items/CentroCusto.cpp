/*
 * Reads, inserts and updates the cost centres of the active company through in-memory tables.
 * CarregaCentrosCusto fills a table with the active rows. InsereCentroCusto builds a one-row table
 * with a new id and sends it. AtualizaCentroCusto gives admin::GravaAlteracoes three things: the
 * values the user typed, a reader of the server row with its revision, and a writer that posts
 * only the chosen columns. PoeDados and Valores apply the same trimming and the same "A"/"I"
 * mapping, so the insert and the update write the same forms of the same values.
 */
#include "windows/items/CentroCusto.h"

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "windows/items/GravacaoItens.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace itens {
namespace {

using platform::TFieldType;

// Fills the fields that a new row takes from the typed data. The caller must already have the row
// in insert state (NovoRegistro). A false Ativo becomes "I".
void PoeDados(platform::TMemTable& t, const admin::TDadosBasico& dados, const TCentroCusto& centro) {
  t.FieldByName("CC_DESCRICAO").SetAsString(platform::Trim(centro.Descricao));
  t.FieldByName("CC_CODIGO").SetAsString(platform::Trim(centro.Codigo));
  // The logged user id is text, written into an integer field.
  t.FieldByName("CC_FK_USUARIO").SetAsString(dados.UsuarioLogadoID);
  t.FieldByName("CC_SITUACAO").SetAsString(centro.Ativo ? "A" : "I");
}

}  // namespace

void DeclaraCentroCusto(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"CC_ID", TFieldType::ftInteger},
                           {"CC_FK_EMPRESA", TFieldType::ftInteger},
                           {"CC_CODIGO", TFieldType::ftString, 20},
                           {"CC_DESCRICAO", TFieldType::ftString, 200},
                           {"CC_DATA_CADASTRO", TFieldType::ftDateTime},
                           {"CC_FK_USUARIO", TFieldType::ftInteger},
                           {"CC_SITUACAO", TFieldType::ftString, 1}});
}

bool CarregaCentrosCusto(const admin::TDadosBasico& dados, platform::TMemTable& destino) {
  DeclaraCentroCusto(destino);
  // The table is declared before the id check, so a caller with no valid company still gets an
  // open, empty table.
  if (!admin::IdValido(dados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, "SELECT C.* FROM dbo.CENTRO_CUSTO C WHERE CC_SITUACAO = " + platform::QuotedStr("A") +
                              " AND C.CC_FK_EMPRESA = " + dados.EmpresaAtivaID + " ORDER BY C.CC_DESCRICAO ");
  // The result depends on the first row's CC_ID being above zero, not on a count of the rows.
  return admin::PrimeiroInteiro(destino, "CC_ID") > 0;
}

bool InsereCentroCusto(const admin::TDadosBasico& dados, const TCentroCusto& centro) {
  if (!admin::IdValido(dados.EmpresaAtivaID)) return false;
  platform::TMemTable t;
  DeclaraCentroCusto(t);
  // The id is taken before the row is built, so when no id comes back nothing is sent.
  const int id = NovoId("GERA_ID_CENTRO_CUSTO");
  if (id <= 0) return false;
  NovoRegistro(t);
  t.FieldByName("CC_ID").SetAsInteger(id);
  t.FieldByName("CC_FK_EMPRESA").SetAsString(dados.EmpresaAtivaID);
  // The creation moment is written only here; the update path never sends CC_DATA_CADASTRO.
  t.FieldByName("CC_DATA_CADASTRO").SetAsDateTime(platform::Now());
  PoeDados(t, dados, centro);
  t.Post();
  return Insere("CENTRO_CUSTO", "CC_ID", t);
}

namespace {

// A cost centre's fields as its save writes them.
admin::TValoresLinha Valores(const TCentroCusto& c) {
  // Both the typed row and the server row pass through this, so they are compared in the same
  // form. For example, a typed code " 01 " and a server code "01" count as equal.
  return {{"CC_CODIGO", platform::Trim(c.Codigo)},
          {"CC_DESCRICAO", platform::Trim(c.Descricao)},
          {"CC_SITUACAO", c.Ativo ? "A" : "I"}};
}

}  // namespace

admin::TResultadoGravacao AtualizaCentroCusto(const admin::TDadosBasico& dados, const TCentroCusto& centro,
                                              const TCentroCusto* lido, const admin::TDecisaoConflitos& decisao) {
  // The error result carries only Erro, and nothing is read or written.
  if (!admin::IdValido(centro.Id) || !admin::IdValido(dados.EmpresaAtivaID)) {
    admin::TResultadoGravacao r;
    r.Erro = "Centro de custo inválido.";
    return r;
  }
  // Reads the server row with the revision column added. It throws when the read fails or no row
  // of this company has a positive CC_ID. It returns the row's values in Valores form together
  // with the revision as text.
  const auto le = [&] {
    platform::TMemTable t;
    DeclaraCentroCusto(t);
    AcrescentaCampos(t, {{"CC_REVISAO", TFieldType::ftLargeint}});
    if (!Le(t, "SELECT * FROM CENTRO_CUSTO WHERE CC_ID = " + centro.Id + " AND CC_FK_EMPRESA = " +
                   dados.EmpresaAtivaID) ||
        admin::PrimeiroInteiro(t, "CC_ID") <= 0)
      throw std::runtime_error("Centro de custo não encontrado no servidor.");
    // Moves to the first row so that FieldByName reads the row that was found.
    t.First();
    TCentroCusto servidor;
    servidor.Codigo = t.FieldByName("CC_CODIGO").AsString();
    servidor.Descricao = t.FieldByName("CC_DESCRICAO").AsString();
    servidor.Ativo = t.FieldByName("CC_SITUACAO").AsString() == "A";
    return admin::TLinhaServidor{Valores(servidor), t.FieldByName("CC_REVISAO").AsString()};
  };
  const admin::TValoresLinha digitados = Valores(centro);
  // Only what changes goes, with the user of the edit, over the row as it
  // was compared.
  const auto grava = [&](const std::vector<std::string>& gravar, const std::string& revisao) {
    // The change table holds only the user column and the columns in gravar, all as strings.
    // digitados.at needs each name in gravar to be one of the three columns that Valores produces.
    platform::TMemTable alteracao;
    alteracao.FieldDefs().Add("CC_FK_USUARIO", platform::TFieldType::ftInteger);
    for (const auto& campo : gravar) alteracao.FieldDefs().Add(campo, platform::TFieldType::ftString);
    alteracao.Open();
    alteracao.Append();
    alteracao.FieldByName("CC_FK_USUARIO").SetAsString(dados.UsuarioLogadoID);
    for (const auto& campo : gravar) alteracao.FieldByName(campo).SetAsString(digitados.at(campo));
    alteracao.Post();
    // The post is keyed by centro.Id and carries the revision the comparison was made against.
    TRestEntityTrelvano rest("CENTRO_CUSTO", "CC_ID", "CC_REVISAO", false);
    return admin::GravouComSucesso(rest.post(alteracao, centro.Id, revisao));
  };
  // A window that did not read this row compares with the row as it is now
  // (a column not read counts as read with the server's value).
  return admin::GravaAlteracoes(lido && lido->Id == centro.Id ? Valores(*lido) : admin::TValoresLinha{}, digitados, le,
                                grava, decisao);
}

const admin::TApresentacaoCampos& ApresentacaoCentroCusto() {
  // Built once on the first call; the returned reference stays valid for the rest of the program.
  static const admin::TApresentacaoCampos apresentacao{
      [](const std::string& campo) -> std::string {
        if (campo == "CC_CODIGO") return "Código";
        if (campo == "CC_DESCRICAO") return "Descrição";
        if (campo == "CC_SITUACAO") return "Situação";
        // Any other column is shown under its raw name.
        return campo;
      },
      [](const std::string& campo, const std::string& valor) -> std::string {
        // Any value other than "A", including an empty one, is shown as "Inativo".
        if (campo == "CC_SITUACAO") return valor == "A" ? "Ativo" : "Inativo";
        return valor;
      }};
  return apresentacao;
}

}  // namespace itens
