#include "windows/download/OrcamentoDownload.h"

namespace download {

void TOrcamentoDownload::Descarta(std::deque<platform::TDateTime>& chamadas, platform::TDateTime agora) {
  const platform::TDateTime inicio = agora - 1.0 / 24.0;
  while (!chamadas.empty() && chamadas.front() <= inicio) chamadas.pop_front();
}

bool TOrcamentoDownload::Reserva(const std::string& empresaID, platform::TDateTime agora) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& chamadas = chamadas_[empresaID];
  Descarta(chamadas, agora);
  if (static_cast<int>(chamadas.size()) >= kLimite) return false;
  chamadas.push_back(agora);
  return true;
}

int TOrcamentoDownload::Usadas(const std::string& empresaID, platform::TDateTime agora) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& chamadas = chamadas_[empresaID];
  Descarta(chamadas, agora);
  return static_cast<int>(chamadas.size());
}

TOrcamentoDownload& TOrcamentoDownload::Global() {
  static TOrcamentoDownload orcamento;
  return orcamento;
}

}  // namespace download
