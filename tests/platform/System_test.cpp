#include "platform/System.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "support/Ambiente.h"
#include "support/PicoDeMemoria.h"
#include "support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class RecordingShell : public IShell {
 public:
  bool OpenDocument(const std::string& pathOrUrl) override {
    opened.push_back(pathOrUrl);
    return true;
  }
  bool StartProcess(const std::string& exe, const std::vector<std::string>& args,
                    const std::string&) override {
    started.push_back(exe + (args.empty() ? "" : " " + args.front()));
    return true;
  }
  std::vector<std::string> opened, started;
};

// A plain-HTTP server on loopback for the probe.
class LocalHttp {
 public:
  LocalHttp() {
    server_.Get("/", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalHttp() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback address where nothing listens.
std::string ClosedUrl() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);  // bound, never listened, now closed: connections are refused
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
}

// Waits up to 10 s for a condition.
template <class Condicao>
bool WaitUntil(Condicao condicao) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    if (condicao()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condicao();
}

bool WaitForFile(const fs::path& p) {
  return WaitUntil([&] { return fs::exists(p) && fs::file_size(p) > 0; });
}

// A process that still runs (a zombie has ended).
bool Running(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
  return false;
}

}  // namespace

TEST(System, ComputerNameIsTheHostName) {
  char buf[HOST_NAME_MAX + 1] = {};
  gethostname(buf, sizeof buf - 1);
  EXPECT_EQ(ComputerName(), buf);
  EXPECT_FALSE(ComputerName().empty());
}

TEST(System, ProbeSucceedsAtTheFirstAddressThatAnswers) {
  LocalHttp http;
  const std::string closed = ClosedUrl();
  EXPECT_TRUE(IsNetConnected({closed, http.url()}, 2000));  // a 404 still is an answer
  EXPECT_FALSE(IsNetConnected({closed}, 2000));
  EXPECT_FALSE(IsNetConnected(std::vector<std::string>{}, 2000));

  const auto previous = SetProbeAddresses({closed, http.url()});
  EXPECT_TRUE(IsNetConnected(2000));
  SetProbeAddresses({closed});
  EXPECT_FALSE(IsNetConnected(2000));
  EXPECT_EQ(SetProbeAddresses(previous), std::vector<std::string>{closed});
  EXPECT_EQ(ProbeAddresses().size(), 3u);
}

TEST(System, ShellCanBeReplacedAndRestored) {
  auto fake = std::make_shared<RecordingShell>();
  const auto before = Shell();
  {
    ScopedShell scope(fake);
    EXPECT_TRUE(Shell()->OpenDocument("/tmp/a.pdf"));
    EXPECT_TRUE(Shell()->StartProcess("TeamViewerQS.exe", {"-x"}));
  }
  EXPECT_EQ(fake->opened, std::vector<std::string>{"/tmp/a.pdf"});
  EXPECT_EQ(fake->started, std::vector<std::string>{"TeamViewerQS.exe -x"});
  EXPECT_EQ(Shell(), before);
  // nullptr puts the default shell back.
  SetShell(fake);
  SetShell(nullptr);
  EXPECT_NE(Shell(), fake);
}

TEST(System, DefaultShellStartsDetachedProcesses) {
  testsupport::TempDir dir;
  const fs::path out = dir.path() / "saida.txt";
  ASSERT_TRUE(Shell()->StartProcess("/bin/sh", {"-c", "pwd > saida.txt"}, dir.str()));
  ASSERT_TRUE(WaitForFile(out));
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(fs::canonical(line), fs::canonical(dir.path()));
  EXPECT_FALSE(Shell()->StartProcess("/nao/existe/programa", {}));
  EXPECT_FALSE(Shell()->StartProcess("/bin/sh", {}, "/nao/existe/pasta"));
}

TEST(System, RunProcessWaitsForTheEndAndAnswersTheExitStatus) {
  testsupport::TempDir dir;
  // The file is complete when the call returns: the call waited.
  EXPECT_EQ(Shell()->RunProcess("/bin/sh", {"-c", "pwd -P > saida.txt; exit 3"}, dir.str()), 3);
  std::ifstream in(dir.path() / "saida.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, fs::canonical(dir.path()).string());
  EXPECT_EQ(Shell()->RunProcess("/bin/sh", {"-c", "kill -TERM $$"}), 128 + 15);
  // Not started.
  EXPECT_EQ(Shell()->RunProcess("/nao/existe/programa", {}), -1);
  EXPECT_EQ(Shell()->RunProcess("/bin/sh", {"-c", "exit 0"}, "/nao/existe/pasta"), -1);
  EXPECT_EQ(Shell()->RunProcess("", {}), -1);
}

// The system's opener as the program finds it on PATH: none; one that finds
// no program for the file (xdg-open's status 3); one whose program fails;
// one that hands the file over and ends; and one that shows the file itself
// and lasts as long as the viewer (a machine without a desktop), seen as
// opened once the wait ends and left running on its own.
TEST(System, OpeningADocumentTellsAMachineWithoutAProgramForIt) {
  testsupport::TempDir bin;
  const fs::path fila = bin.path() / "fila", alvo = bin.path() / "alvo", pid = bin.path() / "pid";
  ASSERT_EQ(mkfifo(fila.c_str(), 0600), 0);
  // While the test holds the queue open, the lasting opener waits on it.
  const int fim = open(fila.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fim, 0);
  const std::string url = "https://localhost:8893/Documents/Temp/abc/1-nfe.pdf";
  const struct {
    const char* caso;
    const char* abridor;  // the opener's last line; none: no opener
    OpenOutcome resultado;
  } casos[] = {
      {"sem abridor", nullptr, OpenOutcome::NoProgram},
      {"nenhum programa para o tipo", "exit 3", OpenOutcome::NoProgram},
      {"o programa falhou", "exit 4", OpenOutcome::Failed},
      {"entregue ao programa", "exit 0", OpenOutcome::Opened},
      {"mostrado pelo próprio abridor", "echo $$ > pid; exec /bin/cat fila > /dev/null 2>&1", OpenOutcome::Opened},
  };
  testsupport::VariavelDeAmbiente path("PATH", bin.str());
  ScopedShell shell(MakeDefaultShell(1));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    fs::remove(bin.path() / "xdg-open");
    fs::remove(alvo);
    if (c.abridor) {
      std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\ncd " << bin.str() << "\necho \"$1\" > alvo\n"
                                             << c.abridor << "\n";
      fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
    }
    EXPECT_EQ(Shell()->OpenDocumentOutcome(url), c.resultado);
    if (c.abridor) {
      std::ifstream in(alvo);
      std::string recebido;
      std::getline(in, recebido);
      EXPECT_EQ(recebido, url);
    }
  }
  EXPECT_TRUE(WaitForFile(pid));
  std::ifstream in(pid);
  std::string abridor;
  std::getline(in, abridor);
  EXPECT_TRUE(Running(abridor));
  close(fim);  // the viewer is closed
  EXPECT_TRUE(WaitUntil([&] { return !Running(abridor); }));
}

// The opener's own lines (one per browser it tries, in English) never reach
// the terminal the program was started from, whether the program waits for
// its answer or hands the file over and goes on.
TEST(System, TheOpenersLinesStayOffTheTerminal) {
  testsupport::TempDir bin;
  std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\ncd " << bin.str()
                                         << "\necho 'xdg-open: no method available for opening' >&2\n"
                                            "echo '/usr/bin/firefox: not found' \n"
                                            "echo \"$1\" >> vistos\nexit 3\n";
  fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
  testsupport::VariavelDeAmbiente path("PATH", bin.str());
  ScopedShell shell(MakeDefaultShell(5));
  const fs::path terminal = bin.path() / "terminal.txt";
  std::fflush(stdout);
  std::fflush(stderr);
  const int saida = dup(STDOUT_FILENO), erro = dup(STDERR_FILENO);
  const int destino = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(destino, 0);
  dup2(destino, STDOUT_FILENO);
  dup2(destino, STDERR_FILENO);
  const OpenOutcome resultado = Shell()->OpenDocumentOutcome("/tmp/a.pdf");
  const bool entregue = Shell()->OpenDocument("/tmp/b.pdf");
  // The detached opener has ended when it has written its second line.
  const bool acabou = WaitUntil([&] {
    std::ifstream in(bin.path() / "vistos");
    std::string a, b;
    return std::getline(in, a) && std::getline(in, b);
  });
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saida, STDOUT_FILENO);
  dup2(erro, STDERR_FILENO);
  close(saida);
  close(erro);
  close(destino);
  EXPECT_EQ(resultado, OpenOutcome::NoProgram);
  EXPECT_TRUE(entregue);  // handed over: what became of it is the opener's
  EXPECT_TRUE(acabou);
  std::ifstream in(terminal);
  const std::string escrito((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(escrito, "");
}

TEST(System, WhyADocumentWasNotOpenedAndWhereItIs) {
  const struct {
    OpenOutcome resultado;
    std::string alvo, motivo;
  } casos[] = {
      {OpenOutcome::Opened, "https://localhost:8893/Documents/Temp/abc/1-nfe.pdf", ""},
      {OpenOutcome::NoProgram, "https://localhost:8893/Documents/Temp/abc/1-nfe.pdf",
       "não foi encontrado neste computador nenhum programa para abrir arquivos PDF.\n"
       "O arquivo pode ser obtido no endereço:\nhttps://localhost:8893/Documents/Temp/abc/1-nfe.pdf"},
      {OpenOutcome::Failed, "HTTP://servidor/relatorio.PDF?x=1",
       "o programa do sistema para abrir arquivos PDF não conseguiu abrir o arquivo.\n"
       "O arquivo pode ser obtido no endereço:\nHTTP://servidor/relatorio.PDF?x=1"},
      {OpenOutcome::NoProgram, "/home/u/Documents/relatorio.xlsx",
       "não foi encontrado neste computador nenhum programa para abrir planilhas do Excel.\n"
       "O arquivo está em:\n/home/u/Documents/relatorio.xlsx"},
      {OpenOutcome::Failed, "/home/u/notas.txt",
       "o programa do sistema para abrir arquivos TXT não conseguiu abrir o arquivo.\nO arquivo está em:\n"
       "/home/u/notas.txt"},
      {OpenOutcome::NoProgram, "/home/u/LEIAME",
       "não foi encontrado neste computador nenhum programa para abrir este tipo de arquivo.\nO arquivo está em:\n"
       "/home/u/LEIAME"},
  };
  for (const auto& c : casos) EXPECT_EQ(MotivoDocumentoNaoAberto(c.resultado, c.alvo), c.motivo) << c.alvo;
}

// A configured command: absolute, inside the application folder, or a bare
// name on PATH; never a file that cannot be run.
TEST(System, ConfiguredCommandsAreResolvedLikeAShellDoes) {
  testsupport::TempDir app, bin;
  const auto programa = [](const fs::path& p, bool executavel) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, executavel ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return p;
  };
  const fs::path absoluto = programa(bin.path() / "absoluto", true);
  const fs::path relativo = programa(app.path() / "ferramentas" / "suporte.sh", true);
  const fs::path aoLado = programa(app.path() / "ferramenta", true);
  const fs::path noPath = programa(bin.path() / "so-no-path", true);
  programa(app.path() / "sem-permissao", false);
  programa(bin.path() / "sem-permissao", false);
  fs::create_directories(bin.path() / "uma-pasta");
  const std::string antes = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ("::" + bin.path().string() + ":/bin").c_str(), 1);
  const struct {
    std::string comando;
    std::optional<fs::path> programa;
  } casos[] = {
      {absoluto.string(), absoluto},
      {(bin.path() / "nao-existe").string(), std::nullopt},
      {"ferramentas/suporte.sh", relativo},
      {"ferramenta", aoLado},          // the application folder comes before PATH
      {"so-no-path", noPath},
      {"sh", fs::path("/bin/sh")},
      {"ferramentas/so-no-path", std::nullopt},  // a folder part is never looked up on PATH
      {"sem-permissao", std::nullopt},
      {"uma-pasta", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(ResolveCommand(app.path(), c.comando), c.programa) << c.comando;
  EXPECT_TRUE(IsExecutableFile(absoluto));
  EXPECT_FALSE(IsExecutableFile(bin.path() / "sem-permissao"));
  EXPECT_FALSE(IsExecutableFile(bin.path()));
  setenv("PATH", antes.c_str(), 1);
}

TEST(ConnectivityProbe, OwnAddressesAreSplitOnSemicolonsCommasAndBlanks) {
  EXPECT_EQ(platform::ParseProbeAddresses(" https://127.0.0.1:8893/; http://a/ ,http://b/\n"),
            (std::vector<std::string>{"https://127.0.0.1:8893/", "http://a/", "http://b/"}));
  EXPECT_TRUE(platform::ParseProbeAddresses("").empty());
  EXPECT_TRUE(platform::ParseProbeAddresses(" ;, ").empty());
}

namespace {

long FaltasDePagina() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_minflt;
}

}  // namespace

// A block of megabytes freed and asked for again (a reply's copy after
// another) is memory the process kept: it takes no fresh pages from the
// system, each a fault to fill. The library's own setting would give the
// first block back and fill a second one page by page.
TEST(AlocadorDeMemoria, BlocoDeMegabytesLiberadoVoltaSemPaginasNovas) {
  // A sanitized build allocates through the sanitizer's own allocator, which
  // the setting does not reach: there is no library allocator to look at.
  if (testsupport::kSobSanitizador)
    GTEST_SKIP() << "o alocador deste programa é o do sanitizador, não o da biblioteca que o ajuste configura";
  AjustarAlocadorDeMemoria();
  constexpr std::size_t kTamanho = 16 * 1024 * 1024;
  const auto usar = [] {
    auto* bloco = static_cast<char*>(std::malloc(kTamanho));
    ASSERT_NE(bloco, nullptr);
    volatile char* paginas = bloco;
    for (std::size_t i = 0; i < kTamanho; i += 4096) paginas[i] = 1;
    std::free(bloco);
  };
  usar();
  const long antes = FaltasDePagina();
  usar();
  EXPECT_LT(FaltasDePagina() - antes, 64) << "o bloco não foi reusado";
}
