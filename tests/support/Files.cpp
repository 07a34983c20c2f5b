/*
 * Test helpers: reading or replacing a whole file in binary mode, reading a file's permission
 * bits, and TUmask, which sets the process umask on construction and restores the previous one
 * when destroyed.
 */
#include "support/Files.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace testsupport {

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

unsigned ModoDoArquivo(const std::filesystem::path& p) {
  struct stat st {};
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
  return ::stat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

TUmask::TUmask(unsigned mascara) : anterior_(::umask(static_cast<mode_t>(mascara))) {}

TUmask::~TUmask() { ::umask(static_cast<mode_t>(anterior_)); }

}  // namespace testsupport
