#pragma once
// A dialect whose factories create classes of its own name: the client of
// each operation (TCliente, a transport class on the dialect's web table and
// the operation's address), the reader of a note (TLeitor) and the writer
// of an RPS (TGerador); most of them add nothing to their bases. The
// provider class of such a dialect derives from
// TVORuNFSeProviderComClasses<its table-driven base, ...>; a dialect that
// takes another's classes over and only renames them (Contass) derives from
// it again with its own three.
//
//   class TVORuNFSeProviderGinfes
//       : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceGinfes,
//                                            TNFSeR_Ginfes, TNFSeW_Ginfes> { ... };
//
// A client class with logic of its own overrides the operation methods that
// need it; a reader of the ABRASF 2 toolkit (one constructed with the
// reader tweaks) reads the dates with the dialect's kinds.
#include <memory>
#include <type_traits>

#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

template <class TBase, class TCliente, class TLeitor, class TGerador>
class TVORuNFSeProviderComClasses : public TBase {
 public:
  using TBase::TBase;

 protected:
  // The dialect's client on the operation's address, with the transport's
  // verb and content type of the web table; without an address the
  // operation raises the message that names the environment.
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override {
    const TDialetoWebNFSe& web = *this->DialetoWeb();
    auto cliente = std::make_unique<TCliente>(&this->Owner(), AMetodo, this->URLObrigatoria(AMetodo), web.MetodoHttp,
                                              web.MimeType);
    cliente->SetDialeto(&web, &this->InfoAmbiente());
    return cliente;
  }
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override {
    if constexpr (std::is_constructible_v<TLeitor, std::shared_ptr<IVORuNFSeProvider>, TNFSe&,
                                          const TAjustesLeitorABRASFv2&>)
      return CriarLeitorNFSe<TLeitor>(this->shared_from_this(), ANFSe, this->AjustesLeitor());
    else
      return CriarLeitorNFSe<TLeitor>(this->shared_from_this(), ANFSe);
  }
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override {
    return std::make_unique<TGerador>(this->shared_from_this(), ANFSe);
  }
};

}  // namespace nfse
