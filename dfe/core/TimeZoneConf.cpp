/*
 * Keeps one process-wide TTimeZoneConf behind a mutex, hands out copies of it and replaces it
 * whole, and checks manual offsets before storing them.
 */
#include "dfe/core/TimeZoneConf.h"

#include <mutex>

#include "platform/Errors.h"

namespace dfe {

namespace {

std::mutex gMutex;
TTimeZoneConf& Global() {
  // A function-local static, built on first call and reached only with gMutex held.
  static TTimeZoneConf conf;
  return conf;
}

bool Digito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void TTimeZoneConf::SetTimeZone(const std::string& value) {
  const bool valido = value.empty() || (value.size() == 6 && (value[0] == '+' || value[0] == '-') &&
                                        Digito(value[1]) && Digito(value[2]) && value[3] == ':' &&
                                        Digito(value[4]) && Digito(value[5]));
  if (!valido) throw EVORuException("Fuso horário inválido: " + value);
  // Reached only by accepted text, so a rejected value keeps the previous offset.
  FTimeZone = value;
}

TTimeZoneConf TimeZoneConfGlobal() {
  std::lock_guard lock(gMutex);
  return Global();
}

void SetTimeZoneConfGlobal(const TTimeZoneConf& value) {
  std::lock_guard lock(gMutex);
  Global() = value;
}

}  // namespace dfe
