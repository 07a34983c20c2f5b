/*
 * Holds the four texts of an XML-DSig Signature and writes them as one element through the
 * record's own writer. Clear and Assign change only the texts, so the writer's settings and its
 * alert list survive both. GerarXML writes a fixed layout: SignedInfo with the canonicalization
 * method, the RSA-SHA1 signature method and one Reference, which holds the enveloped and
 * canonicalization transforms and the SHA-1 digest. SignatureValue then follows, and KeyInfo
 * closes the element with the certificate.
 */
#include "dfe/core/pcnSignature.h"

namespace dfe {

void TSignature::Clear() {
  FURI.clear();
  FDigestValue.clear();
  FSignatureValue.clear();
  FX509Certificate.clear();
}

void TSignature::Assign(const TSignature& Source) {
  // Assigning a signature to itself returns at once, with nothing copied.
  if (&Source == this) return;
  FURI = Source.FURI;
  FDigestValue = Source.FDigestValue;
  FSignatureValue = Source.FSignatureValue;
  FX509Certificate = Source.FX509Certificate;
}

bool TSignature::GerarXML() {
  using TC = TpcnTipoCampo;
  const std::string algoritmo = " Algorithm=\"";
  const std::string c14n = std::string(kAlgoritmoC14N);

  FGerador.ArquivoFormatoXML.clear();
  FGerador.Opcoes.TagVaziaNoFormatoResumido = false;
  // Self-closed elements and the closings that follow them move the
  // indentation back, so that the written levels stay balanced.
  FGerador.SetIgnorarTagIdentacao("|Reference URI|SignatureMethod|Transform" + algoritmo + c14n +
                                  "|/Transforms|/Reference|");

  // Each wGrupo opens a group, and a matching "/name" call closes it; the calls must stay paired
  // in this order or the element is left unbalanced.
  FGerador.wGrupo("Signature xmlns=\"" + std::string(kXmlDsigNamespace) + "\"", "XS01");
  FGerador.wGrupo("SignedInfo", "XS02");
  // A trailing "/" in the group text writes a self-closed element with no matching close call, as
  // with the two Transform elements.
  FGerador.wGrupo("CanonicalizationMethod" + algoritmo + c14n + "\"/", "XS03");
  FGerador.wGrupo("SignatureMethod" + algoritmo + std::string(kAlgoritmoRsaSha1) + "\"/", "XS05");
  FGerador.wGrupo("Reference URI=\"" + FURI + "\"", "XS07");
  FGerador.wGrupo("Transforms", "XS10");
  FGerador.wGrupo("Transform" + algoritmo + std::string(kAlgoritmoEnveloped) + "\"/", "SX12");
  FGerador.wGrupo("Transform" + algoritmo + c14n + "\"/", "SX12");
  FGerador.wGrupo("/Transforms");
  FGerador.wGrupo("DigestMethod" + algoritmo + std::string(kAlgoritmoSha1) + "\"/", "XS15");
  // Each value is allowed 0 to 999 characters and one occurrence; a longer value is still written
  // and only adds an alert, which makes GerarXML answer false.
  FGerador.wCampo(TC::tcStr, "XS17", "DigestValue", 0, 999, 1, FDigestValue, "Digest Value", false);
  FGerador.wGrupo("/Reference");
  FGerador.wGrupo("/SignedInfo");
  FGerador.wCampo(TC::tcStr, "XS18", "SignatureValue", 0, 999, 1, FSignatureValue, "Signature Value", false);
  FGerador.wGrupo("KeyInfo", "XS19");
  FGerador.wGrupo("X509Data", "XS20");
  FGerador.wCampo(TC::tcStr, "XS21", "X509Certificate", 0, 999, 1, FX509Certificate, "X509 Certificate", false);
  FGerador.wGrupo("/X509Data");
  FGerador.wGrupo("/KeyInfo");
  FGerador.wGrupo("/Signature");

  return FGerador.ListaDeAlertas.empty();
}

}  // namespace dfe
