/*
 * Runs the product register's reads and writes against the server through memory tables. Each step
 * declares a table's fields, reads rows by SQL, edits or appends one row, and writes it with
 * Insere, Atualiza or Exclui, checking each return. New ids come from named generators through
 * NovoId before a row is appended. Fornecedor (supplier by CNPJ digits), InsereRelacao (the
 * supplier's code for a product) and AtualizaItem (the note item's product) are combined by the
 * new-product save and the item-to-product relation. A failed step returns at once without undoing
 * writes already made.
 */
#include "windows/items/Produtos.h"

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "windows/items/GravacaoItens.h"
#include "windows/items/ItensNFe.h"
#include "windows/items/TiposItem.h"
#include "server/LeituraLista.h"

namespace itens {
namespace {

using platform::QuotedStr;
using platform::TFieldType;
using platform::Trim;

// PRODUTOS as the saves write it.
void DeclaraProduto(platform::TMemTable& t, bool comTipo) {
  // Only these fields are declared, so a read fills and a write sends just these columns;
  // PROD_FK_TIPO_ITEM is added only for the "with type" pages.
  admin::DeclaraCampos(t, {{"PROD_ID", TFieldType::ftInteger},
                           {"PROD_CODIGO", TFieldType::ftString, 60},
                           {"PROD_DESCRICAO", TFieldType::ftString, 60},
                           {"PROD_UNIDADE", TFieldType::ftString, 6},
                           {"PROD_FK_EMPRESA", TFieldType::ftInteger},
                           {"PROD_NCM", TFieldType::ftString, 12},
                           {"PROD_INTEGRADO", TFieldType::ftString, 2},
                           {"PROD_FK_USUARIO", TFieldType::ftInteger}});
  if (comTipo) AcrescentaCampos(t, {{"PROD_FK_TIPO_ITEM", kIdOpcional}});
}

void DeclaraFornecedor(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"FORNEC_ID", TFieldType::ftInteger},
                           {"FORNEC_FK_EMPRESA", TFieldType::ftInteger},
                           {"FORNEC_CNPJ", TFieldType::ftString, 20},
                           {"FORNEC_RAZAO", TFieldType::ftString, 60}});
}

void DeclaraRelacao(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"RELPF_ID", TFieldType::ftInteger},
                           {"RELPF_FK_PRODUTO", TFieldType::ftInteger},
                           {"RELPF_FK_FORNECEDOR", TFieldType::ftInteger},
                           {"RELPF_FK_EMPRESA", TFieldType::ftInteger},
                           {"RELPF_COD_PRODUTO", TFieldType::ftString, 60},
                           {"RELPF_DESCRICAO_PRODUTO", TFieldType::ftString, 60},
                           {"RELPF_INTEGRADO", TFieldType::ftString, 2}});
}

// An empty string when the field was not declared or the table has no rows, so optional columns
// never raise.
std::string Campo(platform::TMemTable& t, const char* nome) {
  const auto* f = t.FindField(nome);
  return f && !t.IsEmpty() ? f->AsString() : std::string();
}

}  // namespace

// An invalid company id returns -1 before any SQL, because the id is joined into the query text as
// it stands.
int ExcluiCodigoFornecedor(const std::string& idEmpresa, int idProduto, int idFornecedor, const std::string& codigo) {
  if (!admin::IdValido(idEmpresa)) return -1;
  platform::TMemTable t;
  DeclaraRelacao(t);
  if (!Le(t, "SELECT * FROM dbo.RELACAO_PROD_FORNEC WHERE RELPF_FK_EMPRESA = " + idEmpresa +
                 " AND RELPF_FK_PRODUTO = " + std::to_string(idProduto) + " AND RELPF_FK_FORNECEDOR = " +
                 std::to_string(idFornecedor) + " AND RELPF_COD_PRODUTO = " + QuotedStr(Trim(codigo))))
    return -1;
  // RELPF_ID values are gathered in one pass, then deleted. Rows whose id reads as 0 or less are
  // skipped and not counted.
  std::vector<std::string> ids;
  for (int r = 0; r < t.RecordCount(); ++r)
    if (InteiroDaCelula(t, r, "RELPF_ID") > 0) ids.push_back(TextoDaCelula(t, r, "RELPF_ID"));
  // The first failed delete returns -1, leaving rows already deleted gone. With no matching rows
  // the result is 0, which ExcluiRelacaoProdutoFornecedor treats as success.
  for (const auto& id : ids)
    if (!Exclui("RELACAO_PROD_FORNEC", "RELPF_ID", t, id)) return -1;
  return static_cast<int>(ids.size());
}

// Removes '.', '/' and '-' and then trims, e.g. "12.345/6-7" gives "1234567"; an all-mask input
// gives "", which Fornecedor treats as no supplier.
std::string DigitosCNPJ(const std::string& cnpj) { return Trim(TCNUtils::RemoveCaracter(cnpj, "./-")); }

// The "with type" product fields plus TP_DESCRICAO, the joined type name that ProdutoAtual reads
// for DescricaoTipo.
void TProdutosControle::DeclaraProdutos(platform::TMemTable& t) {
  DeclaraProduto(t, true);
  AcrescentaCampos(t, {{"TP_DESCRICAO", TFieldType::ftString, 50}});
}

std::string TProdutosControle::SqlPesquisaProdutos(const std::string& condicao) const {
  // Both branches build the same select list. Every search is limited to the active company and
  // ordered by code.
  std::string sql = std::string(FComTipo ? "SELECT P.*, T.TP_DESCRICAO" : "SELECT P.*,T.TP_DESCRICAO") +
                    " FROM dbo.PRODUTOS P LEFT OUTER JOIN TIPO_ITEM T ON(T.TP_ID = P.PROD_FK_TIPO_ITEM) WHERE "
                    "P.PROD_FK_EMPRESA = " +
                    FDados.EmpresaAtivaID;
  if (!condicao.empty()) sql += " AND " + condicao;
  return sql + " ORDER BY P.PROD_CODIGO";
}

std::string TProdutosControle::CondicaoPesquisa(int campo, const std::string& texto) {
  // The column is uppercased but the text is used as given. For example, field 0 and "AB" give
  // UPPER(PROD_CODIGO) LIKE with the quoted pattern %AB%.
  if (campo == 0) return "UPPER(PROD_CODIGO) LIKE " + QuotedStr("%" + texto + "%");
  if (campo == 1) return "UPPER(PROD_DESCRICAO) LIKE " + QuotedStr("%" + texto + "%");
  return {};
}

bool TProdutosControle::PesquisaProdutos(const std::string& condicao, platform::TMemTable& destino) const {
  // Declared before the company check, so an invalid company still leaves `destino` with its
  // columns for the grid.
  DeclaraProdutos(destino);
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, SqlPesquisaProdutos(condicao));
  // Judged by the first row's PROD_ID, so a list whose first id reads as 0 counts as empty.
  return admin::PrimeiroInteiro(destino, "PROD_ID") > 0;
}

TProdutoEscolhido TProdutosControle::ProdutoAtual(platform::TMemTable& lista) {
  TProdutoEscolhido p;
  if (!lista.Active() || lista.IsEmpty() || !lista.FindField("PROD_ID")) return p;
  // Any std::exception while reading the row resets the result, so callers only need to test Id
  // for 0.
  try {
    p.Id = lista.FieldByName("PROD_ID").AsInteger();
    p.Codigo = Campo(lista, "PROD_CODIGO");
    p.Descricao = Campo(lista, "PROD_DESCRICAO");
    p.NCM = Campo(lista, "PROD_NCM");
    p.Unidade = Campo(lista, "PROD_UNIDADE");
    if (const auto* f = lista.FindField("PROD_FK_TIPO_ITEM")) p.IdTipo = f->AsInteger();
    p.DescricaoTipo = Campo(lista, "TP_DESCRICAO");
  } catch (const std::exception&) {
    p = {};
  }
  return p;
}

void TProdutosControle::ValidaProduto(const TProdutoDigitado& p, bool novo) const {
  // Checks run in field order and stop at the first empty one, whose field the caller focuses.
  // Values are trimmed only for the test.
  if (Trim(p.Codigo).empty()) throw EProdutoIncompleto(TCampoProduto::Codigo, "Código do produto é obrigatório.");
  if (Trim(p.Descricao).empty())
    throw EProdutoIncompleto(TCampoProduto::Descricao, "Descrição do produto é obrigatório.");
  if (Trim(p.NCM).empty()) throw EProdutoIncompleto(TCampoProduto::NCM, "NCM do produto é obrigatório.");
  if (Trim(p.Unidade).empty()) throw EProdutoIncompleto(TCampoProduto::Unidade, "Unidade do produto é obrigatório.");
  if (FComTipo && p.IdTipo <= 0)
    throw EProdutoIncompleto(TCampoProduto::Tipo,
                             novo ? "O Tipo de produto é obrigatório" : "Tipo de produto é obrigatório.");
}

// The code is compared as passed; GravaNovoProduto and GravaAlteracaoProduto pass it trimmed,
// RelacionaItenscomFornecedor untrimmed.
bool TProdutosControle::LeProdutoPorCodigo(platform::TMemTable& t, const std::string& codigo) const {
  return Le(t, "SELECT P.* FROM dbo.PRODUTOS P WHERE P.PROD_FK_EMPRESA = " + FDados.EmpresaAtivaID +
                   " AND P.PROD_CODIGO = " + QuotedStr(codigo));
}

int TProdutosControle::Fornecedor(const TItemNota& item) const {
  // The lookup uses the digits only, so a masked and an unmasked CNPJ find the same supplier.
  const std::string cnpj = DigitosCNPJ(item.CNPJFornecedor);
  if (cnpj.empty()) return 0;
  platform::TMemTable t;
  DeclaraFornecedor(t);
  if (!Le(t, "SELECT F.* FROM dbo.FORNECEDOR F WHERE F.FORNEC_FK_EMPRESA = " + FDados.EmpresaAtivaID +
                 " AND F.FORNEC_CNPJ = " + QuotedStr(cnpj)))
    return 0;
  // An existing supplier returns its id. Otherwise the empty table just read takes the new row, so
  // its fields are already declared.
  if (const int id = admin::PrimeiroInteiro(t, "FORNEC_ID"); id > 0) return id;
  const int id = NovoId("GERA_ID_FORNECEDOR");
  if (id <= 0) return 0;
  NovoRegistro(t);
  t.FieldByName("FORNEC_ID").SetAsInteger(id);
  t.FieldByName("FORNEC_FK_EMPRESA").SetAsString(FDados.EmpresaAtivaID);
  t.FieldByName("FORNEC_CNPJ").SetAsString(cnpj);
  t.FieldByName("FORNEC_RAZAO").SetAsString(item.RazaoFornecedor);
  t.Post();
  // The new id is returned only when the insert succeeds; 0 otherwise, which every caller treats
  // as failure.
  return Insere("FORNECEDOR", "FORNEC_ID", t) ? id : 0;
}

// A new supplier-code row with trimmed code and description, marked RELPF_INTEGRADO "N".
bool TProdutosControle::InsereRelacao(int idProduto, int idFornecedor, const TItemNota& item) const {
  const int id = NovoId("GERA_ID_REL_PF");
  if (id <= 0) return false;
  platform::TMemTable t;
  DeclaraRelacao(t);
  NovoRegistro(t);
  t.FieldByName("RELPF_ID").SetAsInteger(id);
  t.FieldByName("RELPF_FK_PRODUTO").SetAsInteger(idProduto);
  t.FieldByName("RELPF_FK_FORNECEDOR").SetAsInteger(idFornecedor);
  t.FieldByName("RELPF_FK_EMPRESA").SetAsString(FDados.EmpresaAtivaID);
  t.FieldByName("RELPF_COD_PRODUTO").SetAsString(Trim(item.CodigoFornecedor));
  t.FieldByName("RELPF_DESCRICAO_PRODUTO").SetAsString(Trim(item.DescricaoFornecedor));
  t.FieldByName("RELPF_INTEGRADO").SetAsString("N");
  t.Post();
  return Insere("RELACAO_PROD_FORNEC", "RELPF_ID", t);
}

bool TProdutosControle::AtualizaItem(const TItemNota& item, int idProduto, int idTipo) const {
  // Both ids are checked first because item.Id is joined into the SQL as text.
  if (!admin::IdValido(item.Id) || idProduto <= 0) return false;
  platform::TMemTable t;
  admin::DeclaraCampos(t, {{"NFPROD_ID", TFieldType::ftInteger},
                           {"NFPROD_FK_PRODUTO", TFieldType::ftInteger},
                           {"NFPROD_FK_USUARIO", TFieldType::ftInteger}});
  // With idTipo 0 the type column is not even declared, so the item's current type is left
  // untouched.
  if (idTipo > 0) AcrescentaCampos(t, {{"NFPROD_FK_TIPO_ITEM", TFieldType::ftInteger}});
  if (!Le(t, "SELECT NFPROD.* FROM dbo.NFE_PROD NFPROD WHERE NFPROD.NFPROD_ID = " + item.Id) ||
      admin::PrimeiroInteiro(t, "NFPROD_ID") <= 0)
    return false;
  t.First();
  t.Edit();
  t.FieldByName("NFPROD_FK_PRODUTO").SetAsInteger(idProduto);
  PoeId(t.FieldByName("NFPROD_FK_USUARIO"), FDados.UsuarioLogadoID);
  if (idTipo > 0) t.FieldByName("NFPROD_FK_TIPO_ITEM").SetAsInteger(idTipo);
  t.Post();
  return Atualiza("NFE_PROD", "NFPROD_ID", t, item.Id);
}

bool TProdutosControle::ExcluiRelacaoProdutoFornecedor(int idProduto, int idFornecedor,
                                                       const std::string& codigoFornecedor) const {
  return ExcluiCodigoFornecedor(FDados.EmpresaAtivaID, idProduto, idFornecedor, codigoFornecedor) >= 0;
}

TGravacaoProduto TProdutosControle::GravaNovoProduto(const TProdutoDigitado& p, const TItemNota& item,
                                                     int& idNovo) const {
  // Reset first, so any early Erro reports no new product. Once the product row is inserted,
  // idNovo holds its id even if a later step fails.
  idNovo = 0;
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return TGravacaoProduto::Erro;
  const std::string codigo = Trim(p.Codigo);
  platform::TMemTable t;
  DeclaraProduto(t, FComTipo);
  if (!LeProdutoPorCodigo(t, codigo)) return TGravacaoProduto::Erro;
  // Unlike RelacionaItenscomFornecedor, an existing code is refused here rather than reused.
  if (admin::PrimeiroInteiro(t, "PROD_ID") >= 1) return TGravacaoProduto::CodigoDuplicado;

  const int id = NovoId("GERA_ID_PRODUTO");
  if (id <= 0) return TGravacaoProduto::Erro;
  NovoRegistro(t);
  t.FieldByName("PROD_ID").SetAsInteger(id);
  t.FieldByName("PROD_CODIGO").SetAsString(codigo);
  t.FieldByName("PROD_DESCRICAO").SetAsString(Trim(p.Descricao));
  t.FieldByName("PROD_UNIDADE").SetAsString(Trim(p.Unidade));
  t.FieldByName("PROD_FK_EMPRESA").SetAsString(FDados.EmpresaAtivaID);
  // NCM is stored trimmed and without '.', '/' and '-'.
  t.FieldByName("PROD_NCM").SetAsString(TCNUtils::RemoveCaracter(Trim(p.NCM), "./-"));
  t.FieldByName("PROD_INTEGRADO").SetAsString("N");
  PoeId(t.FieldByName("PROD_FK_USUARIO"), FDados.UsuarioLogadoID);
  if (FComTipo && p.IdTipo > 0) t.FieldByName("PROD_FK_TIPO_ITEM").SetAsInteger(p.IdTipo);
  t.Post();
  if (!Insere("PRODUTOS", "PROD_ID", t)) return TGravacaoProduto::Erro;
  idNovo = id;

  // The supplier is resolved only after the product exists; a failure here leaves the product
  // saved but not tied to the item.
  const int fornecedor = Fornecedor(item);
  if (fornecedor <= 0) return TGravacaoProduto::Erro;
  // The item follows its new product; the supplier's code that pointed at
  // the item's former product goes.
  if (item.IdProduto > 0 && item.IdProduto != id &&
      !ExcluiRelacaoProdutoFornecedor(item.IdProduto, fornecedor, item.CodigoFornecedor))
    return TGravacaoProduto::Erro;
  // Ordering matters: the item is pointed at the product before the supplier's code row is added,
  // and the type is passed only with type.
  if (!AtualizaItem(item, id, FComTipo ? p.IdTipo : 0)) return TGravacaoProduto::Erro;
  if (!InsereRelacao(id, fornecedor, item)) return TGravacaoProduto::Erro;
  return TGravacaoProduto::Gravado;
}

TGravacaoProduto TProdutosControle::GravaAlteracaoProduto(const TProdutoEscolhido& escolhido,
                                                          const TProdutoDigitado& p, const TItemNota* item) const {
  // `escolhido.Id` comes from ProdutoAtual, where 0 means no row was chosen.
  if (escolhido.Id <= 0 || !admin::IdValido(FDados.EmpresaAtivaID)) return TGravacaoProduto::Erro;
  const std::string codigo = Trim(p.Codigo);
  platform::TMemTable t;
  DeclaraProduto(t, FComTipo);
  // The duplicate test runs only when the trimmed typed code differs from the chosen one. Saving
  // the same code does not find the product itself.
  if (codigo != escolhido.Codigo) {
    if (!LeProdutoPorCodigo(t, codigo)) return TGravacaoProduto::Erro;
    if (admin::PrimeiroInteiro(t, "PROD_ID") > 0) return TGravacaoProduto::CodigoDuplicado;
  }
  // Reading the product again replaces the rows the duplicate test left in `t` before editing, and
  // the company filter keeps the edit to the active company.
  if (!Le(t, "SELECT P.* FROM dbo.PRODUTOS P WHERE P.PROD_FK_EMPRESA = " + FDados.EmpresaAtivaID +
                 " AND P.PROD_ID = " + std::to_string(escolhido.Id)) ||
      admin::PrimeiroInteiro(t, "PROD_ID") <= 0)
    return TGravacaoProduto::Erro;
  t.First();
  t.Edit();
  t.FieldByName("PROD_CODIGO").SetAsString(codigo);
  t.FieldByName("PROD_DESCRICAO").SetAsString(Trim(p.Descricao));
  t.FieldByName("PROD_UNIDADE").SetAsString(Trim(p.Unidade));
  // NCM is stored as typed here, without the trimming and mask removal of the new-product save.
  t.FieldByName("PROD_NCM").SetAsString(p.NCM);
  t.FieldByName("PROD_INTEGRADO").SetAsString("N");
  PoeId(t.FieldByName("PROD_FK_USUARIO"), FDados.UsuarioLogadoID);
  if (FComTipo && p.IdTipo > 0) t.FieldByName("PROD_FK_TIPO_ITEM").SetAsInteger(p.IdTipo);
  t.Post();
  if (!Atualiza("PRODUTOS", "PROD_ID", t, std::to_string(escolhido.Id))) return TGravacaoProduto::Erro;
  // Only the "with type" pages pass an item. The item then takes the product and its type;
  // otherwise only the product row changes.
  if (FComTipo && item && !AtualizaItem(*item, escolhido.Id, p.IdTipo)) return TGravacaoProduto::Erro;
  return TGravacaoProduto::Gravado;
}

bool TProdutosControle::RelacionaItemProduto(const TProdutoEscolhido& produto, const TItemNota& item) const {
  if (produto.Id <= 0 || !admin::IdValido(FDados.EmpresaAtivaID)) return false;
  const int fornecedor = Fornecedor(item);
  if (fornecedor <= 0) return false;
  platform::TMemTable t;
  DeclaraRelacao(t);
  // Matches on product, company, supplier and trimmed supplier code. A matching row is reused, so
  // repeating the relation adds no duplicate.
  if (!Le(t, "SELECT REL.* FROM dbo.RELACAO_PROD_FORNEC REL WHERE REL.RELPF_FK_PRODUTO = " +
                 std::to_string(produto.Id) + " AND RELPF_FK_EMPRESA = " + FDados.EmpresaAtivaID +
                 " AND RELPF_FK_FORNECEDOR = " + std::to_string(fornecedor) +
                 " AND RELPF_COD_PRODUTO = " + QuotedStr(Trim(item.CodigoFornecedor))))
    return false;
  if (admin::PrimeiroInteiro(t, "RELPF_ID") <= 0 && !InsereRelacao(produto.Id, fornecedor, item)) return false;
  // idTipo 0 leaves the item's type as it is.
  return AtualizaItem(item, produto.Id, 0);
}

// For example, three items (one already related, one with a blank code, one whose code has no
// product and is created) give Relacionados 1, ProdutosCriados 1, Falhas 1.
TResultadoRelacaoCodigo TProdutosControle::RelacionaItenscomFornecedor(const platform::TMemTable& itens) const {
  TResultadoRelacaoCodigo r;
  for (int linha = 0; linha < itens.RecordCount(); ++linha) {
    // Related items are skipped without being counted.
    if (InteiroDaCelula(itens, linha, "NFPROD_FK_PRODUTO") > 0) continue;
    TItemNota item;
    item.Id = TextoDaCelula(itens, linha, "NFPROD_ID");
    item.CodigoFornecedor = TextoDaCelula(itens, linha, "NFPROD_CODPROD_EMIT");
    const int tipo = InteiroDaCelula(itens, linha, "NFPROD_FK_TIPO_ITEM");
    // The item here carries no CNPJ, so this path writes no supplier or supplier-code row, only
    // products and the item's product.
    if (Trim(item.CodigoFornecedor).empty()) {  // no code to find or create a product by
      ++r.Falhas;
      continue;
    }
    platform::TMemTable t;
    DeclaraProduto(t, true);
    if (!LeProdutoPorCodigo(t, item.CodigoFornecedor)) {
      ++r.Falhas;
      continue;
    }
    int produto = admin::PrimeiroInteiro(t, "PROD_ID");
    if (produto <= 0) {
      produto = NovoId("GERA_ID_PRODUTO");
      if (produto <= 0) {
        ++r.Falhas;
        continue;
      }
      // The new product takes the item's untrimmed code, description and NCM. PROD_UNIDADE is not
      // set.
      NovoRegistro(t);
      t.FieldByName("PROD_ID").SetAsInteger(produto);
      t.FieldByName("PROD_CODIGO").SetAsString(item.CodigoFornecedor);
      t.FieldByName("PROD_DESCRICAO").SetAsString(TextoDaCelula(itens, linha, "NFPROD_DESCPROD_EMIT"));
      t.FieldByName("PROD_FK_EMPRESA").SetAsString(FDados.EmpresaAtivaID);
      t.FieldByName("PROD_NCM").SetAsString(TextoDaCelula(itens, linha, "NFPROD_NCM"));
      t.FieldByName("PROD_INTEGRADO").SetAsString("N");
      PoeId(t.FieldByName("PROD_FK_USUARIO"), FDados.UsuarioLogadoID);
      if (tipo > 0) t.FieldByName("PROD_FK_TIPO_ITEM").SetAsInteger(tipo);
      t.Post();
      if (!Insere("PRODUTOS", "PROD_ID", t)) {
        ++r.Falhas;
        continue;
      }
      // Counted once the insert succeeds, even if the item update below then fails.
      ++r.ProdutosCriados;
    }
    if (AtualizaItem(item, produto, 0))
      ++r.Relacionados;
    else
      ++r.Falhas;
  }
  return r;
}

}  // namespace itens
