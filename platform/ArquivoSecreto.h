#pragma once
// Writing a whole file, and the files that hold a secret (a private key, a
// PFX, a stored password, the stand-in's database of certificates and
// passwords): those are readable by their owner alone from the moment they
// exist, created with mode 0600, never written first and narrowed after.
#include <filesystem>
#include <string_view>

namespace platform {

// Writes `bytes` as the whole content of `arquivo`: into a new file beside
// it, then renamed over it, so that a failed write never leaves half a file.
// With `secreto` the new file has mode 0600 before its first byte (whatever
// the old one had); otherwise the process's usual mode. Throws
// EVORuException ("Erro ao gravar o arquivo ...") when it cannot.
void GravarArquivoInteiro(const std::filesystem::path& arquivo, std::string_view bytes, bool secreto);

// GravarArquivoInteiro(arquivo, bytes, true).
void GravarArquivoSecreto(const std::filesystem::path& arquivo, std::string_view bytes);

// A file another library will write a secret into (a database): created
// empty with mode 0600 when missing, set to 0600 when it exists with
// another mode. Throws EVORuException when it cannot.
void ProtegerArquivoSecreto(const std::filesystem::path& arquivo);

}  // namespace platform
