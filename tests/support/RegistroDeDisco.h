#pragma once
// What a power cut would take back, seen without one: records, while it
// lives, every step the program makes to put a file on the disk (the file
// synced, the rename, the folder synced: platform/GravacaoDuravel.h), in one
// order with the test's own marks (a request the central server received),
// and says of a file whether its last write was made durable and before
// which mark.
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/GravacaoDuravel.h"

namespace testsupport {

class RegistroDeDisco {
 public:
  struct Evento {
    std::optional<platform::TPassoDeDisco> passo;  // none: a mark of the test
    std::filesystem::path caminho;                 // normalised
    std::string marca;
  };

  RegistroDeDisco() {
    anterior_ = platform::ObservaDisco([this](platform::TPassoDeDisco passo, const std::filesystem::path& p) {
      std::lock_guard<std::mutex> l(m_);
      eventos_.push_back({passo, Normal(p), {}});
    });
  }
  ~RegistroDeDisco() { platform::ObservaDisco(std::move(anterior_)); }
  RegistroDeDisco(const RegistroDeDisco&) = delete;
  RegistroDeDisco& operator=(const RegistroDeDisco&) = delete;

  // A mark of the test, in the order of the steps.
  void Marca(const std::string& marca) {
    std::lock_guard<std::mutex> l(m_);
    eventos_.push_back({std::nullopt, {}, marca});
  }

  std::vector<Evento> Eventos() const {
    std::lock_guard<std::mutex> l(m_);
    return eventos_;
  }

  // The last time a file took its name, and whether that write was durable:
  // the file synced before the rename, with no other rename of it between,
  // and its folder synced after it.
  struct Escrita {
    bool renomeado = false;
    bool duravel = false;
    std::size_t sincronizado = 0;  // index of the file's sync
    std::size_t pasta = 0;         // index of the folder's sync after the rename
  };
  Escrita UltimaEscrita(const std::filesystem::path& arquivo) const {
    const std::vector<Evento> ev = Eventos();
    const std::filesystem::path alvo = Normal(arquivo), pasta = alvo.parent_path();
    Escrita e;
    std::size_t renome = ev.size();
    for (std::size_t i = ev.size(); i-- > 0;)
      if (ev[i].passo == platform::TPassoDeDisco::Renomeado && ev[i].caminho == alvo) {
        renome = i;
        break;
      }
    if (renome == ev.size()) return e;
    e.renomeado = true;
    bool sincronizado = false, pastaDepois = false;
    for (std::size_t i = renome; i-- > 0;) {
      if (ev[i].caminho != alvo) continue;
      if (ev[i].passo == platform::TPassoDeDisco::Renomeado) break;
      if (ev[i].passo == platform::TPassoDeDisco::ArquivoSincronizado) {
        sincronizado = true;
        e.sincronizado = i;
        break;
      }
    }
    for (std::size_t i = renome + 1; i < ev.size(); ++i)
      if (ev[i].passo == platform::TPassoDeDisco::PastaSincronizada && ev[i].caminho == pasta) {
        pastaDepois = true;
        e.pasta = i;
        break;
      }
    e.duravel = sincronizado && pastaDepois;
    return e;
  }

  // The marks between two indexes (exclusive).
  std::vector<std::string> MarcasEntre(std::size_t de, std::size_t ate) const {
    const std::vector<Evento> ev = Eventos();
    std::vector<std::string> r;
    for (std::size_t i = de + 1; i < ate && i < ev.size(); ++i)
      if (!ev[i].passo) r.push_back(ev[i].marca);
    return r;
  }

  static std::filesystem::path Normal(const std::filesystem::path& p) {
    std::filesystem::path n = std::filesystem::absolute(p).lexically_normal();
    if (!n.has_filename() && n.has_parent_path()) n = n.parent_path();
    return n;
  }

 private:
  mutable std::mutex m_;
  std::vector<Evento> eventos_;
  platform::TObservadorDeDisco anterior_;
};

}  // namespace testsupport
