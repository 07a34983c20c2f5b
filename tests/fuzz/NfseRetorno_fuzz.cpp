// How the NFS-e web-service client takes the answer out of a reply: the SOAP
// body, a SOAP fault as an error, the result element named by the operation,
// its outer text or its content, and the "<codigo_html>" block some
// municipalities put in. The first byte chooses the result path (three
// names a dialect might ask for, or none) and outer text or content; the
// rest is the reply.
// Invariants:
// - the body found is a piece of the reply, or the whole reply;
// - reading the answer raises only the client's own error (a SOAP fault,
//   a reply that is not XML), never the XML library's or another;
// - an answer read from XML reads again as XML when it is the outer text;
// - a "<codigo_html>" block found starts with that tag.
#include <string>
#include <vector>

#include "Alvo.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/framework/VORuNFSe.h"

namespace {

using namespace nfse;

class TClienteFuzz : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
  using TVORuNFSeWebserviceSoap11::ExtrairBody;
  using TVORuNFSeWebserviceSoap11::ExtrairCodigoHtml;
  using TVORuNFSeWebserviceSoap11::ExtrairRetorno;
};

const std::vector<std::string> kCaminhos[] = {
    {},
    {"ConsultarNfseServicoTomadoResponse", "outputXML"},
    {"ConsultarNfseResult"},
    {"return"},
};

}  // namespace

ALVO_FUZZ(NfseRetorno) {
  if (dados.empty()) return;
  const unsigned escolha = static_cast<unsigned char>(dados[0]);
  const std::string resposta(dados.substr(1));
  static TVORuNFSe componente;
  TClienteFuzz cliente(&componente, TMetodo::tmConsultarNFSe, "https://nunca.usado/");
  cliente.SetUseOuterXml((escolha & 4) == 0);

  const std::string corpo = cliente.ExtrairBody(resposta);
  EXIGIR(resposta.find(corpo) != std::string::npos, "corpo que não é parte da resposta");

  const auto& caminho = kCaminhos[escolha % std::size(kCaminhos)];
  std::string retorno;
  bool lido = false;
  try {
    retorno = cliente.ExtrairRetorno(resposta, caminho);
    lido = true;
  } catch (const dfe::EVORuDFeException&) {
    // a SOAP fault or a reply that is not XML: the client's own error
  }
  if (lido && !caminho.empty() && cliente.UseOuterXml() && !retorno.empty() && retorno != corpo) {
    dfe::TVORuXmlDocument doc;
    try {
      doc.LoadFromXml(retorno);
    } catch (const dfe::EVORuXmlException& e) {
      EXIGIR(false, std::string("elemento da resposta que não se lê de novo: ") + e.what());
    }
  }

  const std::string html = cliente.ExtrairCodigoHtml(resposta);
  EXIGIR(html.empty() || html.rfind("<codigo_html>", 0) == 0, "bloco HTML sem a marca de início");
}
