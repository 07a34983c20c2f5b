#include "support/CentralComFalhas.h"

#include <fstream>

#include <httplib.h>

#include "fakes/TestPki.h"

namespace testsupport {
namespace {

// Clients reach the relay without showing a certificate of their own.
fakes::TlsServer::Options SemCertificadoDeCliente() {
  fakes::TlsServer::Options o;
  o.requireClientCertificate = false;
  return o;
}

}  // namespace

CentralComFalhas::CentralComFalhas(const CentralServer& central)
    : portaCentral_(central.port()), srv_(fakes::SharedPki(), SemCertificadoDeCliente()) {
  fakes::SharedPki().WriteCaFile((dir_.path() / "ca.pem").string());
  srv_.OnAnyOther([this](const fakes::Request& r) {
    // The rule is copied under the lock so Regra may replace it while requests run; the copy is
    // then called without the lock.
    TRegra regra;
    {
      std::lock_guard<std::mutex> g(trava_);
      regra = regra_;
    }
    const TFalhaCentral falha = regra ? regra(r) : TFalhaCentral::Nenhuma;
    if (falha == TFalhaCentral::Recusa) {
      ++falhas_;
      return fakes::Reply::Status(500, "falha injetada antes do servidor");
    }
    // PerdeResposta still forwards first, so the server has done the work before its answer is
    // replaced.
    fakes::Reply resposta = Encaminha(r);
    if (falha == TFalhaCentral::PerdeResposta) {
      ++falhas_;
      return fakes::Reply::Status(500, "resposta perdida");
    }
    return resposta;
  });
}

void CentralComFalhas::Regra(TRegra regra) {
  std::lock_guard<std::mutex> g(trava_);
  regra_ = std::move(regra);
}

fakes::Reply CentralComFalhas::Encaminha(const fakes::Request& r) const {
  httplib::SSLClient cliente("127.0.0.1", portaCentral_);
  cliente.enable_server_certificate_verification(false);
  cliente.set_read_timeout(60, 0);
  httplib::Headers cabecalhos;
  // Only Authorization and Content-Type are passed on; other headers are dropped.
  for (const auto& [nome, valor] : r.headers)
    if (nome == "Authorization" || nome == "Content-Type") cabecalhos.emplace(nome, valor);
  const std::string tipo = r.Header("Content-Type");
  auto envia = [&]() -> httplib::Result {
    if (r.method == "PUT") return cliente.Put(r.target, cabecalhos, r.body, tipo);
    if (r.method == "POST") return cliente.Post(r.target, cabecalhos, r.body, tipo);
    if (r.method == "DELETE") return cliente.Delete(r.target, cabecalhos);
    // Any method other than PUT, POST or DELETE is sent as GET.
    return cliente.Get(r.target, cabecalhos);
  };
  const httplib::Result res = envia();
  // A transport failure becomes 502, distinct from the 500 of injected faults.
  if (!res) return fakes::Reply::Status(502, "o servidor central não respondeu");
  fakes::Reply resposta = fakes::Reply::Status(res->status, res->body);
  resposta.contentType = res->get_header_value("Content-Type");
  return resposta;
}

void CentralComFalhas::WriteClientSettings(const std::filesystem::path& appFolder, long timeoutMs) const {
  std::ofstream ini(appFolder / "servidor.ini");
  ini << "[SERVIDOR]\nHOST=localhost\nIP=127.0.0.1\nPORTA=" << srv_.port() << "\nCA="
      << (dir_.path() / "ca.pem").string() << "\nTIMEOUT=" << timeoutMs << "\n";
}

}  // namespace testsupport
