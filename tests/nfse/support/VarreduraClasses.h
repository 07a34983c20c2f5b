#pragma once
// The sweeps that check one rule over every provider class the factory
// registers (the municipal dialects and the national provider): each class
// on the test municipality of the dialect harness, with every value of the
// municipality table a dialect may read, on a fake service that answers any
// path and action. A sweep is one table with a row per class (its expected
// outcome) and one line:
//
//   NFSE_VARREDURA(Segredos, [](const testnfse::TClasseVarrida& c) { ... });
//
// which runs the function for every class, split into kPartesVarredura
// tests (each class under its own trace), so that a class added tomorrow is
// swept without anyone writing its test.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/support/HarnessDialeto.h"

namespace testnfse {

struct TClasseVarrida {
  std::string Classe;    // "TVORuNFSeProviderFiorilli200"
  std::string Provedor;  // the table's provider value ("Fiorilli")
  std::string Versao;    // a version the factory builds the class for ("2.00")
  nfse::TBaseProvedorNFSe Base = nfse::TBaseProvedorNFSe::Proprio;
};

// Every class of the class table that a registration builds, once each, in
// the order of the class names.
const std::vector<TClasseVarrida>& ClassesVarridas();

// The harness row of a class on the test municipality 9999101: the class's
// provider and version, the service's addresses, namespaces, SOAP action
// and the municipality parameters the dialects read ("AliasCidade",
// "CodigoCidade", ...), no schema the dialects look for (their messages go
// unvalidated), the credentials of the issuer filled.
TCasoDialeto CasoDaVarredura(const TClasseVarrida& AClasse);
// The same row on a municipality section WITHOUT namespaces and SOAP action
// (no "ProNameSpace", "ProXMLNameSpace", "ProSoapAction" nor their "Hom"
// twins): the addresses and the municipality parameters only, as many rows
// of the embedded table are.
TCasoDialeto CasoDaVarreduraSemNameSpaces(const TClasseVarrida& AClasse);

// The names of a sweep's table are exactly the swept classes: none missing
// (a class registered without its expected outcome), none unknown.
void ConferirTabelaDaVarredura(const std::vector<std::string>& ANomes);
// The same for a table of rows by class name.
template <typename TLinha>
void ConferirTabelaDaVarredura(const std::map<std::string, TLinha>& ATabela) {
  std::vector<std::string> nomes;
  for (const auto& [classe, linha] : ATabela) nomes.push_back(classe);
  ConferirTabelaDaVarredura(nomes);
}
// The class's row of such a table; nullptr, a failure, when it has none.
template <typename TLinha>
const TLinha* LinhaDaVarredura(const std::map<std::string, TLinha>& ATabela, const std::string& AClasse) {
  const auto achada = ATabela.find(AClasse);
  if (achada != ATabela.end()) return &achada->second;
  ADD_FAILURE() << "classe sem linha na tabela";
  return nullptr;
}

// The layouts whose RPS writer the program leaves undefined end an issue
// before sending (the RPS is empty); here they issue with a writer of the
// sweep's own (an RPS that holds its number), so that the reply
// steps are reached.
class TGeradorRpsDaVarredura : public nfse::TNFSeWClass {
 public:
  using nfse::TNFSeWClass::TNFSeWClass;
  bool GerarXml() override {
    Conteudo = "<Rps><Numero>" + NFSe().IdentificacaoRps.Numero + "</Numero></Rps>";
    return true;
  }
};
template <class TProvedor>
class ComRpsDaVarredura : public TProvedor {
 public:
  using TProvedor::TProvedor;

 protected:
  std::unique_ptr<nfse::TNFSeWClass> CriarGeradorXml(nfse::TNFSe& ANFSe) override {
    return std::make_unique<TGeradorRpsDaVarredura>(this->shared_from_this(), ANFSe);
  }
};

inline constexpr int kPartesVarredura = 4;
// Runs AVerificar for the classes of one part (every kPartesVarredura-th).
void VarrerClasses(int AParte, const std::function<void(const TClasseVarrida&)>& AVerificar);

}  // namespace testnfse

#define NFSE_VARREDURA(Nome, ...)                                                                        \
  class Varredura##Nome : public ::testing::TestWithParam<int> {};                                     \
  TEST_P(Varredura##Nome, Classes) { testnfse::VarrerClasses(GetParam(), __VA_ARGS__); }               \
  INSTANTIATE_TEST_SUITE_P(Partes, Varredura##Nome, ::testing::Range(0, testnfse::kPartesVarredura))
