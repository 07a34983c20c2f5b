#pragma once
// TNFeEnvEvento: sends a batch of NF-e events to the event reception
// service ("RecepcaoEvento") and reads the result. Each event is signed on
// its own, the message and each event detail are validated against the
// schema folder before anything is sent, and after a processed batch (128)
// every event receives the result whose key matches its own; an accepted
// event also gets its processed document (procEventoNFe), saved when the
// file settings ask for it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dfe/nfe/EventoNFe.h"
#include "dfe/nfe/NFeWebService.h"
#include "dfe/nfe/RetEventoNFe.h"

namespace dfe::nfe {

class TNFeEnvEvento : public TNFeWebService {
 public:
  // The batch is the component's; it is not owned.
  TNFeEnvEvento(TVORuDFe& AOwner, TEventoNFe& AEvento);

  void Clear() override;

  int64_t idLote = 0;
  int32_t cStat() const { return FcStat; }
  const std::string& xMotivo() const { return FxMotivo; }
  TpcnTipoAmbiente TpAmb() const { return FTpAmb; }
  TRetEventoNFe& EventoRetorno() { return *FEventoRetorno; }

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string ObterPrefixoArquivo() override;

 private:
  // The result of the event: the one of its key, type and sequence; else
  // the first of its key (a reply that omits type or sequence); -1 when the
  // reply has none for its key. Several events of one key in a batch thus
  // each keep their own result.
  int IndiceDoResultado(const TInfEvento& evento) const;
  // The processed document of sent event i with the service's result (its
  // infEvento element as read).
  std::string MontarProcEvento(int i, const std::string& infEventoLido);

  TEventoNFe& FEvento;
  int32_t FcStat = 0;
  std::string FxMotivo;
  TpcnTipoAmbiente FTpAmb = TpcnTipoAmbiente::taHomologacao;
  std::unique_ptr<TRetEventoNFe> FEventoRetorno;
  // Each event as signed in the message, in batch order.
  std::vector<std::string> FEventosAssinados;
};

}  // namespace dfe::nfe
