/*
 * Serves two SOAP 1.2 fakes on a TlsServer path: event reception and protocol consult. Each public
 * object owns an Estado through a shared_ptr, and the handler it registers holds the same pointer.
 * Setters lock Estado's mutex and change what later replies say. Atender records every request as
 * a Pedido with its layout deviations, then builds the reply by string concatenation. Requests are
 * parsed with libxml2 through Consulta, which binds the XPath prefixes per service. The consult
 * fake can append event texts from a callback, so a test can point it at
 * FakeEventosNFe::Registrados and have both fakes agree on what was registered.
 */
#include "fakes/FakeEventosNFe.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "fakes/FakeDistribuicao.h"
#include "fakes/SoapXml.h"
#include "support/Xmlsec1.h"

namespace fakes {

namespace {

constexpr const char* kNsSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kWsdlEvento = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4";
constexpr const char* kWsdlConsulta = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4";
// Every dhRegEvento the fake issues carries this fixed time, so replies are reproducible and tests
// can compare them exactly.
constexpr const char* kDhRegistro = "2024-05-06T10:20:30-03:00";

// A parsed text queried by XPath with the prefixes s (SOAP 1.2), w (the
// service's WSDL namespace) and n (NF-e).
class Consulta {
 public:
  // XML_PARSE_NONET stops the parser from fetching anything over the network. A parse failure
  // leaves FDoc null, which Valido reports; every query on it then answers empty.
  Consulta(const std::string& texto, const char* wsdl)
      : FDoc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "x.xml", nullptr, XML_PARSE_NONET),
             xmlFreeDoc),
        FWsdl(wsdl) {}
  bool Valido() const { return FDoc != nullptr; }

  // The returned nodes belong to FDoc and are valid only while this Consulta lives. Each call
  // builds a fresh XPath context with the three prefixes. An expression that fails to evaluate
  // gives a null result and so an empty vector.
  std::vector<xmlNodePtr> Nos(const std::string& caminho) const {
    std::vector<xmlNodePtr> r;
    if (!FDoc) return r;
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> ctx(xmlXPathNewContext(FDoc.get()),
                                                                        xmlXPathFreeContext);
    xmlXPathRegisterNs(ctx.get(), BAD_CAST "s", BAD_CAST kNsSoap12);
    xmlXPathRegisterNs(ctx.get(), BAD_CAST "w", BAD_CAST FWsdl);
    xmlXPathRegisterNs(ctx.get(), BAD_CAST "n", BAD_CAST kNsNFe);
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> res(
        xmlXPathEvalExpression(BAD_CAST caminho.c_str(), ctx.get()), xmlXPathFreeObject);
    if (res && res->nodesetval)
      for (int i = 0; i < res->nodesetval->nodeNr; ++i) r.push_back(res->nodesetval->nodeTab[i]);
    return r;
  }
  // Text of the first node found; empty when none.
  std::string Valor(const std::string& caminho) const {
    const auto nos = Nos(caminho);
    if (nos.empty()) return {};
    // For an element this is the concatenated text of all its descendants; for an attribute node
    // it is the attribute value. The buffer is released with xmlFree.
    xmlChar* c = xmlNodeGetContent(nos[0]);
    std::string r = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return r;
  }
  bool Existe(const std::string& caminho) const { return !Nos(caminho).empty(); }

 private:
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> FDoc;
  // Only the pointer is kept, so callers pass the namespace constants above, which live for the
  // whole program.
  const char* FWsdl;
};

// The SOAP action of a request: the action parameter of the content type,
// else the SOAPAction header without quotes.
std::string EnvelopeSoap(const char* wsdl, const std::string& resultado) {
  // Wraps the result markup in nfeResultMsg under the given WSDL namespace, inside a SOAP 1.2
  // envelope. Nothing is escaped; resultado is inserted as markup.
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") + kNsSoap12 +
         "\"><soap:Body><nfeResultMsg xmlns=\"" + wsdl + "\">" + resultado +
         "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// Each "<evento " element of the text, from its start tag through its end.
std::vector<std::string> TextosDeEventos(const std::string& corpo) {
  std::vector<std::string> r;
  // Matches only unprefixed start tags followed by a space, so "<envEvento " is never taken. Each
  // search resumes one character past the last start found.
  for (std::size_t de = corpo.find("<evento "); de != std::string::npos; de = corpo.find("<evento ", de + 1)) {
    const std::size_t ate = corpo.find("</evento>", de);
    if (ate == std::string::npos) break;
    // 9 is the length of "</evento>", so the substring ends with the end tag. With de=10 and
    // ate=50 the length is 49, covering characters 10 through 58. An evento without an end tag
    // stops the scan.
    r.push_back(corpo.substr(de, ate + 9 - de));
  }
  return r;
}

// valor is inserted unescaped; callers pass plain values or markup they built themselves.
std::string Elemento(const std::string& nome, const std::string& valor) {
  return "<" + nome + ">" + valor + "</" + nome + ">";
}

}  // namespace

// ---- Event reception ---------------------------------------------------------------

struct FakeEventosNFe::Estado {
  explicit Estado(const TestPki& pki) : caPem(pki.CaPem()) {}
  Reply Atender(const Request& req);

  const std::string caPem;  // the authority the signatures are checked against
  std::mutex trava;
  // Per-key result set by the test; a key present here turns off the 573 duplicate check in
  // Atender.
  std::map<std::string, ResultadoEvento> resultados;
  // 128 means the batch was processed; only with 128 does the reply carry the per-event results.
  int cStatLote = 128;
  std::string xMotivoLote = "Lote de evento processado";
  bool verificarAssinaturas = true;
  std::vector<PedidoEventos> pedidos;
  // Counter behind every nProt. JaRegistrado and Atender share it, so protocol numbers never
  // repeat within one fake.
  int protocolo = 0;
  // The registered events: key, type and sequence -> procEventoNFe.
  bool registrar = false;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> registrados;  // key -> (id, proc)
  // Hook run at the start of each request. Atender copies it under the lock and calls the copy.
  std::function<void()> antes;

  // The procEventoNFe of an event (its element as sent) and its result.
  static std::string Proc(const std::string& evento, const std::string& campos, const std::string& idResultado) {
    return "<procEventoNFe xmlns=\"" + std::string(kNsNFe) + "\" versao=\"1.00\">" + evento +
           "<retEvento versao=\"1.00\"><infEvento Id=\"" + idResultado + "\">" + campos +
           "</infEvento></retEvento></procEventoNFe>";
  }
  // Compares only the event Id within the key's list. JaRegistrado builds Ids as "ID" + type + key
  // + "01", so an event sent again with the same Id matches.
  bool Registrado(const std::string& chave, const std::string& id) const {
    auto r = registrados.find(chave);
    if (r == registrados.end()) return false;
    for (const auto& [i, proc] : r->second)
      if (i == id) return true;
    return false;
  }
};

// The handler captures a copy of the shared_ptr, so Estado stays alive for a request still in
// flight after the fake is destroyed.
FakeEventosNFe::FakeEventosNFe(TlsServer& servidor, const TestPki& pki, std::string caminho)
    : FServidor(servidor), FCaminho(std::move(caminho)), FEstado(std::make_shared<Estado>(pki)) {
  FServidor.On(FCaminho, [estado = FEstado](const Request& req) { return estado->Atender(req); });
}

// Rebinding the path replaces the handler and drops its copy of Estado; from then on every request
// gets 503.
FakeEventosNFe::~FakeEventosNFe() { FServidor.On(FCaminho, Reply::Status(503, "fora do ar")); }

void FakeEventosNFe::ResultadoPorChave(const std::string& chave, int cStat, std::string xMotivo) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  // Overwrites any earlier setting for the key, including resetting omitir to false.
  FEstado->resultados[chave] = {cStat, std::move(xMotivo), false};
}

void FakeEventosNFe::OmitirResultado(const std::string& chave) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  // operator[] creates a default entry (135) for a key not set before. The key then counts as
  // having a set result, which also disables the 573 check for it.
  FEstado->resultados[chave].omitir = true;
}

// Any status other than 128 drops the per-event results from the reply. The event loop still runs,
// so protocols are numbered and events registered as for an accepted batch.
void FakeEventosNFe::RecusarLote(int cStat, std::string xMotivo) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  FEstado->cStatLote = cStat;
  FEstado->xMotivoLote = std::move(xMotivo);
}

void FakeEventosNFe::AceitarAssinaturas() {
  std::lock_guard<std::mutex> g(FEstado->trava);
  // Afterwards an event counts as signed whenever it has any element named Signature; xmlsec1 is
  // not run.
  FEstado->verificarAssinaturas = false;
}

void FakeEventosNFe::RegistrarEventos() {
  std::lock_guard<std::mutex> g(FEstado->trava);
  FEstado->registrar = true;
}

void FakeEventosNFe::JaRegistrado(const std::string& chave, const std::string& tpEvento, const std::string& cnpj,
                                  const std::string& xJust) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  const std::string id = "ID" + tpEvento + chave + "01";
  char nProt[16];
  // 891 followed by the counter zero-padded to 12 digits. With protocolo going from 0 to 1 this
  // gives "891000000000001": 15 characters plus the NUL fill the 16-byte buffer.
  std::snprintf(nProt, sizeof nProt, "891%012d", ++FEstado->protocolo);
  const std::string evento =
      "<evento xmlns=\"" + std::string(kNsNFe) + "\" versao=\"1.00\"><infEvento Id=\"" + id + "\">" +
      Elemento("cOrgao", "91") + Elemento("tpAmb", "2") + Elemento("CNPJ", cnpj) + Elemento("chNFe", chave) +
      Elemento("dhEvento", "2024-05-06T10:17:30-03:00") + Elemento("tpEvento", tpEvento) +
      Elemento("nSeqEvento", "1") + Elemento("verEvento", "1.00") + "<detEvento versao=\"1.00\">" +
      Elemento("descEvento", "Manifestacao do destinatario") + (xJust.empty() ? "" : Elemento("xJust", xJust)) +
      "</detEvento></infEvento></evento>";
  const std::string campos = Elemento("tpAmb", "2") + Elemento("verAplic", "AN_1.5.0") + Elemento("cOrgao", "91") +
                             Elemento("cStat", "135") + Elemento("xMotivo", "Evento registrado e vinculado a NF-e") +
                             Elemento("chNFe", chave) + Elemento("tpEvento", tpEvento) +
                             Elemento("nSeqEvento", "1") + Elemento("CNPJDest", cnpj) +
                             Elemento("dhRegEvento", kDhRegistro) + Elemento("nProt", nProt);
  // The result Id is "ID" + nProt. The entry is stored whether or not RegistrarEventos was called,
  // but Atender consults the list for 573 only when registrar is set.
  FEstado->registrados[chave].emplace_back(id, Estado::Proc(evento, campos, std::string("ID") + nProt));
}

// Returns the stored procEventoNFe texts in insertion order; an unknown key gives an empty vector.
std::vector<std::string> FakeEventosNFe::Registrados(const std::string& chave) const {
  std::lock_guard<std::mutex> g(FEstado->trava);
  std::vector<std::string> r;
  auto it = FEstado->registrados.find(chave);
  if (it != FEstado->registrados.end())
    for (const auto& [id, proc] : it->second) r.push_back(proc);
  return r;
}

void FakeEventosNFe::AntesDeResponder(std::function<void()> acao) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  FEstado->antes = std::move(acao);
}

std::string FakeEventosNFe::Url() const { return FServidor.Url(FCaminho); }

std::vector<PedidoEventos> FakeEventosNFe::Pedidos() const {
  std::lock_guard<std::mutex> g(FEstado->trava);
  return FEstado->pedidos;
}

// Runs the hook before anything else and without the lock, so a hook that blocks until other
// requests arrive does not keep them from being processed.
Reply FakeEventosNFe::Estado::Atender(const Request& req) {
  std::function<void()> acao;
  {
    std::lock_guard<std::mutex> g(trava);
    acao = antes;
  }
  if (acao) acao();
  PedidoEventos p;
  // Deviations from the layout are only collected in p.erros. The request is never refused for
  // them, and a reply is built regardless.
  auto erro = [&p](std::string e) { p.erros.push_back(std::move(e)); };
  p.soapAction = soapxml::AcaoSoap(req.Header("Content-Type"), req.Header("SOAPAction"));
  if (p.soapAction != std::string(kWsdlEvento) + "/nfeRecepcaoEvento") erro("action: " + p.soapAction);

  const Consulta corpo(req.body, kWsdlEvento);
  const std::string env = "/s:Envelope/s:Body/w:nfeDadosMsg/n:envEvento";
  if (!corpo.Valido()) erro("XML malformado");
  if (corpo.Existe("/s:Envelope/s:Header")) erro("cabeçalho SOAP inesperado");
  if (!corpo.Existe(env)) erro("sem envEvento em nfeDadosMsg");
  p.versao = corpo.Valor(env + "/@versao");
  p.idLote = corpo.Valor(env + "/n:idLote");
  if (p.versao != "1.00") erro("versao: " + p.versao);
  if (p.idLote.empty()) erro("idLote ausente");
  const std::size_t nEventos = corpo.Nos(env + "/n:evento").size();
  // A batch must carry between 1 and 20 events; the count comes from the XPath nodes under
  // envEvento.
  if (nEventos < 1 || nEventos > 20) erro("quantidade de eventos: " + std::to_string(nEventos));

  // Held until the reply is built and the pedido recorded, so concurrent batches take protocol
  // numbers and register events one at a time.
  std::lock_guard<std::mutex> g(trava);
  std::string textoResultados;
  // Events are cut from the raw body rather than taken from the parsed nodes. That way e.xml, the
  // text given to xmlsec1 and the stored procEventoNFe keep the bytes exactly as sent.
  for (const std::string& texto : TextosDeEventos(req.body)) {
    EventoRecebido e;
    e.xml = texto;
    // Each event text is parsed on its own, so the n: paths match only when the evento element
    // declares the NF-e namespace itself.
    const Consulta ev(texto, kWsdlEvento);
    const std::string inf = "/n:evento/n:infEvento";
    e.id = ev.Valor(inf + "/@Id");
    e.cOrgao = ev.Valor(inf + "/n:cOrgao");
    e.tpAmb = ev.Valor(inf + "/n:tpAmb");
    e.CNPJ = ev.Valor(inf + "/n:CNPJ");
    e.chNFe = ev.Valor(inf + "/n:chNFe");
    e.dhEvento = ev.Valor(inf + "/n:dhEvento");
    e.tpEvento = ev.Valor(inf + "/n:tpEvento");
    e.nSeqEvento = ev.Valor(inf + "/n:nSeqEvento");
    e.descEvento = ev.Valor(inf + "/n:detEvento/n:descEvento");
    e.xJust = ev.Valor(inf + "/n:detEvento/n:xJust");
    // Accepts a Signature in the NF-e namespace or in any other namespace, matched by local name.
    if (!ev.Existe("/n:evento/n:Signature") && !ev.Existe("/n:evento/*[local-name()='Signature']"))
      erro("evento sem assinatura: " + e.id);
    if (verificarAssinaturas) {
      const testsupport::ResultadoXmlsec1 verificacao = testsupport::VerificarComXmlsec1(texto, caPem);
      // Without the program no signature is known to be valid: the request
      // records it as a fault, so that no test passes without the check.
      if (verificacao.veredicto == testsupport::VeredictoXmlsec1::Ausente) erro(testsupport::kXmlsec1Ausente);
      // Any verdict other than Valida, including Ausente, leaves the event unsigned for the result
      // selection below.
      e.assinaturaValida = verificacao.veredicto == testsupport::VeredictoXmlsec1::Valida;
      e.saidaXmlsec = verificacao.saida;
    } else {
      e.assinaturaValida = ev.Existe("/n:evento/*[local-name()='Signature']");
    }

    auto r = resultados.find(e.chNFe);
    // Result precedence: the result set for the key first, then 573 when registration is on, no
    // result was set and the Id was registered before. An invalid signature (297) overrides both.
    ResultadoEvento res = r == resultados.end() ? ResultadoEvento{} : r->second;
    if (registrar && r == resultados.end() && Registrado(e.chNFe, e.id))
      res = {573, "Rejeicao: Duplicidade de evento", false};
    if (!e.assinaturaValida) res = {297, "Rejeicao: Assinatura difere do calculado", false};
    p.eventos.push_back(e);
    // An omitted event stays in the pedido but gets no retEvento, no protocol and no registration.
    if (res.omitir) continue;

    std::string campos = Elemento("tpAmb", e.tpAmb) + Elemento("verAplic", "AN_1.5.0") + Elemento("cOrgao", "91") +
                         Elemento("cStat", std::to_string(res.cStat)) + Elemento("xMotivo", res.xMotivo) +
                         Elemento("chNFe", e.chNFe) + Elemento("tpEvento", e.tpEvento) +
                         Elemento("xEvento", e.descEvento) + Elemento("nSeqEvento", e.nSeqEvento) +
                         Elemento("CNPJDest", e.CNPJ) + Elemento("dhRegEvento", kDhRegistro);
    std::string idResultado = "ID";
    // Only 135 and 136 receive an nProt, and only they are registered. Any other status keeps the
    // bare Id "ID".
    if (res.cStat == 135 || res.cStat == 136) {
      char nProt[16];
      std::snprintf(nProt, sizeof nProt, "891%012d", ++protocolo);
      campos += Elemento("nProt", nProt);
      idResultado += nProt;
      if (registrar) registrados[e.chNFe].emplace_back(e.id, Proc(texto, campos, idResultado));
    }
    textoResultados += "<retEvento versao=\"1.00\"><infEvento Id=\"" + idResultado + "\">" + campos +
                  "</infEvento></retEvento>";
  }

    // The batch header echoes the request's idLote.
    const std::string lote = "<retEnvEvento xmlns=\"" + std::string(kNsNFe) + "\" versao=\"1.00\">" +
                           Elemento("idLote", p.idLote) + Elemento("tpAmb", "2") + Elemento("verAplic", "AN_1.5.0") +
                           Elemento("cOrgao", "91") + Elemento("cStat", std::to_string(cStatLote)) +
                           Elemento("xMotivo", xMotivoLote) + (cStatLote == 128 ? textoResultados : std::string()) +
                           "</retEnvEvento>";
  // The pedido is recorded last, still under the lock, after the reply text is complete.
  pedidos.push_back(std::move(p));
  return Reply::Ok(EnvelopeSoap(kWsdlEvento, lote));
}

// ---- Protocol consult -----------------------------------------------------------------

struct FakeConsultaProtocolo::Estado {
  // Only Cancelada fills nProtCanc and dhCanc; they are read only in the cancellation branch of
  // Atender.
  struct Situacao {
    int cStat = 0;
    std::string nProt, dhRecbto, nProtCanc, dhCanc;
  };
  Reply Atender(const Request& req);

  std::mutex trava;
  std::map<std::string, Situacao> situacoes;
  bool consumoIndevido = false;
  std::string dhResposta;
  std::vector<PedidoConsulta> pedidos;
  // Source of the procEventoNFe texts appended for a key; may be empty.
  std::function<std::vector<std::string>(const std::string&)> eventos;
};

FakeConsultaProtocolo::FakeConsultaProtocolo(TlsServer& servidor, std::string caminho)
    : FServidor(servidor), FCaminho(std::move(caminho)), FEstado(std::make_shared<Estado>()) {
  FServidor.On(FCaminho, [estado = FEstado](const Request& req) { return estado->Atender(req); });
}

FakeConsultaProtocolo::~FakeConsultaProtocolo() { FServidor.On(FCaminho, Reply::Status(503, "fora do ar")); }

void FakeConsultaProtocolo::Autorizada(const std::string& chave, std::string nProt, std::string dhRecbto) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  FEstado->situacoes[chave] = {100, std::move(nProt), std::move(dhRecbto), {}, {}};
}

void FakeConsultaProtocolo::Cancelada(const std::string& chave, std::string nProt, std::string nProtCanc,
                                      std::string dhCanc) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  // A cancelled note gets a fixed authorisation time; only the cancellation time comes from the
  // test.
  FEstado->situacoes[chave] = {101, std::move(nProt), "2024-05-03T08:00:10-03:00", std::move(nProtCanc), std::move(dhCanc)};
}

void FakeConsultaProtocolo::Denegada(const std::string& chave, std::string nProt) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  // Denied notes also get the fixed reception time.
  FEstado->situacoes[chave] = {110, std::move(nProt), "2024-05-03T08:00:10-03:00", {}, {}};
}

void FakeConsultaProtocolo::HoraDaResposta(std::string dhRecbto) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  FEstado->dhResposta = std::move(dhRecbto);
}

void FakeConsultaProtocolo::ConsumoIndevido() {
  std::lock_guard<std::mutex> g(FEstado->trava);
  FEstado->consumoIndevido = true;
}

void FakeConsultaProtocolo::EventosDe(std::function<std::vector<std::string>(const std::string& chave)> eventos) {
  std::lock_guard<std::mutex> g(FEstado->trava);
  FEstado->eventos = std::move(eventos);
}

std::string FakeConsultaProtocolo::Url() const { return FServidor.Url(FCaminho); }

std::vector<PedidoConsulta> FakeConsultaProtocolo::Pedidos() const {
  std::lock_guard<std::mutex> g(FEstado->trava);
  return FEstado->pedidos;
}

// Validation follows the event fake: deviations go to p.erros and a reply is built regardless.
Reply FakeConsultaProtocolo::Estado::Atender(const Request& req) {
  PedidoConsulta p;
  auto erro = [&p](std::string e) { p.erros.push_back(std::move(e)); };
  p.soapAction = soapxml::AcaoSoap(req.Header("Content-Type"), req.Header("SOAPAction"));
  if (p.soapAction != std::string(kWsdlConsulta) + "/nfeConsultaNF") erro("action: " + p.soapAction);
  const Consulta corpo(req.body, kWsdlConsulta);
  const std::string cons = "/s:Envelope/s:Body/w:nfeDadosMsg/n:consSitNFe";
  if (!corpo.Existe(cons)) erro("sem consSitNFe em nfeDadosMsg");
  if (corpo.Existe("/s:Envelope/s:Header")) erro("cabeçalho SOAP inesperado");
  p.versao = corpo.Valor(cons + "/@versao");
  p.tpAmb = corpo.Valor(cons + "/n:tpAmb");
  p.xServ = corpo.Valor(cons + "/n:xServ");
  p.chNFe = corpo.Valor(cons + "/n:chNFe");
  // consSitNFe must have exactly three child elements, in the order tpAmb, xServ, chNFe.
  if (corpo.Nos(cons + "/*").size() != 3 || !corpo.Existe(cons + "/*[1][self::n:tpAmb]") ||
      !corpo.Existe(cons + "/*[2][self::n:xServ]") || !corpo.Existe(cons + "/*[3][self::n:chNFe]"))
    erro("elementos de consSitNFe fora da ordem tpAmb, xServ, chNFe");
  if (p.versao != "4.00") erro("versao: " + p.versao);
  if (p.xServ != "CONSULTAR") erro("xServ: " + p.xServ);

  std::function<std::vector<std::string>(const std::string&)> registrados;
  {
    std::lock_guard<std::mutex> g(trava);
    registrados = eventos;
  }
  // Asked outside the lock: the events may come from another fake.
  const std::vector<std::string> daChave = registrados ? registrados(p.chNFe) : std::vector<std::string>{};
  std::lock_guard<std::mutex> g(trava);
  // The state code echoed in the reply is the first two characters of the key, or empty for
  // shorter keys.
  const std::string cUF = p.chNFe.size() >= 2 ? p.chNFe.substr(0, 2) : "";
  // The reply's dhRecbto is the time set by HoraDaResposta, or, when none is set, the current time
  // in Brasília with a fixed -03:00 offset.
  auto cabecalho = [&](int cStat, const std::string& xMotivo) {
    return "<retConsSitNFe xmlns=\"" + std::string(kNsNFe) + "\" versao=\"4.00\">" + Elemento("tpAmb", p.tpAmb) +
           Elemento("verAplic", "SP_NFE_PL009_V4") + Elemento("cStat", std::to_string(cStat)) +
           Elemento("xMotivo", xMotivo) + Elemento("cUF", cUF) +
           Elemento("dhRecbto", dhResposta.empty() ? platform::DateToISO8601(AgoraEmBrasilia(), "-03:00") : dhResposta) +
           Elemento("chNFe", p.chNFe);
  };
  // The infProt Id is "ID" + nProt, with the status given by the caller.
  auto protocolo = [&](int cStat, const std::string& xMotivo, const Situacao& s) {
    return "<protNFe versao=\"4.00\"><infProt Id=\"ID" + s.nProt + "\">" + Elemento("tpAmb", p.tpAmb) +
           Elemento("verAplic", "SP_NFE_PL009_V4") + Elemento("chNFe", p.chNFe) + Elemento("dhRecbto", s.dhRecbto) +
           Elemento("nProt", s.nProt) + Elemento("digVal", "q1w2e3r4t5y6u7i8o9p0a1s2d3f=") +
           Elemento("cStat", std::to_string(cStat)) + Elemento("xMotivo", xMotivo) + "</infProt></protNFe>";
  };

  std::string ret;
  const auto s = situacoes.find(p.chNFe);
  // 656 wins over any situation the test set. An unknown key then gets 217; 100 and 110 get a
  // header plus protocol.
  if (consumoIndevido) {
    ret = cabecalho(656, "Rejeicao: Consumo Indevido");
  } else if (s == situacoes.end()) {
    ret = cabecalho(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ");
  } else if (s->second.cStat == 100) {
    ret = cabecalho(100, "Autorizado o uso da NF-e") + protocolo(100, "Autorizado o uso da NF-e", s->second);
  } else if (s->second.cStat == 110) {
    ret = cabecalho(110, "Uso Denegado") + protocolo(110, "Uso Denegado", s->second);
  } else {
    const Situacao& c = s->second;
    const std::string id = "ID110111" + p.chNFe + "01";
    ret = cabecalho(101, "Cancelamento de NF-e homologado") + protocolo(100, "Autorizado o uso da NF-e", c) +
          "<procEventoNFe versao=\"1.00\" xmlns=\"" + kNsNFe + "\"><evento versao=\"1.00\"><infEvento Id=\"" + id +
          "\">" + Elemento("cOrgao", cUF) + Elemento("tpAmb", p.tpAmb) + Elemento("CNPJ", p.chNFe.substr(6, 14)) +
          Elemento("chNFe", p.chNFe) + Elemento("dhEvento", c.dhCanc) + Elemento("tpEvento", "110111") +
          Elemento("nSeqEvento", "1") + Elemento("verEvento", "1.00") +
          "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>" + Elemento("nProt", c.nProt) +
          Elemento("xJust", "Erro na emissao da nota fiscal") +
          "</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento Id=\"ID" + c.nProtCanc + "\">" +
          Elemento("tpAmb", p.tpAmb) + Elemento("verAplic", "SP_EVENTOS_PL_100") + Elemento("cOrgao", cUF) +
          Elemento("cStat", "135") + Elemento("xMotivo", "Evento registrado e vinculado a NF-e") +
          Elemento("chNFe", p.chNFe) + Elemento("tpEvento", "110111") + Elemento("xEvento", "Cancelamento") +
          Elemento("nSeqEvento", "1") + Elemento("dhRegEvento", c.dhCanc) + Elemento("nProt", c.nProtCanc) +
          "</infEvento></retEvento></procEventoNFe>";
  }
  // Events from the callback are appended for any known key, including denied notes, but never
  // with 656 or for an unknown key.
  if (!consumoIndevido && s != situacoes.end())
    for (const auto& proc : daChave) ret += proc;
  ret += "</retConsSitNFe>";
  pedidos.push_back(std::move(p));
  return Reply::Ok(EnvelopeSoap(kWsdlConsulta, ret));
}

}  // namespace fakes
