/*
 * Builds the national API's fake on top of a FakeNFSe. Each Responder call here only prefixes the
 * path with the distribution or issuing base and registers it with an empty action, so any request
 * to that exact path gets the reply whatever its action. The document builders fill test XML files
 * from the fixtures, then compress, Base64-encode and quote them as JSON text. Lote places them in
 * a distribution batch whose JSON members are written in a fixed order by string concatenation.
 */
#include "fakes/FakeNFSeNacional.h"

#include <cstdio>
#include <stdexcept>

#include "fakes/FakeDistribuicao.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace fakes {

namespace {

// Returns the text as a JSON string literal with its quotes, escaped by
// platform::AppendJsonEscaped; keys, types and compressed documents all pass through here so the
// batch stays valid JSON.
std::string Aspas(const std::string& texto) {
  std::string r = "\"";
  platform::AppendJsonEscaped(r, texto);
  return r + "\"";
}

// A national test document with its placeholders ("{NOME}") replaced.
std::string Modelo(const std::string& arquivo, const std::vector<std::pair<std::string, std::string>>& valores) {
  // An empty read counts as a missing file, so an empty fixture also throws. Each placeholder is
  // then replaced wherever it occurs.
  std::string xml = testsupport::ReadFileBytes(testsupport::Fixture("nfse/nacional/" + arquivo));
  if (xml.empty()) throw std::runtime_error("documento de teste ausente: " + testsupport::Fixture("nfse/nacional/" + arquivo));
  for (const auto& [nome, valor] : valores) xml = platform::ReplaceAll(xml, "{" + nome + "}", valor);
  return xml;
}

// The number on `largura` digits, zeros on the left.
std::string Zeros(int numero, std::size_t largura) {
  // Pads but never truncates: Zeros(42, 5) gives "00042", while Zeros(123456, 3) keeps "123456".
  const std::string n = std::to_string(numero);
  return n.size() >= largura ? n : std::string(largura - n.size(), '0') + n;
}

}  // namespace

// FServico is built on the same server, and FServidor is kept for the URLs that SecaoTabela
// writes.
FakeNFSeNacional::FakeNFSeNacional(TlsServer& servidor) : FServidor(servidor), FServico(servidor) {}

std::string FakeNFSeNacional::SecaoTabela() const {
  std::string s = "[PadraoNacional]\n";
  // Production and homologation get the same two URLs, so either environment runs against this one
  // fake; the lines come out as ProRecepcionar, ProConsultarDFe, HomRecepcionar, HomConsultarDFe.
  for (const char* amb : {"Pro", "Hom"}) {
    s += std::string(amb) + "Recepcionar=" + FServidor.Url(kBaseEmissao) + "\n";
    s += std::string(amb) + "ConsultarDFe=" + FServidor.Url(kBaseDistribuicao) + "\n";
  }
  return s;
}

void FakeNFSeNacional::ResponderDFe(int64_t nsu, Reply resposta) {
  // NSU 7 becomes the route "/contribuintes/DFe/7", so a read that walks several NSUs needs one
  // reply queued per NSU.
  ResponderDistribuicao("/DFe/" + std::to_string(nsu), std::move(resposta));
}
void FakeNFSeNacional::ResponderDistribuicao(const std::string& path, Reply resposta) {
  FServico.Responder(kBaseDistribuicao + path, "", std::move(resposta));
}
void FakeNFSeNacional::ResponderEmissao(const std::string& path, Reply resposta) {
  FServico.Responder(kBaseEmissao + path, "", std::move(resposta));
}
void FakeNFSeNacional::ResponderParametros(const std::string& path, Reply resposta) {
  // kBaseEmissao is a const char*, so it is wrapped in std::string before it is joined to the
  // literal; the other Responder methods already have a std::string path on the right.
  FServico.Responder(std::string(kBaseEmissao) + "/parametros_municipais" + path, "", std::move(resposta));
}

std::string FakeNFSeNacional::NotaModelo(const std::string& chave, int numero, int dps) {
  // NDPS15 and NDPS are two forms of the same DPS number: for dps 3 they fill "000000000000003"
  // and "3".
  return Modelo("nfse.xml", {{"CHAVE", chave},
                             {"NNFSE", std::to_string(numero)},
                             {"NDPS15", Zeros(dps, 15)},
                             {"NDPS", std::to_string(dps)}});
}

std::string FakeNFSeNacional::EventoModelo(const std::string& chave, const std::string& codigo, int seq) {
  // SEQ is the sequence on three digits (seq 1 gives "001") and NSEQ the plain number.
  return Modelo("evento.xml",
                {{"CHAVE", chave}, {"CODIGO", codigo}, {"SEQ", Zeros(seq, 3)}, {"NSEQ", std::to_string(seq)}});
}

std::string FakeNFSeNacional::Compactar(std::string_view xml) { return platform::EncodeBase64(Gzip(xml)); }

DocumentoNacional FakeNFSeNacional::NFSe(int64_t nsu, const std::string& chave, std::string_view xml) {
  // The NSU is written as bare digits and the XML as a quoted Base64 text; tipoEvento is left
  // empty, which Lote writes as null.
  return {std::to_string(nsu), chave, "NFSE", "", Aspas(Compactar(xml))};
}

DocumentoNacional FakeNFSeNacional::Evento(int64_t nsu, const std::string& chave, const std::string& tipoEvento,
                                           std::string_view xml) {
  return {std::to_string(nsu), chave, "EVENTO", tipoEvento, Aspas(Compactar(xml))};
}

std::string FakeNFSeNacional::Mensagem(const std::string& codigo, const std::string& descricao,
                                       const std::string& complemento) {
  // "Mensagem" is always null and "Parametros" always empty; the object text is meant to be joined
  // into the arrays that Lote takes as erros or alertas.
  return "{\"Mensagem\":null,\"Parametros\":[],\"Codigo\":" + Aspas(codigo) + ",\"Descricao\":" + Aspas(descricao) +
         ",\"Complemento\":" + Aspas(complemento) + "}";
}

Reply FakeNFSeNacional::Lote(const std::string& status, const std::vector<DocumentoNacional>& documentos,
                             const std::string& erros, const std::string& alertas, int http) {
  // Elements are joined with commas, none before the first, so an empty list gives "[]". nsu and
  // arquivoXml are pasted raw, so a test can give values that are not numbers or valid JSON.
  std::string lote = "[";
  for (std::size_t i = 0; i < documentos.size(); ++i) {
    const DocumentoNacional& d = documentos[i];
    if (i) lote += ",";
    lote += "{\"NSU\":" + d.nsu + ",\"ChaveAcesso\":" + Aspas(d.chave) + ",\"TipoDocumento\":" + Aspas(d.tipo) +
            ",\"TipoEvento\":" + (d.tipoEvento.empty() ? std::string("null") : Aspas(d.tipoEvento)) +
            ",\"ArquivoXml\":" + d.arquivoXml + ",\"DataHoraGeracao\":\"2026-03-11T08:00:00\"}";
  }
  lote += "]";
  // erros and alertas are inserted as given (null by default), so the caller passes array text
  // such as "[" + Mensagem(...) + "]". The HTTP status goes unchanged to FakeNFSe::Json.
  return FakeNFSe::Json("{\"StatusProcessamento\":" + Aspas(status) + ",\"LoteDFe\":" + lote +
                            ",\"Alertas\":" + alertas + ",\"Erros\":" + erros +
                            ",\"TipoAmbiente\":\"PRODUCAO\",\"VersaoAplicativo\":\"1.0.0\","
                            "\"DataHoraProcessamento\":\"2026-03-12T10:20:30.123-03:00\"}",
                        http);
}

}  // namespace fakes
