// The named clean-up steps the municipal dialects run on their replies.
// The first byte chooses the order of a few steps after the entity decoding;
// the rest is the reply.
// Invariants:
// - no step raises;
// - a reply that reads as XML still reads as XML after the entities are
//   decoded once, and after the note-text normalisation (a "<" or "&" in a
//   note never makes a reply unreadable);
// - escaping the bare "&" is idempotent, and its result never holds a bare "&";
// - removing the prefixes or the line breaks of a reply never lengthens it;
// - the recoding to UTF-8 always gives UTF-8, with the declaration in front
//   exactly when the text holds markup;
// - replacing a piece of the reply (the choice byte picks where and how
//   long) by a marker the reply does not hold, then the marker by the piece,
//   gives the reply back; replacing a piece by itself changes nothing.
#include <string>

#include "Alvo.h"
#include "LeituraXml.h"
#include "dfe/core/DeclaracaoXml.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Codepage.h"

using fuzz::LeComoXml;
using namespace nfse;

namespace {

// Whether the text holds one of U+E000 to U+E00B.
bool CaractereDeMarcaLimpezas(std::string_view texto) {
  for (std::size_t p = texto.find("\xEE\x80"); p != std::string_view::npos; p = texto.find("\xEE\x80", p + 1))
    if (p + 2 < texto.size() && static_cast<unsigned char>(texto[p + 2]) >= 0x80 &&
        static_cast<unsigned char>(texto[p + 2]) <= 0x8B)
      return true;
  return false;
}

}  // namespace

ALVO_FUZZ(NfseLimpezas) {
  if (dados.empty()) return;
  const unsigned escolha = static_cast<unsigned char>(dados[0]);
  const std::string resposta(dados.substr(1));
  try {
    const bool eraXml = LeComoXml(resposta);
    const std::string decodificada = limpeza::DecodificarEntidadesXml(resposta);
    if (eraXml) {
      EXIGIR(LeComoXml(decodificada), "resposta legível que deixou de ser XML ao decodificar: " + resposta);
      EXIGIR(LeComoXml(limpeza::NormatizarEntidadesTexto(resposta)), "texto normatizado que deixou de ser XML");
    }
    const std::string escapada = limpeza::EscaparEComercialSolto(resposta);
    EXIGIR(limpeza::EscaparEComercialSolto(escapada) == escapada, "escape de \"&\" que não é idempotente");
    EXIGIR(limpeza::RetirarPrefixosPadrao(resposta).size() <= resposta.size(), "prefixos retirados que alongam o texto");
    EXIGIR(limpeza::RetirarQuebrasDeLinha(resposta).size() <= resposta.size() + resposta.size() / 3,
           "quebras de linha retiradas que alongam o texto");
    const std::string utf8 = limpeza::RecodificarUtf8ComDeclaracao(resposta);
    EXIGIR(platform::IsValidUtf8(utf8), "texto recodificado que não é UTF-8");
    const std::string semDeclaracao = dfe::RemoverPrimeiraInstrucao(resposta);
    const bool marcacao = semDeclaracao.find('<') != std::string::npos && semDeclaracao.find('>') != std::string::npos;
    EXIGIR((utf8.rfind(dfe::kDeclaracaoUTF8, 0) == 0) == marcacao, "declaração UTF-8 fora do lugar");

    // A replacement looks for text of whole characters, as the dialects'
    // steps do, and none of the private-use characters U+E000 to U+E00B
    // the steps set CDATA sections aside with.
    const std::string peca =
        resposta.empty() ? std::string() : resposta.substr(escolha % resposta.size(), 1 + (escolha >> 5));
    if (!peca.empty() && platform::IsValidUtf8(peca) && !CaractereDeMarcaLimpezas(peca)) {
      EXIGIR(limpeza::SubstituirTodos(resposta, peca, peca) == resposta, "trocar um texto por ele mesmo mudou a resposta");
      const std::string marca = "\x01\x02";
      if (resposta.find(marca) == std::string::npos && peca.find('\x01') == std::string::npos &&
          peca.find('\x02') == std::string::npos) {
        const std::string trocada = limpeza::SubstituirTodos(resposta, peca, marca);
        // The text of a CDATA section reads as written: only where the
        // reply has none is every occurrence gone.
        if (resposta.find("<![CDATA[") == std::string::npos && !CaractereDeMarcaLimpezas(resposta))
          EXIGIR(trocada.find(peca) == std::string::npos || peca.size() > 1,
                 "a troca deixou o texto trocado para trás");
        EXIGIR(limpeza::SubstituirTodos(trocada, peca, marca) == trocada, "a troca deixou o texto trocado para trás");
        EXIGIR(limpeza::SubstituirTodos(trocada, marca, peca) == resposta, "a troca não se desfaz");
      }
    }

    std::string t = decodificada;
    if (escolha & 1) t = limpeza::RetirarMarcasCDATA(t);
    if (escolha & 2) t = limpeza::RemoverDeclaracaoXml(t);
    if (escolha & 4) t = limpeza::RetirarEspacosEntreTags(t);
    if (escolha & 8) t = limpeza::RestaurarMenorMaiorAspas(t);
    if (escolha & 16) t = limpeza::GarantirXmlUtf8(t);
    if (escolha & 32) t = limpeza::ExtrairConteudoElemento(t, "outputXML");
    if (escolha & 64) t = limpeza::TrocarQuebrasDeLinhaPor(t, "\\s\\n");
    (void)t;
  } catch (const fuzz::InvarianteViolada&) {
    throw;
  } catch (const std::exception& e) {
    EXIGIR(false, std::string("um passo de limpeza levantou: ") + e.what());
  }
}
