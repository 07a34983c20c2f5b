#pragma once
// TRetEventoCTe: reads one XML document of the CT-e event family: the reply
// of the CT-e event reception service ("retEventoCTe": the result of one
// event) and the stored documents "procEventoCTe" (an event with its
// result) and "eventoCTe" or "evento" (one signed event).
//
// There is no batch element on the CT-e side: tpAmb, cStat and xMotivo take
// the values of each result read, so after a read they hold the last one's.
#include <cstdint>
#include <string>

#include "dfe/core/pcnSignature.h"
#include "dfe/cte/InfEventoCTe.h"

namespace dfe::cte {

struct TRetInfeventoCollectionItem {
  TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TColecaoEvento<TRetInfeventoCollectionItem>;

class TRetEventoCTe {
 public:
  int64_t idLote = 0;      // never filled on the CT-e side
  std::string versao;      // from a procEventoCTe root only
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;    // never filled on the CT-e side
  int32_t cStat = 0;
  int32_t cOrgao = 0;      // never filled on the CT-e side
  std::string xMotivo;
  TRetInfEventoCollection retEvento;
  TInfEvento InfEvento;
  TSignature signature;
  // A copy of the document kept by a caller; never read or filled here.
  std::string XML;
  // The document to read.
  std::string XmlRetorno;

  // Reads XmlRetorno (results are appended, never removed). False for an
  // empty text, a text that is no XML and a procEventoCTe without its event;
  // what was read before a failure stays. Never throws.
  bool LerXml();
};

}  // namespace dfe::cte
