#pragma once
// The remote-support tool the main window starts for the firm's support
// staff. The program to run is configured in "suporte.ini" in the
// application folder:
//   [SUPORTE]
//   COMANDO=/opt/suporte/cliente     (absolute, relative to the application
//                                     folder, or a name found on PATH)
//   ARGUMENTOS=--modo rapido         (optional, separated by blanks)
// Without that file the program "TeamViewerQS" in the application folder
// is used. It is started detached, with the application folder as its
// working folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TComandoSuporte {
  std::string Programa;             // the resolved program file
  std::vector<std::string> Argumentos;
  std::filesystem::path PastaTrabalho;
};

// The configured tool of the application folder `pasta`; nothing when the
// program does not exist (or cannot be run).
std::optional<TComandoSuporte> ComandoSuporteRemoto(const std::filesystem::path& pasta);

// Starts the tool of the application folder through the shell; false (and
// nothing started) when it is absent or does not start, with the reason for
// the user in `motivo` (what was looked for, where, and how to configure it).
bool IniciaSuporteRemoto(std::string* motivo = nullptr);

}  // namespace platform
