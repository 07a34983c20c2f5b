#include "nfse/bases/LimpezasRetorno.h"

#include <cctype>
#include <cstring>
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
using entidades::DecodificarUmaVezNoLugar;
using entidades::EhMarcacaoDeElementos;
using entidades::ForaDosTextosCDATA;
using entidades::kEntidadesLetras;
using entidades::kEntidadesXml;
using entidades::kSemEntidades;

// The escaped document in a text decoded once: XML's entities and the
// letters', then the letter entities the document escaped of its own
// ("&amp;atilde;" comes out of the one pass as "&atilde;", which no XML
// parser takes), in a second pass of letters only, which never makes markup.
std::string DocumentoEscapado(std::string_view texto) {
  std::string documento = DecodificarUmaVez(texto, false, kEntidadesXml | kEntidadesLetras);
  DecodificarUmaVezNoLugar(documento, kEntidadesLetras);
  return documento;
}

// Markup of elements (EhMarcacaoDeElementos) as it goes into the reply:
// blanks around it and its first instruction left out.
std::string MarcacaoSemDeclaracao(std::string_view documento) {
  return dfe::RemoverPrimeiraInstrucao(platform::TrimmedView(documento));
}

// A text segment between tags, decoded once: escaped markup of elements
// (a document, or several in a row) becomes that markup; any other text
// keeps its XML entities.
std::string DecodificarSegmento(std::string_view segmento) {
  if (segmento.find('&') == std::string_view::npos) return std::string(segmento);
  // Escaped markup starts with an escaped "<" (blanks aside): the only "<"
  // a decoding gives, and no reference decodes to a blank. Any other text
  // is no markup and is not decoded whole to see that.
  if (platform::TrimmedView(segmento).starts_with("&lt;")) {
    const std::string documento = DocumentoEscapado(segmento);
    if (EhMarcacaoDeElementos(documento)) return MarcacaoSemDeclaracao(documento);
  }
  return DecodificarUmaVez(segmento, true, kEntidadesLetras);
}

// A CDATA section ("<![CDATA[...]]>") that wraps markup of elements (the
// reply's answer, which some services send so in place of escaping it: the
// only sections the steps reach, EntidadesXml.h) becomes that markup, its
// letter entities as characters; any other section stays as it is.
std::string DecodificarCDATA(std::string_view secao) {
  constexpr std::string_view abre = "<![CDATA[", fecha = "]]>";
  const std::string documento =
      DecodificarUmaVez(secao.substr(abre.size(), secao.size() - abre.size() - fecha.size()), false, kEntidadesLetras);
  if (EhMarcacaoDeElementos(documento)) return MarcacaoSemDeclaracao(documento);
  return std::string(secao);
}

// End of the markup that starts at texto[i] ('<'): a comment, a CDATA
// section, a processing instruction or a tag; npos when unterminated.
std::size_t FimDaMarcacao(std::string_view texto, std::size_t i) {
  auto ate = [&](std::string_view fim) {
    const std::size_t p = platform::FindBytes(texto, fim, i);
    return p == std::string_view::npos ? p : p + fim.size();
  };
  if (texto.substr(i, 4) == "<!--") return ate("-->");
  if (texto.substr(i, 9) == "<![CDATA[") return ate("]]>");
  if (texto.substr(i, 2) == "<?") return ate("?>");
  return ate(">");
}

// The next "<!" or "<?" of a text (where a comment, a CDATA section or an
// instruction may start), looked for again only once the reading has
// passed it.
class TProximaMarcacaoEspecial {
 public:
  explicit TProximaMarcacaoEspecial(std::string_view texto) : FTexto(texto) {}
  // The first at or after i (npos when none).
  std::size_t Depois(std::size_t i) {
    if (FLugar != kNaoProcurado && (FLugar == std::string_view::npos || FLugar >= i)) return FLugar;
    for (std::size_t p = i + 1;; ++p) {
      FExclamacao = Proxima(FExclamacao, '!', p);
      FInterrogacao = Proxima(FInterrogacao, '?', p);
      p = std::min(FExclamacao, FInterrogacao);
      if (p == std::string_view::npos || FTexto[p - 1] == '<') return FLugar = p == std::string_view::npos ? p : p - 1;
    }
  }

 private:
  static constexpr std::size_t kNaoProcurado = std::string_view::npos - 1;
  std::size_t Proxima(std::size_t lugar, char c, std::size_t p) const {
    if (lugar != kNaoProcurado && (lugar == std::string_view::npos || lugar >= p)) return lugar;
    return p >= FTexto.size() ? std::string_view::npos : FTexto.find(c, p);
  }
  std::string_view FTexto;
  std::size_t FLugar = kNaoProcurado, FExclamacao = kNaoProcurado, FInterrogacao = kNaoProcurado;
};

// Markup is read as the parser of this step always read it: from a "<" to
// the end FimDaMarcacao gives, text segments between. Only two things
// change: a text segment that holds an "&" and a CDATA section; the rest is
// copied in runs. Between one place a segment starts and the next "&" or
// "<!"/"<?", every "<" starts a plain tag, which ends at the first ">"
// after it: the "&" stands in a tag when the last "<" before it has no ">"
// between them, else in the segment that starts after that ">".
std::string DecodificarEntidadesXmlDoTexto(std::string_view texto) {
  std::string out;
  std::size_t copiado = 0;  // texto[0, copiado) is in out
  const auto trocar = [&](std::size_t inicio, std::size_t fim, const std::string& novo) {
    if (out.capacity() == 0) out.reserve(texto.size() + texto.size() / 8);
    out.append(texto.substr(copiado, inicio - copiado)).append(novo);
    copiado = fim;
  };
  TProximaMarcacaoEspecial especial(texto);
  std::size_t i = 0;  // where a text segment starts
  while (i < texto.size()) {
    const std::size_t amp = texto.find('&', i);
    const std::size_t alvo = std::min(amp, especial.Depois(i));
    if (alvo == std::string_view::npos) break;
    std::size_t inicio = i;
    if (alvo > i) {
      if (const void* menor = memrchr(texto.data() + i, '<', alvo - i)) {
        const std::size_t fimTag = texto.find('>', static_cast<std::size_t>(static_cast<const char*>(menor) - texto.data()));
        if (fimTag == std::string_view::npos) break;  // a tag never closed: the rest as it is
        if (fimTag > alvo) {
          i = fimTag + 1;  // the "&" or "<" stands inside that tag
          continue;
        }
        inicio = fimTag + 1;
      }
    }
    if (alvo == amp) {
      std::size_t fim = texto.find('<', amp);
      if (fim == std::string_view::npos) fim = texto.size();
      trocar(inicio, fim, DecodificarSegmento(texto.substr(inicio, fim - inicio)));
      i = fim;
      continue;
    }
    const std::size_t fim = FimDaMarcacao(texto, alvo);
    if (fim == std::string_view::npos) break;  // never closed: the rest as it is
    const std::string_view marcacao = texto.substr(alvo, fim - alvo);
    if (marcacao.starts_with("<![CDATA[")) trocar(alvo, fim, DecodificarCDATA(marcacao));
    i = fim;
  }
  if (copiado == 0) return std::string(texto);
  return out.append(texto.substr(copiado));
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
  return ForaDosTextosCDATA(texto, [](std::string_view t) { return DecodificarUmaVez(t, true, kSemEntidades); });
}

// The escape comes after the decoding has made its CDATA sections markup:
// it leaves their text as written.
std::string DecodificarTudoEscaparSolto(std::string_view texto) {
  return EscaparEComercialSolto(
      ForaDosTextosCDATA(texto, [](std::string_view t) { return DecodificarUmaVez(t, false, kEntidadesXml | kEntidadesLetras); }));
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
  const std::string marcado = "<c>" + DocumentoEscapado(conteudo) + "</c>";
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
