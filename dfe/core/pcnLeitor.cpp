/*
 * Reads fiscal XML as plain text by searching for tags, with no XML parser. CarregarArquivo loads
 * the text into Arquivo; the path overload decodes the bytes and rewrites every line break as CR
 * LF, while the stream overload copies the text as it is. rExtrai cuts a block out of the level
 * above it into FNivel[nivel] and Grupo, so levels are extracted from outer to inner. rCampo and
 * rAtributo then search Grupo only, converting by field kind; the AoConverterCampoLido hook can
 * take over a conversion. GroupStore and GroupRestore keep a stack of Grupo texts for returning to
 * an outer block.
 */
#include "dfe/core/pcnLeitor.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "dfe/core/Exceptions.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/XmlTexto.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace dfe {

// When set, rCampo offers every field it reads to this hook before its own conversion.
TAoConverterCampoLido AoConverterCampoLido;

namespace {

using platform::FindBytes;
using platform::FindText;
using platform::Trim;
using platform::RightTrimmedView;
using platform::TrimmedView;
using platform::UpperCase;
using TC = TpcnTipoCampo;

const std::map<std::string, char32_t, std::less<>>& EntidadesNomeadas() {
  // Built once, on the first call, as a function-local static.
  static const auto tabela = [] {
    std::map<std::string, char32_t, std::less<>> t{
        {"nbsp", U' '},    {"amp", U'&'},     {"lt", U'<'},      {"gt", U'>'},   {"quot", U'"'},
        {"apos", U'\''},   {"cent", 0xA2},    {"pound", 0xA3},   {"yen", 0xA5},  {"euro", 0x20AC},
        {"copy", 0xA9},    {"reg", 0xAE},     {"Atilde", 0xC3},  {"Otilde", 0xD5}, {"Ccedil", 0xC7},
        {"atilde", 0xE3},  {"otilde", 0xF5},  {"ccedil", 0xE7}};
    // Vowels with grave, acute, circumflex and umlaut (Latin-1 code points).
    struct Vogal {
      char Letra;
      char32_t Grave, Agudo, Circunflexo, Trema;
    };
    constexpr Vogal kVogais[] = {{'A', 0xC0, 0xC1, 0xC2, 0xC4},
                                 {'E', 0xC8, 0xC9, 0xCA, 0xCB},
                                 {'I', 0xCC, 0xCD, 0xCE, 0xCF},
                                 {'O', 0xD2, 0xD3, 0xD4, 0xD6},
                                 {'U', 0xD9, 0xDA, 0xDB, 0xDC}};
    for (const auto& v : kVogais) {
      for (const bool minuscula : {false, true}) {
        // Adding 32 turns the ASCII letter lower case. In Latin-1 each lower-case accented vowel
        // is 0x20 above its upper-case form, so "Aacute" maps to 0xC1 and "aacute" to 0xE1.
        const std::string letra(1, minuscula ? static_cast<char>(v.Letra + 32) : v.Letra);
        const char32_t d = minuscula ? 0x20 : 0;
        t.emplace(letra + "grave", v.Grave + d);
        t.emplace(letra + "acute", v.Agudo + d);
        t.emplace(letra + "circ", v.Circunflexo + d);
        t.emplace(letra + "uml", v.Trema + d);
      }
    }
    return t;
  }();
  return tabela;
}

// A part of a date or time text (positions from 1) as a number; throws
// EConvertError when it is missing or not all digits.
int Parte(std::string_view s, std::size_t pos, std::size_t tam) {
  // In "yyyy-mm-dd" the month is the part at position 6 with length 2. A part cut short by the end
  // of the text is shorter than tam and throws.
  const std::string_view p = pos - 1 < s.size() ? s.substr(pos - 1, tam) : std::string_view();
  const auto n = util::DigitosComoNumero(p);
  if (p.size() != tam || !n) throw EConvertError("'" + std::string(p) + "' não é um valor inteiro válido");
  return static_cast<int>(*n);
}

// As Parte, but 0 when the text ends before the part.
int ParteOpcional(std::string_view s, std::size_t pos, std::size_t tam) {
  // Only a part that lies wholly past the end reads as 0; a present but short or non-digit part
  // still throws.
  return pos - 1 < s.size() ? Parte(s, pos, tam) : 0;
}

platform::TDateTime LerDataHora(TC tipo, std::string_view c) {
  using platform::EncodeDate;
  using platform::EncodeTime;
  switch (tipo) {
    case TC::tcDat: return EncodeDate(Parte(c, 1, 4), Parte(c, 6, 2), Parte(c, 9, 2));
    case TC::tcDatCFe: return EncodeDate(Parte(c, 1, 4), Parte(c, 5, 2), Parte(c, 7, 2));
    case TC::tcDatVcto: return EncodeDate(Parte(c, 7, 4), Parte(c, 4, 2), Parte(c, 1, 2));
    case TC::tcDatBol: return EncodeDate(Parte(c, 5, 4), Parte(c, 3, 2), Parte(c, 1, 2));
    case TC::tcDatHorCFe:
      return EncodeDate(Parte(c, 1, 4), Parte(c, 5, 2), Parte(c, 7, 2)) +
             EncodeTime(Parte(c, 9, 2), Parte(c, 11, 2), Parte(c, 13, 2));
    case TC::tcHor: return EncodeTime(Parte(c, 1, 2), Parte(c, 4, 2), Parte(c, 7, 2));
    case TC::tcHorCFe: return EncodeTime(Parte(c, 1, 2), Parte(c, 3, 2), Parte(c, 5, 2));
    // A text with "/" is read as dd/mm/yyyy. Its time starts at position 12, or at 11 when the
    // character after the year is neither "T" nor a blank. Missing time parts read as 0, and
    // characters after the seconds are ignored.
    case TC::tcDatHor: {
      platform::TDateTime data = 0;
      std::size_t hora = 12;
      if (c.find('/') != std::string_view::npos) {
        data = EncodeDate(Parte(c, 7, 4), Parte(c, 4, 2), Parte(c, 1, 2));
        if (c.size() >= 11 && c[10] != 'T' && c[10] != ' ') hora = 11;
      } else {
        data = EncodeDate(Parte(c, 1, 4), Parte(c, 6, 2), Parte(c, 9, 2));
      }
      return data + EncodeTime(ParteOpcional(c, hora, 2), ParteOpcional(c, hora + 3, 2),
                               ParteOpcional(c, hora + 6, 2));
    }
    default: return 0;
  }
}

int64_t LerInteiro(std::string_view conteudo, bool de64Bits) {
  const auto n = util::DigitosComoNumero(util::SoDigitos(conteudo));
  if (!n) return 0;
  // For the 32-bit kind a value above its maximum gives 0.
  if (!de64Bits && *n > std::numeric_limits<int32_t>::max()) return 0;
  return *n;
}

// With inteiroComCasas the text holds implied decimals: with casas 2, "12345" becomes "123.45" and
// "5" becomes ".05" before parsing. Unreadable text gives 0.
double LerDecimal(std::string_view conteudo, int casas, bool inteiroComCasas) {
  if (!inteiroComCasas) return LerNumeroDecimal(conteudo).value_or(0.0);
  std::string s(Trim(conteudo));
  if (s.size() < static_cast<std::size_t>(casas)) s.insert(0, static_cast<std::size_t>(casas) - s.size(), '0');
  s.insert(s.size() - static_cast<std::size_t>(casas), ".");
  return LerNumeroDecimal(s).value_or(0.0);
}

}  // namespace

// "#65" gives 65 and "#x41" gives 0x41. Code point 0, values above 0x10FFFF, surrogates, an empty
// "#x" and trailing characters all give 0, meaning no reference.
char32_t ReferenciaNumerica(std::string_view corpo) {
  if (corpo.size() < 2 || corpo[0] != '#') return 0;
  corpo.remove_prefix(1);
  int base = 10;
  if (corpo[0] == 'x' || corpo[0] == 'X') {
    base = 16;
    corpo.remove_prefix(1);
  }
  uint32_t cp = 0;
  const auto [fim, erro] = std::from_chars(corpo.data(), corpo.data() + corpo.size(), cp, base);
  if (corpo.empty() || erro != std::errc() || fim != corpo.data() + corpo.size()) return 0;
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return cp;
}

// "a &amp; b" becomes "a & b", and "&#233;" becomes that code point written as UTF-8.
std::string DecodificarTextoXML(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    // Runs without a reference are copied whole.
    const auto amp = texto.find('&', i);
    if (amp == std::string_view::npos) break;
    r.append(texto, i, amp - i);
    i = amp;
    const auto fim = texto.find(';', i + 1);
    // Without a ";" further on no later "&" starts a reference either.
    if (fim == std::string_view::npos) break;
    const std::string_view corpo = texto.substr(i + 1, fim - i - 1);
    char32_t cp = 0;
    if (!corpo.empty() && corpo[0] == '#') {
      cp = ReferenciaNumerica(corpo);
    } else {
      const auto& tabela = EntidadesNomeadas();
      if (const auto it = tabela.find(corpo); it != tabela.end()) cp = it->second;
    }
    if (cp != 0) {
      platform::AppendUtf8(r, cp);
      i = fim + 1;
    } else {
      // An unknown or invalid reference is kept: only its "&" is copied, and the scan resumes
      // right after it, so a later "&" inside it can still start a reference.
      r += texto[i++];
    }
  }
  // Copies the rest after the last reference; min keeps the start in range when the loop has
  // consumed the whole text.
  r.append(texto, std::min(i, texto.size()));
  return r;
}

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  // The whole file is read in binary and decoded by DecodificarBytesTexto before the breaks are
  // rewritten.
  std::ifstream arquivo(CaminhoArquivo, std::ios::binary);
  if (!arquivo) throw EVORuException("Não foi possível abrir o arquivo: " + CaminhoArquivo);
  std::ostringstream bytes;
  bytes << arquivo.rdbuf();
  // Only bad() is tested; the fail bit alone, as set by streaming an empty file, does not throw.
  if (arquivo.bad()) throw EVORuException("Não foi possível ler o arquivo: " + CaminhoArquivo);
  const std::string texto = DecodificarBytesTexto(bytes.str());

  Arquivo.clear();
  std::size_t i = 0;
  // Every break (CR, LF or CR LF) becomes CR LF, and the last line also gets one; "\r\r" counts as
  // two breaks. An empty file leaves Arquivo empty.
  while (i < texto.size()) {
    const auto quebra = texto.find_first_of("\r\n", i);
    Arquivo.append(texto, i, quebra == std::string::npos ? std::string::npos : quebra - i);
    Arquivo += "\r\n";
    if (quebra == std::string::npos) break;
    i = quebra + ((texto[quebra] == '\r' && quebra + 1 < texto.size() && texto[quebra + 1] == '\n') ? 2 : 1);
  }
  return true;
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
  std::ostringstream texto;
  texto << Stream.rdbuf();
  Arquivo = texto.str();
  return true;
}

const std::string& TLeitor::Nivel(int n) const {
  if (n < 0 || n >= kNiveis) throw EVORuException("Índice de lista fora dos limites (" + std::to_string(n) + ")");
  // Level 0 is the loaded text itself; levels 1 up are the blocks kept by rExtrai.
  return n == 0 ? Arquivo : FNivel[static_cast<std::size_t>(n)];
}

std::optional<TBlocoLocalizado> LocalizarBloco(std::string_view texto, std::string_view TagInicio,
                                               std::string_view TagFim) {
  constexpr auto npos = std::string_view::npos;
  const std::string_view inicio = TrimmedView(TagInicio);
  std::string_view fim = TrimmedView(TagFim);
  // An empty TagFim means the block closes with the start tag's own name.
  if (fim.empty()) fim = inicio;

  // One pass from tag to tag up to the first closing tag "</TagFim>", noting
  // on the way the first prefixed closing tag "</TagFim:" and the first start
  // tag of each form: "<TagInicio>", "<TagInicio " and "<TagInicio:".
  std::size_t fecha = npos;
  std::size_t fechaPrefixo = npos;
  std::size_t primeiro[3] = {npos, npos, npos};
  // Most tags differ from both names in their first character, which is
  // compared before anything else.
  const char primeiraInicio = inicio.empty() ? '\0' : inicio[0];
  const char primeiraFim = fim.empty() ? '\0' : fim[0];
  for (std::size_t p = texto.find('<'); p != npos; p = texto.find('<', p + 1)) {
    const std::string_view tag = texto.substr(p + 1);
    if (tag.size() > inicio.size() && (inicio.empty() || tag[0] == primeiraInicio) && tag.starts_with(inicio)) {
      const char depois = tag[inicio.size()];
      // Only ">", a blank or ":" may follow the name, so "<detExport" never counts as "<det".
      const int forma = depois == '>' ? 0 : depois == ' ' ? 1 : depois == ':' ? 2 : -1;
      if (forma >= 0 && primeiro[forma] == npos) primeiro[forma] = p;
    }
    if (tag.size() > fim.size() + 1 && tag[0] == '/' && (fim.empty() || tag[1] == primeiraFim) &&
        tag.substr(1).starts_with(fim)) {
      const char depois = tag[fim.size() + 1];
      if (depois == '>') {
        fecha = p;
        break;
      }
      // "</det:" is only noted, while the scan goes on looking for "</det>".
      if (depois == ':' && fechaPrefixo == npos) fechaPrefixo = p;
    }
  }

  // The block ends at the first closing tag, or else at the first prefixed
  // one; it starts at the first start tag of the first form found before it.
  const std::size_t ate = fecha != npos ? fecha : fechaPrefixo;
  if (ate == npos) return std::nullopt;
  std::size_t de = npos;
  // The forms are tried in order, not by position: when "<det " and "<det>" both come before the
  // end, the "<det>" position is taken even if it comes later.
  for (const std::size_t p : primeiro) {
    if (p < ate) {
      de = p;
      break;
    }
  }
  if (de == npos) return std::nullopt;
  // Counts "</", the name and one more character, so the block includes the closing tag. The
  // second member is the position just past it, or npos when only a prefixed closing tag was
  // found.
  const std::size_t tamanhoFecha = fim.size() + 3;  // "</" + TagFim + ">" or ":"
  return TBlocoLocalizado{RightTrimmedView(texto.substr(de, ate + tamanhoFecha - de)),
                          fecha != npos ? fecha + tamanhoFecha : npos};
}

const std::string& TLeitor::rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim, int item) {
  static const std::string kVazio;
  // Only levels 1 up can be extracted, since each is cut from the level below it.
  if (nivel < 1 || nivel >= kNiveis)
    throw EVORuException("Índice de lista fora dos limites (" + std::to_string(nivel) + ")");
  // Grupo is cleared first, so a block that is not found leaves Grupo empty.
  Grupo.clear();

  std::string_view texto = Nivel(nivel - 1);
  if (item > 1) {
    // Skips the blocks before the item-th: each ends at a closing tag.
    std::string_view fim = TrimmedView(TagFim);
    if (fim.empty()) fim = TrimmedView(TagInicio);
    const std::string fecha = "</" + std::string(fim) + ">";
    // To reach item 3 the text is cut after the second closing tag; when there are fewer closings
    // the text becomes empty and nothing is found.
    for (int i = 1; i < item; ++i) {
      const auto p = FindBytes(texto, fecha);
      texto = p == std::string_view::npos ? std::string_view() : texto.substr(p + fecha.size());
    }
  }

  const auto achado = LocalizarBloco(texto, TagInicio, TagFim);
  // On a miss FNivel[nivel] keeps its previous block, and a static empty string is returned.
  if (!achado) return kVazio;
  std::string& bloco = FNivel[static_cast<std::size_t>(nivel)];
  bloco.assign(achado->bloco);
  Grupo = bloco;
  return bloco;
}

TValorCampo TLeitor::rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada) {
  // Tags are matched without regard to case, straight on Grupo (ASCII case
  // folding keeps every position).
  const std::string tag = UpperCase(TrimmedView(TAG));
  const std::string abre = "<" + tag + ">";
  const std::string fecha = "</" + tag + ">";

  const auto inicio = FindText(Grupo, abre);
  std::size_t parada;
  // With TAGparada the stop is that tag, or the element's own start when the stop tag is absent;
  // without it, the stop is the closing tag.
  if (const std::string_view tagParada = TrimmedView(TAGparada); !tagParada.empty()) {
    parada = FindText(Grupo, "<" + std::string(tagParada) + ">");
    if (parada == std::string::npos) parada = inicio;
  } else {
    parada = FindText(Grupo, fecha);
  }

  std::string conteudo;
  // npos sorts after every position, so an absent element never reads content.
  if (parada != std::string::npos && !(inicio != std::string::npos && parada < inicio)) {
    std::size_t de = std::string::npos;
    if (inicio != std::string::npos) {
      de = inicio + abre.size();
    } else if (parada > 0) {
      const auto maior = Grupo.rfind('>', parada - 1);
      if (maior != std::string::npos) de = maior + 1;
    }
    if (de != std::string::npos) {
      const auto ate = FindText(Grupo, fecha, de);
      if (ate != std::string::npos) conteudo = TrimmedView(std::string_view(Grupo).substr(de, ate - de));
    }
  }
  if (AoConverterCampoLido) {
    TValorCampo resultado;
    bool tratado = false;
    // The hook gets the upper-cased tag and the trimmed raw content; when it sets tratado, its
    // result is returned unchanged.
    AoConverterCampoLido(Tipo, tag, conteudo, resultado, tratado);
    if (tratado) return resultado;
  }

  // Decimal kinds from tcDe2 up; tcDe1 has no reading.
  if (const int casas = CasasDecimais(Tipo); casas > 1) return LerDecimal(conteudo, casas, FloatIsIntString);
  switch (Tipo) {
    // Only tcStr decodes entity references; tcEsp returns the raw text.
    case TC::tcStr: return DecodificarTextoXML(conteudo);
    case TC::tcEsp: return conteudo;
    case TC::tcInt: return LerInteiro(conteudo, false);
    case TC::tcInt64: return LerInteiro(conteudo, true);
    case TC::tcDat:
    case TC::tcDatHor:
    case TC::tcDatCFe:
    case TC::tcDatVcto:
    case TC::tcDatHorCFe:
    case TC::tcDatBol:
    case TC::tcHor:
    case TC::tcHorCFe:
      // Empty content gives 0.0; malformed content throws EConvertError from Parte.
      return conteudo.empty() ? 0.0 : LerDataHora(Tipo, conteudo);
    default:
      break;
  }
  // Any kind not handled above, such as tcBoolStr, throws even for empty content.
  throw EVORuException("Tag <" + tag + "> com conteúdo inválido. " + conteudo);
}

std::string TLeitor::rCampoCNPJCPF(std::string_view TAGparada) {
  std::string r = rCampo(TC::tcStr, "CNPJ", TAGparada).AsString();
  // CPF is read only when the CNPJ is blank.
  if (Trim(r).empty()) r = rCampo(TC::tcStr, "CPF", TAGparada).AsString();
  return r;
}

std::string TLeitor::rAtributo(std::string_view Atributo, std::string_view Tag) {
  const std::string_view atributo = TrimmedView(Atributo);
  const std::string_view tag = TrimmedView(Tag);
  if (atributo.empty()) return {};

  std::string busca(atributo);
  // "name=" is searched first, and "name =" only when that fails.
  if (atributo.back() != '=') busca += '=';
  auto p = FindBytes(Grupo, busca);
  if (p == std::string::npos && atributo.back() != '=') {
    busca.back() = ' ';
    p = FindBytes(Grupo, busca);
  }
  const auto posTag = tag.empty() ? std::string::npos : FindBytes(Grupo, tag);
  // With a Tag given and found, an attribute found only before it, or not at all, is searched
  // again from the Tag onward.
  if (posTag != std::string::npos && (p == std::string::npos || p < posTag)) p = FindBytes(Grupo, busca, posTag);
  if (p == std::string::npos) return {};

  const std::string_view resto = TrimmedView(std::string_view(Grupo).substr(p + busca.size()));
  // The value may be quoted either way and ends at the same kind of quote; an empty value gives an
  // empty text.
  const auto aspa = resto.find_first_of("\"'");
  if (aspa == std::string_view::npos) return {};
  const auto fimAspa = resto.find(resto[aspa], aspa + 1);
  if (fimAspa == std::string_view::npos || fimAspa == aspa + 1) return {};
  const std::string_view valor = resto.substr(aspa + 1, fimAspa - aspa - 1);

  constexpr std::string_view kAbreCDATA = "<![CDATA[";
  constexpr std::string_view kFechaCDATA = "]]>";
  // CDATA content is returned trimmed without entity decoding; other values are decoded, then
  // trimmed.
  if (valor.size() >= kAbreCDATA.size() + kFechaCDATA.size() && valor.starts_with(kAbreCDATA) &&
      valor.ends_with(kFechaCDATA))
    return Trim(valor.substr(kAbreCDATA.size(), valor.size() - kAbreCDATA.size() - kFechaCDATA.size()));
  return Trim(DecodificarTextoXML(valor));
}

// Gives the 1-based position of the last match, or 0 when there is none: "/" in "a/b/c" gives 4.
std::size_t TLeitor::PosLast(std::string_view SubStr, std::string_view S) {
  if (SubStr.empty()) return 0;
  const auto p = S.rfind(SubStr);
  return p == std::string_view::npos ? 0 : p + 1;
}

void TLeitor::GroupStore() { FGroup.push_back(Grupo); }

// With an empty stack Grupo falls back to the whole loaded text. With ARemoveLast false the top
// entry is reused and kept.
void TLeitor::GroupRestore(bool ARemoveLast) {
  if (FGroup.empty()) {
    Grupo = Arquivo;
    return;
  }
  Grupo = FGroup.back();
  if (ARemoveLast) FGroup.pop_back();
}

}  // namespace dfe
