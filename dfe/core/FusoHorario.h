#pragma once
// The UTC offset written after the date-times of the fiscal messages, for a
// state and a moment, as the process-wide time-zone setting (TimeZoneConf.h)
// says: tzSistema the computer's own offset at that moment, tzPCN the fiscal
// zone of the state (table below), tzManual the configured offset text.
#include <span>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace dfe {

// The time zone of a state: its zone name and its offset from UTC in
// minutes. Brazil keeps no daylight saving time (abolished in 2019), so each
// zone has one offset all year.
struct TFusoHorarioUF {
  std::string_view UF;
  std::string_view Zona;
  int OffsetMinutos;
};
// The 27 states.
std::span<const TFusoHorarioUF> TabelaFusoHorarioUF();

// The offset text ("-03:00") for the state's abbreviation at that local
// moment. With tzPCN a text outside the table gets Brasília's offset; with
// tzManual an empty setting falls back to the computer's offset.
std::string GetUTC(std::string_view UF, platform::TDateTime DataHora);
// The same for an IBGE state code; the national codes 90 and 91 count as
// the Federal District.
std::string GetUTCPorCodigoUF(int CodigoUF, platform::TDateTime DataHora);

// A date-time of the layouts as the moment in UTC: the zone written after it,
// Brasília's (-03:00) when none is; 0 for a text that is no date-time.
platform::TDateTime MomentoUTC(std::string_view texto);

}  // namespace dfe
