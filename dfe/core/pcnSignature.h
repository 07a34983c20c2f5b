#pragma once
// The data of one XML-DSig Signature element of a fiscal message: the signed
// reference, the digest, the signature value and the signer's certificate.
// Signing itself happens on the finished XML (the signer); this record only
// carries the values and can write them as a Signature element.
#include <string>
#include <string_view>

#include "dfe/core/pcnGerador.h"

namespace dfe {

// Algorithm identifiers written in every Signature element. The tax services
// expect RSA with SHA-1 and SHA-1 digests, whatever digest a signer may offer.
inline constexpr std::string_view kXmlDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr std::string_view kAlgoritmoC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr std::string_view kAlgoritmoRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr std::string_view kAlgoritmoEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
inline constexpr std::string_view kAlgoritmoSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";

class TSignature {
 public:
  TSignature() = default;
  // Copies the four texts; the copy gets a writer of its own.
  TSignature(const TSignature& outra) { Assign(outra); }
  TSignature& operator=(const TSignature& outra) {
    Assign(outra);
    return *this;
  }

  // The writer used by GerarXML.
  TGerador& Gerador() { return FGerador; }
  const TGerador& Gerador() const { return FGerador; }

  // The Reference URI as it stands in the XML ("#NFe3524...").
  const std::string& URI() const { return FURI; }
  void SetURI(std::string v) { FURI = std::move(v); }
  // Base64 texts.
  const std::string& DigestValue() const { return FDigestValue; }
  void SetDigestValue(std::string v) { FDigestValue = std::move(v); }
  const std::string& SignatureValue() const { return FSignatureValue; }
  void SetSignatureValue(std::string v) { FSignatureValue = std::move(v); }
  const std::string& X509Certificate() const { return FX509Certificate; }
  void SetX509Certificate(std::string v) { FX509Certificate = std::move(v); }

  // Empties the four texts.
  void Clear();
  // Copies the four texts of another signature; the writer stays as it is.
  void Assign(const TSignature& Source);

  // Writes the Signature element into Gerador().ArquivoFormatoXML (emptied
  // first) and answers whether the writer's alert list is empty. Alerts of an
  // earlier call still count: the list is not emptied here. A value longer
  // than 999 characters (a real certificate) is written in full and recorded
  // as an alert.
  bool GerarXML();

 private:
  TGerador FGerador;
  std::string FURI;
  std::string FDigestValue;
  std::string FSignatureValue;
  std::string FX509Certificate;
};

}  // namespace dfe
