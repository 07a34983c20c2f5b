#pragma once
// The budget of NF-e downloads by access key: the tax authority accepts at
// most 20 such requests per company and hour. The budget counts, per
// company, the calls made in the last 60 minutes, whatever run made them, so
// neither a new run nor a restart of the NSU consult can exceed the limit.
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/DateTime.h"

namespace download {

class TOrcamentoDownload {
 public:
  // Calls allowed in any window of 60 minutes (the 20th is refused, as the
  // service counts the request that exceeds the limit).
  static constexpr int kLimite = 19;

  // Takes one call for the company at time `agora`: true and counted when
  // fewer than kLimite calls were made in the 60 minutes before it.
  bool Reserva(const std::string& empresaID, platform::TDateTime agora);
  // Calls counted for the company in the 60 minutes before `agora`.
  int Usadas(const std::string& empresaID, platform::TDateTime agora);

  // The process-wide budget.
  static TOrcamentoDownload& Global();

 private:
  void Descarta(std::deque<platform::TDateTime>& chamadas, platform::TDateTime agora);

  std::mutex mutex_;
  std::map<std::string, std::deque<platform::TDateTime>> chamadas_;
};

}  // namespace download
