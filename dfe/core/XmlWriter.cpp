/*
 * Turns typed field values into detached XML elements for the message writers. Each value is
 * checked against its size and occurrence rules, and every breach becomes a formatted alert rather
 * than an exception. AddElement does most of the work: it renders the value by kind into a
 * TConteudo (text plus an emptiness flag) and derives alerts from the rendered length. Only then
 * does it choose between no element, an empty element, or a filled one with an optional attribute.
 * The CNPJ/CPF helpers pick the tag from the digit count, go through AddElement and then add
 * check-digit alerts. CreateSignatureElement assembles an XML-DSig skeleton from precomputed
 * values.
 */
#include "dfe/core/XmlWriter.h"

#include <cmath>

#include "dfe/core/TextoFiscal.h"
#include "dfe/core/ValidadoresFiscais.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTexto.h"
#include "dfe/core/pcnAuxiliar.h"
#include "dfe/core/pcnSignature.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace dfe {

namespace {

using TC = TVORuTipoCampo;

using util::CompletarComZeros;
using util::TamanhoTexto;

// The value as a day-count date: a number as it is, a text through the date
// utility (0 when it is none).
platform::TDateTime ComoData(const TValorCampo& valor) {
  // Text goes through the XML date reader, and text that fails to parse yields day 0, which the
  // date and time cases of AddElement then treat as empty.
  if (valor.IsTexto()) {
    try {
      return LerDataXml(valor.AsString());
    } catch (const EConvertError&) {
      return 0;
    }
  }
  return valor.AsDateTime();
}

// The rendered value of one field. Together with the occurrence count, vazio decides whether
// AddElement returns nothing, an empty element or a filled one.
struct TConteudo {
  std::string texto;
  bool vazio = false;
};

}  // namespace

TVORuXmlWriter::TVORuXmlWriter() : FDocument(std::make_unique<TVORuXmlDocument>()) {
  FDocument->SetSaveOptions({TSaveOption::soNoDeclaration, TSaveOption::soNoEmptyTags});
}

TVORuXmlWriter::~TVORuXmlWriter() = default;

TVORuXmlWriterOptions& TVORuXmlWriter::Opcoes() {
  // Built on first use rather than in the constructor, where a call to the pure virtual
  // CriarOpcoes could not reach the descendant's override. A descendant returning nullptr gets the
  // default options.
  if (!FOpcoes) FOpcoes = CriarOpcoes();
  if (!FOpcoes) FOpcoes = std::make_unique<TVORuXmlWriterOptions>();
  return *FOpcoes;
}

std::unique_ptr<TVORuXmlNode> TVORuXmlWriter::CreateElement(const std::string& AName, const std::string& ANamespace,
                                                            const std::string& APrefix) {
  // Only the name takes the default prefix: with prefix "ns" and AName "det" the element is
  // "ns:det", while ANamespace and APrefix pass through unchanged.
  const std::string nome = FPrefixoPadrao.empty() ? AName : FPrefixoPadrao + ":" + AName;
  return FDocument->CreateElement(nome, ANamespace, APrefix);
}

void TVORuXmlWriter::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                             std::string_view Alerta) {
  // A blank alert records nothing, which lets AddElement pass an empty string when the field met
  // every check.
  if (platform::Trim(Alerta).empty()) return;
  std::string s = Opcoes().FormatoAlerta;
  s = platform::ReplaceAll(s, "%TAG%", TAG);
  s = platform::ReplaceAll(s, "%ID%", ID);
  s = platform::ReplaceAll(s, "%MSG%", Alerta);
  s = platform::ReplaceAll(s, "%DESCRICAO%", platform::Trim(Descricao));
  FListaDeAlertas.push_back(std::move(s));
}

std::unique_ptr<TVORuXmlNode> TVORuXmlWriter::AddElement(TVORuTipoCampo Tipo, std::string_view ID_,
                                                         std::string_view TAG_, int min, int max, int ocorrencias,
                                                         const TValorCampo& valor, std::string_view Descricao,
                                                         bool ParseTextoXML, std::string_view Atributo_) {
  // A negative occurrence count produces neither an element nor an alert.
  if (ocorrencias < 0) return nullptr;
  const std::string ID = platform::Trim(ID_);
  const std::string TAG = platform::Trim(TAG_);
  const std::string Atributo = platform::Trim(Atributo_);
  TVORuXmlWriterOptions& op = Opcoes();
  int wmin = min;
  int wmax = max;

  TConteudo c;
  // A non-negative count marks a decimal kind; every other kind goes through the switch below.
  const int casas = CasasDecimaisDoTipo(Tipo);
  if (casas >= 0) {
    auto numero = valor.TryAsFloat();
    double v = numero.value_or(0.0);
    // A value that is not a number is written as zero. With SuprimirDecimais, 12.0 becomes "12"
    // while 12.5 keeps its full decimals; the magnitude bound keeps the int64 conversion in range.
    if (op.SuprimirDecimais && numero && std::trunc(v) == v && std::fabs(v) < 1e18)
      c.texto = std::to_string(static_cast<int64_t>(v));
    else
      c.texto = FormatarDecimal(v, casas, op.DecimalChar);
    // The formatted text includes the separator, so both limits grow by one. For example, tcDe2
    // with min 1 and max 15 accepts up to 16 characters, and 3.456 renders as "3.46".
    if (!op.SuprimirDecimais) {
      ++wmin;
      ++wmax;
    }
    c.texto = CompletarComZeros(c.texto, wmin);
    // Zero counts as empty only for an optional field; a required zero is still written, as "0.00"
    // for tcDe2.
    c.vazio = v == 0 && ocorrencias == 0;
  } else {
    switch (Tipo) {
      case TC::tcStr:
        c.texto = platform::Trim(valor.AsString());
        c.vazio = c.texto.empty();
        break;
      case TC::tcStrOrig:
        c.texto = valor.AsString();
        c.vazio = c.texto.empty();
        break;
      case TC::tcNumStr:
        c.texto = CompletarComZeros(platform::Trim(valor.AsString()), wmin);
        c.vazio = c.texto.empty();
        break;
      case TC::tcEsp:
        c.texto = platform::Trim(valor.AsString());
        // Text with non-digits is still written; only an alert is recorded.
        if (!util::TextoSoDeDigitos(c.texto)) wAlerta(ID, TAG, Descricao, ERR_MSG_INVALIDO);
        c.vazio = c.texto.empty();
        break;
      case TC::tcInt:
      case TC::tcInt64: {
        // Text is trimmed first so " 42 " still parses; anything that is not an integer becomes 0.
        auto inteiro = valor.IsTexto() ? TValorCampo(platform::Trim(valor.AsString())).TryAsInteger()
                                       : valor.TryAsInteger();
        int64_t v = inteiro.value_or(0);
        // tcInt keeps only 32-bit values; anything outside that range writes 0.
        if (Tipo == TC::tcInt && (v < INT32_MIN || v > INT32_MAX)) v = 0;
        c.texto = std::to_string(v);
        // Emptiness is judged before padding, so an optional 0 is dropped even when min would pad
        // it to "000".
        c.vazio = c.texto == "0" && ocorrencias == 0;
        c.texto = CompletarComZeros(c.texto, wmin);
        break;
      }
      case TC::tcDat:
      case TC::tcDatCFe:
      case TC::tcDatHor:
      case TC::tcDatVcto:
      case TC::tcDatHorCFe:
      case TC::tcDatUSA: {
        const platform::TDateTime d = ComoData(valor);
        static constexpr std::string_view kFormatos[] = {"yyyy-mm-dd", "yyyymmdd", "yyyy-mm-dd\"T\"hh:nn:ss",
                                                         "dd/mm/yyyy"};
        std::string_view formato;
        // tcDatHorCFe and tcDatUSA match none of these tests and get empty text, though their
        // emptiness still follows the date.
        if (Tipo == TC::tcDat) formato = kFormatos[0];
        if (Tipo == TC::tcDatCFe) formato = kFormatos[1];
        if (Tipo == TC::tcDatHor) formato = kFormatos[2];
        if (Tipo == TC::tcDatVcto) formato = kFormatos[3];
        c.texto = formato.empty() ? std::string() : platform::FormatDateTime(formato, d);
        // Only the day part counts: a value holding just a time of day on day 0 is empty.
        c.vazio = std::trunc(d) == 0;
        break;
      }
      case TC::tcHor:
      case TC::tcHorCFe: {
        const platform::TDateTime d = ComoData(valor);
        c.texto = platform::FormatDateTime(Tipo == TC::tcHor ? "hh:nn:ss" : "hhnnss", d);
        int h = 0, n = 0, s = 0, ms = 0;
        platform::DecodeTime(d, h, n, s, ms);
        // Midnight counts as empty, so an optional time of 00:00:00 writes nothing.
        c.vazio = h == 0 && n == 0 && s == 0;
        break;
      }
      case TC::tcBool:
        c.texto = valor.AsBoolean() ? "true" : "false";
        // A boolean is never empty, so even an optional field always produces an element.
        c.vazio = false;
        break;
      default:
        c.texto = platform::Trim(valor.AsString());
        c.vazio = c.texto.empty();
        break;
    }
  }

  const std::size_t tamanho = TamanhoTexto(c.texto);
  std::string alerta;
  // Alerts come from the rendered text after padding. A required empty field with a positive min
  // reports emptiness.
  if (c.vazio && ocorrencias == 1 && wmin > 0) alerta = ERR_MSG_VAZIO;
  // "Too short" is reported only when no other alert was set and the text has more than one
  // character.
  if (wmin > 0 && tamanho < static_cast<std::size_t>(wmin) && alerta.empty() && tamanho > 1) alerta = ERR_MSG_MENOR;
  // "Too long" overrides any earlier alert.
  if (wmax >= 0 && tamanho > static_cast<std::size_t>(wmax)) alerta = ERR_MSG_MAIOR;
  // Failures on a non-empty value carry the raw value in brackets after the message.
  if (!alerta.empty() && alerta.find(ERR_MSG_VAZIO) == std::string::npos && !c.vazio)
    alerta += " [" + valor.AsString() + "]";
  wAlerta(ID, TAG, Descricao, alerta);

  // In validation mode the alerts above are the only result.
  if (op.SomenteValidar) return nullptr;
  // A required empty field still yields its tag with no content; an empty field with any other
  // count yields nothing.
  if (c.vazio && ocorrencias == 1) return CreateElement(TAG);
  if (ocorrencias != 1 && c.vazio) return nullptr;

  auto elemento = CreateElement(TAG);
  std::string conteudo = ParseTextoXML
                             ? ProcessarConteudoXml(c.texto, op.RetirarEspacos, op.RetirarAcentos, true, op.QuebraLinha)
                             : c.texto;
  elemento->SetContent(conteudo);
  if (!Atributo.empty()) {
    // The attribute text is split at the first "=", so "versao=1" sets versao to "1". Text without
    // "=" sets an attribute of that whole name with an empty value.
    auto igual = Atributo.find('=');
    const std::string nome = platform::Trim(std::string_view(Atributo).substr(0, igual));
    const std::string valorAtributo =
        igual == std::string::npos ? std::string() : platform::Trim(std::string_view(Atributo).substr(igual + 1));
    elemento->SetAttribute(nome, valorAtributo);
  }
  return elemento;
}

std::unique_ptr<TVORuXmlNode> TVORuXmlWriter::AddElementCNPJCPF(std::string_view ID1, std::string_view ID2,
                                                                std::string_view CNPJCPF, bool obrigatorio,
                                                                bool PreencheZeros) {
  // Punctuation is dropped first, so the tag depends only on the digit count.
  std::string digitos = util::SoDigitos(platform::Trim(CNPJCPF));
  std::size_t n = digitos.size();
  const int ocorrencias = obrigatorio ? 1 : 0;
  std::unique_ptr<TVORuXmlNode> elemento;
  if (n == 0 || n > 11) {
    // Padding to 14 happens only with PreencheZeros and a count other than 14. An empty value is
    // padded only when required; an empty optional value stays empty, so AddElement returns
    // nullptr.
    if (PreencheZeros && n != 14 && (obrigatorio || n > 0)) {
      digitos = CompletarComZeros(digitos, 14);
      n = 14;
    }
    elemento = AddElement(TC::tcStr, ID1, "CNPJ", 0, 14, ocorrencias, digitos);
    if (n > 0 && !util::CNPJValido(digitos)) wAlerta(ID1, "CNPJ", "CNPJ", ERR_MSG_INVALIDO);
  } else {
    // For example, "12345678" becomes "00012345678" before the CPF check.
    if (PreencheZeros && n != 11) {
      digitos = CompletarComZeros(digitos, 11);
      n = 11;
    }
    elemento = AddElement(TC::tcStr, ID2, "CPF", 0, 11, ocorrencias, digitos);
    if (!util::CPFValido(digitos)) wAlerta(ID2, "CPF", "CPF", ERR_MSG_INVALIDO);
  }
  // Padding always sets n to 11 or 14, so this fires only without PreencheZeros, for example with
  // 12 digits.
  if (n != 0 && n != 11 && n != 14)
    wAlerta(std::string(ID1) + "-" + std::string(ID2), "CNPJ-CPF", "CNPJ/CPF", ERR_MSG_INVALIDO);
  return elemento;
}

std::unique_ptr<TVORuXmlNode> TVORuXmlWriter::AddElementCNPJ(std::string_view ID, std::string_view CNPJ, int cPais,
                                                             bool obrigatorio) {
  // Outside country 1058, empty text with max 0 and one occurrence gives a bare CNPJ element and
  // no alert.
  if (cPais != 1058) return AddElement(TC::tcStr, ID, "CNPJ", 0, 0, 1, std::string());
  const std::string digitos = util::SoDigitos(platform::Trim(CNPJ));
  // tcEsp requires digits only, and the limits of 14 and 14 demand exactly 14 of them.
  auto elemento = AddElement(TC::tcEsp, ID, "CNPJ", 14, 14, obrigatorio ? 1 : 0, digitos, "CNPJ(MF)");
  if (!util::CNPJValido(digitos)) wAlerta(ID, "CNPJ", "CNPJ(MF)", ERR_MSG_INVALIDO);
  return elemento;
}

std::unique_ptr<TVORuXmlNode> TVORuXmlWriter::CreateSignatureElement(const TSignature& Signature) {
  const std::string c14n(kAlgoritmoC14N);
  // The element is created directly on the document, so Signature does not take the default
  // prefix.
  auto assinatura = FDocument->CreateElement("Signature", std::string(kXmlDsigNamespace));

  // Children follow the XML-DSig order: SignedInfo, then SignatureValue, then KeyInfo.
  TVORuXmlNode* signedInfo = assinatura->AddChild("SignedInfo");
  signedInfo->AddChild("CanonicalizationMethod")->SetAttribute("Algorithm", c14n);
  // Fixed identifiers: the tax services accept only RSA-SHA1 with SHA-1 digests.
  signedInfo->AddChild("SignatureMethod")->SetAttribute("Algorithm", std::string(kAlgoritmoRsaSha1));
  TVORuXmlNode* reference = signedInfo->AddChild("Reference");
  reference->SetAttribute("URI", Signature.URI());
  TVORuXmlNode* transforms = reference->AddChild("Transforms");
  transforms->AddChild("Transform")->SetAttribute("Algorithm", std::string(kAlgoritmoEnveloped));
  transforms->AddChild("Transform")->SetAttribute("Algorithm", c14n);
  reference->AddChild("DigestMethod")->SetAttribute("Algorithm", std::string(kAlgoritmoSha1));
  // Digest, signature and certificate are copied from the record; nothing is computed here.
  reference->AddChild("DigestValue")->SetContent(Signature.DigestValue());

  assinatura->AddChild("SignatureValue")->SetContent(Signature.SignatureValue());
  assinatura->AddChild("KeyInfo")->AddChild("X509Data")->AddChild("X509Certificate")->SetContent(
      Signature.X509Certificate());
  return assinatura;
}

}  // namespace dfe
