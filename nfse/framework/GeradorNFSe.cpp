/*
 * Stores the provider and note each writer receives; the base writer produces nothing, emptying
 * Conteudo and returning false, with default writer options.
 */
#include "nfse/framework/GeradorNFSe.h"

#include "nfse/framework/ProvedorNFSe.h"

namespace nfse {

TNFSeWClass::TNFSeWClass(std::shared_ptr<IVORuNFSeProvider> AOwner, TNFSe& ANFSe)
    : FpAOwner(std::move(AOwner)), FNFSe(ANFSe) {}

TNFSeWClass::~TNFSeWClass() = default;

bool TNFSeWClass::GerarXml() {
  Conteudo.clear();
  return false;
}

std::unique_ptr<dfe::TVORuXmlWriterOptions> TNFSeWClass::CriarOpcoes() {
  return std::make_unique<dfe::TVORuXmlWriterOptions>();
}

}  // namespace nfse
