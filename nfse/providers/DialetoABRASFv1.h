#pragma once
// The toolkit of the ABRASF 1.00 dialects, the counterpart of
// DialetoABRASFv2.h: a dialect is a table (TDialetoABRASFv1) of its
// configuration values, its web side (one TServicoNFSe per operation of the
// ABRASF 1 contract it binds, built with BindingABRASFv1, and the clean-up
// steps of its replies) and its signing flags. Its provider class derives
// from TVORuNFSeProviderDialetoABRASFv1, returns the table and overrides a
// step only where its service has logic of its own. Notes are read by the
// ABRASF 1 reader. See nfse/README.md ("ABRASF 1 dialects").
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nfse/bases/ProvedorABRASFv1.h"
#include "nfse/providers/OperacoesABRASF.h"

namespace nfse {

struct TDialetoABRASFv1 {
  TConfiguracaoDialetoNFSe Configuracao;
  TDialetoWebNFSe Web;
  std::vector<bool TConfigAssinar::*> Assinar;
  // The messages (and a CabecalhoPadrao header) take the municipality
  // table's "NameSpace" of the environment in use: the provider's own
  // namespace, the one its envelope declares.
  bool NameSpaceDaTabela = false;
  // The messages carry no namespace; applied last, so a header built before
  // keeps its namespace.
  bool SemNameSpace = false;
  // Taken off the request after the validation.
  TRetiradaNameSpace RetirarNameSpace;
  // ConfigGeral.QuebradeLinha.
  std::optional<std::string> QuebradeLinha;
  // The namespace of single messages (the types namespace under XmlRps),
  // set after the one of them all.
  std::vector<std::pair<TDocElement TConfigMsgDados::*, std::string>> NameSpacesMensagens;
  // The service's own namespace of each environment, where the provider
  // fixes it: it takes the place of the municipality table's "NameSpace",
  // so the "{NameSpace}" mark of the web table gives it.
  std::string NameSpaceServicoProducao;
  std::string NameSpaceServicoHomologacao;
  // ConfigSchemas.Validar: false when no request is validated.
  bool ValidarSchemas = true;
};

// One operation as "<op>Request" in the service's namespace AServico (which
// the SOAP action also begins with), the message escaped in "inputXML" and
// the answer element under "outputXML"; no header.
TServicoNFSe ServicoInputXml(const std::string& AServico, const TOperacaoABRASF& AOperacao);

class TVORuNFSeProviderDialetoABRASFv1 : public TVORuNFSeProviderABRASFv1 {
 public:
  using TVORuNFSeProviderABRASFv1::TVORuNFSeProviderABRASFv1;

 protected:
  virtual const TDialetoABRASFv1& Dialeto() const = 0;

  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override { return &Dialeto().Configuracao; }
  const TDialetoWebNFSe* DialetoWeb() const override { return &Dialeto().Web; }
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace nfse
