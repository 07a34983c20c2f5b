/*
 * Scriptable fake for NFS-e web services on the TlsServer. Tests queue replies per path and SOAP
 * action, or give a function that computes them. Atender records each request, refuses empty
 * prefixed namespace declarations, optionally enforces a token header, then picks a reply. Routes,
 * recorded requests and settings all sit behind FTrava. The static builders produce the SOAP
 * 1.1/1.2 envelopes and faults, HTML pages, JSON, multipart and file-backed replies that tests
 * queue.
 */
#include "fakes/FakeNFSe.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "fakes/SoapXml.h"
#include "platform/NameSpacesXml.h"
#include "platform/Text.h"

namespace fakes {

namespace {

std::string LerArquivo(const std::string& caminho) {
  // The path bytes are taken as UTF-8 through char8_t, so accented file names open the same on
  // every platform. A missing file throws instead of producing an empty reply.
  std::ifstream in(std::filesystem::path(reinterpret_cast<const char8_t*>(caminho.c_str())), std::ios::binary);
  if (!in) throw std::runtime_error("arquivo de resposta não encontrado: " + caminho);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string ValorNoPedido(const std::string& corpo, const std::string& elemento) {
  // Unescapes first, so an XML message carried escaped inside a SOAP element can be searched too.
  // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
  const std::string texto =
      platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(corpo, "&lt;", "<"), "&gt;", ">"), "&amp;", "&");
  for (std::size_t i = texto.find('<'); i != std::string::npos; i = texto.find('<', i + 1)) {
    // The name ends at whitespace, '/' or '>'. End tags yield names starting with '/', which never
    // equal elemento, so only start tags match.
    const std::size_t fimNome = texto.find_first_of(" \t\r\n/>", i + 1);
    if (fimNome == std::string::npos) break;
    std::string nome = texto.substr(i + 1, fimNome - i - 1);
    // The prefix is dropped, so "<ns2:Numero>" matches elemento "Numero".
    if (const std::size_t dois = nome.find(':'); dois != std::string::npos) nome = nome.substr(dois + 1);
    if (nome != elemento) continue;
    const std::size_t abre = texto.find('>', fimNome);
    // A self-closing element yields empty text.
    if (abre == std::string::npos || texto[abre - 1] == '/') return {};
    const std::size_t fecha = texto.find('<', abre);
    // Returns the trimmed text up to the next '<'. For an element holding child elements that is
    // only the text before its first child.
    return fecha == std::string::npos ? std::string() : platform::Trim(texto.substr(abre + 1, fecha - abre - 1));
  }
  return {};
}

// Header names compare case-insensitively; the first match wins and an absent header gives empty.
std::string RequisicaoNFSe::Cabecalho(const std::string& nome) const {
  for (const auto& [n, v] : cabecalhos)
    if (platform::SameText(n, nome)) return v;
  return {};
}

FakeNFSe::FakeNFSe(TlsServer& servidor) : FServidor(servidor) {}

// Replies queue per path and action. The first registration for a path binds the server handler,
// which holds this, so the fake has to stay alive while the server can still call that path.
void FakeNFSe::Responder(const std::string& path, const std::string& acao, Reply resposta) {
  std::lock_guard lock(FTrava);
  const bool nova = !FRotas.count(path);
  FRotas[path][acao].respostas.push_back(std::move(resposta));
  if (nova) FServidor.On(path, [this](const Request& r) { return Atender(r); });
}

// Queued in order. Atender plays them one per request and repeats the last: with A and B queued,
// calls return A, B, B, and so on.
void FakeNFSe::ResponderSequencia(const std::string& path, const std::string& acao, std::vector<Reply> respostas) {
  for (auto& r : respostas) Responder(path, acao, std::move(r));
}

void FakeNFSe::ResponderCom(const std::string& path, const std::string& acao, TResposta resposta) {
  std::lock_guard lock(FTrava);
  const bool nova = !FRotas.count(path);
  // A computed reply is checked before the queued ones, so it takes precedence for that action.
  FRotas[path][acao].calculada = std::move(resposta);
  if (nova) FServidor.On(path, [this](const Request& r) { return Atender(r); });
}

void FakeNFSe::ResponderPadrao(Reply resposta) {
  {
    std::lock_guard lock(FTrava);
    // Used when no route exists for the path, or when the matched action has no computed reply and
    // no queued replies.
    FPadrao = std::move(resposta);
  }
  // Also the paths no route names: the server hands them here.
  FServidor.OnAnyOther([this](const Request& r) { return Atender(r); });
}

// Once set, every path except pathToken must send this header with exactly this value, or the
// request gets 401. An empty header name turns the check off.
void FakeNFSe::ExigirToken(const std::string& pathToken, const std::string& cabecalho, const std::string& valor) {
  std::lock_guard lock(FTrava);
  FPathToken = pathToken;
  FCabecalhoToken = cabecalho;
  FValorToken = valor;
}

std::vector<RequisicaoNFSe> FakeNFSe::Requisicoes() const {
  std::lock_guard lock(FTrava);
  return FRequisicoes;
}

std::vector<std::string> FakeNFSe::NameSpacesVazios() const {
  std::lock_guard lock(FTrava);
  return FNameSpacesVazios;
}

std::size_t FakeNFSe::QuantasRequisicoes() const {
  std::lock_guard lock(FTrava);
  return FRequisicoes.size();
}

// Paired with QuantasRequisicoes to fetch only the requests that arrived after a mark; a start at
// or past the end gives an empty vector.
std::vector<RequisicaoNFSe> FakeNFSe::RequisicoesDesde(std::size_t AInicio) const {
  std::lock_guard lock(FTrava);
  if (AInicio >= FRequisicoes.size()) return {};
  return std::vector<RequisicaoNFSe>(FRequisicoes.begin() + static_cast<std::ptrdiff_t>(AInicio), FRequisicoes.end());
}

Reply FakeNFSe::Atender(const Request& r) {
  RequisicaoNFSe q;
  q.method = r.method;
  q.path = r.path;
  q.query = r.query;
  q.target = r.target;
  q.contentType = r.Header("Content-Type");
  // Names compare case-insensitively; if several SOAPAction headers arrive, the last one wins.
  for (const auto& [nome, valor] : r.headers)
    if (platform::SameText(nome, "SOAPAction")) {
      q.temSoapActionHeader = true;
      q.soapActionHeader = valor;
    }
  q.acao = soapxml::AcaoSoap(q.contentType, q.soapActionHeader);
  q.authorization = r.Header("Authorization");
  q.body = r.body;
  q.partes = r.parts;
  q.clientSubject = r.clientSubject;
  q.cabecalhos = r.headers;

  std::vector<std::string> vazios = platform::NameSpacesPrefixadosVazios(q.body);
  for (const RequestPart& parte : q.partes)
    for (std::string& v : platform::NameSpacesPrefixadosVazios(parte.content)) vazios.push_back(std::move(v));

  std::unique_lock lock(FTrava);
  // Recorded before any check, so refused requests also show up in Requisicoes.
  FRequisicoes.push_back(q);
  if (!vazios.empty()) {
    for (const std::string& v : vazios) FNameSpacesVazios.push_back(r.path + ": " + v);
    // Each empty declaration found in the body and in every part is logged, and the request is
    // refused with a 400 SOAP 1.1 fault naming the first one.
    Reply falha = FalhaSoap11("soap:Client", "XML mal formado: declaração de namespace vazia " + vazios.front());
    falha.status = 400;
    return falha;
  }
  if (!FCabecalhoToken.empty() && r.path != FPathToken && r.Header(FCabecalhoToken) != FValorToken)
    return Json("{\"erro\":\"token ausente ou inválido\"}", 401);
  auto porPath = FRotas.find(r.path);
  if (porPath == FRotas.end()) return FPadrao ? *FPadrao : Reply::Status(404, "not found");
  auto rota = porPath->second.find(q.acao);
  // An action with no route of its own falls back to the route registered under the empty action.
  if (rota == porPath->second.end()) rota = porPath->second.find("");
  if (rota != porPath->second.end() && rota->second.calculada) {
    // Answered outside the lock: the answer may look at this fake.
    const TResposta calculada = rota->second.calculada;
    // Unlocked before the call, so a computed reply can use this fake's accessors without
    // deadlocking on FTrava.
    lock.unlock();
    return calculada(q);
  }
  if (rota == porPath->second.end() || rota->second.respostas.empty())
    return FPadrao ? *FPadrao : FalhaSoap11("soap:Client", "Ação SOAP desconhecida: " + q.acao);
  Rota& rt = rota->second;
  // proxima stops one past the last reply, so min keeps i on the final reply and it repeats for
  // every later request.
  const std::size_t i = std::min(rt.proxima, rt.respostas.size() - 1);
  if (rt.proxima < rt.respostas.size()) ++rt.proxima;
  return rt.respostas[i];
}

// ---- Builders --------------------------------------------------------------------------------

std::string FakeNFSe::EnvelopeSoap11(const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
         corpo + "</soap:Body></soap:Envelope>";
}

std::string FakeNFSe::EnvelopeSoap12(const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
         corpo + "</soap:Body></soap:Envelope>";
}

Reply FakeNFSe::Soap11(const std::string& corpo, int status) {
  // SOAP 1.1 replies use text/xml; any status may be set, and faults use 500.
  Reply r = Reply::Ok(EnvelopeSoap11(corpo), "text/xml; charset=utf-8");
  r.status = status;
  return r;
}

Reply FakeNFSe::Soap12(const std::string& corpo, int status) {
  // SOAP 1.2 replies use application/soap+xml instead.
  Reply r = Reply::Ok(EnvelopeSoap12(corpo), "application/soap+xml; charset=utf-8");
  r.status = status;
  return r;
}

Reply FakeNFSe::FalhaSoap11(const std::string& codigo, const std::string& mensagem) {
  return Soap11("<soap:Fault><faultcode>" + codigo + "</faultcode><faultstring>" + mensagem +
                    "</faultstring></soap:Fault>",
                500);
}

Reply FakeNFSe::FalhaSoap12(const std::string& codigo, const std::string& motivo, const std::string& detalhe) {
  // motivo is inserted unescaped, tagged as pt-BR, and detalhe goes into soap:Detail as markup.
  return Soap12("<soap:Fault><soap:Code><soap:Value>" + codigo + "</soap:Value></soap:Code><soap:Reason><soap:Text "
                "xml:lang=\"pt-BR\">" + motivo + "</soap:Text></soap:Reason><soap:Detail>" + detalhe +
                    "</soap:Detail></soap:Fault>",
                500);
}

Reply FakeNFSe::PaginaHtml(int status, const std::string& titulo) {
  Reply r = Reply::Ok("<!DOCTYPE html>\n<html><head><title>" + titulo + "</title></head><body><h1>" + titulo +
                          "</h1><p>O servidor n&atilde;o p&ocirc;de atender.<br>Tente mais tarde.</p></body></html>",
                      "text/html");
  r.status = status;
  return r;
}

Reply FakeNFSe::Vazia(int status) {
  Reply r = Reply::Ok("", "text/xml");
  r.status = status;
  return r;
}

Reply FakeNFSe::Json(const std::string& json, int status) {
  Reply r = Reply::Ok(json, "application/json; charset=utf-8");
  r.status = status;
  return r;
}

// Each part becomes a form-data field with the given name, followed by the closing boundary. The
// reply's content type carries the same boundary.
Reply FakeNFSe::Multipart(const std::string& boundary, const std::vector<std::pair<std::string, std::string>>& partes) {
  std::string corpo;
  for (const auto& [nome, conteudo] : partes)
    corpo += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + nome + "\"\r\n\r\n" + conteudo + "\r\n";
  corpo += "--" + boundary + "--\r\n";
  return Reply::Ok(corpo, "multipart/form-data; boundary=" + boundary);
}

Reply FakeNFSe::Arquivo(const std::string& caminho, const std::string& contentType, int status) {
  Reply r = Reply::Ok(LerArquivo(caminho), contentType);
  r.status = status;
  return r;
}

// Only sets the reply's delay field; the rest of the reply is returned unchanged.
Reply FakeNFSe::Atrasada(Reply resposta, std::chrono::milliseconds atraso) {
  resposta.delay = atraso;
  return resposta;
}

}  // namespace fakes
