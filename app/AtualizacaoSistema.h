#pragma once
// Self-update of the program folder: the package download from the central
// server, the backups of the executables and the unpacking of the package.
// No user interface here; the update window runs these steps on its thread.
#include <atomic>
#include <filesystem>
#include <string>

namespace app {

// Files of the program folder that the update touches.
inline constexpr const char* NomeExecutavel = "trelvano";
inline constexpr const char* NomeExecutavelBackup = "TrelvanoBackup";
inline constexpr const char* NomeExecutavelVestra = "vestra";
inline constexpr const char* NomeExecutavelVestraBackup = "VestraBackup";
inline constexpr const char* PastaDownload = "upDownload";
inline constexpr const char* NomePacote = "Atualizacao.zip";
// Server path of the package.
inline constexpr const char* CaminhoPacoteServidor = "TDSViewDocumento/GetFile";

// The program folder (the application folder).
std::filesystem::path ObterDiretorioDoExecutavel();
// Its "upDownload" folder, created when missing.
std::filesystem::path ObterDiretorioDoDownload();
// The package file inside the download folder.
std::filesystem::path ArquivoPacote();

// Deletes the backups left by the previous update (errors are ignored).
void ApagaBackupsAtualizacao();

// Deletes a package left by an earlier attempt (errors are ignored).
void ApagaPacoteAnterior();

// Takes the reply of the package request: for every member named "UPDATE"
// (any letter case, any depth of the JSON) decodes its text from Base64 and
// saves it as the package file. True when the package file then exists; any
// error (not JSON, not Base64, a write failure) ends the step with the result
// reached so far.
bool SalvaPacoteDaResposta(const std::string& resposta);

// Asks the central server for the package and saves it (SalvaPacoteDaResposta).
bool BaixaAtualizacao();

struct TResultadoAtualizacao {
  bool Aplicada = false;  // every entry of the package is in the program folder
  std::string Erro;       // why not, when not
};

// Moves the executables to their backup names, sets `aplicada`, and unpacks
// the package over the program folder. The package is read and checked
// whole before any file is replaced: a corrupt or truncated package, or one
// holding an entry with an absolute name or a ".." part, replaces nothing
// and the backed-up executables are moved back, so a program always remains
// to be started.
TResultadoAtualizacao AplicaAtualizacao(std::atomic<bool>& aplicada);

// Starts the program of the program folder again as a new process. False
// (and nothing started) when the executable is missing or does not start.
bool ReiniciaSistema();

}  // namespace app
