#pragma once
// The XML signing strategy of TDFeSSL over libxml2: puts an enveloped
// XML-DSig signature (Canonical XML 1.0 without comments, digest and RSA
// signature computed by the facade with the company certificate) into a
// message, checks the signature of a signed document and validates a
// document against an XSD file.
//
// Documents given to it come from outside: they are parsed without loading
// any external DTD or entity and without reaching the network.
#include <string>

#include "dfe/core/DFeSSLXmlSignClass.h"

namespace dfe {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL);

  const char* ClassName() const override { return "TDFeSSLXmlSignLibXml2"; }

  // The text with a signature of the element infElement (referenced by its
  // IdAttr attribute, "Id" when empty, in either quote) appended as the last
  // child of docElement (the root when empty). A signature already there is
  // replaced. The digest is of the element the reference's URI names.
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode,
                      const std::string& SelectionNamespaces, const std::string& IdSignature,
                      const std::string& IdAttr, const std::string& IdSignatureValue) override;
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
               std::string& MsgErro) override;
  // True when every XML-DSig signature of the document checks out (each
  // reference resolved by its URI to the one element with that identifier,
  // its digest equal to DigestValue, SignedInfo matching SignatureValue) and
  // one of them covers the element infElement. False with the reason in
  // MsgErro; a document where two elements share an identifier is refused.
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement, const std::string& SignatureNode,
                           const std::string& SelectionNamespaces, const std::string& IdSignature,
                           const std::string& IdAttr) override;

  // The signature is always found as "Signature" in the XML-DSig namespace,
  // whatever the caller names.
  virtual void AjustarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces);

 private:
  void Inicializar();
  bool FLibXml2Inicializada = false;
};

}  // namespace dfe
