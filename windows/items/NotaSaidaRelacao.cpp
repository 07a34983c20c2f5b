/*
 * Relates received-note items to outgoing notes through TNotaSaidaRelacaoControle. A CFOP in the
 * return list marks an item that relates to an outgoing note. The received note's referenced keys
 * are loaded and joined into a memo. The search SQL splits that memo back into a quoted IN list on
 * the number or the key of the outgoing notes, limited to the active company and the recipient
 * CNPJ. Relating an item looks up a product by the outgoing item's code, writes that product's id
 * on the item and clears the item's purchase-order reference.
 */
#include "windows/items/NotaSaidaRelacao.h"

#include <array>
#include <string_view>

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "windows/items/GravacaoItens.h"
#include "windows/items/Produtos.h"
#include "server/LeituraLista.h"

namespace itens {
namespace {

using platform::QuotedStr;
using platform::TFieldType;

// The CFOPs are matched exactly, so a code with surrounding spaces does not count.
constexpr std::array<std::string_view, 6> kCFOPRetorno = {"5902", "6902", "5925", "6925", "5903", "6903"};

}  // namespace

bool TNotaSaidaRelacaoControle::RelacionaComNotaSaida(const std::string& cfop) {
  for (auto c : kCFOPRetorno)
    if (cfop == c) return true;
  return false;
}

void TNotaSaidaRelacaoControle::DeclaraReferencias(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"NREF_ID", TFieldType::ftInteger},
                           {"NREF_CHAVE_NFE_REF", TFieldType::ftString, 44},
                           {"NREF_FK_NFE", TFieldType::ftInteger}});
}

void TNotaSaidaRelacaoControle::DeclaraNotasSaida(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"NFSAIDA_ID", TFieldType::ftInteger},
                           {"NFSAIDA_NUMERO", TFieldType::ftString, 10},
                           {"NFSAIDA_CHAVE", TFieldType::ftString, 44},
                           {"NFSAIDA_DATA_EMISSAO", TFieldType::ftDateTime},
                           {"NFSAIDA_VALOR", TFieldType::ftCurrency},
                           {"NFSAIDA_CNPJ_DEST", TFieldType::ftString, 20},
                           {"NFSAIDA_FK_EMPRESA", TFieldType::ftInteger},
                           {"NFSAIDA_RAZAO_DEST", TFieldType::ftString, 60},
                           {"NFSAIDA_SITUACAO", TFieldType::ftString, 1}});
}

void TNotaSaidaRelacaoControle::DeclaraItensNotaSaida(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"NFSPROD_ID", TFieldType::ftInteger},
                           {"NFSPROD_FK_NFSIDA", TFieldType::ftInteger},
                           {"NFSPROD_COD_ITEM", TFieldType::ftString, 60},
                           {"NFSPROD_DESC_ITEM", TFieldType::ftString, 60},
                           {"NFSPROD_QTDE", TFieldType::ftFloat},
                           {"NFSPROD_VR_UNIT", TFieldType::ftFloat},
                           {"NFSPROD_VR_TOTAL", TFieldType::ftCurrency},
                           {"NFSPROD_CFOP", TFieldType::ftString, 10},
                           {"NFSPROD_NCM", TFieldType::ftString, 10},
                           {"NFSPROD_SEQ_XML", TFieldType::ftInteger}});
}

bool TNotaSaidaRelacaoControle::CarregaNFeReferenciadas(const std::string& idNota, platform::TMemTable& destino) const {
  DeclaraReferencias(destino);
  if (!admin::IdValido(idNota)) return false;
  // Only the references of this note are read.
  LeListaCentral(destino, "SELECT  NREF_ID,  NREF_CHAVE_NFE_REF,  NREF_FK_NFE FROM NFE_REF WHERE NREF_FK_NFE = " + idNota);
  return admin::PrimeiroInteiro(destino, "NREF_ID") > 0;
}

std::string TNotaSaidaRelacaoControle::MemoReferencias(const platform::TMemTable& referencias) {
  std::string memo;
  // An inactive table or one without the key field gives an empty memo.
  const platform::TField* f = referencias.Active() ? referencias.FindField("NREF_CHAVE_NFE_REF") : nullptr;
  if (!f) return memo;
  for (int r = 0; r < referencias.RecordCount(); ++r)
    memo += (memo.empty() ? "" : "\n") + referencias.CellText(r, static_cast<std::size_t>(f->Index())) + ";";
  return memo;
}

std::string TNotaSaidaRelacaoControle::CNPJDestinatario(const std::string& cnpjEmitente) {
  std::string s;
  // Only '-', '/' and '.' are dropped. For example, "1.2/3-4" becomes "1234". Spaces and other
  // characters stay.
  for (char c : cnpjEmitente)
    if (c != '-' && c != '/' && c != '.') s += c;
  return s;
}

std::string TNotaSaidaRelacaoControle::SqlPesquisaNFSaida(const std::string& cnpjDestinatario,
                                                          const std::string& memo, TCampoNotaSaida campo) const {
  std::string sql =
      "SELECT  NFSAIDA_ID, NFSAIDA_CHAVE,  NFSAIDA_CNPJ_DEST, NFSAIDA_DATA_EMISSAO,  NFSAIDA_NUMERO, "
      "NFSAIDA_FK_EMPRESA,   NFSAIDA_RAZAO_DEST, NFSAIDA_SITUACAO,   NFSAIDA_VALOR  FROM NF_SAIDA WHERE "
      "NFSAIDA_FK_EMPRESA = " +
      FDados.EmpresaAtivaID + " AND NFSAIDA_CNPJ_DEST = " + QuotedStr(cnpjDestinatario);
  // A blank memo adds no filter, so every note of the company and recipient comes back.
  if (!platform::Trim(memo).empty()) {
    std::string lista, entrada;
    const auto fecha = [&] {
      // Empty entries are skipped, so runs of separators such as ";\n" never add ''.
      if (!entrada.empty()) lista += (lista.empty() ? "" : ",") + QuotedStr(entrada);
      entrada.clear();
    };
    // Semicolons and whitespace all end an entry. For example, "A;\nB;" gives the list 'A','B'.
    for (char c : memo) {
      if (c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
        fecha();
      else
        entrada += c;
    }
    fecha();
    // campo picks the column the entries are matched against: the note number or the access key.
    sql += campo == TCampoNotaSaida::Numero ? " AND NFSAIDA_NUMERO IN( " : " AND NFSAIDA_CHAVE IN( ";
    sql += lista + ")";
  }
  return sql + " ORDER BY NFSAIDA_DATA_EMISSAO";
}

bool TNotaSaidaRelacaoControle::PesquisaNFSaida(const std::string& cnpjDestinatario, const std::string& memo,
                                                TCampoNotaSaida campo, platform::TMemTable& destino) const {
  DeclaraNotasSaida(destino);
  // Only the company id is checked. An empty CNPJ still runs the search.
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, SqlPesquisaNFSaida(cnpjDestinatario, memo, campo));
  return admin::PrimeiroInteiro(destino, "NFSAIDA_ID") > 0;
}

bool TNotaSaidaRelacaoControle::CarregaItensNFSaida(const std::string& idNota, platform::TMemTable& destino) const {
  DeclaraItensNotaSaida(destino);
  if (!admin::IdValido(idNota)) return false;
  LeListaCentral(destino,
                 "SELECT * FROM NF_SAIDA_PROD WHERE NFSPROD_FK_NFSIDA = " + idNota + " " + "ORDER BY NFSPROD_SEQ_XML");
  return admin::PrimeiroInteiro(destino, "NFSPROD_ID") > 0;
}

bool TNotaSaidaRelacaoControle::RelacionaItemNFSaida(const std::string& idItem,
                                                     const std::string& codigoItemSaida) const {
  if (!admin::IdValido(idItem)) return false;
  platform::TMemTable item;
  // The item table declares only the four columns that this update keys on or sets.
  admin::DeclaraCampos(item, {{"NFPROD_ID", TFieldType::ftInteger},
                              {"NFPROD_FK_PRODUTO", TFieldType::ftInteger},
                              {"NFPROD_NUM_PED", TFieldType::ftString, 15},
                              {"NFPROD_NUM_ITEM_PED", TFieldType::ftString, 6}});
  if (!Le(item, "SELECT * FROM dbo.NFE_PROD WHERE NFPROD_ID = " + idItem) ||
      admin::PrimeiroInteiro(item, "NFPROD_ID") <= 0)
    return false;
  TProdutosControle produtos;
  produtos.SetDadosBasicos(FDados);
  platform::TMemTable achados;
  try {
    // A search that returns false means no product has the code, and the item is not related.
    if (!produtos.PesquisaProdutos("PROD_CODIGO = " + QuotedStr(platform::Trim(codigoItemSaida)), achados))
      return false;
  } catch (const EFalhaLeitura&) {
    return false;  // the product not looked up: the item is not related
  }
  // When several products share the code, only one id is written: the one PrimeiroInteiro gives.
  const int idProduto = admin::PrimeiroInteiro(achados, "PROD_ID");
  item.First();
  item.Edit();
  item.FieldByName("NFPROD_FK_PRODUTO").SetAsInteger(idProduto);
  // A product relation replaces the purchase-order reference, so both order fields are emptied.
  item.FieldByName("NFPROD_NUM_PED").SetAsString("");
  item.FieldByName("NFPROD_NUM_ITEM_PED").SetAsString("");
  item.Post();
  return Atualiza("NFE_PROD", "NFPROD_ID", item, idItem);
}

}  // namespace itens
