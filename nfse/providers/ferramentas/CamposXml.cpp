/*
 * Reads fields from XML replies and from fixed-width texts. Typed reads fetch the named child and
 * convert it with dfe::ObterConteudoDoNo. Reads by position go through NumeroPorPosicao, on which
 * the date parsers are built. RejeitarFalhaSoap is the check the reply templates run on the root.
 * The remaining helpers rebuild an element, turn line-break texts into CR LF and strip accents.
 */
#include "nfse/providers/ferramentas/CamposXml.h"

#include <algorithm>

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse::campos {

dfe::TVORuXmlNode* Caminho(const dfe::TVORuXmlNode* ANo, std::initializer_list<std::string_view> ANomes) {
  // The const_cast is needed because Filho returns a non-const node; once a step yields nullptr,
  // every later step stays nullptr.
  dfe::TVORuXmlNode* no = const_cast<dfe::TVORuXmlNode*>(ANo);
  for (std::string_view nome : ANomes) no = Filho(no, nome);
  return no;
}

double Decimal(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return dfe::ObterConteudoDoNo(Filho(ANo, ANome), dfe::TVORuTipoCampo::tcDe2).AsFloat();
}

int Inteiro(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return static_cast<int>(dfe::ObterConteudoDoNo(Filho(ANo, ANome), dfe::TVORuTipoCampo::tcInt).AsInteger());
}

platform::TDateTime Data(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return dfe::ObterConteudoDoNo(Filho(ANo, ANome), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
}

int NumeroPorPosicao(std::string_view ATexto, std::size_t AInicio, std::size_t ATamanho) {
  // A start of 0 is rejected because positions are 1-based and AInicio - 1 would wrap; in "12ab",
  // start 3 and size 2 read "ab", which gives -1.
  if (AInicio == 0 || ATexto.size() < AInicio - 1 + ATamanho) return -1;
  const std::string_view parte = ATexto.substr(AInicio - 1, ATamanho);
  for (char c : parte)
    if (c < '0' || c > '9') return -1;
  return platform::StrToIntDef(parte, -1);
}

std::string Posicao(const std::string& ALinha, std::size_t AInicio, std::size_t AFim) {
  // A start past the end gives empty text, and substr clamps the length, so a short line gives the
  // characters it has.
  if (AInicio == 0 || ALinha.size() < AInicio) return {};
  return platform::Cp1252ToUtf8(platform::Trim(std::string_view(ALinha).substr(AInicio - 1, AFim - AInicio + 1)));
}

platform::TDateTime DataHoraPorPosicao(const std::string& ATexto) {
  // An ISO 8601 text is tried first; only text that is not one is read by position.
  if (platform::TDateTime xsd = 0; platform::TryISO8601ToDate(ATexto, xsd)) return xsd;
  const int ano = NumeroPorPosicao(ATexto, 1, 4);
  platform::TDateTime data = 0;
  // A missing or non-digit month or day comes back as -1, which TryEncodeDate rejects, so the
  // result is 0.
  if (ano <= 0 ||
      !platform::TryEncodeDate(ano, NumeroPorPosicao(ATexto, 6, 2), NumeroPorPosicao(ATexto, 9, 2), data))
    return 0;
  // Missing time parts give -1 and are clamped to 0, so a 10-character date reads as midnight.
  const int h = std::max(NumeroPorPosicao(ATexto, 12, 2), 0), m = std::max(NumeroPorPosicao(ATexto, 15, 2), 0),
            s = std::max(NumeroPorPosicao(ATexto, 18, 2), 0), ms = std::max(NumeroPorPosicao(ATexto, 21, 3), 0);
  platform::TDateTime hora = 0;
  // An impossible time, such as hour 25, is dropped and the date alone is returned.
  if (platform::TryEncodeTime(h, m, s, ms, hora)) data += hora;
  return data;
}

platform::TDateTime DataAAAAMMDD(const std::string& ATexto) {
  platform::TDateTime data = 0;
  // Only exactly 8 characters are read; "00000000" gives year 0 and so no date.
  const int ano = ATexto.size() == 8 ? NumeroPorPosicao(ATexto, 1, 4) : -1;
  if (ano <= 0 ||
      !platform::TryEncodeDate(ano, NumeroPorPosicao(ATexto, 5, 2), NumeroPorPosicao(ATexto, 7, 2), data))
    return 0;
  return data;
}

bool TemDigito(std::string_view ATexto) {
  return std::any_of(ATexto.begin(), ATexto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

platform::TDateTime DataHoraDDMMAAAA(const std::string& ATexto) {
  const std::string texto = platform::Trim(ATexto);
  if (texto.empty()) return 0;
  // "dd/mm/yyyy", "dd/mm/yyyy hh:nn" or "dd/mm/yyyy hh:nn:ss".
  const std::size_t n = texto.size();
  // The shape is checked by length and separators; a 16-character text needs no second colon, and
  // every other length fails.
  const bool forma = (n == 10 || n == 16 || n == 19) && texto[2] == '/' && texto[5] == '/' &&
                     (n == 10 || (texto[10] == ' ' && texto[13] == ':' && (n == 16 || texto[16] == ':')));
  const int dia = NumeroPorPosicao(texto, 1, 2), mes = NumeroPorPosicao(texto, 4, 2), ano = NumeroPorPosicao(texto, 7, 4);
  const int h = n > 10 ? NumeroPorPosicao(texto, 12, 2) : 0, m = n > 10 ? NumeroPorPosicao(texto, 15, 2) : 0,
            s = n > 16 ? NumeroPorPosicao(texto, 18, 2) : 0;
  platform::TDateTime data = 0, hora = 0;
  // The check on the shape comes first, so a malformed text throws before any encoding is tried;
  // the numbers read as -1 from such text are never used.
  if (!forma || !platform::TryEncodeDate(ano, mes, dia, data) || !platform::TryEncodeTime(h, m, s, 0, hora))
    throw dfe::EVORuDFeException("'" + texto + "' não é uma data válida (dd/mm/aaaa hh:nn:ss).");
  return data + hora;
}

void RejeitarFalhaSoap(const dfe::TVORuXmlNode& ARaiz) {
  // The local name is compared, so a prefixed soap:Fault matches too.
  if (ARaiz.LocalName() != "Fault") return;
  std::string codigo = Texto(&ARaiz, "faultcode"), mensagem = Texto(&ARaiz, "faultstring");
  // SOAP 1.1's faultcode and faultstring are tried first, and SOAP 1.2's Code and Reason only when
  // both are empty.
  if (codigo.empty() && mensagem.empty()) {
    codigo = Texto(&ARaiz, "Code");
    mensagem = Texto(&ARaiz, "Reason");
  }
  // Once the root is a Fault this always throws, using "999" and "Erro Desconhecido." for missing
  // parts.
  throw dfe::EVORuDFeException((codigo.empty() ? "999" : codigo) + " - " +
                               (mensagem.empty() ? "Erro Desconhecido." : mensagem));
}

std::string ElementoRefeito(std::string_view AXml, std::string_view ANome) {
  std::string conteudo = limpeza::ExtrairConteudoElemento(AXml, ANome);
  if (conteudo == AXml) conteudo.clear();  // no such element
  const std::string nome(ANome);
  return "<" + nome + ">" + conteudo + "</" + nome + ">";
}

std::string ComQuebras(const std::string& ATexto, const std::string& AQuebra) {
  return AQuebra.empty() ? ATexto : platform::ReplaceAll(ATexto, AQuebra, "\r\n");
}

std::string TextoSemAcentos(const std::string& ATexto) {
  std::string texto;
  // EnsureUtf8 comes first, so Windows-1252 input is converted before the accents are removed;
  // each code point then becomes one character, so "ç" becomes "c" and a tab becomes a blank.
  for (char32_t c : platform::Utf8ToCodePoints(dfe::RetirarAcentos(platform::EnsureUtf8(ATexto))))
    texto += (c >= 0x20 && c < 0x7F) || c == '\b' || c == '\n' || c == '\r' ? static_cast<char>(c) : ' ';
  return texto;
}

}  // namespace nfse::campos
