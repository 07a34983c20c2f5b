/*
 * Finds the sibling program and runs the note's events consult through it. ComandoProgramaIrmao
 * reads the command from the ini file or falls back to the default path. RegistraConsulta records
 * the consult. ExecutaConsultaEventos runs the program with Argumentos and waits for it to end.
 */
#include "windows/manager/ProgramaIrmao.h"

#include <stdexcept>
#include <utility>

#include "platform/AppFolder.h"
#include "platform/IniFile.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "windows/manager/EventosCentral.h"

namespace gerenciar {

namespace fs = std::filesystem;

namespace {

std::optional<TComandoIrmao> Comando(const fs::path& programa) {
  // The program's own folder becomes its working folder.
  return TComandoIrmao{programa.string(), programa.parent_path()};
}

}  // namespace

std::optional<TComandoIrmao> ComandoProgramaIrmao() {
  const fs::path app = platform::AppFolder();
  const platform::TMemIniFile ini(app / kArquivoProgramaIrmao);
  const std::string comando = platform::Trim(ini.ReadString("VESTRA", "COMANDO", ""));
  // A blank or missing COMMAND falls back to the default path, which is used only if it is an
  // executable file.
  if (comando.empty()) {
    const fs::path padrao = app / "Vestra" / "Vestra";
    if (platform::IsExecutableFile(padrao)) return Comando(padrao);
    return std::nullopt;
  }
  // A configured command that cannot be resolved gives nullopt and does not try the default path.
  if (auto programa = platform::ResolveCommand(app, comando)) return Comando(*programa);
  return std::nullopt;
}

TProgramaIrmao::TProgramaIrmao(admin::TDadosBasico dados, TRelogio agora)
    : dados_(std::move(dados)), agora_(agora ? std::move(agora) : TRelogio(platform::Now)) {}

void TProgramaIrmao::RegistraConsulta(int idNota, const std::string& chave) {
  bool inserido = false;
  // Whether a row was inserted is ignored. Only a failed read (Ok false) raises.
  const auto r = RegistraConsultaEventos(idNota, chave, dados_.EmpresaAtivaID, agora_(), inserido);
  if (!r.Ok) throw std::runtime_error("Erro. " + r.Erro);
}

std::vector<std::string> TProgramaIrmao::Argumentos(const std::string& chave, int idNota) const {
  return {chave, dados_.EmpresaAtivaID, std::to_string(idNota), dados_.UsuarioLogadoID};
}

int TProgramaIrmao::ExecutaConsultaEventos(const std::string& chave, int idNota) const {
  const auto comando = ComandoProgramaIrmao();
  if (!comando) return -1;
  const int status =
      platform::Shell()->RunProcess(comando->Programa, Argumentos(chave, idNota), comando->PastaTrabalho.string());
  // Any status of zero or more gives 0, even the program's own nonzero exit code. Only a negative
  // status gives -1.
  return status < 0 ? -1 : 0;
}

}  // namespace gerenciar
