#pragma once
// TCTeEnvEvento: one call of the CT-e event reception service. It writes
// the event of the component's batch (TEventoCTe), signs and validates it,
// sends it in the CT-e envelope ("soap" prefix for Mato Grosso, "soap12"
// elsewhere, no SOAP header), reads the reply into EventoRetorno and, for
// an accepted event, builds its "procEventoCTe" document and saves it when
// the file settings ask for it.
//
// The service sends one event per call: a batch with more than one event is
// refused before anything is written or sent (only one eventoCTe fits in a
// message, so the others would never reach the authority).
#include <cstdint>
#include <memory>
#include <string>

#include "dfe/cte/CTeWebService.h"
#include "dfe/cte/EventoCTe.h"
#include "dfe/cte/RetEventoCTe.h"

namespace dfe::cte {

// The message of a refused batch of more than one event.
std::string MsgLoteComVariosEventosCTe(int quantidade);

class TCTeEnvEvento : public TCTeWebService {
 public:
  // AEvento is the component's batch; it is not owned.
  TCTeEnvEvento(TVORuDFe& AOwner, TEventoCTe& AEvento);
  ~TCTeEnvEvento() override;

  void Clear() override;

  // Batch number; also the prefix of the request and reply files.
  int64_t idLote = 0;

  // The status of the last reply (134, 135 and 136 count as success).
  int32_t cStat() const { return FcStat; }
  const std::string& xMotivo() const { return FxMotivo; }
  TpcnTipoAmbiente TpAmb() const { return FTpAmb; }
  TRetEventoCTe& EventoRetorno() { return *FEventoRetorno; }

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  void MontarEnvelopeSoap() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string ObterPrefixoArquivo() override;

 private:
  // Refuses an empty batch and a batch of several events.
  void ConferirLote();
  // The accepted event's processed document (without XML declaration).
  std::string MontarProcEvento(const TRetInfEvento& resultado);

  TEventoCTe& FEvento;
  std::unique_ptr<TRetEventoCTe> FEventoRetorno;
  int32_t FcStat = 0;
  std::string FxMotivo;
  TpcnTipoAmbiente FTpAmb = TpcnTipoAmbiente::taHomologacao;
};

}  // namespace dfe::cte
