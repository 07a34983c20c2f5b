#pragma once
// The classes a dialect names besides its provider: its web-service client,
// its note reader and its RPS writer. A dialect declares them (each a class
// of its own name, most of them adding nothing to their bases) and derives
// its provider from TComClassesDialeto, which creates them:
//
//   class TVORuNFSeProviderX
//       : public TComClassesDialeto<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceX, TNFSeR_X, TNFSeW_X> {
//     ...
//   };
//
// The client is made on the operation's address with the transport's verb
// and content type of the dialect's web table (DialetoWeb) and takes that
// table; a client class with logic of its own overrides the operation
// methods that need it.
#include <memory>
#include <type_traits>

#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

template <class TBase, class TCliente, class TLeitor, class TGerador>
class TComClassesDialeto : public TBase {
 public:
  using TBase::TBase;

 protected:
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override {
    return std::make_unique<TGerador>(this->shared_from_this(), ANFSe);
  }

  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override {
    // A reader of the ABRASF 2 toolkit reads the dates with the dialect's kinds.
    if constexpr (std::is_constructible_v<TLeitor, std::shared_ptr<IVORuNFSeProvider>, TNFSe&,
                                          const TAjustesLeitorABRASFv2&>)
      return CriarLeitorNFSe<TLeitor>(this->shared_from_this(), ANFSe, this->AjustesLeitor());
    else
      return CriarLeitorNFSe<TLeitor>(this->shared_from_this(), ANFSe);
  }

  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override {
    const TDialetoWebNFSe* web = this->DialetoWeb();
    auto cliente = std::make_unique<TCliente>(&this->Owner(), AMetodo, this->URLObrigatoria(AMetodo), web->MetodoHttp,
                                              web->MimeType);
    cliente->SetDialeto(web, &this->InfoAmbiente());
    return cliente;
  }
};

}  // namespace nfse
