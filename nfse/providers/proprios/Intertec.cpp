/*
 * Creates the Intertec provider's XML writer, XML reader and web service client, each bound to
 * this provider through shared_from_this.
 */
#include "nfse/providers/proprios/Intertec.h"

namespace nfse {

std::unique_ptr<TNFSeWClass> TVORuNFSeProviderIntertec::CriarGeradorXml(TNFSe& ANFSe) {
  // shared_from_this requires this provider to be owned by a std::shared_ptr when these factories
  // run.
  return std::make_unique<TNFSeW_Intertec>(shared_from_this(), ANFSe);
}
std::unique_ptr<TNFSeRClass> TVORuNFSeProviderIntertec::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_Intertec>(shared_from_this(), ANFSe);
}
std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderIntertec::CriarServiceClient(TMetodo AMetodo) {
  return CriarClienteDialeto<TVORuNFSeWebserviceIntertec>(AMetodo, URLObrigatoria(AMetodo));
}

}  // namespace nfse
