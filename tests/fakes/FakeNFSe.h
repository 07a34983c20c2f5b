#pragma once
// A fake municipal NFS-e service on the loopback TLS server, shared by the
// tests of the NFS-e framework and of every provider dialect.
//
// It routes each request by path and SOAP action (the "action" parameter of
// the content type, else the SOAPAction header without quotes); an empty
// action in a route matches any action. Each route plays its replies in
// sequence (the last one repeats), so token flows and paged consults are a
// list of replies. Builders give the reply shapes the services use: SOAP 1.1
// and 1.2 envelopes and faults (HTTP 500), an HTML error page, an empty body,
// JSON, multipart, replies read from files, and a delay for
// time-outs. A token demanded in a header refuses (401) every request
// without it, except those to the token route.
//
//   fakes::TlsServer srv(fakes::SharedPki());
//   fakes::FakeNFSe nfse(srv);
//   nfse.Responder("/ws", "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
//                  fakes::FakeNFSe::Soap11(corpo));
//   ... nfse.Url("/ws") ...
//   nfse.Requisicoes()[0].acao
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/TlsServer.h"

namespace fakes {

struct RequisicaoNFSe {
  std::string method;
  std::string path;
  std::string query;
  std::string target;        // path and query as sent (not decoded)
  std::string acao;          // SOAP action, empty when none
  std::string contentType;
  std::string soapActionHeader;  // the header as sent; empty when absent
  bool temSoapActionHeader = false;
  std::string authorization;
  std::string body;          // bytes as received (empty for multipart: see partes)
  std::vector<RequestPart> partes;
  std::string clientSubject;  // subject of the client certificate; empty without one
  std::vector<std::pair<std::string, std::string>> cabecalhos;  // every header, as received

  // Value of the first header of that name (case-insensitive), empty when absent.
  std::string Cabecalho(const std::string& nome) const;
};

// The text of the first element of that local name (whatever its prefix)
// in a request's body, its message escaped inside the envelope or not;
// empty when there is none. Replies that depend on what is asked (the
// page, the period) read it so.
std::string ValorNoPedido(const std::string& corpo, const std::string& elemento);

class FakeNFSe {
 public:
  explicit FakeNFSe(TlsServer& servidor);

  // Queues a reply for requests to `path` with `acao` (empty: any action).
  void Responder(const std::string& path, const std::string& acao, Reply resposta);
  // The reply to every request that no route takes (any path, any action),
  // in place of the 404 or the unknown-action fault: the sweeps over every
  // provider class answer each dialect's requests wherever they go.
  void ResponderPadrao(Reply resposta);
  // Queues several replies, played in order (the last repeats).
  void ResponderSequencia(const std::string& path, const std::string& acao, std::vector<Reply> respostas);
  // Answers requests to `path` with `acao` from the request itself (a
  // service whose answer depends on what is asked: the period, the page),
  // in place of the replies queued there. Called on the server's thread,
  // outside this fake's lock.
  using TResposta = std::function<Reply(const RequisicaoNFSe&)>;
  void ResponderCom(const std::string& path, const std::string& acao, TResposta resposta);
  // Requests without the header (name and exact value) get 401, except those
  // to `pathToken`.
  void ExigirToken(const std::string& pathToken, const std::string& cabecalho, const std::string& valor);

  std::string Url(const std::string& path) const { return FServidor.Url(path); }
  std::vector<RequisicaoNFSe> Requisicoes() const;
  // The requests that carried an empty prefixed namespace declaration
  // (xmlns:p="", which no XML parser accepts), each as "<path>: xmlns:p":
  // such a request gets a SOAP fault (HTTP 400) like a real service's, and
  // the NFS-e test environments fail the test that sent it.
  std::vector<std::string> NameSpacesVazios() const;
  // How many requests came, and those from the AInicio-th on (a long run
  // that looks at its latest requests only).
  std::size_t QuantasRequisicoes() const;
  std::vector<RequisicaoNFSe> RequisicoesDesde(std::size_t AInicio) const;

  // ---- Reply builders ----
  static std::string EnvelopeSoap11(const std::string& corpo);
  static std::string EnvelopeSoap12(const std::string& corpo);
  static Reply Soap11(const std::string& corpo, int status = 200);
  static Reply Soap12(const std::string& corpo, int status = 200);
  // A SOAP 1.1 fault in the body of an envelope, HTTP 500, declared UTF-8.
  static Reply FalhaSoap11(const std::string& codigo, const std::string& mensagem);
  // A SOAP 1.2 fault (Code, Reason, Detail), HTTP 500, declared UTF-8.
  static Reply FalhaSoap12(const std::string& codigo, const std::string& motivo, const std::string& detalhe);
  static Reply PaginaHtml(int status, const std::string& titulo);
  static Reply Vazia(int status = 200);
  static Reply Json(const std::string& json, int status = 200);
  // One multipart/form-data reply with parts (name, content).
  static Reply Multipart(const std::string& boundary, const std::vector<std::pair<std::string, std::string>>& partes);
  // The bytes of a file (a fixture: testsupport::Fixture) as the body.
  static Reply Arquivo(const std::string& caminho, const std::string& contentType = "text/xml; charset=utf-8",
                       int status = 200);
  static Reply Atrasada(Reply resposta, std::chrono::milliseconds atraso);

 private:
  struct Rota {
    std::vector<Reply> respostas;
    std::size_t proxima = 0;
    TResposta calculada;
  };
  Reply Atender(const Request& r);

  TlsServer& FServidor;
  mutable std::mutex FTrava;
  // path -> action -> route
  std::map<std::string, std::map<std::string, Rota>> FRotas;
  std::vector<RequisicaoNFSe> FRequisicoes;
  std::vector<std::string> FNameSpacesVazios;
  std::optional<Reply> FPadrao;
  std::string FPathToken, FCabecalhoToken, FValorToken;
};

}  // namespace fakes
