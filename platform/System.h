#pragma once
// Operating-system services: computer name, connectivity probe, opening a
// document with its associated program, finding and starting processes.
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// The host name; empty when it cannot be read.
std::string ComputerName();

// Sets the memory allocator for replies of megabytes: blocks of up to 32 MB
// come from the process's heap, and up to 256 MB of freed memory stay with
// the process. The copies and documents a large reply goes through then
// reuse the memory the previous ones left, instead of taking fresh pages
// from the system (each a fault to fill) and giving them back. The program
// calls it first thing.
void AjustarAlocadorDeMemoria();

// The text of a failure as the program shows or logs it: a file-system
// failure (std::filesystem_error) in Portuguese, named by its cause (the
// library's own text is English); any other exception's own text.
std::string TextoDaFalha(const std::exception& e);
// The cause of a file-system failure in Portuguese ("permissão negada",
// "não há espaço no disco" ...).
std::string TextoDaCausa(const std::error_code& c);

// Plain-HTTP addresses the connectivity probe tries in order. Replaceable
// (tests point it at a local server); returns the previous list.
std::vector<std::string> SetProbeAddresses(std::vector<std::string> urls);
std::vector<std::string> ProbeAddresses();
// Addresses separated by ";", "," or blanks, as TRELVANO_PROBE gives them
// (read once, on the first use of the probe, in place of the built-in list).
std::vector<std::string> ParseProbeAddresses(const std::string& text);
// True at the first address that gives any HTTP answer within timeoutMs.
bool IsNetConnected(long timeoutMs = 3000);
bool IsNetConnected(const std::vector<std::string>& urls, long timeoutMs = 3000);

// True for a regular file this process may run.
bool IsExecutableFile(const std::filesystem::path& file);
// The program a bare name (no folder part) names on PATH, as a shell finds
// it; nothing when no folder of PATH holds one this process may run.
std::optional<std::filesystem::path> FindOnPath(const std::string& program);
// The program file a configured command names: an absolute path as it is, a
// relative one inside `folder`, and a bare name (no folder part) that is not
// in `folder` on PATH, as a shell finds it. Nothing for an empty command or
// when no such file exists or it cannot be run.
std::optional<std::filesystem::path> ResolveCommand(const std::filesystem::path& folder, const std::string& command);

// What became of a request to open a file or an address with its program.
enum class OpenOutcome {
  Opened,     // a program took it (or is still busy with it)
  NoProgram,  // this machine has no program that opens it
  Failed,     // the system's opener answered that it could not open it
};

// Why a file or an address was not opened, in Portuguese and for the user:
// the cause (no program for that kind of file on this machine, or the
// program failed) and where the file can still be had (the address, or the
// file's path). Empty for Opened.
std::string MotivoDocumentoNaoAberto(OpenOutcome outcome, const std::string& pathOrUrl);

// "Open with the associated program" and "start a process".
class IShell {
 public:
  virtual ~IShell() = default;
  // A file path or an address; true when the request was handed over.
  virtual bool OpenDocument(const std::string& pathOrUrl) = 0;
  // The same, telling a machine without a program for it from a program
  // that failed; it waits for the system's answer (a few seconds at most),
  // so call it from a worker. By default from OpenDocument: a refusal is
  // Failed.
  virtual OpenOutcome OpenDocumentOutcome(const std::string& pathOrUrl);
  // Starts exe with args, detached; true when it started.
  virtual bool StartProcess(const std::string& exe, const std::vector<std::string>& args,
                            const std::string& workingDir = {}) = 0;
  // Starts exe with args (in workingDir when given) and waits until it
  // ends, without time limit; its exit status (128 + the signal when a
  // signal ended it), or -1 when it could not be started. Blocks the
  // calling thread: call it from a worker.
  virtual int RunProcess(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& workingDir = {});
};

// The shell in use (by default xdg-open and fork/exec): Shell()->OpenDocument(x).
std::shared_ptr<IShell> Shell();
// A default shell whose OpenDocumentOutcome waits `answerSeconds` for the
// opener's answer (the default shell waits 10 s, as long as a busy machine
// takes to run the opener to its end): an opener still running
// then is showing the document.
std::shared_ptr<IShell> MakeDefaultShell(unsigned answerSeconds);
// Replaces the shell (nullptr restores the default); returns the previous one.
std::shared_ptr<IShell> SetShell(std::shared_ptr<IShell> shell);

// RAII helper for tests: installs a shell for the scope.
class ScopedShell {
 public:
  explicit ScopedShell(std::shared_ptr<IShell> shell) : previous_(SetShell(std::move(shell))) {}
  ~ScopedShell() { SetShell(std::move(previous_)); }
  ScopedShell(const ScopedShell&) = delete;
  ScopedShell& operator=(const ScopedShell&) = delete;

 private:
  std::shared_ptr<IShell> previous_;
};

}  // namespace platform
