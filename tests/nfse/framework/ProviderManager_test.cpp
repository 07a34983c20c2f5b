/*
 * Tests the factory that turns a provider enumeration value and a layout version into a provider
 * class and object. The static class table is read through Classes and ClasseDe, and objects are
 * built through GetProvider and SetProvedor. The checks cover the table's names, parents and
 * counts per base, the version rule, building for every value at every version, and a registered
 * creator standing in for a class and for those deriving from it. The tests that build objects set
 * up a ScopedAppHome before constructing TVORuNFSe.
 */
#include "nfse/framework/ProviderManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AmbienteNFSe.h"
#include "nfse/framework/ProvedorProprio.h"

namespace nfse {
namespace {

// These are the nine versions tried for each provider value by the enumeration walk below.
constexpr TVersaoNFSe kVersoes[] = {TVersaoNFSe::ve100, TVersaoNFSe::ve101, TVersaoNFSe::ve102,
                                    TVersaoNFSe::ve103, TVersaoNFSe::ve200, TVersaoNFSe::ve201,
                                    TVersaoNFSe::ve202, TVersaoNFSe::ve203, TVersaoNFSe::ve204};

std::string Versao(TVersaoNFSe v) { return VersaoNFSeToTexto(v); }

// The name a class takes by the rule: "TVORuNFSeProvider", the provider's
// name and, for a class tied to a version, its digits.
std::string NomePelaRegra(TnfseProvedor p, const std::string& digitos) {
  // GovBR and Sistemas4R are named outside the rule; the 4R class keeps "200" whatever the
  // version.
  if (p == TnfseProvedor::proGovBR) return "TVORuNFSeProviderGovBr";
  if (p == TnfseProvedor::proSistemas4R) return "TVORuNFSeProvider4R200";
  // substr(3) drops the first three characters of the value's name, so a name "proAbaco" would
  // give "TVORuNFSeProviderAbaco" followed by the digits.
  return "TVORuNFSeProvider" + std::string(kNomesProvedores[static_cast<int>(p)].substr(3)) + digitos;
}

TEST(FabricaProvedores, TabelaCobreCadaValorComNomesPelaRegra) {
  const auto& classes = TVORuNFSeProviderManager::Classes();
  std::set<std::string> nomes;
  std::set<TnfseProvedor> provedores;
  int porBase[3] = {0, 0, 0};
  for (const auto& c : classes) {
    // insert reports false for a name already seen, so every class name in the table must be
    // unique.
    EXPECT_TRUE(nomes.insert(c.Classe).second) << c.Classe;
    provedores.insert(c.Provedor);
    // Base is used as an index 0..2. The three counts checked below (93 + 45 + 37) add up to the
    // 175 classes.
    ++porBase[static_cast<int>(c.Base)];
    const std::string nome = c.Classe;
    const std::string raiz = NomePelaRegra(c.Provedor, "");
    // rfind(root, 0) == 0 is a starts-with test. For 4R the root's last three characters are cut,
    // so only "TVORuNFSeProvider4R" has to lead the name.
    EXPECT_EQ(nome.rfind(raiz.substr(0, raiz.size() - (c.Provedor == TnfseProvedor::proSistemas4R ? 3 : 0)), 0), 0u)
        << nome;
  }
  // Parents are checked in a second pass, so a class may appear in the table before its parent
  // does.
  for (const auto& c : classes)
    if (!c.Pai.empty()) {
      EXPECT_TRUE(nomes.count(c.Pai)) << c.Classe << " deriva de " << c.Pai;
    }
  // There are 175 classes over 140 provider values, so some values have one class per version.
  EXPECT_EQ(nomes.size(), 175u);
  EXPECT_EQ(provedores.size(), 140u);
  EXPECT_FALSE(provedores.count(TnfseProvedor::proNenhum));
  EXPECT_EQ(porBase[static_cast<int>(TBaseProvedorNFSe::ABRASFv2)], 93);
  EXPECT_EQ(porBase[static_cast<int>(TBaseProvedorNFSe::Proprio)], 45);
  EXPECT_EQ(porBase[static_cast<int>(TBaseProvedorNFSe::ABRASFv1)], 37);
}

TEST(FabricaProvedores, RegraDaVersao) {
  struct Caso {
    TnfseProvedor provedor;
    TVersaoNFSe versao;
    const char* classe;  // nullptr: no class
  };
  // Version numbers need not match: ABase at 1.00 gets its 2.01 class, and 4R at 2.04 gets its
  // 2.00 class. Abaco has a class at 2.04 but none at 2.00. Tinus at 1.00 and 1.01 shares the
  // unnumbered class, while 1.02 has its own.
  const Caso casos[] = {
      {TnfseProvedor::proABase, TVersaoNFSe::ve100, "TVORuNFSeProviderABase201"},
      {TnfseProvedor::proAbaco, TVersaoNFSe::ve200, nullptr},
      {TnfseProvedor::proAbaco, TVersaoNFSe::ve204, "TVORuNFSeProviderAbaco204"},
      {TnfseProvedor::proTinus, TVersaoNFSe::ve101, "TVORuNFSeProviderTinus"},
      {TnfseProvedor::proTinus, TVersaoNFSe::ve100, "TVORuNFSeProviderTinus"},
      {TnfseProvedor::proTinus, TVersaoNFSe::ve102, "TVORuNFSeProviderTinus102"},
      {TnfseProvedor::proActcon, TVersaoNFSe::ve100, nullptr},
      {TnfseProvedor::proSistemas4R, TVersaoNFSe::ve204, "TVORuNFSeProvider4R200"},
      {TnfseProvedor::proGovBR, TVersaoNFSe::ve100, "TVORuNFSeProviderGovBr"},
      {TnfseProvedor::proInfisc, TVersaoNFSe::ve203, "TVORuNFSeProviderInfisc203"},
      {TnfseProvedor::proSigISS, TVersaoNFSe::ve103, "TVORuNFSeProviderSigISS103"},
      {TnfseProvedor::proNenhum, TVersaoNFSe::ve100, nullptr},
  };
  for (const auto& c : casos) {
    const TClasseProvedorNFSe* classe = TVORuNFSeProviderManager::ClasseDe(c.provedor, c.versao);
    SCOPED_TRACE(std::string(kNomesProvedores[static_cast<int>(c.provedor)]) + " " + Versao(c.versao));
    if (!c.classe) {
      EXPECT_EQ(classe, nullptr);
    } else {
      // ASSERT returns from the test, so a missing class skips the cases after it.
      ASSERT_NE(classe, nullptr);
      EXPECT_EQ(classe->Classe, c.classe);
    }
  }
}

// Every value at every version: the class of its row, or no provider (the
// refusal "Nenhum provedor selecionado" then comes from the first
// operation). Own-layout rows build their base now; ABRASF rows need their
// base registered, and then every row builds.
TEST(FabricaProvedores, CadaValorDaEnumeracaoEmCadaVersao) {
  testsupport::ScopedAppHome home;
  TVORuNFSe nfse;
  auto& geral = nfse.Configuracoes().Geral();
  // GetProvider reads Provedor and Versao from Geral, so both are set before each call.
  auto percorrer = [&](bool comBasesAbrasf) {
    for (int i = 0; i < kQuantidadeProvedores; ++i)
      for (TVersaoNFSe v : kVersoes) {
        const auto p = static_cast<TnfseProvedor>(i);
        SCOPED_TRACE(std::string(kNomesProvedores[i]) + " " + Versao(v));
        geral.Provedor = p;
        geral.Versao = v;
        const TClasseProvedorNFSe* classe = TVORuNFSeProviderManager::ClasseDe(p, v);
        auto provedor = TVORuNFSeProviderManager::GetProvider(nfse);
        if (!classe) {
          EXPECT_FALSE(provedor);
          continue;
        }
        // Before the ABRASF bases are registered, their rows give no object, while own-layout rows
        // already build.
        if (classe->Base != TBaseProvedorNFSe::Proprio && !comBasesAbrasf) {
          EXPECT_FALSE(provedor);
          continue;
        }
        // Inside the lambda a failed ASSERT ends only the current pass.
        ASSERT_TRUE(provedor);
        EXPECT_EQ(provedor->NomeClasse(), classe->Classe);
        // Layout follows Base: Proprio gives loProprio, and either ABRASF base gives loABRASF.
        EXPECT_EQ(provedor->ConfigGeral().Layout,
                  classe->Base == TBaseProvedorNFSe::Proprio ? TLayout::loProprio : TLayout::loABRASF);
        EXPECT_EQ(provedor->ConfigGeral().Provedor, p);
      }
  };
  percorrer(false);
  // The ABRASF bases stay registered while bases lives, which covers the second pass.
  testnfse::BasesAbrasfDeTeste bases;
  percorrer(true);
}

// This subclass only gives the registered creator a type that dynamic_pointer_cast can tell apart.
class TProvedorWebFiscoTeste : public TVORuNFSeProviderProprio {
 public:
  using TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;
  bool especifico = true;
};

// A registered class wins over its base, and serves the classes that derive
// from it until they are registered themselves.
TEST(FabricaProvedores, ClasseRegistradaEClassesDerivadas) {
  testsupport::ScopedAppHome home;
  // The creator is registered under the WebFisco class name for the scope of registro.
  testnfse::RegistroTemporario registro("TVORuNFSeProviderWebFisco", &CriadorDeProvedor<TProvedorWebFiscoTeste>);
  TVORuNFSe nfse;
  nfse.SetProvedor(TnfseProvedor::proFacundo, TVersaoNFSe::ve100);
  ASSERT_TRUE(nfse.Provider());
  // The object reports Facundo's class name but is the registered type, since Facundo derives from
  // WebFisco and is built by its creator.
  EXPECT_EQ(nfse.Provider()->NomeClasse(), "TVORuNFSeProviderFacundo");
  EXPECT_TRUE(std::dynamic_pointer_cast<TProvedorWebFiscoTeste>(nfse.Provider()));
  nfse.SetProvedor(TnfseProvedor::proSiat, TVersaoNFSe::ve100);  // derives from ISSDSF: the base
  EXPECT_FALSE(std::dynamic_pointer_cast<TProvedorWebFiscoTeste>(nfse.Provider()));
  // proNenhum leaves the current provider in place.
  auto atual = nfse.Provider();
  nfse.SetProvedor(TnfseProvedor::proNenhum, TVersaoNFSe::ve100);
  // Provider() still returns the same shared_ptr.
  EXPECT_EQ(nfse.Provider(), atual);
}

}  // namespace
}  // namespace nfse
