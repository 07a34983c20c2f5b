#include "nfse/framework/EntidadesXml.h"

#include <array>
#include <cctype>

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

// Length of the entity reference at texto[i] ("&...;"), 0 when none.
std::size_t TamanhoEntidade(std::string_view texto, std::size_t i) {
  std::size_t j = i + 1;
  if (j < texto.size() && texto[j] == '#') {
    ++j;
    const bool hexa = j < texto.size() && (texto[j] == 'x' || texto[j] == 'X');
    if (hexa) ++j;
    const std::size_t inicio = j;
    while (j < texto.size() && (hexa ? std::isxdigit(static_cast<unsigned char>(texto[j]))
                                     : std::isdigit(static_cast<unsigned char>(texto[j]))))
      ++j;
    if (j == inicio) return 0;
  } else {
    const std::size_t inicio = j;
    while (j < texto.size() && std::isalnum(static_cast<unsigned char>(texto[j]))) ++j;
    if (j == inicio) return 0;
  }
  return j < texto.size() && texto[j] == ';' ? j + 1 - i : 0;
}

}  // namespace

std::span<const TEntidade> Letras() { return kLetras; }

std::string DecodificarUmaVez(std::string_view ATexto, bool AEscaparSolto,
                              std::initializer_list<std::span<const TEntidade>> ATabelas) {
  std::string out;
  out.reserve(ATexto.size());
  std::size_t i = 0;
  while (i < ATexto.size()) {
    const std::size_t amp = ATexto.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(ATexto.substr(i));
      break;
    }
    out.append(ATexto.substr(i, amp - i));
    i = amp;
    const std::size_t n = TamanhoEntidade(ATexto, i);
    if (n == 0) {
      out += AEscaparSolto ? "&amp;" : "&";
      ++i;
      continue;
    }
    const std::string_view entidade = ATexto.substr(i, n);
    std::string_view troca = entidade;
    for (const auto& tabela : ATabelas)
      for (const auto& [e, c] : tabela)
        if (e == entidade) troca = c;
    out += troca;
    i += n;
  }
  return out;
}

std::string NormatizarEntidadesTexto(std::string_view ATexto) { return DecodificarUmaVez(ATexto, true, {kLetras}); }

std::string RetirarQuebrasDeLinhaXml(std::string_view ATexto) {
  std::string r(ATexto);
  for (const char* quebra : {"\n", "\r", "\t", "&#xD;", "&#xd;", "&#13;"}) r = platform::ReplaceAll(r, quebra, "");
  return platform::ReplaceAll(platform::ReplaceAll(r, "<br >", ";"), "<br>", ";");
}

}  // namespace nfse::entidades
