#include "nfse/framework/EntidadesXml.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

#include <libxml/tree.h>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlLibrary.h"
#include "dfe/core/pcnLeitor.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace nfse::entidades {

namespace {

constexpr std::array<TEntidade, 27> kLetras{{
    {"&#45;", "-"},      {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},
    {"&atilde;", "ã"},   {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"},
    {"&Eacute;", "É"},   {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"},
    {"&oacute;", "ó"},   {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},
    {"&Ocirc;", "Ô"},    {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},
    {"&ccedil;", "ç"},   {"&Ccedil;", "Ç"},
}};

// The entities of XML's own characters.
constexpr std::array<TEntidade, 6> kXml{{
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"},
}};

// Both tables in one index, each entity by the number its bytes make (all
// are 8 bytes or shorter) at the place that number gives it, or the next
// free one: a reference is looked up with a comparison or two of numbers,
// not against every name of the tables.
struct TEntidadeIndexada {
  std::uint64_t chave = 0;
  std::string_view troca;
  unsigned tabela = 0;
};
constexpr std::size_t kMaiorEntidade = 8, kLugaresIndice = 64;
constexpr std::uint64_t ChaveDaEntidade(std::string_view e) {
  std::uint64_t chave = 0;
  for (std::size_t k = 0; k < e.size(); ++k) chave |= std::uint64_t{static_cast<unsigned char>(e[k])} << (8 * k);
  return chave;
}
constexpr std::size_t LugarDaChave(std::uint64_t chave) { return (chave * 0x9E3779B97F4A7C15ull) >> 58; }
constexpr std::array<TEntidadeIndexada, kLugaresIndice> kIndiceEntidades = [] {
  std::array<TEntidadeIndexada, kLugaresIndice> indice{};
  auto inserir = [&indice](const TEntidade& e, unsigned tabela) {
    if (e.first.size() > kMaiorEntidade) throw "entidade longa demais para o índice";
    std::size_t lugar = LugarDaChave(ChaveDaEntidade(e.first));
    while (indice[lugar].chave != 0) lugar = (lugar + 1) % kLugaresIndice;
    indice[lugar] = {ChaveDaEntidade(e.first), e.second, tabela};
  };
  for (const TEntidade& e : kXml) inserir(e, kEntidadesXml);
  for (const TEntidade& e : kLetras) inserir(e, kEntidadesLetras);
  return indice;
}();

// The characters of an entity reference ("&...;") in the tables asked for;
// the reference itself when it is in none.
// AMais: bytes readable after the reference, so that on a little-endian
// machine its key is one load of eight bytes.
std::string_view TrocaDaEntidade(std::string_view entidade, std::size_t AMais, unsigned ATabelas) {
  if (ATabelas == kSemEntidades || entidade.size() > kMaiorEntidade) return entidade;
  std::uint64_t chave;
  if (std::endian::native == std::endian::little && entidade.size() + AMais >= kMaiorEntidade) {
    std::memcpy(&chave, entidade.data(), kMaiorEntidade);
    if (entidade.size() < kMaiorEntidade) chave &= (std::uint64_t{1} << (8 * entidade.size())) - 1;
  } else {
    chave = ChaveDaEntidade(entidade);
  }
  for (std::size_t lugar = LugarDaChave(chave); kIndiceEntidades[lugar].chave != 0; lugar = (lugar + 1) % kLugaresIndice) {
    const TEntidadeIndexada& e = kIndiceEntidades[lugar];
    if (e.chave == chave && (e.tabela & ATabelas)) return e.troca;
  }
  return entidade;
}

// Classes of ASCII bytes, as the "C" locale has them, without a call per
// byte; a byte past ASCII is asked of the library.
inline bool Digito(unsigned char c) { return static_cast<unsigned>(c - '0') < 10; }
inline bool LetraAscii(unsigned char c) { return static_cast<unsigned>((c | 0x20) - 'a') < 26; }
inline bool DigitoHexa(unsigned char c) { return Digito(c) || static_cast<unsigned>((c | 0x20) - 'a') < 6; }
inline bool Alfanumerico(unsigned char c) { return c < 0x80 ? Digito(c) || LetraAscii(c) : std::isalnum(c) != 0; }

// Length of the entity reference at texto[i] ("&...;"), 0 when none.
std::size_t TamanhoEntidade(std::string_view texto, std::size_t i) {
  std::size_t j = i + 1;
  const auto byte = [&texto](std::size_t k) { return static_cast<unsigned char>(texto[k]); };
  if (j < texto.size() && texto[j] == '#') {
    ++j;
    const bool hexa = j < texto.size() && (texto[j] == 'x' || texto[j] == 'X');
    if (hexa) ++j;
    const std::size_t inicio = j;
    while (j < texto.size() && (hexa ? DigitoHexa(byte(j)) : Digito(byte(j)))) ++j;
    if (j == inicio) return 0;
  } else {
    const std::size_t inicio = j;
    while (j < texto.size() && Alfanumerico(byte(j))) ++j;
    if (j == inicio) return 0;
  }
  return j < texto.size() && texto[j] == ';' ? j + 1 - i : 0;
}

constexpr std::string_view kAbreCDATA = "<![CDATA[", kFechaCDATA = "]]>";
// "]]>" inside a section: the section closed after "]]" and a new one opened
// before ">".
constexpr std::string_view kFechaDentroDeCDATA = "]]]]><![CDATA[>";
// The place of a CDATA section set aside: U+E000, its index written with
// U+E002 to U+E00B for the digits 0 to 9, U+E001. Characters of private use
// only, which XML takes and no step changes: a step that looks for text of
// its own (whole characters, none of these) never matches inside a mark.
constexpr std::string_view kAbreMarca = "\xEE\x80\x80", kFechaMarca = "\xEE\x80\x81";
constexpr char kPrimeiroByteMarca = '\xEE', kSegundoByteMarca = '\x80';
constexpr unsigned char kUltimoByteMarca = 0x80, kFimDosBytesMarca = 0x8B, kByteDoZero = 0x82;
constexpr unsigned long kPrimeiraMarca = 0xE000, kUltimaMarca = 0xE00B;

// The next place of a text in a long text, looked for again only once the
// reading has passed it: a pass that stops at a few kinds of places runs at
// the speed of the platform's search.
class TProximo {
 public:
  TProximo(std::string_view texto, std::string_view procurado) : FTexto(texto), FProcurado(procurado) {}
  // The first place at or after i (npos when none).
  std::size_t Depois(std::size_t i) {
    if (FLugar == kNaoProcurado || (FLugar != std::string_view::npos && FLugar < i))
      FLugar = platform::FindBytes(FTexto, FProcurado, i);
    return FLugar;
  }

 private:
  static constexpr std::size_t kNaoProcurado = std::string_view::npos - 1;
  std::string_view FTexto, FProcurado;
  std::size_t FLugar = kNaoProcurado;
};

// The length of a mark character at texto[i] (U+E000 to U+E00B), 0 when none.
std::size_t TamanhoCaractereMarca(std::string_view texto, std::size_t i) {
  if (i + 2 >= texto.size() || texto[i] != kPrimeiroByteMarca || texto[i + 1] != kSegundoByteMarca) return 0;
  const auto ultimo = static_cast<unsigned char>(texto[i + 2]);
  return ultimo >= kUltimoByteMarca && ultimo <= kFimDosBytesMarca ? 3 : 0;
}

// The mark of the section of index AIndice.
std::string Marca(std::size_t AIndice) {
  std::string marca(kAbreMarca);
  for (char d : std::to_string(AIndice)) {
    marca += kPrimeiroByteMarca;
    marca += kSegundoByteMarca;
    marca += static_cast<char>(kByteDoZero + (d - '0'));
  }
  return marca.append(kFechaMarca);
}

// The index a mark's digits write (the text between U+E000 and U+E001);
// npos when they are not digits of a mark.
std::size_t IndiceDaMarca(std::string_view digitos) {
  if (digitos.empty() || digitos.size() % 3 != 0 || digitos.size() > 27) return std::string_view::npos;
  std::size_t indice = 0;
  for (std::size_t k = 0; k < digitos.size(); k += 3) {
    const auto ultimo = static_cast<unsigned char>(digitos[k + 2]);
    if (TamanhoCaractereMarca(digitos, k) != 3 || ultimo < kByteDoZero) return std::string_view::npos;
    indice = indice * 10 + (ultimo - kByteDoZero);
  }
  return indice;
}

// Text outside the sections, with every character the marks are made of
// (written, or as a numeric reference a step may decode) set aside as a
// section of its own, so that a reply that holds one is never taken for a
// mark, and the character comes back as it was written.
void AcrescentarSemMarcas(std::string& out, std::string_view texto, std::vector<std::string>& ASecoes) {
  // The text up to the next byte that may start one goes at once.
  TProximo marca(texto, std::string_view(&kPrimeiroByteMarca, 1)), entidade(texto, "&");
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t proximo = std::min(marca.Depois(i), entidade.Depois(i));
    if (proximo == std::string_view::npos) {
      out.append(texto.substr(i));
      break;
    }
    out.append(texto.substr(i, proximo - i));
    i = proximo;
    std::size_t n = 0;
    if (texto[i] == kPrimeiroByteMarca) {
      n = TamanhoCaractereMarca(texto, i);
    } else if (texto[i] == '&') {
      const std::size_t tamanho = TamanhoEntidade(texto, i);
      const char32_t valor =
          tamanho > 2 && texto[i + 1] == '#' ? dfe::ReferenciaNumerica(texto.substr(i + 1, tamanho - 2)) : 0;
      if (valor >= kPrimeiraMarca && valor <= kUltimaMarca) n = tamanho;
    }
    if (n == 0) {
      out += texto[i++];
      continue;
    }
    out.append(Marca(ASecoes.size()));
    ASecoes.emplace_back(texto.substr(i, n));
    i += n;
  }
}

// The run of CDATA sections that starts at texto[i] ("<![CDATA["): their
// content joined and the end of the run; npos for a section never closed.
std::pair<std::string, std::size_t> LerSecoesCDATA(std::string_view texto, std::size_t i) {
  std::string conteudo;
  while (texto.substr(i, kAbreCDATA.size()) == kAbreCDATA) {
    const std::size_t fim = platform::FindBytes(texto, kFechaCDATA, i + kAbreCDATA.size());
    if (fim == std::string_view::npos) return {std::move(conteudo), std::string_view::npos};
    conteudo.append(texto.substr(i + kAbreCDATA.size(), fim - i - kAbreCDATA.size()));
    i = fim + kFechaCDATA.size();
  }
  return {std::move(conteudo), i};
}

// True when the content of a section is markup, not text: it starts with a
// tag and ends with one, blanks and a declaration aside. An answer that a
// later step of its service makes well-formed (a "<br>" it turns into ";")
// is markup too. Only where the section stands tells an answer from a
// note's text that looks like markup (SecaoSozinha).
bool SecaoDeMarcacao(std::string_view conteudo) {
  std::string_view t = platform::TrimmedView(conteudo);
  if (t.starts_with("<?")) {
    const std::size_t fim = t.find("?>");
    if (fim == std::string_view::npos) return false;
    t = platform::TrimmedView(t.substr(fim + 2));
  }
  return t.size() >= 3 && t.front() == '<' && t.back() == '>' &&
         (std::isalpha(static_cast<unsigned char>(t[1])) || t[1] == '_');
}

// The end of the tag, comment or processing instruction that starts at
// texto[i] ('<'), a quoted ">" of an attribute inside it; npos when it has
// none.
std::size_t FimDaTag(std::string_view texto, std::size_t i) {
  if (texto.substr(i, 4) == "<!--") {
    const std::size_t fim = texto.find("-->", i + 4);
    return fim == std::string_view::npos ? fim : fim + 3;
  }
  if (texto.substr(i, 2) == "<?") {
    const std::size_t fim = texto.find("?>", i + 2);
    return fim == std::string_view::npos ? fim : fim + 2;
  }
  char aspas = 0;
  for (std::size_t j = i + 1; j < texto.size(); ++j) {
    const char c = texto[j];
    if (aspas) {
      if (c == aspas) aspas = 0;
    } else if (c == '"' || c == '\'') {
      aspas = c;
    } else if (c == '>') {
      return j + 1;
    }
  }
  return std::string_view::npos;
}

// What a piece of markup (a tag, a comment, a declaration) does to where a
// section after or before it stands: it opens or closes an element, does
// neither, or is something else (an element of its own, a section).
enum class TTag { Abre, Fecha, Neutra, Outra };
TTag TipoDaTag(std::string_view tag) {
  if (tag.starts_with("<!--") || tag.starts_with("<?")) return TTag::Neutra;
  if (tag.starts_with("<!") || tag.ends_with("/>")) return TTag::Outra;
  return tag.starts_with("</") ? TTag::Fecha : TTag::Abre;
}

// Where the text's leading run of blanks and of markup of the kind given
// (ATipo, or what does neither; after the text only comments: AAntes
// false) ends: the place of the first other thing, or the text's end.
std::size_t FimDasTags(std::string_view texto, TTag ATipo, bool AAntes) {
  std::size_t i = 0;
  while (i < texto.size()) {
    if (std::isspace(static_cast<unsigned char>(texto[i]))) {
      ++i;
      continue;
    }
    const std::size_t fim = texto[i] == '<' ? FimDaTag(texto, i) : std::string_view::npos;
    if (fim == std::string_view::npos) return i;
    const std::string_view tag = texto.substr(i, fim - i);
    const TTag tipo = TipoDaTag(tag);
    if (tipo != ATipo && !(tipo == TTag::Neutra && (AAntes || tag.starts_with("<!--")))) return i;
    i = fim;
  }
  return i;
}

// True when the run of sections from texto[inicio] to texto[fim] stands
// where a reply's answer stands: alone in the text, or the whole content of
// elements that hold nothing else (the SOAP body's response and result
// elements around an answer). A section inside an answer, a note's or a
// message's text, has fields beside it and is text. AAberturas is where the
// text's opening tags end (a section after anything else is no answer).
bool SecaoSozinha(std::string_view texto, std::size_t inicio, std::size_t fim, std::size_t AAberturas) {
  return inicio == AAberturas && FimDasTags(texto.substr(fim), TTag::Fecha, false) == texto.size() - fim;
}

// The text with each run of CDATA sections that holds text replaced by a
// mark (the run as written kept in ASecoes, its text in ATextos when
// given); a run that holds the reply's answer (markup where the answer
// stands) becomes one section whose content is set apart the same way.
std::string SepararTextosCDATA(std::string_view texto, std::vector<std::string>& ASecoes,
                               std::vector<std::string>* ATextos) {
  std::string out;
  const std::size_t aberturas = FimDasTags(texto, TTag::Abre, true);
  out.reserve(texto.size());  // the marks are shorter than the sections they stand for
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t abre = platform::FindBytes(texto, kAbreCDATA, i);
    if (abre == std::string_view::npos) {
      AcrescentarSemMarcas(out, texto.substr(i), ASecoes);
      break;
    }
    AcrescentarSemMarcas(out, texto.substr(i, abre - i), ASecoes);
    auto [conteudo, fim] = LerSecoesCDATA(texto, abre);
    if (fim == std::string_view::npos) {
      AcrescentarSemMarcas(out, texto.substr(abre), ASecoes);
      break;
    }
    if (SecaoDeMarcacao(conteudo) && SecaoSozinha(texto, abre, fim, aberturas)) {
      const std::string interno = SepararTextosCDATA(conteudo, ASecoes, ATextos);
      out.append(kAbreCDATA).append(platform::ReplaceAll(interno, kFechaCDATA, kFechaDentroDeCDATA)).append(kFechaCDATA);
    } else {
      out.append(Marca(ASecoes.size()));
      ASecoes.emplace_back(texto.substr(abre, fim - abre));
      if (ATextos) {
        std::string lido = platform::Trim(conteudo);
        if (!lido.empty()) ATextos->push_back(std::move(lido));
      }
    }
    i = fim;
  }
  return out;
}

// The marks of the text replaced by their sections; a mark that stands
// inside a section is written as a section inside a section.
std::string RestaurarTextosCDATA(std::string_view texto, const std::vector<std::string>& ASecoes) {
  std::string out;
  std::size_t tamanho = texto.size();
  for (const std::string& secao : ASecoes) tamanho += secao.size();
  out.reserve(tamanho);
  bool dentro = false;
  // The text up to the next start of a section, end of one or mark goes at
  // once.
  TProximo abre(texto, kAbreCDATA), fecha(texto, kFechaCDATA), marca(texto, kAbreMarca);
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t proximo =
        std::min({abre.Depois(i), marca.Depois(i), dentro ? fecha.Depois(i) : std::string_view::npos});
    if (proximo == std::string_view::npos) {
      out.append(texto.substr(i));
      break;
    }
    out.append(texto.substr(i, proximo - i));
    i = proximo;
    if (texto.substr(i, kAbreCDATA.size()) == kAbreCDATA) {
      dentro = true;
      out.append(kAbreCDATA);
      i += kAbreCDATA.size();
    } else if (dentro && texto.substr(i, kFechaCDATA.size()) == kFechaCDATA) {
      dentro = false;
      out.append(kFechaCDATA);
      i += kFechaCDATA.size();
    } else if (texto.substr(i, kAbreMarca.size()) == kAbreMarca) {
      const std::size_t fim = texto.find(kFechaMarca, i + kAbreMarca.size());
      const std::size_t indice =
          fim == std::string_view::npos
              ? std::string_view::npos
              : IndiceDaMarca(texto.substr(i + kAbreMarca.size(), fim - i - kAbreMarca.size()));
      if (indice >= ASecoes.size()) {
        out.append(kAbreMarca);
        i += kAbreMarca.size();
        continue;
      }
      out.append(dentro ? platform::ReplaceAll(ASecoes[indice], kFechaCDATA, kFechaDentroDeCDATA) : ASecoes[indice]);
      i = fim + kFechaMarca.size();
    } else {
      out += texto[i++];
    }
  }
  return out;
}

std::string AlterarForaDosTextos(std::string_view ATexto, const std::function<std::string(std::string_view)>& AAlterar,
                                 std::vector<std::string>* ATextos);

}  // namespace

std::span<const TEntidade> Letras() { return kLetras; }

std::span<const TEntidade> EntidadesDoXml() { return kXml; }

// The text is written straight into a buffer, grown only when an escape
// makes it longer than the text: a reply escaped whole has a reference
// every few bytes.
std::string DecodificarUmaVez(std::string_view ATexto, bool AEscaparSolto, unsigned ATabelas) {
  std::size_t amp = ATexto.find('&');
  if (amp == std::string_view::npos) return std::string(ATexto);
  std::string out(ATexto.size() + (AEscaparSolto ? 16 : 0), '\0');
  std::size_t escrito = 0, i = 0;
  const auto escrever = [&out, &escrito](std::string_view pedaco) {
    if (escrito + pedaco.size() > out.size()) out.resize(std::max(out.size() + out.size() / 2, escrito + pedaco.size()));
    std::memcpy(out.data() + escrito, pedaco.data(), pedaco.size());
    escrito += pedaco.size();
  };
  for (; amp != std::string_view::npos; amp = ATexto.find('&', i)) {
    escrever(ATexto.substr(i, amp - i));
    const std::size_t n = TamanhoEntidade(ATexto, amp);
    if (n == 0) {
      escrever(AEscaparSolto ? "&amp;" : "&");
      i = amp + 1;
      continue;
    }
    escrever(TrocaDaEntidade(ATexto.substr(amp, n), ATexto.size() - amp - n, ATabelas));
    i = amp + n;
  }
  escrever(ATexto.substr(i));
  out.resize(escrito);
  return out;
}

void DecodificarUmaVezNoLugar(std::string& ATexto, unsigned ATabelas) {
  const std::string_view lido = ATexto;  // what is still to read stays as it was: no characters are longer than their reference
  char* const d = ATexto.data();
  std::size_t escrito = 0, i = 0;
  for (std::size_t amp = lido.find('&'); amp != std::string_view::npos; amp = lido.find('&', i)) {
    std::memmove(d + escrito, d + i, amp - i);
    escrito += amp - i;
    const std::size_t n = TamanhoEntidade(lido, amp);
    const std::string_view troca =
        n == 0 ? lido.substr(amp, 1) : TrocaDaEntidade(lido.substr(amp, n), lido.size() - amp - n, ATabelas);
    std::memmove(d + escrito, troca.data(), troca.size());
    escrito += troca.size();
    i = amp + std::max<std::size_t>(n, 1);
  }
  if (i == 0) return;
  std::memmove(d + escrito, d + i, ATexto.size() - i);
  ATexto.resize(escrito + ATexto.size() - i);
}

std::string NormatizarEntidadesTexto(std::string_view ATexto) {
  std::vector<std::string> textos;
  return NormatizarEntidadesTexto(ATexto, textos);
}

std::string NormatizarEntidadesTexto(std::string_view ATexto, std::vector<std::string>& ATextosCDATA) {
  ATextosCDATA.clear();
  return AlterarForaDosTextos(
      ATexto, [](std::string_view t) { return DecodificarUmaVez(t, true, kEntidadesLetras); }, &ATextosCDATA);
}

std::string RetirarQuebrasDeLinhaXml(std::string_view ATexto) {
  return ForaDosTextosCDATA(ATexto, [](std::string_view t) {
    std::string r(t);
    for (const char* quebra : {"\n", "\r", "\t", "&#xD;", "&#xd;", "&#13;"}) r = platform::ReplaceAll(r, quebra, "");
    return platform::ReplaceAll(platform::ReplaceAll(r, "<br >", ";"), "<br>", ";");
  });
}

namespace {

// What the reading of a text as the content of an element found at the
// content's own level (the wrapper's children): elements, and anything else
// than blanks and comments.
struct TLeituraDaMarcacao {
  int profundidade = 0;
  int elementos = 0;
  bool outraCoisa = false;
};

TLeituraDaMarcacao& Leitura(void* contexto) { return *static_cast<TLeituraDaMarcacao*>(contexto); }

void AoAbrirElemento(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*, int nNamespaces,
                     const xmlChar** namespaces, int, int, const xmlChar**) {
  TLeituraDaMarcacao& l = Leitura(contexto);
  if (l.profundidade++ == 1) ++l.elementos;
  // A namespace name with "<" is refused as a document is read (it would
  // not be written back as XML).
  for (int i = 0; i < nNamespaces; ++i)
    if (namespaces[2 * i + 1] && xmlStrchr(namespaces[2 * i + 1], '<')) l.outraCoisa = true;
}
void AoFecharElemento(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
  --Leitura(contexto).profundidade;
}
void AoLerTexto(void* contexto, const xmlChar* texto, int tamanho) {
  TLeituraDaMarcacao& l = Leitura(contexto);
  if (l.profundidade != 1) return;
  for (int i = 0; i < tamanho; ++i)
    if (texto[i] != ' ' && texto[i] != '\t' && texto[i] != '\n' && texto[i] != '\r') l.outraCoisa = true;
}
void AoLerOutraCoisa(TLeituraDaMarcacao& l) {
  if (l.profundidade == 1) l.outraCoisa = true;
}
void AoLerCDATA(void* contexto, const xmlChar*, int) { AoLerOutraCoisa(Leitura(contexto)); }
void AoLerInstrucao(void* contexto, const xmlChar*, const xmlChar*) { AoLerOutraCoisa(Leitura(contexto)); }
void AoLerReferencia(void* contexto, const xmlChar*) { AoLerOutraCoisa(Leitura(contexto)); }

}  // namespace

bool EhMarcacaoDeElementos(std::string_view ATexto) {
  const std::string_view t = platform::TrimmedView(ATexto);
  if (t.size() < 3 || t.front() != '<' || t.back() != '>') return false;
  // Bytes that are not UTF-8 are refused by the reading of the answer; the
  // look below leaves out what stands between the first "<?" and "?>",
  // which may be inside a section.
  if (!platform::IsValidUtf8(t)) return false;
  // The text (a whole answer, at times) read inside a wrapper element, its
  // first instruction left out, as the parser's events go: no tree and no
  // copy of it.
  const std::size_t inicio = platform::FindBytes(t, "<?"),
                    fim = inicio == std::string_view::npos ? inicio : platform::FindBytes(t, "?>", inicio);
  const std::string_view antes = fim == std::string_view::npos ? t : t.substr(0, inicio);
  const std::string_view depois = fim == std::string_view::npos ? std::string_view() : t.substr(fim + 2);
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = AoAbrirElemento;
  sax.endElementNs = AoFecharElemento;
  sax.characters = AoLerTexto;
  sax.ignorableWhitespace = AoLerTexto;
  sax.cdataBlock = AoLerCDATA;
  sax.processingInstruction = AoLerInstrucao;
  sax.reference = AoLerReferencia;
  TLeituraDaMarcacao leitura;
  if (!dfe::ParseXmlSaxSafely({"<c>", antes, depois, "</c>"}, sax, &leitura)) return false;
  return !leitura.outraCoisa && leitura.elementos > 0;
}

namespace {

// ForaDosTextosCDATA, the texts of the sections (TextosCDATA) kept in
// ATextos when given.
std::string AlterarForaDosTextos(std::string_view ATexto, const std::function<std::string(std::string_view)>& AAlterar,
                                 std::vector<std::string>* ATextos) {
  // A text that holds no section goes as it is.
  if (platform::FindBytes(ATexto, kAbreCDATA) == std::string_view::npos) return AAlterar(ATexto);
  std::vector<std::string> secoes;
  const std::string separado = SepararTextosCDATA(ATexto, secoes, ATextos);
  if (secoes.empty()) return AAlterar(separado);
  return RestaurarTextosCDATA(AAlterar(separado), secoes);
}

}  // namespace

std::string ForaDosTextosCDATA(std::string_view ATexto,
                               const std::function<std::string(std::string_view)>& AAlterar) {
  return AlterarForaDosTextos(ATexto, AAlterar, nullptr);
}

std::string ForaDosTextosCDATAPorTrechos(std::string_view ATexto,
                                        const std::function<std::string(std::string_view)>& AAlterar) {
  return ForaDosTextosCDATA(ATexto, [&AAlterar](std::string_view t) {
    std::string out;
    std::size_t i = 0;
    for (std::size_t abre = t.find(kAbreMarca); abre != std::string_view::npos; abre = t.find(kAbreMarca, i)) {
      const std::size_t fecha = t.find(kFechaMarca, abre + kAbreMarca.size());
      if (fecha == std::string_view::npos) break;
      out.append(AAlterar(t.substr(i, abre - i)));
      i = fecha + kFechaMarca.size();
      out.append(t.substr(abre, i - abre));
    }
    return out.append(AAlterar(t.substr(i)));
  });
}

std::vector<std::string> TextosCDATA(std::string_view ATexto) {
  std::vector<std::string> textos, secoes;
  if (platform::FindBytes(ATexto, kAbreCDATA) != std::string_view::npos) SepararTextosCDATA(ATexto, secoes, &textos);
  return textos;
}

std::string TrocarForaDosTextos(std::string_view ATexto, std::string_view AMarca, std::string_view ATroca,
                                const std::vector<std::string>& ATextos) {
  if (AMarca.empty()) return std::string(ATexto);
  // The stretches of the text that are the text of a section holding the mark.
  std::vector<std::pair<std::size_t, std::size_t>> protegidos;
  for (const std::string& t : ATextos) {
    if (t.find(AMarca) == std::string::npos) continue;
    for (std::size_t p = ATexto.find(t); p != std::string_view::npos; p = ATexto.find(t, p + 1))
      protegidos.emplace_back(p, p + t.size());
  }
  std::string out;
  std::size_t i = 0;
  for (std::size_t p = ATexto.find(AMarca); p != std::string_view::npos; p = ATexto.find(AMarca, i)) {
    out.append(ATexto.substr(i, p - i));
    bool protegido = false;
    for (const auto& [inicio, fim] : protegidos) protegido = protegido || (p >= inicio && p + AMarca.size() <= fim);
    out.append(protegido ? AMarca : ATroca);
    i = p + AMarca.size();
  }
  out.append(ATexto.substr(i));
  return out;
}

}  // namespace nfse::entidades
