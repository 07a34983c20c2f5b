#pragma once
// The classes a provider's factories create: the client of an operation
// (CriarServiceClient), the reader (CriarLeitorXml) and the writer
// (CriarGeradorXml) of a note. A table of rows, one per provider class:
//
//   testnfse::TestarClassesCriadas({
//       testnfse::ClassesCriadas<TVORuNFSeProviderDSF, TVORuNFSeWebserviceDSF, TNFSeR_DSF, TNFSeW_DSF>(
//           "TVORuNFSeProviderDSF"),
//   });
//
// Each row's provider is selected by the factory for its own row of the
// class table (the test municipality of the dialect harness, every address
// on the fake service) as the class itself with its factories made public,
// and each object it creates must be of the class named (not a parent's,
// not a base's).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/support/VarreduraClasses.h"

namespace testnfse {

// The factories of a provider, public.
class IFabricasExpostas {
 public:
  virtual ~IFabricasExpostas() = default;
  virtual std::unique_ptr<nfse::TVORuNFSeWebservice> ClienteExposto(nfse::TMetodo AMetodo) = 0;
  virtual std::unique_ptr<nfse::TNFSeRClass> LeitorExposto(nfse::TNFSe& ANFSe) = 0;
  virtual std::unique_ptr<nfse::TNFSeWClass> GeradorExposto(nfse::TNFSe& ANFSe) = 0;
};

template <class TProvedor>
class TFabricasExpostas : public TProvedor, public IFabricasExpostas {
 public:
  using TProvedor::TProvedor;
  std::unique_ptr<nfse::TVORuNFSeWebservice> ClienteExposto(nfse::TMetodo AMetodo) override {
    return this->CriarServiceClient(AMetodo);
  }
  std::unique_ptr<nfse::TNFSeRClass> LeitorExposto(nfse::TNFSe& ANFSe) override { return this->CriarLeitorXml(ANFSe); }
  std::unique_ptr<nfse::TNFSeWClass> GeradorExposto(nfse::TNFSe& ANFSe) override {
    return this->CriarGeradorXml(ANFSe);
  }
};

struct TClassesCriadas {
  std::string Classe;  // the provider class
  nfse::TCriadorProvedorNFSe Criador;
  std::type_index Cliente, Leitor, Gerador;
};

template <class TProvedor, class TCliente, class TLeitor, class TGerador>
TClassesCriadas ClassesCriadas(const std::string& AClasse) {
  return {AClasse, &nfse::CriadorDeProvedor<TFabricasExpostas<TProvedor>>, typeid(TCliente), typeid(TLeitor),
          typeid(TGerador)};
}

inline void TestarClassesCriadas(const std::vector<TClassesCriadas>& ALinhas) {
  for (const TClassesCriadas& l : ALinhas) {
    SCOPED_TRACE(l.Classe);
    const TClasseVarrida* varrida = nullptr;
    for (const TClasseVarrida& c : ClassesVarridas())
      if (c.Classe == l.Classe) varrida = &c;
    ASSERT_TRUE(varrida) << "classe sem linha na tabela de classes";
    TCasoDialeto caso = CasoDaVarredura(*varrida);
    caso.Criador = l.Criador;
    AmbienteDialeto a(caso);
    auto* fabricas = dynamic_cast<IFabricasExpostas*>(a.nfse.Provider().get());
    ASSERT_TRUE(fabricas) << "a fábrica não construiu a classe";
    const auto cliente = fabricas->ClienteExposto(nfse::TMetodo::tmRecepcionar);
    ASSERT_TRUE(cliente);
    EXPECT_EQ(std::type_index(typeid(*cliente)), l.Cliente) << typeid(*cliente).name();
    nfse::TNFSe nota;
    const auto leitor = fabricas->LeitorExposto(nota);
    ASSERT_TRUE(leitor);
    EXPECT_EQ(std::type_index(typeid(*leitor)), l.Leitor) << typeid(*leitor).name();
    const auto gerador = fabricas->GeradorExposto(nota);
    ASSERT_TRUE(gerador);
    EXPECT_EQ(std::type_index(typeid(*gerador)), l.Gerador) << typeid(*gerador).name();
  }
}

}  // namespace testnfse
