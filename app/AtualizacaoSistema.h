#pragma once
// Self-update of the program folder: the package download from the central
// server, the backups of the executables and the unpacking of the package.
// No user interface here; the update window runs these steps on its thread.
#include <atomic>
#include <filesystem>
#include <string>

#include "platform/Zip.h"

namespace app {

// Files of the program folder that the update touches.
inline constexpr const char* NomeExecutavel = "trelvano";
inline constexpr const char* NomeExecutavelBackup = "TrelvanoBackup";
inline constexpr const char* NomeExecutavelVestra = "vestra";
inline constexpr const char* NomeExecutavelVestraBackup = "VestraBackup";
inline constexpr const char* PastaDownload = "upDownload";
inline constexpr const char* NomePacote = "Atualizacao.zip";
// Inside the download folder while the package is applied: the package
// unpacked and checked, and the files it replaces (removed at the end).
inline constexpr const char* PastaPacoteAberto = "novo";
inline constexpr const char* PastaArquivosAnteriores = "anterior";
// Sizes a package may unpack to (the program itself is some tens of MB).
inline constexpr platform::ZipLimits LimitesDoPacote{512ull << 20, 1536ull << 20};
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
  // True: the program folder holds the new program (the package's files,
  // the old executables as backups). False: it holds the old program as it
  // was, and `Erro` says why, in Portuguese, for the user.
  bool Aplicada = false;
  std::string Erro;
};

// Applies the package whole or not at all. It is unpacked into the folder
// "novo" of the download folder and checked there first: every name safe and
// once only (see platform::ExtractWholeZipFile), the sizes within `limites`,
// the program "trelvano" present as a program file (an ELF executable or a
// script) and "vestra" too when the package brings it, no name of the
// update's own (its download folder, the backups), and each file and folder
// fits the program folder: no link on its way or in its place, no folder
// replaced by a file nor a file by a folder. A package that fails a check
// replaces nothing and leaves `aplicada` clear.
// Only then `aplicada` is set and the files are moved in: the old executables
// become the backups ("TrelvanoBackup", "VestraBackup"; a "vestra" the
// package does not bring stays), the other files replaced wait in the folder
// "anterior" until the end. When a move fails every move made is undone,
// `aplicada` is cleared again and the program folder is the old one.
TResultadoAtualizacao AplicaAtualizacao(std::atomic<bool>& aplicada,
                                        const platform::ZipLimits& limites = LimitesDoPacote);

// Starts the program of the program folder again as a new process. False
// (and nothing started) when the executable is missing or does not start.
bool ReiniciaSistema();

}  // namespace app
