/*
 * Builds the compressed documents, the "retDistDFeInt" replies and their SOAP 1.2 envelopes, and
 * reads incoming distribution requests into a PedidoDistribuicao by walking the libxml2 tree in
 * layout order. The family picks one set of names through NomesDe, so the checks and the replies
 * for NF-e or CT-e come from the same table. FakeDistribuicao registers one handler on the TLS
 * server; each request is read, recorded, then answered from the callback if one is set, else from
 * the queue of prebuilt envelopes. The queue, callback, cursor and record are read and changed
 * only under FTrava, since the server thread answers while the test thread queues and reads.
 */
#include "fakes/FakeDistribuicao.h"

#include <cstdio>
#include <functional>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include "fakes/SoapXml.h"

#include "platform/Base64.h"
#include "platform/DateTime.h"

namespace fakes {

namespace {

constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

// The names that differ between the NF-e and CT-e services; dadosMsg is the request wrapper
// element, grupoChave and tagChave the by-key group and its key element.
struct Nomes {
  std::string ns;        // namespace of the messages
  std::string wsdl;      // namespace of the service
  std::string operacao;  // SOAP body element and action suffix
  std::string dadosMsg;
  std::string grupoChave;
  std::string tagChave;
};

// Any value other than NFe gets the CT-e names.
Nomes NomesDe(FamiliaDist f) {
  if (f == FamiliaDist::NFe)
    return {"http://www.portalfiscal.inf.br/nfe", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe",
            "nfeDistDFeInteresse", "nfeDadosMsg", "consChNFe", "chNFe"};
  return {"http://www.portalfiscal.inf.br/cte", "http://www.portalfiscal.inf.br/cte/wsdl/CTeDistribuicaoDFe",
          "cteDistDFeInteresse", "cteDadosMsg", "consChCTe", "chCTe"};
}

// windowBits picks the wrapper: 15 writes a zlib stream, 15 + 16 writes a gzip header and trailer
// instead. The output is sized from deflateBound plus slack, so one deflate call with Z_FINISH
// writes the whole stream, and the string is then cut to total_out.
std::string Comprimir(std::string_view bytes, int windowBits) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  std::string saida(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  return saida;
}

using namespace soapxml;

// Wraps a body in a SOAP 1.2 envelope under the prefix "soap"; the same wrapper carries the empty
// faults sent for rejected requests.
std::string Envelope(const std::string& conteudoBody) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") + kSoap12 +
         "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
         "<soap:Body>" + conteudoBody + "</soap:Body></soap:Envelope>";
}

}  // namespace

std::string Gzip(std::string_view bytes) { return Comprimir(bytes, 15 + 16); }
std::string Zlib(std::string_view bytes) { return Comprimir(bytes, 15); }

// The compressed bytes are Base64-encoded because docZip carries them as element text.
DocDistribuido DocGzip(std::string nsu, std::string schema, std::string_view xml) {
  return {std::move(nsu), std::move(schema), platform::EncodeBase64(Gzip(xml))};
}
DocDistribuido DocZlib(std::string nsu, std::string schema, std::string_view xml) {
  return {std::move(nsu), std::move(schema), platform::EncodeBase64(Zlib(xml))};
}

// The same NSU is used as ultNSU, maxNSU and the document's own NSU, so the reply reports no NSU
// beyond the one it delivers.
RespostaDistribuicao UmDocumento(std::string schema, std::string_view xml) {
  RespostaDistribuicao r;
  r.cStat = 138;
  r.xMotivo = "Documento(s) localizado(s)";
  r.ultNSU = r.maxNSU = "000000000000001";
  r.docs = {DocGzip("000000000000001", std::move(schema), xml)};
  return r;
}

// Subtracts a fixed 180 minutes from UTC, with no daylight rule: 15:00 UTC gives 12:00, which Xml
// writes with the suffix "-03:00".
platform::TDateTime AgoraEmBrasilia() { return platform::IncMinute(platform::NowUTC(), -180); }

// Field values are concatenated as given, with no escaping, so callers pass text already valid in
// XML. The versao attribute is "1.01" for NF-e and "1.00" for CT-e, and an empty dhResp takes the
// Brasília time of the moment this runs.
std::string RespostaDistribuicao::Xml(FamiliaDist familia) const {
  const Nomes n = NomesDe(familia);
  std::string x = "<retDistDFeInt xmlns=\"" + n.ns + "\" versao=\"" + (familia == FamiliaDist::NFe ? "1.01" : "1.00") +
                  "\"><tpAmb>" + tpAmb + "</tpAmb><verAplic>" + verAplic + "</verAplic><cStat>" +
                  std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><dhResp>" +
                  (dhResp.empty() ? platform::DateToISO8601(AgoraEmBrasilia(), "-03:00")
                                  : dhResp) +
                  "</dhResp><ultNSU>" + ultNSU + "</ultNSU><maxNSU>" + maxNSU + "</maxNSU>";
  // With no documents the loteDistDFeInt element is left out altogether.
  if (!docs.empty()) {
    x += "<loteDistDFeInt>";
    for (const auto& d : docs)
      x += "<docZip NSU=\"" + d.nsu + "\" schema=\"" + d.schema + "\">" + d.base64 + "</docZip>";
    x += "</loteDistDFeInt>";
  }
  return x + "</retDistDFeInt>";
}

// The result element is named after the operation plus "Result" and sits inside the operation's
// Response element, both in the service namespace.
std::string EnvelopeResposta(FamiliaDist familia, std::string_view resultado) {
  const Nomes n = NomesDe(familia);
  return Envelope("<" + n.operacao + "Response xmlns=\"" + n.wsdl + "\"><" + n.operacao + "Result>" +
                  std::string(resultado) + "</" + n.operacao + "Result></" + n.operacao + "Response>");
}

// Deviations accumulate in p.erros instead of stopping the read, so one request can report
// several; it returns early only where a missing element leaves nothing further to walk.
PedidoDistribuicao LerPedidoDistribuicao(FamiliaDist familia, const std::string& corpo,
                                         const std::string& contentType, const std::string& soapActionHeader) {
  const Nomes n = NomesDe(familia);
  PedidoDistribuicao p;
  auto erro = [&p](std::string e) { p.erros.push_back(std::move(e)); };

  // The content type must start with "application/soap+xml"; parameters after it, such as a
  // charset or an action, are allowed.
  if (contentType.rfind("application/soap+xml", 0) != 0) erro("content type: " + contentType);
  p.soapAction = AcaoSoap(contentType, soapActionHeader);
  // The action must be the service namespace, a slash and the operation name.
  if (p.soapAction != n.wsdl + "/" + n.operacao) erro("action: " + p.soapAction);

  // XML_PARSE_NONET keeps the parser off the network; XML_PARSE_NOBLANKS drops whitespace-only
  // text between elements.
  xmlDocPtr doc = xmlReadMemory(corpo.data(), static_cast<int>(corpo.size()), "pedido.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (!doc) {
    erro("XML malformado");
    return p;
  }
  // Frees the document on every return path below.
  const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> guarda(doc, xmlFreeDoc);
  xmlNodePtr env = xmlDocGetRootElement(doc);
  if (Nome(env) != "Envelope" || Ns(env) != kSoap12) erro("envelope SOAP 1.2 ausente");

  xmlNodePtr body = nullptr;
  // Every envelope child must be in the SOAP 1.2 namespace; when more than one is named Body, the
  // last one is used.
  for (xmlNodePtr c : Filhos(env)) {
    if (Ns(c) != kSoap12) erro("elemento fora do envelope: " + Nome(c));
    if (Nome(c) == "Body") body = c;
  }
  const auto op = Filhos(body);
  // Operation, data wrapper and distDFeInt must each be the single child of the element above,
  // with the expected name and namespace.
  if (op.size() != 1 || Nome(op[0]) != n.operacao || Ns(op[0]) != n.wsdl) {
    erro("corpo sem " + n.operacao);
    return p;
  }
  const auto dados = Filhos(op[0]);
  if (dados.size() != 1 || Nome(dados[0]) != n.dadosMsg || Ns(dados[0]) != n.wsdl) {
    erro("sem " + n.dadosMsg);
    return p;
  }
  const auto raiz = Filhos(dados[0]);
  if (raiz.size() != 1 || Nome(raiz[0]) != "distDFeInt" || Ns(raiz[0]) != n.ns) {
    erro("sem distDFeInt no namespace " + n.ns);
    return p;
  }
  if (xmlChar* v = xmlGetProp(raiz[0], BAD_CAST "versao")) {
    p.versao = reinterpret_cast<const char*>(v);
    xmlFree(v);
  }
  if (p.versao.empty()) erro("versao ausente");

  // The fields are walked with the cursor i: proximo takes the next element only if it has the
  // given name, so a field out of order stays in place and is reported at the end as unexpected.
  auto campos = Filhos(raiz[0]);
  std::size_t i = 0;
  auto proximo = [&](const std::string& nome) -> xmlNodePtr {
    if (i < campos.size() && Nome(campos[i]) == nome) {
      if (Ns(campos[i]) != n.ns) erro(nome + " fora do namespace");
      return campos[i++];
    }
    return nullptr;
  };

  // A missing tpAmb leaves the value empty, which the next check reports.
  if (xmlNodePtr t = proximo("tpAmb")) p.tpAmb = Conteudo(t);
  if (p.tpAmb != "1" && p.tpAmb != "2") erro("tpAmb: " + p.tpAmb);
  // cUFAutor is optional; when present it must be two digits.
  if (xmlNodePtr c = proximo("cUFAutor")) {
    p.cUFAutor = Conteudo(c);
    if (!Digitos(p.cUFAutor, 2, 2)) erro("cUFAutor: " + p.cUFAutor);
  }
  // proximo captures the cursor i by reference, so whatever LerCNPJouCPF consumes through it
  // advances the same walk.
  LerCNPJouCPF(proximo, p.CNPJ, p.CPF, erro);

  // Returns false only when the group is absent, so the chain below stops at the first group
  // present; forma records that group's name and its single child is checked for the digit count
  // given, 15 for an NSU and 44 for a key.
  auto grupo = [&](const std::string& nomeGrupo, const std::string& nomeCampo, std::string& valor,
                   std::size_t digitos) {
    xmlNodePtr g = proximo(nomeGrupo);
    if (!g) return false;
    p.forma = nomeGrupo;
    const auto f = Filhos(g);
    if (f.size() != 1 || Nome(f[0]) != nomeCampo) {
      erro(nomeGrupo + " sem " + nomeCampo);
      return true;
    }
    valor = Conteudo(f[0]);
    if (!Digitos(valor, digitos, digitos)) erro(nomeCampo + ": [" + valor + "]");
    return true;
  };
  // Example: with consNSU the first call returns false, the second true and the key group is not
  // tried; with both distNSU and consNSU, distNSU is taken and consNSU is left for the
  // unexpected-element check.
  if (!grupo("distNSU", "ultNSU", p.ultNSU, 15) && !grupo("consNSU", "NSU", p.NSU, 15) &&
      !grupo(n.grupoChave, n.tagChave, p.chave, 44))
    erro("nenhum grupo distNSU, consNSU ou " + n.grupoChave);
  // Only the first leftover element is named.
  if (i != campos.size()) erro("elemento inesperado: " + Nome(campos[i]));
  return p;
}

std::string XmlResNFe(const std::string& chave, const std::string& cnpj, const std::string& xNome) {
  return "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + chave + "</chNFe><CNPJ>" +
         cnpj + "</CNPJ><xNome>" + xNome +
         "</xNome><IE>110042490114</IE><dhEmi>2024-05-02T10:15:30-03:00</dhEmi><tpNF>1</tpNF><vNF>1500.50</vNF>"
         "<digVal>q1w2e3r4t5y6u7i8o9p0a1s2d3f=</digVal><dhRecbto>2024-05-02T10:15:35-03:00</dhRecbto>"
         "<nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// cStatProt goes into protNFe, so a test can deliver a processed NF-e whose protocol status
// differs from the default 100.
std::string XmlNFeProc(const std::string& chave, const std::string& cnpj, const std::string& xNome, int cStatProt) {
  return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave +
         "\" versao=\"4.00\"><ide><cUF>35</cUF><natOp>VENDA</natOp><mod>55</mod><dhEmi>2024-05-03T08:00:00-03:00"
         "</dhEmi><tpNF>1</tpNF></ide><emit><CNPJ>" + cnpj + "</CNPJ><xNome>" + xNome +
         "</xNome><enderEmit><xLgr>RUA A</xLgr></enderEmit><IE>110042490114</IE></emit><total><ICMSTot>"
         "<vProd>250.00</vProd><vNF>250.00</vNF></ICMSTot></total></infNFe></NFe><protNFe versao=\"4.00\">"
         "<infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009</verAplic><chNFe>" + chave +
         "</chNFe><dhRecbto>2024-05-03T08:00:10-03:00</dhRecbto><nProt>135240000000002</nProt>"
         "<digVal>z9x8c7v6b5n4m3=</digVal><cStat>" + std::to_string(cStatProt) +
         "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
}

std::string XmlResEventoNFe(const std::string& chave, const std::string& tpEvento, int nSeq) {
  return "<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>91</cOrgao>"
         "<CNPJ>11222333000181</CNPJ><chNFe>" + chave +
         "</chNFe><dhEvento>2024-05-04T09:00:00-03:00</dhEvento><tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>" +
         std::to_string(nSeq) +
         "</nSeqEvento><xEvento>Ci&#234;ncia da Opera&ccedil;&atilde;o</xEvento><dhRecbto>2024-05-04T09:00:02-03:00"
         "</dhRecbto><nProt>891240000000003</nProt></resEvento>";
}

namespace {
// Zero-pads n to the given width: Seq(7, 2) is "07" and Seq(7, 3) is "007".
std::string Seq(int n, int digitos) {
  char b[8];
  std::snprintf(b, sizeof b, "%0*d", digitos, n);
  return b;
}
}  // namespace

// The event Id is "ID", tpEvento, the key and nSeq padded to two digits; the CT-e builder below
// pads to three.
std::string XmlProcEventoNFe(const std::string& chave, const std::string& tpEvento, int nSeq) {
  const std::string id = "ID" + tpEvento + chave + Seq(nSeq, 2);
  return "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
         "<infEvento Id=\"" + id + "\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" +
         chave + "</chNFe><dhEvento>2024-05-04T09:00:00-03:00</dhEvento><tpEvento>" + tpEvento +
         "</tpEvento><nSeqEvento>" + std::to_string(nSeq) +
         "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Ciencia da Operacao"
         "</descEvento></detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento Id=\"ID891240000000004\">"
         "<tpAmb>2</tpAmb><verAplic>AN_1.5.0</verAplic><cOrgao>91</cOrgao><cStat>135</cStat><xMotivo>Evento "
         "registrado e vinculado a NF-e</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>" + tpEvento +
         "</tpEvento><xEvento>Ciencia da Operacao</xEvento><nSeqEvento>" + std::to_string(nSeq) +
         "</nSeqEvento><CNPJDest>11222333000181</CNPJDest><dhRegEvento>2024-05-04T09:00:03-03:00</dhRegEvento>"
         "<nProt>891240000000004</nProt></infEvento></retEvento></procEventoNFe>";
}

// rootProc names both the opening and the closing root tag.
std::string XmlCTeProc(const std::string& chave, const std::string& cnpj, const std::string& xNome,
                       const std::string& rootProc) {
  return "<" + rootProc + " xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe" +
         chave + "\" versao=\"4.00\"><ide><cUF>35</cUF><mod>57</mod><dhEmi>2024-06-01T07:30:00-03:00</dhEmi></ide>"
         "<emit><CNPJ>" + cnpj + "</CNPJ><IE>110042490114</IE><xNome>" + xNome +
         "</xNome></emit><vPrest><vTPrest>830.15</vTPrest><vRec>830.15</vRec></vPrest></infCte></CTe>"
         "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chCTe>" + chave +
         "</chCTe><dhRecbto>2024-06-01T07:30:09-03:00</dhRecbto><nProt>135240000000005</nProt>"
         "<digVal>c7v6b5n4m3=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>"
         "</protCTe></" + rootProc + ">";
}

std::string XmlProcEventoCTe(const std::string& chave, const std::string& tpEvento, int nSeq) {
  const std::string id = "ID" + tpEvento + chave + Seq(nSeq, 3);
  return "<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><eventoCTe versao=\"4.00\">"
         "<infEvento Id=\"" + id + "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>" +
         chave + "</chCTe><dhEvento>2024-06-02T11:00:00-03:00</dhEvento><tpEvento>" + tpEvento +
         "</tpEvento><nSeqEvento>" + std::to_string(nSeq) +
         "</nSeqEvento><detEvento versao=\"4.00\"><evPrestDesacordo><descEvento>Prestacao do Servico em Desacordo"
         "</descEvento><indDesacordoOper>1</indDesacordoOper><xObs>Carga avariada</xObs></evPrestDesacordo>"
         "</detEvento></infEvento></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento Id=\"ID135240000000006\">"
         "<tpAmb>2</tpAmb><verAplic>SP-CTe-2024</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento "
         "registrado e vinculado ao CT-e</xMotivo><chCTe>" + chave + "</chCTe><tpEvento>" + tpEvento +
         "</tpEvento><xEvento>Prestacao do Servico em Desacordo</xEvento><nSeqEvento>" + std::to_string(nSeq) +
         "</nSeqEvento><dhRegEvento>2024-06-02T11:00:04-03:00</dhRegEvento><nProt>135240000000006</nProt>"
         "</infEvento></retEventoCTe></procEventoCTe>";
}

// The handler captures this, so the fake must stay alive while the server can still route requests
// to its path.
FakeDistribuicao::FakeDistribuicao(TlsServer& servidor, FamiliaDist familia, std::string caminho)
    : FServidor(servidor), FFamilia(familia), FCaminho(std::move(caminho)) {
  FServidor.On(FCaminho, [this](const Request& r) {
    // The whole request is handled under FTrava, so recording and choosing the reply form one step
    // as seen from the test thread.
    std::lock_guard trava(FTrava);
    // Every request is recorded, including those that fail the checks.
    FPedidos.push_back(LerPedidoDistribuicao(FFamilia, r.body, r.Header("Content-Type"), r.Header("SOAPAction")));
    // Any deviation gets HTTP 500 with an empty SOAP fault, before the callback or the queue is
    // consulted.
    if (!FPedidos.back().erros.empty()) return Reply::Status(500, Envelope("<soap:Fault/>"));
    // A callback, once set, takes precedence over the queue and renders a fresh reply, with a
    // fresh dhResp, for each request.
    if (FAtendente) return Reply::Ok(EnvelopeResposta(FFamilia, FAtendente(FPedidos.back()).Xml(FFamilia)));
    if (FRespostas.empty()) return Reply::Status(500, Envelope("<soap:Fault/>"));
    // The index is clamped to the last entry while FProxima keeps counting: with replies A and B
    // queued, three requests get A, B and B.
    const std::string& corpo = FRespostas[std::min(FProxima, FRespostas.size() - 1)];
    ++FProxima;
    return Reply::Ok(corpo);
  });
}

// The reply is rendered now, so an empty dhResp carries the time of this call, not of the request
// that later receives it.
void FakeDistribuicao::Responder(const RespostaDistribuicao& resposta) {
  ResponderBruto(EnvelopeResposta(FFamilia, resposta.Xml(FFamilia)));
}

// Queued envelopes are sent exactly as given.
void FakeDistribuicao::ResponderBruto(std::string envelope) {
  std::lock_guard trava(FTrava);
  FRespostas.push_back(std::move(envelope));
}

void FakeDistribuicao::ResponderCom(Atendente atendente) {
  std::lock_guard trava(FTrava);
  FAtendente = std::move(atendente);
}

std::string FakeDistribuicao::Url() const { return FServidor.Url(FCaminho); }

// Returns a copy made under the lock, so the test reads a snapshot while the server thread may
// still append.
std::vector<PedidoDistribuicao> FakeDistribuicao::Pedidos() const {
  std::lock_guard trava(FTrava);
  return FPedidos;
}

}  // namespace fakes
