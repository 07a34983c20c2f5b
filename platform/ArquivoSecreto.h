#pragma once
// Writing a whole file, and the files that hold a secret (a private key, a
// PFX, a stored password, the stand-in's database of certificates and
// passwords): those are readable by their owner alone from the moment they
// exist, created with mode 0600, never written first and narrowed after.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace platform {

// Writes `bytes` as the whole content of `arquivo`: into a new file beside
// it, synced, then renamed over it and its folder synced
// (platform/GravacaoDuravel.h), so that neither a failed write nor a power
// cut ever leaves half a file or an empty one under the name: once it
// returns, the file is on the disk whole. With `secreto` the new file has
// mode 0600 before its first byte (whatever the old one had) and its
// missing folders are made 0700; otherwise the process's usual modes; the
// folders it makes are synced into their parents. Throws
// EVORuException ("Erro ao gravar o arquivo ...") when it cannot.
void GravarArquivoInteiro(const std::filesystem::path& arquivo, std::string_view bytes, bool secreto);

// GravarArquivoInteiro(arquivo, bytes, true).
void GravarArquivoSecreto(const std::filesystem::path& arquivo, std::string_view bytes);

// The companies' data (their fiscal documents, the exchanges saved with the
// services, the download's own files) is confidential as a secret is:
// readable by the account that runs the program alone, whatever the
// process's umask. Its folders are made with mode 0700 and its files
// written with mode 0600.

// The folders of `pasta` that are missing, each made with mode 0700 and
// synced into its parent (those that exist are left as they are). False
// when `pasta` is then no folder.
bool CriarPastasPrivadas(const std::filesystem::path& pasta);

// Closes a folder of the data that an older program made with the process's
// usual mode: the folder and every folder below it to 0700, every file to
// 0600 (links are left as they are). A folder already 0700 is left at once.
// False when a mode could not be changed.
bool FecharPastaPrivada(const std::filesystem::path& pasta);

// Writes a file of the data: GravarArquivoSecreto, its missing folders made
// by CriarPastasPrivadas. False (and no half file left) when it cannot.
bool GravarArquivoPrivado(const std::filesystem::path& arquivo, std::string_view bytes);

// A file of the data opened for writing, closed when it goes.
struct TFechaArquivo {
  void operator()(std::FILE* f) const;
};
using TArquivoAberto = std::unique_ptr<std::FILE, TFechaArquivo>;

// A new file of the data (a run's log): made with mode 0600 before its first
// byte, never a file that exists, its missing folders made by
// CriarPastasPrivadas. When `arquivo` exists (another run, or another
// instance of the program, took the name first), the first free one of
// "<name>-2<ext>", "<name>-3<ext>", ... The file made is named in `criado`;
// empty, with the cause in `erro`, when none could be made.
TArquivoAberto CriarArquivoPrivadoNovo(const std::filesystem::path& arquivo, std::filesystem::path& criado,
                                       std::error_code& erro);

// A file another library will write a secret into (a database): created
// empty with mode 0600 when missing, set to 0600 when it exists with
// another mode. Throws EVORuException when it cannot.
void ProtegerArquivoSecreto(const std::filesystem::path& arquivo);

}  // namespace platform
