/*
 * Runs the fixed reading of an own-layout XML: checks and normalises the text, parses it into
 * FDocument, sets the document kind on both the reader and the note, then hands the start element
 * to the layout's note or RPS reading. It also fills an address's municipality from its code.
 */
#include "nfse/providers/ferramentas/LeitorProprio.h"

#include <memory>

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Text.h"

#include <charconv>

namespace nfse {

bool TLeitorProprioNFSe::LerXml() {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  LerParamsTabIni(true);
  // Arquivo is replaced by the normalised text, so the kind test and the parse below both see that
  // text.
  SetArquivo(NormatizarXml(TextoDoDocumento(Arquivo())));
  // The document lives for this reading only, whatever ends it.
  struct TLiberar {
    std::unique_ptr<dfe::TVORuXmlDocument>& documento;
    ~TLiberar() { documento.reset(); }
  } liberar{FDocument};
  // Created only after the guard exists, so a throw from LoadFromXml still frees it.
  FDocument = std::make_unique<dfe::TVORuXmlDocument>();
  FDocument->LoadFromXml(Arquivo());
  tpXML = TipoDoDocumento(Arquivo());
  NFSe().tpXML = tpXML;
  const dfe::TVORuXmlNode* raiz = FDocument->Root();
  const dfe::TVORuXmlNode* inicio = raiz ? ElementoInicial(raiz) : nullptr;
  if (!inicio) throw dfe::EVORuDFeException("Arquivo xml vazio.");
  return tpXML == TtpXML::txmlNFSe ? LerXmlNfse(inicio) : LerXmlRps(inicio);
}

TtpXML TLeitorProprioNFSe::TipoDoDocumento(const std::string& AXml) const {
  return AXml.find(MarcaNFSe()) != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

void TLeitorProprioNFSe::BuscarMunicipio(TEndereco& AEndereco) {
  int codigo = 0;
  const std::string digitos = platform::Trim(AEndereco.CodigoMunicipio);
  const auto [fim, erro] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), codigo);
  // Only an all-digit text counts: " 3550308 " gives 3550308, while "35A" or an empty text gives
  // 0.
  if (erro != std::errc() || fim != digitos.data() + digitos.size()) codigo = 0;
  std::string uf;
  AEndereco.xMunicipio = ObterNomeMunicipioUF(codigo, uf);
  if (AEndereco.UF.empty()) AEndereco.UF = uf;
}

}  // namespace nfse
