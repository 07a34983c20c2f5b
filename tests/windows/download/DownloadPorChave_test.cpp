// The NF-e download by access key and its budget, on scripted components
// and the real central stand-in: the tries, the budget's refusal, the
// service that is out of operation, and the note the NSU scan already saved.
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "windows/download/ConfiguradorComponentes.h"
#include "windows/download/DownloadPorChave.h"

namespace downloadporchavetest {
namespace {

using namespace downloadtest;

class DownloadPorChave : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    auto c = std::make_unique<NFeRoteirizada>();
    auto d = std::make_unique<NFeRoteirizada>();
    consulta = c.get();
    download = d.get();
    componentes.NFeConsulta = std::move(c);
    componentes.NFeDownload = std::move(d);
    ctx = std::make_unique<TContextoConsulta>(dados, log, interrompe, visao, componentes, orcamento, relogio.Funcao());
    configurador = std::make_unique<TConfiguradorComponentes>(*ctx);
    baixa = std::make_unique<TDownloadPorChave>(*ctx, *configurador);
    chave = Chave("02012862000160", 77);
  }

  // A reply that holds only the note's summary: no file is saved.
  static Resposta SoResumo() { return Lote(138, "0", "0", {}); }

  TComponentesDFe componentes;
  NFeRoteirizada* consulta = nullptr;
  NFeRoteirizada* download = nullptr;
  TLogConsulta log;
  std::atomic<bool> interrompe{false};
  TOrcamentoDownload orcamento;
  std::unique_ptr<TContextoConsulta> ctx;
  std::unique_ptr<TConfiguradorComponentes> configurador;
  std::unique_ptr<TDownloadPorChave> baixa;
  std::string chave;
  std::string stream;
};

// Only the summary came back: three calls, three "not released" lines, false.
TEST_F(DownloadPorChave, ASummaryOnlyReplyIsTriedThreeTimes) {
  download->porChave = {SoResumo(), SoResumo(), SoResumo(), SoResumo()};
  EXPECT_FALSE(baixa->BaixaXMLPorChave(stream, chave, "FORNECEDOR"));
  EXPECT_EQ(download->pedidosChave, std::vector<std::string>(3, chave));
  const std::string texto = log.Texto();
  EXPECT_EQ(Ocorrencias(texto, "INICIANDO TENTANTIVA DE DOWNLOAD JUNTO A RECEITA FEDERAL."), 3) << texto;
  EXPECT_EQ(Ocorrencias(texto, "\r\n\r\nDOWNLOAD NÃO LIBERADO. INICIANDO UMA NOVA TENTATIVA."), 3) << texto;
  EXPECT_TRUE(stream.empty());
  EXPECT_EQ(orcamento.Usadas(Id(), relogio.agora), 3);
}

// Nineteen calls per company in any hour: the twentieth try is refused with
// its message and no call; other companies keep their own budget; an hour
// after the first calls the budget is there again.
TEST_F(DownloadPorChave, TheBudgetRefusesTheTwentiethCallOfTheHour) {
  const double inicio = relogio.agora;
  for (int i = 0; i < TOrcamentoDownload::kLimite - 1; ++i) ASSERT_TRUE(orcamento.Reserva(Id(), inicio));
  relogio.agora = inicio + 10.0 / platform::MinsPerDay;
  download->porChave = {SoResumo(), SoResumo(), SoResumo()};
  EXPECT_FALSE(baixa->BaixaXMLPorChave(stream, chave, "FORNECEDOR"));
  EXPECT_EQ(download->pedidosChave.size(), 1u) << "the nineteenth call is made, the twentieth is not";
  const std::string texto = log.Texto();
  EXPECT_EQ(Ocorrencias(texto, "TOTAL 20 NOTAS JÁ BAIXADAS DENTRO DE UMA HORA. CONSULTAR NOVAMENTE APÓS UMA HORA!"), 1)
      << texto;
  EXPECT_TRUE(texto.rfind("TOTAL 20 NOTAS JÁ BAIXADAS DENTRO DE UMA HORA. CONSULTAR NOVAMENTE APÓS UMA HORA!") >
              texto.rfind("INICIANDO TENTANTIVA"))
      << "the refusal ends the operation";

  // Another company is not touched by this one's calls.
  EXPECT_TRUE(orcamento.Reserva(NovaEmpresa().EmpresaAtivaID, relogio.agora));

  // An hour after the first eighteen calls only the later one still counts.
  relogio.agora = inicio + 61.0 / platform::MinsPerDay;
  log.Limpa();
  download->pedidosChave.clear();
  download->porChave = {Lote(138, "0", "0", {}, {chave + "-nfe.xml"})};
  EXPECT_TRUE(baixa->BaixaXMLPorChave(stream, chave, ""));
  EXPECT_EQ(download->pedidosChave.size(), 1u);
  EXPECT_EQ(orcamento.Usadas(Id(), relogio.agora), 2);
}

// A service error that says INATIVO, in any letter case, ends the operation
// at once with the three-line block; any other error with its own text.
TEST_F(DownloadPorChave, AServiceOutOfOperationEndsTheDownloadAtOnce) {
  const struct {
    const char* erro;
    std::vector<std::string> linhas;
  } casos[] = {
      {"Rejeicao: Servico Inativo",
       {" ", "SEFAZ FORA DE OPERAÇÃO. TENTE NOVAMENTE MAIS TARDE.", " ", "CHAVE: ", "TENTATIVA DOWNLOAD: 2"}},
      {"ambiente inAtivo no momento",
       {" ", "SEFAZ FORA DE OPERAÇÃO. TENTE NOVAMENTE MAIS TARDE.", " ", "CHAVE: ", "TENTATIVA DOWNLOAD: 2"}},
      {"Rejeicao: Certificado revogado",
       {"ERRO. NÃO FOI POSSÍVEL FAZER DOWNLOAD DO ARQUIVO XML NF-E. REJEICAO: CERTIFICADO REVOGADO", "CHAVE: ",
        "TENTATIVA DOWNLOAD: 2"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.erro);
    log.Limpa();
    download->pedidosChave.clear();
    download->porChave = {Recusa(999, c.erro), SoResumo(), SoResumo()};
    EXPECT_FALSE(baixa->BaixaXMLPorChave(stream, chave, "FORNECEDOR"));
    EXPECT_EQ(download->pedidosChave.size(), 1u) << "no further attempt";
    std::string esperado;
    for (const auto& l : c.linhas) esperado += "\r\n" + (l == "CHAVE: " ? l + chave : l);
    const std::string texto = log.Texto();
    ASSERT_GE(texto.size(), esperado.size());
    EXPECT_EQ(texto.substr(texto.size() - esperado.size()), esperado) << texto;
    download->porChave.clear();
  }
}

// The note the NSU scan's reply already saved is taken without any call to
// the service; without it the download by key fetches it once.
TEST_F(DownloadPorChave, TheNoteTheScanSavedIsTakenWithoutACall) {
  ASSERT_TRUE(configurador->ConfiguraComponenteNFe(*consulta));
  fs::create_directories(consulta->Configuracao().PathDownload);
  std::ofstream(consulta->Configuracao().PathDownload / (chave + "-nfe.xml")) << "<nfeProc/>";

  EXPECT_TRUE(baixa->BaixaXMLConsultaNSU(stream, chave, ""));
  EXPECT_EQ(stream, "<nfeProc/>");
  EXPECT_TRUE(download->pedidosChave.empty());
  EXPECT_EQ(download->configuracoes, 0);
  const std::string texto = log.Texto();
  EXPECT_EQ(Ocorrencias(texto, "VERIFICANDO, LIBERAÇÃO DO DOWNLOAD PELA RECEITA FEDERAL."), 1) << texto;
  EXPECT_EQ(Ocorrencias(texto, "DOWNLOAD REALIZADO COM SUCESSO."), 1) << texto;
  EXPECT_EQ(orcamento.Usadas(Id(), relogio.agora), 0);

  // Another note, not saved by the scan: one download by key brings it.
  const std::string outra = Chave("02012862000160", 78);
  log.Limpa();
  stream.clear();
  download->porChave = {Lote(138, "0", "0", {}, {outra + "-nfe.xml"})};
  EXPECT_TRUE(baixa->BaixaXMLConsultaNSU(stream, outra, ""));
  EXPECT_EQ(download->pedidosChave, std::vector<std::string>{outra});
  EXPECT_NE(stream.find(outra), std::string::npos);
  EXPECT_EQ(Ocorrencias(log.Texto(), "VERIFICANDO, LIBERAÇÃO DO DOWNLOAD PELA RECEITA FEDERAL."), 2);
}

// The note file of the download folder holds no document (a power cut left
// it empty, or cut it short): it is not taken, the note is fetched by its key
// again, and what is given to the queue is the note fetched.
TEST_F(DownloadPorChave, AnEmptyOrCutNoteFileIsFetchedAgainAndNeverTaken) {
  const struct {
    const char* nome;
    std::string conteudo;
  } casos[] = {
      {"vazio", ""},
      {"só espaços", "\r\n"},
      {"cortado", "<nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe35"},
      {"zeros", std::string(512, '\0')},
  };
  ASSERT_TRUE(configurador->ConfiguraComponenteNFe(*consulta));
  const fs::path pasta = consulta->Configuracao().PathDownload;
  fs::create_directories(pasta);
  int numero = 90;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string chave = Chave("02012862000160", ++numero);
    std::ofstream(pasta / (chave + "-nfe.xml"), std::ios::binary) << c.conteudo;
    log.Limpa();
    download->pedidosChave.clear();
    download->porChave = {Lote(138, "0", "0", {}, {chave + "-nfe.xml"})};
    EXPECT_TRUE(baixa->BaixaXMLConsultaNSU(stream, chave, ""));
    EXPECT_EQ(download->pedidosChave, std::vector<std::string>{chave}) << "fetched again by its key";
    EXPECT_EQ(stream, "<xml chave=\"" + chave + "-nfe.xml\"/>");
    // The service gave nothing again: the empty file is still no document.
    std::ofstream(pasta / (chave + "-nfe.xml"), std::ios::binary | std::ios::trunc) << c.conteudo;
    download->porChave = {Lote(138, "0", "0", {}), Lote(138, "0", "0", {}), Lote(138, "0", "0", {})};
    stream.clear();
    EXPECT_FALSE(baixa->BaixaXMLConsultaNSU(stream, chave, ""));
    EXPECT_TRUE(stream.empty());
  }
}

}  // namespace
}  // namespace downloadporchavetest
