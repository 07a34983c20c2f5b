#pragma once
// The events consult of the NF-e list: the window records that the user
// consulted the note's events (NFE_DUPLICIDADE_EVENTO, once per note) and
// starts the maker's sibling program with the note's access key, the
// company id, the note id and the user id, waits until it ends and reloads
// the list.
//
// The program is named in "vestra.ini" in the application folder:
//   [VESTRA]
//   COMANDO=/opt/vestra/vestra   (absolute, relative to the application
//                                 folder, or a name found on PATH)
// Without a command there, "Vestra/Vestra" in the application folder is
// used when it exists. It runs with its own folder as working folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "windows/manager/EnvioManifesto.h"

namespace gerenciar {

inline constexpr const char* kArquivoProgramaIrmao = "vestra.ini";

struct TComandoIrmao {
  std::string Programa;  // the resolved program file
  std::filesystem::path PastaTrabalho;
};

// The configured sibling program; nullopt when none is set or found.
std::optional<TComandoIrmao> ComandoProgramaIrmao();

class TProgramaIrmao {
 public:
  explicit TProgramaIrmao(admin::TDadosBasico dados, TRelogio agora = {});

  // Records the consult of the note's events (a note already recorded adds
  // nothing). Raises std::runtime_error "Erro. " + the cause when the
  // record cannot be read; a refused insert is ignored.
  void RegistraConsulta(int idNota, const std::string& chave);

  // The program's arguments: key, company id, note id, user id.
  std::vector<std::string> Argumentos(const std::string& chave, int idNota) const;

  // Starts the program and waits until it ends (on the calling thread):
  // -1 when it was not started (none configured, or it could not run),
  // 0 otherwise.
  int ExecutaConsultaEventos(const std::string& chave, int idNota) const;

 private:
  admin::TDadosBasico dados_;
  TRelogio agora_;
};

}  // namespace gerenciar
