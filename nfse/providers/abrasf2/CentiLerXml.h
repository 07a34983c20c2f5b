#pragma once
// TNFSeR_Centi202: reads a Centi NFS-e ("CompNfse" / "Nfse" / "InfNfse") or
// RPS ("InfDeclaracaoPrestacaoServico") into a note. The layout follows the
// ABRASF 2 names with shapes of its own: "IdentificacaoRps", "Status",
// "IssRetido" and "Observacao" directly in "InfNfse"; the note's values
// first from "ValoresNfse", the declaration's "Valores" filling only what
// is still zero; the provider's tax id under "IdentificacaoPrestador" or
// directly under "Prestador"; the taker as "TomadorServico" or "Tomador".
// Codes are converted through the provider (Centi's yes/no and tax
// situation). An absent group changes nothing.
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSePartes.h"
#include "platform/DateTime.h"

namespace nfse {

class TNFSeR_Centi202 : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // Raises "Arquivo xml não carregado." for an empty text and "Arquivo xml
  // vazio." for one without a root element (the note unchanged).
  bool LerXml() override;
  bool LerXmlNfse(dfe::TVORuXmlNode* ANode);
  bool LerXmlRps(dfe::TVORuXmlNode* ANode);

 protected:
  virtual platform::TDateTime LerCompetencia(dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerDataEmissaoRps(dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerDataEmissao(dfe::TVORuXmlNode* ANode);
  // Entities decoded once (the accented letters), a bare "&" escaped: the
  // XML entities stay for the parser.
  std::string NormatizarXml(const std::string& aXml) override;

 private:
  void LerInfNfse(dfe::TVORuXmlNode* ANode);
  void LerValoresNfse(dfe::TVORuXmlNode* ANode);
  void LerDeclaracaoPrestacaoServico(dfe::TVORuXmlNode* ANode);
  void LerInfDeclaracaoPrestacaoServico(dfe::TVORuXmlNode* ANode);
  void LerRps(dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoRps(dfe::TVORuXmlNode* ANode);
  void LerRpsSubstituido(dfe::TVORuXmlNode* ANode);
  void LerServico(dfe::TVORuXmlNode* ANode);
  void LerValores(dfe::TVORuXmlNode* ANode);
  void LerPrestador(dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoPrestador(dfe::TVORuXmlNode* ANode);
  void LerEnderecoPrestador(dfe::TVORuXmlNode* ANode, const std::string& AGrupo);
  void LerContatoPrestador(dfe::TVORuXmlNode* ANode);
  void LerTomador(dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoTomador(dfe::TVORuXmlNode* ANode);
  void LerEnderecoTomador(dfe::TVORuXmlNode* ANode);
  void LerContatoTomador(dfe::TVORuXmlNode* ANode);
  void LerIntermediario(dfe::TVORuXmlNode* ANode);
  void LerConstrucaoCivil(dfe::TVORuXmlNode* ANode);

  // An address group (with or without the country code) and a contact.
  void LerEndereco(dfe::TVORuXmlNode* AEndereco, TEndereco& AAlvo, bool ACodigoPais);
  void LerContato(dfe::TVORuXmlNode* ANode, TContato& AAlvo);
  // Typed reads of a child (missing: the empty value of the kind).
  std::string Str(dfe::TVORuXmlNode* ANode, std::string_view ANome);
  double Dec(dfe::TVORuXmlNode* ANode, std::string_view ANome,
             dfe::TVORuTipoCampo ATipo = dfe::TVORuTipoCampo::tcDe2);
  int Int(dfe::TVORuXmlNode* ANode, std::string_view ANome);
  // The provider's line-break text as CR LF.
  std::string ComQuebras(const std::string& ATexto) const;
};

}  // namespace nfse
