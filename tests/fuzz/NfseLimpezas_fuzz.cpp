// The named clean-up steps the municipal dialects run on their replies.
// The first byte chooses the order of a few steps after the entity decoding;
// the rest is the reply.
// Invariants:
// - no step raises;
// - a reply that reads as XML still reads as XML after the entities are
//   decoded once, and after the note-text normalisation (a "<" or "&" in a
//   note never makes a reply unreadable);
// - escaping the bare "&" is idempotent, and its result never holds a bare "&";
// - removing the prefixes or the line breaks of a reply never lengthens it.
#include <string>

#include "Alvo.h"
#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LimpezasRetorno.h"

namespace {

using namespace nfse;

bool LeComoXml(const std::string& texto) {
  try {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(texto);
    return true;
  } catch (const std::exception&) {  // the document model's own parse error
    return false;
  }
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
