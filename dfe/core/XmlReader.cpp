/*
 * Turns trimmed element and attribute text into typed field values, and loads the raw text that a
 * reader parses. ObterConteudoDoNo sends a node either to the implied-decimal read or to
 * ObterConteudoDoTexto, whose switch picks one parser per kind. Bad dates, times and implied
 * decimals raise EConvertError, while the integer and plain decimal kinds fall back to 0.
 * TVORuXmlReader only fills FArquivo here, so a CarregarArquivo or SetArquivo call must come
 * before a subclass's LerXml reads it.
 */
#include "dfe/core/XmlReader.h"

#include <charconv>
#include <fstream>
#include <istream>
#include <iterator>

#include "dfe/core/TextoFiscal.h"
#include "dfe/core/XmlTexto.h"
#include "dfe/core/pcnSignature.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace dfe {

namespace {

using util::TextoSoDeDigitos;

// Strict integer read: "12" gives 12, while empty text, a non-number or trailing characters ("1a")
// give -1, which callers take as missing or invalid.
int Numero(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return -1;
  return v;
}

template <class T>
T InteiroDosDigitos(std::string_view texto) {
  // Only the digits are parsed ("12.345-6" reads as 123456); no digits, or a value past T's range,
  // makes from_chars fail and gives 0.
  std::string digitos = util::SoDigitos(texto);
  T v = 0;
  auto [p, ec] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), v);
  return ec == std::errc() && p == digitos.data() + digitos.size() ? v : 0;
}

void ErroData(std::string_view texto) {
  throw EConvertError("'" + std::string(texto) + "' não é uma data válida");
}

// Digits with `casas` implied decimal places ("12345", 2 -> 123.45).
double DecimalImplicito(std::string_view texto, int casas) {
  if (texto.empty()) return 0;
  bool negativo = texto.front() == '-';
  std::string digitos(negativo ? texto.substr(1) : texto);
  if (!TextoSoDeDigitos(digitos)) throw EConvertError("'" + std::string(texto) + "' não é um número válido");
  // Leading zeros pad the digits to at least casas characters so the point can go casas places
  // from the end; "12345" with 2 becomes "123.45".
  if (static_cast<int>(digitos.size()) < casas) digitos.insert(0, casas - digitos.size(), '0');
  digitos.insert(digitos.size() - casas, ".");
  double v = 0;
  std::from_chars(digitos.data(), digitos.data() + digitos.size(), v);
  return negativo ? -v : v;
}

// "hh?nn?ss" by positions: hour at h, minutes at n, seconds at s (seconds 0
// when not numeric).
platform::TDateTime HoraPorPosicao(std::string_view texto, std::size_t h, std::size_t n, std::size_t s) {
  if (texto.empty()) return 0;
  // A position past the text reads as empty, which Numero turns into -1: "14:05" by 0,3,6 gets
  // seconds 0, but a missing hour or minute raises.
  auto parte = [&](std::size_t pos) { return pos < texto.size() ? texto.substr(pos, 2) : std::string_view(); };
  int hora = Numero(parte(h));
  int minuto = Numero(parte(n));
  int segundo = Numero(parte(s));
  if (segundo < 0) segundo = 0;
  platform::TDateTime v = 0;
  if (hora < 0 || minuto < 0 || !platform::TryEncodeTime(hora, minuto, segundo, 0, v))
    throw EConvertError("'" + std::string(texto) + "' não é uma hora válida");
  return v;
}

platform::TDateTime DataComFormato(std::string_view texto, std::string_view formato) {
  if (texto.empty()) return 0;
  platform::TDateTime v = 0;
  // A time after the date is allowed and ignored.
  std::string_view data = texto.substr(0, std::min(texto.size(), formato.size()));
  if (!platform::TryStrToDateTimeFmt(data, formato, v)) ErroData(texto);
  return v;
}

}  // namespace

platform::TDateTime LerDataXml(std::string_view texto) {
  std::string t = platform::Trim(texto);
  if (t.empty()) return 0;
  // Eight digits are YYYYMMDD and six are YYYYMM with day 1; a zero year gives the zero date, and
  // an impossible month or day raises.
  if (TextoSoDeDigitos(t) && (t.size() == 8 || t.size() == 6)) {
    int ano = Numero(std::string_view(t).substr(0, 4));
    int mes = Numero(std::string_view(t).substr(4, 2));
    int dia = t.size() == 8 ? Numero(std::string_view(t).substr(6, 2)) : 1;
    if (ano == 0) return 0;
    platform::TDateTime v = 0;
    if (!platform::TryEncodeDate(ano, mes, dia, v)) ErroData(texto);
    return v;
  }
  if (t.size() >= 4 && t.compare(0, 4, "0000") == 0) return 0;
  // Slashes at the date positions become dashes so the ISO 8601 parser takes "YYYY/MM/DD"; the
  // length test keeps both indexes inside the text.
  if (t.size() >= 10 && t[4] == '/' && t[7] == '/') {
    t[4] = '-';
    t[7] = '-';
  }
  platform::TDateTime v = 0;
  if (!platform::TryISO8601ToDate(t, v)) ErroData(texto);
  return v;
}

TValorCampo ObterConteudoDoTexto(std::string_view ATexto, TVORuTipoCampo Tipo) {
  const std::string conteudo = platform::Trim(ATexto);
  using enum TVORuTipoCampo;
  switch (Tipo) {
    case tcStr:
    case tcStrOrig:
    case tcNumStr:
    case tcEsp:
      return conteudo;
    case tcInt:
      return InteiroDosDigitos<int32_t>(conteudo);
    case tcInt64:
      return InteiroDosDigitos<int64_t>(conteudo);
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe5:
    case tcDe6:
    case tcDe7:
    case tcDe8:
    case tcDe10:
      // Unparseable text gives 0.0 instead of raising, unlike the date and time kinds.
      return LerNumeroDecimal(conteudo).value_or(0.0);
    case tcDat:
    case tcDatHor:
    case tcDatCFe:
    case tcDatHorCFe:
      return LerDataXml(conteudo);
    case tcHor:
      return HoraPorPosicao(conteudo, 0, 3, 6);
    case tcHorCFe:
      return HoraPorPosicao(conteudo, 0, 2, 4);
    case tcDatVcto:
      return DataComFormato(conteudo, "dd/mm/yyyy");
    case tcDatUSA:
      return DataComFormato(conteudo, "mm/dd/yyyy");
    case tcBool:
      return platform::SameText(conteudo, "true");
  }
  // Reached only for a value outside the enumerators, which then reads as text.
  return conteudo;
}

TValorCampo ObterConteudoDoNo(const TVORuXmlNode* ANode, TVORuTipoCampo Tipo) {
  const std::string conteudo = ANode ? platform::Trim(ANode->Content()) : std::string();
  // CasasDecimaisDoTipo is -1 for non-decimal kinds, so only tcDe2..tcDe10 with FloatIsIntString
  // take this path; a null node skips it.
  if (ANode && ANode->FloatIsIntString() && CasasDecimaisDoTipo(Tipo) > 0)
    return DecimalImplicito(conteudo, CasasDecimaisDoTipo(Tipo));
  return ObterConteudoDoTexto(conteudo, Tipo);
}

std::string ObterConteudoDoAtributo(const TVORuXmlAttribute* AAttribute) {
  return AAttribute ? platform::Trim(AAttribute->Content()) : std::string();
}

std::string ObterCNPJCPFDoNo(const TVORuXmlNode* ANode) {
  if (!ANode) return {};
  std::string doc = ObterConteudoDoNo(ANode->Childrens().Find("CNPJ"), TVORuTipoCampo::tcStr).AsString();
  // A missing CNPJ child reads as empty through the null node, so CPF is tried then too.
  if (platform::Trim(doc).empty())
    doc = ObterConteudoDoNo(ANode->Childrens().Find("CPF"), TVORuTipoCampo::tcStr).AsString();
  return doc;
}

void LerAssinaturaDoNo(const TVORuXmlNode* ANode, TSignature& Signature) {
  if (!ANode) return;
  auto filho = [](const TVORuXmlNode* n, std::string_view nome) -> const TVORuXmlNode* {
    return n ? n->Childrens().FindAnyNs(nome) : nullptr;
  };
  auto texto = [](const TVORuXmlNode* n) { return ObterConteudoDoNo(n, TVORuTipoCampo::tcStr).AsString(); };
  // Each filho call passes nullptr on, so a missing SignedInfo or KeyInfo leaves every field below
  // it empty with no test.
  const TVORuXmlNode* reference = filho(filho(ANode, "SignedInfo"), "Reference");
  const TVORuXmlNode* x509Data = filho(filho(ANode, "KeyInfo"), "X509Data");
  Signature.SetURI(reference ? ObterConteudoDoAtributo(reference->Attributes().Items("URI")) : std::string());
  Signature.SetDigestValue(texto(filho(reference, "DigestValue")));
  Signature.SetSignatureValue(texto(filho(ANode, "SignatureValue")));
  Signature.SetX509Certificate(texto(filho(x509Data, "X509Certificate")));
}

// ---------------------------------------------------------------- reader

TVORuXmlReader::TVORuXmlReader() : FDocument(std::make_unique<TVORuXmlDocument>()) {}

TVORuXmlReader::~TVORuXmlReader() = default;

bool TVORuXmlReader::CarregarArquivo(const std::string& CaminhoArquivo) {
  // Binary mode keeps every byte, byte-order mark and CR included, for DecodificarBytesTexto to
  // see.
  std::ifstream in(CaminhoArquivo, std::ios::binary);
  if (!in) throw EVORuException("Não foi possível abrir o arquivo: " + CaminhoArquivo);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EVORuException("Não foi possível ler o arquivo: " + CaminhoArquivo);

  const std::string texto = DecodificarBytesTexto(bytes);

  // Lines (CR LF, LF or CR) joined by CR LF.
  std::string linhas;
  linhas.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    // CR LF, a lone LF and a lone CR each become one CR LF; a break at the very end is dropped
    // ("a\nb\n" gives "a\r\nb").
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
      if (i + 1 < texto.size()) linhas += "\r\n";
    } else {
      linhas += c;
    }
  }
  FArquivo = std::move(linhas);
  return true;
}

bool TVORuXmlReader::CarregarArquivo(std::istream& Stream) {
  // Unlike the path overload, the bytes are neither decoded nor have their line breaks rewritten.
  FArquivo.assign(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace dfe
