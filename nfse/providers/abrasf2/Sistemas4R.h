#pragma once
// Sistemas4R (layout 2.00): four procedures ("ConsultarNfsePorRps.Execute"
// ..., with an "h" in front in homologation) holding the escaped message in
// "Entrada", the answer escaped in "Resposta"; the synchronous batch, the
// batch consult, the consult by RPS and the cancellation only. Its note
// reader takes a note whose texts hold a bare "&".
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// Reads as the toolkit's reader: the letter entities decoded once and
// every bare "&" (one that starts no entity) escaped once, so a text with a
// stray ampersand reads and a note's XML as stored reads back as the same
// note (an escaping of every "&" would turn a stored "&amp;" into a note
// text "&amp;").
class TNFSeR_Sistemas4R200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Sistemas4R200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
// "{h}" / "{H}": "h" / "H" in homologation, empty in production (the
// procedures' and actions' twins of that environment).
class TVORuNFSeWebservice4R200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
};

class TVORuNFSeProvider4R200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebservice4R200, TNFSeR_Sistemas4R200, TNFSeW_Sistemas4R200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The RPS element and its declaration are both "Rps".
  void Configuracao() override;
};

}  // namespace nfse
