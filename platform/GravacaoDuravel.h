#pragma once
// What a power cut may take back. A write the system call took is only in
// memory: until its file is synced the disk may hold it empty, cut short or
// not at all, and a rename or a new name stays in memory until its folder is
// synced. So a file that must outlive a cut is written whole beside its
// name, synced, renamed over the name, and its folder synced after the
// rename; a folder made for it is synced into its parent the same way.
// Every such step of the program goes through here, and a test can watch
// them in the order they are made.
#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// The steps a test can watch.
enum class TPassoDeDisco {
  ArquivoSincronizado,  // a file's content is on the disk (the path: the name it has or is about to take)
  Renomeado,            // a file or folder took its name (the path: the new name)
  PastaSincronizada,    // the names in a folder are on the disk (the path: the folder)
};

// Sees each step right after it is made, on the thread that made it; none by
// default. For the tests, which record the steps to check their order.
using TObservadorDeDisco = std::function<void(TPassoDeDisco, const std::filesystem::path&)>;
// Installs the observer for the whole process (an empty one removes it) and
// returns the one it replaces.
TObservadorDeDisco ObservaDisco(TObservadorDeDisco observador);

// How a file or folder open as `fd` is put on the disk: fsync(2) by default.
// The test programs, whose thousands of writes would each wait for the disk,
// put in its place a step that only says it was done: what they check (the
// steps and their order, through ObservaDisco) stays the same. Replaces it
// for the whole process (nullptr: fsync again) and returns the one it
// replaces.
using TSincronizacao = bool (*)(int fd);
TSincronizacao TrocaSincronizacao(TSincronizacao sincronizacao);

// Writes all of `bytes` to the open file `fd`, taking up a write that a
// signal cut or that wrote only part; false when the system refused (errno
// says why) or wrote nothing.
bool EscreveTudo(int fd, std::string_view bytes);

// Syncs the content of the open file `fd` (named `arquivo` to the observer);
// false when the disk refused.
bool SincronizaDescritor(int fd, const std::filesystem::path& arquivo);
// Syncs a file by its name; false when it cannot be opened or synced.
bool SincronizaArquivo(const std::filesystem::path& arquivo);
// Syncs a folder, so that the names made, renamed or removed in it are on
// the disk; false when it cannot be opened or synced.
bool SincronizaPasta(const std::filesystem::path& pasta);

// Renames `de` to `para` (over a file of that name), then syncs the folder
// of `para` (and that of `de` when it is another). False when the rename
// failed (nothing changed) or a folder could not be synced.
bool RenomeiaDuravel(const std::filesystem::path& de, const std::filesystem::path& para);

// Renames `de` to `para` (over a file of that name), nothing synced; false
// when it failed.
bool Renomeia(const std::filesystem::path& de, const std::filesystem::path& para);

// Whether a file, folder or link has the name `p` (a link is not
// followed). A name that cannot be looked at (too long, no access) counts as
// missing.
bool NomeExiste(const std::filesystem::path& p);

// A rename that never takes the place of an existing name (looked at first
// on a file system that cannot tell the rename so); nothing is synced.
bool RenomeiaSemSubstituir(const std::filesystem::path& de, const std::filesystem::path& para);

// Makes the folders of `pasta` that are missing, each with `modo` (under the
// process's umask), and syncs each one made into its parent. False when
// `pasta` is then no folder or a parent could not be synced.
bool CriaPastasDuraveis(const std::filesystem::path& pasta, unsigned modo);

// Keeps the content of `arquivo` under the new name `guarda` (in the same
// file system): a second link to it, or, where the file system has no links,
// a whole copy, synced, that takes the name only once it is complete. False
// when `guarda` exists or the link or copy failed. The folder of `guarda`
// is not synced here.
bool GuardaComoLink(const std::filesystem::path& arquivo, const std::filesystem::path& guarda);

}  // namespace platform
