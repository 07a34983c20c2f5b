#pragma once
// Self-update of the program folder: the package download from the central
// server, the backups of the executables and the unpacking of the package.
// No user interface here; the update window runs these steps on its thread.
#include <atomic>
#include <filesystem>
#include <functional>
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
// Inside the download folder while files are swapped: every step of the
// swap, written before the first one, so that a swap that did not end is
// undone (or finished) before anything is deleted.
inline constexpr const char* NomeDiarioAtualizacao = "Atualizacao.diario";
// Sizes a package may unpack to (the program itself is some tens of MB).
inline constexpr platform::ZipLimits LimitesDoPacote{512ull << 20, 1536ull << 20};
// Server path of the package.
inline constexpr const char* CaminhoPacoteServidor = "TDSViewDocumento/GetFile";

// The program folder (the application folder).
std::filesystem::path ObterDiretorioDoExecutavel();
// The package file inside the download folder.
std::filesystem::path ArquivoPacote();

// Deletes the backups left by the previous update (errors are ignored),
// once a swap that did not end is taken to its end
// (RetomaAtualizacaoInterrompida); while one cannot be, nothing is deleted.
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

// Called after each change the swap makes to the folders (a file linked,
// renamed or removed, a folder made or removed): tests stop the program
// there.
using TAoPassoDaTroca = std::function<void()>;

struct TRetomadaAtualizacao {
  bool Havia = false;      // a swap had not ended
  bool Concluida = false;  // it was finished: the program folder is the new program
  // It could not be taken to its end (or another program is updating the
  // folder): its journal and the files it kept stay, and `Erro` says why.
  bool Pendente = false;
  std::string Erro;
};

// Takes a swap that did not end (the program killed, the machine off) to its
// end by its journal: finished when the program already is the new one,
// else undone, so that the folder holds the old program or the new one
// whole. Then the unpacked package, the files kept and the journal go.
// Nothing is deleted while a file is still kept only there. Does nothing
// while another program holds the update of the folder.
TRetomadaAtualizacao RetomaAtualizacaoInterrompida(const TAoPassoDaTroca& aoPasso = {});

// Applies the package whole or not at all. A swap that did not end is taken
// to its end first (RetomaAtualizacaoInterrompida); when it cannot be,
// nothing is done. The package is unpacked into the folder "novo" of the
// download folder and checked there first: every name safe and once only
// (see platform::ExtractWholeZipFile), the sizes within `limites`, the
// program "trelvano" present as a program file (an ELF executable or a
// script) and "vestra" too when the package brings it, no name of the
// update's own (its download folder, the backups), and each file and folder
// fits the program folder: no link on its way or in its place, no folder
// replaced by a file nor a file by a folder. A package that fails a check
// replaces nothing and leaves `aplicada` clear.
// Only then `aplicada` is set and the files are swapped, each step written
// first to the journal: a file replaced is kept in the folder "anterior"
// (a link to it) and the new one renamed over it, so that no name of the
// program folder, the program's own neither, is ever missing; the program is
// the last. At the end the old executables become the backups
// ("TrelvanoBackup", "VestraBackup"; a "vestra" the package does not bring
// stays) and the rest kept goes. When a step fails every step is undone,
// `aplicada` is cleared again and the program folder is the old one. One
// update at a time per folder: another program's attempt is refused.
TResultadoAtualizacao AplicaAtualizacao(std::atomic<bool>& aplicada,
                                        const platform::ZipLimits& limites = LimitesDoPacote,
                                        const TAoPassoDaTroca& aoPasso = {});

// Starts the program of the program folder again as a new process. False
// (and nothing started) when the executable is missing or does not start.
bool ReiniciaSistema();

}  // namespace app
