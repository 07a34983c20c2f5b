/*
 * Serves one route per state in kUFs on the TLS server and reads each request into a
 * PedidoEventoCTe: envelope, cteDadosMsg and eventoCTe are checked by shape, infEvento is walked
 * in layout order and the signature is checked for the presence of its parts. A request that fails
 * the checks is still answered with HTTP 200 and the next queued reply, so tests read the
 * deviations from Pedidos(). Each reply is rendered per request, echoing the event's own fields.
 */
#include "fakes/FakeEventosCTe.h"

#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "fakes/SoapXml.h"

namespace fakes {

namespace {
namespace eventoscte {

constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kNsCTe = "http://www.portalfiscal.inf.br/cte";
constexpr const char* kNsDSig = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kWsdl = "http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoEventoV4";
// One route is registered for each entry.
constexpr const char* kUFs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

using namespace soapxml;

// Serialises the node with no indentation; as the document is parsed without XML_PARSE_NOBLANKS,
// whitespace text inside the event is kept in the output.
std::string Texto(xmlNodePtr no) {
  std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buf(xmlBufferCreate(), xmlBufferFree);
  xmlNodeDump(buf.get(), no->doc, no, 0, 0);
  return {reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
          static_cast<std::size_t>(xmlBufferLength(buf.get()))};
}

// Compares against p.Id, so it must run after LerInfEvento; the Reference URI must be "#" followed
// by that Id.
void LerAssinatura(xmlNodePtr sig, PedidoEventoCTe& p) {
  if (Ns(sig) != kNsDSig) p.erros.push_back("Signature fora do namespace XML-DSig");
  xmlNodePtr signedInfo = Filho(sig, "SignedInfo");
  xmlNodePtr reference = Filho(signedInfo, "Reference");
  xmlNodePtr x509 = Filho(Filho(Filho(sig, "KeyInfo"), "X509Data"), "X509Certificate");
  p.referenciaAssinatura = Atributo(reference, "URI");
  // Set only when the Reference exists and DigestValue, SignatureValue and X509Certificate all
  // have text; only the presence of that text is checked.
  p.assinado = reference && !Conteudo(Filho(reference, "DigestValue")).empty() &&
               !Conteudo(Filho(sig, "SignatureValue")).empty() && !Conteudo(x509).empty();
  if (p.referenciaAssinatura != "#" + p.Id) p.erros.push_back("Reference URI: " + p.referenciaAssinatura);
}

void LerInfEvento(xmlNodePtr inf, PedidoEventoCTe& p) {
  auto erro = [&p](std::string e) { p.erros.push_back(std::move(e)); };
  p.Id = Atributo(inf, "Id");
  const auto campos = Filhos(inf);
  std::size_t i = 0;
  // This cursor matches names only; field namespaces are not checked here.
  auto proximo = [&](const std::string& nome) -> xmlNodePtr {
    if (i < campos.size() && Nome(campos[i]) == nome) return campos[i++];
    return nullptr;
  };
  // A missing field is reported and the cursor stays put, so the following fields are still
  // matched if they come next.
  auto exigir = [&](const std::string& nome, std::string& valor) {
    if (xmlNodePtr n = proximo(nome))
      valor = Conteudo(n);
    else
      erro(nome + " ausente ou fora de ordem");
  };
  exigir("cOrgao", p.cOrgao);
  exigir("tpAmb", p.tpAmb);
  LerCNPJouCPF(proximo, p.CNPJ, p.CPF, erro);
  exigir("chCTe", p.chCTe);
  exigir("dhEvento", p.dhEvento);
  exigir("tpEvento", p.tpEvento);
  exigir("nSeqEvento", p.nSeqEvento);
  xmlNodePtr det = proximo("detEvento");
  // Only the first leftover element is named.
  if (i != campos.size()) erro("elemento inesperado em infEvento: " + Nome(campos[i]));
  // Value checks run after the walk on whatever was read, including the empty values of absent
  // fields.
  if (!Digitos(p.cOrgao, 1, 2)) erro("cOrgao: " + p.cOrgao);
  if (p.tpAmb != "1" && p.tpAmb != "2") erro("tpAmb: " + p.tpAmb);
  if (!Digitos(p.chCTe, 44, 44)) erro("chCTe: " + p.chCTe);
  if (!Digitos(p.tpEvento, 6, 6)) erro("tpEvento: " + p.tpEvento);
  if (!Digitos(p.nSeqEvento, 1, 3)) erro("nSeqEvento: " + p.nSeqEvento);
  // Only the prefix "ID" + tpEvento + chCTe is checked; whatever follows it is not.
  if (p.Id.rfind("ID" + p.tpEvento + p.chCTe, 0) != 0) erro("Id: " + p.Id);
  if (!det) {
    erro("detEvento ausente");
    return;
  }
  p.versaoEvento = Atributo(det, "versaoEvento");
  const auto grupos = Filhos(det);
  // detEvento must hold exactly one group; descEvento, indDesacordoOper and xObs are then read
  // from it whatever its name.
  if (grupos.size() != 1) {
    erro("detEvento sem um grupo de evento");
    return;
  }
  p.grupo = Nome(grupos[0]);
  p.descEvento = Conteudo(Filho(grupos[0], "descEvento"));
  p.indDesacordoOper = Conteudo(Filho(grupos[0], "indDesacordoOper"));
  p.xObs = Conteudo(Filho(grupos[0], "xObs"));
  // Child order is enforced only for evPrestDesacordo, which must hold exactly these three
  // elements in this order.
  if (p.grupo == "evPrestDesacordo") {
    std::vector<std::string> nomes;
    for (xmlNodePtr c : Filhos(grupos[0])) nomes.push_back(Nome(c));
    if (nomes != std::vector<std::string>{"descEvento", "indDesacordoOper", "xObs"})
      erro("evPrestDesacordo fora do leiaute");
  }
}

}  // namespace eventoscte
}  // namespace

PedidoEventoCTe LerPedidoEventoCTe(const std::string& corpo, const std::string& contentType,
                                   const std::string& soapActionHeader) {
  using namespace eventoscte;
  PedidoEventoCTe p;
  auto erro = [&p](std::string e) { p.erros.push_back(std::move(e)); };
  // The action is recorded, not compared with an expected value.
  if (contentType.rfind("application/soap+xml", 0) != 0) erro("content type: " + contentType);
  p.soapAction = AcaoSoap(contentType, soapActionHeader);

  xmlDocPtr doc = xmlReadMemory(corpo.data(), static_cast<int>(corpo.size()), "evento.xml", nullptr, XML_PARSE_NONET);
  if (!doc) {
    erro("XML malformado");
    return p;
  }
  const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> guarda(doc, xmlFreeDoc);
  xmlNodePtr env = xmlDocGetRootElement(doc);
  p.prefixoSoap = Prefixo(env);
  if (Nome(env) != "Envelope" || Ns(env) != eventoscte::kSoap12) erro("envelope SOAP 1.2 ausente");
  // Body must be the envelope's only child, so a SOAP Header is reported.
  const auto partes = Filhos(env);
  if (partes.size() != 1 || Nome(partes[0]) != "Body" || Ns(partes[0]) != eventoscte::kSoap12) {
    erro("o envelope deve ter apenas o Body");
    return p;
  }
  const auto dados = Filhos(partes[0]);
  if (dados.size() != 1 || Nome(dados[0]) != "cteDadosMsg") {
    erro("sem cteDadosMsg");
    return p;
  }
  // The namespace of cteDadosMsg is recorded for the test rather than checked.
  p.wsdl = Ns(dados[0]);
  const auto eventos = Filhos(dados[0]);
  if (eventos.size() != 1 || Nome(eventos[0]) != "eventoCTe" || Ns(eventos[0]) != kNsCTe) {
    erro("cteDadosMsg deve ter um eventoCTe no namespace do CT-e");
    return p;
  }
  xmlNodePtr evento = eventos[0];
  p.eventoCTe = Texto(evento);
  p.versao = Atributo(evento, "versao");
  const auto filhos = Filhos(evento);
  // When infEvento and Signature are not exactly the two children, infEvento is still read if
  // present so its fields reach the test.
  if (filhos.size() != 2 || Nome(filhos[0]) != "infEvento" || Nome(filhos[1]) != "Signature") {
    erro("eventoCTe deve ter infEvento e Signature");
    if (xmlNodePtr inf = Filho(evento, "infEvento")) LerInfEvento(inf, p);
    return p;
  }
  LerInfEvento(filhos[0], p);
  LerAssinatura(filhos[1], p);
  return p;
}

// Codes other than 134 and 136 keep the default xMotivo, the 135 text.
RespostaEventoCTe RespostaEventoCTe::Aceita(int cStat) {
  RespostaEventoCTe r;
  r.cStat = cStat;
  if (cStat == 134)
    r.xMotivo = "Evento registrado e vinculado ao CT-e com alerta para situacao do documento";
  else if (cStat == 136)
    r.xMotivo = "Evento registrado, mas nao vinculado a CT-e";
  return r;
}

// The protocol number inside the message is fixed; only the registration date varies.
RespostaEventoCTe RespostaEventoCTe::Duplicidade(const std::string& dhRegEventoAnterior) {
  RespostaEventoCTe r;
  r.cStat = 631;
  r.xMotivo = "Rejeicao: Duplicidade de evento [nProt:135240000000099][dhRegEvento:" + dhRegEventoAnterior + "]";
  return r;
}

// Only 134, 135 and 136 count as accepted: they use nProt in the Id and add the event fields, with
// xEvento taken from the request's descEvento; any other code gets a fixed Id and ends after
// chCTe.
std::string RespostaEventoCTe::Xml(const PedidoEventoCTe& p) const {
  using namespace eventoscte;
  const bool aceita = cStat == 134 || cStat == 135 || cStat == 136;
  std::string x = std::string("<retEventoCTe versao=\"4.00\" xmlns=\"") + kNsCTe + "\"><infEvento Id=\"ID" +
                  (aceita ? nProt : std::string("999999999999999")) + "\"><tpAmb>" + tpAmb + "</tpAmb><verAplic>" +
                  verAplic + "</verAplic><cOrgao>" + p.cOrgao + "</cOrgao><cStat>" + std::to_string(cStat) +
                  "</cStat><xMotivo>" + xMotivo + "</xMotivo><chCTe>" + p.chCTe + "</chCTe>";
  if (aceita)
    x += "<tpEvento>" + p.tpEvento + "</tpEvento><xEvento>" + p.descEvento + "</xEvento><nSeqEvento>" +
         p.nSeqEvento + "</nSeqEvento><dhRegEvento>" + dhRegEvento + "</dhRegEvento><nProt>" + nProt + "</nProt>";
  return x + "</infEvento></retEventoCTe>";
}

std::string EnvelopeRespostaEventoCTe(const std::string& retEventoCTe) {
  using namespace eventoscte;
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") +
         eventoscte::kSoap12 + "\"><soap:Body><cteRecepcaoEventoResult xmlns=\"" + kWsdl + "\">" + retEventoCTe +
         "</cteRecepcaoEventoResult></soap:Body></soap:Envelope>";
}

FakeEventosCTe::FakeEventosCTe(TlsServer& servidor) : FServidor(servidor) {
  using namespace eventoscte;
  for (const char* uf : kUFs) {
    const std::string estado = uf;
    // estado is captured by value, so each route keeps its own state code after the loop moves on.
    FServidor.On("/ws/cte/evento/" + estado, [this, estado](const Request& req) {
      // Reading runs outside the lock; only the queue, cursor and record are shared.
      PedidoEventoCTe p = LerPedidoEventoCTe(req.body, req.Header("Content-Type"), req.Header("SOAPAction"));
      p.uf = estado;
      RespostaEventoCTe resposta;
      {
        std::lock_guard trava(FTrava);
        // FProxima stops at the queue size, so the last reply repeats; with an empty queue the
        // default reply, cStat 135, is sent.
        if (!FRespostas.empty()) {
          resposta = FRespostas[FProxima < FRespostas.size() ? FProxima : FRespostas.size() - 1];
          if (FProxima < FRespostas.size()) ++FProxima;
        }
        // Every request is recorded, even one with errors.
        FPedidos.push_back(p);
      }
      return Reply::Ok(EnvelopeRespostaEventoCTe(resposta.Xml(p)));
    });
  }
}

void FakeEventosCTe::Responder(const RespostaEventoCTe& resposta) {
  std::lock_guard trava(FTrava);
  FRespostas.push_back(resposta);
}

std::string FakeEventosCTe::Url(const std::string& uf) const { return FServidor.Url("/ws/cte/evento/" + uf); }

// The section name joins "CTe_", the state and the environment code, and its single key points at
// this fake's route for the state.
std::string FakeEventosCTe::SecaoServicos(const std::string& uf, const std::string& ambiente) const {
  return "[CTe_" + uf + "_" + ambiente + "]\nRecepcaoEvento_4.00=" + Url(uf) + "\n";
}

// Returns a copy made under the lock, so the test reads a snapshot while routes may still append.
std::vector<PedidoEventoCTe> FakeEventosCTe::Pedidos() const {
  std::lock_guard trava(FTrava);
  return FPedidos;
}

}  // namespace fakes
