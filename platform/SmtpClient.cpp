#include "platform/SmtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// call_once makes the global set-up run only once, even when the first sends start on several
// threads at the same time.
void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// data points to the caller's message, which must outlive curl_easy_perform; offset counts the
// bytes already handed to libcurl.
struct Upload {
  const std::string* data;
  size_t offset = 0;
};

// libcurl calls this repeatedly. For a 100,000-byte message and a 65,536-byte buffer it returns
// 65,536, then 34,464, then 0, and the 0 ends the upload.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* userdata) {
  auto* up = static_cast<Upload*>(userdata);
  const size_t n = std::min(size * count, up->data->size() - up->offset);
  std::memcpy(buffer, up->data->data() + up->offset, n);
  up->offset += n;
  return n;
}

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::string Where(const SmtpSettings& s) { return s.host + ":" + std::to_string(s.port); }

// What the user reads for a failed send; libcurl's own English text never
// reaches the user.
std::string ErrorText(CURLcode code, long reply, const SmtpSettings& s) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Servidor de e-mail não encontrado: " + s.host + ".";
    case CURLE_COULDNT_CONNECT:
      return "Não foi possível conectar ao servidor de e-mail " + Where(s) + ".";
    case CURLE_OPERATION_TIMEDOUT:
      return "O servidor de e-mail " + Where(s) + " não respondeu a tempo.";
    case CURLE_USE_SSL_FAILED:
      return "O servidor de e-mail " + Where(s) +
             " não oferece conexão segura (STARTTLS); o e-mail não foi enviado para não expor a senha.";
    case CURLE_LOGIN_DENIED:
      return "O servidor de e-mail recusou o usuário ou a senha configurados.";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "O certificado do servidor de e-mail " + Where(s) + " não é confiável.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return "Falha ao estabelecer a conexão segura com o servidor de e-mail " + Where(s) + ".";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      // A reply of 400 or above is a 4xx or 5xx SMTP rejection, which is reported instead of a
      // dropped connection.
      if (reply >= 400)
        return "O servidor de e-mail recusou a mensagem (resposta " + std::to_string(reply) + ").";
      return "A conexão com o Provedor foi interrompida.\r\rVerifique se a Internet está ativa.";
    default:
      if (reply >= 400)
        return "O servidor de e-mail recusou a mensagem (resposta " + std::to_string(reply) + ").";
      return "Falha ao enviar o e-mail (código " + std::to_string(static_cast<int>(code)) + ").";
  }
}

}  // namespace

void SendSmtp(const SmtpSettings& settings, const std::string& sender, const std::vector<std::string>& recipients,
              const std::string& message) {
  if (settings.host.empty()) throw SmtpError("Servidor de e-mail não informado.");
  if (recipients.empty()) throw SmtpError("Nenhum destinatário informado para o e-mail.");
  InitCurl();
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) throw SmtpError("Não foi possível preparar o envio do e-mail.");

  const bool implicit = settings.security == SmtpSecurity::ImplicitTls;
  const std::string url =
      std::string(implicit ? "smtps://" : "smtp://") + settings.host + ":" + std::to_string(settings.port);
  std::unique_ptr<curl_slist, CurlFree> rcpt;
  for (const auto& r : recipients) {
    // The list head is released before reset: otherwise reset would free the list that
    // curl_slist_append just extended and returned. If the append fails, rcpt still owns the old
    // list and frees it when the exception is thrown.
    curl_slist* l = curl_slist_append(rcpt.get(), ("<" + r + ">").c_str());
    if (!l) throw SmtpError("Não foi possível preparar o envio do e-mail.");
    rcpt.release();
    rcpt.reset(l);
  }
  const std::string from = "<" + sender + ">";
  Upload up{&message};
  // The millisecond time-out is rounded up to whole seconds with a minimum of one: 2500 gives 3,
  // and 0 gives 1.
  const long seconds = std::max(1L, (settings.timeoutMs + 999) / 1000);

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Stops libcurl from using signals for its time-outs, which matters when sends run on worker
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Never a password over a plain connection: STARTTLS is demanded.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // An empty CA file leaves libcurl's default certificate store in place.
  if (!settings.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.caFile.c_str());
  // With no user set, no log-in is attempted and the password is not passed.
  if (!settings.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, settings.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings.password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(c, CURLOPT_READDATA, &up);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  // The size is given up front, so libcurl knows where the upload ends.
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, settings.timeoutMs);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
  // A server that stops sending for the time-out ends the exchange.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);

  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_OK) return;
  long reply = 0;
  // The last reply code the server sent, or 0 if none was received, which ErrorText uses to tell a
  // rejection from a network failure.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
  throw SmtpError(ErrorText(rc, reply, settings));
}

}  // namespace platform
