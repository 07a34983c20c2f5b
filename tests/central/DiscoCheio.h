#pragma once
// A disk that fills up when a test says so: SQLite's default file system
// wrapped so that, while the disk is "full", every write that would make a
// file longer fails with SQLITE_FULL, as on a real disk without free blocks
// (writes inside a file's present length still go through). Registered as
// the default file system while the object lives, so that a database the
// test opens meanwhile runs on it.
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace testsupport {

class DiscoCheio {
 public:
  DiscoCheio() {
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_) throw std::runtime_error("SQLite sem sistema de arquivos padrão");
    vfs_ = *real_;
    vfs_.zName = "disco-cheio";
    vfs_.szOsFile = static_cast<int>(sizeof(Arquivo)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = Abrir;
    Atual() = this;
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("registro do disco de teste");
  }
  ~DiscoCheio() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    Atual() = nullptr;
  }
  DiscoCheio(const DiscoCheio&) = delete;
  DiscoCheio& operator=(const DiscoCheio&) = delete;

  void Encher() { cheio_ = true; }
  void Esvaziar() { cheio_ = false; }
  // Writes refused since the disk was made.
  int Recusas() const { return recusas_; }

 private:
  struct Arquivo {
    sqlite3_file base;
    sqlite3_file* real;  // the wrapped file, right after this struct
  };

  static DiscoCheio*& Atual() {
    static DiscoCheio* atual = nullptr;
    return atual;
  }
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<Arquivo*>(f)->real; }

  static int Abrir(sqlite3_vfs* vfs, const char* nome, sqlite3_file* f, int flags, int* outFlags) {
    auto* self = static_cast<DiscoCheio*>(vfs->pAppData);
    auto* a = reinterpret_cast<Arquivo*>(f);
    a->real = reinterpret_cast<sqlite3_file*>(a + 1);
    std::memset(a->real, 0, static_cast<std::size_t>(self->real_->szOsFile));
    int rc = self->real_->xOpen(self->real_, nome, a->real, flags, outFlags);
    if (a->real->pMethods) {
      // Every call goes on to the wrapped file; only writes may be refused.
      // (Made once: connections on other threads open files meanwhile.)
      std::call_once(self->feitos_, [&] { self->Metodos(a->real->pMethods->iVersion); });
      a->base.pMethods = &self->metodos_;
    } else {
      a->base.pMethods = nullptr;
    }
    return rc;
  }
  void Metodos(int versao) {
      auto& m = metodos_;
      m = sqlite3_io_methods{};
      m.iVersion = versao < 3 ? versao : 3;
      m.xClose = Fechar;
      m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); };
      m.xWrite = Escrever;
      m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
      m.xSync = [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); };
      m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
      m.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
      m.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
      m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
      m.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
      m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
      m.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
      if (m.iVersion >= 2) {
        m.xShmMap = [](sqlite3_file* f, int i, int sz, int e, void volatile** p) {
          return Real(f)->pMethods->xShmMap(Real(f), i, sz, e, p);
        };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
        m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
      }
      if (m.iVersion >= 3) {
        // No memory-mapped reads: every page goes through xRead.
        m.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** p) {
          *p = nullptr;
          return SQLITE_OK;
        };
        m.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
      }
  }
  static int Fechar(sqlite3_file* f) {
    int rc = Real(f)->pMethods->xClose(Real(f));
    f->pMethods = nullptr;
    return rc;
  }
  static int Escrever(sqlite3_file* f, const void* dados, int n, sqlite3_int64 posicao) {
    auto* self = Atual();
    if (self && self->cheio_) {
      sqlite3_int64 tamanho = 0;
      Real(f)->pMethods->xFileSize(Real(f), &tamanho);
      if (posicao + n > tamanho) {
        ++self->recusas_;
        return SQLITE_FULL;
      }
    }
    return Real(f)->pMethods->xWrite(Real(f), dados, n, posicao);
  }
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods metodos_{};
  std::atomic<bool> cheio_{false};
  std::atomic<int> recusas_{0};
  std::once_flag feitos_;
};

}  // namespace testsupport
