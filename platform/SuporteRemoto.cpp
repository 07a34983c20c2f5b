#include "platform/SuporteRemoto.h"

#include <sstream>

#include "platform/AppFolder.h"
#include "platform/IniFile.h"
#include "platform/System.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Palavras(const std::string& texto) {
  std::vector<std::string> out;
  std::stringstream s(texto);
  std::string p;
  while (s >> p) out.push_back(p);
  return out;
}

}  // namespace

std::optional<TComandoSuporte> ComandoSuporteRemoto(const fs::path& pasta) {
  const TMemIniFile ini(pasta / "suporte.ini");
  const auto programa = ResolveCommand(pasta, ini.ReadString("SUPORTE", "COMANDO", "TeamViewerQS"));
  if (!programa) return std::nullopt;
  TComandoSuporte c;
  c.Programa = programa->string();
  c.Argumentos = Palavras(ini.ReadString("SUPORTE", "ARGUMENTOS", ""));
  c.PastaTrabalho = pasta;
  return c;
}

bool IniciaSuporteRemoto() {
  const auto c = ComandoSuporteRemoto(AppFolder());
  if (!c) return false;
  return Shell()->StartProcess(c->Programa, c->Argumentos, c->PastaTrabalho.string());
}

}  // namespace platform
