#pragma once
// VersaTecnologia (layouts 2.00, 2.01 and 2.02): the standard ABRASF 2
// operations as "ns1:<operation>Request" with the header and the message
// escaped, the "ns1" namespace and the SOAP action built from the
// municipality's service host ("URLProducao" / "URLHomologacao"); no client
// certificate. 2.01 and 2.02 write their messages in the municipality's XML
// namespace, validate them against the municipality's schema and send them
// in its service namespace; 2.01 builds its cancellation request itself.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_VersaTecnologia200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeR_VersaTecnologia201 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeR_VersaTecnologia202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_VersaTecnologia200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TNFSeW_VersaTecnologia201 : public TNFSeW_VersaTecnologia200 {
 public:
  using TNFSeW_VersaTecnologia200::TNFSeW_VersaTecnologia200;
};
class TNFSeW_VersaTecnologia202 : public TNFSeW_VersaTecnologia200 {
 public:
  using TNFSeW_VersaTecnologia200::TNFSeW_VersaTecnologia200;
};
// The service of all three versions.
class TVORuNFSeWebserviceVersaTecnologia200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
  // The host parameter of the environment followed by "/webservice" (2.01)
  // or "/webservices/2.02".
  std::string URL() const;
  // xmlns:ns1="http://<URL>/nfse.wsdl".
  std::string NameSpace() const;
  // "http://<URL>/servicos#".
  std::string SoapAction() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
  // "URLProducao" or "URLHomologacao" while the table leaves it empty: the
  // namespace and the SOAP action are built of it.
  std::vector<std::string> ParametrosAusentes() const override;

 private:
  // The name of the host parameter of the environment in use and its value.
  std::string ParametroDoHost() const;
  std::string Host() const;
};

class TVORuNFSeProviderVersaTecnologia200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceVersaTecnologia200, TNFSeR_VersaTecnologia200, TNFSeW_VersaTecnologia200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // "1" taker, "2" provider; the empty code none.
  std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) const override;
  TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, std::string_view s) const override;
  std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) const override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // After the validation (whatever its outcome) the message's root moves
  // from the municipality's XML namespace to its service namespace.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

// 2.01 and 2.02: the municipality's namespaces, schema and header.
template <class TLeitor, class TGerador>
class TProvedorVersaTecnologiaMunicipal
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderVersaTecnologia200, TVORuNFSeWebserviceVersaTecnologia200, TLeitor, TGerador> {
 public:
  using TVORuNFSeProviderComClasses<TVORuNFSeProviderVersaTecnologia200, TVORuNFSeWebserviceVersaTecnologia200, TLeitor,
                                    TGerador>::TVORuNFSeProviderComClasses;
  // The version's folder followed by the municipality's IBGE code.
  std::string GetSchemaPath() override;

 protected:
  void Configuracao() override;
};

class TVORuNFSeProviderVersaTecnologia201
    : public TProvedorVersaTecnologiaMunicipal<TNFSeR_VersaTecnologia201, TNFSeW_VersaTecnologia201> {
 public:
  using TProvedorVersaTecnologiaMunicipal::TProvedorVersaTecnologiaMunicipal;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The municipality of the configuration, no second namespace.
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
};

class TVORuNFSeProviderVersaTecnologia202
    : public TProvedorVersaTecnologiaMunicipal<TNFSeR_VersaTecnologia202, TNFSeW_VersaTecnologia202> {
 public:
  using TProvedorVersaTecnologiaMunicipal::TProvedorVersaTecnologiaMunicipal;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
