#pragma once
// The cases of two workstations saving the same register row, shared by the
// registers' tests: two processes of the program (tests/estacao), each with
// its own application folder, on the suite's central stand-in. Both open
// the row; then they save, at the same moment or one after the other; a
// save that finds a conflict gets the user's answer. The cases are rows of
// a table each register fills with its own commands and expected columns.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/BancoCentral.h"
#include "support/CentralRows.h"
#include "support/EstacaoDeTeste.h"
#include "support/TempDir.h"

namespace testsupport {

struct CasoDuasEstacoes {
  const char* nome;
  const char* gravaA;      // A's save: the fields typed, "campo=valor" separated by tabs
  const char* gravaB;      // B's save
  bool aoMesmoTempo;       // both save at once (else B after A)
  const char* antesDeB;    // SQL run on the server after both opened and before B saves ("" for none)
  const char* respostaB;   // B's answer to a conflict ("sim", "nao"; "" for none expected)
  const char* conflitoB;   // B's first answer: "gravado" or "conflito <columns>"
  std::map<std::string, std::string> esperado;  // column -> value on the server at the end
};

// Runs a case: `area` is the workstation's command area ("config", "cc"),
// `abre` what follows "abre", `leitura` the SQL of the row on the server
// (the expected columns are read from it).
inline void ExecutaDuasEstacoes(const CasoDuasEstacoes& c, const std::string& area, const std::string& abre,
                                const std::vector<std::string>& argumentosA,
                                const std::vector<std::string>& argumentosB, const std::filesystem::path& dataDir,
                                const std::string& leitura,
                                const std::function<void(const std::filesystem::path&)>& prepara) {
  TempDir pastaA, pastaB;
  prepara(pastaA.path());
  prepara(pastaB.path());
  TEstacaoDeTeste a(pastaA.path(), argumentosA);
  TEstacaoDeTeste b(pastaB.path(), argumentosB);
  const std::string abrir = area + " abre" + (abre.empty() ? "" : " " + abre);
  ASSERT_EQ(a.Comando(abrir), "aberto");
  ASSERT_EQ(b.Comando(abrir), "aberto");
  if (*c.antesDeB) ExecutaNoBanco(dataDir, c.antesDeB);
  std::string respostaA, respostaB;
  if (c.aoMesmoTempo) {
    a.Envia(area + " grava " + c.gravaA);
    b.Envia(area + " grava " + c.gravaB);
    respostaA = a.Linha();
    respostaB = b.Linha();
  } else {
    if (*c.gravaA) respostaA = a.Comando(area + " grava " + c.gravaA);
    respostaB = b.Comando(area + " grava " + c.gravaB);
  }
  if (*c.gravaA) {
    EXPECT_EQ(respostaA, "gravado");
  }
  EXPECT_EQ(respostaB, c.conflitoB);
  if (*c.respostaB) {
    EXPECT_EQ(b.Comando(area + " decide " + c.respostaB), "gravado");
  }
  for (const auto& [coluna, valor] : c.esperado) EXPECT_EQ(LeValor(leitura, coluna), valor) << coluna;
}

}  // namespace testsupport
