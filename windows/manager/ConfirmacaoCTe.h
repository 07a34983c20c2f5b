#pragma once
// The two manifest routines of the CT-e list, run by the send run
// (TEnvioManifesto) for the ticked CT-e: the firm's own confirmation, which
// sends nothing to the tax authority and only records on the central
// server that the CT-e was confirmed, and the service taker's disagreement
// (event 610110), sent through the window's CT-e component to the
// authority of the CT-e's own state.
#include <string>

#include "platform/DateTime.h"
#include "platform/MemTable.h"

namespace gerenciar {

class TEnvioManifesto;

class TConfirmacaoCTe {
 public:
  explicit TConfirmacaoCTe(TEnvioManifesto& envio) : envio_(envio) {}

  // Each answers whether the last central write of the run succeeded.
  bool EventoOperacaoConfirmacaoCTe(platform::TMemTable& lista);
  bool EventoOperacaoDesacordoCTe(platform::TMemTable& lista);

 private:
  // The outcome of a disagreement refused as a duplicate (631): the event
  // is recorded with the authority's registration date.
  void Duplicidade(platform::TMemTable& lista, const std::string& xMotivo);

  TEnvioManifesto& envio_;
};

// The registration date of an event already registered, as a duplicate
// refusal's reason carries it ("... [dhRegEvento:2024-03-05T10:11:12-03:00]"):
// the date (without time of day) of the ten characters after the label,
// found without regard to letter case; 0 when there is none.
platform::TDateTime DataRegistroDuplicidade(const std::string& xMotivo);

}  // namespace gerenciar
