#pragma once
// SimplISS (layouts 1.00 and 2.03).
//
// 1.00: ABRASF 1.00 under the provider's own namespace with the prefix
// "nfse" on every element, sent as XML inside operations of the service
// contract "INfseService" followed by the issuer's web-service user and
// password ("sis:pParam"); the message's root moves into the service's
// namespace ("sis:") after the validation. No client certificate, nothing
// signed.
//
// 2.03: ABRASF 2.03 through the ABRASF service binding of the contract
// "INfseService" (header and message escaped in "nfseCabecMsg" /
// "nfseDadosMsg"); no synchronous batch; a cancellation read from
// "DataHoraCancelamento"; a note's "OutrasInformacoes" also read from its
// service.
//
// Both layouts give the special tax regimes the texts of the provider's
// own table.
#include <string>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The special tax regimes of the provider's table (codes "1" to "12").
template <class TProvedorBase>
class TRegimesSimplISS : public TProvedorBase {
 public:
  using TProvedorBase::TProvedorBase;

  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const override;
};

class TNFSeR_SimplISS : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
// The layout lists the service's items ("ItensServico": description,
// quantity, unit value, taxable) after its municipality, at least one.
class TNFSeW_SimplISS : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

 protected:
  std::string ItensDoServico(const TNFSe& ANFSe, const std::string& ATipos) const override;
};
class TVORuNFSeWebserviceSimplISS : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

// Also reads "Servico"/"OutrasInformacoes" while the note has none.
class TNFSeR_SimplISS203 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

 protected:
  void LerServico(dfe::TVORuXmlNode* ANode) override;
};
class TNFSeW_SimplISS203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSimplISS203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSimplISS
    : public TVORuNFSeProviderComClasses<TRegimesSimplISS<TVORuNFSeProviderDialetoABRASFv1>,
                                         TVORuNFSeWebserviceSimplISS, TNFSeR_SimplISS, TNFSeW_SimplISS> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The host of the provider's namespaces.
  static constexpr const char* kHostSimplISS = "http://www.sistema.com.br";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // After the validation the message's root is written "sis:<root>".
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

class TVORuNFSeProviderSimplISS203
    : public TVORuNFSeProviderComClasses<TRegimesSimplISS<TVORuNFSeProviderDialetoABRASFv2>,
                                         TVORuNFSeWebserviceSimplISS203, TNFSeR_SimplISS203, TNFSeW_SimplISS203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // "Confirmacao"/"DataHoraCancelamento" of "NfseCancelamento".
  void LerCancelamento(dfe::TVORuXmlNode* ANode, TNFSeWebserviceResponse& Response) override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The RPS goes into the batch as it is written.
  std::string AjustarTagRps(const std::string& AXml) override { return AXml; }
};

}  // namespace nfse
