/*
 * Tests how a failed list read is classed and worded, and how the list-reading facade behaves
 * against the running central server. The first test passes the facade's failure reply texts
 * through RespostaDeFalha, EFalhaLeitura and ExigeLeitura, checking the kind, the cause and the
 * whole message the user sees. The second reads a list from the server, then points the settings
 * at an absent server and expects the same read to throw a communication failure while the table
 * keeps the rows of the first read.
 */
#include "server/LeituraLista.h"

#include <gtest/gtest.h>

#include "platform/MemTable.h"
#include "support/CentralFixture.h"
#include "support/FalhaLeitura.h"
#include "tests/server/CentralClientFixture.h"

namespace {

// The facade's failure texts, what the user is told of each, and the cause
// shown after "Motivo: ".
TEST(FalhaLeitura, TextoDeCadaFalhaDaFachada) {
  // Each case pairs a reply text with the kind it must be classed as and the cause the message
  // ends with; "ERRO GET" prefixes count as no communication, and a bare "ERRO. " gets a fixed
  // cause.
  const struct {
    const char* resposta;
    TTipoFalhaLeitura tipo;
    const char* motivo;
  } casos[] = {
      {"ERRO. Conexão com o Servidor falhou (servidor localhost:8893)", TTipoFalhaLeitura::SemComunicacao,
       "Conexão com o Servidor falhou (servidor localhost:8893)"},
      {"ERRO. TimeOut de Requisição (servidor localhost:8893)", TTipoFalhaLeitura::SemComunicacao,
       "TimeOut de Requisição (servidor localhost:8893)"},
      {"ERRO. HTTP 500: no such table: NFE", TTipoFalhaLeitura::Recusada, "HTTP 500: no such table: NFE"},
      {"ERRO. HTTP 401", TTipoFalhaLeitura::Recusada, "HTTP 401"},
      {"ERRO. Resposta JSON inválida: esperado um vetor", TTipoFalhaLeitura::RespostaIlegivel,
       "Resposta JSON inválida: esperado um vetor"},
      {"ERRO GET: falha inesperada", TTipoFalhaLeitura::SemComunicacao, "falha inesperada"},
      {"ERRO GET DOWNLOAD PENDENTE: falha", TTipoFalhaLeitura::SemComunicacao, "falha"},
      {"ERRO. ", TTipoFalhaLeitura::SemComunicacao, "o servidor não respondeu."},
  };
  // Indexed by the kind's integer value below, so these lines must stay in the order
  // SemComunicacao, Recusada, RespostaIlegivel.
  const char* linhas[] = {"Não estamos conseguindo comunicação com o servidor.", "O servidor recusou a leitura.",
                          "O servidor enviou uma resposta que não pôde ser lida."};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    EXPECT_TRUE(RespostaDeFalha(c.resposta));
    const EFalhaLeitura e(c.resposta);
    EXPECT_EQ(e.Tipo(), c.tipo);
    EXPECT_EQ(e.Motivo(), c.motivo);
    // The message is a fixed header, the kind's line, fixed advice, then "Motivo: " and the cause;
    // for "ERRO. HTTP 401" that is the refused line and the cause "HTTP 401".
    EXPECT_EQ(std::string(e.what()), std::string("Não foi possível carregar a lista.\n") +
                                         linhas[static_cast<int>(c.tipo)] +
                                         "\nPor favor tente novamente mais tarde.\nMotivo: " + c.motivo);
  }
  // An empty array, a row, an empty string and "null" are all read results, not failures.
  for (const char* lida : {"[]", "[{\"ID\":1}]", "", "null"}) EXPECT_FALSE(RespostaDeFalha(lida)) << lida;
  EXPECT_NO_THROW(ExigeLeitura("[]"));
  EXPECT_THROW(ExigeLeitura("ERRO. HTTP 500"), EFalhaLeitura);
}

class LeituraDeLista : public CentralClientTest {};

// A list read through the facade: rows when the server answers, the
// failure with its cause when it is not there, the table left as it was.
TEST_F(LeituraDeLista, LinhasOuAFalhaComOMotivo) {
  platform::TMemTable t;
  // The first read fills t from the live server and gives the row count the failed read must leave
  // intact.
  LeListaCentral(t, "SELECT EMP_ID FROM dbo.EMPRESA ORDER BY EMP_ID");
  const int empresas = t.RecordCount();
  ASSERT_GT(empresas, 0);
  // Rewrites the settings to an absent server; the failure text is then expected to name
  // "localhost:1".
  testsupport::ApontaParaServidorAusente(home_.path());
  try {
    LeListaCentral(t, "SELECT EMP_ID FROM dbo.EMPRESA ORDER BY EMP_ID");
    ADD_FAILURE() << "a leitura sem servidor não falhou";
  } catch (const EFalhaLeitura& e) {
    EXPECT_EQ(e.Tipo(), TTipoFalhaLeitura::SemComunicacao);
    EXPECT_TRUE(testsupport::EhFalhaDeLeitura(e.what(), testsupport::TFalhaEsperada::SemComunicacao, "localhost:1"));
  }
  EXPECT_EQ(t.RecordCount(), empresas);
}

}  // namespace
