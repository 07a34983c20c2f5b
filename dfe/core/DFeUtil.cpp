/*
 * Builds and searches XML as plain text, without a parser: the XML-DSig template a signer fills
 * in, the identifier a signature reference points to, and simple element lookups. Each search
 * takes the first textual match in the string, not a position in the document structure. The CSRT
 * hash is a separate helper for the same messages.
 */
#include "dfe/core/DFeUtil.h"

#include "dfe/core/Exceptions.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace dfe::util {

namespace {

bool IsNameEnd(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Local name (prefix removed) of the tag whose name starts at `pos`, and the
// position just after the name.
std::string_view NomeLocal(std::string_view xml, std::size_t pos, std::size_t& fim) {
  fim = pos;
  while (fim < xml.size() && !IsNameEnd(xml[fim])) ++fim;
  std::string_view nome = xml.substr(pos, fim - pos);
  // Only the first colon splits the prefix from the name, so "ds:Signature" gives "Signature", and
  // a name without a colon comes back whole.
  auto colon = nome.find(':');
  return colon == std::string_view::npos ? nome : nome.substr(colon + 1);
}

// Content of the first element whose local name is `tag` (letter case
// ignored); false when there is none.
bool ConteudoDoElemento(std::string_view xml, std::string_view tag, std::string& conteudo) {
  std::size_t pos = 0;
  while ((pos = xml.find('<', pos)) != std::string_view::npos) {
    ++pos;
    // Skips end tags, processing instructions, comments and declarations, so only start tags are
    // compared with `tag`.
    if (pos >= xml.size() || xml[pos] == '/' || xml[pos] == '?' || xml[pos] == '!') continue;
    std::size_t fimNome;
    if (!platform::SameText(NomeLocal(xml, pos, fimNome), tag)) continue;
    const std::size_t fimAbertura = xml.find('>', fimNome);
    if (fimAbertura == std::string_view::npos) return false;
    // For "<x/>" the '>' is preceded by '/', so the element counts as present with empty content.
    // fimAbertura is at least fimNome here, so fimAbertura - 1 stays inside the text.
    if (xml[fimAbertura - 1] == '/') {  // empty element
      conteudo.clear();
      return true;
    }
    const std::size_t inicio = fimAbertura + 1;
    std::size_t fech = inicio;
    // The content runs to the first end tag whose local name matches, whatever its prefix: for tag
    // "cUF", "<a:cUF>35</b:cUF>" gives "35".
    while ((fech = xml.find("</", fech)) != std::string_view::npos) {
      std::size_t fimFech;
      if (platform::SameText(NomeLocal(xml, fech + 2, fimFech), tag)) {
        conteudo = std::string(xml.substr(inicio, fech - inicio));
        return true;
      }
      fech += 2;
    }
    // Only the first matching start tag is tried; if no end tag follows it, the search fails
    // instead of moving on to a later one.
    return false;
  }
  return false;
}

constexpr std::string_view kDSig = "http://www.w3.org/2000/09/xmldsig#";
constexpr std::string_view kDSigMore = "http://www.w3.org/2001/04/xmldsig-more#";
constexpr std::string_view kXmlEnc = "http://www.w3.org/2001/04/xmlenc#";
constexpr std::string_view kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

}  // namespace

std::string MontarTemplateAssinatura(std::string_view uri, bool comCertificado, std::string_view idSignature,
                                     TSSLDgst digest, std::string_view idSignatureValue) {
  std::string metodoAssinatura, metodoDigest;
  // For dgstSHA256 the methods are kDSigMore + "rsa-sha256" and kXmlEnc + "sha256"; any other
  // TSSLDgst value falls through to SHA-1.
  switch (digest) {
    case TSSLDgst::dgstSHA256:
      metodoAssinatura = std::string(kDSigMore) + "rsa-sha256";
      metodoDigest = std::string(kXmlEnc) + "sha256";
      break;
    case TSSLDgst::dgstSHA512:
      metodoAssinatura = std::string(kDSigMore) + "rsa-sha512";
      metodoDigest = std::string(kXmlEnc) + "sha512";
      break;
    default:
      metodoAssinatura = std::string(kDSig) + "rsa-sha1";
      metodoDigest = std::string(kDSig) + "sha1";
      break;
  }
  std::string t;
  // idSignature is pasted right after the xmlns attribute, so a non-empty value must start with a
  // space, as in ' Id="Sig1"'. The same holds for idSignatureValue.
  t += "<Signature xmlns=\"" + std::string(kDSig) + "\"" + std::string(idSignature) + ">";
  t += "<SignedInfo><CanonicalizationMethod Algorithm=\"" + std::string(kC14N) + "\" />";
  t += "<SignatureMethod Algorithm=\"" + metodoAssinatura + "\" />";
  // uri "A1" gives URI="#A1", a same-document reference to that identifier.
  t += "<Reference URI=\"" + (uri.empty() ? std::string() : "#" + std::string(uri)) + "\">";
  t += "<Transforms><Transform Algorithm=\"" + std::string(kDSig) + "enveloped-signature\" />";
  t += "<Transform Algorithm=\"" + std::string(kC14N) + "\" /></Transforms>";
  t += "<DigestMethod Algorithm=\"" + metodoDigest + "\" /><DigestValue></DigestValue></Reference></SignedInfo>";
  t += "<SignatureValue" + std::string(idSignatureValue) + "></SignatureValue>";
  t += "<KeyInfo>";
  if (comCertificado) t += "<X509Data><X509Certificate></X509Certificate></X509Data>";
  t += "</KeyInfo></Signature>";
  return t;
}

std::string ObterURI(std::string_view xml, std::string_view docElement, std::string_view idAttr) {
  // With idAttr empty the text searched for is "Id=", so '=' must follow the name directly.
  const std::string atributo = std::string(idAttr.empty() ? std::string_view("Id") : idAttr) + "=";
  std::size_t inicio = 0;
  if (!docElement.empty()) {
    // docElement only moves the starting point. The attribute found is the first one anywhere
    // after it, not necessarily on that element.
    inicio = xml.find("<" + std::string(docElement));
    if (inicio == std::string_view::npos) return {};
  }
  // Only a whole attribute name counts: "xId=" or "refId=" is another
  // attribute.
  auto espaco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t pos = xml.find(atributo, inicio);
  // In <inf refId="1" Id="X9"> the hit inside "refId=" is preceded by 'f' and skipped; the next
  // hit, preceded by a space, gives X9.
  while (pos != std::string_view::npos && (pos == 0 || !espaco(xml[pos - 1])))
    pos = xml.find(atributo, pos + 1);
  if (pos == std::string_view::npos) return {};
  // The value is enclosed in the quote that opens it, double or single.
  std::size_t abre = pos + atributo.size();
  while (abre < xml.size() && espaco(xml[abre])) ++abre;
  if (abre >= xml.size() || (xml[abre] != '"' && xml[abre] != '\''))
    throw EVORuDFeException("Não encontrei inicio do URI: aspas inicial");
  // The closing quote is the next character equal to the opening one, so a value in single quotes
  // may contain double quotes.
  const std::size_t fecha = xml.find(xml[abre], abre + 1);
  if (fecha == std::string_view::npos) throw EVORuDFeException("Não encontrei inicio do URI: aspas final");
  return std::string(xml.substr(abre + 1, fecha - abre - 1));
}

bool XmlEstaAssinado(std::string_view xml) {
  // The text is lowercased first, so "<SignatureValue" or any tag whose name begins with
  // "signature" also counts, while a prefixed "<ds:Signature" does not.
  return platform::LowerCase(xml).find("<signature") != std::string::npos;
}

std::string ElementoXml(std::string_view xml, std::string_view tag) {
  // The start is a plain search for "<" + tag, so tag "det" also matches "<detPag". The end tag
  // must be written exactly "</tag>", with no prefix or spaces.
  const std::size_t de = xml.find("<" + std::string(tag));
  const std::string fecha = "</" + std::string(tag) + ">";
  const std::size_t ate = de == std::string_view::npos ? de : xml.find(fecha, de);
  if (ate == std::string_view::npos) return {};
  return std::string(xml.substr(de, ate + fecha.size() - de));
}

std::string ExtrairGrupoXml(std::string_view xml, std::string_view tag, std::string_view nameSpaceURI) {
  const std::string abertura = "<" + std::string(tag) + " xmlns";
  const std::string fechamento = "</" + std::string(tag) + ">";
  std::string resultado;
  const std::size_t ini = xml.find(abertura);
  const std::size_t fim = ini == std::string_view::npos ? ini : xml.find(fechamento, ini + abertura.size());
  if (fim != std::string_view::npos) {
    resultado = abertura + std::string(xml.substr(ini + abertura.size(), fim - ini - abertura.size())) + fechamento;
  } else {
    std::string conteudo;
    // Otherwise the content, found by local name with case ignored, is wrapped in a new start tag
    // that carries nameSpaceURI.
    if (ConteudoDoElemento(xml, tag, conteudo))
      resultado = "<" + std::string(tag) + " xmlns=\"" + std::string(nameSpaceURI) + "\">" + conteudo + fechamento;
  }
  if (!resultado.empty()) {
    // The first "<?...?>" of the source text goes in front of the result unchanged.
    const std::size_t pi = xml.find("<?");
    const std::size_t piFim = pi == std::string_view::npos ? pi : xml.find("?>", pi);
    if (piFim != std::string_view::npos) resultado = std::string(xml.substr(pi, piFim + 2 - pi)) + resultado;
  }
  return resultado;
}

std::string CalcularHashCSRT(std::string_view csrt, std::string_view chave) {
  // CSRT comes before the key, and both are converted to Windows-1252 before hashing, so an
  // accented letter enters the digest as one byte rather than two.
  const std::string bytes = platform::Utf8ToCp1252(std::string(csrt) + std::string(chave));
  return platform::EncodeBase64(platform::HashBytes(platform::HashAlgorithm::SHA1, bytes));
}

}  // namespace dfe::util
