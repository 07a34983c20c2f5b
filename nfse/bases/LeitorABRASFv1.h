#pragma once
// TNFSeR_ABRASFv1: the reader of one note in the ABRASF 1.00 layout, an
// issued NFS-e ("CompNfse" / "Nfse" / "InfNfse") or an RPS ("Rps" /
// "InfRps"), into the note model. Municipal readers derive from it and change
// single virtual steps (the date readers, the NFS-e block, the building
// work, the RPS). Missing elements are no errors: an absent group leaves its
// fields as they are, a missing element inside a present group reads empty.
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

struct TEndereco;
struct TContato;
struct TIdentificacaoRps;

class TNFSeR_ABRASFv1 : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // Raises "Arquivo xml não carregado." for an empty text and "Arquivo xml
  // vazio." for a document without root; a text that does not parse raises
  // the XML layer's exception.
  bool LerXml() override;
  bool LerIni() override { return false; }
  // The NFS-e below the root (a "tcCompNfse", a "Nfse" or the root itself).
  virtual bool LerXmlNfse(const dfe::TVORuXmlNode* ANode);

 protected:
  virtual platform::TDateTime LerDataHoraCancelamento(const dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerDataHora(const dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerDataEmissao(const dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerDataEmissaoRps(const dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerCompetencia(const dfe::TVORuXmlNode* ANode);
  virtual void LerInfNfse(const dfe::TVORuXmlNode* ANode);
  virtual void LerConstrucaoCivil(const dfe::TVORuXmlNode* ANode);
  virtual bool LerXmlRps(const dfe::TVORuXmlNode* ANode);


  // The groups a dialect's reader reads in its own arrangement.
  void LerIntermediarioServico(const dfe::TVORuXmlNode* ANode);
  void LerOrgaoGerador(const dfe::TVORuXmlNode* ANode);
  // An address group ("Endereco") and the "Contato" child of a party.
  void LerEndereco(const dfe::TVORuXmlNode* AGrupo, TEndereco& AEndereco, bool ACodigoPais);
  void LerContato(const dfe::TVORuXmlNode* ANode, TContato& AContato);
  void LerNfseCancelamento(const dfe::TVORuXmlNode* ANode);
  void LerNfseSubstituicao(const dfe::TVORuXmlNode* ANode);

 private:
  void LerIdentificacaoRps(const dfe::TVORuXmlNode* ANode, const char* AGrupo, TIdentificacaoRps& ADestino);
  // Nature of operation, special regime, Simples Nacional, cultural incentive.
  void LerCodigosDaNota(const dfe::TVORuXmlNode* ANode);
  void LerServico(const dfe::TVORuXmlNode* ANode);
  void LerValores(const dfe::TVORuXmlNode* ANode);
  void LerItensServico(const dfe::TVORuXmlNode* ANode);
  void LerPrestadorServico(const dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoPrestador(const dfe::TVORuXmlNode* ANode);
  void LerTomadorServico(const dfe::TVORuXmlNode* ANode);
  // "CpfCnpj" / "Cpf", else "Cnpj", and the document-number rule.
  static std::string LerCpfCnpj(const dfe::TVORuXmlNode* ACpfCnpj);
};

}  // namespace nfse
