#include "nfse/bases/LimpezasRetorno.h"

#include <array>
#include <cctype>
#include <utility>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/framework/EntidadesXml.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace nfse::limpeza {

namespace {

using entidades::DecodificarUmaVez;
using entidades::EhMarcacaoDeElementos;
using entidades::ForaDosTextosCDATA;
using entidades::Letras;

// The entities of XML's own characters.
constexpr std::array<entidades::TEntidade, 6> kXml{{
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"},
}};

// A text segment between tags, decoded once: escaped markup of elements
// (a document, or several in a row) becomes that markup; any other text
// keeps its XML entities.
std::string DecodificarSegmento(std::string_view segmento) {
  if (segmento.find('&') == std::string_view::npos) return std::string(segmento);
  // The escaped document's own letter entities ("&amp;atilde;") come out
  // of the one pass as "&atilde;", which no XML parser takes: a second pass
  // of letters only, which never makes markup.
  std::string documento = DecodificarUmaVez(DecodificarUmaVez(segmento, false, {kXml, Letras()}), false, {Letras()});
  if (EhMarcacaoDeElementos(documento)) return dfe::RemoverPrimeiraInstrucao(platform::TrimmedView(documento));
  return DecodificarUmaVez(segmento, true, {Letras()});
}

// A CDATA section ("<![CDATA[...]]>") that wraps markup of elements (the
// reply's answer, which some services send so in place of escaping it: the
// only sections the steps reach, EntidadesXml.h) becomes that markup, its
// letter entities as characters; any other section stays as it is.
std::string DecodificarCDATA(std::string_view secao) {
  constexpr std::string_view abre = "<![CDATA[", fecha = "]]>";
  const std::string documento =
      DecodificarUmaVez(secao.substr(abre.size(), secao.size() - abre.size() - fecha.size()), false, {Letras()});
  if (EhMarcacaoDeElementos(documento)) return dfe::RemoverPrimeiraInstrucao(platform::Trim(documento));
  return std::string(secao);
}

// End of the markup that starts at texto[i] ('<'): a comment, a CDATA
// section, a processing instruction or a tag; npos when unterminated.
std::size_t FimDaMarcacao(std::string_view texto, std::size_t i) {
  auto ate = [&](std::string_view fim) {
    const std::size_t p = texto.find(fim, i);
    return p == std::string_view::npos ? p : p + fim.size();
  };
  if (texto.substr(i, 4) == "<!--") return ate("-->");
  if (texto.substr(i, 9) == "<![CDATA[") return ate("]]>");
  if (texto.substr(i, 2) == "<?") return ate("?>");
  return ate(">");
}

std::string DecodificarEntidadesXmlDoTexto(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    if (texto[i] == '<') {
      const std::size_t fim = FimDaMarcacao(texto, i);
      if (fim == std::string_view::npos) {
        out += texto.substr(i);
        break;
      }
      const std::string_view marcacao = texto.substr(i, fim - i);
      if (marcacao.starts_with("<![CDATA["))
        out += DecodificarCDATA(marcacao);
      else
        out += marcacao;
      i = fim;
      continue;
    }
    std::size_t fim = texto.find('<', i);
    if (fim == std::string_view::npos) fim = texto.size();
    const std::string_view segmento = texto.substr(i, fim - i);
    if (segmento.find('&') == std::string_view::npos)
      out += segmento;  // nothing to decode
    else
      out += DecodificarSegmento(segmento);
    i = fim;
  }
  return out;
}

}  // namespace

// Every step of the library leaves the text of a CDATA section as written
// (EntidadesXml.h): it changes the reply around the sections, and inside a
// section that holds an answer.
std::string DecodificarEntidadesXml(std::string_view texto) {
  return ForaDosTextosCDATA(texto, &DecodificarEntidadesXmlDoTexto);
}

std::string NormatizarEntidadesTexto(std::string_view texto) { return entidades::NormatizarEntidadesTexto(texto); }

std::string EscaparEComercialSolto(std::string_view texto) {
  return ForaDosTextosCDATA(texto, [](std::string_view t) { return DecodificarUmaVez(t, true, {}); });
}

// The escape comes after the decoding has made its CDATA sections markup:
// it leaves their text as written.
std::string DecodificarTudoEscaparSolto(std::string_view texto) {
  return EscaparEComercialSolto(
      ForaDosTextosCDATA(texto, [](std::string_view t) { return DecodificarUmaVez(t, false, {kXml, Letras()}); }));
}

std::string RemoverDeclaracaoXml(std::string_view texto) {
  return ForaDosTextosCDATA(texto, &dfe::RemoverPrimeiraInstrucao);
}
std::string RemoverDeclaracoesIguais(std::string_view texto) {
  return ForaDosTextosCDATA(texto, [](std::string_view t) {
    const std::size_t inicio = t.find("<?");
    if (inicio == std::string_view::npos) return std::string(t);
    const std::size_t fim = t.find("?>", inicio);
    if (fim == std::string_view::npos) return std::string(t);
    return platform::ReplaceAll(t, t.substr(inicio, fim + 2 - inicio), "");
  });
}
std::string RetirarQuebrasDeLinha(std::string_view texto) { return ForaDosTextosCDATA(texto, &dfe::RetirarQuebrasDeLinha); }
std::string DecodificarRetirarQuebras(std::string_view texto) {
  return RetirarQuebrasDeLinha(DecodificarEntidadesXml(texto));
}
std::string RetirarPrefixosPadrao(std::string_view texto) { return ForaDosTextosCDATA(texto, &dfe::RetirarPrefixosPadrao); }
std::string RetirarEspacosEntreTags(std::string_view texto) {
  return ForaDosTextosCDATA(texto, &dfe::RetirarEspacosEntreTags);
}
// A section that holds an answer is one section by the time the markers go
// (EntidadesXml.h), so its content comes out whole; a section of text stays.
std::string RetirarMarcasCDATA(std::string_view texto) { return ForaDosTextosCDATA(texto, &dfe::RetirarMarcasCDATA); }
std::string RestaurarMenorMaiorAspas(std::string_view texto) {
  return ForaDosTextosCDATA(texto, &dfe::RestaurarMenorMaiorAspas);
}

std::string RecodificarUtf8ComDeclaracao(std::string_view texto) {
  std::string t = platform::EnsureUtf8(dfe::RemoverPrimeiraInstrucao(texto));
  if (t.find('<') != std::string::npos && t.find('>') != std::string::npos)
    t = std::string(dfe::kDeclaracaoUTF8) + t;
  return t;
}

std::string GarantirXmlUtf8(std::string_view texto) {
  if (dfe::XmlDeclaraUTF8(texto)) return std::string(texto);
  return std::string(dfe::kDeclaracaoUTF8) + platform::EnsureUtf8(dfe::RemoverPrimeiraInstrucao(texto));
}

namespace {

// Start and end of the content of the first element of that name (any
// prefix, letter case ignored); npos when there is none.
std::pair<std::size_t, std::size_t> PosicaoConteudo(std::string_view texto, std::string_view nome) {
  constexpr auto nenhum = std::pair{std::string::npos, std::string::npos};
  const std::string minusculo = platform::LowerCase(texto);
  const std::string alvo = platform::LowerCase(nome);
  // The start tag: "<nome" or "<prefixo:nome", followed by ">", a blank or "/".
  std::size_t p = 0;
  while ((p = minusculo.find('<', p)) != std::string::npos) {
    std::size_t q = p + 1;
    if (q < minusculo.size() && (minusculo[q] == '/' || minusculo[q] == '?' || minusculo[q] == '!')) {
      ++p;
      continue;
    }
    std::size_t fimNome = q;
    while (fimNome < minusculo.size() && minusculo[fimNome] != '>' && minusculo[fimNome] != '/' &&
           !std::isspace(static_cast<unsigned char>(minusculo[fimNome])))
      ++fimNome;
    std::string_view nomeTag(minusculo.data() + q, fimNome - q);
    const std::size_t doisPontos = nomeTag.find(':');
    const std::string_view local = doisPontos == std::string_view::npos ? nomeTag : nomeTag.substr(doisPontos + 1);
    if (local == alvo) {
      const std::size_t abre = minusculo.find('>', fimNome);
      if (abre == std::string::npos) break;
      if (minusculo[abre - 1] == '/') return {abre + 1, abre + 1};
      const std::string fecha = "</" + std::string(nomeTag) + ">";
      const std::size_t f = minusculo.find(fecha, abre + 1);
      if (f == std::string::npos) break;
      return {abre + 1, f};
    }
    p = fimNome;
  }
  return nenhum;
}

std::string DecodificarConteudoEscapadoDoTexto(std::string_view texto, std::string_view nome);

}  // namespace

std::string ExtrairConteudoElemento(std::string_view texto, std::string_view nome) {
  return ForaDosTextosCDATA(texto, [nome](std::string_view t) {
    const auto [inicio, fim] = PosicaoConteudo(t, nome);
    if (inicio == std::string::npos) return std::string(t);
    return std::string(t.substr(inicio, fim - inicio));
  });
}

std::string DecodificarConteudoEscapado(std::string_view texto, std::string_view nome) {
  return ForaDosTextosCDATA(texto, [nome](std::string_view t) { return DecodificarConteudoEscapadoDoTexto(t, nome); });
}

namespace {

std::string DecodificarConteudoEscapadoDoTexto(std::string_view texto, std::string_view nome) {
  const auto [inicio, fim] = PosicaoConteudo(texto, nome);
  if (inicio == std::string::npos) return std::string(texto);
  std::string_view conteudo = texto.substr(inicio, fim - inicio);
  if (conteudo.find('<') != std::string_view::npos || conteudo.find("&lt;") == std::string_view::npos)
    return std::string(texto);
  // An escaped declaration in front is dropped; the elements are decoded as
  // the one document they make inside a wrapper.
  const std::string_view semEspacos = platform::TrimmedView(conteudo);
  if (semEspacos.starts_with("&lt;?")) {
    const std::size_t fimDeclaracao = semEspacos.find("?&gt;");
    if (fimDeclaracao != std::string_view::npos) conteudo = semEspacos.substr(fimDeclaracao + 5);
  }
  // Decoded once; only markup that reads as elements takes the place of the
  // text ("a &lt; b" is a text, not markup).
  const std::string marcado = "<c>" + DecodificarUmaVez(DecodificarUmaVez(conteudo, false, {kXml, Letras()}), false, {Letras()}) + "</c>";
  try {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(marcado);
    if (!doc.Root() || doc.Root()->Childrens().Count() == 0) return std::string(texto);
  } catch (const std::exception&) {
    return std::string(texto);
  }
  return std::string(texto.substr(0, inicio)) + marcado.substr(3, marcado.size() - 7) + std::string(texto.substr(fim));
}

}  // namespace

std::string ConteudoElementoOuVazio(std::string_view texto, std::string_view nome) {
  return ForaDosTextosCDATA(texto, [nome](std::string_view t) {
    const auto [inicio, fim] = PosicaoConteudo(t, nome);
    if (inicio == std::string::npos) return std::string();
    return std::string(t.substr(inicio, fim - inicio));
  });
}

std::string TrocarQuebrasDeLinhaPor(std::string_view texto, std::string_view marca) {
  if (platform::Trim(texto).empty()) return std::string(texto);
  return ForaDosTextosCDATA(texto, [marca](std::string_view t) {
    std::string r = platform::ReplaceAll(platform::ReplaceAll(t, "\r\n", "\n"), "\r", "\n");
    return marca == "\n" ? r : platform::ReplaceAll(r, "\n", marca);
  });
}

std::string SubstituirTodos(std::string_view texto, std::string_view de, std::string_view para) {
  return ForaDosTextosCDATA(texto, [de, para](std::string_view t) { return platform::ReplaceAll(t, de, para); });
}

std::string EmbrulharTextoSimples(std::string_view texto, std::string_view abre, std::string_view fecha) {
  if (texto.find('<') != std::string_view::npos && texto.find('>') != std::string_view::npos)
    return std::string(texto);
  std::string mensagem = platform::ReplaceAll(platform::ReplaceAll(texto, "<", "&lt;"), ">", "&gt;");
  return std::string(abre) + EscaparEComercialSolto(mensagem) + std::string(fecha);
}

}  // namespace nfse::limpeza
