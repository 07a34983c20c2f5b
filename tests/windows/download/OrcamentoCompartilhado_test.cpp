// The budget of NF-e downloads by access key, kept per company on the real
// central stand-in: nineteen calls in any hour, whatever run, program start
// or workstation makes them. Program starts and workstations are processes
// of their own (estacao/EstacaoOrcamento.cpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "windows/download/OrcamentoDownload.h"

extern char** environ;

namespace downloadtest {
namespace {
namespace download_OrcamentoCompartilhado_test {

constexpr double kMinuto = 1.0 / platform::MinsPerDay;

// A workstation: the program started with the test's application folder
// (TRELVANO_HOME), held after it said "pronto" until Vai, then read to its
// end.
class Estacao {
 public:
  Estacao(const std::string& empresa, double agora, int chamadas) {
    const auto programa = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orcamento_estacao";
    if (!std::filesystem::exists(programa)) throw std::runtime_error("falta o programa " + programa.string());
    char agoraTexto[64];
    std::snprintf(agoraTexto, sizeof agoraTexto, "%.10f", agora);
    // Through setpriv, which ends it with the thread that started it.
    std::vector<std::string> args = {"setpriv",         "--pdeathsig", "TERM",    "--", programa.string(),
                                     empresa,           agoraTexto,    std::to_string(chamadas)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int entrada[2], saida[2];
    if (pipe2(entrada, O_CLOEXEC) != 0 || pipe2(saida, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, entrada[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], STDOUT_FILENO);
    const int rc = posix_spawnp(&pid_, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(entrada[0]);
    close(saida[1]);
    entrada_ = entrada[1];
    saida_ = saida[0];
    if (rc != 0) throw std::runtime_error("não foi possível iniciar " + programa.string());
    Linha("pronto");
  }
  ~Estacao() {
    if (entrada_ >= 0) close(entrada_);
    if (saida_ >= 0) close(saida_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Estacao(const Estacao&) = delete;
  Estacao& operator=(const Estacao&) = delete;

  void Vai() {
    if (write(entrada_, "\n", 1) != 1) throw std::runtime_error("a estação não recebeu o sinal");
  }

  // The reservations it made; its error when it failed.
  int Reservadas() {
    const std::string linha = Linha("");
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (linha.rfind("reservadas ", 0) != 0) throw std::runtime_error("a estação falhou: " + linha);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << linha;
    return std::stoi(linha.substr(11));
  }

 private:
  // The next line of its output (which must start with `inicio`).
  std::string Linha(const std::string& inicio) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      if (const auto fim = lido_.find('\n'); fim != std::string::npos) {
        std::string linha = lido_.substr(0, fim);
        lido_.erase(0, fim + 1);
        if (linha.rfind(inicio, 0) != 0) throw std::runtime_error("a estação disse: " + linha);
        return linha;
      }
      const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
      pollfd p{saida_, POLLIN, 0};
      if (falta.count() <= 0 || poll(&p, 1, static_cast<int>(falta.count())) <= 0)
        throw std::runtime_error("a estação não respondeu: " + lido_);
      char buf[256];
      const auto n = read(saida_, buf, sizeof buf);
      if (n <= 0) throw std::runtime_error("a estação terminou sem responder: " + lido_);
      lido_.append(buf, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int entrada_ = -1;
  int saida_ = -1;
  std::string lido_;
};

class OrcamentoCompartilhado : public DownloadTest {
 protected:
  // The rows of the company's calls: their numbers.
  std::vector<int> Vagas(const std::string& empresa) {
    platform::TMemTable t;
    Le(t, "SELECT ORCDL_VAGA FROM ORCAMENTO_DOWNLOAD WHERE ORCDL_FK_EMPRESA = " + empresa + " ORDER BY ORCDL_VAGA");
    std::vector<int> v;
    if (!t.FindField("ORCDL_VAGA")) return v;
    for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName("ORCDL_VAGA").AsInteger());
    return v;
  }
  // A program start of one workstation that tries `chamadas` calls at `agora`.
  static int Inicio(const std::string& empresa, double agora, int chamadas) {
    Estacao e(empresa, agora, chamadas);
    e.Vai();
    return e.Reservadas();
  }
};

TEST_F(OrcamentoCompartilhado, NineteenCallsPerCompanyInAnyHour) {
  TOrcamentoDownload o;
  const platform::TDateTime t0 = platform::EncodeDateTime(2025, 3, 4, 23, 30, 0);
  for (int i = 0; i < TOrcamentoDownload::kLimite; ++i) EXPECT_TRUE(o.Reserva(Id(), t0 + i * kMinuto)) << i;
  EXPECT_FALSE(o.Reserva(Id(), t0 + 30 * kMinuto));
  const std::string outra = NovaEmpresa().EmpresaAtivaID;
  EXPECT_TRUE(o.Reserva(outra, t0 + 30 * kMinuto)) << "another company has its own budget";
  // An hour after the first call, one call is free again; across midnight too.
  EXPECT_TRUE(o.Reserva(Id(), t0 + 60.5 * kMinuto));
  EXPECT_FALSE(o.Reserva(Id(), t0 + 60.6 * kMinuto));
  EXPECT_EQ(o.Usadas(Id(), t0 + 200 * kMinuto), 0);
  EXPECT_EQ(o.Usadas(outra, t0 + 31 * kMinuto), 1);

  // Hours later the company keeps only the rows a count may read.
  for (int hora = 2; hora <= 4; ++hora)
    for (int i = 0; i < TOrcamentoDownload::kLimite; ++i)
      EXPECT_TRUE(o.Reserva(Id(), t0 + hora * 61 * kMinuto)) << hora;
  const auto vagas = Vagas(Id());
  EXPECT_EQ(static_cast<int>(vagas.size()), TOrcamentoDownload::kGuardadas);
  EXPECT_EQ(vagas.back(), 4 * TOrcamentoDownload::kLimite + 1) << "the newest are kept";
  EXPECT_EQ(o.Usadas(Id(), t0 + 4 * 61 * kMinuto + kMinuto), TOrcamentoDownload::kLimite);
}

// Three program starts two minutes apart, each wanting every call of the
// hour: nineteen calls in all, the later starts refused; after the hour of
// the first calls, a start has its nineteen again.
TEST_F(OrcamentoCompartilhado, ProgramStartsShareTheHour) {
  const double t0 = relogio.agora;
  EXPECT_EQ(Inicio(Id(), t0, 19), 19);
  EXPECT_EQ(Inicio(Id(), t0 + 2 * kMinuto, 19), 0);
  EXPECT_EQ(Inicio(Id(), t0 + 4 * kMinuto, 19), 0);
  EXPECT_EQ(TOrcamentoDownload().Usadas(Id(), t0 + 5 * kMinuto), 19);
  EXPECT_EQ(Inicio(Id(), t0 + 61 * kMinuto, 25), 19);
}

// Two workstations at once, each wanting fifteen calls: nineteen in all,
// each number taken by one of them.
TEST_F(OrcamentoCompartilhado, TwoWorkstationsAtOnceShareTheHour) {
  const double agora = relogio.agora;
  Estacao a(Id(), agora, 15), b(Id(), agora, 15);
  a.Vai();
  b.Vai();
  const int ra = a.Reservadas(), rb = b.Reservadas();
  EXPECT_EQ(ra + rb, TOrcamentoDownload::kLimite) << ra << " + " << rb;
  EXPECT_GE(ra, 4);
  EXPECT_GE(rb, 4);
  const auto vagas = Vagas(Id());
  EXPECT_EQ(vagas.size(), 19u);
  EXPECT_EQ(std::set<int>(vagas.begin(), vagas.end()).size(), 19u);
  EXPECT_EQ(vagas.front(), 1);
  EXPECT_EQ(vagas.back(), 19);
}

}  // namespace download_OrcamentoCompartilhado_test
}  // namespace
}  // namespace downloadtest
