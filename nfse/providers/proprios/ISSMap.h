#pragma once
// ISSMap: plain HTTP without SOAP. The operation and its keys travel in the
// address's path (the city's number in the ISSMap system, the company's
// CNPJ, the RPS number), appended to the municipality's address; the bodies
// sent (the RPS, a cancellation letter) are XML, and every reply is a small
// XML whose "codigo" carries a return code of the provider's own table. The
// program's consults of notes do not exist for it.
#include <memory>
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/ISSMapLerXml.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"

namespace nfse {

// The RPS writer of the issue path (the layout's RPS is not written by this
// system).
class TNFSeW_ISSMap : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

// A value of the cancellation letter: AES-128 (ECB, PKCS#7) under the
// letter's key (the issuer's access key, the "Key" the service names), in
// Base64; an empty value stays empty.
std::string CifrarValorISSMap(const std::string& AValor, const std::string& AChave);

// The client of the plain posts (the web table's paths and bodies).
class TVORuNFSeWebserviceISSMap : public TVORuNFSeWebserviceNoSoap {
 public:
  using TVORuNFSeWebserviceNoSoap::TVORuNFSeWebserviceNoSoap;
};

class TVORuNFSeProviderISSMap
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceISSMap, TNFSeR_ISSMap,
                                         TNFSeW_ISSMap> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The text of a return code; "Código de erro não catalogado" for any
  // other.
  static std::string ObterDescricaoErro(int ACodigo);
  // The reply's "codigo" and its text: an error row, or, for code 100
  // ("Processo concluído com sucesso"), an alert.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override;
  // "<rps>" and the content of the RPS's first "rps" element.
  std::string AjustarTagRps(const std::string& AXml) override;
  // The RPS ("X002", "X003") posted to "/novo/enviar/" (production) or
  // "/teste/enviar/" and the city number.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // GET "/consulta/<city>/<CNPJ>/<taker>/<RPS>" ("X102", "X127").
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // "/QRCode/<city>/<CNPJ>/<RPS>" ("X102"); the service's client has no
  // operation for it.
  void PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  // The letter with the values ciphered ("X102", "X127", "X110").
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

 private:
  // The reply steps' reading: "X201", the code, "X999" for a reply that is
  // no XML.
  void LerRetorno(TNFSeWebserviceResponse& Response);

  std::string FpCodigoCidade;
};

}  // namespace nfse
