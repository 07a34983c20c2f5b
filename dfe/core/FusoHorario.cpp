/*
 * Works out the UTC offset text for a state and a moment, and turns a layout date-time into UTC.
 * GetUTC reads a copy of the global time-zone setting and picks the source: the fixed state table
 * through OffsetDaUF, the configured text, or the computer's offset at DataHora. GetUTCPorCodigoUF
 * maps an IBGE code onto GetUTC. MomentoUTC parses an ISO 8601 text and shifts it by its own
 * offset, or by Brasília's when it has none.
 */
#include "dfe/core/FusoHorario.h"

#include <array>

#include "dfe/core/TimeZoneConf.h"
#include "dfe/core/pcnConversao.h"
#include "platform/Text.h"

namespace dfe {

namespace {

// Brasília's offset in minutes (-03:00), used for abbreviations missing from the table and for
// date-times written without a zone.
constexpr int kBrasilia = -180;

constexpr std::array<TFusoHorarioUF, 27> kFusos{{
    {"AC", "America/Rio_Branco", -300},  {"AL", "America/Maceio", -180},
    {"AP", "America/Belem", -180},       {"AM", "America/Manaus", -240},
    {"BA", "America/Bahia", -180},       {"CE", "America/Fortaleza", -180},
    {"DF", "America/Sao_Paulo", -180},   {"ES", "America/Sao_Paulo", -180},
    {"GO", "America/Sao_Paulo", -180},   {"MA", "America/Fortaleza", -180},
    {"MT", "America/Cuiaba", -240},      {"MS", "America/Campo_Grande", -240},
    {"MG", "America/Sao_Paulo", -180},   {"PA", "America/Belem", -180},
    {"PB", "America/Fortaleza", -180},   {"PR", "America/Sao_Paulo", -180},
    {"PE", "America/Recife", -180},      {"PI", "America/Fortaleza", -180},
    {"RJ", "America/Sao_Paulo", -180},   {"RN", "America/Fortaleza", -180},
    {"RS", "America/Sao_Paulo", -180},   {"RO", "America/Porto_Velho", -240},
    {"RR", "America/Boa_Vista", -240},   {"SC", "America/Sao_Paulo", -180},
    {"SP", "America/Sao_Paulo", -180},   {"SE", "America/Maceio", -180},
    {"TO", "America/Araguaina", -180},
}};

int OffsetDaUF(std::string_view UF) {
  // Abbreviations match ignoring letter case, so "sp" finds the same -180 as "SP".
  for (const auto& f : kFusos)
    if (MesmoTextoSemCaixa(f.UF, UF)) return f.OffsetMinutos;
  return kBrasilia;
}

}  // namespace

std::span<const TFusoHorarioUF> TabelaFusoHorarioUF() { return kFusos; }

std::string GetUTC(std::string_view UF, platform::TDateTime DataHora) {
  const TTimeZoneConf conf = TimeZoneConfGlobal();
  switch (conf.ModoDeteccao()) {
    case TTimeZoneModoDeteccao::tzPCN:
      return platform::UtcOffsetText(OffsetDaUF(UF));
    case TTimeZoneModoDeteccao::tzManual:
      if (!conf.TimeZone().empty()) return conf.TimeZone();
      break;
    case TTimeZoneModoDeteccao::tzSistema:
      break;
  }
  // tzSistema and an empty tzManual setting land here, and the offset is taken at DataHora rather
  // than at the current time.
  return platform::UtcOffsetText(platform::LocalUtcOffsetMinutes(DataHora));
}

std::string GetUTCPorCodigoUF(int CodigoUF, platform::TDateTime DataHora) {
  if (CodigoUF == 90 || CodigoUF == 91) return GetUTC("DF", DataHora);
  return GetUTC(CodigoUFToUF(CodigoUF), DataHora);
}

platform::TDateTime MomentoUTC(std::string_view texto) {
  platform::TDateTime v = 0;
  int fuso = 0;
  bool temFuso = false;
  if (!platform::TryISO8601ToDate(platform::Trim(texto), v, &fuso, &temFuso) || v == 0) return 0;
  // Subtracting the offset gives UTC: 10:00 with an offset of -180 moves 180 minutes forward to
  // 13:00.
  return platform::IncMinute(v, -(temFuso ? fuso : kBrasilia));
}

}  // namespace dfe
