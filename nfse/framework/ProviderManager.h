#pragma once
// The provider factory: from the component's configured provider and layout
// version to a provider object of the class that speaks that dialect.
//
// The class table (resource "nfse-classes-provedores.csv") has one row per
// class: the provider value, the versions it serves (none: any version),
// its name, its base (ABRASF 1, ABRASF 2 or own layout) and the class it
// derives from when that is not the base. Every value of TnfseProvedor but
// proNenhum has its rows.
//
// Classes are built by creators registered by name. A layer that defines
// provider classes registers them (RegistrarClasse) once, before the first
// selection; the layer of the ABRASF bases registers each base
// (RegistrarBase). A row whose class is not registered creates its parent
// class, else its base; a row whose base is not registered either gives no
// provider, which the component reports as "Nenhum provedor selecionado".
// The own-layout base is always there.
#include <memory>
#include <string>
#include <vector>

#include "dfe/core/VORuDFe.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/ProvedorNFSe.h"

namespace nfse {

enum class TBaseProvedorNFSe { ABRASFv1, ABRASFv2, Proprio };

// Builds a provider of a class with the component as owner (CriarProvedor<T>).
using TCriadorProvedorNFSe = std::shared_ptr<IVORuNFSeProvider> (*)(dfe::TVORuDFe* AOwner, std::string ANomeClasse);

struct TClasseProvedorNFSe {
  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  std::vector<TVersaoNFSe> Versoes;  // empty: created whatever the version
  std::string Classe;
  TBaseProvedorNFSe Base = TBaseProvedorNFSe::Proprio;
  std::string Pai;  // the class it derives from, when not the base
};

class TVORuNFSeProviderManager {
 public:
  // A new provider for the component's Geral.Provedor and Geral.Versao, or
  // nullptr (proNenhum, a version the provider's rows do not list, or a
  // class that nothing registered can build). Exceptions of the provider's
  // construction pass to the caller.
  static std::shared_ptr<IVORuNFSeProvider> GetProvider(dfe::TVORuDFe& VORuNFSe);

  // The row the factory takes for a provider and version; nullptr when none.
  static const TClasseProvedorNFSe* ClasseDe(TnfseProvedor AProvedor, TVersaoNFSe AVersao);
  // Every row, in the order of the table.
  static const std::vector<TClasseProvedorNFSe>& Classes();

  // Registers the creator of a class, or of a base; returns the creator it
  // replaces (nullptr when none), so a test can put it back.
  static TCriadorProvedorNFSe RegistrarClasse(const std::string& ANomeClasse, TCriadorProvedorNFSe ACriador);
  static TCriadorProvedorNFSe RegistrarBase(TBaseProvedorNFSe ABase, TCriadorProvedorNFSe ACriador);
  // The creator a row would use (its class, a parent or its base); nullptr
  // when none is registered.
  static TCriadorProvedorNFSe CriadorDe(const TClasseProvedorNFSe& AClasse);
};

// The creator of a provider class T, for RegistrarClasse / RegistrarBase.
template <class T>
std::shared_ptr<IVORuNFSeProvider> CriadorDeProvedor(dfe::TVORuDFe* AOwner, std::string ANomeClasse) {
  return CriarProvedor<T>(AOwner, std::move(ANomeClasse));
}

}  // namespace nfse
