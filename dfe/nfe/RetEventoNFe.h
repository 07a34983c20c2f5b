#pragma once
// TRetEventoNFe: reads one XML document of the NF-e event family: the reply
// of the event reception service ("retEnvEvento": the batch result and one
// result per event) and the stored documents "procEventoNFe" (an event with
// its result), "envEvento" (a sent batch) and "evento" (one signed event).
#include <cstdint>
#include <string>

#include "dfe/core/pcnSignature.h"
#include "dfe/nfe/InfEvento.h"

namespace dfe::nfe {

struct TRetInfEventoCollectionItem {
  TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TColecaoEvento<TRetInfEventoCollectionItem>;

class TRetEventoNFe {
 public:
  int64_t idLote = 0;
  std::string versao;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int32_t cStat = 0;
  int32_t cOrgao = 0;
  std::string xMotivo;
  TRetInfEventoCollection retEvento;
  TInfEvento InfEvento;
  TSignature signature;
  // A copy of the document kept by a caller; never read or filled here.
  std::string XML;
  // The document to read.
  std::string XmlRetorno;

  // Reads XmlRetorno into the properties (items are appended, never
  // removed). False for an empty text, a text that is no XML and a read that
  // fails (a procEventoNFe or envEvento without evento, a Signature without
  // SignedInfo/Reference or KeyInfo/X509Data); what was read before a
  // failure stays. Never throws.
  bool LerXml();
};

}  // namespace dfe::nfe
