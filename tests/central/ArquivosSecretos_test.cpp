// The stand-in's database holds every company's PFX and certificate
// password, and its folder the keys of its own authority and server: all of
// them are readable by the stand-in's user alone, the database's log and
// shared memory included, from a fresh folder and over the files of an
// older stand-in that left them readable by all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "central/CentralServer.h"
#include "support/TempDir.h"

namespace arquivos_secretos_test {

namespace fs = std::filesystem;

mode_t Modo(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(ArquivosSecretosDoSubstituto, BancoELogEChavesSoDoDono) {
  const mode_t anterior = ::umask(022);
  testsupport::TempDir dir;
  central::CentralOptions opcoes;
  opcoes.dataDir = dir.path();
  opcoes.port = 0;
  opcoes.demo = true;
  const char* const secretos[] = {"central.db", "central.db-wal", "central.db-shm", "tls/ca-key.pem",
                                  "tls/server-key.pem"};
  {
    central::CentralServer novo(opcoes);  // the demo data written: the log and shared memory exist
    for (const char* nome : secretos) EXPECT_EQ(Modo(dir.path() / nome), 0600u) << nome;
  }
  // The files an older stand-in left readable by all (its log and shared
  // memory still there, as after it was killed).
  for (const char* nome : {"central.db", "central.db-wal", "central.db-shm"}) {
    if (!fs::exists(dir.path() / nome)) std::ofstream(dir.path() / nome).flush();
    fs::permissions(dir.path() / nome, fs::perms(0644), fs::perm_options::replace);
  }
  {
    central::CentralServer antigo(opcoes);
    for (const char* nome : secretos) EXPECT_EQ(Modo(dir.path() / nome), 0600u) << nome;
  }
  ::umask(anterior);
}

}  // namespace arquivos_secretos_test
