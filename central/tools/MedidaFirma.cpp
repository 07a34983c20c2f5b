// central-medir-firma: the scale check's measurement. Starts trelvano-central
// on a data folder (one that central-gerar-firma filled, or a firm's own) and
// replays the program's requests over HTTPS as the program sends them, each
// on a new connection: the document lists, searches and registers of one
// company, the dashboard's tiles, the XML export, the rendered documents and
// reports, the download run's checks; then a download run of new documents,
// program instances working at once, large list reads at once (the
// stand-in's memory), and the stand-in's stop and start. It prints p50 and
// p95 per request, the download's documents per second and what failed.
//
//   central-medir-firma --data-dir DIR [--central EXE] [--repeticoes 20] [--orcamento 45]
//                       [--documentos 3000] [--limite-download 600] [--instancias 20]
//                       [--por-instancia 50] [--lista 52000] [--leituras-lista 10] [--so-listas]
//                       [--pedido TEXTO] [--so-download]
//
// --central is the stand-in to measure (default: the one beside this
// program), so that an older build can be measured on the same file;
// --orcamento bounds the seconds spent repeating one request, and
// --limite-download those of the download run; --so-listas measures only
// the large lists, --so-download the download runs, --pedido only the
// requests of a company whose name holds the text. Documents written by the
// run stay in the file. Not part of the test run.
#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <poll.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "central/CentralServer.h"
#include "central/DemoDocuments.h"
#include "central/tools/DocumentosFirma.h"
#include "platform/Base64.h"
#include "server/CNUtils.h"
#include "server/RestConexaoTrelvano.h"

// environ is handed to posix_spawn, so the server process starts with this program's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Converts a steady_clock interval to fractional milliseconds, which is the unit of every timing
// recorded and printed here.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Opcoes {
  std::filesystem::path dataDir;
  std::filesystem::path central;
  int repeticoes = 20;
  // Seconds, not milliseconds: Mede multiplies it by 1000 before comparing it with the elapsed
  // time.
  double orcamento = 45;
  int documentos = 3000;
  // Seconds; Download checks it before each document, so a document already started still finishes
  // after the limit.
  double limiteDownload = 600;
  int instancias = 20;
  int porInstancia = 50;
  // Target note count for the large lists; DadosDaEmpresa turns it into the period start
  // inicioLista.
  int lista = 52000;
  int leiturasLista = 10;
  bool soListas = false;
  bool soDownload = false;
  // An empty value matches every name, because std::string::find of an empty string returns 0.
  std::string pedido;  // only the requests whose name holds it
};

// --- the stand-in ------------------------------------------------------------

struct Servidor {
  // -1 means no child is running; Encerra checks it and resets it, so stopping twice is harmless.
  pid_t pid = -1;
  // Stays 0 until the "listening on" line has been parsed; Inicia treats 0 as a failed start.
  int porta = 0;

  // Starts it and waits for "listening on"; the milliseconds it took, or -1.
  double Inicia(const std::filesystem::path& exe, const std::filesystem::path& dir) {
    // Port 0 lets the server pick a free port, which it then reports on stdout, so runs never
    // collide over a fixed port.
    std::vector<std::string> args = {exe.string(), "--data-dir", dir.string(), "--port", "0"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int saida[2];
    // The server's stdout is read through this pipe to learn the port. Its stderr goes to
    // medida-central.log in the data folder and is appended across starts.
    if (pipe(saida) != 0) return -1;
    const std::string log = (dir / "medida-central.log").string();
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], STDOUT_FILENO);
    // The child must not keep the read end open, or closing the write end here would not be the
    // only writer left.
    posix_spawn_file_actions_addclose(&acoes, saida[0]);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const auto inicio = Clock::now();
    // argv[0] is used as a path with no PATH search, so --central must name an existing file.
    int rc = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    // With the parent's write end closed, read returns 0 once the child exits, which ends the loop
    // below when the marker never appears.
    close(saida[1]);
    if (rc != 0) return -1;
    std::string texto;
    const std::string marca = "listening on https://127.0.0.1:";
    char buf[256];
    pollfd p{saida[0], POLLIN, 0};
    // The wait is one hour per read, so a slow start on a large file still counts as a start.
    while (poll(&p, 1, 3600 * 1000) > 0) {
      auto n = read(saida[0], buf, sizeof buf);
      if (n <= 0) break;
      texto.append(buf, static_cast<size_t>(n));
      auto at = texto.find(marca);
      if (at != std::string::npos && texto.find('\n', at) != std::string::npos) {
        porta = std::atoi(texto.c_str() + at + marca.size());
        break;
      }
    }
    // The start time ends at the marker line, not at the process launch.
    const double ms = Ms(Clock::now() - inicio);
    // What it prints from now on is not read: the pipe is kept open so that it never blocks.
    std::thread([fd = saida[0]] {
      char b[256];
      while (read(fd, b, sizeof b) > 0) {
      }
      // The thread owns the descriptor and closes it at EOF, which comes when the server process
      // exits.
      close(fd);
    }).detach();
    // Returns -1 for a failed spawn, a pipe that closed before the marker, or a port that parsed
    // as 0.
    return porta > 0 ? ms : -1;
  }

  // SIGTERM and the milliseconds until it ended.
  double Encerra() {
    // Sends SIGTERM and waits for the child to exit. The destructor calls this too, so the server
    // is stopped on every return or exception out of Medida.
    if (pid <= 0) return -1;
    const auto inicio = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    // Blocks with no timeout until the child is reaped. The time returned therefore includes all
    // of the server's shutdown work.
    waitpid(pid, &status, 0);
    pid = -1;
    return Ms(Clock::now() - inicio);
  }

  // Resident memory now and at its peak since the last reset, in MB.
  std::pair<double, double> Memoria() const {
    // The status file reports kB, and the divisions by 1024 give MB. Example: "VmRSS:   204800 kB"
    // gives 200. If the pid is not running the file does not open, and both values stay 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string linha;
    double rss = 0, pico = 0;
    while (std::getline(in, linha)) {
      // atof skips the whitespace after the 6-character label and stops at " kB".
      if (linha.rfind("VmRSS:", 0) == 0) rss = std::atof(linha.c_str() + 6) / 1024;
      if (linha.rfind("VmHWM:", 0) == 0) pico = std::atof(linha.c_str() + 6) / 1024;
    }
    return {rss, pico};
  }
  // Writing "5" to clear_refs resets the process's VmHWM, so the next Memoria peak counts only
  // from this point.
  void ZeraPico() const { std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5"; }

  // Stops the child on any path out of the scope that holds this object.
  ~Servidor() { Encerra(); }
};

// --- requests as the program sends them ------------------------------------

struct Resposta {
  long status = 0;
  std::string corpo;
  double ms = 0;
  // Taken from CURLINFO_APPCONNECT_TIME_T, which counts from the start of the transfer to the end
  // of the TLS handshake.
  double conexaoMs = 0;  // of which the connection and its TLS handshake
  // True only for a completed transfer with HTTP 200. Callers add their own checks on the body,
  // such as "ERRO" or "Sucess:".
  bool ok = false;
};

// libcurl write callback that appends each chunk to the std::string given as WRITEDATA. Returning
// size*n tells curl that every byte was taken.
size_t Junta(char* data, size_t size, size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(data, size * n);
  return size * n;
}

// Sends requests the way the program does: basic authentication, HTTPS verified against the data
// folder's CA file, and paths under /datasnap/rest/.
class Cliente {
 public:
  Cliente(int porta, std::filesystem::path ca) : base_("https://127.0.0.1:" + std::to_string(porta)), ca_(std::move(ca)) {}

  // Builds and frees its own easy handle on every call. Each request therefore opens a new
  // connection with a full TLS handshake, and concurrent threads never share a handle.
  Resposta Pede(const char* verbo, const std::string& caminho, const std::string* corpo = nullptr) const {
    Resposta r;
    CURL* c = curl_easy_init();
    const std::string url = base_ + "/datasnap/rest/" + EncodeRestPath(caminho);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Needed because requests run from several threads at once, where curl's signal-based timeouts
    // cannot be used.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERNAME, central::kDefaultUser);
    curl_easy_setopt(c, CURLOPT_PASSWORD, central::kDefaultPassword);
    curl_easy_setopt(c, CURLOPT_CAINFO, ca_.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 60000L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verbo);
    curl_slist* cabecalhos = nullptr;
    if (corpo) {
      cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/json");
      // An empty "Expect:" stops curl from sending Expect: 100-continue for large bodies, which
      // would add a round trip to the PUTs.
      cabecalhos = curl_slist_append(cabecalhos, "Expect:");
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);
      // Together with CUSTOMREQUEST this sends the JSON body with the given verb, PUT for Grava.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo->data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->size()));
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Junta);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.corpo);
    const auto inicio = Clock::now();
    const CURLcode rc = curl_easy_perform(c);
    r.ms = Ms(Clock::now() - inicio);
    // The status stays 0 when no response arrived, and that 0 is what gets printed before the curl
    // error text.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_off_t tls = 0;
    curl_easy_getinfo(c, CURLINFO_APPCONNECT_TIME_T, &tls);
    // The value is in microseconds, so dividing by 1000 gives milliseconds.
    r.conexaoMs = static_cast<double>(tls) / 1000;
    r.ok = rc == CURLE_OK && r.status == 200;
    // On a transport error the body is replaced by curl's message, which is what the failure
    // columns show.
    if (rc != CURLE_OK) r.corpo = curl_easy_strerror(rc);
    curl_slist_free_all(cabecalhos);
    curl_easy_cleanup(c);
    return r;
  }
  // A read is a GET whose last path segment is the SQL text, passed through
  // TCNUtils::adjustParameter and then EncodeRestPath in Pede.
  Resposta Le(const std::string& sql) const {
    return Pede("GET", "TDSViewTrelvano/Trelvano/" + TCNUtils::adjustParameter(sql));
  }
  // A write is a PUT of the record as JSON to the table's path. It counts as ok only if the body
  // holds "Sucess:" (spelled as the code checks it) besides HTTP 200.
  Resposta Grava(const std::string& tabela, const json& registro) const {
    const std::string corpo = registro.dump();
    Resposta r = Pede("PUT", "TDSViewTrelvano/Trelvano/" + tabela, &corpo);
    r.ok = r.ok && r.corpo.find("Sucess:") != std::string::npos;
    return r;
  }
  // Reads the next value of the named sequence; r receives the response so that the caller can
  // time and count it. Anything but an array whose first element has an ID gives -1 with r.ok set
  // to false.
  long long NovoId(const std::string& sequencia, Resposta& r) const {
    r = Le("SELECT NEXT VALUE FOR " + sequencia + " AS ID");
    if (!r.ok) return -1;
    try {
      return json::parse(r.corpo).at(0).at("ID").get<long long>();
    } catch (const std::exception&) {
      r.ok = false;
      return -1;
    }
  }

 private:
  std::string base_;
  std::string ca_;
};

// --- what is measured --------------------------------------------------------

struct Amostras {
  std::vector<double> ms;
  int falhas = 0;
  // -1 until a successful response has been parsed, and never merged by Junta.
  long long linhas = -1;
  std::string erro;

  // Appends the other samples and failures, but keeps the first non-empty error, so one printed
  // message stands for the merged group.
  void Junta(const Amostras& o) {
    ms.insert(ms.end(), o.ms.begin(), o.ms.end());
    falhas += o.falhas;
    if (erro.empty()) erro = o.erro;
  }
  // Nearest-rank percentile on a sorted copy. With 20 samples, p = 0.95 gives index round(0.95 ×
  // 19) = 18 (the 19th smallest) and p = 0.5 gives round(9.5) = 10. An empty set gives -1, which
  // Tempo prints as "-".
  double Percentil(double p) const {
    if (ms.empty()) return -1;
    auto v = ms;
    std::sort(v.begin(), v.end());
    // The min keeps p = 1.0 or rounding from indexing past the end.
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
  }
};

// Example: 3.456 prints as "3.5 ms", 245.6 as "246 ms" and 12345 as "12.3 s". Negative values
// print as "-".
std::string Tempo(double ms) {
  char t[32];
  if (ms < 0) return "-";
  if (ms < 10) std::snprintf(t, sizeof t, "%.1f ms", ms);
  else if (ms < 10000) std::snprintf(t, sizeof t, "%.0f ms", ms);
  else std::snprintf(t, sizeof t, "%.1f s", ms / 1000);
  return t;
}

// One table row: name, p50, p95, maximum, sample count, rows of the first good reply, and failures
// with the first 90 characters of the last error kept.
void Linha(const std::string& nome, const Amostras& a) {
  std::printf("  %-58s %9s %9s %9s %6zu %7s %s\n", nome.c_str(), Tempo(a.Percentil(0.5)).c_str(),
              Tempo(a.Percentil(0.95)).c_str(), Tempo(a.ms.empty() ? -1 : *std::max_element(a.ms.begin(), a.ms.end())).c_str(),
              a.ms.size(), a.linhas < 0 ? "" : std::to_string(a.linhas).c_str(),
              a.falhas ? (std::to_string(a.falhas) + " falha(s): " + a.erro.substr(0, 90)).c_str() : "");
  // Flushes each row so progress shows during a long run even when stdout is a pipe or file.
  std::fflush(stdout);
}

// A JSON array gives its element count, any other JSON gives 1, and text that is not JSON gives
// -1.
long long Linhas(const std::string& corpo) {
  try {
    auto j = json::parse(corpo);
    return j.is_array() ? static_cast<long long>(j.size()) : 1;
  } catch (const std::exception&) {
    return -1;
  }
}

// Repeats a request up to `repeticoes` times or the budget, whichever ends first.
Amostras Mede(const Opcoes& o, const std::function<Resposta()>& pedido) {
  // The first request always runs, even with a budget of 0. Example: with 20 repetitions, a 45 s
  // budget and 10 s per request, runs start at 0, 10, 20, 30 and 40 s, and the check at 50 s stops
  // the loop after 5 samples.
  Amostras a;
  const auto inicio = Clock::now();
  for (int i = 0; i < o.repeticoes && (i == 0 || Ms(Clock::now() - inicio) < o.orcamento * 1000); ++i) {
    Resposta r = pedido();
    a.ms.push_back(r.ms);
    // A 200 reply whose body starts with "ERRO" also counts as a failure. The last such error
    // replaces the earlier ones.
    if (!r.ok || r.corpo.rfind("ERRO", 0) == 0) {
      ++a.falhas;
      a.erro = std::to_string(r.status) + " " + r.corpo;
    } else if (a.linhas < 0) {
      a.linhas = Linhas(r.corpo);
    }
  }
  return a;
}

// --- the firm's data, read straight from the file ---------------------------

class Arquivo {
 public:
  // Opens the data folder's database read-only, beside the running server, to pick the companies
  // and their ids and later to check what the run wrote.
  explicit Arquivo(const std::filesystem::path& f) {
    sqlite3_open_v2(f.string().c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    // Reads wait up to 60 s while the server holds a write lock, instead of failing at once.
    sqlite3_busy_timeout(db_, 60000);
  }
  ~Arquivo() { sqlite3_close(db_); }
  // The first column of each row.
  std::vector<std::string> Coluna(const std::string& sql) const {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    // On a bad statement the error and the SQL go to stderr, and the caller gets an empty column.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::cerr << "central-medir-firma: " << sqlite3_errmsg(db_) << ": " << sql << std::endl;
      return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto t = sqlite3_column_text(st, 0);
      // A NULL value becomes "", so callers cannot tell NULL from an empty text.
      out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    return out;
  }
  // Returns the first row's first column, or "" when there are no rows. Callers build later SQL
  // from that text.
  std::string Um(const std::string& sql) const {
    auto v = Coluna(sql);
    return v.empty() ? std::string() : v[0];
  }

 private:
  sqlite3* db_ = nullptr;
};

// Formats a time as the dd.mm.yyyy local date the program writes into its queries.
std::string DataPrograma(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%d.%m.%Y", &tm);
  return b;
}

// The values a company's requests name.
struct Empresa {
  // Kept as text because each value is dropped verbatim into SQL and request paths by Preenche and
  // MedeEmpresa.
  std::string id, cnpj, nfe, chave, numero, cte, nfse, saida, produto, nsu, chaveNsu, inicioLista;
  long long notas = 0;
  std::string de, ate, anoDe, hoje;  // the previous month, the last twelve months, today (dd.mm.yyyy)
};

// Reads one company's ids, keys and counts from the file and works out the dates its requests use,
// all relative to the current local time.
Empresa DadosDaEmpresa(const Arquivo& a, const std::string& id, int lista) {
  Empresa e;
  e.id = id;
  e.cnpj = a.Um("SELECT EMP_CNPJ FROM EMPRESA WHERE EMP_ID = " + id);
  std::time_t agora = std::time(nullptr);
  std::tm tm{};
  localtime_r(&agora, &tm);
  // Day 1 at noon, with DST left to mktime, keeps a daylight-saving shift from moving the time
  // onto another day.
  tm.tm_mday = 1;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  const std::time_t inicioMes = std::mktime(&tm);
  // In January tm_mon becomes -1, and mktime carries it to December of the previous year.
  tm.tm_mon -= 1;
  const std::time_t mesAnterior = std::mktime(&tm);
  e.de = DataPrograma(mesAnterior);
  // One day before the first of this month is the last day of the previous month, so de..ate spans
  // exactly that month.
  e.ate = DataPrograma(inicioMes - 86400);
  // The "last twelve months" start is a flat 365 days back from now.
  e.anoDe = DataPrograma(agora - 365 * 86400L);
  e.hoje = DataPrograma(agora);
  // The first choice is the oldest authorized received note from the last two months.
  const std::string desde = "NFE_FK_EMPRESA = " + id + " AND NFE_TIPO = 'N' AND NFE_DATA_EMISSAO >= date('now', '-2 months')";
  e.nfe = a.Um("SELECT NFE_ID FROM NFE WHERE " + desde + " AND NFE_SITUACAO = 'A' ORDER BY NFE_ID LIMIT 1");
  if (e.nfe.empty())  // a small company: its latest note
    e.nfe = a.Um("SELECT MAX(NFE_ID) FROM NFE WHERE NFE_FK_EMPRESA = " + id + " AND NFE_TIPO = 'N'");
  e.chave = a.Um("SELECT NFE_CHAVE FROM NFE WHERE NFE_ID = " + e.nfe);
  e.numero = a.Um("SELECT NFE_NUMERO FROM NFE WHERE NFE_ID = " + e.nfe);
  e.cte = a.Um("SELECT NFE_ID FROM NFE WHERE NFE_FK_EMPRESA = " + id + " AND NFE_TIPO = 'C' ORDER BY NFE_ID DESC LIMIT 1");
  e.nfse = a.Um("SELECT NFSTM_ID FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + id + " ORDER BY NFSTM_ID DESC LIMIT 1");
  e.saida = a.Um("SELECT NFSAIDA_ID FROM NF_SAIDA WHERE NFSAIDA_FK_EMPRESA = " + id + " ORDER BY NFSAIDA_ID DESC LIMIT 1");
  e.produto = a.Um("SELECT PROD_ID FROM PRODUTOS WHERE PROD_FK_EMPRESA = " + id + " ORDER BY PROD_ID LIMIT 1");
  e.nsu = a.Um("SELECT CAST(CONFIG_ULT_NSU AS INTEGER) FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + id);
  e.chaveNsu = e.chave;
  // An empty result makes atoll return 0.
  e.notas = std::atoll(a.Um("SELECT COUNT(*) FROM NFE WHERE NFE_FK_EMPRESA = " + id + " AND NFE_TIPO = 'N'").c_str());
  // The start of the period whose list holds about `lista` notes.
  e.inicioLista = a.Um("SELECT NFE_DATA_EMISSAO FROM NFE WHERE NFE_FK_EMPRESA = " + id +
                       " AND NFE_TIPO = 'N' ORDER BY NFE_DATA_EMISSAO DESC LIMIT 1 OFFSET " +
                       std::to_string(std::max<long long>(0, std::min<long long>(lista, e.notas) - 1)));
  // OFFSET min(lista, notas) - 1 picks the note at that rank in newest-first order, so the period
  // from it to today covers about lista notes. Example: lista 52000 with 80000 notes gives OFFSET
  // 51999, and 100 notes gives OFFSET 99, the oldest. A stored "yyyy-mm-dd..." value is then
  // rewritten as dd.mm.yyyy.
  if (e.inicioLista.size() >= 10)
    e.inicioLista = e.inicioLista.substr(8, 2) + "." + e.inicioLista.substr(5, 2) + "." + e.inicioLista.substr(0, 4);
  return e;
}

// The search resumes after the inserted text, so a replacement that contains the marker is not
// expanded again.
void Troca(std::string& s, const std::string& de, const std::string& para) {
  for (size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
}

// Every {NAME} marker in the template becomes the company's value. Markers not in this table are
// left as they are.
std::string Preenche(std::string sql, const Empresa& e) {
  const std::pair<const char*, const std::string*> marcas[] = {
      {"{EMP}", &e.id},       {"{DE}", &e.de},         {"{ATE}", &e.ate},       {"{ANO}", &e.anoDe},
      {"{NFE}", &e.nfe},      {"{CHAVE}", &e.chave},   {"{NUMERO}", &e.numero}, {"{CTE}", &e.cte},
      {"{NFSE}", &e.nfse},    {"{SAIDA}", &e.saida},   {"{PRODUTO}", &e.produto}, {"{NSU}", &e.nsu},
      {"{LISTA}", &e.inicioLista}, {"{HOJE}", &e.hoje}};
  for (const auto& [m, v] : marcas) Troca(sql, m, *v);
  return sql;
}

// The management window's list of received NF-e (its select, then the filter).
const std::string kListaNFe =
    "SELECT N.*, '0' AS selecionar, CAT_DESCRICAO,      CASE       WHEN N.NFE_SITUACAO = 'A' THEN 'Autorizada'     "
    "WHEN N.NFE_SITUACAO = 'C' THEN 'Cancelada'     WHEN N.NFE_SITUACAO = 'D' THEN 'Denegada'     END AS NFSITUACAO, "
    "     CASE         WHEN N.NFE_SIT_MANIFESTO = 'S'  THEN 'Não Manifestada'     WHEN N.NFE_SIT_MANIFESTO = 'C'  THEN "
    "'Ciência Operação'     WHEN N.NFE_SIT_MANIFESTO = 'D'  THEN 'Desconhecimento'     WHEN N.NFE_SIT_MANIFESTO = 'N'  "
    "THEN 'Operação não Realizada'     WHEN N.NFE_SIT_MANIFESTO = 'F'  THEN 'Confirmada'     END AS NFATUAL,        "
    "(SELECT STRING_AGG(PC_NUMERO,'-')       FROM PED_COMPRA_REL       INNER JOIN PED_COMPRA_PRODUTO PP "
    "ON(PP.PCPROD_ID = PCREL_FK_PCPROD)        INNER JOIN PED_COMPRA ON(PC_ID = PP.PCPROD_FK_PC AND PC_FK_EMPRESA = "
    "NFE_FK_EMPRESA)        INNER JOIN NFE_PROD N ON(N.NFPROD_ID = PCREL_FK_NFEPROD)        WHERE NFPROD_FK_NFE = "
    "NFE_ID) AS PC,      (SELECT TOP (1) COUNT(C.NFPRODCC_ID)       FROM NFE_PROD PR        LEFT OUTER JOIN "
    "NFE_PROD_CENTRO_CUSTO C ON(C.NFPRODCC_FK_NFPROD = PR.NFPROD_ID)        WHERE PR.NFPROD_FK_NFE = N.NFE_ID) AS "
    "CENTROCUSTO,      (select count(PU.NFPROD_ID)       from NFE_PROD PU       where PU.NFPROD_FK_NFE = N.NFE_ID and "
    "PU.NFPROD_FK_TIPO_ITEM IS NULL) as TIPOITEM FROM dbo.NFE N LEFT OUTER JOIN CATEGORIA ON(CAT_ID = "
    "NFE_FK_CATEGORIA) WHERE N.NFE_TIPO = 'N' AND N.NFE_FK_EMPRESA = {EMP} AND ";
// Appended after kListaNFe's trailing "AND ". The dates are the dd.mm.yyyy values of Empresa.
const std::string kPeriodo = "NFE_DATA_EMISSAO BETWEEN '{DE} 00:00:00' AND '{ATE} 23:59:59' ";
// The same item subquery as kListaNFe's TIPOITEM column, used as a filter.
const std::string kItensSemTipo =
    "(select count(PU.NFPROD_ID)       from NFE_PROD PU       where PU.NFPROD_FK_NFE = N.NFE_ID and "
    "PU.NFPROD_FK_TIPO_ITEM IS NULL) > 0 ";

// nome is both the printed label and the text --pedido is matched against.
struct Pedido {
  const char* nome;
  std::string sql;
};

const std::vector<Pedido>& Leituras() {
  // Built once on first use. Index 0 (the window's default month page) and index 3 (by number) are
  // used by MedeEmpresa's report and by the instances' searches, so reordering changes what those
  // measure.
  static const std::vector<Pedido> kLeituras = {
      {"NF-e: página do mês, padrão da janela",
       kListaNFe + kPeriodo + "AND  (N.NFE_SIT_MANIFESTO = 'S' OR N.NFE_SIT_MANIFESTO = 'C') AND  N.NFE_SITUACAO = 'A' "
                              "ORDER BY NFE_DATA_EMISSAO"},
      {"NF-e: página do mês, todos os manifestos", kListaNFe + kPeriodo + "ORDER BY NFE_DATA_EMISSAO"},
      {"NF-e: página do mês, itens sem tipo", kListaNFe + kPeriodo + "AND " + kItensSemTipo + " ORDER BY NFE_NUMERO"},
      {"NF-e: por número (sem período)",
       kListaNFe + "NFE_NUMERO LIKE '%{NUMERO}%'  AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_NUMERO"},
      {"NF-e: canceladas nos últimos 12 meses",
       kListaNFe + "NFE_DATA_EMISSAO BETWEEN '{ANO} 00:00:00' AND '{ATE} 23:59:59' AND  N.NFE_SITUACAO = 'C' ORDER BY "
                   "NFE_DATA_EMISSAO"},
      {"NF-e: por data de confirmação (mês)",
       kListaNFe + " NFE_ID IN (SELECT E.NFE_EVENTOS_FK_NFE             FROM dbo.NFE_EVENTOS E             WHERE       "
                   "       E.NFE_EVENTOS_FK_NFE = NFE_ID AND              E.NFE_EVENTOS_FK_TP_EVENTO = 184 AND        "
                   "      E.NFE_EVENTOS_DATA_HORA BETWEEN '{DE} 00:00:00' AND '{ATE} 23:59:59'\t\t\t\t\t\t)    AND  "
                   "N.NFE_SIT_MANIFESTO = 'F' AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_DATA_EMISSAO"},
      {"NF-e: por data de download (mês)",
       kListaNFe + "NFE_DATA_CADASTRO BETWEEN '{DE} 00:00:00' AND '{ATE} 23:59:59' ORDER BY NFE_CHAVE"},
      {"CT-e: página do mês",
       "SELECT N.*, '0' AS selecionar,      CASE       WHEN N.NFE_SITUACAO = 'A' THEN 'Autorizado'     WHEN "
       "N.NFE_SITUACAO = 'C' THEN 'Cancelado'     WHEN N.NFE_SITUACAO = 'D' THEN 'Denegado'     END AS NFSITUACAO,    "
       "  CASE         WHEN N.NFE_SIT_MANIFESTO = 'S'  THEN 'Não Manifestada'     WHEN N.NFE_SIT_MANIFESTO = 'A'  THEN "
       "'Desacordo CT-e'     WHEN N.NFE_SIT_MANIFESTO = 'M'  THEN 'Confirmado CT-e Pelm'     END AS NFATUAL ,       "
       "P.CPGTO_CODIGO,P.CPGTO_DESCRICAO FROM dbo.NFE N LEFT OUTER JOIN dbo.CON_PAGTO P ON(P.CPGTO_ID = "
       "NFE_FK_CONDPGTO) WHERE N.NFE_TIPO = 'C' AND N.NFE_FK_EMPRESA = {EMP} AND NFE_DATA_EMISSAO BETWEEN '{DE} "
       "00:00:00' AND '{ATE} 23:59:59' ORDER BY NFE_DATA_EMISSAO"},
      {"NFS-e tomadas: página do mês",
       "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = {EMP} AND NFSTM_DATA_EMISSAO BETWEEN '{DE} 00:00:00' AND "
       "'{ATE} 23:59:59' ORDER BY  NFSTM_NUMERO"},
      {"NF-e emitidas: página do mês",
       "SELECT SD.*, '0' AS seleciona FROM dbo.NF_SAIDA SD WHERE SD.NFSAIDA_FK_EMPRESA = {EMP} AND "
       "NFSAIDA_DATA_EMISSAO BETWEEN '{DE} 00:00:00' AND '{ATE} 23:59:59' ORDER BY NFSAIDA_DATA_EMISSAO ASC"},
      {"CT-e emitidos: página do mês",
       "SELECT C.* FROM dbo.CT_SAIDA C WHERE C.CTESAIDA_FK_EMPRESA = {EMP} AND CTESAIDA_DATA_HORA_EMISSAO BETWEEN "
       "'{DE} 00:00:00' AND '{ATE} 23:59:59' ORDER BY CTESAIDA_DATA_HORA_EMISSAO"},
      {"Itens de uma NF-e",
       "SELECT NP.*, P.PROD_CODIGO,P.PROD_DESCRICAO,T.TP_DESCRICAO, '0' AS selecionar, CASE WHEN P.PROD_CODIGO <> '' "
       "THEN P.PROD_CODIGO + '  |  '+ P.PROD_DESCRICAO ELSE 'PRODUTO NÃO RELACIONADO' END AS PRODUTOINTERNO, "
       "(NFPROD_NUM_PED + ' - '+NFPROD_NUM_ITEM_PED)AS INFOPEDIDO, (SELECT COUNT(R.PCREL_ID) FROM PED_COMPRA_REL R "
       "WHERE R.PCREL_FK_NFEPROD = NP.NFPROD_ID) AS TOTALPEDIDO FROM NFE INNER JOIN NFE_PROD NP ON (NP.NFPROD_FK_NFE "
       "= NFE.NFE_ID) LEFT OUTER JOIN dbo.PRODUTOS P ON(P.PROD_ID = NP.NFPROD_FK_PRODUTO AND P.PROD_FK_EMPRESA = "
       "NFE.NFE_FK_EMPRESA) LEFT OUTER JOIN dbo.TIPO_ITEM T ON(T.TP_ID = NP.NFPROD_FK_TIPO_ITEM) WHERE NFE.NFE_ID = "
       "{NFE} AND NFE.NFE_FK_EMPRESA =  {EMP} ORDER BY NP.NFPROD_ID"},
      {"Eventos de uma NF-e",
       "SELECT   E.NFE_DATA_CADASTRO , E.NFE_FK_USUARIO , E.NFE_EVENTOS_JUSTIFICATIVA ,   E.NFE_EVENTOS_INTEGRADO , "
       "E.NFE_EVENTOS_ID , E.NFE_EVENTOS_FK_TP_EVENTO , E.NFE_EVENTOS_FK_NFE ,   E.NFE_EVENTOS_DATA_HORA AS "
       "DATAEVENTO,   T.TPE_CODIGO, T.TPE_DESCRICAO FROM dbo.NFE_EVENTOS E INNER JOIN dbo.TIPO_EVENTOS T ON(T.TPE_ID "
       "= E.NFE_EVENTOS_FK_TP_EVENTO) WHERE E.NFE_EVENTOS_FK_NFE = {NFE} ORDER BY E.NFE_EVENTOS_DATA_HORA DESC "},
      {"XML de uma NF-e (exportação)",
       "SELECT IXML.NFEXML_ID,IXML.NFEXML_ARQUIVO FROM dbo.NFE_XML IXML WHERE IXML.NFEXML_TP_ARQUIVO = '1' AND "
       "IXML.NFEXML_FK_NFE = {NFE}"},
      {"Produtos da empresa",
       "SELECT P.*,TP_DESCRICAO,COALESCE(TP_ID,-1)AS TipoItem FROM dbo.PRODUTOS P LEFT OUTER JOIN dbo.TIPO_ITEM T "
       "ON(T.TP_ID = P.PROD_FK_TIPO_ITEM) WHERE P.PROD_FK_EMPRESA = {EMP} ORDER BY P.PROD_CODIGO "},
      {"Fornecedores de um produto",
       "SELECT R.RELPF_COD_PRODUTO,R.RELPF_DESCRICAO_PRODUTO,F.FORNEC_CNPJ,F.FORNEC_RAZAO,F.FORNEC_ID FROM "
       "dbo.RELACAO_PROD_FORNEC R INNER JOIN dbo.FORNECEDOR F ON(F.FORNEC_ID = R.RELPF_FK_FORNECEDOR) WHERE "
       "R.RELPF_FK_PRODUTO = {PRODUTO} AND R.RELPF_FK_EMPRESA = {EMP}"},
      {"Centros de custo ativos",
       "SELECT C.* FROM dbo.CENTRO_CUSTO C WHERE CC_SITUACAO = 'A' AND C.CC_FK_EMPRESA = {EMP} ORDER BY "
       "C.CC_DESCRICAO "},
      {"Relação de itens: sem produto desde 12 meses",
       "SELECT    NFE.NFE_ID,NFE.NFE_NUMERO,NP.NFPROD_DESCPROD_EMIT,    NP.NFPROD_CODPROD_EMIT,NFE.NFE_DATA_CADASTRO,"
       "NP.NFPROD_FK_TIPO_ITEM,    P.PROD_CODIGO,P.PROD_DESCRICAO, NFE.NFE_RAZAO_EMIT,NFE.NFE_CNPJ_EMIT,    "
       "NP.NFPROD_FK_PRODUTO, NP.NFPROD_NCM, T.TP_DESCRICAO, P.PROD_ID, NP.NFPROD_ID   FROM NFE  LEFT OUTER JOIN "
       "NFE_PROD NP ON(NP.NFPROD_FK_NFE = NFE.NFE_ID)  LEFT OUTER JOIN PRODUTOS P ON(P.PROD_ID = "
       "NP.NFPROD_FK_PRODUTO)  LEFT OUTER JOIN TIPO_ITEM T ON(T.TP_ID = P.PROD_FK_TIPO_ITEM)  WHERE "
       "NFE.NFE_FK_EMPRESA = {EMP} AND NP.NFPROD_FK_PRODUTO IS NULL  AND NFE.NFE_SITUACAO = 'A'  AND NFE.NFE_TIPO = "
       "'N' AND NFE.NFE_DATA_CADASTRO >= '{ANO}' ORDER BY NFE.NFE_NUMERO, NP.NFPROD_CODPROD_EMIT "},
      {"Download: NSU já registrado (ExisteNSU)",
       "SELECT * FROM dbo.CONFIGURACAO_NSU WHERE CONFIG_NSU_NUMERO = '{NSU}' AND CONFIG_NSU_FK_EMP = {EMP} AND "
       "CONFIG_NSU_CHAVE = '{CHAVE}'"},
      {"Download: nota na fila (ExisteNotaProcessamento)",
       "SELECT N.NFPROC_CHAVE,N.NFPROC_ID,N.NFPROC_TIPO,NFPROC_REGISTRO_PROCESSADO,NFPROC_SITUACAO_MANIFESTO FROM "
       "dbo.NFE_PROCESSAMENTO N WHERE ((N.NFPROC_REGISTRO_PROCESSADO = 'N') OR (N.NFPROC_REGISTRO_PROCESSADO = 'P') OR "
       "(N.NFPROC_REGISTRO_PROCESSADO = 'F')) AND N.NFPROC_TIPO = 'N' AND N.NFPROC_FK_EMPRESA = {EMP} AND "
       "N.NFPROC_CHAVE = '{CHAVE}'"},
      {"Download: nota gravada (VerificaNFeGravada)",
       "SELECT NFE_ID FROM dbo.NFE  INNER JOIN dbo.NFE_XML XML ON(XML.NFEXML_FK_NFE = NFE_ID AND "
       "XML.NFEXML_TP_ARQUIVO IN('1','2')) WHERE NFE.NFE_FK_EMPRESA = {EMP} AND NFE.NFE_CHAVE = '{CHAVE}'"},
      {"Download: lista de pendentes (ListaProcessamento)",
       "SELECT N.NFPROC_ID,N.NFPROC_SITUACAO_MANIFESTO,N.NFPROC_CHAVE,N.NFPROC_TIPO,N.NFPROD_COD_EVENTO,"
       "N.NFPROC_RAZAO_EMIT FROM dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_REGISTRO_PROCESSADO = 'P' AND "
       "N.NFPROC_FK_EMPRESA = {EMP} AND N.NFPROC_SITUACAO_NFE <> '3' ORDER BY N.NFPROC_DATA_HORA_GRAVACAO "},
      {"Login: empresas do usuário",
       "SELECT E.EMP_ID, E.EMP_RAZAO,E.EMP_CNPJ,E.EMP_SITUACAO, E.EMP_DATA_VENC_CERT,E.EMP_ID_GO, "
       "E.EMP_INSC_MUNICIPAL, M.MI_NOME, UF.UF_SIGLA, M.MI_ID, E.EMP_CERTIFICADO,E.EMP_SENHA_CERTIFICADO, "
       "E.EMP_NOME_ARQUIVO FROM dbo.USUARIO_EMPRESA UE INNER JOIN dbo.EMPRESA E ON(E.EMP_ID = USUEMP_FK_EMPRESA) "
       "INNER JOIN dbo.MUNICIPIOS_IBGE M ON(M.MI_ID = E.EMP_FK_CIDADE) INNER JOIN dbo.UF ON(UF.UF_ID = E.EMP_FK_UF) "
       "WHERE UE.USUEMP_FK_EMPRESA = {EMP}"},
      // The searches of the window without a period, and by the date of the
      // confirmation, with every situation (no filter of the situation).
      {"NF-e: por chave inteira (sem período)",
       kListaNFe + "NFE_CHAVE LIKE '%{CHAVE}%'  ORDER BY NFE_NUMERO"},
      {"NF-e: por número (sem período), todas as situações",
       kListaNFe + "NFE_NUMERO LIKE '%{NUMERO}%'  ORDER BY NFE_NUMERO"},
      {"NF-e: por data de confirmação (mês), todas as situações",
       kListaNFe + " NFE_ID IN (SELECT E.NFE_EVENTOS_FK_NFE             FROM dbo.NFE_EVENTOS E             WHERE       "
                   "       E.NFE_EVENTOS_FK_NFE = NFE_ID AND              E.NFE_EVENTOS_FK_TP_EVENTO = 184 AND        "
                   "      E.NFE_EVENTOS_DATA_HORA BETWEEN '{DE} 00:00:00' AND '{ATE} 23:59:59'\t\t\t\t\t\t)    AND  "
                   "N.NFE_SIT_MANIFESTO = 'F' ORDER BY NFE_DATA_EMISSAO"},
  };
  // The SQL is sent as written here, placeholders aside, the way the program sends it.
  return kLeituras;
}

// The six dashboard tiles. Each is requested with the company id appended, and the label printed
// is the part after '/'.
const char* const kPainel[] = {"TDSViewTrelvanoNFSemManifestar/TrelvanoNFSemManifestar",
                               "TDSViewTrelvanoUltConsulta/TrelvanoUltConsulta",
                               "TDSViewTrelvanoUltNFSaida/TrelvanoUltNFSaida",
                               "TDSViewTrelvanoNFEntradaMes/TrelvanoNFEntradaMes",
                               "TDSViewTrelvanoNFSaidaMes/TrelvanoNFSaidaMes",
                               "TDSViewTrelvanoCTeEntradaMes/TrelvanoCTeEntradaMes"};

// Prints a header, then one row per request that matches --pedido: the reads, each tile, the six
// tiles in turn, the pending-download tile, the four rendered documents and the month's simple
// report.
void MedeEmpresa(const Opcoes& o, const Cliente& c, const Empresa& e) {
  std::printf("\nEmpresa %s (%lld NF-e recebidas), mês %s a %s\n", e.id.c_str(), e.notas, e.de.c_str(), e.ate.c_str());
  std::printf("  %-58s %9s %9s %9s %6s %7s\n", "pedido", "p50", "p95", "máx", "vezes", "linhas");
  for (const auto& p : Leituras()) {
    // A request is skipped when its name does not contain --pedido. With no --pedido every request
    // runs.
    if (std::string(p.nome).find(o.pedido) == std::string::npos) continue;
    const std::string sql = Preenche(p.sql, e);
    Linha(p.nome, Mede(o, [&] { return c.Le(sql); }));
  }
  auto quer = [&](const std::string& nome) { return nome.find(o.pedido) != std::string::npos; };
  for (const char* v : kPainel) {
    // The tile name is the path after its '/', prefixed with "Painel: ".
    const std::string nome = std::string("Painel: ") + (std::strchr(v, '/') + 1);
    if (quer(nome)) Linha(nome, Mede(o, [&] { return c.Pede("GET", std::string(v) + "/" + e.id); }));
  }
  if (quer("Painel: os seis valores em sequência")) {
    // The six tiles one after the other, as the main window refreshes them.
    Amostras seis;
    // No time budget applies here: each sample is the sum of six request times, and their failures
    // are not counted.
    for (int i = 0; i < o.repeticoes; ++i) {
      double total = 0;
      for (const char* v : kPainel) total += c.Pede("GET", std::string(v) + "/" + e.id).ms;
      seis.ms.push_back(total);
    }
    Linha("Painel: os seis valores em sequência", seis);
  }
  if (quer("Painel: pendentes de download"))
    Linha("Painel: pendentes de download", Mede(o, [&] {
            return c.Pede("GET", "TDSViewTrelvanoDownloadPendente/TrelvanoDownloadPendente/" + e.id);
          }));
  // Each document uses the company's chosen note, CT-e, NFS-e or issued note id. The "MEDIDA"
  // segment is sent as it stands.
  const std::pair<const char*, std::string> documentos[] = {{"DANFE (getDanfe)", "TdmReport/getDanfe/" + e.nfe + "/MEDIDA"},
                                                           {"DACTE (getDacte)", "TdmReport/getDacte/" + e.cte + "/MEDIDA"},
                                                           {"DANFSE (getDanfse)", "TdmReport/getDanfse/" + e.nfse + "/MEDIDA"},
                                                           {"DANFE de NF-e emitida", "TdmReport/getDanfeSaida/" + e.saida + "/MEDIDA"}};
  for (const auto& [nome, caminho] : documentos)
    if (quer(nome)) Linha(nome, Mede(o, [&] { return c.Pede("GET", caminho); }));
  // The report reuses the first read's filled SQL as its selection, sent as a path segment after
  // adjustParameter, followed by the month's start and end.
  const std::string selecao = Preenche(Leituras()[0].sql, e);
  const std::string relatorio = "TdmReport/GetRelatorioSimples/" + e.id + "/MEDIDA/" + TCNUtils::adjustParameter(selecao) +
                                "/" + e.de + "/" + e.ate;
  if (quer("Relatório simples do mês (PDF)"))
    Linha("Relatório simples do mês (PDF)", Mede(o, [&] { return c.Pede("GET", relatorio); }));
}

// --- the download run --------------------------------------------------------

struct ResultadoDownload {
  // Keyed by request label, so the rows print in the map's alphabetical order rather than in
  // request order.
  std::map<std::string, Amostras> porPedido;
  // documentos counts attempted documents. naoGravados counts those where a request failed, and
  // falhas counts failed requests.
  int documentos = 0, naoGravados = 0, falhas = 0;
  double ms = 0;
  std::vector<std::string> chaves;  // of the documents queued
};

// One program instance's download of `quantos` new NF-e for the company: per
// document the eight requests the download window makes for a new note.
ResultadoDownload Download(const Cliente& c, const Empresa& e, int quantos, double limiteS, unsigned semente,
                           const std::function<void(int)>& entre = {}) {
  // Sends, per document, the eight requests of a new note in order, stopping that document at its
  // first failure. Only documents whose eight requests all succeed have their key kept.
  ResultadoDownload r;
  // The seed fixes the random emitters, numbers and keys, and a distinct seed per caller keeps
  // documents apart across threads and runs.
  std::mt19937_64 rng(semente);
  central::firma::Participante dest{e.cnpj, "EMPRESA " + e.id, "SP", "3550308", "SAO PAULO"};
  // Example: a last NSU of "500" with seed 7 gives 500 + 1000000 + 7 × 10000 = 1070500, so the
  // first document uses 1070501. Seeds a step apart start 10000 numbers apart.
  long long nsu = std::atoll(e.nsu.c_str()) + 1000000 + static_cast<long long>(semente % 100000) * 10000;
  const auto inicio = Clock::now();
  // Records one response under its label. A failure bumps both the label's and the run's counts
  // and returns false, which stops that document's chain.
  auto conta = [&](const char* pedido, const Resposta& x) {
    auto& a = r.porPedido[pedido];
    a.ms.push_back(x.ms);
    if (!x.ok || x.corpo.rfind("ERRO", 0) == 0) {
      ++a.falhas;
      ++r.falhas;
      a.erro = std::to_string(x.status) + " " + x.corpo;
      return false;
    }
    return true;
  };
  // The time limit is checked only before a document starts.
  for (int i = 0; i < quantos && Ms(Clock::now() - inicio) < limiteS * 1000; ++i) {
    // Optional hook called with the document index before its requests. The instances use it to
    // put searches between documents.
    if (entre) entre(i);
    central::firma::Nota n;
    // Eight random digits (10000000 to 99999998) plus "0001" go to CnpjComDigitos, so each
    // document gets a random emitter.
    n.emitente = {central::demo::CnpjComDigitos(std::to_string(10000000 + rng() % 89999999) + "0001"),
                  "FORNECEDOR NOVO LTDA", "SP", "3509502", "CAMPINAS"};
    n.destinatario = dest;
    n.numero = static_cast<int>(1 + rng() % 999999);
    n.codigoNumerico = static_cast<int>(10000000 + rng() % 89999999);
    // Issued one hour before now.
    n.emissao = std::time(nullptr) - 3600;
    n.protocolo = "135" + std::to_string(100000000000LL + static_cast<long long>(rng() % 899999999999LL));
    for (int k = 0; k < 4; ++k) n.itens.push_back({"X" + std::to_string(k), "ITEM NOVO", "73181500", "5102", 2, 10.5});
    const std::string chave = n.Chave();
    const std::string xml = central::firma::XmlNFe(n);
    ++nsu;
    ++r.documentos;
    // The checks against CONFIGURACAO_NSU, NFE_PROCESSAMENTO and NFE must only succeed; their rows
    // are not inspected.
    bool ok = conta("ExisteNSU", c.Le("SELECT * FROM dbo.CONFIGURACAO_NSU WHERE CONFIG_NSU_NUMERO = '" +
                                      std::to_string(nsu) + "' AND CONFIG_NSU_FK_EMP = " + e.id +
                                      " AND CONFIG_NSU_CHAVE = '" + chave + "'"));
    Resposta x;
    // NovoId runs only while the chain is ok, and x holds its response for the conta call on the
    // next line.
    long long idNsu = ok ? c.NovoId("GERA_ID_CONFIG_NSU", x) : -1;
    // A failed id read, or an id of -1 from an unparsed reply, ends the document before the PUT
    // that uses it.
    ok = ok && conta("GERA_ID_CONFIG_NSU", x) && idNsu > 0;
    ok = ok && conta("PUT CONFIGURACAO_NSU",
                     c.Grava("CONFIGURACAO_NSU", {{"CONFIG_NSU_ID", idNsu}, {"CONFIG_NSU_FK_EMP", std::stoll(e.id)},
                                                  {"CONFIG_NSU_DATA_CONSULTA", central::firma::DataBanco(std::time(nullptr))},
                                                  {"CONFIG_NSU_RETORNO", "1"}, {"CONFIG_NSU_NUMERO", nsu},
                                                  {"CONFIG_NSU_CHAVE", chave}}));
    ok = ok && conta("ExisteNotaProcessamento",
                     c.Le("SELECT N.NFPROC_CHAVE,N.NFPROC_ID,N.NFPROC_TIPO,NFPROC_REGISTRO_PROCESSADO,"
                          "NFPROC_SITUACAO_MANIFESTO FROM dbo.NFE_PROCESSAMENTO N WHERE ((N.NFPROC_REGISTRO_PROCESSADO = "
                          "'N') OR (N.NFPROC_REGISTRO_PROCESSADO = 'P') OR (N.NFPROC_REGISTRO_PROCESSADO = 'F')) AND "
                          "N.NFPROC_TIPO = 'N' AND N.NFPROC_FK_EMPRESA = " + e.id + " AND N.NFPROC_CHAVE = '" + chave + "'"));
    ok = ok && conta("VerificaNFeGravada",
                     c.Le("SELECT NFE_ID FROM dbo.NFE  INNER JOIN dbo.NFE_XML XML ON(XML.NFEXML_FK_NFE = NFE_ID AND "
                          "XML.NFEXML_TP_ARQUIVO IN('1','2')) WHERE NFE.NFE_FK_EMPRESA = " + e.id +
                          " AND NFE.NFE_CHAVE = '" + chave + "'"));
    ok = ok && conta("BuscaCodigoTipoEvento", c.Le("SELECT T.* FROM dbo.TIPO_EVENTOS T WHERE T.TPE_CODIGO = '210210'"));
    long long idFila = ok ? c.NovoId("GERA_ID_PROCESSAMENTO", x) : -1;
    ok = ok && conta("GERA_ID_PROCESSAMENTO", x) && idFila > 0;
    ok = ok && conta("PUT NFE_PROCESSAMENTO",
                     c.Grava("NFE_PROCESSAMENTO",
                             {{"NFPROC_ID", idFila}, {"NFPROC_FK_EMPRESA", std::stoll(e.id)}, {"NFPROC_CHAVE", chave},
                              {"NFPROC_TIPO", "N"}, {"NFPROC_SITUACAO_NFE", 1},
                              {"NFPROC_DATA_HORA_GRAVACAO", central::firma::DataBanco(std::time(nullptr))},
                              {"NFPROC_REGISTRO_PROCESSADO", "N"}, {"NFPROC_CNPJ_EMIT", n.emitente.cnpj},
                              {"NFPROC_RAZAO_EMIT", n.emitente.nome},
                              {"NFPROC_DATA_EVENTO", central::firma::DataBanco(n.emissao)},
                              {"NFPROC_SITUACAO_MANIFESTO", "C"}, {"NFPROC_XML", platform::EncodeBase64(xml)},
                              {"NFPROC_FK_USUARIO", 1}}));
    // The number of keys kept is what Enfileiradas later checks against the file.
    if (ok)
      r.chaves.push_back(chave);
    else
      ++r.naoGravados;  // the program keeps it for the next run
  }
  // The time covers the whole loop, including documents that failed.
  r.ms = Ms(Clock::now() - inicio);
  return r;
}

// How many of the keys are queued, and how many more than once.
std::pair<int, int> Enfileiradas(const Arquivo& a, const std::string& empresa, const std::vector<std::string>& chaves) {
  // Counts, per key, its rows in NFE_PROCESSAMENTO. A key with two rows counts once in uma and
  // once in repetidas, and a key with none counts in neither.
  int uma = 0, repetidas = 0;
  for (const auto& k : chaves) {
    const int n = std::atoi(a.Um("SELECT COUNT(*) FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + empresa +
                                 " AND NFPROC_CHAVE = '" + k + "'")
                                .c_str());
    if (n >= 1) ++uma;
    if (n > 1) ++repetidas;
  }
  return {uma, repetidas};
}

// Waits until the integration took every queued row; the seconds it took.
double AguardaIntegracao(const Arquivo& a, double limiteS) {
  // Polls every 200 ms until no INTEGRACAO_FILA row has situation 'P', or until the limit. It
  // returns the elapsed seconds, which equal the limit when the queue never emptied.
  const auto inicio = Clock::now();
  while (Ms(Clock::now() - inicio) < limiteS * 1000) {
    // COUNT(*) comes back as text, hence the comparison with "0".
    if (a.Um("SELECT COUNT(*) FROM INTEGRACAO_FILA WHERE INTF_SITUACAO = 'P'") == "0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return Ms(Clock::now() - inicio) / 1000;
}

// Prints the usage line to stderr. Callers exit with status 2 after it.
void Uso() {
  std::cerr << "uso: central-medir-firma --data-dir PASTA [--central EXE] [--repeticoes 20] [--orcamento 45] "
               "[--documentos 3000] [--limite-download 600] [--instancias 20] [--por-instancia 50] [--lista 52000] "
               "[--leituras-lista 10] [--so-listas] [--so-download] [--pedido TEXTO]\n";
}

// A list of about `o.lista` notes of the company read alone, then
// `o.leiturasLista` times at once: the time, the reply's size and the
// stand-in's resident memory (its peak reset before each).
void Listas(const Opcoes& o, const Servidor& s, const Cliente& c, const Empresa& e) {
  // Both lists cover inicioLista to today: the window's full NF-e query, and a plain select of the
  // table's columns.
  const std::pair<const char*, std::string> listas[] = {
      {"página de NF-e da janela", kListaNFe + "NFE_DATA_EMISSAO BETWEEN '{LISTA} 00:00:00' AND '{HOJE} 23:59:59' "
                                               "ORDER BY NFE_DATA_EMISSAO"},
      {"NF-e da empresa (colunas da tabela)",
       "SELECT N.* FROM dbo.NFE N WHERE N.NFE_TIPO = 'N' AND N.NFE_FK_EMPRESA = {EMP} AND NFE_DATA_EMISSAO BETWEEN "
       "'{LISTA} 00:00:00' AND '{HOJE} 23:59:59' ORDER BY NFE_DATA_EMISSAO"}};
  std::printf("\nListas grandes (empresa %s, de %s a %s)\n", e.id.c_str(), e.inicioLista.c_str(), e.hoje.c_str());
  for (const auto& [nome, modelo] : listas) {
    const std::string sql = Preenche(modelo, e);
    // The baseline is taken before the peak is reset, so the single read's increase is measured
    // against memory in use before it.
    const double base = s.Memoria().first;
    s.ZeraPico();
    Resposta uma = c.Le(sql);
    const auto [depois1, pico1] = s.Memoria();
    std::printf("  %s, uma leitura: %s, %lld linhas, %.1f MB; stand-in %.0f MB antes, pico %.0f MB (+%.0f MB)%s\n",
                nome, Tempo(uma.ms).c_str(), uma.ok ? Linhas(uma.corpo) : -1,
                static_cast<double>(uma.corpo.size()) / (1024 * 1024), base, pico1, pico1 - base,
                uma.ok ? "" : (" " + std::to_string(uma.status) + " " + uma.corpo.substr(0, 80)).c_str());
    (void)depois1;
    // Frees the single read's reply before the concurrent reads start.
    uma = Resposta();
    s.ZeraPico();
    // The peak is reset before the baseline is read, so pico counts only from the concurrent
    // reads.
    const double antes = s.Memoria().first;
    std::vector<std::thread> leitores;
    std::vector<Resposta> respostas(static_cast<size_t>(o.leiturasLista));
    // Each thread writes only its own slot of respostas, sized before any thread starts, so no
    // lock is needed.
    for (int i = 0; i < o.leiturasLista; ++i)
      leitores.emplace_back([&, i] { respostas[static_cast<size_t>(i)] = c.Le(sql); });
    for (auto& t : leitores) t.join();
    // Read after every thread has joined, so depois is the resident memory once all replies have
    // been sent.
    const auto [depois, pico] = s.Memoria();
    int ok = 0;
    double pior = 0;
    for (const auto& r : respostas) {
      ok += r.ok ? 1 : 0;
      pior = std::max(pior, r.ms);
    }
    std::printf("  %s, %d leituras ao mesmo tempo: %d com sucesso, a mais lenta em %s; stand-in %.0f MB antes, pico "
                "%.0f MB (+%.0f MB), depois %.0f MB\n",
                nome, o.leiturasLista, ok, Tempo(pior).c_str(), antes, pico, pico - antes, depois);
  }
}

// Runs the stages in order: start the server, time its first write, measure the largest and the
// median company, the large lists, one download run, concurrent instances, then stop, start again
// and stop. --pedido and --so-listas return early after their stage.
int Medida(const Opcoes& o) {
  // Called before any thread makes requests, as libcurl's global setup must be.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const auto arquivo = o.dataDir / "central.db";
  std::error_code ec;
  // The error_code keeps a missing file from throwing here. The load figure is the first field of
  // /proc/loadavg, the one-minute average.
  std::printf("Arquivo %s: %.2f GB; %u processadores; carga %.1f\n", arquivo.c_str(),
              static_cast<double>(std::filesystem::file_size(arquivo, ec)) / (1024.0 * 1024 * 1024),
              std::thread::hardware_concurrency(), [] {
                double v = 0;
                std::ifstream("/proc/loadavg") >> v;
                return v;
              }());
  // Declared before the client and the database, so its destructor stops the server on every
  // return below.
  Servidor s;
  const double partida = s.Inicia(o.central, o.dataDir);
  if (partida < 0) {
    std::cerr << "central-medir-firma: o stand-in não iniciou (veja " << (o.dataDir / "medida-central.log") << ")\n";
    return 1;
  }
  std::printf("Stand-in %s: em escuta em %s\n", o.central.c_str(), Tempo(partida).c_str());
  // The CA file is in the data folder's tls directory.
  Cliente c(s.porta, o.dataDir / "tls" / "ca.pem");
  Arquivo a(arquivo);
  {
    // The first write after the start.
    Resposta x;
    const auto t = Clock::now();
    // NEXT VALUE FOR consumes a sequence value, so this read serves as the first write after the
    // start.
    c.NovoId("GERA_ID_CONFIG_NSU", x);
    std::printf("Primeira escrita após a partida: %s (%s)\n", Tempo(Ms(Clock::now() - t)).c_str(),
                x.ok ? "ok" : x.corpo.substr(0, 80).c_str());
  }
  // Company ids ordered by received NF-e count, largest first, with ties broken by id.
  const auto porTamanho = a.Coluna("SELECT NFE_FK_EMPRESA FROM NFE WHERE NFE_TIPO = 'N' GROUP BY NFE_FK_EMPRESA ORDER BY "
                                   "COUNT(*) DESC, NFE_FK_EMPRESA");
  if (porTamanho.empty()) {
    std::cerr << "central-medir-firma: o arquivo não tem NF-e recebidas\n";
    return 1;
  }
  const Empresa maior = DadosDaEmpresa(a, porTamanho.front(), o.lista);
  // The median is the middle index. Example: 5 companies give index 2, and with one company the
  // median and the largest are the same.
  const Empresa mediana = DadosDaEmpresa(a, porTamanho[porTamanho.size() / 2], o.lista);
  if (!o.soListas && !o.soDownload) {
    MedeEmpresa(o, c, maior);
    MedeEmpresa(o, c, mediana);
  }
  // With --pedido only the per-company rows are wanted, so the server is stopped and the run ends
  // here.
  if (!o.pedido.empty()) {
    std::printf("\nParada: %s\n", Tempo(s.Encerra()).c_str());
    return 0;
  }

  // Large lists: alone, then several at once; the stand-in's memory.
  if (!o.soDownload) Listas(o, s, c, maior);
  // --so-listas ends after the large lists.
  if (o.soListas) {
    std::printf("\nParada: %s\n", Tempo(s.Encerra()).c_str());
    return 0;
  }

  // A download run of new documents by one program instance.
  const unsigned rodada = std::random_device()();  // new keys and NSU at every run on the same file
  {
    std::printf("\nDownload de %d documentos novos (empresa %s, 8 pedidos cada, uma instância)\n", o.documentos,
                maior.id.c_str());
    // What a request costs without the database's work: the client's new
    // connection, TLS and HTTP, a read of no table.
    Opcoes base = o;
    // A copy of the options, so that only this baseline repeats 200 times. It still stops at the
    // --orcamento budget.
    base.repeticoes = 200;
    Amostras conexao;
    // Each call also records the connection-and-TLS share of the same request into conexao.
    const auto minimo = Mede(base, [&] {
      Resposta r = c.Le("SELECT 1 AS X");
      conexao.ms.push_back(r.conexaoMs);
      return r;
    });
    Linha("base: pedido sem tabela (SELECT 1)", minimo);
    Linha("base: dos quais conexão e TLS do cliente", conexao);
    // Eight times the median of a request with no table gives the floor per document. Example: 5
    // ms gives 40 ms per document, at most 25 documents/s.
    std::printf("  base de 8 pedidos: %s por documento, no máximo %.0f documentos/s\n",
                Tempo(8 * minimo.Percentil(0.5)).c_str(), 1000 / (8 * minimo.Percentil(0.5)));
    // Uses the largest company and the run's random seed, so repeated runs on the same file queue
    // new keys and NSU numbers.
    auto r = Download(c, maior, o.documentos, o.limiteDownload, rodada);
    std::printf("  %d documentos em %s: %.1f documentos/s; %d pedidos falharam, %d documentos não gravados\n",
                r.documentos, Tempo(r.ms).c_str(), r.documentos / (r.ms / 1000), r.falhas, r.naoGravados);
    for (const auto& [pedido, amostras] : r.porPedido) Linha(pedido, amostras);
    // Waits up to 1800 s for the integration queue to drain before counting the queued keys.
    const double integracao = AguardaIntegracao(a, 1800);
    const auto [gravadas, repetidas] = Enfileiradas(a, maior.id, r.chaves);
    std::printf("  integração concluída %.1f s depois; %d de %zu na fila, %d repetidas\n", integracao, gravadas,
                r.chaves.size(), repetidas);
  }

  // Program instances at once: each its company's download, with two searches.
  {
    std::printf("\n%d instâncias ao mesmo tempo (%d documentos e 2 buscas cada)\n", o.instancias, o.porInstancia);
    std::vector<Empresa> empresas;
    // Companies are taken in size order and wrap around. Example: 20 instances over 7 companies
    // reuse companies, so two threads can queue documents for the same one.
    for (int i = 0; i < o.instancias; ++i)
      empresas.push_back(DadosDaEmpresa(a, porTamanho[static_cast<size_t>(i) % porTamanho.size()], o.lista));
    std::vector<ResultadoDownload> resultados(empresas.size());
    std::vector<Amostras> buscas(empresas.size());
    std::vector<std::thread> instancias;
    const auto inicio = Clock::now();
    for (size_t i = 0; i < empresas.size(); ++i)
      instancias.emplace_back([&, i] {
        const auto& e = empresas[i];
        auto busca = [&](const Pedido& p) {
          Resposta x = c.Le(Preenche(p.sql, e));
          buscas[i].ms.push_back(x.ms);
          if (!x.ok) {
            ++buscas[i].falhas;
            buscas[i].erro = std::to_string(x.status) + " " + x.corpo;
          }
        };
        // The seed rodada + 1 + i differs from the single run's and from every other instance's.
        resultados[i] = Download(c, e, o.porInstancia, o.limiteDownload, rodada + 1 + static_cast<unsigned>(i), [&](int k) {
          if (k == 0) busca(Leituras()[0]);
          // The month-page search runs before the first document and the by-number search before
          // the middle one. With --por-instancia 1 both run at k = 0, and a time limit hit before
          // the middle skips the second.
          if (k == o.porInstancia / 2) busca(Leituras()[3]);
        });
      });
    for (auto& t : instancias) t.join();
    // The throughput uses the wall time of all threads together, not the sum of their run times.
    const double ms = Ms(Clock::now() - inicio);
    ResultadoDownload total;
    Amostras todasBuscas;
    for (size_t i = 0; i < empresas.size(); ++i) {
      total.documentos += resultados[i].documentos;
      total.falhas += resultados[i].falhas;
      total.naoGravados += resultados[i].naoGravados;
      // Merges the per-label samples of every instance, so each label prints one row for all
      // instances.
      for (const auto& [pedido, amostras] : resultados[i].porPedido) total.porPedido[pedido].Junta(amostras);
      todasBuscas.Junta(buscas[i]);
    }
    // Waits for the integration only after all instances have joined, so its time covers their
    // combined queue.
    const double integracao = AguardaIntegracao(a, 1800);
    int gravadas = 0, repetidas = 0;
    size_t chaves = 0;
    for (size_t i = 0; i < empresas.size(); ++i) {
      auto [g, rep] = Enfileiradas(a, empresas[i].id, resultados[i].chaves);
      gravadas += g;
      repetidas += rep;
      chaves += resultados[i].chaves.size();
    }
    std::printf("  %d documentos em %s: %.1f documentos/s; %d pedidos falharam, %d documentos não gravados; "
                "%d de %zu na fila, %d repetidas; integração concluída %.1f s depois\n",
                total.documentos, Tempo(ms).c_str(), total.documentos / (ms / 1000), total.falhas, total.naoGravados,
                gravadas, chaves, repetidas, integracao);
    Linha("buscas (página do mês, por número)", todasBuscas);
    for (const auto& [pedido, amostras] : total.porPedido) Linha(pedido, amostras);
  }

  // Stop, start again on the file it left, and stop.
  const double parada = s.Encerra();
  // A new start may report a different port, hence the new client below.
  const double partida2 = s.Inicia(o.central, o.dataDir);
  Cliente c2(s.porta, o.dataDir / "tls" / "ca.pem");
  Resposta x;
  const auto t = Clock::now();
  // Times the first write after the restart the same way as after the first start.
  c2.NovoId("GERA_ID_CONFIG_NSU", x);
  const double escrita = Ms(Clock::now() - t);
  const double parada2 = s.Encerra();
  std::printf("\nParada: %s; nova partida: em escuta em %s, primeira escrita %s; parada: %s\n", Tempo(parada).c_str(),
              Tempo(partida2).c_str(), Tempo(escrita).c_str(), Tempo(parada2).c_str());
  return 0;
}

}  // namespace

// Parses the options, checks them and runs Medida. Usage errors exit with status 2; a failed start
// or an exception exits with status 1.
int main(int argc, char** argv) {
  Opcoes o;
  // The default server is trelvano-central in this executable's own folder, found through
  // /proc/self/exe.
  o.central = std::filesystem::canonical("/proc/self/exe").parent_path() / "trelvano-central";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and advances i past it. A missing value prints
    // the usage and exits with status 2.
    auto valor = [&]() -> std::string {
      if (i + 1 >= argc) {
        Uso();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data-dir") o.dataDir = valor();
    else if (a == "--central") o.central = valor();
    else if (a == "--repeticoes") o.repeticoes = std::atoi(valor().c_str());
    else if (a == "--orcamento") o.orcamento = std::atof(valor().c_str());
    else if (a == "--documentos") o.documentos = std::atoi(valor().c_str());
    else if (a == "--limite-download") o.limiteDownload = std::atof(valor().c_str());
    else if (a == "--instancias") o.instancias = std::atoi(valor().c_str());
    else if (a == "--por-instancia") o.porInstancia = std::atoi(valor().c_str());
    else if (a == "--lista") o.lista = std::atoi(valor().c_str());
    else if (a == "--leituras-lista") o.leiturasLista = std::atoi(valor().c_str());
    else if (a == "--so-listas") o.soListas = true;
    else if (a == "--so-download") o.soDownload = true;
    else if (a == "--pedido") o.pedido = valor();
    else {
      Uso();
      return 2;
    }
  }
  // A number that does not parse reads as 0 through atoi, so "--repeticoes x" is rejected here as
  // below 1.
  if (o.dataDir.empty() || o.repeticoes < 1 || o.instancias < 1 || o.porInstancia < 1) {
    Uso();
    return 2;
  }
  // Exceptions, such as a std::stoll of a non-numeric company id, end the run with a message and
  // status 1.
  try {
    return Medida(o);
  } catch (const std::exception& e) {
    std::cerr << "central-medir-firma: " << e.what() << std::endl;
    return 1;
  }
}
