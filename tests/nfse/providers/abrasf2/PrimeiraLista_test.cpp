// The factory builds each class of the first list of ABRASF 2 dialects
// (ABase to Etherium) for every row of the class table that names it, and
// no provider for a version a dialect does not serve.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "nfse/providers/abrasf2/ABase.h"
#include "nfse/providers/abrasf2/ADPM.h"
#include "nfse/providers/abrasf2/AEG.h"
#include "nfse/providers/abrasf2/Actcon.h"
#include "nfse/providers/abrasf2/Adm.h"
#include "nfse/providers/abrasf2/Asten.h"
#include "nfse/providers/abrasf2/Centi.h"
#include "nfse/providers/abrasf2/Citta.h"
#include "nfse/providers/abrasf2/Coplan.h"
#include "nfse/providers/abrasf2/DataSmart.h"
#include "nfse/providers/abrasf2/DeISS.h"
#include "nfse/providers/abrasf2/Desenvolve.h"
#include "nfse/providers/abrasf2/Digifred.h"
#include "nfse/providers/abrasf2/Elmar.h"
#include "nfse/providers/abrasf2/EloTech.h"
#include "nfse/providers/abrasf2/Etherium.h"
#include "nfse/providers/abrasf2/eReceita.h"
#include "support/TempDir.h"

namespace nfse {
namespace {

struct Classe {
  std::string nome;
  std::function<bool(IVORuNFSeProvider*)> doTipo;  // the object is of the class itself
};

template <class T>
Classe De(const std::string& nome) {
  return {nome, [](IVORuNFSeProvider* p) { return typeid(*p) == typeid(T); }};
}

// The provider the component selects for a municipality of that provider
// and version (nullptr: none).
std::shared_ptr<IVORuNFSeProvider> Selecionado(const std::string& provedor, const std::string& versao) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  testnfse::GravarTabelaMunicipios(home.path(),
                                   "[9999101]\nNome=Cidade\nUF=SP\nProvedor=" + provedor + "\nVersao=" + versao + "\n");
  TVORuNFSe componente;
  componente.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  return componente.Provider();
}

TEST(PrimeiraListaABRASFv2, CadaClasseParaSuasLinhas) {
  const std::vector<Classe> classes{
      De<TVORuNFSeProviderABase201>("TVORuNFSeProviderABase201"),
      De<TVORuNFSeProviderActcon201>("TVORuNFSeProviderActcon201"),
      De<TVORuNFSeProviderActcon202>("TVORuNFSeProviderActcon202"),
      De<TVORuNFSeProviderAdm201>("TVORuNFSeProviderAdm201"),
      De<TVORuNFSeProviderADPM203>("TVORuNFSeProviderADPM203"),
      De<TVORuNFSeProviderAEG202>("TVORuNFSeProviderAEG202"),
      De<TVORuNFSeProviderAsten202>("TVORuNFSeProviderAsten202"),
      De<TVORuNFSeProviderCenti202>("TVORuNFSeProviderCenti202"),
      De<TVORuNFSeProviderCitta203>("TVORuNFSeProviderCitta203"),
      De<TVORuNFSeProviderCoplan201>("TVORuNFSeProviderCoplan201"),
      De<TVORuNFSeProviderDataSmart202>("TVORuNFSeProviderDataSmart202"),
      De<TVORuNFSeProviderDeISS203>("TVORuNFSeProviderDeISS203"),
      De<TVORuNFSeProviderDesenvolve203>("TVORuNFSeProviderDesenvolve203"),
      De<TVORuNFSeProviderDigifred200>("TVORuNFSeProviderDigifred200"),
      De<TVORuNFSeProviderElmar202>("TVORuNFSeProviderElmar202"),
      De<TVORuNFSeProviderEloTech203>("TVORuNFSeProviderEloTech203"),
      De<TVORuNFSeProvidereReceita202>("TVORuNFSeProvidereReceita202"),
      De<TVORuNFSeProviderEtherium203>("TVORuNFSeProviderEtherium203"),
      De<TVORuNFSeProviderEtherium204>("TVORuNFSeProviderEtherium204"),
  };
  for (const Classe& c : classes) {
    SCOPED_TRACE(c.nome);
    int linhas = 0;
    for (const TClasseProvedorNFSe& linha : TVORuNFSeProviderManager::Classes()) {
      if (linha.Classe != c.nome) continue;
      ++linhas;
      const std::string provedor(kNomesProvedores[static_cast<int>(linha.Provedor)].substr(3));
      // A class for any version is tried at two.
      std::vector<TVersaoNFSe> versoes = linha.Versoes;
      if (versoes.empty()) versoes = {TVersaoNFSe::ve100, TVersaoNFSe::ve204};
      for (TVersaoNFSe v : versoes) {
        const auto p = Selecionado(provedor, VersaoNFSeToTexto(v));
        ASSERT_TRUE(p) << VersaoNFSeToTexto(v);
        EXPECT_EQ(p->NomeClasse(), c.nome);
        EXPECT_TRUE(c.doTipo(p.get())) << VersaoNFSeToTexto(v);
      }
    }
    EXPECT_EQ(linhas, 1);
  }
  // The two dialects with classes per version serve no other version.
  for (const char* provedor : {"Actcon", "Etherium"}) {
    SCOPED_TRACE(provedor);
    EXPECT_FALSE(Selecionado(provedor, "2.00"));
  }
}

}  // namespace
}  // namespace nfse
