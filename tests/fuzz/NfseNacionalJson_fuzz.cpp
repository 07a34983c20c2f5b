// The replies of the national NFS-e API: the JSON object, its message lists,
// its sequence numbers and the documents carried as Base64 of compressed XML.
// The first byte chooses what the rest is: a whole reply (its "NSU" and the
// documents of its "LoteDFe" read as the distribution reads them), a document
// member's text, or raw bytes that are compressed and read back.
// Invariants:
// - only the reader's own error (EVORuDFeException) is raised;
// - a sequence number read is never negative, and reads the same from its
//   decimal text;
// - a document decoded, compressed again and decoded gives the same bytes;
// - any bytes compressed as a request carries them decode to themselves.
#include <string>

#include "Alvo.h"
#include "dfe/core/Exceptions.h"
#include "nfse/nacional/RespostaJsonNacional.h"

namespace {

using namespace nfse;
using nfse::nacional::TJson;

// Decodes a member's text; checks the round trip of what decodes.
void Documento(std::string_view base64) {
  std::string xml;
  try {
    xml = nacional::DecodificarDocumento(base64);
  } catch (const dfe::EVORuDFeException&) {
    return;
  }
  EXIGIR(nacional::DecodificarDocumento(nacional::CompactarDocumento(xml)) == xml,
         "documento que não volta igual depois de compactado de novo");
}

void Nsu(const TJson& objeto) {
  int64_t nsu = 0;
  try {
    nsu = nacional::LerNSU(objeto, "NSU");
  } catch (const dfe::EVORuDFeException&) {
    return;
  }
  EXIGIR(nsu >= 0, "NSU negativo aceito");
  EXIGIR(nacional::LerNSU(TJson{{"NSU", std::to_string(nsu)}}, "NSU") == nsu, "NSU que não se relê do seu texto");
}

}  // namespace

ALVO_FUZZ(NfseNacionalJson) {
  if (dados.empty()) return;
  const unsigned modo = static_cast<unsigned char>(dados[0]) % 3;
  dados.remove_prefix(1);
  try {
    if (modo == 1) {
      Documento(dados);
      return;
    }
    if (modo == 2) {
      const std::string bytes(dados);
      EXIGIR(nacional::DecodificarDocumento(nacional::CompactarDocumento(bytes)) == bytes,
             "bytes compactados que não voltam iguais");
      return;
    }
    TJson json;
    try {
      json = nacional::LerObjetoJson(std::string(dados));
    } catch (const dfe::EVORuDFeException&) {
      return;
    }
    TNFSeConsultarDFeResponse resposta;
    nacional::LerMensagensJson(json, resposta, "Erros");
    (void)nacional::LerDataHoraJson(json, "DataHoraProcessamento");
    (void)nacional::TextoJson(json, "StatusProcessamento");
    Nsu(json);
    const auto lote = json.find("LoteDFe");
    if (lote == json.end() || !lote->is_array()) return;
    for (const TJson& item : *lote) {
      Nsu(item);
      (void)nacional::TextoJson(item, "ChaveAcesso");
      Documento(nacional::TextoJson(item, "ArquivoXml"));
    }
  } catch (const dfe::EVORuDFeException& e) {
    EXIGIR(modo != 2, std::string("bytes compactados recusados: ") + e.what());
  } catch (const fuzz::InvarianteViolada&) {
    throw;
  } catch (const std::exception& e) {
    EXIGIR(false, std::string("exceção que não é do leitor: ") + e.what());
  }
}
