// Replays every file of tests/fuzz/corpus/<target>/ through its fuzz target
// in the normal test build: the seeds and the input of every fault the
// fuzzers found stay regression cases of the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Alvo.h"
#include "support/Caminhos.h"

namespace fuzz {
// Test names and messages show the target's name.
void PrintTo(const AlvoRegistrado& alvo, std::ostream* saida) { *saida << alvo.nome; }
}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

fs::path PastaCorpus() { return fs::path(TRELVANO_SOURCE_DIR) / "tests" / "fuzz" / "corpus"; }

std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Corpus : public ::testing::TestWithParam<fuzz::AlvoRegistrado> {};

TEST_P(Corpus, CadaEntradaPassaPeloAlvo) {
  const fs::path pasta = PastaCorpus() / GetParam().nome;
  ASSERT_TRUE(fs::is_directory(pasta)) << "sem corpus: " << pasta;
  std::vector<fs::path> arquivos;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.is_regular_file()) arquivos.push_back(e.path());
  std::sort(arquivos.begin(), arquivos.end());
  ASSERT_FALSE(arquivos.empty()) << "corpus vazio: " << pasta;
  for (const fs::path& a : arquivos) {
    const std::string dados = Ler(a);
    try {
      const double inicio = fuzz::TempoDeProcessador();
      GetParam().funcao(dados);
      fuzz::ExigirTempo(inicio);
    } catch (const fuzz::InvarianteViolada& v) {
      ADD_FAILURE() << a.filename().string() << ": " << v.mensagem;
    } catch (const std::exception& e) {
      ADD_FAILURE() << a.filename().string() << ": exceção não tratada pelo alvo: " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Corpus, ::testing::ValuesIn(fuzz::Alvos()),
                         [](const ::testing::TestParamInfo<fuzz::AlvoRegistrado>& i) { return std::string(i.param.nome); });

// Every folder of the corpus belongs to a target (a renamed target leaves
// no corpus behind unreplayed).
TEST(CorpusFuzz, CadaPastaTemSeuAlvo) {
  std::set<std::string> nomes;
  for (const auto& a : fuzz::Alvos()) nomes.insert(a.nome);
  for (const auto& e : fs::directory_iterator(PastaCorpus())) {
    if (!e.is_directory()) continue;
    EXPECT_TRUE(nomes.count(e.path().filename().string())) << e.path();
  }
}

}  // namespace
