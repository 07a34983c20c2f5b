#include "platform/SuporteRemoto.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "platform/AppFolder.h"
#include "platform/IniFile.h"
#include "platform/System.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

bool Executavel(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// A bare name (no folder part) is looked up on PATH, like a shell does.
std::optional<fs::path> NoPath(const std::string& nome) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::stringstream s(path);
  std::string pasta;
  while (std::getline(s, pasta, ':')) {
    if (pasta.empty()) continue;
    const fs::path p = fs::path(pasta) / nome;
    if (Executavel(p)) return p;
  }
  return std::nullopt;
}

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
  const std::string comando = ini.ReadString("SUPORTE", "COMANDO", "TeamViewerQS");
  if (comando.empty()) return std::nullopt;
  TComandoSuporte c;
  c.PastaTrabalho = pasta;
  c.Argumentos = Palavras(ini.ReadString("SUPORTE", "ARGUMENTOS", ""));
  const fs::path programa(comando);
  if (programa.is_absolute()) {
    if (!Executavel(programa)) return std::nullopt;
    c.Programa = programa.string();
    return c;
  }
  if (Executavel(pasta / programa)) {
    c.Programa = (pasta / programa).string();
    return c;
  }
  if (!programa.has_parent_path())
    if (auto achado = NoPath(comando)) {
      c.Programa = achado->string();
      return c;
    }
  return std::nullopt;
}

bool IniciaSuporteRemoto() {
  const auto c = ComandoSuporteRemoto(AppFolder());
  if (!c) return false;
  return Shell()->StartProcess(c->Programa, c->Argumentos, c->PastaTrabalho.string());
}

}  // namespace platform
