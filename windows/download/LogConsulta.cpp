#include "windows/download/LogConsulta.h"

#include "platform/Text.h"

namespace download {

void TLogConsulta::AdicionaLog(const std::string& Linha) {
  std::string linha = "\r\n" + platform::AnsiUpperCase(Linha);
  std::lock_guard<std::mutex> lock(ctsLog);
  LogConsulta += linha;
}

std::string TLogConsulta::Texto() const {
  std::lock_guard<std::mutex> lock(ctsLog);
  return LogConsulta;
}

void TLogConsulta::Limpa() {
  std::lock_guard<std::mutex> lock(ctsLog);
  LogConsulta.clear();
}

bool TLogConsulta::Contem(const std::string& trecho) const {
  std::lock_guard<std::mutex> lock(ctsLog);
  return LogConsulta.find(trecho) != std::string::npos;
}

}  // namespace download
