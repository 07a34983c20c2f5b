#include "server/RestConexaoTrelvano.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/AppFolder.h"
#include "platform/Errors.h"
#include "platform/FalhaHttp.h"
#include "platform/HttpsClient.h"
#include "platform/IniFile.h"
#include "platform/MemTableJson.h"
#include "platform/ProgressoLeitura.h"
#include "platform/Text.h"

namespace {

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// Requests sent and connections opened by this process (see Contagem).
std::atomic<std::uint64_t> gPedidos{0};
std::atomic<std::uint64_t> gConexoes{0};

// The connections and TLS sessions of this thread's calls to the central
// server, kept from one call to the next: a call takes a kept-alive
// connection of its thread, or opens one resuming an earlier TLS session,
// instead of connecting and negotiating anew each time. Each thread keeps
// its own, so a connection is never used by two threads; every call still
// builds and frees its own request.
CURLSH* ConexoesDaThread() {
  struct Conexoes {
    CURLSH* share = nullptr;
    Conexoes() {
      InitCurl();
      share = curl_share_init();
      if (!share) return;
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    ~Conexoes() {
      if (share) curl_share_cleanup(share);
    }
  };
  thread_local Conexoes conexoes;
  return conexoes.share;
}

// A request body read by libcurl as it sends it. libcurl sends a request
// again on a new connection, unasked, when a kept-alive connection closed
// before any answer came; for a write the server may have done already, it
// may not: the body cannot be read from its start again, so the request
// fails as interrupted and its caller decides (TRestConexaoTrelvano::Reply).
struct Corpo {
  const std::string* texto = nullptr;
  std::size_t enviado = 0;

  static size_t Le(char* destino, size_t size, size_t n, void* eu) {
    auto* c = static_cast<Corpo*>(eu);
    const std::size_t k = std::min(size * n, c->texto->size() - c->enviado);
    std::memcpy(destino, c->texto->data() + c->enviado, k);
    c->enviado += k;
    return k;
  }
  static int SemVolta(void*, curl_off_t, int) { return CURL_SEEKFUNC_CANTSEEK; }
};

// The connection broke (closed or reset, cut during the handshake or the
// answer) rather than the server refusing the request or not answering in
// time: the request may or may not have been done, and the same request on
// a new connection may well go through.
bool ConexaoInterrompida(CURLcode rc, const char* textoCurl) {
  switch (rc) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_FAIL_REWIND:
      return true;
    case CURLE_SSL_CONNECT_ERROR:
      return !platform::VersaoTlsRecusada(textoCurl);
    default:
      return false;
  }
}

// Attempts of a read whose connection broke: reads are safe to repeat.
constexpr int kTentativasLeitura = 3;
// Requests a thread makes at once (Varios), and so the connections it keeps.
constexpr int kLeiturasSimultaneas = 8;
// Seconds a kept connection may have waited to carry a write: less than
// servers keep an idle connection (5 s and more; the stand-in's 5 s).
constexpr long kOciosaParaGravar = 4;

// The Portuguese text of a failed exchange (libcurl's own explanation is
// English): a refused server certificate says why it was refused, a
// handshake without a common TLS version says so.
std::string TextoDaFalha(CURLcode rc, const char* textoCurl, long verificacao) {
  if (rc == CURLE_PEER_FAILED_VERIFICATION)
    return platform::TextoCodigoFalha(
        platform::CodigoCertificadoRecusado(platform::ErroCadeiaDaFalha(textoCurl, verificacao)));
  if (rc == CURLE_SSL_CONNECT_ERROR && platform::VersaoTlsRecusada(textoCurl))
    return platform::TextoFalhaCurl(static_cast<int>(rc)) +
           ": o servidor recusou a versão do protocolo TLS ou ofereceu uma versão recusada (o programa usa "
           "TLS 1.2 ou TLS 1.3)";
  return platform::TextoFalhaCurl(static_cast<int>(rc));
}

// "host:port" of an address, for the failure texts.
std::string ServidorDoEndereco(const std::string& url) {
  std::string out = url;
  CURLU* u = curl_url();
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *host = nullptr, *port = nullptr;
    curl_url_get(u, CURLUPART_HOST, &host, 0);
    curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    if (host) out = std::string(host) + (port ? ":" + std::string(port) : std::string());
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return out;
}

// One request's objects: built by the constructor (preparing the call) and
// freed by the destructor (finishing it), whatever happened in between.
// Execute runs the request whole; a GET whose reply is read as it arrives
// is started by Inicia, read by Proximo and ended by Conclui.
class Requisicao {
 public:
  Requisicao() : curl_(curl_easy_init()) {}
  ~Requisicao() {
    if (multi_) {
      curl_multi_remove_handle(multi_, curl_);
      curl_multi_cleanup(multi_);
    }
    curl_slist_free_all(headers_);
    if (curl_) curl_easy_cleanup(curl_);
  }
  Requisicao(const Requisicao&) = delete;
  Requisicao& operator=(const Requisicao&) = delete;

  TRestConexaoTrelvano::Reply Execute(const TServerSettings& s, const std::string& url, const char* verb,
                                      const std::string* body) {
    if (!Configura(s, url, verb, body, nullptr)) return Desfecho(CURLE_FAILED_INIT);
    return Desfecho(curl_easy_perform(curl_));
  }

  // Sends the GET and waits for the first piece of the reply's body, or for
  // its end. `progresso` hears the wait until then.
  void Inicia(const TServerSettings& s, const std::string& url, const platform::TAoProgredirLeitura* progresso) {
    emFluxo_ = true;
    url_ = url;
    multi_ = curl_multi_init();
    if (!multi_ || !Configura(s, url, "GET", nullptr, progresso) || curl_multi_add_handle(multi_, curl_) != CURLM_OK) {
      fim_ = true;
      rc_ = CURLE_FAILED_INIT;
      return;
    }
    while (reply_.body.empty() && !fim_) Avanca();
  }
  // Whether the body is arriving with a status that is no failure: it is then read by Proximo.
  bool Recebendo() {
    if (reply_.body.empty()) return false;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply_.status);
    return reply_.status < 400;
  }
  // The reply's size, when the server gave it (0 otherwise).
  std::uint64_t Tamanho() const {
    curl_off_t n = -1;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &n);
    return n > 0 ? static_cast<std::uint64_t>(n) : 0;
  }
  // The next piece of the body into `bloco`; false at its end. A transfer
  // that failed raises EFalhaTransferencia.
  bool Proximo(std::string& bloco) {
    while (reply_.body.empty() && !fim_) Avanca();
    if (reply_.body.empty()) {
      if (rc_ != CURLE_OK) throw EFalhaTransferencia();
      return false;
    }
    bloco.clear();
    bloco.swap(reply_.body);  // the emptied piece's room takes the next one
    return true;
  }
  // Waits for the end and gives the outcome as Execute does; the body holds
  // what was not taken by Proximo.
  TRestConexaoTrelvano::Reply Conclui() {
    while (!fim_) Avanca();
    return Desfecho(rc_);
  }

  // The transfer has ended in a failure.
  bool Falhou() const { return fim_ && rc_ != CURLE_OK; }
  // ... because its connection broke.
  bool Interrompida() const { return Falhou() && ConexaoInterrompida(rc_, errbuf_); }

  class EFalhaTransferencia : public std::exception {};

  // A request made ready for a transfer of several at once (Varios): its
  // handle goes into the caller's multi handle, and Desfecho gives its
  // outcome once it is done.
  CURL* Prepara(const TServerSettings& s, const std::string& url, const char* verb, const std::string* body) {
    return Configura(s, url, verb, body, nullptr) ? curl_ : nullptr;
  }
  CURL* Handle() const { return curl_; }
  TRestConexaoTrelvano::Reply Desfecho(CURLcode rc) {
    TRestConexaoTrelvano::Reply r = std::move(reply_);
    if (!curl_) {
      r.error = "não foi possível criar o cliente HTTP";
      return r;
    }
    long conexoes = 0;
    curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &conexoes);
    ++gPedidos;
    gConexoes += static_cast<std::uint64_t>(conexoes < 0 ? 0 : conexoes);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.status);
    if (rc != CURLE_OK) {
      long verificacao = 0;
      curl_easy_getinfo(curl_, CURLINFO_SSL_VERIFYRESULT, &verificacao);
      r.interrompida = ConexaoInterrompida(rc, errbuf_);
      r.error = TextoDaFalha(rc, errbuf_, verificacao) + " (servidor " + ServidorDoEndereco(url_) + ")";
      return r;
    }
    if (r.status >= 400) {
      r.error = "HTTP " + std::to_string(r.status);
      return r;
    }
    r.ok = true;
    return r;
  }

 private:
  bool Configura(const TServerSettings& s, const std::string& url, const char* verb, const std::string* body,
                 const platform::TAoProgredirLeitura* progresso) {
    if (!curl_) return false;
    url_ = url;
    curl_easy_setopt(curl_, CURLOPT_SHARE, ConexoesDaThread());
    curl_easy_setopt(curl_, CURLOPT_MAXCONNECTS, static_cast<long>(kLeiturasSimultaneas));
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl_, CURLOPT_USERNAME, s.User.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, s.Password.c_str());
    // TLS 1.2 at least; TLS 1.3 when the server speaks it.
    curl_easy_setopt(curl_, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errbuf_);
    if (!s.CAFile.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, s.CAFile.c_str());
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, s.TimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, verb);
    // A write goes over a connection that was busy moments ago, or a new
    // one: one that waited longer may have been closed by the server in the
    // meantime, and a write cannot be sent again behind the caller's back.
    if (std::strcmp(verb, "GET") != 0) curl_easy_setopt(curl_, CURLOPT_MAXAGE_CONN, kOciosaParaGravar);
    if (body) {
      headers_ = curl_slist_append(headers_, "Content-Type: application/json");
      headers_ = curl_slist_append(headers_, "Expect:");  // send large records at once
      curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
      corpo_.texto = body;
      curl_easy_setopt(curl_, CURLOPT_POST, 1L);
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &Corpo::Le);
      curl_easy_setopt(curl_, CURLOPT_READDATA, &corpo_);
      curl_easy_setopt(curl_, CURLOPT_SEEKFUNCTION, &Corpo::SemVolta);
      curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, verb);
    } else if (std::string(verb) == "GET") {
      curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, nullptr);
    }
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_.body);
    if (progresso && *progresso) progresso_ = progresso;
    // A window's stop ("Parar") reaches the request through its thread.
    if (progresso_ || parada_) {
      curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Requisicao::Recebidos);
      curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
      curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    }
    return true;
  }

  // The reply's bytes so far (and its size when the server gave it); a
  // reply read as it arrives tells only the wait for its first byte, its
  // rows telling the rest.
  static int Recebidos(void* eu, curl_off_t total, curl_off_t recebidos, curl_off_t, curl_off_t) {
    auto* r = static_cast<Requisicao*>(eu);
    if (r->parada_ && r->parada_->load()) return 1;  // the transfer ends, aborted
    if (!r->progresso_ || (r->emFluxo_ && recebidos > 0)) return 0;
    platform::TProgressoLeitura p;
    p.Bytes = static_cast<std::uint64_t>(recebidos < 0 ? 0 : recebidos);
    p.Total = static_cast<std::uint64_t>(total < 0 ? 0 : total);
    (*r->progresso_)(p);
    return 0;
  }

  // One turn of the transfer: what arrived is in reply_.body, its end in fim_.
  void Avanca() {
    int ativas = 0;
    if (curl_multi_perform(multi_, &ativas) != CURLM_OK) {
      fim_ = true;
      rc_ = CURLE_FAILED_INIT;
      return;
    }
    if (ativas == 0) {
      int restantes = 0;
      CURLMsg* m = curl_multi_info_read(multi_, &restantes);
      rc_ = m && m->msg == CURLMSG_DONE ? m->data.result : CURLE_FAILED_INIT;
      fim_ = true;
      return;
    }
    if (reply_.body.empty()) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }

  CURL* curl_;
  CURLM* multi_ = nullptr;
  curl_slist* headers_ = nullptr;
  Corpo corpo_;
  char errbuf_[CURL_ERROR_SIZE] = {0};
  std::string url_;
  TRestConexaoTrelvano::Reply reply_;
  const platform::TAoProgredirLeitura* progresso_ = nullptr;
  const std::atomic<bool>* parada_ = platform::TParadaDaThread::Atual();
  bool emFluxo_ = false;
  bool fim_ = false;
  CURLcode rc_ = CURLE_OK;
};

// The name of a column, table or sequence in a server's text, from `de`:
// letters, digits and the marks of a qualified or quoted name; a full stop
// that ends the sentence is not part of it.
std::string NomeNoTexto(const std::string& texto, std::size_t de) {
  std::size_t fim = de;
  while (fim < texto.size() &&
         (std::isalnum(static_cast<unsigned char>(texto[fim])) ||
          (texto[fim] != '\0' && std::strchr("_.$#[]\"", texto[fim]) != nullptr)))
    ++fim;
  std::string nome = texto.substr(de, fim - de);
  while (!nome.empty() && nome.back() == '.') nome.pop_back();
  return nome;
}

// What a server of an earlier release answers to a statement or a record
// that names a column, table or sequence it does not have yet: SQLite's
// texts (the stand-in's engine: "no such column: R.X", "no such table: X",
// "table T has no column named X"), SQL Server's (the maker's server:
// "Invalid column name 'X'.", "Invalid object name 'dbo.X'.") and the
// stand-in's own refusals of a record's member ("campo inexistente na
// tabela T: X", "campo chave inexistente na tabela T: X", "tabela
// inexistente: T", "sequência inexistente: S"). The name it does not know;
// empty when the text is no such answer.
std::string NomeQueOServidorNaoConhece(const std::string& texto) {
  for (const char* marca : {"no such column: ", "no such table: ", "tabela inexistente: ", "sequência inexistente: "})
    if (const auto p = texto.find(marca); p != std::string::npos) return NomeNoTexto(texto, p + std::strlen(marca));
  for (const char* marca : {"Invalid column name '", "Invalid object name '"})
    if (const auto p = texto.find(marca); p != std::string::npos) {
      const auto de = p + std::strlen(marca), ate = texto.find('\'', de);
      if (ate != std::string::npos && ate > de) return texto.substr(de, ate - de);
    }
  // The table, then the column.
  if (const auto p = texto.find(" has no column named "); p != std::string::npos) {
    const auto tabela = texto.rfind("table ", p);
    const std::string coluna = NomeNoTexto(texto, p + std::strlen(" has no column named "));
    return tabela == std::string::npos ? coluna : NomeNoTexto(texto, tabela + 6) + "." + coluna;
  }
  if (const auto p = texto.find("inexistente na tabela "); p != std::string::npos) {
    const std::string tabela = NomeNoTexto(texto, p + std::strlen("inexistente na tabela "));
    const auto dois = texto.find(": ", p);
    return dois == std::string::npos ? tabela : tabela + "." + NomeNoTexto(texto, dois + 2);
  }
  return {};
}

// What the user reads when the server does not know `nome`, a name the
// program sends: that the server is older than the program (in place of
// its SQL text, which tells the user nothing), whichever read or write met
// it.
std::string ServidorAnterior(const std::string& nome) {
  return "o servidor central é de uma versão anterior à deste programa (não conhece " + nome +
         "): atualize o servidor central antes das estações.";
}

// Error text of a read: the server's explanation travels with the status.
std::string ReadError(const TRestConexaoTrelvano::Reply& r) {
  if (r.status < 400 || r.body.empty()) return r.error;
  const std::string nome = NomeQueOServidorNaoConhece(r.body);
  return r.error + ": " + (nome.empty() ? r.body : ServidorAnterior(nome));
}

// Failure text of a write: the server's text (which starts with "ERRO"),
// "\r" and why the request failed; only "\r" and why when no reply came.
std::string WriteError(const TRestConexaoTrelvano::Reply& r) {
  const std::string nome = r.status >= 400 ? NomeQueOServidorNaoConhece(r.body) : std::string();
  return (nome.empty() ? r.body : "ERRO: " + ServidorAnterior(nome)) + "\r" + r.error;
}

}  // namespace

std::string EncodeRestPath(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

TRestConexaoTrelvano::TRestConexaoTrelvano(const std::string& baseUrl)
    : settings_(TServerSettings::Load()) {
  baseUrl_ = settings_.RestRoot(getIniConexao()) + baseUrl;
}

TRestConexaoTrelvano::~TRestConexaoTrelvano() = default;

bool TRestConexaoTrelvano::getIniConexao() {
  try {
    const auto file = platform::AppFolder() / "TipoConexao.ini";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    platform::TMemIniFile ini(file);
    return ini.ReadString("CONEXAO", "IP", "FALSE") == "TRUE";
  } catch (...) {
    return false;
  }
}

std::string TRestConexaoTrelvano::Url(const std::string& resource) const {
  InitCurl();
  std::string url = baseUrl_;
  if (!resource.empty()) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    size_t skip = 0;
    while (skip < resource.size() && resource[skip] == '/') ++skip;
    url += "/" + EncodeRestPath(resource.substr(skip));
  }
  return url;
}

TRestConexaoTrelvano::Reply TRestConexaoTrelvano::Send(const char* verb, const std::string& resource,
                                                       const std::string* body) const {
  auto r = Envia(Url(resource), verb, body);
  interrompida_ = r.interrompida;
  return r;
}

// A read whose connection broke is sent again on a new one; a write is sent
// once (whether it may go again is its caller's to say).
TRestConexaoTrelvano::Reply TRestConexaoTrelvano::Envia(const std::string& url, const char* verb,
                                                        const std::string* body) const {
  const bool leitura = !body && std::strcmp(verb, "GET") == 0;
  for (int tentativa = 1;; ++tentativa) {
    Requisicao req;
    auto r = req.Execute(settings_, url, verb, body);
    if (r.ok || !r.interrompida || !leitura || tentativa >= kTentativasLeitura) return r;
  }
}

std::vector<TRestConexaoTrelvano::Reply> TRestConexaoTrelvano::Varios(const char* verb,
                                                                     const std::vector<std::string>& resources,
                                                                     const std::vector<std::string>* bodies) const {
  InitCurl();
  std::vector<Reply> respostas(resources.size());
  std::vector<std::unique_ptr<Requisicao>> pedidos;
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
  if (multi) {
    curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(kLeiturasSimultaneas));
    curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(kLeiturasSimultaneas));
  }
  std::vector<bool> feito(resources.size(), false);
  int emCurso = 0;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    pedidos.push_back(std::make_unique<Requisicao>());
    CURL* h = multi ? pedidos[i]->Prepara(settings_, Url(resources[i]), verb, bodies ? &(*bodies)[i] : nullptr)
                    : nullptr;
    if (h && curl_multi_add_handle(multi.get(), h) == CURLM_OK) {
      curl_easy_setopt(h, CURLOPT_PRIVATE, reinterpret_cast<char*>(i));
      ++emCurso;
    } else {
      respostas[i] = pedidos[i]->Desfecho(CURLE_FAILED_INIT);
      feito[i] = true;
    }
  }
  while (emCurso > 0) {
    int ativos = 0;
    if (curl_multi_perform(multi.get(), &ativos) != CURLM_OK) break;
    int restantes = 0;
    while (CURLMsg* m = curl_multi_info_read(multi.get(), &restantes)) {
      if (m->msg != CURLMSG_DONE) continue;
      char* privado = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &privado);
      const auto i = reinterpret_cast<std::size_t>(privado);
      const CURLcode rc = m->data.result;
      curl_multi_remove_handle(multi.get(), m->easy_handle);
      respostas[i] = pedidos[i]->Desfecho(rc);
      feito[i] = true;
      --emCurso;
    }
    if (emCurso > 0) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  const bool leitura = !bodies && std::strcmp(verb, "GET") == 0;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    if (!feito[i]) {
      curl_multi_remove_handle(multi.get(), pedidos[i]->Handle());
      respostas[i] = pedidos[i]->Desfecho(CURLE_FAILED_INIT);
    }
    // A read whose connection broke goes again, on its own.
    if (leitura && !respostas[i].ok && respostas[i].interrompida)
      respostas[i] = Envia(Url(resources[i]), "GET", nullptr);
  }
  return respostas;
}

std::vector<TRestConexaoTrelvano::Reply> TRestConexaoTrelvano::LeVarios(const std::vector<std::string>& resources) const {
  return Varios("GET", resources, nullptr);
}

std::vector<std::string> TRestConexaoTrelvano::putVarios(const std::vector<platform::TMemTable*>& registros,
                                                         const std::string& tableName) {
  std::vector<std::string> bodies, respostas(registros.size());
  std::vector<std::size_t> enviados;
  for (std::size_t i = 0; i < registros.size(); ++i) {
    try {
      bodies.push_back(platform::MemTableRecordToJson(*registros[i]));
      enviados.push_back(i);
    } catch (const std::exception& e) {
      respostas[i] = std::string("\r") + e.what();
    }
  }
  const auto r = Varios("PUT", std::vector<std::string>(bodies.size(), "/" + tableName), &bodies);
  for (std::size_t k = 0; k < enviados.size(); ++k) respostas[enviados[k]] = r[k].ok ? r[k].body : WriteError(r[k]);
  return respostas;
}

TRestConexaoTrelvano::TContagem TRestConexaoTrelvano::Contagem() { return {gPedidos.load(), gConexoes.load()}; }

std::string TRestConexaoTrelvano::get(platform::TMemTable& dataset, const std::string& sql) {
  auto r = Send("GET", "/" + sql, nullptr);
  if (!r.ok) return "ERRO. " + ReadError(r);
  try {
    platform::MemTableFromJson(dataset, r.body);
  } catch (const std::exception& e) {
    return "ERRO. " + std::string(e.what());
  }
  return std::move(r.body);
}

std::string TRestConexaoTrelvano::getLista(platform::TMemTable& dataset, const std::string& sql,
                                           const platform::TAoProgredirLeitura& progresso) {
  std::optional<Requisicao> req;
  for (int tentativa = 1;; ++tentativa) {
    req.emplace();
    req->Inicia(settings_, Url("/" + sql), &progresso);
    // A connection that broke before the reply began is taken again: nothing of it was read.
    if (req->Recebendo() || !req->Interrompida() || tentativa >= kTentativasLeitura) break;
  }
  if (!req->Recebendo()) {
    // Nothing arrived, or a refusal: the outcome says why, as a whole reply would.
    auto r = req->Conclui();
    interrompida_ = r.interrompida;
    if (!r.ok) return "ERRO. " + ReadError(r);
    try {
      platform::MemTableFromJson(dataset, r.body, progresso);
    } catch (const std::exception& e) {
      return "ERRO. " + std::string(e.what());
    }
    return {};
  }
  try {
    platform::MemTableFromJsonBlocks(
        dataset, [&req](std::string& bloco) { return req->Proximo(bloco); }, req->Tamanho(), progresso);
  } catch (const Requisicao::EFalhaTransferencia&) {
    return "ERRO. " + ReadError(req->Conclui());
  } catch (const std::exception& e) {
    // A reply cut short reads as a bad one: then the transfer's failure is
    // the cause. A bad reply still arriving is not waited for.
    if (req->Falhou()) return "ERRO. " + ReadError(req->Conclui());
    return "ERRO. " + std::string(e.what());
  }
  return {};
}

// Writes send the caller's current record; the reply ("Sucess: ..." or the
// server's error) is returned and the caller's table is left as it is.
std::string TRestConexaoTrelvano::Write(platform::TMemTable& dataset, const char* verb,
                                        const std::string& resource) const {
  std::string body;
  try {
    body = platform::MemTableRecordToJson(dataset);
  } catch (const std::exception& e) {
    return std::string("\r") + e.what();
  }
  auto r = Send(verb, resource, &body);
  if (!r.ok) return WriteError(r);
  return r.body;
}

std::string TRestConexaoTrelvano::put(platform::TMemTable& dataset, const std::string& tableName) {
  return Write(dataset, "PUT", "/" + tableName);
}

std::string TRestConexaoTrelvano::post(platform::TMemTable& dataset, const std::string& tableName,
                                       const std::string& KeyFieldName, const std::string& key) {
  return Write(dataset, "POST", "/" + tableName + "/" + KeyFieldName + "/" + key + "/");
}

std::string TRestConexaoTrelvano::post(platform::TMemTable& dataset, const std::string& tableName,
                                       const std::string& KeyFieldName1, const std::string& KeyFieldName2,
                                       const std::string& key1, const std::string& key2) {
  return Write(dataset, "POST",
               "/" + tableName + "/" + KeyFieldName1 + "/" + key1 + "/" + KeyFieldName2 + "/" + key2);
}

std::string TRestConexaoTrelvano::Delete(platform::TMemTable&, const std::string& tableName,
                                         const std::string& KeyFieldName, const std::string& key) {
  auto r = Send("DELETE", "/" + tableName + "/" + KeyFieldName + "/" + key, nullptr);
  if (!r.ok) return WriteError(r);
  return r.body;
}

std::string TRestConexaoTrelvano::deleteCategoria(const std::string& iEmpresa) {
  auto r = Send("GET", "/" + iEmpresa, nullptr);
  if (!r.ok) return WriteError(r);
  return r.body;
}

std::string TRestConexaoTrelvano::Plain(const std::string& resource) const {
  auto r = Send("GET", resource, nullptr);
  return r.ok ? r.body : std::string();
}

// A rendering the server refused or that never arrived raises with the
// server's own explanation when it sent one, so the user learns why.
std::string TRestConexaoTrelvano::Rendered(const std::string& resource) const {
  auto r = Send("GET", resource, nullptr);
  if (r.ok) return r.body;
  const std::string body = platform::Trim(r.body);
  throw EVORuException(body.empty() ? r.error : body);
}

std::string TRestConexaoTrelvano::getDanfe(const std::string& iKey, const std::string& iNomeArquivo) {
  return Rendered("/" + iKey + "/" + iNomeArquivo);
}

std::string TRestConexaoTrelvano::getDacte(const std::string& iKey, const std::string& iNomeArquivo) {
  return Rendered("/" + iKey + "/" + iNomeArquivo);
}

std::string TRestConexaoTrelvano::getDanfse(const std::string& iKey, const std::string& iNomeArquivo) {
  return Rendered("/" + iKey + "/" + iNomeArquivo);
}

std::string TRestConexaoTrelvano::getRelatorioConfirmadas(const std::string& idEmpresa,
                                                          const std::string& iNomeArquivo,
                                                          const std::string& iSelect, const std::string& iDE,
                                                          const std::string& iATE) {
  return Rendered("/" + idEmpresa + "/" + iNomeArquivo + "/" + iSelect + "/" + iDE + "/" + iATE);
}

std::string TRestConexaoTrelvano::getFileUpdate() { return Plain(std::string()); }

std::string TRestConexaoTrelvano::getArquivo(const std::string& url) const {
  InitCurl();
  auto r = Envia(url, "GET", nullptr);
  if (r.ok) return std::move(r.body);
  if (r.status >= 400)
    throw EVORuException("o servidor respondeu HTTP " + std::to_string(r.status) + " (servidor " +
                         ServidorDoEndereco(url) + ")");
  throw EVORuException(r.error);
}

// The first row's VALOR when it is not empty, else the whole reply.
std::string TRestConexaoTrelvano::ValueText(platform::TMemTable& dataset, const std::string& resource,
                                            bool& ok, std::string& error) const {
  ok = false;
  auto r = Send("GET", resource, nullptr);
  if (!r.ok) {
    error = ReadError(r);
    return {};
  }
  try {
    platform::MemTableFromJson(dataset, r.body);
    auto* valor = dataset.FindField("VALOR");
    if (!valor) {
      error = "a resposta não tem o campo VALOR";
      return {};
    }
    dataset.First();
    std::string v = dataset.RecordCount() > 0 ? valor->AsString() : std::string();
    ok = true;
    return v.empty() ? r.body : v;
  } catch (const std::exception& e) {
    error = e.what();
    return {};
  }
}

std::string TRestConexaoTrelvano::getUltimaConsulta(platform::TMemTable& dataset, const std::string& idEmpresa) {
  bool ok;
  std::string error;
  auto v = ValueText(dataset, "/" + idEmpresa, ok, error);
  return ok ? v : std::string();
}

std::string TRestConexaoTrelvano::getInfoPainelPrincipal(platform::TMemTable& dataset, const std::string& iKey) {
  bool ok;
  std::string error;
  auto v = ValueText(dataset, iKey, ok, error);
  if (!ok) throw EVORuException("[TRest][get] " + error);
  return v;
}
