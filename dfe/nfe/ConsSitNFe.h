#pragma once
// The NF-e protocol consult messages: the request "consSitNFe" (TConsSitNFe)
// and the reader of the reply "retConsSitNFe" (TRetConsSitNFe) with the
// cancellation record of the older layouts and the note's events.
#include <cstdint>
#include <memory>
#include <string>

#include "dfe/core/ProcDFe.h"
#include "dfe/core/pcnConversao.h"
#include "dfe/nfe/RetEventoNFe.h"
#include "platform/DateTime.h"

namespace dfe::nfe {

class TConsSitNFe {
 public:
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string chNFe;
  std::string Versao;

  // One line, no XML declaration, not signed.
  std::string GerarXML() const;
};

struct TRetCancNFe {
  std::string versao;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  platform::TDateTime dhRecbto = 0;
  int32_t cStat = 0;
  int32_t cUF = 0;
  std::string chNFE;
  std::string verAplic;
  std::string nProt;
  std::string xMotivo;
};

struct TRetEventoNFeCollectionItem {
  TRetEventoNFe RetEventoNFe;
};

class TRetEventoNFeCollection : public TColecaoEvento<TRetEventoNFeCollectionItem> {
 public:
  void SetItem(int Index, const TRetEventoNFeCollectionItem& Value);
};

class TRetConsSitNFe {
 public:
  explicit TRetConsSitNFe(const std::string& AVersao);

  std::string XmlRetorno;

  std::string versao;
  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
  std::string verAplic;
  int32_t cStat = 0;
  std::string xMotivo;
  int32_t cUF = 0;
  platform::TDateTime dhRecbto = 0;
  // The same moment in UTC, by the zone written after it; 0 when the reply
  // gives no time.
  platform::TDateTime dhRecbtoUTC = 0;
  std::string chNfe;
  std::string nRec;
  std::string XMLprotNFe;

  TProcDFe& protNFe() { return *FprotNFe; }
  TRetCancNFe& retCancNFe() { return FretCancNFe; }
  TRetEventoNFeCollection& procEventoNFe() { return *FprocEventoNFe; }

  // False for an empty input, an input without root element or any error
  // while reading.
  bool LerXml();

 private:
  std::unique_ptr<TProcDFe> FprotNFe;
  TRetCancNFe FretCancNFe;
  std::unique_ptr<TRetEventoNFeCollection> FprocEventoNFe;
};

}  // namespace dfe::nfe
