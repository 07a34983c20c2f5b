#pragma once
// The reader of the IPM note layout (versions 1.00 and 1.01): a document
// whose root, or the root's "nfse" child, holds the groups "rps", "tomador",
// "prestador", "itens", "nf" and "forma_pagamento". Municipalities are TOM
// codes in the layout and IBGE codes in the model; codes go through the IPM
// conversions of the provider. A missing group leaves its part of the note
// as it was.
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"
#include "platform/DateTime.h"

namespace nfse {

// A date "DD/MM/YYYY" and a time "hh:nn:ss" (seconds optional, a zone
// after "-" dropped); an empty part counts as zero, a text that is no date
// or time raises.
platform::TDateTime DataHoraIPM(std::string_view AData, std::string_view AHora);

// A text that holds "nfse" is a note; an RPS reads alike.
class TNFSeR_IPM : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

 protected:
  // The groups under the node's "nfse" child, or the node's own; true.
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;
  std::string_view MarcaNFSe() const override { return "nfse"; }
  std::string TextoDoDocumento(const std::string& AArquivo) const override;

 private:
  void LerRps(const dfe::TVORuXmlNode* ANode);
  void LerPrestador(const dfe::TVORuXmlNode* ANode);
  void LerTomador(const dfe::TVORuXmlNode* ANode);
  void LerItens(const dfe::TVORuXmlNode* ANode);
  void LerNf(const dfe::TVORuXmlNode* ANode);
  void LerFormaPagamento(const dfe::TVORuXmlNode* ANode);
  // A municipality's name (and state, when AUF is empty) from the table.
  std::string NomeMunicipio(const std::string& ACodigo, std::string& AUF);
};

class TNFSeR_IPM101 : public TNFSeR_IPM {
 public:
  using TNFSeR_IPM::TNFSeR_IPM;
};

}  // namespace nfse
