#pragma once
// A dialect whose factories create classes of its own name: the client of
// each operation (TCliente, a transport class on the dialect's web table and
// the operation's address), the reader of a note (TLeitor) and the writer
// of an RPS (TGerador); most of them add nothing to their bases. The
// provider class of such a dialect derives from
// TVORuNFSeProviderComClasses<its table-driven base, ...>; a dialect that
// takes another's classes over and only renames them (Contass) derives from
// it again with its own three. On the ABRASF 2 table the reader is built
// with the dialect's reader tweaks (AjustesLeitor) when its class takes them;
// each class reads, writes or speaks as the class it derives from unless
// the dialect gives it logic. The client goes to the operation's address
// followed by its path, with its verb and content type (the toolkit's
// CriarClienteDialeto).
//
//   class TVORuNFSeProviderGinfes
//       : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceGinfes,
//                                            TNFSeR_Ginfes, TNFSeW_Ginfes> { ... };
//
// A client class with logic of its own overrides the operation methods that
// need it; a reader of the ABRASF 2 toolkit (one constructed with the
// reader tweaks) reads the dates with the dialect's kinds.
#include <memory>

#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/VORuNFSe.h"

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
    return this->template CriarClienteDialeto<TCliente>(AMetodo, this->URLObrigatoria(AMetodo));
  }
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override {
    if constexpr (requires { TLeitor(this->shared_from_this(), ANFSe, this->AjustesLeitor()); })
      return CriarLeitorNFSe<TLeitor>(this->shared_from_this(), ANFSe, this->AjustesLeitor());
    else
      return CriarLeitorNFSe<TLeitor>(this->shared_from_this(), ANFSe);
  }
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override {
    return std::make_unique<TGerador>(this->shared_from_this(), ANFSe);
  }
};

}  // namespace nfse
