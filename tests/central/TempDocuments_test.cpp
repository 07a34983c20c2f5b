// The folder of rendered files stays bounded: past its number of files or
// bytes the oldest go first, young or not; expired files go whatever the bounds.
#include "central/TempDocuments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace temp_documents_test {

namespace fs = std::filesystem;

TEST(PastaTemporaria, LimitadaEmArquivosEBytesOsMaisAntigosSaemPrimeiro) {
  struct Caso {
    const char* nome;
    central::TempBounds limites;
    std::set<std::string> ficam;
  };
  const Caso casos[] = {
      {"dentro dos limites", {10, 1 << 20}, {"b.pdf", "c.pdf", "d.pdf", "e.pdf"}},
      {"arquivos demais", {2, 1 << 20}, {"d.pdf", "e.pdf"}},
      {"bytes demais", {10, 2500}, {"d.pdf", "e.pdf"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testsupport::TempDir dir;
    const fs::path pasta = dir.path() / "Temp";
    fs::create_directories(pasta / "empresa");
    const auto agora = fs::file_time_type::clock::now();
    // "a" has lived past its time; "b" … "e" are younger and younger.
    int idade = 50;
    for (const char* nome : {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"}) {
      const fs::path f = pasta / "empresa" / nome;
      std::ofstream(f) << std::string(1000, 'x');
      fs::last_write_time(f, agora - std::chrono::minutes(idade));
      idade = idade == 50 ? 4 : idade - 1;
    }
    central::TempDocuments temp(pasta, std::chrono::minutes(5), c.limites);
    temp.RemoveExpired();
    std::set<std::string> ficaram;
    for (const auto& e : fs::directory_iterator(pasta / "empresa")) ficaram.insert(e.path().filename().string());
    EXPECT_EQ(ficaram, c.ficam);
  }
}

// A render writes its file under a name of its own before the file takes
// its name: that file is left alone however long the render takes (past
// the folder's lifetime), until it is older than any render could be.
TEST(PastaTemporaria, ArquivoSendoGravadoNaoSaiAntesDoFimDaRenderizacao) {
  testsupport::TempDir dir;
  const fs::path pasta = dir.path() / "Temp";
  fs::create_directories(pasta / "empresa");
  const auto agora = fs::file_time_type::clock::now();
  const fs::path lento = central::WritingName(pasta / "empresa" / "lento-nfe.pdf");
  const fs::path abandonado = central::WritingName(pasta / "empresa" / "abandonado-nfe.pdf");
  EXPECT_TRUE(central::IsWritingName(lento));
  EXPECT_FALSE(central::IsWritingName(pasta / "empresa" / "lento-nfe.pdf"));
  for (const auto& [arquivo, idade] : {std::pair{lento, std::chrono::minutes(10)},
                                       std::pair{abandonado, std::chrono::minutes(30)}}) {
    std::ofstream(arquivo) << "%PDF";
    fs::last_write_time(arquivo, agora - idade);
  }
  central::TempDocuments temp(pasta, std::chrono::minutes(5), {10, 1 << 20});
  temp.RemoveExpired();
  EXPECT_TRUE(fs::exists(lento));
  EXPECT_FALSE(fs::exists(abandonado));
}

}  // namespace temp_documents_test
