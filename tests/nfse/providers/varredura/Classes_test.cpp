// The ground every sweep stands on: each registered class is swept, once,
// and its row of the test municipality selects that class itself.
#include <gtest/gtest.h>

#include "nfse/support/VarreduraClasses.h"

namespace varredura_classes {

TEST(VarreduraBase, CadaClasseDaTabelaTemUmaLinha) {
  const auto& classes = testnfse::ClassesVarridas();
  ASSERT_FALSE(classes.empty());
  std::vector<std::string> nomes;
  for (const auto& c : classes) nomes.push_back(c.Classe);
  testnfse::ConferirTabelaDaVarredura(nomes);
  for (const nfse::TClasseProvedorNFSe& linha : nfse::TVORuNFSeProviderManager::Classes())
    EXPECT_NE(std::find(nomes.begin(), nomes.end(), linha.Classe), nomes.end()) << "não registrada: " << linha.Classe;
}

NFSE_VARREDURA(Base, [](const testnfse::TClasseVarrida& c) {
  testnfse::AmbienteDialeto a(testnfse::CasoDaVarredura(c));
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.Classe);
});

}  // namespace varredura_classes
