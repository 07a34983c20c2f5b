#pragma once
// How date-times written into messages get their UTC offset: from the
// system's zone, from the fiscal default, or from an offset given by hand.
// One setting lives in each DF-e configuration; the message writers read the
// process-wide copy that the exchange template puts in place before a message
// is built.
#include <string>

namespace dfe {

enum class TTimeZoneModoDeteccao { tzSistema, tzPCN, tzManual };

class TTimeZoneConf {
 public:
  TTimeZoneModoDeteccao ModoDeteccao() const { return FModoDeteccao; }
  void SetModoDeteccao(TTimeZoneModoDeteccao value) { FModoDeteccao = value; }
  // The offset ("-03:00") used by tzManual.
  const std::string& TimeZone() const { return FTimeZone; }
  // Accepts "" or a sign, two hour digits, ":" and two minute digits; any
  // other text throws EVORuException "Fuso horário inválido: " + text.
  void SetTimeZone(const std::string& value);
  void Assign(const TTimeZoneConf& source) { *this = source; }

 private:
  TTimeZoneModoDeteccao FModoDeteccao = TTimeZoneModoDeteccao::tzSistema;
  std::string FTimeZone;
};

// The process-wide setting read when date-times are written (a copy; safe to
// call from any thread).
TTimeZoneConf TimeZoneConfGlobal();
void SetTimeZoneConfGlobal(const TTimeZoneConf& value);

}  // namespace dfe
