#pragma once
// Fakes of two national NF-e services on the loopback mutual-TLS server:
//
// - event reception ("nfeRecepcaoEvento", SOAP 1.2): reads the envEvento
//   batch, checks its shape, verifies the signature of every event on its
//   own with the xmlsec1 program (the test authority as trusted root) and
//   answers a processed batch (128) with one result per event: 135 by
//   default, or what the test set for the event's key (136, 573, 596, 655,
//   a refusal ...); a result can also be left out, and the whole batch can
//   be refused. An event whose signature does not verify gets 297.
//
// - protocol consult ("nfeConsultaNF", SOAP 1.2): reads consSitNFe and
//   answers from the situation the test set for the key: authorised (100,
//   with protocol), cancelled (101, with the cancellation event), denied
//   (110) or service used too often (656); an unknown key gets 217.
//
//   The event fake can also keep what it registered, as the authority does:
//   an event registered once (135) answers 573 when it comes again, and the
//   consult fake lists the registered events of the key it is asked about.
//
//   fakes::TlsServer srv(pki);
//   fakes::FakeEventosNFe eventos(srv, pki);
//   eventos.ResultadoPorChave(chave, 573, "Rejeicao: Duplicidade de evento");
//   ... send to eventos.Url() ...
//   eventos.Pedidos()[0].eventos[0].assinaturaValida
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"

namespace fakes {

inline constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";

// One event as the fake received it.
struct EventoRecebido {
  std::string xml;  // the evento element as sent
  std::string id;
  std::string cOrgao;
  std::string tpAmb;
  std::string CNPJ;
  std::string chNFe;
  std::string dhEvento;
  std::string tpEvento;
  std::string nSeqEvento;
  std::string descEvento;
  std::string xJust;
  bool assinaturaValida = false;
  std::string saidaXmlsec;  // what xmlsec1 printed
};

struct PedidoEventos {
  std::string soapAction;
  std::string versao;
  std::string idLote;
  std::vector<EventoRecebido> eventos;
  std::vector<std::string> erros;  // deviations from the layout
};

// The result the fake gives for the events of one key.
struct ResultadoEvento {
  int cStat = 135;
  std::string xMotivo = "Evento registrado e vinculado a NF-e";
  bool omitir = false;  // no result at all for the key
};

class FakeEventosNFe {
 public:
  FakeEventosNFe(TlsServer& servidor, const TestPki& pki, std::string caminho = "/ws/recepcaoevento");
  ~FakeEventosNFe();  // later requests get 503
  FakeEventosNFe(const FakeEventosNFe&) = delete;
  FakeEventosNFe& operator=(const FakeEventosNFe&) = delete;

  void ResultadoPorChave(const std::string& chave, int cStat, std::string xMotivo);
  void OmitirResultado(const std::string& chave);
  // Answers every batch with this status (no per-event results).
  void RecusarLote(int cStat, std::string xMotivo);
  // Takes every signed event as correctly signed, without asking xmlsec1
  // (for the demonstration services, whose clients sign with certificates
  // of no authority the fake knows).
  void AceitarAssinaturas();
  // From now on keeps every event it registers (its procEventoNFe: the event
  // as sent and the result) and answers an event of the same key, type and
  // sequence again with 573, as the authority does; a result set for the
  // key (ResultadoPorChave) still wins.
  void RegistrarEventos();
  // An event of the key registered before (by another program): the author
  // `cnpj`, the type ("210200" ...) and, when given, the justification.
  // Needs RegistrarEventos.
  void JaRegistrado(const std::string& chave, const std::string& tpEvento, const std::string& cnpj,
                    const std::string& xJust = {});
  // The procEventoNFe of the events registered for the key, in the order registered.
  std::vector<std::string> Registrados(const std::string& chave) const;
  // Runs before a request is answered, outside the fake's lock (a test may
  // hold requests there, e.g. until two have arrived).
  void AntesDeResponder(std::function<void()> acao);

  std::string Url() const;
  std::vector<PedidoEventos> Pedidos() const;

 private:
  // Shared with the server's handler, so that a request still being
  // answered when the fake goes away finds it alive.
  struct Estado;
  TlsServer& FServidor;
  std::string FCaminho;
  std::shared_ptr<Estado> FEstado;
};

// What the consult fake read from one request.
struct PedidoConsulta {
  std::string soapAction;
  std::string versao;
  std::string tpAmb;
  std::string xServ;
  std::string chNFe;
  std::vector<std::string> erros;
};

class FakeConsultaProtocolo {
 public:
  explicit FakeConsultaProtocolo(TlsServer& servidor, std::string caminho = "/ws/consultaprotocolo");
  ~FakeConsultaProtocolo();  // later requests get 503
  FakeConsultaProtocolo(const FakeConsultaProtocolo&) = delete;
  FakeConsultaProtocolo& operator=(const FakeConsultaProtocolo&) = delete;

  // 100: authorised, protocol nProt received at dhRecbto.
  void Autorizada(const std::string& chave, std::string nProt, std::string dhRecbto);
  // 101: authorised (protocol nProt) and cancelled by a 110111 event
  // registered under nProtCanc at dhCanc.
  void Cancelada(const std::string& chave, std::string nProt, std::string nProtCanc, std::string dhCanc);
  // 110: use denied (protocol with status 110).
  void Denegada(const std::string& chave, std::string nProt);
  // 656 for every key from now on.
  void ConsumoIndevido();
  // When the replies say the authority answered (their dhRecbto); empty:
  // the time in Brasília as each reply goes.
  void HoraDaResposta(std::string dhRecbto);
  // The registered events of a key (procEventoNFe texts) the reply lists
  // after the protocol, for the authorised and cancelled notes.
  void EventosDe(std::function<std::vector<std::string>(const std::string& chave)> eventos);

  std::string Url() const;
  std::vector<PedidoConsulta> Pedidos() const;

 private:
  struct Estado;
  TlsServer& FServidor;
  std::string FCaminho;
  std::shared_ptr<Estado> FEstado;
};

}  // namespace fakes
