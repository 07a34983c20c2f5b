#pragma once
// The relation of an item of a received NF-e to an item of a note the
// company issued to the same supplier, without any widget. Goods coming back
// from processing to order (CFOP 5902, 6902, 5925, 6925, 5903 or 6903) are
// related to the issued note they left with; relating gives the received
// item the company's product whose code is the issued item's code. Also the
// access keys of the notes a received NF-e references.
#include <string>

#include "admin/DadosBasico.h"
#include "platform/MemTable.h"

namespace itens {

// The field the search memo holds.
enum class TCampoNotaSaida { Numero, Chave };

class TNotaSaidaRelacaoControle {
 public:
  void SetDadosBasicos(const admin::TDadosBasico& d) { FDados = d; }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }

  // An item of this CFOP (compared exactly) is related to an issued note,
  // any other to a purchase order.
  static bool RelacionaComNotaSaida(const std::string& cfop);

  // NREF_ID, NREF_CHAVE_NFE_REF, NREF_FK_NFE.
  static void DeclaraReferencias(platform::TMemTable& t);
  // NFSAIDA_ID, NFSAIDA_CHAVE, NFSAIDA_CNPJ_DEST, NFSAIDA_DATA_EMISSAO,
  // NFSAIDA_NUMERO, NFSAIDA_FK_EMPRESA, NFSAIDA_RAZAO_DEST, NFSAIDA_SITUACAO,
  // NFSAIDA_VALOR.
  static void DeclaraNotasSaida(platform::TMemTable& t);
  // NF_SAIDA_PROD rows.
  static void DeclaraItensNotaSaida(platform::TMemTable& t);

  // The notes received note `idNota` references; true when any. The lists
  // read here and below raise EFalhaLeitura when their read fails.
  bool CarregaNFeReferenciadas(const std::string& idNota, platform::TMemTable& destino) const;
  // The search memo for the references: one line per key, each ended by ";".
  static std::string MemoReferencias(const platform::TMemTable& referencias);
  // The supplier's CNPJ as the issued notes store their recipient's: the
  // note's issuer CNPJ without ".", "/" and "-".
  static std::string CNPJDestinatario(const std::string& cnpjEmitente);

  // The company's notes issued to `cnpjDestinatario`, by issue date; a memo
  // with entries (split at ";", blanks and line breaks) keeps the notes whose
  // number or key is one of them.
  std::string SqlPesquisaNFSaida(const std::string& cnpjDestinatario, const std::string& memo,
                                 TCampoNotaSaida campo) const;
  bool PesquisaNFSaida(const std::string& cnpjDestinatario, const std::string& memo, TCampoNotaSaida campo,
                       platform::TMemTable& destino) const;
  // The items of issued note `idNota`, in the order of its XML; true when any.
  bool CarregaItensNFSaida(const std::string& idNota, platform::TMemTable& destino) const;

  // Gives NF-e item `idItem` the company's product whose code is
  // `codigoItemSaida` (trimmed) and empties its order number and order item.
  // False, with nothing written, when the item or the product is not found;
  // false when the server refused the update.
  bool RelacionaItemNFSaida(const std::string& idItem, const std::string& codigoItemSaida) const;

 private:
  admin::TDadosBasico FDados;
};

}  // namespace itens
