#pragma once
// The environment of a test's scope: a variable set and then restored, and
// a machine without any program that opens documents.
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/System.h"
#include "support/TempDir.h"

namespace testsupport {

// Sets an environment variable for the lifetime of the object.
class VariavelDeAmbiente {
 public:
  VariavelDeAmbiente(const char* nome, const std::string& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) anterior_ = v;
    setenv(nome, valor.c_str(), 1);
  }
  ~VariavelDeAmbiente() {
    if (anterior_)
      setenv(nome_, anterior_->c_str(), 1);
    else
      unsetenv(nome_);
  }
  VariavelDeAmbiente(const VariavelDeAmbiente&) = delete;
  VariavelDeAmbiente& operator=(const VariavelDeAmbiente&) = delete;

 private:
  const char* nome_;
  std::optional<std::string> anterior_;
};

// The program's own shell on a PATH of an empty folder: as on a machine
// without a desktop, no opener (xdg-open) and so no program for any file.
class SemProgramaParaDocumentos {
 private:
  TempDir vazia_;
  VariavelDeAmbiente path_{"PATH", vazia_.str()};
  platform::ScopedShell shell_{nullptr};
};

}  // namespace testsupport
