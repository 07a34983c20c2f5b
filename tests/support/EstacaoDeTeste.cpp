#include "support/EstacaoDeTeste.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "support/Caminhos.h"
#include "support/Processo.h"

extern char** environ;

namespace testsupport {

std::string TEstacaoDeTeste::Programa() {
  return std::string(TRELVANO_BINARY_DIR) + "/tests/estacao/trelvano-estacao-teste";
}

TEstacaoDeTeste::TEstacaoDeTeste(const std::filesystem::path& pastaAplicacao,
                                 const std::vector<std::string>& argumentos) {
  if (access(Programa().c_str(), X_OK) != 0) throw std::runtime_error("programa da estação ausente: " + Programa());
  // Through setpriv, as the stand-in: the workstation gets SIGTERM when the
  // thread that started it ends, whatever ends the test program.
  std::vector<std::string> args = {"setpriv", "--pdeathsig", "TERM", "--", Programa()};
  args.insert(args.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> ambiente;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TRELVANO_HOME=", 14) != 0) ambiente.emplace_back(*e);
  ambiente.push_back("TRELVANO_HOME=" + pastaAplicacao.string());
  std::vector<char*> envp;
  for (auto& e : ambiente) envp.push_back(e.data());
  envp.push_back(nullptr);

  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&acoes, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acoes);
  close(in[0]);
  close(out[1]);
  entrada_ = in[1];
  saida_ = out[0];
  if (rc != 0) {
    close(entrada_);
    close(saida_);
    throw std::runtime_error("não foi possível iniciar " + Programa());
  }
  pid_ = pid;
  const std::string pronta = Linha(60);
  if (pronta != "pronta") throw std::runtime_error("a estação não ficou pronta: " + pronta);
}

TEstacaoDeTeste::~TEstacaoDeTeste() {
  if (entrada_ >= 0) {
    const char sai[] = "sai\n";
    (void)!write(entrada_, sai, sizeof sai - 1);
    close(entrada_);
  }
  EncerraProcesso(pid_);
  if (saida_ >= 0) close(saida_);
}

void TEstacaoDeTeste::Envia(const std::string& comando) {
  const std::string linha = comando + "\n";
  std::size_t feito = 0;
  while (feito < linha.size()) {
    const ssize_t n = write(entrada_, linha.data() + feito, linha.size() - feito);
    if (n <= 0) throw std::runtime_error("a estação não recebeu o comando: " + comando);
    feito += static_cast<std::size_t>(n);
  }
}

std::string TEstacaoDeTeste::Linha(int segundos) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  for (;;) {
    const auto fim = lido_.find('\n');
    if (fim != std::string::npos) {
      std::string linha = lido_.substr(0, fim);
      lido_.erase(0, fim + 1);
      return linha;
    }
    const auto resta =
        std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
    if (resta <= 0) throw std::runtime_error("a estação não respondeu; leu: " + lido_);
    pollfd p{saida_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(resta)) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(saida_, buf, sizeof buf);
    if (n <= 0) throw std::runtime_error("a estação terminou; leu: " + lido_);
    lido_.append(buf, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> TEstacaoDeTeste::LinhasAte(const std::string& prefixo, int segundos) {
  std::vector<std::string> linhas;
  do {
    linhas.push_back(Linha(segundos));
  } while (linhas.back().rfind(prefixo, 0) != 0);
  return linhas;
}

}  // namespace testsupport
