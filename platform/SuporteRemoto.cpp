/*
 * Builds the remote-support command from suporte.ini in the application folder and starts it.
 * ComandoSuporteRemoto resolves the program (ResolveCommand) and splits its arguments, and
 * IniciaSuporteRemoto hands the result to Shell()->StartProcess, which starts it detached. On
 * failure, a user-facing reason goes into `motivo` when one is asked for.
 */
#include "platform/SuporteRemoto.h"

#include <sstream>

#include "platform/AppFolder.h"
#include "platform/IniFile.h"
#include "platform/System.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Splits on runs of whitespace only, with no quoting, so no argument can hold a blank: "  --modo
// rapido " gives {"--modo", "rapido"}, and empty text gives no arguments.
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

bool IniciaSuporteRemoto(std::string* motivo) {
  const fs::path pasta = AppFolder();
  const auto c = ComandoSuporteRemoto(pasta);
  if (!c) {
    if (motivo) {
      // Reads COMANDO again with an empty default, so an absent key tells that the built-in
      // "TeamViewerQS" was the one looked for, and the message says so.
      const TMemIniFile ini(pasta / "suporte.ini");
      const std::string comando = ini.ReadString("SUPORTE", "COMANDO", "");
      *motivo = comando.empty()
                    ? "Nenhum programa de suporte remoto está instalado: o programa \"TeamViewerQS\" não foi "
                      "encontrado na pasta " + pasta.string() +
                          ".\rColoque-o nessa pasta, ou indique outro programa no arquivo suporte.ini dela "
                          "([SUPORTE] COMANDO=...)."
                    : "O programa de suporte remoto indicado em " + (pasta / "suporte.ini").string() + " (\"" +
                          comando + "\") não foi encontrado ou não pode ser executado.";
    }
    return false;
  }
  if (Shell()->StartProcess(c->Programa, c->Argumentos, c->PastaTrabalho.string())) return true;
  // Reached when the program was found but StartProcess reported a failure (exec failed or the
  // fork chain did not end cleanly).
  if (motivo) *motivo = "Não foi possível iniciar o programa de suporte remoto " + c->Programa + ".";
  return false;
}

}  // namespace platform
