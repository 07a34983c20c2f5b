#include "windows/download/RetencaoNSU.h"

#include "platform/IniFile.h"

namespace download {
namespace {

const char* Secao(TFamiliaDFe familia) { return familia == TFamiliaDFe::NFe ? "NFe" : "CTe"; }

}  // namespace

int TRetencaoNSU::Registra(TFamiliaDFe familia, int64_t nsu, const std::string& motivo) {
  int consultas = 1;
  try {
    platform::TMemIniFile ini(arquivo_);
    if (ini.ReadInt64(Secao(familia), "NSU", -1) == nsu) consultas = ini.ReadInteger(Secao(familia), "CONSULTAS") + 1;
    ini.WriteInteger(Secao(familia), "NSU", nsu);
    ini.WriteInteger(Secao(familia), "CONSULTAS", consultas);
    ini.WriteString(Secao(familia), "MOTIVO", motivo);
    std::filesystem::create_directories(arquivo_.parent_path());
    ini.UpdateFile();
  } catch (const std::exception&) {
    // The stop holds all the same; only its count is not kept.
  }
  return consultas;
}

void TRetencaoNSU::Alcancado(TFamiliaDFe familia, int64_t nsuAlcancado) {
  try {
    platform::TMemIniFile ini(arquivo_);
    if (!ini.SectionExists(Secao(familia)) || ini.ReadInt64(Secao(familia), "NSU", 0) > nsuAlcancado) return;
    ini.EraseSection(Secao(familia));
    ini.UpdateFile();
  } catch (const std::exception&) {
  }
}

int TRetencaoNSU::Consultas(TFamiliaDFe familia, int64_t nsu) const {
  try {
    platform::TMemIniFile ini(arquivo_);
    if (ini.ReadInt64(Secao(familia), "NSU", -1) != nsu) return 0;
    return ini.ReadInteger(Secao(familia), "CONSULTAS");
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace download
