#pragma once
// A fake of the CT-e event reception services of the states on the loopback
// mutual-TLS server: one address per state ("/ws/cte/evento/<UF>"), each
// reading the SOAP request with libxml2, checking the envelope (SOAP 1.2
// namespace under the prefix "soap" or "soap12", body "cteDadosMsg" in the
// service namespace, no header), the signed "eventoCTe" and its fields, and
// answering with the replies the test queued: 134, 135, 136 (accepted) or a
// rejection such as 631 (duplicate event, whose xMotivo carries
// "dhRegEvento:" and the date of the event already registered).
//
//   fakes::TlsServer srv(pki);
//   fakes::FakeEventosCTe sefaz(srv);
//   sefaz.Responder(fakes::RespostaEventoCTe::Aceita(135));
//   ... table line: sefaz.SecaoServicos("SP") ...
//   sefaz.Pedidos()[0].xObs
#include <mutex>
#include <string>
#include <vector>

#include "fakes/TlsServer.h"

namespace fakes {

// What the fake read from one request.
struct PedidoEventoCTe {
  std::string uf;           // the state whose address received it
  std::string prefixoSoap;  // prefix of the SOAP envelope ("soap", "soap12")
  std::string soapAction;   // "action" of the content type, else the SOAPAction header
  std::string wsdl;         // namespace of cteDadosMsg
  std::string eventoCTe;    // the eventoCTe element as sent
  std::string versao;
  std::string Id;
  std::string cOrgao;
  std::string tpAmb;
  std::string CNPJ;
  std::string CPF;
  std::string chCTe;
  std::string dhEvento;
  std::string tpEvento;
  std::string nSeqEvento;
  std::string versaoEvento;
  std::string grupo;  // element name of the detail group
  std::string descEvento;
  std::string indDesacordoOper;
  std::string xObs;
  std::string referenciaAssinatura;  // URI of the signature's Reference
  bool assinado = false;             // a Signature with digest, value and certificate
  std::vector<std::string> erros;    // every deviation from the layout
};

// Reads and checks a request; never throws.
PedidoEventoCTe LerPedidoEventoCTe(const std::string& corpo, const std::string& contentType,
                                   const std::string& soapActionHeader = {});

// One reply of the service for the event of a request.
struct RespostaEventoCTe {
  int cStat = 135;
  std::string xMotivo = "Evento registrado e vinculado a CT-e";
  std::string nProt = "135240000000101";  // written only for accepted events
  std::string dhRegEvento = "2024-05-10T14:03:00-03:00";
  std::string tpAmb = "2";
  std::string verAplic = "SP_CTE_PL_400";

  // An accepted event (134, 135 or 136) with its usual text.
  static RespostaEventoCTe Aceita(int cStat);
  // The duplicate-event rejection (631) of an event registered at that
  // moment.
  static RespostaEventoCTe Duplicidade(const std::string& dhRegEventoAnterior);

  // The "retEventoCTe" for the request's event.
  std::string Xml(const PedidoEventoCTe& pedido) const;
};

// The SOAP 1.2 reply envelope around a "retEventoCTe" text.
std::string EnvelopeRespostaEventoCTe(const std::string& retEventoCTe);

class FakeEventosCTe {
 public:
  explicit FakeEventosCTe(TlsServer& servidor);

  // Queues a reply; each request takes the next one, the last one repeats.
  void Responder(const RespostaEventoCTe& resposta);

  std::string Url(const std::string& uf) const;
  // Service-table sections pointing the event reception of the state at
  // this fake, for version 4.00 ("[CTe_SP_H]\nRecepcaoEvento_4.00=...").
  std::string SecaoServicos(const std::string& uf, const std::string& ambiente = "H") const;

  std::vector<PedidoEventoCTe> Pedidos() const;

 private:
  TlsServer& FServidor;
  mutable std::mutex FTrava;
  std::vector<RespostaEventoCTe> FRespostas;
  std::size_t FProxima = 0;
  std::vector<PedidoEventoCTe> FPedidos;
};

}  // namespace fakes
