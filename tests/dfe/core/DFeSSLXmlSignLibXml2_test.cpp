/*
 * Tests the libxml2 XML-DSig strategy behind the TDFeSSL facade: it signs NF-e style events,
 * verifies their signatures and validates documents against XSD schemas. Helpers build documents
 * as text (Evento, ModeloXmlsec1, Lote) and alter them by exact substring (Trocar, Entre). The
 * XmlSign fixture owns a facade that already holds the shared test PKI's client certificate, plus
 * a temporary directory. Several tests run the external xmlsec1 tool on the same documents and
 * compare its verdicts with ours, so they need it installed. XmlSchema extends the fixture and
 * writes two schema files into the directory before each test.
 */
#include "dfe/core/DFeSSLXmlSignLibXml2.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <filesystem>
#include <functional>
#include <memory>

#include "dfe/core/DFeSSL.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/TestPki.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/Messages.h"
#include "support/Xmlsec1.h"

namespace {

using namespace dfe;
namespace fs = std::filesystem;

// An NF-e manifest event ("Ciência da Operação") as the public layout
// defines it, on one line; `raiz` adds attributes to its root, `aspas` is
// the quote around the Id.
std::string Evento(const std::string& chave, const std::string& raiz = "", char aspas = '"',
                   const std::string& tpAmb = "2") {
  // The Id is always "ID210210" + key + "01", so for kChave it equals kId and tests can predict
  // the Reference URI the signer writes.
  const std::string id = "ID210210" + chave + "01";
  return "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"" + raiz + "><infEvento Id=" + aspas +
         id + aspas + "><cOrgao>91</cOrgao><tpAmb>" + tpAmb + "</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + chave +
         "</chNFe><dhEvento>2026-12-12T10:00:00-03:00</dhEvento><tpEvento>210210</tpEvento>"
         "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
         "<descEvento>Ciencia da Operacao</descEvento></detEvento></infEvento></evento>";
}

// Two distinct keys, so a batch can hold two different events whose digests differ.
const std::string kChave = "35261211222333000181550010000012341000012345";
const std::string kChave2 = "35261211222333000181550010000012351000012340";
const std::string kId = "ID210210" + kChave + "01";
const std::string kEvento = Evento(kChave);
// The UTF-8 byte order mark, put in front of a document to check that the signer strips it.
const std::string kBOM = "\xEF\xBB\xBF";
const std::string kNsDSig = "http://www.w3.org/2000/09/xmldsig#";

// A Signature template for xmlsec1 (empty digest, value and X509Data),
// indented as people write them, put as the last child of the event.
struct OpcoesModelo {
  // Each flag changes one part of the template, so a test can check that our verifier accepts each
  // form xmlsec1 writes.
  bool prefixoDs = false;      // "ds:" elements instead of a default namespace
  bool idAntesDaUri = false;   // an Id attribute before URI in Reference
  bool sha256 = false;         // RSA-SHA256 and SHA-256 instead of SHA-1
};
// Builds a template whose empty DigestValue, SignatureValue and X509Data xmlsec1 fills when it
// signs. rfind puts the Signature before the last "</evento>", which makes it the last child of
// the outermost event. The input must contain "</evento>": otherwise rfind gives npos and insert
// throws std::out_of_range.
std::string ModeloXmlsec1(const std::string& evento, const std::string& id, OpcoesModelo o) {
  const std::string p = o.prefixoDs ? "ds:" : "";
  // With the prefix the XML-DSig namespace is bound to ds; without it, it becomes the default
  // namespace, so the unprefixed children still land in XML-DSig.
  const std::string ns = o.prefixoDs ? " xmlns:ds=\"" + kNsDSig + "\"" : " xmlns=\"" + kNsDSig + "\"";
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  const std::string metodo =
      o.sha256 ? "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256" : kNsDSig + "rsa-sha1";
  const std::string digest = o.sha256 ? "http://www.w3.org/2001/04/xmlenc#sha256" : kNsDSig + "sha1";
  const std::string sig =
      "\n  <" + p + "Signature" + ns + ">\n    <" + p + "SignedInfo>\n      <" + p +
      "CanonicalizationMethod Algorithm=\"" + c14n + "\"/>\n      <" + p + "SignatureMethod Algorithm=\"" + metodo +
      "\"/>\n      <" + p + "Reference" + (o.idAntesDaUri ? " Id=\"ref-1\"" : "") + " URI=\"#" + id +
      "\">\n        <" + p + "Transforms>\n          <" + p + "Transform Algorithm=\"" + kNsDSig +
      "enveloped-signature\"/>\n          <" + p + "Transform Algorithm=\"" + c14n + "\"/>\n        </" + p +
      "Transforms>\n        <" + p + "DigestMethod Algorithm=\"" + digest + "\"/>\n        <" + p +
      "DigestValue/>\n      </" + p + "Reference>\n    </" + p + "SignedInfo>\n    <" + p +
      "SignatureValue/>\n    <" + p + "KeyInfo>\n      <" + p + "X509Data/>\n    </" + p + "KeyInfo>\n  </" + p +
      "Signature>\n";
  // The template keeps the event's single-line body; only the Signature carries newlines and
  // indentation.
  std::string modelo = evento;
  modelo.insert(modelo.rfind("</evento>"), sig);
  return modelo;
}

// A batch of signed events as the event reception receives it.
std::string Lote(const std::string& evento1, const std::string& evento2) {
  return "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>" + evento1 +
         evento2 + "</envEvento>";
}

// Replaces one occurrence only (the first, or the last when ultimo is set). It throws when the
// text is missing, so a case whose alteration did not apply fails instead of quietly testing an
// unaltered document.
std::string Trocar(std::string s, const std::string& de, const std::string& para, bool ultimo = false) {
  const auto p = ultimo ? s.rfind(de) : s.find(de);
  if (p == std::string::npos) throw std::runtime_error("texto não encontrado: " + de);
  return s.replace(p, de.size(), para);
}

// Returns the text after the first `de` up to the next `ate`; callers pass markers they know are
// present.
std::string Entre(const std::string& s, const std::string& de, const std::string& ate) {
  const auto ini = s.find(de) + de.size();
  return s.substr(ini, s.find(ate, ini) - ini);
}

class XmlSign : public ::testing::Test {
 protected:
  // Signs with "evento" as the document element and "infEvento" as the element whose Id the
  // Reference names.
  std::string AssinarEvento(const std::string& xml = kEvento) { return ssl.Assinar(xml, "evento", "infEvento"); }

  bool Verificar(const std::string& xml, std::string& msg, const std::string& inf = "infEvento") {
    return ssl.VerificarAssinatura(xml, msg, inf);
  }

  // The event signed by xmlsec1 with the company's key and certificate.
  std::string AssinadoPorXmlsec1(const std::string& evento, const std::string& id, OpcoesModelo o = {}) {
    const auto& cert = fakes::SharedPki().Client();
    return testsupport::AssinarComXmlsec1(ModeloXmlsec1(evento, id, o), cert.key.Pem(), cert.certificate.Pem());
  }

  // What someone holding a key does after changing the SignedInfo of one of
  // our signatures: signs it again (its canonical form is the element with
  // the XML-DSig namespace declared, as our output writes it).
  std::string Reassinar(const std::string& assinado) {
    const std::string signedInfo =
        "<SignedInfo xmlns=\"" + kNsDSig + "\">" + Entre(assinado, "<SignedInfo>", "</SignedInfo>") + "</SignedInfo>";
    const std::string valor = ssl.CalcHash(signedInfo, ssl.SSLDgst, TSSLHashOutput::outBase64, true);
    return Trocar(assinado, "<SignatureValue>" + Entre(assinado, "<SignatureValue>", "</SignatureValue>"),
                  "<SignatureValue>" + valor);
  }

  // Per-test temporary directory used for files written during a test.
  testsupport::TempDir dir;
  // facade is declared before ssl, so it is built first and ssl can bind to the object it owns.
  std::unique_ptr<TDFeSSL> facade = fakes::FacadeWithPfx(fakes::SharedPki().Client());
  TDFeSSL& ssl = *facade;
};

// Restarts the search one character after each hit, so overlapping matches count: "aaa" holds "aa"
// twice.
int Ocorrencias(const std::string& s, const std::string& parte) {
  int n = 0;
  for (auto p = s.find(parte); p != std::string::npos; p = s.find(parte, p + 1)) ++n;
  return n;
}

TEST_F(XmlSign, SignsAnEventWhereTheLayoutWantsIt) {
  const std::string assinado = AssinarEvento();

  // The signer writes the signed document on a single line, with no newlines.
  EXPECT_EQ(assinado.find('\n'), std::string::npos);
  // rfind(x, 0) == 0 is the starts-with test used throughout these files.
  EXPECT_EQ(assinado.rfind("<evento", 0), 0u) << "no declaration when the input had none";
  EXPECT_NE(assinado.find("<Reference URI=\"#" + kId + "\">"), std::string::npos);
  // The signature is the last child of evento.
  EXPECT_NE(assinado.find("</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
            std::string::npos);
  EXPECT_NE(assinado.find("</Signature></evento>"), std::string::npos);
  EXPECT_NE(assinado.find("<X509Certificate>" + ssl.DadosCertificado().DERBase64 + "</X509Certificate>"),
            std::string::npos);
  // SHA-1 is the default digest until SSLDgst is changed.
  EXPECT_NE(assinado.find("http://www.w3.org/2000/09/xmldsig#rsa-sha1"), std::string::npos);

  std::string msg;
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;
  EXPECT_EQ(msg, "");
}

// Inputs that used to be signed wrongly or not at all.
TEST_F(XmlSign, IdInSingleQuotesAndAByteOrderMarkWithoutDeclaration) {
  // The Id is quoted with single quotes in the input, yet the Reference must still name it in
  // double quotes.
  const std::string aspasSimples = AssinarEvento(Evento(kChave, "", '\''));
  EXPECT_NE(aspasSimples.find("<Reference URI=\"#" + kId + "\">"), std::string::npos) << aspasSimples;

  const std::string comBOM = AssinarEvento(kBOM + kEvento);
  EXPECT_EQ(comBOM.rfind("<evento", 0), 0u) << "neither declaration nor mark in front";
  std::string msg;
  EXPECT_TRUE(Verificar(comBOM, msg)) << msg;
  // The mark is not part of the content, so the digest equals the one of the same event without
  // it.
  EXPECT_EQ(Entre(comBOM, "<DigestValue>", "<"), Entre(AssinarEvento(), "<DigestValue>", "<"))
      << "the same content, the same digest";
}

// Every signature case as a document made here, with the verdict it must
// get from our verifier and from xmlsec1: signatures of ours that xmlsec1
// must accept, signatures of xmlsec1 that ours must accept, and forged or
// altered documents both must refuse.
TEST_F(XmlSign, SignatureVerdictsAgreeWithXmlsec1) {
  // Stops the test when xmlsec1 is not installed, because every row needs its verdict.
  ASSERT_TRUE(testsupport::Xmlsec1Disponivel()) << testsupport::kXmlsec1Ausente;

  const std::string nosso = AssinarEvento();
  const std::string certificado = ssl.DadosCertificado().DERBase64;
  // Confirms that Reassinar reproduces exactly the bytes our signer signs, so the rows that use it
  // are refused only for the change they make.
  ASSERT_EQ(Reassinar(nosso), nosso) << "signing again an unchanged SignedInfo gives the same value";
  const std::string evento2 = AssinarEvento(Evento(kChave2));
  // The raw digest bytes, used below to build a DigestValue that starts with the right digest.
  const std::string digestOriginal = platform::DecodeBase64(Entre(nosso, "<DigestValue>", "</DigestValue>"));

  // SSLDgst is facade state read by both the signer and Reassinar, so it is set back to SHA-1
  // right after this one signature.
  ssl.SSLDgst = TSSLDgst::dgstSHA256;
  const std::string nossoSha256 = AssinarEvento();
  ssl.SSLDgst = TSSLDgst::dgstSHA1;

  const std::string consulta = "<consulta xmlns=\"urn:teste\"><dado>1</dado></consulta>";
  // An empty info element name makes the whole document the signed content, referenced with
  // URI="".
  const std::string documentoInteiro = ssl.Assinar(consulta, "consulta", "");
  ASSERT_NE(documentoInteiro.find("<Reference URI=\"\">"), std::string::npos);

  // Built once, because two rows use this document.
  const std::string xmlsecDs = AssinadoPorXmlsec1(kEvento, kId, {.prefixoDs = true, .idAntesDaUri = true});

  const std::string digestDiz = "DigestValue não confere. Conteúdo de \"infEvento\" foi alterado";
  const std::string assinaturaInvalida = "Erro: assinatura digital inválida";
  struct Caso {
    std::string nome;
    std::function<std::string()> documento;  // made when its row is checked
    bool valida;
    std::string mensagem;  // the beginning of our message when refused
  };
  // Rows build their documents lazily in lambdas; the lambdas capture the locals above by
  // reference, which stay alive for the whole loop.
  const Caso casos[] = {
      // Signed by us.
      {"nosso: evento", [&] { return nosso; }, true, ""},
      {"nosso: xml:lang e xml:space herdados do raiz",
       [&] { return AssinarEvento(Evento(kChave, " xml:lang=\"pt-BR\" xml:space=\"default\"")); }, true, ""},
      {"nosso: Id entre aspas simples", [&] { return AssinarEvento(Evento(kChave, "", '\'')); }, true, ""},
      {"nosso: marca BOM sem declaração", [&] { return AssinarEvento(kBOM + kEvento); }, true, ""},
      {"nosso: declaração UTF-8 e quebras de linha",
       [&] {
         return AssinarEvento("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                              platform::ReplaceAll(kEvento, "<tpAmb>", "\n  <tpAmb>"));
       },
       true, ""},
      {"nosso: RSA-SHA256", [&] { return nossoSha256; }, true, ""},
      {"nosso: documento inteiro (URI vazia)", [&] { return documentoInteiro; }, true, ""},
      {"nosso: lote de dois eventos", [&] { return Lote(nosso, evento2); }, true, ""},
      // Signed by xmlsec1.
      {"xmlsec1: evento", [&] { return AssinadoPorXmlsec1(kEvento, kId); }, true, ""},
      {"xmlsec1: prefixo ds: e Id antes de URI em Reference", [&] { return xmlsecDs; }, true, ""},
      {"xmlsec1: xml:lang no raiz", [&] { return AssinadoPorXmlsec1(Evento(kChave, " xml:lang=\"pt-BR\""), kId); },
       true, ""},
      {"xmlsec1: RSA-SHA256", [&] { return AssinadoPorXmlsec1(kEvento, kId, {.sha256 = true}); }, true, ""},
      // Altered or forged.
      {"conteúdo alterado depois de assinado", [&] { return Trocar(nosso, "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>"); },
       false, digestDiz},
      {"xmlsec1: conteúdo alterado depois de assinado",
       [&] { return Trocar(xmlsecDs, "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>"); }, false, digestDiz},
      {"DigestValue com o digest certo e bytes a mais",
       [&] {
         // The SignatureValue is computed again over the changed SignedInfo and is valid, so only
         // the digest comparison can refuse this row: the value carries the right digest plus two
         // extra bytes.
         return Reassinar(Trocar(nosso, Entre(nosso, "<DigestValue>", "</DigestValue>"),
                                 platform::EncodeBase64(digestOriginal + "\x01\x02")));
       },
       false, digestDiz},
      {"Reference URI que não nomeia elemento",
       [&] { return Reassinar(Trocar(nosso, "URI=\"#" + kId, "URI=\"#IDNENHUM")); }, false,
       "Erro: nenhum elemento do XML tem o Id \"IDNENHUM\""},
      {"segundo elemento com o mesmo Id em volta do assinado",
       [&] {
         // The opening tag is doubled and a closing tag is added before the Signature, so the
         // document stays well formed while two nested elements share one Id.
         return Trocar(Trocar(nosso, "<infEvento Id=\"" + kId + "\">",
                              "<infEvento Id=\"" + kId + "\"><infEvento Id=\"" + kId + "\">"),
                       "</infEvento><Signature", "</infEvento><tpAmb>1</tpAmb></infEvento><Signature");
       },
       false, "Erro: mais de um elemento do XML tem o Id \"" + kId + "\""},
      {"lote com o segundo evento alterado",
       [&] { return Lote(nosso, Trocar(evento2, "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>")); }, false, digestDiz},
      {"certificado de outra chave",
       [&] {
         // Puts the CA's certificate where ours was, so the SignatureValue no longer matches the
         // key named in KeyInfo.
         return Trocar(nosso, "<X509Certificate>" + certificado,
                       "<X509Certificate>" + platform::EncodeBase64(fakes::SharedPki().Ca().certificate.Der()));
       },
       false, assinaturaInvalida},
      {"SignatureValue alterado", [&] { return Trocar(nosso, "<SignatureValue>", "<SignatureValue>AAAA"); }, false,
       assinaturaInvalida},
      {"Signature fora do namespace XML-DSig",
       [&] { return platform::ReplaceAll(nosso, "<Signature xmlns=\"" + kNsDSig + "\">", "<Signature>"); }, false,
       "Erro: Falha ao localizar o nó de Assinatura"},
  };
  // A row whose document cannot be built is reported and skipped. For the others we check our
  // verdict and the start of our message, then xmlsec1's verdict using the test CA's PEM.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string documento;
    try {
      documento = c.documento();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "o documento não pôde ser feito: " << e.what();
      continue;
    }
    std::string msg;
    EXPECT_EQ(Verificar(documento, msg), c.valida) << msg;
    if (c.valida)
      EXPECT_EQ(msg, "");
    else
      EXPECT_EQ(msg.rfind(c.mensagem, 0), 0u) << msg;
    const testsupport::ResultadoXmlsec1 x = testsupport::VerificarComXmlsec1(documento, fakes::SharedPki().CaPem());
    EXPECT_EQ(x.veredicto, c.valida ? testsupport::VeredictoXmlsec1::Valida : testsupport::VeredictoXmlsec1::Invalida)
        << x.saida << "\n" << documento;
  }
}

// The signature must cover the element the document's readers read, the
// first of its name. A wrapped document (another infEvento without Id put
// first, the signed one moved under another element) keeps every reference
// valid, so a verifier that checks references alone (xmlsec1) accepts it;
// ours refuses it. A later element of the name that nothing signed (the
// service's reply in a processed event) does not matter.
TEST_F(XmlSign, AWrappedDocumentIsRefused) {
  // Every row checks xmlsec1's verdict, so the tool must be present.
  ASSERT_TRUE(testsupport::Xmlsec1Disponivel()) << testsupport::kXmlsec1Ausente;
  const std::string nosso = AssinarEvento();
  const std::string abre = "<infEvento Id=\"" + kId + "\">";
  // The signed infEvento element as text, taken from our own signed output.
  const std::string assinado = abre + Entre(nosso, abre, "</infEvento>") + "</infEvento>";
  // The same event in production, without Id.
  const std::string falso = "<infEvento>" + Entre(Evento(kChave, "", '"', "1"), abre, "</infEvento>") + "</infEvento>";
  const std::string naoSeRefere = "Erro: a assinatura não se refere ao elemento \"infEvento\"";
  struct Caso {
    const char* nome;
    std::string documento;
    std::string mensagem;  // empty: valid
  } casos[] = {
      {"o falso antes, o assinado dentro de outro elemento",
       Trocar(nosso, assinado, falso + "<Object>" + assinado + "</Object>"), naoSeRefere},
      {"o falso antes, noutro ramo", Trocar(nosso, assinado, "<extra>" + falso + "</extra>" + assinado), naoSeRefere},
      {"a resposta do serviço depois do evento assinado",
       "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" + nosso +
           "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat></infEvento></retEvento>"
           "</procEventoNFe>",
       ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string msg;
    // A row counts as valid exactly when its expected message is empty, and the message must match
    // in full.
    EXPECT_EQ(Verificar(c.documento, msg), c.mensagem.empty()) << msg;
    EXPECT_EQ(msg, c.mensagem);
    // Every reference of the wrapped documents still checks out.
    EXPECT_EQ(testsupport::VerificarComXmlsec1(c.documento, fakes::SharedPki().CaPem()).veredicto,
              testsupport::VeredictoXmlsec1::Valida);
  }
}

TEST_F(XmlSign, SigningTwiceKeepsOneSignatureAndSha256UsesItsIdentifiers) {
  // Signing an already signed event must replace the old signature. "<Signature " with a space
  // matches only the opening tag, not "</Signature>" or "<SignatureValue>".
  std::string assinado = AssinarEvento(AssinarEvento());
  EXPECT_EQ(Ocorrencias(assinado, "<Signature "), 1);
  std::string msg;
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;

  // This switch lasts until the end of this test only, because the fixture is rebuilt for the next
  // one.
  ssl.SSLDgst = TSSLDgst::dgstSHA256;
  assinado = AssinarEvento();
  EXPECT_NE(assinado.find("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"), std::string::npos);
  EXPECT_NE(assinado.find("http://www.w3.org/2001/04/xmlenc#sha256"), std::string::npos);
  // 13 is the length of "<DigestValue>".
  const auto ini = assinado.find("<DigestValue>") + 13;
  // A SHA-256 digest is 32 bytes, and Base64 gives 4 × ceil(32/3) = 44 characters.
  EXPECT_EQ(assinado.find("</DigestValue>") - ini, 44u) << "Base64 of 32 bytes";
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;
}

TEST_F(XmlSign, DeclarationsAndLineBreaks) {
  // A UTF-8 declaration stays in front; line breaks of the input are gone
  // and the signature still holds.
  const std::string comDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                                    platform::ReplaceAll(kEvento, "<tpAmb>", "\n  <tpAmb>");
  const std::string assinado = AssinarEvento(comDeclaracao);
  // The UTF-8 declaration is kept, but the "\r\n" after it is removed, like every other line
  // break.
  EXPECT_EQ(assinado.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><evento", 0), 0u);
  EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
  std::string msg;
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;

  // Another declaration is dropped.
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + kEvento;
  // Under any other encoding declaration the output starts straight at the root element.
  EXPECT_EQ(AssinarEvento(latin).rfind("<evento", 0), 0u);
}

TEST_F(XmlSign, WholeDocumentWhenDocElementHasNoId) {
  const std::string xml = "<consulta xmlns=\"urn:teste\"><dado>1</dado></consulta>";
  // With no info element name, the signer signs the whole document.
  const std::string assinado = ssl.Assinar(xml, "consulta", "");
  EXPECT_NE(assinado.find("<Reference URI=\"\">"), std::string::npos);
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "")) << msg;
  std::string alterado = platform::ReplaceAll(assinado, "<dado>1</dado>", "<dado>2</dado>");
  // Changing any content covered by URI="" must break the signature.
  EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, ""));
}

TEST_F(XmlSign, Failures) {
  // Each failure throws, and MessageOf gives the message to compare.
  EXPECT_EQ(testsupport::MessageOf([&] { ssl.Assinar(kEvento, "naoExiste", "infEvento"); }), "Nenhum elemento encontrado");
  // A missing info element gives the same message as a missing signature node.
  EXPECT_EQ(testsupport::MessageOf([&] { ssl.Assinar(kEvento, "evento", "infOutro"); }),
            "Erro: Falha ao localizar o nó de Assinatura");
  // A malformed input gives a fixed prefix with the parser's detail after "-->".
  EXPECT_EQ(testsupport::MessageOf([&] { ssl.Assinar("<evento><infEvento Id=\"1\">", "evento", "infEvento"); })
                .rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ", 0),
            0u);

  std::string msg;
  // The verifier returns false with a message instead of throwing.
  EXPECT_FALSE(Verificar("<evento>", msg));
  EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", 0), 0u);
  EXPECT_FALSE(Verificar(kEvento, msg));
  EXPECT_EQ(msg, "Erro: Falha ao localizar o nó de Assinatura");
  // An element named Signature outside the XML-DSig namespace is no signature.
  const std::string falsa = platform::ReplaceAll(kEvento, "</evento>", "<Signature/></evento>");
  EXPECT_FALSE(Verificar(falsa, msg));
  EXPECT_EQ(msg, "Erro: Falha ao localizar o nó de Assinatura");
}

// The entity points at a file in the temporary directory. Whether signing succeeds or throws, its
// content must appear neither in the result nor in the error.
TEST_F(XmlSign, ExternalEntitiesOfADocumentAreNeverLoaded) {
  const fs::path segredo = dir.path() / "segredo.txt";
  testsupport::WriteFileBytes(segredo, "CONTEUDO-SECRETO");
  const std::string xml = "<!DOCTYPE evento [<!ENTITY x SYSTEM \"file://" + segredo.string() + "\">]>" +
                          platform::ReplaceAll(kEvento, "Ciencia da Operacao", "&x;");
  std::string assinado;
  const std::string erro = testsupport::MessageOf([&] { assinado = AssinarEvento(xml); });
  EXPECT_EQ(assinado.find("CONTEUDO-SECRETO"), std::string::npos);
  EXPECT_EQ(erro.find("CONTEUDO-SECRETO"), std::string::npos);
}

// --- Schema validation ------------------------------------------------------

const char* kSchemaEvento = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.portalfiscal.inf.br/nfe"
  targetNamespace="http://www.portalfiscal.inf.br/nfe" elementFormDefault="qualified">
  <xs:include schemaLocation="tiposEvento_v1.00.xsd"/>
  <xs:element name="evento">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="infEvento">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="cOrgao" type="TCodUf"/>
              <xs:any processContents="skip" minOccurs="0" maxOccurs="unbounded"/>
            </xs:sequence>
            <xs:attribute name="Id" type="xs:ID" use="required"/>
          </xs:complexType>
        </xs:element>
        <xs:any namespace="http://www.w3.org/2000/09/xmldsig#" processContents="skip" minOccurs="0"/>
      </xs:sequence>
      <xs:attribute name="versao" type="xs:string" use="required"/>
    </xs:complexType>
  </xs:element>
</xs:schema>)";

// Defines TCodUf as exactly two digits. The event schema includes it by a relative schemaLocation,
// so both files must sit in the same directory.
const char* kTiposEvento = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.portalfiscal.inf.br/nfe"
  targetNamespace="http://www.portalfiscal.inf.br/nfe" elementFormDefault="qualified">
  <xs:simpleType name="TCodUf"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{2}"/></xs:restriction></xs:simpleType>
</xs:schema>)";

// Adds schema files to the signing fixture so validation can be tested on signed and unsigned
// events.
class XmlSchema : public XmlSign {
 protected:
  // The base SetUp runs first; both files are written before the path is stored, because the event
  // schema includes the other file.
  void SetUp() override {
    XmlSign::SetUp();
    testsupport::WriteFileBytes(dir.path() / "e210210_v1.00.xsd", kSchemaEvento);
    testsupport::WriteFileBytes(dir.path() / "tiposEvento_v1.00.xsd", kTiposEvento);
    schema = (dir.path() / "e210210_v1.00.xsd").string();
  }
  std::string schema;
};

TEST_F(XmlSchema, ValidatesSignedAndPlainDocuments) {
  // msg starts non-empty to show that a successful validation clears it.
  std::string msg = "x";
  EXPECT_TRUE(ssl.Validar(kEvento, schema, msg)) << msg;
  EXPECT_EQ(msg, "");
  // A signed event must validate too, because the schema allows one optional XML-DSig element
  // after infEvento.
  EXPECT_TRUE(ssl.Validar(AssinarEvento(), schema, msg)) << msg;

  // "9X" breaks the two-digit pattern of TCodUf.
  const std::string ruim = platform::ReplaceAll(kEvento, "<cOrgao>91</cOrgao>", "<cOrgao>9X</cOrgao>");
  EXPECT_FALSE(ssl.Validar(ruim, schema, msg));
  // A sentence of ours, then the library's code and detail.
  EXPECT_EQ(msg.rfind("Erro na validação do XML pelo schema --> ", 0), 0u) << msg;
  EXPECT_NE(msg.find("cOrgao"), std::string::npos) << msg;
}

TEST_F(XmlSchema, Failures) {
  std::string msg;
  // A truncated document fails at parsing, before any schema is read.
  EXPECT_FALSE(ssl.Validar("<evento", schema, msg));
  EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ", 0), 0u) << msg;

  // A root element named schema but in another namespace is not an XSD schema.
  testsupport::WriteFileBytes(dir.path() / "quebrado_v1.00.xsd", "<xs:schema xmlns:xs=\"nada\"/>");
  EXPECT_FALSE(ssl.Validar(kEvento, (dir.path() / "quebrado_v1.00.xsd").string(), msg));
  EXPECT_EQ(msg.rfind("Erro: Schema inválido --> ", 0), 0u) << msg;

  // The strategy itself, given a path that names no file.
  TDFeSSLXmlSignLibXml2 signer(ssl);
  EXPECT_FALSE(signer.Validar(kEvento, (dir.path() / "nenhum.xsd").string(), msg));
  EXPECT_EQ(msg.rfind("Erro: Schema inválido --> ", 0), 0u) << msg;

  // The facade checks the file first.
  EXPECT_EQ(testsupport::MessageOf([&] { ssl.Validar(kEvento, "", msg); }), "Arquivo de Schema não especificado");
}

// A schema that does not compile is told in Portuguese and names the file at
// fault: the schema itself, or the file it includes or imports. None of
// libxml2's English text reaches the message.
TEST_F(XmlSchema, ASchemaThatDoesNotCompileNamesTheFileInPortuguese) {
  // An unclosed schema start tag, so each row adds its own attributes or ">".
  const std::string xs = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"";
  // Written once as the target of the inclui-ruim row, which includes a file that is not XML.
  testsupport::WriteFileBytes(dir.path() / "nao-e-xml.xsd", "isto não é XML");
  const struct {
    const char* arquivo;
    std::string conteudo;   // empty: the file is not written
    const char* culpado;    // the file the message names
    const char* motivo;
  } casos[] = {
      {"truncado.xsd", xs + "><xs:element name=\"a\"", "truncado.xsd", "não é um XML bem formado"},
      {"inclui-ausente.xsd", xs + "><xs:include schemaLocation=\"ausente.xsd\"/></xs:schema>", "ausente.xsd",
       "não foi encontrado"},
      {"inclui-ruim.xsd", xs + "><xs:include schemaLocation=\"nao-e-xml.xsd\"/></xs:schema>", "nao-e-xml.xsd",
       "não é um XML bem formado"},
      {"importa-ausente.xsd",
       xs + " xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><xs:import namespace=\"http://www.w3.org/2000/09/xmldsig#\" "
            "schemaLocation=\"xmldsig-ausente.xsd\"/><xs:element name=\"a\"><xs:complexType><xs:sequence>"
            "<xs:element ref=\"ds:Signature\"/></xs:sequence></xs:complexType></xs:element></xs:schema>",
       "xmldsig-ausente.xsd", "não foi encontrado"},
      {"sem-schema.xsd", "<xs:schema xmlns:xs=\"nada\"/>", "sem-schema.xsd", "não é um schema XSD"},
      {"tipo-ausente.xsd", xs + "><xs:element name=\"a\" type=\"tipoQueNaoExiste\"/></xs:schema>", "tipo-ausente.xsd",
       "é inválida"},
      {"inexistente.xsd", "", "inexistente.xsd", "não foi encontrado"},
  };
  TDFeSSLXmlSignLibXml2 signer(ssl);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.arquivo);
    const fs::path arquivo = dir.path() / c.arquivo;
    // The row with empty content is never written, so its schema path names no file.
    if (!c.conteudo.empty()) testsupport::WriteFileBytes(arquivo, c.conteudo);
    std::string msg;
    EXPECT_FALSE(signer.Validar(kEvento, arquivo.string(), msg));
    EXPECT_EQ(msg.rfind("Erro: Schema inválido --> ", 0), 0u) << msg;
    // The message names the schema given to Validar, then, through culpado, the file actually at
    // fault, which may be an included or imported one.
    EXPECT_NE(msg.find("não foi possível compilar o schema \"" + arquivo.string() + "\""), std::string::npos) << msg;
    EXPECT_NE(msg.find((dir.path() / c.culpado).string()), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.motivo), std::string::npos) << msg;
    // Common words of libxml2's English messages, none of which may reach ours.
    for (const char* ingles : {"Failed", "failed", "Element", "resolve", "is not", "resource", "document"})
      EXPECT_EQ(msg.find(ingles), std::string::npos) << ingles << ": " << msg;
  }
}

// Expanding the entity would supply "91", a valid code, so validation fails only if the file's
// content is never read into the document.
TEST_F(XmlSchema, AnExternalEntityCannotMakeADocumentValid) {
  const fs::path codigo = dir.path() / "codigo.txt";
  testsupport::WriteFileBytes(codigo, "91");
  const std::string xml = "<!DOCTYPE evento [<!ENTITY c SYSTEM \"file://" + codigo.string() + "\">]>" +
                          platform::ReplaceAll(kEvento, "<cOrgao>91</cOrgao>", "<cOrgao>&c;</cOrgao>");
  std::string msg;
  EXPECT_FALSE(ssl.Validar(xml, schema, msg));
}

}  // namespace
