// The runs' log files: one file per run, also for two runs that start in the
// same second (two windows of one program, two instances of the program on
// one machine), each with its own lines alone; the folder and the files are
// this account's alone whatever the umask (they name the company's
// documents, suppliers and users), and a folder an older program left open
// is closed at the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "support/EstacaoDeTeste.h"
#include "support/Files.h"
#include "support/ServicosNacionaisFalsos.h"
#include "support/TempDir.h"

namespace downloadtest {
namespace {
namespace download_ArquivoDoLog_test {

using Umask = testsupport::TUmask;
using testsupport::ModoDoArquivo;

std::vector<fs::path> Arquivos(const fs::path& pasta) {
  std::vector<fs::path> r;
  for (const auto& a : fs::directory_iterator(pasta)) r.push_back(a.path());
  std::sort(r.begin(), r.end());
  return r;
}

// Two files of one name: the run's, and the next free one.
void ProximoNomeLivre(const std::vector<fs::path>& arquivos) {
  ASSERT_EQ(arquivos.size(), 2u);
  const std::string a = arquivos[0].stem().string(), b = arquivos[1].stem().string();
  EXPECT_TRUE(a + "-2" == b || b + "-2" == a) << a << " " << b;
}

// Each file holds one run's lines alone: one start (or refusal) and one end.
void UmaExecucaoPorArquivo(const std::vector<fs::path>& arquivos) {
  for (const auto& a : arquivos) {
    SCOPED_TRACE(a.string());
    const std::string log = testsupport::ReadFileBytes(a);
    EXPECT_EQ(Ocorrencias(log, "END-PROC"), 1) << log;
    EXPECT_EQ(Ocorrencias(log, "CONSULTANDO NOTAS SEM ARQUIVOS XML") +
                  Ocorrencias(log, "PROCESSO ENCERRADO SEM CONSULTA"),
              1)
        << log;
    EXPECT_EQ(ModoDoArquivo(a), 0600u);
  }
}

class ArquivoDoLog : public DownloadTest {};

// Two windows' runs of one second, at once on one company: the second is
// refused (the first holds the company), and each says so in its own file.
TEST_F(ArquivoDoLog, TwoRunsOfOneSecondWriteTwoFilesForThisAccountAlone) {
  Umask usual(022);
  const fs::path pasta = TConsultaDFeControle::PastaDosLogs();
  // Left open by an older program, with an older run's file.
  fs::create_directories(pasta);
  fs::permissions(pasta, fs::perms(0755), fs::perm_options::replace);
  testsupport::WriteFileBytes(pasta / "consulta-1-20240101-080000.log", "\r\nPROCESSO CONCLUIDO...");
  fs::permissions(pasta / "consulta-1-20240101-080000.log", fs::perms(0644), fs::perm_options::replace);

  relogio.agora = platform::Now();  // the clock stands still: both runs start in one second
  NovoControle();
  std::promise<void> libera;
  std::shared_future<void> liberada = libera.get_future().share();
  std::promise<void> chegou;
  std::future<void> chegada = chegou.get_future();
  auto lote = Lote(137, "0", "0", {});
  lote.antes = [&] {
    chegou.set_value();
    liberada.wait();
  };
  nfeConsulta->distribuicao = {lote};
  VisaoGravada outraVisao;
  TConsultaDFeControle outro(outraVisao, ComponentesRoteirizados(), relogio.Funcao(), [] {}, relogio.Decorrido());
  outro.ChamaForm(dados);

  // The first run holds the company while the second starts and ends.
  ASSERT_TRUE(controle->ConsultarDFe({}));
  EXPECT_EQ(chegada.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(outro.ConsultarDFe({}));
  EXPECT_TRUE(outro.AguardaFim(std::chrono::seconds(60)));
  libera.set_value();
  ASSERT_TRUE(controle->AguardaFim(std::chrono::seconds(60)));

  EXPECT_EQ(ModoDoArquivo(pasta), 0700u);
  EXPECT_EQ(ModoDoArquivo(pasta / "consulta-1-20240101-080000.log"), 0600u) << "the older file is closed too";
  std::vector<fs::path> arquivos;
  for (const auto& a : Arquivos(pasta))
    if (a.filename() != "consulta-1-20240101-080000.log") arquivos.push_back(a);
  ASSERT_EQ(arquivos.size(), 2u);
  ProximoNomeLivre(arquivos);
  UmaExecucaoPorArquivo(arquivos);
  EXPECT_EQ(outraVisao.Fim().Desfecho, TDesfecho::NaoRealizada);
  EXPECT_EQ(visao.Fim().Desfecho, TDesfecho::Concluida);
}

// Two instances of the program on one machine (one application folder),
// their runs in the same second: a file each.
TEST_F(ArquivoDoLog, TwoInstancesOfTheProgramWriteAFileEach) {
  Umask usual(022);
  ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
  testsupport::ServicosNacionaisFalsos servicos(home.path());
  testsupport::TempDir instalacao;
  const fs::path p = instalacao.path();
  for (const char* nome : {"servidor.ini", "VORuNFeServicos.ini", "VORuCTeServicos.ini"})
    fs::copy_file(home.path() / nome, p / nome);
  fs::copy(home.path() / "Certificados", p / "Certificados", fs::copy_options::recursive);
  const std::vector<std::string> argumentos{"empresa=" + Id(), "usuario=1", "cnpj=" + dados.EmpresaAtivaCNPJ,
                                            "uf=SP", "nome=USUARIO", "razao=" + dados.EmpresaAtivaRazao};
  testsupport::TEstacaoDeTeste a(p, argumentos), b(p, argumentos);
  // Both clocks stand at one moment.
  const std::string comando = "consulta 0 " + std::to_string(platform::Now());
  a.Envia(comando);
  b.Envia(comando);
  EXPECT_EQ(a.LinhasAte("fim ").back(), "fim 1");
  EXPECT_EQ(b.LinhasAte("fim ").back(), "fim 1");
  // A run consulted the company (the requests are read before the fakes go).
  EXPECT_FALSE(servicos.distNFe.Pedidos().empty());
  EXPECT_FALSE(servicos.distCTe.Pedidos().empty());
  const fs::path pasta = p / "Log";
  EXPECT_EQ(ModoDoArquivo(pasta), 0700u);
  const auto arquivos = Arquivos(pasta);
  ASSERT_EQ(arquivos.size(), 2u);
  ProximoNomeLivre(arquivos);
  UmaExecucaoPorArquivo(arquivos);
}

}  // namespace download_ArquivoDoLog_test
}  // namespace
}  // namespace downloadtest
