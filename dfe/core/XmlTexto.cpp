#include "dfe/core/XmlTexto.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Text.h"

namespace dfe {

namespace {

using platform::ReplaceAll;
using namespace std::literals;

// ReplaceAll(s, de, para) in place, for a `para` no longer than `de`: the
// occurrences left to right, none of them looked for again in what was
// written.
void TrocarTodos(std::string& s, std::string_view de, std::string_view para) {
  std::size_t achado = platform::FindBytes(s, de);
  if (achado == std::string::npos) return;
  char* d = s.data();
  std::size_t escrito = achado, lido = achado;  // escrito <= lido: what is still to read stays as it was
  while (achado != std::string::npos) {
    std::memmove(d + escrito, d + lido, achado - lido);
    escrito += achado - lido;
    std::memcpy(d + escrito, para.data(), para.size());
    escrito += para.size();
    lido = achado + de.size();
    achado = platform::FindBytes(s, de, lido);
  }
  const std::size_t resto = s.size() - lido;
  std::memmove(d + escrito, d + lido, resto);
  s.resize(escrito + resto);
}

// The text without any of the bytes given: the runs between them copied
// whole (each byte's next place looked for again only once passed).
std::string SemOsBytes(std::string_view texto, std::string_view bytes) {
  std::vector<std::size_t> proximos(bytes.size());
  for (std::size_t k = 0; k < bytes.size(); ++k) proximos[k] = texto.find(bytes[k]);
  std::string out;
  out.reserve(texto.size());
  std::size_t i = 0;
  for (;;) {
    std::size_t proximo = std::string_view::npos;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      if (proximos[k] != std::string_view::npos && proximos[k] < i) proximos[k] = texto.find(bytes[k], i);
      proximo = std::min(proximo, proximos[k]);
    }
    if (proximo == std::string_view::npos) break;
    out.append(texto.substr(i, proximo - i));
    i = proximo + 1;
  }
  out.append(texto.substr(std::min(i, texto.size())));
  return out;
}

// Replaces `from` by `to` until no occurrence is left.
std::string ReplaceUntilStable(std::string s, std::string_view from, std::string_view to) {
  for (;;) {
    std::string next = ReplaceAll(s, from, to);
    if (next == s) return s;
    s = std::move(next);
  }
}

// Plain letter of an accented Latin-1 or Latin Extended-A letter; 0 when the
// code point is not one.
char32_t LetraSemAcento(char32_t c) {
  struct Faixa {
    char32_t primeiro;
    std::u32string_view letras;
  };
  static constexpr Faixa kFaixas[] = {
      {0xC0, U"AAAAAA\0CEEEEIIII"sv},  // À..Ï (Æ kept)
      {0xD1, U"NOOOOO"sv},             // Ñ..Ö
      {0xD9, U"UUUUY"sv},              // Ù..Ý
      {0xE0, U"aaaaaa\0ceeeeiiii"sv},  // à..ï (æ kept)
      {0xF1, U"nooooo"sv},             // ñ..ö
      {0xF9, U"uuuuy\0y"sv},           // ù..ÿ (þ kept)
  };
  for (const auto& f : kFaixas)
    if (c >= f.primeiro && c < f.primeiro + f.letras.size()) return f.letras[c - f.primeiro];
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A: pairs of upper/lower letters on the same base letter.
    static constexpr std::u32string_view kBase =
        U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi\0\0JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo\0\0RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"sv;
    char32_t b = c - 0x100 < kBase.size() ? kBase[c - 0x100] : 0;
    return b;
  }
  return 0;
}

}  // namespace

std::string EscaparMenorMaior(std::string_view texto) {
  return ReplaceAll(ReplaceAll(texto, "<", "&lt;"), ">", "&gt;");
}

std::string RestaurarMenorMaiorAspas(std::string_view texto) {
  return ReplaceAll(ReplaceAll(ReplaceAll(texto, "&lt;", "<"), "&gt;", ">"), "&quot;", "\"");
}

std::string EnvolverEmCDATA(std::string_view texto) { return "<![CDATA[" + std::string(texto) + "]]>"; }

std::string RetirarMarcasCDATA(std::string_view texto) {
  return ReplaceAll(ReplaceAll(texto, "<![CDATA[", ""), "]]>", "");
}

// What dropping " <" and "> " until nothing changes leaves: every run of
// blanks that a ">" comes before or a "<" after goes whole. Two passes over
// the text, the line breaks first (which can join blanks into one run).
std::string RetirarEspacosEntreTags(std::string_view texto) {
  std::string s = SemOsBytes(texto, "\r\n");
  if (platform::FindBytes(s, "> ") == std::string::npos && platform::FindBytes(s, " <") == std::string::npos) return s;
  std::size_t escrito = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != ' ') {
      s[escrito++] = s[i++];
      continue;
    }
    std::size_t fim = i;
    while (fim < s.size() && s[fim] == ' ') ++fim;
    const bool junto = (escrito > 0 && s[escrito - 1] == '>') || (fim < s.size() && s[fim] == '<');
    if (!junto)
      for (; i < fim; ++i) s[escrito++] = ' ';
    i = fim;
  }
  s.resize(escrito);
  return s;
}

// One pass over the text that gives what one pass per prefix of the list,
// in its order, gave ("<p" then "</p" of each): after a "<" the prefixes
// are taken each at its turn, so "<ns1:ns2:a" loses both and "<ns2:ns1:a"
// only "ns2:", and a "/" that a prefix taken uncovers makes an end tag for
// the prefixes that follow ("<ns1:/ns2:a" gives "</a").
std::string RetirarPrefixosPadrao(std::string_view texto) {
  static constexpr std::string_view kPrefixos[] = {"ns1:", "ns2:", "ns3:", "ns4:", "ns5:",
                                                   "tc:",  "ii:",  "p1:",  "nfse:", "m:"};
  std::string out;
  out.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t menor = texto.find('<', i);
    if (menor == std::string_view::npos) {
      out.append(texto.substr(i));
      break;
    }
    out.append(texto.substr(i, menor + 1 - i));
    std::size_t j = menor + 1;
    bool barra = false;  // the text after "<" starts with "/" (written at the end)
    const auto descobrirBarra = [&] {
      if (!barra && j < texto.size() && texto[j] == '/') {
        barra = true;
        ++j;
      }
    };
    descobrirBarra();
    // Every prefix starts with one of these letters.
    const char c = j < texto.size() ? texto[j] : '\0';
    if (c != 'n' && c != 't' && c != 'i' && c != 'p' && c != 'm') {
      if (barra) out += '/';
      i = j;
      continue;
    }
    for (std::string_view p : kPrefixos) {
      if (!barra && texto.substr(j, p.size()) == p) {
        j += p.size();
        descobrirBarra();
      }
      if (barra && texto.substr(j, p.size()) == p) j += p.size();
    }
    if (barra) out += '/';
    i = j;
  }
  return out;
}

namespace {

// Whether one of the texts given starts at one of the places where `inicio`
// (their common start) stands.
bool AlgumDepoisDe(std::string_view s, std::string_view inicio, std::initializer_list<std::string_view> textos) {
  for (std::size_t p = platform::FindBytes(s, inicio); p != std::string_view::npos;
       p = platform::FindBytes(s, inicio, p + 1))
    for (std::string_view t : textos)
      if (s.substr(p, t.size()) == t) return true;
  return false;
}

}  // namespace

// The same passes as one ReplaceAll each, in place, a pass that finds
// nothing leaving the text untouched; LF, CR and TAB in one pass (dropping a
// character makes no other). The passes of a kind run only when the text
// holds what one of them looks for: else none of them finds anything.
std::string RetirarQuebrasDeLinha(std::string_view texto) {
  std::string s = SemOsBytes(texto, "\n\r\t");
  if (AlgumDepoisDe(s, "&#", {"&#xD;", "&#xd;", "&#13;"}))
    for (std::string_view fora : {"&#xD;", "&#xd;", "&#13;"}) TrocarTodos(s, fora, "");
  if (AlgumDepoisDe(s, "&amp;", {"&amp;lt;", "&amp;gt;"}))
    for (std::string_view fora : {"&amp;lt;", "&amp;gt;"}) TrocarTodos(s, fora, "");
  if (AlgumDepoisDe(s, "<br", {"<br >", "<br>"})) {
    TrocarTodos(s, "<br >", ";");
    TrocarTodos(s, "<br>", ";");
  }
  return s;
}

std::string RetirarAcentos(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (char32_t c : platform::Utf8ToCodePoints(platform::EnsureUtf8(texto))) {
    char32_t plain = LetraSemAcento(c);
    platform::AppendUtf8(out, plain ? plain : c);
  }
  return out;
}

std::string ProcessarConteudoXml(std::string_view conteudo, bool retirarEspacos, bool retirarAcentos,
                                 bool substituirQuebrasLinha, std::string_view quebraLinha) {
  std::string s(conteudo);
  if (retirarAcentos) s = RetirarAcentos(s);
  if (retirarEspacos) s = ReplaceUntilStable(s, "  ", " ");
  if (substituirQuebrasLinha) {
    s = ReplaceAll(ReplaceAll(s, "\r\n", "\n"), "\r", "\n");
    if (quebraLinha != "\n") s = ReplaceAll(s, "\n", quebraLinha);
  }
  return platform::Trim(s);
}

std::string DecodificarBytesTexto(std::string_view bytes) {
  auto comMarca = [&](std::string_view marca) { return bytes.substr(0, marca.size()) == marca; };
  if (comMarca("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  const bool littleEndian = comMarca("\xFF\xFE");
  if (!littleEndian && !comMarca("\xFE\xFF")) return platform::EnsureUtf8(bytes);

  auto unidade = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return littleEndian ? (b << 8 | a) : (a << 8 | b);
  };
  std::string r;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unidade(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t baixo = unidade(i + 2);
      if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (baixo - 0xDC00);
        i += 2;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    platform::AppendUtf8(r, cp);
  }
  return r;
}

}  // namespace dfe
