#pragma once
// A fake of the national NF-e and CT-e distribution services on the loopback
// mutual-TLS server: it reads each SOAP 1.2 request with libxml2, checks it
// against the published "distDFeInt" layout (namespaces, element order,
// 15-digit NSUs, the by-NSU and by-key forms) and answers with the replies
// the test queued. Builders of the documents and replies live here too.
//
//   fakes::TlsServer srv(pki);
//   fakes::FakeDistribuicao dist(srv, fakes::FamiliaDist::NFe);
//   dist.Responder({138, "Documento(s) localizado(s)", "2", "9", {fakes::DocGzip("1", "resNFe_v1.01.xsd", xml)}});
//   ... post to dist.Url() ...
//   dist.Pedidos()[0].ultNSU
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/TlsServer.h"
#include "platform/DateTime.h"

namespace fakes {

// The time on Brasília's clock now, whatever this machine's zone: the time
// the tax services write in their replies and documents ("-03:00").
platform::TDateTime AgoraEmBrasilia();

enum class FamiliaDist { NFe, CTe };

// Compressed forms of a document.
std::string Gzip(std::string_view bytes);
std::string Zlib(std::string_view bytes);

// One "docZip" of a reply: NSU, schema attribute and Base64 content.
struct DocDistribuido {
  std::string nsu;
  std::string schema;
  std::string base64;
};
// A document compressed with gzip (as the services deliver it) or zlib.
DocDistribuido DocGzip(std::string nsu, std::string schema, std::string_view xml);
DocDistribuido DocZlib(std::string nsu, std::string schema, std::string_view xml);

struct RespostaDistribuicao {
  int cStat = 137;
  std::string xMotivo = "Nenhum documento localizado";
  std::string ultNSU = "000000000000000";
  std::string maxNSU = "000000000000000";
  std::vector<DocDistribuido> docs;
  // When the service answered; empty: the moment the reply is written, in
  // Brasília time, as the real service says it.
  std::string dhResp;
  std::string tpAmb = "2";
  std::string verAplic = "1.7.6";

  // The "retDistDFeInt" element in the family's namespace.
  std::string Xml(FamiliaDist familia) const;
};

// A reply of one document (gzip) at NSU 1, the last and highest NSU.
RespostaDistribuicao UmDocumento(std::string schema, std::string_view xml);

// The SOAP 1.2 reply envelope around a result text (the content of
// "nfeDistDFeInteresseResult" / "cteDistDFeInteresseResult").
std::string EnvelopeResposta(FamiliaDist familia, std::string_view resultado);

// What the fake read from one request.
struct PedidoDistribuicao {
  std::string soapAction;  // "action" of the content type, else the SOAPAction header
  std::string versao;
  std::string tpAmb;
  std::string cUFAutor;
  std::string CNPJ;
  std::string CPF;
  std::string forma;  // "distNSU", "consNSU" or the by-key group name
  std::string ultNSU;
  std::string NSU;
  std::string chave;
  std::vector<std::string> erros;  // every deviation from the layout
};

// Reads and checks a request; never throws.
PedidoDistribuicao LerPedidoDistribuicao(FamiliaDist familia, const std::string& corpo,
                                         const std::string& contentType, const std::string& soapActionHeader = {});

// Document builders (namespaces and shapes of the published layouts; only
// the fields the system reads are filled).
std::string XmlResNFe(const std::string& chave, const std::string& cnpj, const std::string& xNome);
std::string XmlNFeProc(const std::string& chave, const std::string& cnpj, const std::string& xNome, int cStatProt = 100);
std::string XmlResEventoNFe(const std::string& chave, const std::string& tpEvento, int nSeq);
std::string XmlProcEventoNFe(const std::string& chave, const std::string& tpEvento, int nSeq);
// rootProc: "cteProc", "cteOSProc", "cteSimpProc" or "GTVeProc".
std::string XmlCTeProc(const std::string& chave, const std::string& cnpj, const std::string& xNome,
                       const std::string& rootProc = "cteProc");
std::string XmlProcEventoCTe(const std::string& chave, const std::string& tpEvento, int nSeq);

class FakeDistribuicao {
 public:
  FakeDistribuicao(TlsServer& servidor, FamiliaDist familia, std::string caminho = "/ws/distribuicao");

  // Queues a reply; each request takes the next one, the last one repeats.
  void Responder(const RespostaDistribuicao& resposta);
  // Queues a raw SOAP body (for replies that are not a retDistDFeInt).
  void ResponderBruto(std::string envelope);
  // Answers every request that passes the checks from what it asked (in
  // place of the queue).
  using Atendente = std::function<RespostaDistribuicao(const PedidoDistribuicao&)>;
  void ResponderCom(Atendente atendente);

  std::string Url() const;
  std::vector<PedidoDistribuicao> Pedidos() const;

 private:
  TlsServer& FServidor;
  FamiliaDist FFamilia;
  std::string FCaminho;
  mutable std::mutex FTrava;
  std::vector<std::string> FRespostas;
  Atendente FAtendente;
  std::size_t FProxima = 0;
  std::vector<PedidoDistribuicao> FPedidos;
};

}  // namespace fakes
