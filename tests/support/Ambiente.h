#pragma once
// The environment of a test's scope: a variable set and then restored, a
// machine without any program that opens documents, and a desktop whose
// only program for PDF files is a viewer of the test's own.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"
#include "support/TempDir.h"

namespace testsupport {

// Sets an environment variable (nothing: removes it) for the lifetime of
// the object.
class VariavelDeAmbiente {
 public:
  VariavelDeAmbiente(const char* nome, const std::optional<std::string>& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) anterior_ = v;
    if (valor)
      setenv(nome, valor->c_str(), 1);
    else
      unsetenv(nome);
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

// The machine's time zone for the lifetime of the object (TZ, as the C
// library's local time reads it). Set it before the test starts threads.
class FusoHorario {
 public:
  explicit FusoHorario(const char* tz) : tz_("TZ", tz) { tzset(); }

 private:
  // Read anew when the variable was restored (destroyed after it).
  struct Relido {
    ~Relido() { tzset(); }
  } relido_;
  VariavelDeAmbiente tz_;
};

// The program's own shell on a PATH of an empty folder: as on a machine
// without a desktop, no opener (xdg-open) and so no program for any file.
class SemProgramaParaDocumentos {
 private:
  TempDir vazia_;
  VariavelDeAmbiente path_{"PATH", vazia_.str()};
  platform::ScopedShell shell_{nullptr};
};

// A desktop session as the system's opener (xdg-open, of the machine) sees
// it: a display, no desktop environment of its own, no web browser, and the
// applications and default programs of the test's folders only. With
// `visualizador`, a PDF viewer is the default program for PDF files: a
// program of the test that notes each file it is given (Abertos) and ends.
// The program's own shell is used, whatever the test had installed, waiting
// for the opener's answer longer than its 10 s: on a loaded machine the
// opener (a shell script) may take that long to say it found no program.
class DesktopDeTeste {
 public:
  explicit DesktopDeTeste(bool visualizador) {
    namespace fs = std::filesystem;
    const fs::path raiz = pasta_.path();
    fs::create_directories(raiz / "dados" / "applications");
    fs::create_directories(raiz / "config");
    const fs::path programa = raiz / "visualizador-pdf";
    std::ofstream(programa) << "#!/bin/sh\necho \"$1\" >> '" << Registro().string() << "'\n";
    fs::permissions(programa, fs::perms::owner_all);
    if (visualizador) {
      std::ofstream(raiz / "dados" / "applications" / "visualizador-pdf.desktop")
          << "[Desktop Entry]\nType=Application\nName=Visualizador de PDF\nExec=" << programa.string()
          << " %f\nMimeType=application/pdf;\n";
      std::ofstream(raiz / "config" / "mimeapps.list")
          << "[Default Applications]\napplication/pdf=visualizador-pdf.desktop\n";
    }
  }

  // The files the viewer was given, in order.
  std::vector<std::string> Abertos() const {
    std::vector<std::string> linhas;
    std::ifstream in(Registro());
    for (std::string l; std::getline(in, l);) linhas.push_back(l);
    return linhas;
  }

 private:
  std::filesystem::path Registro() const { return pasta_.path() / "abertos"; }

  TempDir pasta_;
  VariavelDeAmbiente display_{"DISPLAY", ":97"};
  VariavelDeAmbiente wayland_{"WAYLAND_DISPLAY", std::nullopt};
  VariavelDeAmbiente desktop_{"XDG_CURRENT_DESKTOP", std::nullopt};
  VariavelDeAmbiente sessao_{"DESKTOP_SESSION", std::nullopt};
  VariavelDeAmbiente kde_{"KDE_FULL_SESSION", std::nullopt};
  VariavelDeAmbiente gnome_{"GNOME_DESKTOP_SESSION_ID", std::nullopt};
  VariavelDeAmbiente barramento_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  VariavelDeAmbiente navegador_{"BROWSER", "navegador-que-nao-existe"};
  VariavelDeAmbiente dados_{"XDG_DATA_HOME", (pasta_.path() / "dados").string()};
  VariavelDeAmbiente pastasDados_{"XDG_DATA_DIRS", (pasta_.path() / "dados").string()};
  VariavelDeAmbiente config_{"XDG_CONFIG_HOME", (pasta_.path() / "config").string()};
  VariavelDeAmbiente pastasConfig_{"XDG_CONFIG_DIRS", (pasta_.path() / "config").string()};
  platform::ScopedShell shell_{platform::MakeDefaultShell(60)};
};

}  // namespace testsupport
