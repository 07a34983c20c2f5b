#pragma once
// The budget of NF-e downloads by access key: the tax authority accepts at
// most 20 such requests per company and hour. The budget counts, per
// company, the calls made in the last 60 minutes by every run of every
// workstation: it is kept on the central server (ORCAMENTO_DOWNLOAD), one row
// per call, the calls of a company numbered one after another. A call takes
// the next number by inserting its row, which the server refuses when
// another workstation took that number first; so neither a new run, a
// restart of the program nor a second workstation can exceed the limit.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace download {

class TOrcamentoDownload {
 public:
  // Calls allowed in any window of 60 minutes (the 20th is refused, as the
  // service counts the request that exceeds the limit).
  static constexpr int kLimite = 19;
  // Rows kept per company: the older ones are removed as new calls come.
  static constexpr int kGuardadas = 2 * kLimite + 2;
  // Older rows removed at most by one call, when some were left behind.
  static constexpr int kVarredura = 50;

  // Takes one call for the company at time `agora`: true and counted when
  // fewer than kLimite calls were made in the 60 minutes before it. Raises
  // EErroCentral when the central server could not be asked.
  bool Reserva(const std::string& empresaID, platform::TDateTime agora);
  // Calls counted for the company in the 60 minutes before `agora`. Raises
  // EErroCentral when the central server could not be asked.
  int Usadas(const std::string& empresaID, platform::TDateTime agora);

  // The process-wide budget.
  static TOrcamentoDownload& Global();

  // A call of the company: its number and when it was made.
  struct TChamada {
    int64_t Vaga = 0;
    platform::TDateTime Quando = 0;
  };

 private:
  // The company's last calls as this process knows them, the newest first:
  // read when not known, kept with the calls it takes. Taking the number
  // after the newest shows that no one took a later one; when another
  // workstation took it, the calls are read again.
  std::vector<TChamada> Conhecidas(const std::string& empresaID);
  // Removes the company's rows up to call number `ate`, which no count
  // reads any more: that row, and every older one a removal that failed
  // left behind (a later call takes what one cannot remove).
  void Descarta(const std::string& empresaID, int64_t ate);

  std::mutex mutex_;
  std::map<std::string, std::vector<TChamada>> conhecidas_;
  // Until when a company's budget is known to be spent (a refusal seen
  // here): no call is asked of the server before that.
  std::map<std::string, platform::TDateTime> gastoAte_;
  // The companies none of whose old rows is known to be left behind.
  std::set<std::string> varridas_;
};

}  // namespace download
