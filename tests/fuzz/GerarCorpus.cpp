// Writes the seed corpus of the fuzz targets from the fixtures of the tests
// (the fake services' builders, the stand-in's window reads, the shapes the
// reader tests use). Run once after a fixture changes:
//   build/tests/fuzz/fuzz_gerar_corpus tests/fuzz/corpus
// Existing seeds of the same names are overwritten; inputs added for faults
// found ("regressao-*") are left alone.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "LeitoresNfse.h"
#include "fakes/FakeDistribuicao.h"
#include "fakes/FakeEventosCTe.h"
#include "nfse/support/RespostaEmCDATA.h"
#include "nfse/support/TextosLivres.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Text.h"
#include "platform/Zip.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/Caminhos.h"

namespace {

namespace fs = std::filesystem;
using namespace fakes;

// The corpus folder from the command line; main sets it before any generator runs, and every seed
// path is built under it.
fs::path gRaiz;

// Each seed is one file named nome in a folder per target, so a target's seeds are exactly the
// files of its folder.
void Gravar(const std::string& alvo, const std::string& nome, const std::string& bytes) {
  // The target folder is created first so a fresh corpus folder needs no setup.
  const fs::path pasta = gRaiz / alvo;
  fs::create_directories(pasta);
  // Binary mode writes the bytes as given, 0xFF separators and single-byte code page text
  // included. A file of the same name is truncated and rewritten, so a rerun replaces a seed
  // instead of adding a copy.
  std::ofstream(pasta / nome, std::ios::binary) << bytes;
}

// Fixed identifiers shared by the fixtures, so every seed of a family names the same document: two
// 44-digit keys and a 14-digit CNPJ.
const std::string kChaveNFe = "35240511222333000181550010000001231123456786";
const std::string kChaveCTe = "35240611222333000181570010000004561123456780";
const std::string kCNPJ = "11222333000181";
// One 0xFF byte, the separator of the pieces in the assembled inputs of several targets.
const std::string kSep(1, '\xFF');

// One byte with the value b, used as the choice byte most targets read first.
std::string Byte(unsigned b) { return std::string(1, static_cast<char>(b)); }

// The first byte of an NfseLeitores input for the reader of a provider class.
std::string Leitor(std::string_view classe) { return fuzz::ByteDoLeitor("TVORuNFSeProvider" + std::string(classe)); }

// The bytes of tests/fixtures/<relativo>.
std::string Arquivo(const std::string& relativo) { return testsupport::ReadFileBytes(testsupport::Fixture(relativo)); }

// "&", "<" and ">" as entities: a document sent as the text of an element.
std::string Escapado(const std::string& texto) {
  // The "&" must be replaced first: done last, it would turn the "&lt;" just written into
  // "&amp;lt;".
  return platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(texto, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

// The content of a SOAP reply's Body (any prefix), as the NFS-e clients
// hand it to their clean-up steps; the text itself when it has none.
std::string CorpoSoap(const std::string& resposta) {
  // The search runs on a lowercased copy so any letter case of the Body tag matches; the positions
  // found then cut the original text.
  const std::string m = platform::LowerCase(resposta);
  std::size_t abre = m.find("body");
  // Only a "body" right after "<" or ":" counts, e.g. "<soap:Body" or "<Body" but not "<tbody" or
  // "nobody". Checking abre > 0 first keeps m[abre - 1] inside the text.
  while (abre != std::string::npos && !(abre > 0 && (m[abre - 1] == '<' || m[abre - 1] == ':')))
    abre = m.find("body", abre + 1);
  // The content starts after the '>' that ends the opening tag, so any attributes of Body are left
  // out.
  const std::size_t inicio = abre == std::string::npos ? abre : m.find('>', abre);
  const std::size_t fim = m.rfind("body>");
  // The last "body>" is taken as the closing tag, and the '<' found backwards from it starts that
  // tag, e.g. the '<' of "</soap:Body>".
  const std::size_t fecha = fim == std::string::npos ? fim : m.rfind('<', fim);
  // With no Body, or a closing tag not after the opening one, the reply is used whole.
  if (inicio == std::string::npos || fecha == std::string::npos || fecha <= inicio) return resposta;
  return resposta.substr(inicio + 1, fecha - inicio - 1);
}

// Escapado undone ("&quot;" too): the document a reply carries as text.
std::string Desescapado(const std::string& texto) {
  // The replacements run in the listed order, "&amp;" last, so "&amp;lt;" becomes "&lt;" and not
  // "<": exactly one level of escaping is removed.
  std::string t = texto;
  for (const auto& [de, para] : {std::pair<const char*, const char*>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                 {"&amp;", "&"}})
    t = platform::ReplaceAll(t, de, para);
  return t;
}

// The first element of that name, unprefixed, tags included; empty when none.
std::string PrimeiroElemento(const std::string& texto, const std::string& nome) {
  // A match must be followed by '>' or a space, so a search for "Nfse" skips "<NfseX". A prefixed
  // "<ns2:CompNfse" is never found, since the name must follow "<" directly.
  std::size_t abre = texto.find("<" + nome);
  while (abre != std::string::npos && texto[abre + 1 + nome.size()] != '>' && texto[abre + 1 + nome.size()] != ' ')
    abre = texto.find("<" + nome, abre + 1);
  const std::size_t fecha = abre == std::string::npos ? abre : texto.find("</" + nome + ">", abre);
  // The length runs to the end of the closing tag: nome.size() + 3 covers "</", the name and ">",
  // e.g. "</a>" is 1 + 3 = 4 characters.
  return fecha == std::string::npos ? std::string() : texto.substr(abre, fecha + nome.size() + 3 - abre);
}

const std::string kNsNFe = "http://www.portalfiscal.inf.br/nfe";
const std::string kSoap = "http://www.w3.org/2003/05/soap-envelope";

// A SOAP 1.2 envelope with the result inside nfeResultMsg, which carries the service namespace
// passed in; the consult and envelope seeds use it.
std::string EnvelopeNFe(const std::string& wsdl, const std::string& resultado) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + kSoap +
         "\"><soap:Body><nfeResultMsg xmlns=\"" + wsdl + "\">" + resultado + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// valor is inserted as is, so callers must pass text that is already escaped.
std::string Elemento(const std::string& nome, const std::string& valor) { return "<" + nome + ">" + valor + "</" + nome + ">"; }

// Only the inner retEvento's cStat follows the argument; the batch's own cStat stays fixed, so the
// two seeds differ only in the event's status.
std::string RetEnvEvento(int cStat) {
  std::string r = "<retEnvEvento xmlns=\"" + kNsNFe + "\" versao=\"1.00\">" + Elemento("idLote", "1") +
                  Elemento("tpAmb", "2") + Elemento("verAplic", "AN_1.5.0") + Elemento("cOrgao", "91") +
                  Elemento("cStat", "128") + Elemento("xMotivo", "Lote de evento processado");
  // The event carries every field ExigirMesmoResultado compares, plus chNFe and one chNFePend, so
  // the EventoNFe round trip has a value to compare for each.
  r += "<retEvento versao=\"1.00\"><infEvento Id=\"ID891240000000001\">" + Elemento("tpAmb", "2") +
       Elemento("verAplic", "AN_1.5.0") + Elemento("cOrgao", "91") + Elemento("cStat", std::to_string(cStat)) +
       Elemento("xMotivo", "Evento registrado e vinculado a NF-e") + Elemento("chNFe", kChaveNFe) +
       Elemento("tpEvento", "210210") + Elemento("xEvento", "Ciencia da Operacao") + Elemento("nSeqEvento", "1") +
       Elemento("CNPJDest", kCNPJ) + Elemento("dhRegEvento", "2024-05-10T14:03:00-03:00") +
       Elemento("nProt", "891240000000001") + "<chNFePend>" + kChaveNFe + "</chNFePend></infEvento></retEvento>";
  return r + "</retEnvEvento>";
}

// A consult reply whose status is the argument. comEvento appends a procEventoNFe of event type
// "110111" after the protocol.
std::string RetConsSit(int cStat, bool comEvento) {
  std::string r = "<retConsSitNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\">" + Elemento("tpAmb", "2") +
                  Elemento("verAplic", "SP_NFE_PL009_V4") + Elemento("cStat", std::to_string(cStat)) +
                  Elemento("xMotivo", "Autorizado o uso da NF-e") + Elemento("cUF", "35") +
                  Elemento("dhRecbto", "2024-05-10T11:00:00-03:00") + Elemento("chNFe", kChaveNFe);
  // Only these three statuses get a protNFe, and its own cStat stays "100" whatever the reply's
  // is. Any other, e.g. 217 in the "nao-consta" seed, yields a reply with no protocol at all.
  if (cStat == 100 || cStat == 101 || cStat == 110)
    r += "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000010\">" + Elemento("tpAmb", "2") +
         Elemento("verAplic", "SP_NFE_PL009_V4") + Elemento("chNFe", kChaveNFe) +
         Elemento("dhRecbto", "2024-05-03T08:00:10-03:00") + Elemento("nProt", "135240000000010") +
         Elemento("digVal", "q1w2e3r4t5y6u7i8o9p0a1s2d3f=") + Elemento("cStat", "100") +
         Elemento("xMotivo", "Autorizado o uso da NF-e") + "</infProt></protNFe>";
  if (comEvento) r += XmlProcEventoNFe(kChaveNFe, "110111", 1);
  return r + "</retConsSitNFe>";
}

// For each family this writes three envelope seeds (no documents, four documents, one cut short)
// and one assembled seed. It then writes the DocZip seeds, which are shared by both families.
void Distribuicao() {
  for (auto familia : {FamiliaDist::NFe, FamiliaDist::CTe}) {
    const bool nfe = familia == FamiliaDist::NFe;
    const std::string alvo = nfe ? "DistribuicaoNFe" : "DistribuicaoCTe";
    RespostaDistribuicao vazia;
    // Byte(0) is even, so the distribution target takes the rest as the SOAP reply as received; a
    // default RespostaDistribuicao gives a reply without documents.
    Gravar(alvo, "nenhum-documento", Byte(0) + EnvelopeResposta(familia, vazia.Xml(familia)));

    RespostaDistribuicao r;
    r.cStat = 138;
    r.xMotivo = "Documento(s) localizado(s)";
    // ultNSU 4 matches the last of the four documents, whose NSUs run 1 to 4, while maxNSU is set
    // higher.
    r.ultNSU = "000000000000004";
    r.maxNSU = "000000000000009";
    if (nfe) {
      // Gzip and zlib are mixed so both decoders get a seed. The "&amp;" in the first name puts an
      // escaped character inside a compressed document.
      r.docs = {DocGzip("000000000000001", "resNFe_v1.01.xsd", XmlResNFe(kChaveNFe, kCNPJ, "FORNECEDOR &amp; FILHOS")),
                DocGzip("000000000000002", "procNFe_v4.00.xsd", XmlNFeProc(kChaveNFe, kCNPJ, "FORNECEDOR")),
                DocZlib("000000000000003", "resEvento_v1.01.xsd", XmlResEventoNFe(kChaveNFe, "210210", 1)),
                DocGzip("000000000000004", "procEventoNFe_v1.00.xsd", XmlProcEventoNFe(kChaveNFe, "210210", 1))};
    } else {
      r.docs = {DocGzip("000000000000001", "procCTe_v4.00.xsd", XmlCTeProc(kChaveCTe, kCNPJ, "TRANSPORTADORA")),
                DocGzip("000000000000002", "procCTeOS_v4.00.xsd", XmlCTeProc(kChaveCTe, kCNPJ, "TRANSPORTES", "cteOSProc")),
                DocZlib("000000000000003", "procGTVe_v4.00.xsd", XmlCTeProc(kChaveCTe, kCNPJ, "VALORES", "GTVeProc")),
                DocGzip("000000000000004", "procEventoCTe_v4.00.xsd", XmlProcEventoCTe(kChaveCTe, "610110", 1))};
    }
    Gravar(alvo, "documentos", Byte(0) + EnvelopeResposta(familia, r.Xml(familia)));
    RespostaDistribuicao corrompida = r;
    // Keeping half the Base64 of the second document cuts its compressed data short. The seed then
    // has one docZip that cannot be inflated between others that can.
    corrompida.docs[1].base64 = corrompida.docs[1].base64.substr(0, corrompida.docs[1].base64.size() / 2);
    Gravar(alvo, "documento-truncado", Byte(0) + EnvelopeResposta(familia, corrompida.Xml(familia)));

    // Assembled form: choice byte (schema, compression, line breaks) + document.
    std::string montada = Byte(1);
    // The leading Byte(1) is odd, so the target compresses each piece itself. For NF-e the schema
    // is the byte mod 4 and each pick matches its document: 0x11 = 17 gives 1 (procNFe), 0x22 = 34
    // gives 2 (resEvento), 0x73 = 115 gives 3 (procEventoNFe). 0x73 also sets bit 6, so its Base64
    // gets line breaks, and 0xB1 sets bit 7 for a ZIP of several entries.
    if (nfe) {
      montada += Byte(0x00) + XmlResNFe(kChaveNFe, kCNPJ, "A") + kSep + Byte(0x11) + XmlNFeProc(kChaveNFe, kCNPJ, "B") +
                 kSep + Byte(0x22) + XmlResEventoNFe(kChaveNFe, "210200", 2) + kSep + Byte(0x73) +
                 XmlProcEventoNFe(kChaveNFe, "110111", 1) + kSep + Byte(0xB1) + XmlNFeProc(kChaveNFe, kCNPJ, "C");
    } else {
      // For CT-e the schema index is the byte mod 5, e.g. 0x44 = 68 gives index 3, and its bit 6
      // breaks the Base64 in lines. 0xB0 sets bit 7, so that piece goes into a ZIP of several
      // entries.
      montada += Byte(0x00) + XmlCTeProc(kChaveCTe, kCNPJ, "A") + kSep + Byte(0x11) +
                 XmlCTeProc(kChaveCTe, kCNPJ, "B", "cteOSProc") + kSep + Byte(0x22) +
                 XmlCTeProc(kChaveCTe, kCNPJ, "C", "GTVeProc") + kSep + Byte(0x33) +
                 XmlCTeProc(kChaveCTe, kCNPJ, "D", "cteSimpProc") + kSep + Byte(0x44) +
                 XmlProcEventoCTe(kChaveCTe, "610110", 1) + kSep + Byte(0xB0) + XmlCTeProc(kChaveCTe, kCNPJ, "E");
    }
    Gravar(alvo, "montada", montada);
  }

  // All DocZip seeds but the last carry this one small document, so they differ only in container
  // and encoding.
  const std::string doc = XmlResNFe(kChaveNFe, kCNPJ, "A");
  // Byte(0) clears bit 0: the target takes the rest as received and tries it both as compressed
  // bytes and as Base64 text.
  Gravar("DocZip", "gzip", Byte(0) + Gzip(doc));
  Gravar("DocZip", "zlib", Byte(0) + Zlib(doc));
  Gravar("DocZip", "zip", Byte(0) + platform::ZipToBytes({{"doc.xml", doc}}));
  // A directory entry and two files, so the decoder meets an archive of more than one member with
  // a folder first.
  Gravar("DocZip", "zip-varias-entradas",
         Byte(0) + platform::ZipToBytes({{"lote/", ""}, {"lote/doc.xml", doc}, {"lote/outro.xml", doc}}));
  // 1 | 3 << 1 | 16 = 1 + 6 + 16 = 23. Bit 0 makes the target compress the document, bits 1-2 = 3
  // pick the form, bit 4 asks for a ZIP of several entries, and bit 3 is clear, so no Base64.
  Gravar("DocZip", "montado-zip-varias", Byte(1 | 3 << 1 | 16) + doc);
  // Valid Base64 in the raw branch, so that branch's Base64 pass gets through decoding to the gzip
  // data.
  Gravar("DocZip", "base64-gzip", Byte(0) + platform::EncodeBase64(Gzip(doc)));
  // forma 0 to 3 gives the bytes 1, 3, 5 and 7: each compression form once, without Base64.
  for (unsigned forma = 0; forma < 4; ++forma) Gravar("DocZip", "montado-" + std::to_string(forma), Byte(1 | forma << 1) + doc);
  // 1 | 8 = 9: form 0 with Base64, over a larger document.
  Gravar("DocZip", "montado-base64", Byte(1 | 8) + XmlNFeProc(kChaveNFe, kCNPJ, "B"));
}

void Eventos() {
  // Event seeds have no choice byte: the event targets read the whole input as the reply.
  Gravar("EventoNFe", "retEnvEvento", RetEnvEvento(135));
  Gravar("EventoNFe", "retEnvEvento-rejeicao", RetEnvEvento(573));
  Gravar("EventoNFe", "procEventoNFe", XmlProcEventoNFe(kChaveNFe, "210210", 1));
  Gravar("EventoNFe", "procEventoNFe-cancelamento", XmlProcEventoNFe(kChaveNFe, "110111", 1));

  // The request fields the CT-e reply builders are given for both CT-e event seeds.
  PedidoEventoCTe p;
  p.cOrgao = "35";
  p.chCTe = kChaveCTe;
  p.tpEvento = "610110";
  p.descEvento = "Prestacao do Servico em Desacordo";
  p.nSeqEvento = "1";
  Gravar("EventoCTe", "retEventoCTe", RespostaEventoCTe::Aceita(135).Xml(p));
  Gravar("EventoCTe", "retEventoCTe-duplicidade", RespostaEventoCTe::Duplicidade("2024-05-09T10:00:00-03:00").Xml(p));
  Gravar("EventoCTe", "procEventoCTe", XmlProcEventoCTe(kChaveCTe, "610110", 1));

  const std::string wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4";
  // Byte(0) is even, so the consult target runs these through the service's reply handling. The
  // envelope wraps the reply with the namespace above.
  Gravar("ConsultaProtocolo", "autorizada", Byte(0) + EnvelopeNFe(wsdl, RetConsSit(100, false)));
  // Status 101 with an event gives a reply with both a protocol and a procEventoNFe.
  Gravar("ConsultaProtocolo", "cancelada", Byte(0) + EnvelopeNFe(wsdl, RetConsSit(101, true)));
  Gravar("ConsultaProtocolo", "nao-consta", Byte(0) + EnvelopeNFe(wsdl, RetConsSit(217, false)));
  // Byte(1) is odd: the same replies read directly, reaching the protocol round trip of the
  // consult target.
  Gravar("ConsultaProtocolo", "direta-autorizada", Byte(1) + RetConsSit(100, false));
  Gravar("ConsultaProtocolo", "direta-cancelada", Byte(1) + RetConsSit(101, true));

  // Even bytes: whole replies of the distribution, the CT-e event and the consult services, each
  // searched for the known result names.
  Gravar("EnvelopeSoap", "distribuicao",
         Byte(0) + EnvelopeResposta(FamiliaDist::NFe, RespostaDistribuicao{}.Xml(FamiliaDist::NFe)));
  Gravar("EnvelopeSoap", "evento-cte", Byte(0) + EnvelopeRespostaEventoCTe(RespostaEventoCTe::Aceita(135).Xml(p)));
  Gravar("EnvelopeSoap", "consulta", Byte(0) + EnvelopeNFe(wsdl, RetConsSit(100, false)));
  // 0x71 = 113 is odd, so the rest is wrapped as result content. (113 >> 1) % 8 = 56 % 8 = 0 picks
  // the first name. Bits 4, 5 and 6 are set, so the tag is upper-cased, gets the "ns2:" prefix and
  // carries the xmlns attribute.
  Gravar("EnvelopeSoap", "conteudo", Byte(0x71) + RetEnvEvento(135));
}

// XmlDocumento seeds: whole documents with no choice byte.
void Xml() {
  Gravar("XmlDocumento", "resNFe", XmlResNFe(kChaveNFe, kCNPJ, "A &amp; B"));
  Gravar("XmlDocumento", "nfeProc", XmlNFeProc(kChaveNFe, kCNPJ, "B"));
  Gravar("XmlDocumento", "procEventoCTe", XmlProcEventoCTe(kChaveCTe, "610110", 1));
  Gravar("XmlDocumento", "envelope", EnvelopeNFe("urn:x", RetConsSit(101, true)));
  // One of each XML construct: namespaced attribute, comment, processing instruction, entity and
  // character references, CDATA holding markup, an empty element.
  Gravar("XmlDocumento", "partes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\" p:x=\"1\"><!-- nota --><?pi alvo?><p:f b=\"&amp;\">&lt; &#233;"
         "<![CDATA[<nao/>]]></p:f><vazio/></r>");
  // A document type with an entity of 4 KB used 2 000 times: refused as it
  // is read, never read out as its 8 MB.
  std::string usos;
  // Each "&e;" refers to the declared entity, so the body grows with the count and not with the
  // seed's size.
  for (int i = 0; i < 2000; ++i) usos += "&e;";
  // The ATTLIST declaration puts a declaration other than an entity into the same internal subset.
  Gravar("XmlDocumento", "dtd-entidades",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r [<!ENTITY e \"" + std::string(4000, 'a') +
             "\"><!ATTLIST r a CDATA \"1\">]><r xmlns=\"urn:a\"><f b=\"&e;\">" + usos + "</f></r>");
  // The declared encoding is not UTF-8, and the text has a byte above 0x7F that is not valid UTF-8
  // where it stands, so it must be read in the declared encoding.
  Gravar("XmlDocumento", "latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>S\xe3o Paulo</r>");
}

// JsonTabela seeds, each led by the target's choice byte. Columns vary in type across rows: MIX
// holds a number and then a string, OBJ an object and then an array, and N is null in both rows.
void Json() {
  Gravar("JsonTabela", "linhas", Byte(0) + R"([{"ID":1,"NOME":"a","V":1.5,"OK":true,"N":null,"MIX":1,"OBJ":{"k":1}},
{"ID":2,"NOME":"b","V":2,"OK":false,"N":null,"MIX":"x","OBJ":[1,2]}])");
  // Numbers, a date with time, a plain date and Base64 text sent as strings, beside a real number
  // and a boolean.
  Gravar("JsonTabela", "declarada", Byte(1) + R"([{"id":1,"NOME":"Joao","QTD":"3","VALOR":12.5,"PRECO":"10.1234",
"DATA":"2024-01-02 03:04:05","DIA":"2024-05-10","ATIVO":true,"XML":"PGE+PC9hPg=="}])");
  // A single object and an empty array, the shapes besides a list of rows.
  Gravar("JsonTabela", "objeto", Byte(0) + R"({"VALOR":"12"})");
  Gravar("JsonTabela", "vazia", Byte(0) + "[]");
  Gravar("JsonTabela", "dashboard", Byte(0) + R"([{"VALOR":"10-05-2024 14:03:00"}])");
  Gravar("JsonTabela", "sucesso", Byte(1) + R"([{"ID":9999999999,"NOME":"Sucess: 1 Registro(s) \u00e9"}])");
}

// One seed per distinct statement of the fixture file, with each placeholder replaced by a literal
// value.
void Sql() {
  // The path is built from TRELVANO_SOURCE_DIR, not the working folder. If the file cannot be
  // opened, the first getline fails and no "janela" seed is written.
  std::ifstream in(fs::path(TRELVANO_SOURCE_DIR) / "tests/central/fixtures/window-reads.txt");
  std::set<std::string> vistos;
  int n = 0;
  for (std::string linha; std::getline(in, linha);) {
    // Blank lines, "#" lines and lines without "SELECT" are skipped; from the others only the text
    // from the first "SELECT" on is kept.
    if (linha.empty() || linha[0] == '#') continue;
    const std::size_t s = linha.find("SELECT");
    if (s == std::string::npos) continue;
    std::string sql = linha.substr(s);
    // Every occurrence of each placeholder is replaced. "\\t" is the two characters backslash and
    // t, which become a real tab.
    for (const auto& [de, para] : std::vector<std::pair<std::string, std::string>>{
             {"{DE}", "01.04.2024"}, {"{ATE}", "10.05.2024"}, {"{D30}", "10.04.2024"},
             {"{CHAVE_SAIDA_9001}", kChaveNFe}, {"\\t", "\t"}})
      for (std::size_t p; (p = sql.find(de)) != std::string::npos;) sql.replace(p, de.size(), para);
    // Duplicates after substitution are skipped, so n counts only distinct statements and the
    // names run janela-1, janela-2 and on in file order.
    if (!vistos.insert(sql).second) continue;
    Gravar("SqlTradutor", "janela-" + std::to_string(++n), sql);
  }
  // A sequence read and a statement full of dialect-specific forms (TOP, ISNULL, CONVERT, NOLOCK,
  // bracketed names), for the translator.
  Gravar("SqlTradutor", "sequencia", "SELECT NEXT VALUE FOR SEQ_NFE_ID AS ID");
  Gravar("SqlTradutor", "dialeto",
         "SELECT TOP 10 ISNULL(E.EMP_RAZAO, '') + ' - ' + CONVERT(VARCHAR(10), GETDATE(), 103) AS X, "
         "CAST(E.EMP_ID AS VARCHAR(20)) FROM dbo.EMPRESA E WITH (NOLOCK) WHERE E.EMP_DATA >= '2024-01-01' "
         "AND E.EMP_ID IN (SELECT U.USU_FK_EMPRESA FROM [dbo].[USUARIO] U) ORDER BY 1 DESC");
}

// PacoteAtualizacao seeds: Byte(0) seeds carry ZIP bytes as built.
void Pacote() {
  Gravar("PacoteAtualizacao", "pacote",
         Byte(0) + platform::ZipToBytes({{"trelvano", "\x7f" "ELF..."}, {"Schemas/NFe/x.xsd", "<xs:schema/>"},
                                         {"leia-me.txt", "versao 7.01"}}));
  // Entry names that climb out of the target folder with "..", use backslashes or start with a
  // drive letter.
  Gravar("PacoteAtualizacao", "pacote-inseguro",
         Byte(0) + platform::ZipToBytes({{"../fora.txt", "x"}, {"a\\..\\..\\b", "y"}, {"C:/w", "z"}}));
  // An archive with no entries.
  Gravar("PacoteAtualizacao", "vazio", Byte(0) + platform::ZipToBytes({}));
  // Byte(1) seeds are pieces split on kSep instead of an archive.
  Gravar("PacoteAtualizacao", "montado", Byte(1) + "trelvano" + kSep + "binario" + kSep + "pasta/arquivo.txt" + kSep + "texto");
}

void Nfse() {
  // Notes separated by CRLF, by spaces and by nothing, one without the Nfse wrapper and one with a
  // prefixed Numero.
  Gravar("NfseLoteNotas", "lista",
         "<?xml version=\"1.0\"?><ConsultarNfseResposta xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><ListaNfse>"
         "<CompNfse><Nfse><Numero>1</Numero><NumeroRps>10</NumeroRps><Serie>A</Serie><Cnpj>11222333000181</Cnpj></Nfse>"
         "</CompNfse>\r\n<CompNfse><Numero>2</Numero></CompNfse>  <CompNfse><ns2:Numero>3</ns2:Numero></CompNfse>"
         "</ListaNfse></ConsultarNfseResposta>");
  // A stray closing tag inside Obs, and two notes back to back with no list around them.
  Gravar("NfseLoteNotas", "limites",
         "<tcCompNfse><Numero>1</Numero><Obs>ver </Nota></Obs></tcCompNfse><tcCompNfse><Numero>2</Numero></tcCompNfse>");
  // A note number holding "../", a backslash and a colon, for the file names built from it.
  Gravar("NfseLoteNotas", "nome-inseguro", "<Nfse><Numero>../../etc/x\\y:1</Numero></Nfse>");
  Gravar("NfseLoteNotas", "rps", "<notasFiscais><Rps><NumeroRps>0010</NumeroRps><Serie>1</Serie></Rps></notasFiscais>");

  const std::string xml = "<raiz><a>1</a><b id=\"x\" tipo='2'>v</b><c/></raiz>";
  // The choice byte, a tag name, kSep and the text to search; the "prefixo" seed uses Byte(1) over
  // prefixed tags.
  Gravar("NfseExtrairTag", "conteudo", Byte(0) + "b" + kSep + xml);
  Gravar("NfseExtrairTag", "prefixo", Byte(1) + "b" + kSep + "<ns2:raiz><ns2:b a=\"1\">v</ns2:b></ns2:raiz>");
  // Byte(0x80) sets only the high bit and has no kSep: the whole rest is one text.
  Gravar("NfseExtrairTag", "nome-inteiro", Byte(0x80) + "<x><NumeroLote>55</NumeroLote><Numero>123</Numero></x>");
  Gravar("NfseExtrairTag", "simples", Byte(0) + "Numero" + kSep + "123");

  // Each code becomes its own seed named "codigo-" plus the code, e.g. "codigo-1.00".
  for (const char* codigo : {"1", "2", "3", "01", "e101101", "e105102", "BR", "AR", "1058", "076", "S", "N",
                             "1.00", "2.04", "tpRetencao", "retido", "0", "99"})
    Gravar("NfseConversoes", std::string("codigo-") + (codigo[0] == '.' ? "ponto" : codigo), codigo);

  // The reader base: a reply's note as a dialect reader gets it, an
  // itemised description (JSON and brackets), other information with a
  // link, a code.
  const std::string nota =
      "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse versao=\"2.02\"><InfNfse Id=\"n1\"><Numero>101</Numero>"
      "<RazaoSocial>Oficina S&atilde;o Jo&atilde;o &amp;amp; Filhos</RazaoSocial><Discriminacao>Troca &lt;b&gt;</Discriminacao>"
      "</InfNfse></Nfse></CompNfse>";
  // Four kSep pieces: a note with entity-escaped text, a description with JSON items, other
  // information with a link, and a code.
  Gravar("NfseLeitor", "nota", nota + kSep + "Revis\xC3\xA3o [{\"ItemServico\":\"1401\",\"Descricao\":\"Troca\","
                               "\"Quantidade\":2,\"ValorUnitario\":\"10,50\"}]" +
                               kSep + "Consulte em HTTPS://NFSE.EXEMPLO.GOV.BR/ver?n=101 obrigado" + kSep + "355030");
  // The bracketed item form: two groups, with decimal commas in the values.
  Gravar("NfseLeitor", "colchetes", "<Rps><InfRps/></Rps>" + kSep +
                                        "{[[Descricao=Pe\xC3\xA7" "a][ItemServico=7][Quantidade=1][ValorServico=3,5]]}"
                                        "{[[Descricao=Outra][Aliquota=0,05]]}" +
                                        kSep + "sem link" + kSep + "101");
  // Bytes that are not UTF-8 plus numeric character references, with a Base64-free JSON item whose
  // Descricao is a number.
  Gravar("NfseLeitor", "cp1252", "<a>a\xE7\xE3o &#39;x&#45;</a>" + kSep + "[{\"Descricao\":1}]" + kSep + "http://" + kSep + "3");
  // Markup escaped twice, a bare "&" and "&;" beside real escapes, and a CDATA section with "<"
  // and "&".
  Gravar("NfseLeitor", "marcacao-escapada",
         "<Nfse><Discriminacao>" + testnfse::kTextoLivreXml +
             " &amp;lt;b&amp;gt; &amp;ccedil; &#x3C; & &;</Discriminacao><Obs><![CDATA[a < b & c]]></Obs></Nfse>" + kSep + "Bloco <B> & [{\"Descricao\":\"<x>\"}]" + kSep +
         "http://a.test/?x=1&amp;y=2 &lt;" + kSep + "35");

  // The web-service client's answer: the fixtures of the ABRASF replies,
  // a SOAP fault, a reply that is not XML.
  for (const char* f : {"servico-tomado", "mensagens"}) {
    // Both ABRASF fixtures go in twice, once with Byte(1 + 4) = 5 and once with Byte(1); the two
    // differ only in bit 2.
    const std::string r = Arquivo(std::string("nfse/abrasf/") + f + ".xml");
    Gravar("NfseRetorno", std::string(f) + "-conteudo", Byte(1 + 4) + r);
    Gravar("NfseRetorno", std::string(f) + "-externo", Byte(1) + r);
  }
  // A SOAP 1.1 fault under Byte(2) and, below, a SOAP 1.2 fault under Byte(3).
  Gravar("NfseRetorno", "falha",
         Byte(2) + "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Client"
                   "</faultcode><faultstring>Acesso negado</faultstring></s:Fault></s:Body></s:Envelope>");
  Gravar("NfseRetorno", "falha12",
         Byte(3) + "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault><env:Code>"
                   "<env:Value>env:Receiver</env:Value></env:Code><env:Reason><env:Text>Erro</env:Text></env:Reason>"
                   "</env:Fault></env:Body></env:Envelope>");
  // An HTML gateway error page instead of XML, with escaped markup inside an element.
  Gravar("NfseRetorno", "html", Byte(0) + "<html><body>502 Bad Gateway<codigo_html>&lt;p&gt;x</codigo_html></body></html>");
  Gravar("NfseRetorno", "prefixo",
         Byte(2) + "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><ns2:ConsultarNfseResult "
                   "xmlns:ns2=\"http://ws.exemplo\"><ns2:x>1</ns2:x></ns2:ConsultarNfseResult></S:Body></S:Envelope>");
}

// The central server's JSON replies: the update package, the Excel report,
// a refusal with its reason, a PDF inside JSON.
void RespostasCentral() {
  // One small archive, Base64-encoded, placed under "UPDATE" at the top and under a lowercase
  // "update" inside an array, so key case and nesting both vary.
  const std::string zip = platform::ZipToBytes({{"trelvano", "programa novo"}, {"Schemas/novo.xsd", "<xs:schema/>"}});
  const std::string b64 = platform::EncodeBase64(zip);
  Gravar("RespostasCentral", "pacote", "{\"UPDATE\":\"" + b64 + "\"}");
  Gravar("RespostasCentral", "pacote-aninhado", "{\"result\":[{\"update\":\"" + b64 + "\"}]}");
  const std::string xlsx = platform::EncodeBase64("PK\x03\x04 planilha");
  Gravar("RespostasCentral", "planilha", R"j({"RESULT":"Sucess: planilha com 2 nota(s)","EXCEL":")j" + xlsx + "\"}");
  // Excel payloads under three spellings of the key, one nested in an object inside an array.
  Gravar("RespostasCentral", "planilhas-aninhadas",
         R"([{"x":{"excel":")" + platform::EncodeBase64("um") + R"("}},{"Excel":")" + platform::EncodeBase64("dois") + "\"}]");
  // Refusals as JSON and as plain text, and a success whose result is a path rather than data.
  Gravar("RespostasCentral", "recusa-json", R"({"RESULT":"ERRO: NF-e de id 999999 não encontrada no servidor"})");
  Gravar("RespostasCentral", "recusa-texto", "ERRO AO TRAZER DACTE ERRO GET: Connection refused");
  Gravar("RespostasCentral", "relatorio-pdf", R"({"RESULT":"Sucess: /Documents/Temp/c4ca4238/123.pdf"})");
  Gravar("RespostasCentral", "pdf",
         R"({"nome":"x","Pdf":")" + platform::EncodeBase64("%PDF-1.4\n\x01\x02\xff fim") + "\"}");
  // Text that is not Base64 under "PDF", and a number under "pdf": the same key in two letter
  // cases with unusable values.
  Gravar("RespostasCentral", "pdf-invalido", R"({"PDF":"@@@","pdf":12})");
}

// The dialects' replies, as their clean-up chains get them: the class, a
// 0xFF byte, the SOAP body.
void NfseLimpezasDialetos() {
  // Pairs of fixture folder and reader class. Each seed is the class name, kSep and the SOAP body
  // of one reply.
  const std::pair<const char*, const char*> dialetos[] = {
      {"abaco", "TVORuNFSeProviderAbaco204"},          {"dsf", "TVORuNFSeProviderDSF203"},
      {"fintel", "TVORuNFSeProviderfintelISS202"},     {"fiorilli", "TVORuNFSeProviderFiorilli200"},
      {"govdigital", "TVORuNFSeProviderGovDigital200"}, {"isscampinas", "TVORuNFSeProviderISSCampinas203"},
      {"infisc", "TVORuNFSeProviderInfisc203"},        {"prodaub", "TVORuNFSeProviderPRODAUB204"},
      {"pronim", "TVORuNFSeProviderPronim203"},        {"sigcorp", "TVORuNFSeProviderSigCorp204"},
      {"siltecnologia", "TVORuNFSeProviderSilTecnologia203"}, {"smarapd", "TVORuNFSeProviderSmarAPD203"},
      {"smarapd204", "TVORuNFSeProviderSmarAPD204"},   {"tiplan", "TVORuNFSeProviderTiplan203"},
      {"webiss", "TVORuNFSeProviderWebISS202"},         {"betha", "TVORuNFSeProviderBetha202"},
      {"issnet", "TVORuNFSeProviderISSNet204"},         {"simpliss", "TVORuNFSeProviderSimplISS203"},
      {"fisco", "TVORuNFSeProviderFisco203"},          {"futurize", "TVORuNFSeProviderFuturize202"},
      {"gestaoiss", "TVORuNFSeProviderGestaoISS202"},  {"giss", "TVORuNFSeProviderGiss204"},
      {"iibrasil", "TVORuNFSeProvideriiBrasil204"},    {"isaneto", "TVORuNFSeProviderIsaneto203"},
      {"isscamacari", "TVORuNFSeProviderISSCamacari201"}, {"issdigital", "TVORuNFSeProviderISSDigital200"},
      {"isse", "TVORuNFSeProviderISSe201"},            {"isslegal", "TVORuNFSeProviderISSLegal203"},
      {"issportovelho", "TVORuNFSeProviderISSPortoVelho200"}, {"issvitoria", "TVORuNFSeProviderISSVitoria200"},
      {"libre", "TVORuNFSeProviderLibre204"},          {"link3", "TVORuNFSeProviderLink3200"},
      {"mitra", "TVORuNFSeProviderMitra200"},          {"modernizacaopublica", "TVORuNFSeProviderModernizacaoPublica202"},
      {"neainformatica", "TVORuNFSeProviderNEAInformatica200"}, {"prodata", "TVORuNFSeProviderProdata201"},
  };
  for (const auto& [pasta, classe] : dialetos)
    for (const char* resposta : {"resposta-servico-tomado", "resposta-erro", "resposta-vazia"}) {
      // The fixture is read from tests/fixtures/nfse/<pasta>/ and stripped to its Body by
      // CorpoSoap.
      const std::string corpo = CorpoSoap(Arquivo("nfse/" + std::string(pasta) + "/" + resposta + ".xml"));
      // When the body holds "&lt;", the reply is escaped text, so a second seed carries the same
      // text as a CDATA section.
      Gravar("NfseLimpezasDialetos", std::string(pasta) + "-" + resposta, classe + kSep + corpo);
      // The same answer in a CDATA section, as other services send it.
      if (std::string(resposta) != "resposta-vazia" && corpo.find("&lt;") != std::string::npos)
        Gravar("NfseLimpezasDialetos", std::string(pasta) + "-" + resposta + "-cdata",
               classe + kSep + testnfse::RespostaEmCDATA(corpo));
    }
  // The ABRASF 1 dialects that ask by period, each chain once with notes,
  // messages and an empty list.
  const std::pair<const char*, const char*> abrasf1Periodo[] = {
      {"dbseller", "TVORuNFSeProviderDBSeller"},       {"dbseller204", "TVORuNFSeProviderDBSeller204"},
      {"fisslex", "TVORuNFSeProviderFISSLex"},         {"ginfes", "TVORuNFSeProviderGinfes"},
      {"horus", "TVORuNFSeProviderHorus"},             {"issfortaleza", "TVORuNFSeProviderISSFortaleza"},
      {"issintel", "TVORuNFSeProviderISSIntel"},       {"issnatal", "TVORuNFSeProviderISSNatal"},
      {"issrecife", "TVORuNFSeProviderISSRecife"},     {"betha100", "TVORuNFSeProviderBetha"},
      {"isssalvador", "TVORuNFSeProviderISSSalvador"}, {"isssjp", "TVORuNFSeProviderISSSJP"},
      {"issnet100", "TVORuNFSeProviderISSNet"},        {"kalana", "TVORuNFSeProviderKalana"},
      {"lexsom", "TVORuNFSeProviderLexsom"},           {"metropolisweb", "TVORuNFSeProviderMetropolisWeb"},
      {"nfeletronica", "TVORuNFSeProviderNFEletronica"}, {"nfsebrasil", "TVORuNFSeProviderNFSeBrasil"},
      {"publica", "TVORuNFSeProviderPublica"},         {"simpliss100", "TVORuNFSeProviderSimplISS"},
      {"speedgov", "TVORuNFSeProviderSpeedGov"},       {"thema", "TVORuNFSeProviderThema"},
      {"tinus", "TVORuNFSeProviderTinus"},
  };
  // The ABRASF 1 period dialects: a period reply, an error and an empty list for each, none given
  // a CDATA copy.
  for (const auto& [pasta, classe] : abrasf1Periodo)
    for (const char* resposta : {"resposta-periodo", "resposta-erro", "resposta-vazia"})
      Gravar("NfseLimpezasDialetos", std::string(pasta) + "-" + resposta,
             classe + kSep + CorpoSoap(Arquivo("nfse/" + std::string(pasta) + "/" + resposta + ".xml")));
  // An HTML error page with named entities in place of a SOAP body.
  Gravar("NfseLimpezasDialetos", "issintel-pagina-de-erro",
         std::string("TVORuNFSeProviderISSIntel") + kSep +
             "<html><body><center><h1>Servi&ccedil;o &lt;indispon&iacute;vel&gt; &amp; fora</h1></center></body></html>");
  // The ABRASF 2 lists, each with the reply of its harness consult.
  const std::tuple<const char*, const char*, const char*> lista[] = {
      {"abase", "TVORuNFSeProviderABase201", "rps"},
      {"actcon", "TVORuNFSeProviderActcon202", "servico-tomado"},
      {"adm", "TVORuNFSeProviderAdm201", "servico-tomado"},
      {"aeg", "TVORuNFSeProviderAEG202", "servico-tomado"},
      {"asten", "TVORuNFSeProviderAsten202", "servico-tomado"},
      {"citta", "TVORuNFSeProviderCitta203", "servico-tomado"},
      {"coplan", "TVORuNFSeProviderCoplan201", "servico-tomado"},
      {"datasmart", "TVORuNFSeProviderDataSmart202", "faixa"},
      {"deiss", "TVORuNFSeProviderDeISS203", "servico-tomado"},
      {"desenvolve", "TVORuNFSeProviderDesenvolve203", "rps"},
      {"digifred", "TVORuNFSeProviderDigifred200", "servico-tomado"},
      {"elmar", "TVORuNFSeProviderElmar202", "servico-tomado"},
      {"elotech", "TVORuNFSeProviderEloTech203", "servico-tomado"},
      {"ereceita", "TVORuNFSeProvidereReceita202", "faixa"},
      {"etherium", "TVORuNFSeProviderEtherium204", "servico-tomado"},
      {"etherium203", "TVORuNFSeProviderEtherium203", "faixa"},
      // The second list, PublicSoft to Virtual.
      {"publicsoft", "TVORuNFSeProviderPublicSoft203", "servico-tomado"},
      {"saatri", "TVORuNFSeProviderSaatri201", "servico-tomado"},
      {"safeweb", "TVORuNFSeProviderSafeWeb200", "faixa"},
      {"sh3", "TVORuNFSeProviderSH3200", "servico-tomado"},
      {"siam", "TVORuNFSeProviderSiam200", "lote"},
      {"siapnet", "TVORuNFSeProviderSiapNet200", "servico-tomado"},
      {"siapsistemas", "TVORuNFSeProviderSiapSistemas203", "lote"},
      {"sigep", "TVORuNFSeProviderSigep200", "rps"},
      {"sintese", "TVORuNFSeProviderSintese204", "servico-tomado"},
      {"sispmjp", "TVORuNFSeProviderSisPMJP202", "servico-tomado"},
      {"sistemas4r", "TVORuNFSeProvider4R200", "rps"},
      {"ssinformatica", "TVORuNFSeProviderSSInformatica203", "servico-tomado"},
      {"sudoeste", "TVORuNFSeProviderSudoeste202", "servico-tomado"},
      {"systempro", "TVORuNFSeProviderSystemPro201", "faixa"},
      {"sysiss", "TVORuNFSeProviderSysISS202", "servico-tomado"},
      {"tcheinfo", "TVORuNFSeProviderTcheInfo204", "rps"},
      {"tecnos", "TVORuNFSeProviderTecnos201", "faixa"},
      {"tributus", "TVORuNFSeProviderTributus204", "servico-tomado"},
      {"versatecnologia", "TVORuNFSeProviderVersaTecnologia201", "servico-tomado"},
      {"virtual", "TVORuNFSeProviderVirtual202", "servico-tomado"},
  };
  // Each dialect gets the reply of its own consult kind, e.g. "resposta-faixa" or "resposta-rps",
  // plus its error reply.
  for (const auto& [pasta, classe, consulta] : lista)
    for (const std::string& resposta : {"resposta-" + std::string(consulta), std::string("resposta-erro")})
      Gravar("NfseLimpezasDialetos", std::string(pasta) + "-" + resposta,
             classe + kSep + CorpoSoap(Arquivo("nfse/" + std::string(pasta) + "/" + resposta + ".xml")));
  // One ABRASF 1 consult reply, escaped into outputXML under two different response wrappers.
  const std::string abrasf1 = Arquivo("nfse/abrasf1/consultar-nfse.xml");
  Gravar("NfseLimpezasDialetos", "bhiss",
         "TVORuNFSeProviderBHISS" + kSep + "<ns2:ConsultarNfsePorFaixaResponse xmlns:ns2=\"http://ws.bhiss.pbh.gov.br\">"
         "<outputXML>" + Escapado(abrasf1) + "</outputXML></ns2:ConsultarNfsePorFaixaResponse>");
  Gravar("NfseLimpezasDialetos", "ciga",
         "TVORuNFSeWebserviceCIGA" + kSep + "<ns2:ConsultarNfseResponse xmlns:ns2=\"http://nfse.abrasf.org.br\">"
         "<outputXML>" + Escapado(abrasf1) + "</outputXML></ns2:ConsultarNfseResponse>");
  // HTML pages with a DOCTYPE: one with an error block and entities, one without any such block.
  Gravar("NfseLimpezasDialetos", "ciga-pagina-de-erro",
         "TVORuNFSeWebserviceCIGA" + kSep +
             "<!DOCTYPE html>\n<html><body><div class=\"error\">O CNPJ &lt;11.222&gt; & a inscri&ccedil;&atilde;o "
             "n&atilde;o conferem.\n\t</div></body></html>");
  Gravar("NfseLimpezasDialetos", "ciga-pagina-sem-bloco",
         "TVORuNFSeWebserviceCIGA" + kSep +
             "<!DOCTYPE html>\n<html><head><title>503</title></head><body><h1>Servi&ccedil;o indispon&iacute;vel</h1>"
             "<p>Tente mais tarde.</p></body></html>");
  // The own layouts: IPM's multipart replies (a note, a message list, plain
  // text, JSON, the note's HTML rendering), IPM 2.04's SOAP replies and
  // errors, Aspec's JSON replies.
  const std::pair<const char*, std::string> ipm[] = {
      {"nota", Arquivo("nfse/ipm/nota-completa.xml")},
      {"mensagem", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<retorno>\n <mensagem><codigo>00120</codigo>"
                   "<Mensagem>Nota n\xE3o encontrada &amp; fim</Mensagem></mensagem></retorno>"},
      {"texto", "Usuario ou senha invalidos"},
      {"json", R"({"retorno":{"code":"1","msg":"ok & certo"}})"},
      {"html", "<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem><codigo_html><html><p>nota</html>"
               "</codigo_html></retorno>"},
  };
  // These bodies go in as written, without CorpoSoap: a note, a message list, plain text, JSON and
  // embedded HTML.
  for (const auto& [nome, corpo] : ipm) Gravar("NfseLimpezasDialetos", std::string("ipm-") + nome, "TVORuNFSeProviderIPM" + kSep + corpo);
  for (const char* resposta : {"resposta-periodo", "resposta-erro"})
    Gravar("NfseLimpezasDialetos", std::string("ipm204-") + resposta,
           "TVORuNFSeProviderIPM204" + kSep + CorpoSoap(Arquivo("nfse/ipm204/" + std::string(resposta) + ".xml")));
  Gravar("NfseLimpezasDialetos", "ipm204-msg",
         "TVORuNFSeProviderIPM204" + kSep + "<retorno><msg>Acesso negado</msg><code>E12</code></retorno>");
  // JSON with a stray quote before the last brace, left malformed on purpose.
  Gravar("NfseLimpezasDialetos", "aspec-reparo", "TVORuNFSeProviderAspec" + kSep + R"({"numeroNFSe":"5","obj":{"a":"b"}"})");
  // SmarAPD's own layout: two notes escaped one after the other in "return".
  Gravar("NfseLimpezasDialetos", "smarapd-duas-notas",
         "TVORuNFSeProviderSmarAPD" + kSep + "<ns2:nfdSaidaResponse xmlns:ns2=\"http://webservices.sil.com/\"><return>" +
             Escapado(Arquivo("nfse/smarapd100/nota.xml") + Arquivo("nfse/smarapd100/nota.xml")) +
             "</return></ns2:nfdSaidaResponse>");
  // The replies of the own layouts over SOAP of this kind.
  const std::pair<const char*, const char*> proprios[] = {
      {"cambe/resposta-periodo", "TVORuNFSeProviderISSCambe"}, {"cambe/resposta-erro", "TVORuNFSeProviderISSCambe"},
      {"simple/resposta-periodo", "TVORuNFSeProviderSimple"},   {"simple/resposta-erro", "TVORuNFSeProviderSimple"},
      {"sigiss/resposta-consulta", "TVORuNFSeProviderSigISS"},  {"sigiss/resposta-consulta103", "TVORuNFSeProviderSigISS103"},
  };
  // The seed name is the fixture path with "/" made "-", e.g. "cambe/resposta-periodo" becomes
  // "cambe-resposta-periodo".
  for (const auto& [arquivo, classe] : proprios)
    Gravar("NfseLimpezasDialetos", platform::ReplaceAll(arquivo, "/", "-"),
           classe + kSep + CorpoSoap(Arquivo(std::string("nfse/") + arquivo + ".xml")));
  // Each note is wrapped in the service's result elements and then escaped into the response text,
  // as these services send it.
  Gravar("NfseLimpezasDialetos", "dsf-consulta-notas",
         "TVORuNFSeProviderISSDSF" + kSep + "<ns1:consultarNotaResponse xmlns:ns1=\"urn:dsf\"><consultarNotaReturn>" +
             Escapado("<RetornoConsultaNotas><Notas>" + Arquivo("nfse/dsf/nota.xml") + "</Notas></RetornoConsultaNotas>") +
             "</consultarNotaReturn></ns1:consultarNotaResponse>");
  Gravar("NfseLimpezasDialetos", "smart4-notas",
         "TVORuNFSeProviderSmart4" + kSep + "<ns1:ExecuteResponse xmlns:ns1=\"urn:smart4\"><Mensagem>" +
             Escapado("<NFSE>" + Arquivo("nfse/smart4/nota.xml") + "</NFSE>") + "</Mensagem></ns1:ExecuteResponse>");
  // Two fixture replies, each escaped into RetornoXML.
  for (const char* f : {"retorno-pagina1", "retorno-erro-e-notas"})
    Gravar("NfseLimpezasDialetos", std::string("saopaulo-") + f,
           "TVORuNFSeProviderISSSaoPaulo" + kSep +
               "<ConsultaNFeRecebidasResponse xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><RetornoXML>" +
               Escapado(Arquivo(std::string("nfse/saopaulo/") + f + ".xml")) +
               "</RetornoXML></ConsultaNFeRecebidasResponse>");
  // The own-layout SOAP dialects: every reply of their operation tests.
  const std::pair<const char*, const char*> pastasProprias[] = {
      {"equiplano", "TVORuNFSeProviderEquiplano"}, {"conam", "TVORuNFSeProviderConam"},
      {"webfisco", "TVORuNFSeProviderWebFisco"},   {"geisweb", "TVORuNFSeProviderGeisWeb"},
      {"ctaconsult", "TVORuNFSeProviderCTAConsult"}, {"egoverneiss", "TVORuNFSeProvidereGoverneISS"},
  };
  // Every file of the folder whose stem starts with "resposta-" becomes a seed. Names come from
  // the file names, so the unspecified order of directory_iterator does not change the output. A
  // missing folder makes the iterator throw std::filesystem::filesystem_error.
  for (const auto& [pasta, classe] : pastasProprias)
    for (const auto& arquivo : std::filesystem::directory_iterator(testsupport::Fixture("nfse/" + std::string(pasta)))) {
      const std::string nome = arquivo.path().stem().string();
      // rfind with position 0 only matches at the start: a prefix test.
      if (nome.rfind("resposta-", 0) != 0) continue;
      Gravar("NfseLimpezasDialetos", std::string(pasta) + "-" + nome,
             classe + kSep + CorpoSoap(Arquivo("nfse/" + std::string(pasta) + "/" + nome + ".xml")));
    }
}

// One note of each reader: the byte of the reader's class (LeitoresNfse.h),
// then the text.
void NfseLeitores() {
  // Each seed starts with the byte Leitor gives for the reader class, then the note text.
  Gravar("NfseLeitores", "abrasf1-compnfse", Leitor("ABRASFv1") + Arquivo("nfse/abrasf1/compnfse.xml"));
  Gravar("NfseLeitores", "abrasf1-lista", Leitor("ABRASFv1") + Arquivo("nfse/abrasf1/consultar-nfse.xml"));
  for (const char* pasta : {"abrasf2", "fiorilli", "dsf", "infisc", "smarapd204"})
    Gravar("NfseLeitores", std::string("abrasf2-") + pasta,
           Leitor("ABRASFv2") + PrimeiroElemento(Desescapado(Arquivo(std::string("nfse/") + pasta + "/resposta-servico-tomado.xml")),
                                      "CompNfse"));
  std::string nacional = Arquivo("nfse/nacional/nfse.xml");
  // Every placeholder of the national fixture is filled in; the result is reused below for the
  // free-text seed.
  for (const auto& [marca, valor] : {std::pair<const char*, const char*>{"{CHAVE}", "35503082211222333000181000000000001224050000000017"},
                                     {"{NNFSE}", "12"}, {"{NDPS15}", "000000000000007"}, {"{NDPS}", "7"}})
    nacional = platform::ReplaceAll(nacional, marca, valor);
  Gravar("NfseLeitores", "nacional-nfse", Leitor("PadraoNacional") + nacional);
  Gravar("NfseLeitores", "saopaulo-cancelada", Leitor("ISSSaoPaulo") + Arquivo("nfse/saopaulo/nfe-cancelada.xml"));
  Gravar("NfseLeitores", "saopaulo-rps", Leitor("ISSSaoPaulo") + Arquivo("nfse/saopaulo/rps.xml"));
  Gravar("NfseLeitores", "barueri-nota",
         Leitor("ISSBarueri") + PrimeiroElemento(Arquivo("nfse/barueri/retorno-duas-notas.xml"), "CompNfe"));
  // The text file is converted from UTF-8 to single-byte code page 1252 before it is written.
  Gravar("NfseLeitores", "barueri-arquivo",
         Leitor("ISSBarueri") + platform::Utf8ToCp1252(Arquivo("nfse/barueri/arquivo-retorno-duas-notas.txt")));
  // A note of each reader whose free texts hold escaped markup, quotes and
  // accents.
  auto textos = [](const std::string& nome) {
    // The fixture's "{texto}" marks are filled with the shared free text.
    return platform::ReplaceAll(Arquivo("nfse/textos/" + nome), "{texto}", testnfse::kTextoLivreXml);
  };
  Gravar("NfseLeitores", "abrasf1-textos", Leitor("ABRASFv1") + PrimeiroElemento(textos("abrasf1.xml"), "CompNfse"));
  Gravar("NfseLeitores", "abrasf2-textos", Leitor("ABRASFv2") + PrimeiroElemento(textos("abrasf2.xml"), "CompNfse"));
  Gravar("NfseLeitores", "nacional-textos",
         Leitor("PadraoNacional") + testnfse::ComTexto(nacional, {"xNome", "xFant", "xLgr", "xCpl", "xBairro", "xOutInf", "xDescServ"},
                                      testnfse::kTextoLivreXml));
  Gravar("NfseLeitores", "saopaulo-textos", Leitor("ISSSaoPaulo") + PrimeiroElemento(textos("saopaulo.xml"), "NFe"));
  Gravar("NfseLeitores", "barueri-textos", Leitor("ISSBarueri") + PrimeiroElemento(textos("barueri.xml"), "CompNfe"));
  Gravar("NfseLeitores", "ipm-nota", Leitor("IPM") + Arquivo("nfse/ipm/nota-completa.xml"));
  Gravar("NfseLeitores", "ipm-estrangeiro",
         Leitor("IPM") + "<nfse><tomador><tipo>E</tipo><cidade>Buenos Aires</cidade></tomador><itens><item>"
                   "<codigo_local_prestacao_servico>8175</codigo_local_prestacao_servico></item></itens></nfse>");
  Gravar("NfseLeitores", "ipm204-item",
         Leitor("IPM204") + "<CompNfse><item><Nfse><InfNfse><Numero>9</Numero><OutrasInformacoes>um&amp;#13;dois"
                   "</OutrasInformacoes></InfNfse></Nfse></item></CompNfse>");
  Gravar("NfseLeitores", "agili-nota", Leitor("Agili") + Arquivo("nfse/agili/nota.xml"));
  Gravar("NfseLeitores", "aspec-nfse", Leitor("Aspec") + Arquivo("nfse/aspec/nfse.json"));
  Gravar("NfseLeitores", "aspec-rps", Leitor("Aspec") + Arquivo("nfse/aspec/rps.json"));
  // The own layouts over SOAP: a note with every field of each reader (and
  // the RPS of SmarAPD, AssessorPublico and Governa).
  for (const auto& [classe, nome, arquivo] :
       {std::tuple{"SmarAPD", "smarapd-nota", "smarapd100/nota.xml"}, std::tuple{"SmarAPD", "smarapd-rps", "smarapd100/rps.xml"},
        std::tuple{"AssessorPublico", "assessorpublico-nota", "assessorpublico/nota.xml"},
        std::tuple{"AssessorPublico", "assessorpublico-rps", "assessorpublico/rps.xml"},
        std::tuple{"Infisc", "infisc-nota", "infisc1/nota.xml"}, std::tuple{"Governa", "governa-nota", "governa/nota.xml"},
        std::tuple{"Governa", "governa-rps", "governa/rps.xml"}, std::tuple{"EL", "el-nota", "el/nota.xml"},
        std::tuple{"RLZ", "rlz-nota", "rlz/nota.xml"}})
    Gravar("NfseLeitores", nome, Leitor(classe) + Arquivo(std::string("nfse/") + arquivo));
  Gravar("NfseLeitores", "nfsebrasil-nfse", Leitor("NFSeBrasil") + Arquivo("nfse/nfsebrasil/nfse.xml"));
  Gravar("NfseLeitores", "nfsebrasil-lista",
         Leitor("NFSeBrasil") + PrimeiroElemento(Desescapado(Arquivo("nfse/nfsebrasil/resposta-periodo.xml")), "ConsultarNfseResposta"));
  Gravar("NfseLeitores", "nfeletronica-nfse", Leitor("NFEletronica") + Arquivo("nfse/nfeletronica/nfse.xml"));
  Gravar("NfseLeitores", "centi-nota", Leitor("Centi202") + Arquivo("nfse/centi/nota-completa.xml"));
  // A name escaped twice ("&amp;amp;") inside an RPS, not a note.
  Gravar("NfseLeitores", "centi-rps",
         Leitor("Centi202") + "<Rps><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>9</Numero></IdentificacaoRps>"
                   "<Status>2</Status></Rps><Tomador><RazaoSocial>A &amp;amp; B</RazaoSocial></Tomador>"
                   "</InfDeclaracaoPrestacaoServico></Rps>");
  // An item with a decimal quantity, a unit value with five decimals, a character reference and a
  // deduction.
  Gravar("NfseLeitores", "elotech-itens",
         Leitor("EloTech203") + "<CompNfse><Nfse><InfNfse><Numero>1</Numero><DeclaracaoPrestacaoServico>"
                   "<InfDeclaracaoPrestacaoServico><Servico><ListaItensServico><ItemServico><ItemListaServico>701"
                   "</ItemListaServico><Descricao>Muro;Port&#227;o</Descricao><Quantidade>2.5</Quantidade>"
                   "<ValorUnitario>10.12345</ValorUnitario><DadosDeducao><TipoDeducao>S</TipoDeducao><Cpf>12345678909"
                   "</Cpf><ValorADeduzir>5.00</ValorADeduzir></DadosDeducao></ItemServico></ListaItensServico>"
                   "</Servico></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>");
  // Country codes given in the service and in the taker's address.
  Gravar("NfseLeitores", "giss-paises",
         Leitor("Giss204") + "<CompNfse><Nfse><InfNfse><Numero>5</Numero><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
                   "<Servico><CodigoPais>32</CodigoPais></Servico><TomadorServico><Endereco><CodigoPais>76</CodigoPais>"
                   "</Endereco></TomadorServico></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse>"
                   "</Nfse></CompNfse>");
  Gravar("NfseLeitores", "issgoiania-enderecos",
         Leitor("ISSGoiania200") + "<CompNfse><Nfse><InfNfse><Numero>7</Numero><PrestadorServico><Endereco><Endereco>Rua L</Endereco>"
                   "<CodigoMunicipio>5208707</CodigoMunicipio><CodigoPais>1058</CodigoPais></Endereco></PrestadorServico>"
                   "<DeclaracaoPrestacaoServico><TomadorServico><EnderecoExterior><EnderecoCompletoExterior>Av X"
                   "</EnderecoCompletoExterior><CodigoPais>160</CodigoPais></EnderecoExterior></TomadorServico>"
                   "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>");
  Gravar("NfseLeitores", "fisco-datas",
         Leitor("Fisco203") + PrimeiroElemento(Desescapado(Arquivo("nfse/fisco/resposta-servico-tomado.xml")), "CompNfse"));
  // The other own-layout SOAP readers, each over its note (and RPS) of the tests.
  Gravar("NfseLeitores", "equiplano-nota", Leitor("Equiplano") + Arquivo("nfse/equiplano/nota.xml"));
  Gravar("NfseLeitores", "conam-nota", Leitor("Conam") + Arquivo("nfse/conam/nota.xml"));
  Gravar("NfseLeitores", "webfisco-nota", Leitor("WebFisco") + Arquivo("nfse/webfisco/nota.xml"));
  Gravar("NfseLeitores", "webfisco-rps", Leitor("WebFisco") + Arquivo("nfse/webfisco/rps.xml"));
  Gravar("NfseLeitores", "geisweb-nota", Leitor("GeisWeb") + Arquivo("nfse/geisweb/nota.xml"));
  // A minimal note with a single field.
  Gravar("NfseLeitores", "ctaconsult-nota", Leitor("CTAConsult") + "<NOTA><numero>1</numero></NOTA>");
  Gravar("NfseLeitores", "egoverneiss-rps", Leitor("eGoverneISS") + Arquivo("nfse/egoverneiss/rps.xml"));
  // The own layouts of the DSF family, SigISS, Cambé, Lençóis Paulista,
  // Siappa, Simple and Smart4.
  Gravar("NfseLeitores", "dsf-nota", Leitor("ISSDSF") + Arquivo("nfse/dsf/nota.xml"));
  // Both replies are stripped to their SOAP body before the reader byte is prepended.
  Gravar("NfseLeitores", "sigiss-nota", Leitor("SigISS") + CorpoSoap(Arquivo("nfse/sigiss/resposta-consulta.xml")));
  Gravar("NfseLeitores", "sigiss-espelho", Leitor("SigISS") + CorpoSoap(Arquivo("nfse/sigiss/resposta-consulta103.xml")));
  Gravar("NfseLeitores", "cambe-espelhos", Leitor("ISSCambe") + CorpoSoap(Arquivo("nfse/cambe/resposta-periodo.xml")));
  Gravar("NfseLeitores", "lencois-nota", Leitor("ISSLencois") + Arquivo("nfse/lencois/nota.xml"));
  Gravar("NfseLeitores", "siappa-nota", Leitor("Siappa") + Arquivo("nfse/siappa/nota.xml"));
  Gravar("NfseLeitores", "simple-nota",
         Leitor("Simple") + PrimeiroElemento(Arquivo("nfse/simple/resposta-periodo.xml"), "Nota"));
  Gravar("NfseLeitores", "smart4-nota", Leitor("Smart4") + Arquivo("nfse/smart4/nota.xml"));
  // SiapNet (municipality codes without check digit), Tecnos (the Simples
  // Nacional flag swapped), Sistemas4R (a bare ampersand beside escaped ones).
  Gravar("NfseLeitores", "siapnet-nota",
         Leitor("SiapNet200") + "<CompNfse><Nfse><InfNfse><Numero>5</Numero><PrestadorServico><Endereco><Logradouro>Rua A"
                   "</Logradouro><CodigoMunicipio>350400</CodigoMunicipio></Endereco></PrestadorServico>"
                   "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Servico><Valores><ValorServicos>100.00"
                   "</ValorServicos><ValorIss>5.00</ValorIss></Valores><IssRetido>1</IssRetido><CodigoMunicipio>12"
                   "</CodigoMunicipio><MunicipioIncidencia>abc</MunicipioIncidencia></Servico><TomadorServico>"
                   "<EnderecoExterior><CodigoPais>2496</CodigoPais></EnderecoExterior></TomadorServico>"
                   "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>");
  // The first CompNfse of the unescaped range reply.
  Gravar("NfseLeitores", "tecnos-nota", Leitor("Tecnos201") + PrimeiroElemento(Desescapado(Arquivo("nfse/tecnos/resposta-faixa.xml")), "CompNfse"));
  // A bare "&" beside "&lt;", "&amp;" and markup escaped twice.
  Gravar("NfseLeitores", "sistemas4r-nota",
         Leitor("4R200") + "<CompNfse><Nfse><InfNfse><Numero>9</Numero><OutrasInformacoes>Obra &lt;A&gt; &amp; B & C"
                           "&amp;lt;br&amp;gt;</OutrasInformacoes></InfNfse></Nfse></CompNfse>");
  // The own formats over REST, JSON and plain HTTP: a note (and an RPS)
  // with every member of each reader's table.
  for (const auto& [classe, arquivo] :
       {std::pair{"SoftPlan", "softplan/nota.xml"}, std::pair{"SoftPlan", "softplan/rps.xml"},
        std::pair{"Bauhaus", "dadosnfse/nota.json"}, std::pair{"Bauhaus", "dadosnfse/rps.json"},
        std::pair{"SigISSWeb", "sigissweb/nota.xml"}, std::pair{"SigISSWeb", "sigissweb/rps.xml"},
        std::pair{"Giap", "giap/nota.xml"}, std::pair{"ISSMap", "issmap/nota.xml"},
        std::pair{"Prescon", "prescon/nota.xml"}})
    Gravar("NfseLeitores", platform::ReplaceAll(platform::ReplaceAll(arquivo, "/", "-"), ".", "-"),
           Leitor(classe) + Arquivo(std::string("nfse/") + arquivo));
}

}  // namespace

// Takes exactly one argument, the corpus folder; with any other count it prints the usage and
// returns 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: " << argv[0] << " PASTA_DO_CORPUS\n";
    return 2;
  }
  // A relative path is resolved against the working folder, since gRaiz is used as given.
  gRaiz = argv[1];
  // Each generator writes under its own target folders, so the calls do not depend on each other's
  // order; they only need gRaiz set first.
  Distribuicao();
  Eventos();
  Xml();
  Json();
  Sql();
  Pacote();
  Nfse();
  RespostasCentral();
  NfseLimpezasDialetos();
  NfseLeitores();
  return 0;
}
