#include "server/RestConexaoTrelvano.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>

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

  class EFalhaTransferencia : public std::exception {};

 private:
  bool Configura(const TServerSettings& s, const std::string& url, const char* verb, const std::string* body,
                 const platform::TAoProgredirLeitura* progresso) {
    if (!curl_) return false;
    url_ = url;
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
    if (body) {
      headers_ = curl_slist_append(headers_, "Content-Type: application/json");
      headers_ = curl_slist_append(headers_, "Expect:");  // send large records at once
      curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body->data());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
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

  // The outcome of a transfer that ended with `rc`.
  TRestConexaoTrelvano::Reply Desfecho(CURLcode rc) {
    TRestConexaoTrelvano::Reply r = std::move(reply_);
    if (!curl_) {
      r.error = "não foi possível criar o cliente HTTP";
      return r;
    }
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.status);
    if (rc != CURLE_OK) {
      long verificacao = 0;
      curl_easy_getinfo(curl_, CURLINFO_SSL_VERIFYRESULT, &verificacao);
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

  CURL* curl_;
  CURLM* multi_ = nullptr;
  curl_slist* headers_ = nullptr;
  char errbuf_[CURL_ERROR_SIZE] = {0};
  std::string url_;
  TRestConexaoTrelvano::Reply reply_;
  const platform::TAoProgredirLeitura* progresso_ = nullptr;
  const std::atomic<bool>* parada_ = platform::TParadaDaThread::Atual();
  bool emFluxo_ = false;
  bool fim_ = false;
  CURLcode rc_ = CURLE_OK;
};

// Error text of a read: the server's explanation travels with the status.
std::string ReadError(const TRestConexaoTrelvano::Reply& r) {
  if (r.status >= 400 && !r.body.empty()) return r.error + ": " + r.body;
  return r.error;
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
  Requisicao req;
  return req.Execute(settings_, Url(resource), verb, body);
}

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
  Requisicao req;
  req.Inicia(settings_, Url("/" + sql), &progresso);
  if (!req.Recebendo()) {
    // Nothing arrived, or a refusal: the outcome says why, as a whole reply would.
    auto r = req.Conclui();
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
        dataset, [&req](std::string& bloco) { return req.Proximo(bloco); }, req.Tamanho(), progresso);
  } catch (const Requisicao::EFalhaTransferencia&) {
    return "ERRO. " + ReadError(req.Conclui());
  } catch (const std::exception& e) {
    // A reply cut short reads as a bad one: then the transfer's failure is
    // the cause. A bad reply still arriving is not waited for.
    if (req.Falhou()) return "ERRO. " + ReadError(req.Conclui());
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
  if (!r.ok) return r.body + "\r" + r.error;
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
  if (!r.ok) return r.body + "\r" + r.error;
  return r.body;
}

std::string TRestConexaoTrelvano::deleteCategoria(const std::string& iEmpresa) {
  auto r = Send("GET", "/" + iEmpresa, nullptr);
  if (!r.ok) return r.body + "\r" + r.error;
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
  Requisicao req;
  auto r = req.Execute(settings_, url, "GET", nullptr);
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
