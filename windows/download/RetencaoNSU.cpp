/*
 * Keeps one ini section per consult, holding the NSU it stopped at, a consecutive count and the
 * reason; each call opens the file afresh and swallows any exception, so a failed read or write
 * never stops the consult.
 */
#include "windows/download/RetencaoNSU.h"

#include "platform/IniFile.h"

namespace download {
int TRetencaoNSU::Registra(const std::string& secao, int64_t nsu, const std::string& motivo) {
  int consultas = 1;
  try {
    platform::TMemIniFile ini(arquivo_);
    ini.SetSecret(true);  // a company's file: readable by this account alone
    // Same NSU as the last stop continues the count: a stored NSU 500 with count 2 and nsu 500
    // gives 3; any other NSU, or none (read as -1), restarts at 1.
    if (ini.ReadInt64(secao, "NSU", -1) == nsu) consultas = ini.ReadInteger(secao, "CONSULTAS") + 1;
    ini.WriteInteger(secao, "NSU", nsu);
    ini.WriteInteger(secao, "CONSULTAS", consultas);
    ini.WriteString(secao, "MOTIVO", motivo);
    ini.UpdateFile();
  } catch (const std::exception&) {
    // The stop holds all the same; only its count is not kept.
  }
  return consultas;
}

void TRetencaoNSU::Alcancado(const std::string& secao, int64_t nsuAlcancado) {
  try {
    platform::TMemIniFile ini(arquivo_);
    if (!ini.SectionExists(secao) || ini.ReadInt64(secao, "NSU", 0) > nsuAlcancado) return;
    ini.SetSecret(true);
    ini.EraseSection(secao);
    ini.UpdateFile();
  } catch (const std::exception&) {
  }
}

int TRetencaoNSU::Consultas(const std::string& secao, int64_t nsu) const {
  try {
    platform::TMemIniFile ini(arquivo_);
    if (ini.ReadInt64(secao, "NSU", -1) != nsu) return 0;
    return ini.ReadInteger(secao, "CONSULTAS");
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace download
