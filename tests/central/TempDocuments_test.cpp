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

}  // namespace temp_documents_test
