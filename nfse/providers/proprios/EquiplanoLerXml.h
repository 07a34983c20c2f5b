#pragma once
// TNFSeR_Equiplano: reads an Equiplano note or RPS into the note model. A
// note is an "nfse" element that holds the note's number, verification
// code and issue time beside the fields of its RPS (the documents the
// provider puts together, "compNfse"/"nfse", and the notes of a reply); an
// RPS is read from its root. Element names are matched by local name.
#include "nfse/framework/NFSePartes.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_Equiplano : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  // The note's own fields from its child "nfse", then its RPS fields and
  // its cancellation; the link from the municipality's template when empty.
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  // The RPS fields, parties, services and withholdings, then the totals.
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;

 protected:
  std::string_view MarcaNFSe() const override { return "<nfse"; }
  // A list of notes ("listaNfs...") is read from its first "nfs".
  const dfe::TVORuXmlNode* ElementoInicial(const dfe::TVORuXmlNode* ARaiz) const override;

 private:
  void LerServicos(const dfe::TVORuXmlNode* ANode);
  void LerRetencoes(const dfe::TVORuXmlNode* ANode);
  void LerCancelamento(const dfe::TVORuXmlNode* ANode);
  // The municipality's name (and state, when the group has none) from the
  // municipality table by the IBGE code read.
  void CompletarMunicipio(TEndereco& AEndereco);
};

}  // namespace nfse
