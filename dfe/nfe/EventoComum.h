#pragma once
// What the NF-e and CT-e event sending share: the check of the number of
// events in a batch, the sequence and environment every event is sent with,
// the lookup in a table of event types and of a service's schema file, and
// the log text of an event reply.
#include <string>
#include <string_view>

#include "dfe/core/VORuDFe.h"
#include "dfe/core/pcnConversao.h"
#include "platform/DateTime.h"

namespace dfe {

// Raises through the component (logged "ERRO: ..." and thrown as
// EVORuDFeException) for an empty batch or one of more than 20 events.
void ConferirQuantidadeEventos(TVORuDFe& componente, int quantidade);

// An event without sequence number goes as the first of its kind; every
// event goes in the component's environment, whatever the caller set.
template <typename TColecao>
void PrepararEventosDoLote(TColecao& eventos, TpcnTipoAmbiente ambiente) {
  for (int i = 0; i < eventos.Count(); ++i) {
    auto& ev = eventos.Items(i).InfEvento;
    if (ev.nSeqEvento == 0) ev.nSeqEvento = 1;
    ev.tpAmb = ambiente;
  }
}

// The row of an event type in a table of event types (rows with the field
// `tipo`); null when the type has no row.
template <typename TTabela, typename TTipo>
const typename TTabela::value_type* LinhaDoTipoEvento(const TTabela& tabela, TTipo tipo) {
  for (const auto& linha : tabela)
    if (linha.tipo == tipo) return &linha;
  return nullptr;
}

// The schema file of a service in the component's schema folder: the file
// of the exact version, else of the highest version not above it; empty
// when there is none or the service has no schema.
std::string LocalizarSchemaDoServico(TVORuDFe& componente, std::string_view NomeServico, double VersaoServico);

// The log text of an event reply: layout version, environment, application
// version, status code and text, and, when the reply holds a result, the
// registration time of the first one. For any event reply reader with the
// fields versao, tpAmb, verAplic, cStat, xMotivo and the list retEvento.
template <typename TRetEvento>
std::string MontarMsgLogEvento(const TRetEvento& r) {
  std::string log = "Versão Layout: " + r.versao + " \r\nAmbiente: " + TipoAmbienteToTexto(r.tpAmb) +
                    " \r\nVersão Aplicativo: " + r.verAplic + " \r\nStatus Código: " + std::to_string(r.cStat) +
                    " \r\nStatus Descrição: " + r.xMotivo + " \r\n";
  if (r.retEvento.Count() > 0) {
    const platform::TDateTime dh = r.retEvento.Items(0).RetInfEvento.dhRegEvento;
    log += "Recebimento: " + (dh == 0 ? std::string() : platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", dh)) +
           " \r\n";
  }
  return log;
}

}  // namespace dfe
