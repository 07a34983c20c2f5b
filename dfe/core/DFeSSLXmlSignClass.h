#pragma once
// Base of the XML signing strategies of TDFeSSL.
#include <string>
#include <string_view>

#include "dfe/core/DFeSSLTypes.h"

namespace dfe {

class TDFeSSL;

class TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLXmlSignClass();
  TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
  TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

  virtual const char* ClassName() const { return "TDFeSSLXmlSignClass"; }

  virtual std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                              const std::string& infElement, const std::string& SignatureNode,
                              const std::string& SelectionNamespaces, const std::string& IdSignature,
                              const std::string& IdAttr, const std::string& IdSignatureValue);
  virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                       std::string& MsgErro);
  virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                   const std::string& infElement, const std::string& SignatureNode,
                                   const std::string& SelectionNamespaces,
                                   const std::string& IdSignature, const std::string& IdAttr);

  // The digest named by the SignatureMethod of a signed XML.
  TSSLDgst ObterAlgoritmoAssinatura(const std::string& ConteudoXML) const;
  // The digest of a SignatureMethod's Algorithm identifier, with the same
  // names and failures as ObterAlgoritmoAssinatura.
  static TSSLDgst AlgoritmoDoMetodoAssinatura(std::string_view Algorithm);

 protected:
  TDFeSSL& FpDFeSSL;
};

}  // namespace dfe
