#pragma once
// Text utilities of the DF-e messages: the XML-DSig signature template, the
// reference attribute of the signed element, and small searches in XML text.
#include <string>
#include <string_view>

#include "dfe/core/DFeSSLTypes.h"

namespace dfe::util {

// The signature template, one line: Signature (with `idSignature` written
// as given inside its start tag), SignedInfo with Canonical XML 1.0, the
// signature and digest methods of `digest` (SHA-256 and SHA-512 have their
// own identifiers, every other digest uses SHA-1), the enveloped-signature
// and C14N transforms, an empty DigestValue, SignatureValue (with
// `idSignatureValue` inside its start tag) and KeyInfo, holding an empty
// X509Certificate when `comCertificado`. An empty URI gives URI="".
std::string MontarTemplateAssinatura(std::string_view uri, bool comCertificado, std::string_view idSignature,
                                     TSSLDgst digest, std::string_view idSignatureValue);

// The value of the first attribute `idAttr` ("Id" when empty) written after
// the first "<" + docElement (from the start when docElement is empty), in
// double or single quotes. Empty when docElement or the attribute is not
// there. Throws EVORuDFeException when the value's opening or closing quote
// is missing.
std::string ObterURI(std::string_view xml, std::string_view docElement, std::string_view idAttr = {});

// True when the text holds "<signature" in any letter case.
bool XmlEstaAssinado(std::string_view xml);

// The first element `tag` of the text with its tags: from the first "<" +
// tag through the first end tag after it; empty when either is missing.
std::string ElementoXml(std::string_view xml, std::string_view tag);

// The element `tag` cut out of the text with its namespace declaration, the
// text's XML declaration in front; empty when the element is not there.
std::string ExtrairGrupoXml(std::string_view xml, std::string_view tag, std::string_view nameSpaceURI);

// Base64 of the SHA-1 digest of CSRT + key (as Windows-1252 bytes).
std::string CalcularHashCSRT(std::string_view csrt, std::string_view chave);

}  // namespace dfe::util
