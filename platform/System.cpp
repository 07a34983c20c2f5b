#include "platform/System.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/Text.h"

namespace platform {
namespace {

std::mutex gMutex;

std::vector<std::string>& ProbeList() {
  // A search engine, the maker's site and the firm's site, plain HTTP; a
  // machine without internet (a closed network, a demo beside the central
  // stand-in) names its own addresses in TRELVANO_PROBE.
  static std::vector<std::string> list = [] {
    const char* env = std::getenv("TRELVANO_PROBE");
    auto own = ParseProbeAddresses(env ? env : "");
    if (!own.empty()) return own;
    return std::vector<std::string>{
        "http://www.google.com/",
        "http://www.trelvano.com.br/",
        "http://www.pelm.com.br/",
    };
  }();
  return list;
}

void CurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

bool Answers(const std::string& url, long timeoutMs) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return false;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Discard);
  // The probe sends nothing and reads nothing, so an HTTPS address with a
  // certificate of its own (the central stand-in) still counts as an answer.
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 0L);
  // Any HTTP answer, whatever its status, shows the network is there.
  return curl_easy_perform(curl.get()) == CURLE_OK;
}

// How Spawn runs a program: waited for, detached, or detached once it has
// answered or has run for a given time.
enum class SpawnMode { Wait, Detach, Watch };
// Spawn's answer in Watch mode for a program still running when the time is up.
constexpr int kStillRunning = -2;

// Starts exe with args (in workingDir when given). Detached, a double fork
// leaves no zombie behind and the call answers once the program runs;
// watched, the middle process waits up to watchSeconds for the program's end
// (an alarm ends the wait) and the call answers its exit status, or
// kStillRunning, leaving a program that still runs detached; otherwise the
// call waits for its end. The exec result travels back through a
// close-on-exec pipe, so a program that cannot run is told apart from one
// that ran and failed. Answers -1 when it could not be started, else 0
// (detached) or its exit status (128 + the signal that ended it). Between
// fork and exec only async-signal-safe calls are made: the process forked
// from may run other threads. `quiet` sends the program's output and error
// lines to /dev/null instead of the terminal the program was started from.
int Spawn(const std::string& exe, const std::vector<std::string>& args, const std::string& workingDir,
          SpawnMode mode, unsigned watchSeconds = 0, bool quiet = false) {
  std::vector<std::string> argvStore;
  argvStore.push_back(exe);
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  // Opened before the fork, so that the child only duplicates it.
  const int nada = quiet ? open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    if (nada >= 0) close(nada);
    return -1;
  }
  if (child == 0) {
    close(fds[0]);
    if (nada >= 0) {
      dup2(nada, STDOUT_FILENO);
      dup2(nada, STDERR_FILENO);
    }
    if (mode != SpawnMode::Wait) {
      setsid();
      const pid_t grandchild = fork();
      if (grandchild < 0) _exit(1);
      if (grandchild != 0) {
        if (mode == SpawnMode::Detach) _exit(0);
        close(fds[1]);
        struct sigaction padrao {};
        padrao.sa_handler = SIG_DFL;
        sigaction(SIGALRM, &padrao, nullptr);
        sigset_t alarme;
        sigemptyset(&alarme);
        sigaddset(&alarme, SIGALRM);
        sigprocmask(SIG_UNBLOCK, &alarme, nullptr);
        alarm(watchSeconds);
        int status = 0;
        while (waitpid(grandchild, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
      }
    }
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) {
      const int e = errno;
      (void)!write(fds[1], &e, sizeof e);
      _exit(127);
    }
    execvp(argv[0], argv.data());
    const int e = errno;
    (void)!write(fds[1], &e, sizeof e);
    _exit(127);
  }
  close(fds[1]);
  if (nada >= 0) close(nada);
  int execErr = 0;
  ssize_t n;
  while ((n = read(fds[0], &execErr, sizeof execErr)) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (n != 0) return -1;
  switch (mode) {
    case SpawnMode::Detach:
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
    case SpawnMode::Watch:
      if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return kStillRunning;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    case SpawnMode::Wait:
      break;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// xdg-open's exit status when it found no program for the file or address
// ("a required tool could not be found").
constexpr int kOpenerFoundNoProgram = 3;

class DefaultShell : public IShell {
 public:
  explicit DefaultShell(unsigned answerSeconds = 10) : answerSeconds_(std::max(1u, answerSeconds)) {}
  bool OpenDocument(const std::string& pathOrUrl) override {
    // The opener's complaints (one line per browser it tries, in English)
    // stay off the terminal: its exit status says what happened.
    return !pathOrUrl.empty() && Spawn("xdg-open", {pathOrUrl}, {}, SpawnMode::Detach, 0, true) == 0;
  }
  // A desktop's opener hands the file over and ends at once; without a
  // desktop it runs the program itself and lasts as long as it: still
  // running when the wait ends, it is showing the document.
  OpenOutcome OpenDocumentOutcome(const std::string& pathOrUrl) override {
    if (pathOrUrl.empty()) return OpenOutcome::Failed;
    const auto opener = FindOnPath("xdg-open");
    if (!opener) return OpenOutcome::NoProgram;
    switch (Spawn(opener->string(), {pathOrUrl}, {}, SpawnMode::Watch, answerSeconds_, true)) {
      case 0:
      case kStillRunning:
        return OpenOutcome::Opened;
      case kOpenerFoundNoProgram:
        return OpenOutcome::NoProgram;
      default:
        return OpenOutcome::Failed;
    }
  }
  bool StartProcess(const std::string& exe, const std::vector<std::string>& args,
                    const std::string& workingDir) override {
    return !exe.empty() && Spawn(exe, args, workingDir, SpawnMode::Detach) == 0;
  }

 private:
  unsigned answerSeconds_;
};

}  // namespace

int IShell::RunProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& workingDir) {
  return exe.empty() ? -1 : Spawn(exe, args, workingDir, SpawnMode::Wait);
}

OpenOutcome IShell::OpenDocumentOutcome(const std::string& pathOrUrl) {
  return OpenDocument(pathOrUrl) ? OpenOutcome::Opened : OpenOutcome::Failed;
}

std::shared_ptr<IShell> MakeDefaultShell(unsigned answerSeconds) {
  return std::make_shared<DefaultShell>(answerSeconds);
}

namespace {

std::shared_ptr<IShell>& CurrentShell() {
  static std::shared_ptr<IShell> shell = std::make_shared<DefaultShell>();
  return shell;
}

}  // namespace

std::vector<std::string> ParseProbeAddresses(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text + ";") {
    if (c == ';' || c == ' ' || c == '\t' || c == '\n' || c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

void AjustarAlocadorDeMemoria() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

std::string ComputerName() {
  char buf[HOST_NAME_MAX + 1] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

std::vector<std::string> SetProbeAddresses(std::vector<std::string> urls) {
  std::lock_guard lock(gMutex);
  std::swap(ProbeList(), urls);
  return urls;
}

std::vector<std::string> ProbeAddresses() {
  std::lock_guard lock(gMutex);
  return ProbeList();
}

bool IsNetConnected(long timeoutMs) { return IsNetConnected(ProbeAddresses(), timeoutMs); }

bool IsNetConnected(const std::vector<std::string>& urls, long timeoutMs) {
  CurlGlobalInit();
  for (const auto& url : urls)
    if (Answers(url, timeoutMs)) return true;
  return false;
}

bool IsExecutableFile(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> ResolveCommand(const std::filesystem::path& folder, const std::string& command) {
  if (command.empty()) return std::nullopt;
  const std::filesystem::path program(command);
  if (program.is_absolute()) {
    if (IsExecutableFile(program)) return program;
    return std::nullopt;
  }
  if (IsExecutableFile(folder / program)) return folder / program;
  if (program.has_parent_path()) return std::nullopt;
  return FindOnPath(command);
}

std::optional<std::filesystem::path> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (program.empty() || !path || std::filesystem::path(program).has_parent_path()) return std::nullopt;
  for (const auto& dir : SplitString(path, ":")) {
    if (dir.empty()) continue;  // an empty entry would mean the current folder
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::shared_ptr<IShell> Shell() {
  std::lock_guard lock(gMutex);
  return CurrentShell();
}

std::shared_ptr<IShell> SetShell(std::shared_ptr<IShell> shell) {
  std::lock_guard lock(gMutex);
  if (!shell) shell = std::make_shared<DefaultShell>();
  std::swap(CurrentShell(), shell);
  return shell;
}

std::string MotivoDocumentoNaoAberto(OpenOutcome outcome, const std::string& pathOrUrl) {
  if (outcome == OpenOutcome::Opened) return {};
  const bool endereco = StartsText("http://", pathOrUrl) || StartsText("https://", pathOrUrl);
  const std::string caminho = endereco ? pathOrUrl.substr(0, pathOrUrl.find_first_of("?#")) : pathOrUrl;
  std::string extensao = std::filesystem::path(caminho).extension().string();
  if (!extensao.empty()) extensao = UpperCase(extensao.substr(1));
  static const std::pair<const char*, const char*> kTipos[] = {
      {"PDF", "arquivos PDF"}, {"XLSX", "planilhas do Excel"}, {"XLS", "planilhas do Excel"}, {"XML", "arquivos XML"}};
  std::string tipo = extensao.empty() ? "este tipo de arquivo" : "arquivos " + extensao;
  for (const auto& [ext, texto] : kTipos)
    if (extensao == ext) tipo = texto;
  const std::string causa = outcome == OpenOutcome::NoProgram
                                ? "não foi encontrado neste computador nenhum programa para abrir " + tipo + "."
                                : "o programa do sistema para abrir " + tipo + " não conseguiu abrir o arquivo.";
  return causa + (endereco ? "\nO arquivo pode ser obtido no endereço:\n" : "\nO arquivo está em:\n") + pathOrUrl;
}

std::string TextoDaCausa(const std::error_code& c) {
  static const std::pair<std::errc, const char*> kCausas[] = {
      {std::errc::file_exists, "o arquivo já existe"},
      {std::errc::permission_denied, "permissão negada"},
      {std::errc::operation_not_permitted, "operação não permitida"},
      {std::errc::no_such_file_or_directory, "arquivo ou pasta não encontrado"},
      {std::errc::no_space_on_device, "não há espaço no disco"},
      {std::errc::read_only_file_system, "o disco é somente leitura"},
      {std::errc::not_a_directory, "o caminho não é uma pasta"},
      {std::errc::is_a_directory, "o caminho é uma pasta"},
      {std::errc::filename_too_long, "nome de arquivo longo demais"},
      {std::errc::io_error, "erro de leitura ou gravação no disco"},
  };
  for (const auto& [codigo, texto] : kCausas)
    if (c == codigo) return texto;
  return "erro do sistema de arquivos nº " + std::to_string(c.value());
}

std::string TextoDaFalha(const std::exception& e) {
  const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e);
  if (!f) return e.what();
  const std::string causa = TextoDaCausa(f->code());
  std::string r = "Falha ao gravar ou ler arquivo: " + causa;
  if (!f->path1().empty()) r += " [" + f->path1().string() + "]";
  if (!f->path2().empty()) r += " [" + f->path2().string() + "]";
  return r + ".";
}

}  // namespace platform
