// Folder names and the log buffer.
#include <gtest/gtest.h>

#include "windows/download/LogConsulta.h"
#include "windows/download/PastasXML.h"

namespace {

using namespace download;

// The issuer name as the supplier tree writes it ("/" as "-", upper case),
// made a name by the program's one rule (what a name cannot hold escaped);
// a name that cannot be one gives none, and the supplier copy of that note fails with its log line.
TEST(PastasXML, IssuerNamesBecomeSafeFolderNames) {
  struct {
    const char* razao;
    const char* pasta;
  } casos[] = {
      {"Alfa/Beta Comércio", "ALFA-BETA COMÉRCIO"},
      {"SÃO JOÃO LTDA.", "SÃO JOÃO LTDA%2E"},
      {"SÃO JOÃO LTDA", "SÃO JOÃO LTDA"},
      {"A:B*C?D\"E<F>G|H", "A%3AB%2AC%3FD%22E%3CF%3EG%7CH"},
      {"../../etc", "..-..-ETC"},
      {"A\\B", ""},
      {"  ..  ", "  .. %20"},
      {"", ""},
      {"Linha\nQuebrada\t", ""},
      {"con", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(NomePastaEmitente(c.razao), c.pasta) << c.razao;
}

TEST(PastasXML, SupplierTreeFromTheAccessKey) {
  const std::string chave = "35250311222333000181550010000012341123456780";
  EXPECT_EQ(ArquivoFornecedor("/forn", chave, "Alfa/Beta Comércio"),
            std::filesystem::path("/forn/2025/Março/ALFA-BETA COMÉRCIO/000001234.xml"));
  EXPECT_THROW(ArquivoFornecedor("/forn", chave, ""), std::exception) << "no folder name";
  EXPECT_THROW(ArquivoFornecedor("/forn", "3525", "X"), std::exception);
  // Characters 26 to 34 of a key with a "/" there would leave the tree.
  EXPECT_THROW(ArquivoFornecedor("/forn", chave.substr(0, 25) + "/../../x/" + chave.substr(34), "X"), platform::ENomeInseguro);
  EXPECT_THROW(ArquivoFornecedor("/forn", chave, "A\\B"), platform::ENomeInseguro);
  EXPECT_EQ(DigitosCNPJ("11.222.333/0001-81"), "11222333000181");
}

TEST(LogConsulta, LinesAreUpperCasedAfterCrLf) {
  TLogConsulta log;
  log.AdicionaLog("consulta nf-e travada... ação");
  log.AdicionaLog("");
  EXPECT_EQ(log.Texto(), "\r\nCONSULTA NF-E TRAVADA... AÇÃO\r\n");
  log.Limpa();
  EXPECT_EQ(log.Texto(), "");
  log.AdicionaLog("Nenhum arquivo de Schema encontrado na pasta: \r\n/srv/Trelvano App/Schemas/NFe/");
  EXPECT_EQ(log.Texto(), "\r\nNENHUM ARQUIVO DE SCHEMA ENCONTRADO NA PASTA: \r\n/srv/Trelvano App/Schemas/NFe/");
}

// Paths and web addresses keep their letter case wherever they stand in a
// line; the rest of the line is upper-cased, slashes of dates and CNPJs
// included.
TEST(LogConsulta, PathsKeepTheirLetterCase) {
  const struct {
    const char* linha;
    const char* gravada;
  } casos[] = {
      {"Copia de Arquivo realizada [/home/Ana/Cópias XML/123-nfe.xml] ok",
       "COPIA DE ARQUIVO REALIZADA [/home/Ana/Cópias XML/123-nfe.xml] OK"},
      {"Não foi possível criar a pasta \"/dados/Xml Fornecedor\": sem permissão",
       "NÃO FOI POSSÍVEL CRIAR A PASTA \"/dados/Xml Fornecedor\": SEM PERMISSÃO"},
      {"Não foi possível gravar o arquivo: /var/Notas/nfe.xml\nlinha seguinte",
       "NÃO FOI POSSÍVEL GRAVAR O ARQUIVO: /var/Notas/nfe.xml\nLINHA SEGUINTE"},
      {"falha (/tmp/Lote 1/a.xml) e ('/tmp/b.XML')", "FALHA (/tmp/Lote 1/a.xml) E ('/tmp/b.XML')"},
      {"arquivo=/x/Y.xml", "ARQUIVO=/x/Y.xml"},
      {"pasta C:\\Dados\\Xml e D:/Saida", "PASTA C:\\Dados\\Xml e D:/Saida"},
      {"rede \\\\Servidor\\Xml", "REDE \\\\Servidor\\Xml"},
      {"dt emissão: 01/02/2025, cnpj 11.222.333/0001-81, nf-e/ct-e, https://host/Path, <a/>, 5 / 10",
       "DT EMISSÃO: 01/02/2025, CNPJ 11.222.333/0001-81, NF-E/CT-E, https://host/Path, <A/>, 5 / 10"},
      {"sem comunicação em https://Sefaz.teste/Ws/Dist.asmx: o serviço não respondeu (http://x/Y)",
       "SEM COMUNICAÇÃO EM https://Sefaz.teste/Ws/Dist.asmx: O SERVIÇO NÃO RESPONDEU (http://x/Y)"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(MaiusculasForaDosCaminhos(c.linha), c.gravada) << c.linha;
}

}  // namespace

#include "DownloadFixture.h"
#include "platform/IniFile.h"

namespace {

TEST(UltimaData, OneKeyPerMonthWrittenOnlyOnTheMonthsLastDay) {
  testsupport::ScopedAppHome home;
  downloadtest::VisaoGravada visao;
  std::atomic<double> hoje{platform::EncodeDateTime(2025, 3, 30, 9, 0, 0)};
  TConsultaDFeControle controle(visao, {}, [&] { return hoje.load(); });
  const auto arquivo = home.path() / "ultima_data.ini";
  controle.RegistraUltimoDiaDoMes();
  EXPECT_FALSE(std::filesystem::exists(arquivo));
  hoje = platform::EncodeDateTime(2025, 3, 31, 23, 59, 0);
  controle.RegistraUltimoDiaDoMes();
  hoje = platform::EncodeDateTime(2024, 2, 29, 8, 0, 0);
  controle.RegistraUltimoDiaDoMes();
  platform::TMemIniFile ini(arquivo);
  EXPECT_EQ(ini.ReadSection("GERAL"), (std::vector<std::string>{"03/2025", "02/2024"}));
  EXPECT_EQ(ini.ReadString("GERAL", "03/2025", ""), "CONSULTADO");
}

}  // namespace
