// Upload of XML files into the company's repository on the real central
// stand-in. The stand-in refuses a row whose file name is longer than the
// column (150 characters): such a file fails after its attempts while the
// others are stored. An attempt whose answer is lost on the way back (the
// stand-in stored the row) is followed by one that sends the same row, and
// the file is stored once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MemTable.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"
#include "support/CentralComFalhas.h"
#include "support/CentralFixture.h"
#include "support/TempDir.h"
#include "windows/manager/RepositorioArquivos.h"

using namespace manager;
namespace fs = std::filesystem;

namespace {

// Records what the upload reports: labels are appended under a lock and advances are counted
// atomically, so the checks can read the labels in order (front is the first one shown, back the
// last) and compare the count with the number of files stored.
class Progresso : public IProgressoUpload {
 public:
  void Rotulo(const std::string& texto) override {
    std::lock_guard<std::mutex> l(m);
    rotulos.push_back(texto);
  }
  void Avanca() override { ++avancos; }
  std::mutex m;
  std::vector<std::string> rotulos;
  std::atomic<int> avancos{0};
};

// One stored repository row as text: file name, extension, integrated flag and the file's bytes.
struct Linha {
  std::string nome, ext, integrado, arquivo;
};

// Reads a company's rows back from the central, sorted by REP_ID, so the checks can index them by
// position.
std::vector<Linha> Repositorio(const std::string& empresa) {
  platform::TMemTable t;
  // The table gets the repository's fields before the query fills it.
  TRepositorioArquivos::DefineCampos(t);
  TRestEntityTrelvano rest("", "", false);
  rest.get(t, "SELECT * FROM dbo.REPOSITORIO_ARQUIVOS WHERE REP_FK_EMP = " + empresa + " ORDER BY REP_ID");
  std::vector<Linha> linhas;
  // A query that did not open the table reads as an empty repository.
  if (!t.Active()) return linhas;
  for (t.First(); !t.Eof(); t.Next())
    linhas.push_back({t.FieldByName("REP_NOME_ARQIVO").AsString(), t.FieldByName("REP_EXT").AsString(),
                      t.FieldByName("REP_INTEGRADO").AsString(), t.FieldByName("REP_ARQUIVO").AsBytes()});
  return linhas;
}

// Written in binary mode so the bytes stored can be compared exactly; the returned full path is
// how results and labels name the file.
fs::path Escreve(const fs::path& pasta, const std::string& nome, const std::string& conteudo) {
  const fs::path p = pasta / nome;
  std::ofstream(p, std::ios::binary) << conteudo;
  return p;
}

class Upload : public testsupport::CentralFixture {};

// Four files are chosen: a.xml is stored, the long name is refused by the central, leia-me.txt is
// ignored because it is not .xml, and c.XML is stored, so the extension check ignores case. Of the
// 4 chosen, 3 are sent and 2 are stored.
TEST_F(Upload, TresArquivosUmRecusadoOsOutrosArmazenados) {
  testsupport::TempDir pasta;
  // 160 characters plus .xml makes a 164-character name, above the 150-character column.
  const std::string longo = std::string(160, 'n') + ".xml";  // wider than REP_NOME_ARQIVO
  const std::vector<std::string> arquivos = {
      Escreve(pasta.path(), "a.xml", "<nota>a</nota>").string(),
      Escreve(pasta.path(), longo, "<nota>b</nota>").string(),
      Escreve(pasta.path(), "leia-me.txt", "texto").string(),
      Escreve(pasta.path(), "c.XML", "<nota>c ã</nota>").string(),
  };
  Progresso progresso;
  std::atomic<bool> interromper{false};
  TRepositorioArquivos repositorio("1", std::chrono::milliseconds(0));
  const TResultadoUpload r = repositorio.ImportaXMLRepositorio(arquivos, progresso, interromper);

  EXPECT_EQ(r.Escolhidos, 4);
  EXPECT_EQ(r.Armazenados, 2);
  // Avanca is reported once per stored file, so two stored files give 2, not 4.
  EXPECT_EQ(progresso.avancos, 2);
  EXPECT_TRUE(r.UltimoArmazenado);  // c.XML came last and was stored
  ASSERT_EQ(r.Falhas.size(), 1u);
  EXPECT_EQ(r.Falhas[0].Arquivo, arquivos[1]);
  // The failure reason must mention the column width of 150.
  EXPECT_NE(r.Falhas[0].Motivo.find("150"), std::string::npos) << r.Falhas[0].Motivo;
  EXPECT_EQ(r.Ignorados, std::vector<std::string>{arquivos[2]});

  // The refused file was tried kTentativas times, each new attempt announced.
  int novas = 0;
  for (const auto& rotulo : progresso.rotulos)
    novas += rotulo == "Erro ao fazer upload: " + arquivos[1] + " - Nova tentativa.";
  // The first attempt is announced with the upload label, so only kTentativas - 1 labels announce
  // a new attempt.
  EXPECT_EQ(novas, TRepositorioArquivos::kTentativas - 1);
  EXPECT_EQ(progresso.rotulos.front(), "Fazendo upload do arquivo: " + arquivos[0]);

  const auto linhas = Repositorio("1");
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].nome, "a.xml");
  EXPECT_EQ(linhas[0].ext, ".xml");
  // A newly stored row is marked as not integrated.
  EXPECT_EQ(linhas[0].integrado, "N");
  EXPECT_EQ(linhas[0].arquivo, "<nota>a</nota>");
  EXPECT_EQ(linhas[1].nome, "c.XML");
  EXPECT_EQ(linhas[1].ext, ".XML");
  // Non-ASCII bytes come back exactly as written.
  EXPECT_EQ(linhas[1].arquivo, "<nota>c ã</nota>");

  const std::string msg = TRepositorioArquivos::MensagemFinal(r);
  // rfind at position 0 checks that the message starts with the summary; the summary counts the 3
  // files sent, not the 4 chosen.
  EXPECT_EQ(msg.rfind("Upload concluído: 2 de 3 arquivo(s) armazenado(s) no repositório.", 0), 0u) << msg;
  EXPECT_NE(msg.find("Não foi possível enviar:\n" + arquivos[1] + " - "), std::string::npos) << msg;
  EXPECT_NE(msg.find("Ignorados (não são arquivos .xml):\n" + arquivos[2]), std::string::npos) << msg;
}

TEST_F(Upload, RespostaPerdidaNoCaminhoDeVoltaGuardaOArquivoUmaVez) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  bool perdida = false;
  // Only the first PUT to REPOSITORIO_ARQUIVOS loses its answer; perdida lets every later request
  // through unchanged.
  falhas.Regra([&](const fakes::Request& r) {
    if (r.method != "PUT" || r.path.find("REPOSITORIO_ARQUIVOS") == std::string::npos || perdida)
      return testsupport::TFalhaCentral::Nenhuma;
    perdida = true;
    return testsupport::TFalhaCentral::PerdeResposta;
  });
  testsupport::TempDir pasta;
  const std::string arquivo = Escreve(pasta.path(), "emitida.xml", "<nota>emitida</nota>").string();
  Progresso progresso;
  std::atomic<bool> interromper{false};
  TRepositorioArquivos repositorio("2", std::chrono::milliseconds(0));
  const TResultadoUpload r = repositorio.ImportaXMLRepositorio({arquivo}, progresso, interromper);

  EXPECT_EQ(falhas.Falhas(), 1);
  EXPECT_EQ(r.Armazenados, 1);
  EXPECT_TRUE(r.Falhas.empty());
  // The retry announcement is the last label, so the second attempt needed no further retry.
  EXPECT_EQ(progresso.rotulos.back(), "Erro ao fazer upload: " + arquivo + " - Nova tentativa.");
  // (The demo company holds an uploaded file of its own.)
  std::vector<Linha> linhas;
  // Only rows named emitida.xml are kept, because company 2 already has a file of its own.
  for (const auto& l : Repositorio("2"))
    if (l.nome == "emitida.xml") linhas.push_back(l);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].arquivo, "<nota>emitida</nota>");

}

TEST_F(Upload, MensagemQuandoTudoFoiArmazenadoEArquivoIlegivel) {
  TResultadoUpload tudo;
  tudo.Escolhidos = 2;
  tudo.Armazenados = 2;
  // With nothing refused or ignored, the summary gives the count without the "de N" part.
  EXPECT_EQ(TRepositorioArquivos::MensagemFinal(tudo), "Upload concluído: 2 arquivo(s) armazenado(s) no repositório.");

  testsupport::TempDir pasta;
  Progresso progresso;
  std::atomic<bool> interromper{false};
  TRepositorioArquivos repositorio("1", std::chrono::milliseconds(0));
  // sumido.xml is never written, so reading it fails before any upload is tried.
  const std::string sumido = (pasta.path() / "sumido.xml").string();
  const TResultadoUpload r = repositorio.ImportaXMLRepositorio({sumido}, progresso, interromper);
  ASSERT_EQ(r.Falhas.size(), 1u);
  EXPECT_EQ(r.Falhas[0].Motivo, "não foi possível ler o arquivo");
  EXPECT_EQ(r.Armazenados, 0);
}

TEST_F(Upload, InterrompidoNadaEnvia) {
  testsupport::TempDir pasta;
  Progresso progresso;
  // The stop flag is already set before the call, so nothing is sent and company 3's repository
  // stays empty.
  std::atomic<bool> interromper{true};
  TRepositorioArquivos repositorio("3", std::chrono::milliseconds(0));
  const TResultadoUpload r =
      repositorio.ImportaXMLRepositorio({Escreve(pasta.path(), "x.xml", "<x/>").string()}, progresso, interromper);
  EXPECT_TRUE(r.Interrompido);
  EXPECT_EQ(r.Armazenados, 0);
  EXPECT_TRUE(Repositorio("3").empty());
  EXPECT_NE(TRepositorioArquivos::MensagemFinal(r).find("Upload interrompido pelo usuário."), std::string::npos);
}

TEST_F(Upload, ServidorAusenteSemCodigoNaoGrava) {
  // With the client pointed at a server that does not answer, the record code cannot be obtained,
  // so the file fails before any row is written.
  testsupport::ApontaParaServidorAusente(home.path());
  testsupport::TempDir pasta;
  Progresso progresso;
  std::atomic<bool> interromper{false};
  TRepositorioArquivos repositorio("1", std::chrono::milliseconds(0));
  const TResultadoUpload r =
      repositorio.ImportaXMLRepositorio({Escreve(pasta.path(), "x.xml", "<x/>").string()}, progresso, interromper);
  ASSERT_EQ(r.Falhas.size(), 1u);
  EXPECT_EQ(r.Falhas[0].Motivo, "não foi possível obter o código do registro no servidor");
  EXPECT_FALSE(r.UltimoArmazenado);
}

}  // namespace
