/*
 * Implements the shared reading run. The text is first normalized; the parsed document lives only
 * for this call. The note-or-RPS choice comes from MarcaNFSe over the normalized text, is stored
 * on the note, and picks which of the two layout readers receives the start element.
 */
#include "nfse/providers/proprios/LeitorProprio.h"

#include <memory>

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "platform/Text.h"

namespace nfse {

bool TNFSeRProprio::LerXml() {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  LerParamsTabIni(true);
  SetArquivo(NormatizarXml(Arquivo()));
  // The document lives for this reading only, whatever ends it.
  struct TLiberar {
    std::unique_ptr<dfe::TVORuXmlDocument>& documento;
    ~TLiberar() { documento.reset(); }
  } liberar{FDocument};
  FDocument = std::make_unique<dfe::TVORuXmlDocument>();
  FDocument->LoadFromXml(Arquivo());
  // Searched in the normalized text, so the marker must survive NormatizarXml.
  tpXML = Arquivo().find(MarcaNFSe()) != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  const dfe::TVORuXmlNode* raiz = FDocument->Root();
  const dfe::TVORuXmlNode* inicio = raiz ? ElementoInicial(raiz) : nullptr;
  if (!inicio) throw dfe::EVORuDFeException("Arquivo xml vazio.");
  NFSe().tpXML = tpXML;
  return tpXML == TtpXML::txmlNFSe ? LerXmlNfse(inicio) : LerXmlRps(inicio);
}

std::string TNFSeRProprio::ComQuebras(std::string_view ATexto) const {
  // With no marker configured, the text is returned unchanged. With ";" as the marker, "a;b"
  // becomes "a\r\nb".
  return FpQuebradeLinha.empty() ? std::string(ATexto) : platform::ReplaceAll(ATexto, FpQuebradeLinha, "\r\n");
}

}  // namespace nfse
