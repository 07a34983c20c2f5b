#pragma once
// TNFSeR_ABRASFv2: reads one ABRASF 2.0x document (an issued NFS-e as
// CompNfse, Nfse or an InfNfse holder, or an RPS declaration) into a note's
// model. Municipal readers derive from it and replace single virtual steps.
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSePartes.h"

namespace nfse {

class TNFSeR_ABRASFv2 : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override;

 protected:
  virtual platform::TDateTime LerDataHoraCancelamento(dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerDataHora(dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerDataEmissao(dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerDataEmissaoRps(dfe::TVORuXmlNode* ANode);
  virtual platform::TDateTime LerCompetencia(dfe::TVORuXmlNode* ANode);
  virtual int LerCodigoPaisServico(dfe::TVORuXmlNode* ANode);
  virtual int LerCodigoPaisTomador(dfe::TVORuXmlNode* ANode);
  virtual void LerEnderecoPrestador(dfe::TVORuXmlNode* ANode, const std::string& AGrupo);
  virtual void LerListaServicos(dfe::TVORuXmlNode* ANode);
  virtual void LerItensServico(dfe::TVORuXmlNode* ALista);
  virtual void LerServico(dfe::TVORuXmlNode* ANode);
  virtual void LerEnderecoTomador(dfe::TVORuXmlNode* ANode);
  virtual bool LerXmlNfse(dfe::TVORuXmlNode* ARoot);
  virtual bool LerXmlRps(dfe::TVORuXmlNode* ARoot);

  void LerInfNfse(dfe::TVORuXmlNode* ANode);
  void LerDeclaracaoPrestacaoServico(dfe::TVORuXmlNode* ANode);
  void LerInfDeclaracaoPrestacaoServico(dfe::TVORuXmlNode* ANode);
  void LerRps(dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoRps(dfe::TVORuXmlNode* ANode);
  void LerRpsSubstituido(dfe::TVORuXmlNode* ANode);
  void LerPrestador(dfe::TVORuXmlNode* ANode);
  void LerPrestadorServico(dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoPrestador(dfe::TVORuXmlNode* ANode);
  void LerContatoPrestador(dfe::TVORuXmlNode* ANode);
  void LerTomadorServico(dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoTomador(dfe::TVORuXmlNode* ANode);
  void LerContatoTomador(dfe::TVORuXmlNode* ANode);
  void LerIntermediario(dfe::TVORuXmlNode* ANode);
  void LerOrgaoGerador(dfe::TVORuXmlNode* ANode);
  void LerConstrucaoCivil(dfe::TVORuXmlNode* ANode);
  void LerNfseCancelamento(dfe::TVORuXmlNode* ANode);
  // The cancellation's confirmation, the child of that name of the node.
  void LerConfirmacao(dfe::TVORuXmlNode* ANode, std::string_view AElemento = "Confirmacao");
  void LerIdentificacaoNfse(dfe::TVORuXmlNode* ANode);
  void LerNfseSubstituicao(dfe::TVORuXmlNode* ANode);
  void LerValoresNfse(dfe::TVORuXmlNode* ANode);
  void LerValores(dfe::TVORuXmlNode* AServico);

  // Typed reads of a child (missing: the empty value of the kind).
  std::string Str(dfe::TVORuXmlNode* ANode, std::string_view ANome);
  double Dec(dfe::TVORuXmlNode* ANode, std::string_view ANome, dfe::TVORuTipoCampo ATipo = dfe::TVORuTipoCampo::tcDe2);

 private:
  void LerEndereco(dfe::TVORuXmlNode* E, TEndereco& AEndereco, bool ACodigoPais);
  void Derivados(bool AComTaxaTurismo);
};

}  // namespace nfse
