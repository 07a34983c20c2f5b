#include "platform/ArquivoSecreto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/Errors.h"
#include "platform/GravacaoDuravel.h"
#include "platform/System.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kSoDono = S_IRUSR | S_IWUSR;

// The failure, with its cause when the system gave one (`erro`, an errno).
[[noreturn]] void Falhar(const fs::path& arquivo, int erro = 0) {
  std::string texto = "Erro ao gravar o arquivo " + arquivo.string();
  if (erro != 0) texto += ": " + TextoDaCausa(std::error_code(erro, std::generic_category()));
  throw EVORuException(texto);
}

// Closes the descriptor when it goes out of scope.
class Descritor {
 public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int get() const { return fd_; }
  bool Fechar() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

bool CriarPastasPrivadas(const fs::path& pasta) { return CriaPastasDuraveis(pasta, S_IRWXU); }

bool FecharPastaPrivada(const fs::path& pasta) {
  struct stat st {};
  if (::lstat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 07777) == S_IRWXU) return true;
  // Everything below first, the folder last: a sweep stopped halfway is
  // taken up again by the next one.
  bool ok = true;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(pasta, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::file_type tipo = it->symlink_status(ec).type();
    if (tipo == fs::file_type::directory) ok = ::chmod(it->path().c_str(), S_IRWXU) == 0 && ok;
    else if (tipo == fs::file_type::regular) ok = ::chmod(it->path().c_str(), kSoDono) == 0 && ok;
  }
  return !ec && ok && ::chmod(pasta.c_str(), S_IRWXU) == 0;
}

bool GravarArquivoPrivado(const fs::path& arquivo, std::string_view bytes) {
  try {
    GravarArquivoInteiro(arquivo, bytes, true);
    return true;
  } catch (const EVORuException&) {
    return false;
  }
}

void GravarArquivoInteiro(const fs::path& arquivo, std::string_view bytes, bool secreto) {
  std::error_code ec;
  if (arquivo.has_parent_path() && !CriaPastasDuraveis(arquivo.parent_path(), secreto ? S_IRWXU : 0777))
    Falhar(arquivo, errno);
  const fs::path temporario = arquivo.string() + ".tmp";
  {
    // A temporary left by an earlier failure is reused, narrowed first. Its
    // content is on the disk before it takes the name: a power cut leaves
    // the old file or the new one whole, never a name over an empty file.
    Descritor fd(::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                        secreto ? kSoDono : 0666));
    const bool ok = fd.get() >= 0 && (!secreto || ::fchmod(fd.get(), kSoDono) == 0) &&
                    EscreveTudo(fd.get(), bytes) && SincronizaDescritor(fd.get(), arquivo);
    if (!ok || !fd.Fechar()) {
      const int erro = errno;
      fs::remove(temporario, ec);
      Falhar(arquivo, erro);
    }
  }
  // The rename is on the disk once the folder is synced.
  if (!RenomeiaDuravel(temporario, arquivo)) {
    const int erro = errno;
    fs::remove(temporario, ec);
    Falhar(arquivo, erro);
  }
}

void GravarArquivoSecreto(const fs::path& arquivo, std::string_view bytes) {
  GravarArquivoInteiro(arquivo, bytes, true);
}

void ProtegerArquivoSecreto(const fs::path& arquivo) {
  Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, kSoDono));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) Falhar(arquivo);
  if ((st.st_mode & 07777) != kSoDono && ::fchmod(fd.get(), kSoDono) != 0) Falhar(arquivo);
}

void TFechaArquivo::operator()(std::FILE* f) const {
  if (f) std::fclose(f);
}

TArquivoAberto CriarArquivoPrivadoNovo(const fs::path& arquivo, fs::path& criado, std::error_code& erro) {
  criado.clear();
  erro.clear();
  errno = 0;
  if (arquivo.has_parent_path() && !CriarPastasPrivadas(arquivo.parent_path())) {
    // The folder could not be made (errno says why), or a file holds its name.
    erro = std::error_code(errno != 0 && errno != EEXIST ? errno : ENOTDIR, std::generic_category());
    return {};
  }
  // Bounded: a folder that holds that many runs of one second is no log folder.
  constexpr int kTentativas = 1000;
  for (int n = 1; n <= kTentativas; ++n) {
    const fs::path nome =
        n == 1 ? arquivo
               : arquivo.parent_path() / (arquivo.stem().string() + "-" + std::to_string(n) + arquivo.extension().string());
    const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSoDono);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      erro = std::error_code(errno, std::generic_category());
      return {};
    }
    // The mode asked for may have been narrowed by the umask, never widened;
    // set it all the same, so the file is the owner's whatever the umask.
    if (::fchmod(fd, kSoDono) != 0) {
      erro = std::error_code(errno, std::generic_category());
      ::close(fd);
      ::unlink(nome.c_str());
      return {};
    }
    TArquivoAberto f(::fdopen(fd, "wb"));
    if (!f) {
      erro = std::error_code(errno, std::generic_category());
      ::close(fd);
      ::unlink(nome.c_str());
      return {};
    }
    criado = nome;
    return f;
  }
  erro = std::make_error_code(std::errc::file_exists);
  return {};
}

}  // namespace platform
