/*
 * Three empty subclasses keep the Giap web service, writer and reader, constructors included. The
 * provider template puts them over the Giap provider, which is how the factories in the source
 * file hand out the Intertec types.
 */
#pragma once
// Intertec: the Giap service under its own class names.
#include <memory>

#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/Giap.h"

namespace nfse {

class TVORuNFSeWebserviceIntertec : public TVORuNFSeWebserviceGiap {
 public:
  using TVORuNFSeWebserviceGiap::TVORuNFSeWebserviceGiap;
};

class TNFSeW_Intertec : public TNFSeW_Giap {
 public:
  using TNFSeW_Giap::TNFSeW_Giap;
};

class TNFSeR_Intertec : public TNFSeR_Giap {
 public:
  using TNFSeR_Giap::TNFSeR_Giap;
};

class TVORuNFSeProviderIntertec
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderGiap, TVORuNFSeWebserviceIntertec, TNFSeR_Intertec, TNFSeW_Intertec> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;
};

}  // namespace nfse
