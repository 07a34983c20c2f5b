// The consult log as the window shows it: what a reader gets is only what
// was appended since it last looked, the view keeps the last lines of a long
// day, and the whole log goes to the run's file. The cost of the view with
// a multi-megabyte log (a day of 7 000 documents) is that of the new lines,
// not of the log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "DownloadFixture.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "windows/download/ConsultaDFe.h"
#include "windows/download/LogConsulta.h"

namespace downloadtest {
namespace logconsulta_test {

using download::TLogConsulta;
using download::UltimasLinhas;

TEST(LogConsulta, UmLeitorRecebeSoONovoERecomecaDepoisDeLimpo) {
  TLogConsulta log;
  TLogConsulta::TLeitura leitura;
  bool recomecou = false;
  EXPECT_EQ(log.Novo(leitura, recomecou), "");
  log.AdicionaLog("primeira");
  log.AdicionaLog("segunda em /pasta/Caminho");
  EXPECT_EQ(log.Novo(leitura, recomecou), "\r\nPRIMEIRA\r\nSEGUNDA EM /pasta/Caminho");
  EXPECT_FALSE(recomecou);
  EXPECT_EQ(log.Novo(leitura, recomecou), "");
  log.AdicionaLog("terceira");
  EXPECT_EQ(log.Novo(leitura, recomecou), "\r\nTERCEIRA");
  // A new run clears the log: the reader starts over with the new one, even
  // when the new log is already longer than what it had read.
  log.Limpa();
  for (int i = 0; i < 10; ++i) log.AdicionaLog("nova " + std::to_string(i));
  const std::string nova = log.Novo(leitura, recomecou);
  EXPECT_TRUE(recomecou);
  EXPECT_EQ(nova, log.Texto());
  EXPECT_EQ(log.Novo(leitura, recomecou), "");
  EXPECT_FALSE(recomecou);
}

TEST(LogConsulta, UltimasLinhasDeUmTrecho) {
  const struct {
    const char* texto;
    std::size_t linhas;
    const char* esperado;
  } casos[] = {
      {"", 3, ""},
      {"\r\nA\r\nB\r\nC", 3, "\r\nA\r\nB\r\nC"},
      {"\r\nA\r\nB\r\nC", 2, "\r\nB\r\nC"},
      {"\r\nA\r\nB\r\nC", 1, "\r\nC"},
      {"\r\nA\r\n\r\nC", 2, "\r\n\r\nC"},     // an empty line counts
      {"sem quebra", 1, "sem quebra"},        // a piece without line starts is kept whole
      {"\r\nA\r\nB", 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(std::string(UltimasLinhas(c.texto, c.linhas)), c.esperado);
  }
}

TEST(LogConsulta, OArquivoRecebeOLogInteiro) {
  testsupport::TempDir pasta;
  TLogConsulta log;
  log.AdicionaLog("antes do arquivo");
  std::string motivo;
  const auto arquivo = pasta.path() / "Log" / "consulta-2-20250101-080000.log";
  ASSERT_TRUE(log.GravaTambemEm(arquivo, motivo)) << motivo;  // the folder is made
  EXPECT_EQ(log.Arquivo(), arquivo);
  log.AdicionaLog("primeira");
  log.AdicionaLog("ação em C:\\Dados\\Notas");
  EXPECT_EQ(testsupport::ReadFileBytes(arquivo), "\r\nPRIMEIRA\r\nAÇÃO EM C:\\Dados\\Notas");
  ASSERT_TRUE(log.GravaTambemEm({}, motivo));
  log.AdicionaLog("depois");
  EXPECT_EQ(testsupport::ReadFileBytes(arquivo), "\r\nPRIMEIRA\r\nAÇÃO EM C:\\Dados\\Notas");
  EXPECT_TRUE(log.Arquivo().empty());

  // A file of that name exists: the lines go to a new one, never into it.
  ASSERT_TRUE(log.GravaTambemEm(arquivo, motivo)) << motivo;
  EXPECT_EQ(log.Arquivo(), pasta.path() / "Log" / "consulta-2-20250101-080000-2.log");
  log.AdicionaLog("outra execução");
  ASSERT_TRUE(log.GravaTambemEm({}, motivo));
  EXPECT_EQ(testsupport::ReadFileBytes(arquivo), "\r\nPRIMEIRA\r\nAÇÃO EM C:\\Dados\\Notas");
  EXPECT_EQ(testsupport::ReadFileBytes(pasta.path() / "Log" / "consulta-2-20250101-080000-2.log"),
            "\r\nOUTRA EXECUÇÃO");

  // A folder that cannot be made: said why, in Portuguese; the log goes on.
  std::ofstream(pasta.path() / "arquivo") << "x";
  EXPECT_FALSE(log.GravaTambemEm(pasta.path() / "arquivo" / "consulta.log", motivo));
  EXPECT_EQ(motivo.rfind("Falha ao gravar ou ler arquivo: ", 0), 0u) << motivo;
  log.AdicionaLog("segue");
  EXPECT_TRUE(log.Contem("\r\nSEGUE"));
}

// A day of 7 000 documents (about 8.5 MB of log) shown by the window's
// timer as the run writes it: each tick adds what is new, never the whole
// log again; the view keeps its last lines; the run's file holds it all.
class VisaoDoLog : public JanelaDownloadTest {};

TEST_F(VisaoDoLog, UmDiaDeSeteMilDocumentosCustaAsLinhasNovas) {
  download::TfrmConsultaDFe janela({}, ComponentesRoteirizados(), relogio.Funcao());
  ASSERT_TRUE(janela.ChamaForm(dados));
  auto& log = janela.Controle().Log();
  testsupport::TempDir pasta;
  std::string motivo;
  ASSERT_TRUE(log.GravaTambemEm(pasta.path() / "consulta.log", motivo)) << motivo;

  std::size_t acrescentados = 0;  // characters the view took in
  QObject::connect(janela.MemoConsulta->document(), &QTextDocument::contentsChange,
                   [&](int, int, int adicionados) { acrescentados += static_cast<std::size_t>(adicionados); });

  // About twenty lines per document, as a run writes them, read by a tick
  // every hundred lines.
  const int documentos = 7000;
  double maiorTick = 0, somaTicks = 0;
  int ticks = 0;
  std::size_t linhas = 0;
  const auto tick = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    janela.Timer1Timer();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    maiorTick = std::max(maiorTick, ms);
    somaTicks += ms;
    ++ticks;
  };
  for (int d = 1; d <= documentos; ++d) {
    log.AdicionaLog("");
    log.AdicionaLog("documento com nsu: " + std::to_string(100000 + d));
    log.AdicionaLog("chave: 3525" + std::to_string(1000000000 + d) + "550010000045211520045217");
    for (int k = 0; k < 17; ++k)
      log.AdicionaLog("passo " + std::to_string(k) + " do documento: resumo gravado, ciência enviada, xml baixado.");
    linhas += 20;
    if (d % 5 == 0) tick();
  }
  tick();
  const std::string inteiro = log.Texto();
  ASSERT_GT(inteiro.size(), 8'000'000u);

  // Each tick took in what was new: over the day, about the log once (line
  // breaks become one character), where copying it whole took it in at
  // every tick.
  EXPECT_LE(acrescentados, inteiro.size());
  EXPECT_GT(acrescentados, inteiro.size() / 2);
  // The view keeps the last lines, the last one being the last logged.
  QTextDocument* doc = janela.MemoConsulta->document();
  EXPECT_LE(doc->blockCount(), static_cast<int>(download::TfrmConsultaDFe::kLinhasNaTela));
  EXPECT_EQ(doc->lastBlock().text().toStdString(),
            "PASSO 16 DO DOCUMENTO: RESUMO GRAVADO, CIÊNCIA ENVIADA, XML BAIXADO.");
  // The run's file holds all of it.
  ASSERT_TRUE(log.GravaTambemEm({}, motivo));
  EXPECT_EQ(testsupport::ReadFileBytes(pasta.path() / "consulta.log"), inteiro);

  // What copying the whole log once costs now, beside the ticks.
  QPlainTextEdit inteira;
  const auto t0 = std::chrono::steady_clock::now();
  inteira.setPlainText(QString::fromStdString(inteiro));
  const double copiaInteira =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("[ VISAO DO LOG ] %zu bytes, %zu linhas, %d ticks: maior tick %.2f ms, media %.3f ms; "
              "copia do log inteiro %.1f ms\n",
              inteiro.size(), linhas, ticks, maiorTick, somaTicks / ticks, copiaInteira);
  EXPECT_LT(maiorTick * 5, copiaInteira) << "a tick costs about what a whole copy costs";
}

}  // namespace logconsulta_test
}  // namespace downloadtest
