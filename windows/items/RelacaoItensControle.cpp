/*
 * Builds and runs the server reads and writes behind the item-relation window, each one limited to
 * the active company held in FDados, so SetDadosBasicos must come before any of them. A search is
 * one SQL text made from the chosen field, the trimmed text and the chosen order. Each read first
 * declares the columns of the destination table, so the caller gets the right columns even when
 * the read is skipped. Saving a product reads its stored row, edits it and sends it back; removing
 * a supplier code and sending a spreadsheet go through the shared server helpers.
 */
#include "windows/items/RelacaoItensControle.h"

#include <fstream>
#include <iterator>

#include "admin/GravacaoCentral.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "windows/items/GravacaoItens.h"
#include "windows/items/Produtos.h"
#include "windows/items/TiposItem.h"
#include "server/LeituraLista.h"

namespace itens {

using platform::QuotedStr;
using platform::TFieldType;

bool TRelacaoItensControle::TrocaEmpresa() {
  // The remembered id changes only when the company changes, so two calls in a row for the same
  // company give true and then false.
  if (FDados.EmpresaAtivaID == UltimaEmpresaRelacao) return false;
  UltimaEmpresaRelacao = FDados.EmpresaAtivaID;
  return true;
}

std::string TRelacaoItensControle::Cabecalho() const { return admin::CabecalhoEmpresa(FDados); }

bool TRelacaoItensControle::PodeEditar(const admin::TDadosBasico& d, const admin::TPerfilUsuario* perfil) {
  // The staff flag "S" allows editing without any profile; otherwise a null profile means no
  // editing.
  if (d.UsuarioFuncionarioPelm == "S") return true;
  return perfil && perfil->RelacaoItensEditar;
}

void TRelacaoItensControle::DeclaraProdutos(platform::TMemTable& t) {
  TProdutosControle::DeclaraProdutos(t);
  // The integer TipoItem column is the one the search query makes with COALESCE.
  AcrescentaCampos(t, {{"TipoItem", TFieldType::ftInteger}});
}

void TRelacaoItensControle::DeclaraRelacionamento(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"RELPF_COD_PRODUTO", TFieldType::ftString, 60},
                           {"RELPF_DESCRICAO_PRODUTO", TFieldType::ftString, 60},
                           {"FORNEC_CNPJ", TFieldType::ftString, 20},
                           {"FORNEC_RAZAO", TFieldType::ftString, 60},
                           {"FORNEC_ID", TFieldType::ftInteger}});
}

std::string TRelacaoItensControle::SqlPesquisaItens(TCampoPesquisaItens campo, const std::string& texto,
                                                    TCampoPesquisaItens ordem) const {
  // The LEFT OUTER JOIN keeps products that have no type, and COALESCE gives them TipoItem -1; the
  // company filter is applied on every search.
  std::string sql =
      "SELECT P.*,TP_DESCRICAO,COALESCE(TP_ID,-1)AS TipoItem FROM dbo.PRODUTOS P LEFT OUTER JOIN dbo.TIPO_ITEM T "
      "ON(T.TP_ID = P.PROD_FK_TIPO_ITEM) WHERE P.PROD_FK_EMPRESA = " +
      FDados.EmpresaAtivaID;
  const std::string aparado = platform::Trim(texto);
  // Blank or whitespace-only text adds no filter, so every product of the company is listed. For
  // text " 12 " on Codigo, a LIKE on P.PROD_CODIGO is added against "%12%" passed through
  // QuotedStr.
  if (!aparado.empty()) {
    switch (campo) {
      case TCampoPesquisaItens::Codigo: sql += " AND P.PROD_CODIGO LIKE "; break;
      case TCampoPesquisaItens::Descricao: sql += " AND P.PROD_DESCRICAO LIKE "; break;
      case TCampoPesquisaItens::NCM: sql += " AND P.PROD_NCM LIKE "; break;
    }
    sql += QuotedStr("%" + aparado + "%");
  }
  switch (ordem) {
    case TCampoPesquisaItens::Codigo: return sql + " ORDER BY P.PROD_CODIGO ";
    case TCampoPesquisaItens::Descricao: return sql + " ORDER BY P.PROD_DESCRICAO ";
    case TCampoPesquisaItens::NCM: return sql + " ORDER BY P.PROD_NCM ";
  }
  // Each enum value returns above; this return is reached only for a value outside the enum.
  return sql;
}

void TRelacaoItensControle::PesquisaItens(TCampoPesquisaItens campo, const std::string& texto,
                                          TCampoPesquisaItens ordem, platform::TMemTable& destino) const {
  // Declared before the check, so an invalid company still leaves an empty table with the expected
  // columns.
  DeclaraProdutos(destino);
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return;
  LeListaCentral(destino, SqlPesquisaItens(campo, texto, ordem));
}

bool TRelacaoItensControle::CarregaRelacionamento(const std::string& idProduto, platform::TMemTable& destino) const {
  DeclaraRelacionamento(destino);
  if (!admin::IdValido(FDados.EmpresaAtivaID) || !admin::IdValido(idProduto)) return false;
  LeListaCentral(destino,
                 "SELECT R.RELPF_COD_PRODUTO,R.RELPF_DESCRICAO_PRODUTO,F.FORNEC_CNPJ,F.FORNEC_RAZAO,F.FORNEC_ID FROM "
                 "dbo.RELACAO_PROD_FORNEC R INNER JOIN dbo.FORNECEDOR F ON(F.FORNEC_ID = R.RELPF_FK_FORNECEDOR) WHERE "
                 "R.RELPF_FK_PRODUTO = " +
                     idProduto + " AND R.RELPF_FK_EMPRESA = " + FDados.EmpresaAtivaID);
  // Row 0 decides the result: with no rows TextoDaCelula gives empty text and the result is false,
  // and a first row with an empty code also counts as none.
  return !TextoDaCelula(destino, 0, "RELPF_COD_PRODUTO").empty();
}

bool TRelacaoItensControle::CarregaTiposItem(platform::TMemTable& destino) const {
  DeclaraTipoItem(destino);
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, "SELECT * FROM TIPO_ITEM ORDER BY TP_DESCRICAO ");
  // True only when the first row's TP_ID is above zero.
  return admin::PrimeiroInteiro(destino, "TP_ID") > 0;
}

void TRelacaoItensControle::ValidaItem(const TDadosProduto& d) {
  // Blank is judged after trimming, but GravaItem saves the texts untrimmed.
  if (platform::Trim(d.Codigo).empty()) throw EVORuException("Erro. Informe o código do item.");
  if (platform::Trim(d.Descricao).empty()) throw EVORuException("Erro. Informe a descrição do item.");
}

bool TRelacaoItensControle::GravaItem(const std::string& idProduto, const TDadosProduto& d,
                                      const platform::TMemTable& tipos) const {
  if (!admin::IdValido(idProduto)) return false;
  platform::TMemTable t;
  admin::DeclaraCampos(t, {{"PROD_ID", TFieldType::ftInteger},
                           {"PROD_CODIGO", TFieldType::ftString, 60},
                           {"PROD_DESCRICAO", TFieldType::ftString, 60},
                           {"PROD_UNIDADE", TFieldType::ftString, 6},
                           {"PROD_NCM", TFieldType::ftString, 12},
                           {"PROD_INTEGRADO", TFieldType::ftString, 2},
                           {"PROD_FK_TIPO_ITEM", kIdOpcional}});
  // The stored row is read first, so PROD_ID, and PROD_FK_TIPO_ITEM when no type is chosen, keep
  // their server values. A product without a positive PROD_ID gives false before anything is
  // edited.
  if (!Le(t, "SELECT * FROM dbo.PRODUTOS WHERE PROD_ID = " + idProduto) || admin::PrimeiroInteiro(t, "PROD_ID") <= 0)
    return false;
  t.First();
  t.Edit();
  // IdDoTipo gives 0 for an empty or unknown description, and then the stored type is left as it
  // is.
  if (const int tipo = IdDoTipo(tipos, d.Tipo); tipo > 0) t.FieldByName("PROD_FK_TIPO_ITEM").SetAsInteger(tipo);
  t.FieldByName("PROD_CODIGO").SetAsString(d.Codigo);
  t.FieldByName("PROD_DESCRICAO").SetAsString(d.Descricao);
  t.FieldByName("PROD_UNIDADE").SetAsString(d.Unidade);
  t.FieldByName("PROD_NCM").SetAsString(d.NCM);
  // Every save marks the product as not integrated ("N").
  t.FieldByName("PROD_INTEGRADO").SetAsString("N");
  t.Post();
  return Atualiza("PRODUTOS", "PROD_ID", t, idProduto);
}

bool TRelacaoItensControle::ExcluiRelacaoFornecedor(const std::string& idProduto, const std::string& idFornecedor,
                                                    const std::string& codigoFornecedor) const {
  // Both ids are checked before std::stoi converts them. The active company goes with them, and
  // the result is true only when the returned count is above zero.
  if (!admin::IdValido(idProduto) || !admin::IdValido(idFornecedor)) return false;
  return ExcluiCodigoFornecedor(FDados.EmpresaAtivaID, std::stoi(idProduto), std::stoi(idFornecedor),
                                codigoFornecedor) > 0;
}

bool TRelacaoItensControle::EnviaPlanilha(const std::string& arquivo) const {
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  // Binary mode keeps the bytes as they are. A file that cannot be opened or read gives false
  // before any id is taken from the sequence.
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // A zero or negative id means none was obtained, and nothing is inserted.
  const int id = NovoId("S_IMPORTACAO_PLANILHA_ITEM");
  if (id <= 0) return false;
  platform::TMemTable t;
  admin::DeclaraCampos(t, {{"IMPI_ID", TFieldType::ftInteger},
                           {"IMPI_FK_EMPRESA", TFieldType::ftInteger},
                           {"IMPI_ARQ_BINARIO", TFieldType::ftBlob},
                           {"IPMI_SIT_PROCESSAMENTO", TFieldType::ftString, 1},
                           {"IMPI_DTHR_CAD_ARQ_BINARIO", TFieldType::ftDateTime}});
  NovoRegistro(t);
  t.FieldByName("IMPI_ID").SetAsInteger(id);
  t.FieldByName("IMPI_FK_EMPRESA").SetAsString(FDados.EmpresaAtivaID);
  // The row is stored with state "N" and the current time, next to the file's bytes as a blob.
  t.FieldByName("IPMI_SIT_PROCESSAMENTO").SetAsString("N");
  t.FieldByName("IMPI_DTHR_CAD_ARQ_BINARIO").SetAsDateTime(platform::Now());
  t.FieldByName("IMPI_ARQ_BINARIO").SetAsBytes(bytes);
  t.Post();
  return Insere("IMPORTACAO_PLANILHA_ITEM", "IMPI_ID", t);
}

}  // namespace itens
