/*
 * Holds the login context and, from it, builds and runs the select of NF-e items without a
 * product, loads every item type, and turns the current list row into a TItemNota. SetDadosBasicos
 * must come before any load: without a valid company id the item load returns false and reads
 * nothing. The same context is passed on to Produtos.
 */
#include "windows/items/ControleEstoqueControle.h"

#include "admin/ConstantesCliente.h"
#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "windows/items/GravacaoItens.h"
#include "windows/items/TiposItem.h"
#include "server/LeituraLista.h"

namespace itens {

using platform::QuotedStr;
using platform::TFieldType;

// The columns follow the select's column order, with the same names.
void TControleEstoqueControle::DeclaraItensSemProduto(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"NFE_ID", TFieldType::ftInteger},
                           {"NFE_NUMERO", TFieldType::ftString, 10},
                           {"NFPROD_DESCPROD_EMIT", TFieldType::ftString, 60},
                           {"NFPROD_CODPROD_EMIT", TFieldType::ftString, 60},
                           {"NFE_DATA_CADASTRO", TFieldType::ftDateTime},
                           {"NFPROD_FK_TIPO_ITEM", TFieldType::ftInteger},
                           {"PROD_CODIGO", TFieldType::ftString, 60},
                           {"PROD_DESCRICAO", TFieldType::ftString, 60},
                           {"NFE_RAZAO_EMIT", TFieldType::ftString, 60},
                           {"NFE_CNPJ_EMIT", TFieldType::ftString, 18},
                           {"NFPROD_FK_PRODUTO", TFieldType::ftInteger},
                           {"NFPROD_NCM", TFieldType::ftString, 10},
                           {"TP_DESCRICAO", TFieldType::ftString, 50},
                           {"PROD_ID", TFieldType::ftInteger},
                           {"NFPROD_ID", TFieldType::ftInteger}});
}

// Keeps the company's items with no product, in notes whose situation is "A" and type is "N",
// registered on or after the cut-off date, ordered by note number and then supplier code. Because
// NFPROD_FK_PRODUTO must be null, the left-joined product and type columns come back empty.
std::string TControleEstoqueControle::SqlItensSemProduto(const std::string& dataCorte) const {
  return "SELECT    NFE.NFE_ID,NFE.NFE_NUMERO,NP.NFPROD_DESCPROD_EMIT,    "
         "NP.NFPROD_CODPROD_EMIT,NFE.NFE_DATA_CADASTRO,NP.NFPROD_FK_TIPO_ITEM,    "
         "P.PROD_CODIGO,P.PROD_DESCRICAO, NFE.NFE_RAZAO_EMIT,NFE.NFE_CNPJ_EMIT,    "
         "NP.NFPROD_FK_PRODUTO, NP.NFPROD_NCM, T.TP_DESCRICAO, P.PROD_ID, NP.NFPROD_ID   FROM NFE  "
         "INNER JOIN NFE_PROD NP ON(NP.NFPROD_FK_NFE = NFE.NFE_ID)  "
         "LEFT OUTER JOIN PRODUTOS P ON(P.PROD_ID = NP.NFPROD_FK_PRODUTO)  "
         "LEFT OUTER JOIN TIPO_ITEM T ON(T.TP_ID = P.PROD_FK_TIPO_ITEM)  WHERE NFE.NFE_FK_EMPRESA = " +
         FDados.EmpresaAtivaID + " AND NP.NFPROD_FK_PRODUTO IS NULL " + " AND NFE.NFE_SITUACAO = " + QuotedStr("A") +
         " " + " AND NFE.NFE_TIPO = " + QuotedStr("N") + " AND NFE.NFE_DATA_CADASTRO >= " + QuotedStr(dataCorte) +
         " ORDER BY NFE.NFE_NUMERO, NP.NFPROD_CODPROD_EMIT ";
}

// Returns true even when no rows came, unlike CarregaTiposProduto.
bool TControleEstoqueControle::CarregaItensSemProduto(platform::TMemTable& destino) const {
  DeclaraItensSemProduto(destino);
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  // The client settings are loaded again on each call, so a changed cut-off date takes effect at
  // the next refresh.
  LeListaCentral(destino, SqlItensSemProduto(admin::TConstantesCliente::Load().DataCorteControleEstoque));
  return true;
}

bool TControleEstoqueControle::CarregaTiposProduto(platform::TMemTable& destino) {
  DeclaraTipoItem(destino);
  LeListaCentral(destino, "SELECT * FROM dbo.TIPO_ITEM ORDER BY TP_ID");
  // The result depends on the first row's TP_ID being above zero.
  return admin::PrimeiroInteiro(destino, "TP_ID") > 0;
}

TItemNota TControleEstoqueControle::ItemAtual(platform::TMemTable& lista) {
  TItemNota item;
  // A closed or empty table gives a default item.
  if (!lista.Active() || lista.IsEmpty()) return item;
  // RecNo counts from 1, while the cell helpers take a 0-based row.
  const int linha = lista.RecNo() - 1;
  item.Id = TextoDaCelula(lista, linha, "NFPROD_ID");
  item.IdProduto = InteiroDaCelula(lista, linha, "NFPROD_FK_PRODUTO");
  item.CodigoFornecedor = TextoDaCelula(lista, linha, "NFPROD_CODPROD_EMIT");
  item.DescricaoFornecedor = TextoDaCelula(lista, linha, "NFPROD_DESCPROD_EMIT");
  item.NCM = TextoDaCelula(lista, linha, "NFPROD_NCM");
  item.CNPJFornecedor = TextoDaCelula(lista, linha, "NFE_CNPJ_EMIT");
  item.RazaoFornecedor = TextoDaCelula(lista, linha, "NFE_RAZAO_EMIT");
  return item;
}

}  // namespace itens
