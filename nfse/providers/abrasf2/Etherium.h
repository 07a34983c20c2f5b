#pragma once
// Etherium, two independent layouts on the ABRASF 2 messages:
// - 2.03: unprefixed operation elements holding "nfseCabecMsg" and
//   "nfseDadosMsg" (escaped) in a fixed service namespace, the answer under
//   "<operation>Result", the replies' dates written month first (its note
//   reader reads as the ABRASF 2 one); no consult of services provided or
//   taken.
// - 2.04: "ws:<operation>" holding the escaped message in "xml", under the
//   namespace the municipality table gives for the environment (also the
//   SOAP action base, followed by "#"); the batch identifies the issuer in
//   "Prestador" and the range consult always sends its final number.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// 2.03's note reader reads as the ABRASF 2 reader (the month-first dates of
// the dialect's table are those its reply steps read); a date that reading
// refuses, written month first as the service's replies write their dates,
// is read so, so that no note of a reply is lost.
class TNFSeR_Etherium203 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

 protected:
  platform::TDateTime LerDataHoraCancelamento(dfe::TVORuXmlNode* ANode) override;
  platform::TDateTime LerDataHora(dfe::TVORuXmlNode* ANode) override;
  platform::TDateTime LerDataEmissao(dfe::TVORuXmlNode* ANode) override;
  platform::TDateTime LerDataEmissaoRps(dfe::TVORuXmlNode* ANode) override;
  platform::TDateTime LerCompetencia(dfe::TVORuXmlNode* ANode) override;
};
class TNFSeR_Etherium204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Etherium203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TNFSeW_Etherium204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceEtherium203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TVORuNFSeWebserviceEtherium204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderEtherium203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceEtherium203,
                                         TNFSeR_Etherium203, TNFSeW_Etherium203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  void Configuracao() override;
  const TDialetoABRASFv2& Dialeto() const override;
};

class TVORuNFSeProviderEtherium204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceEtherium204,
                                         TNFSeR_Etherium204, TNFSeW_Etherium204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
