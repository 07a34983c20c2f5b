#pragma once
// The copy of the received NF-e's XML into the company's supplier folder
// after an activation: every note of the company not yet marked as
// integrated, with its XML on the server, is written below the folder as
// 20yy/<month>/<ISSUER>/<number>.xml and then marked as integrated. It runs
// on a thread of its own; while it runs the flag it is given is set and the
// main window refuses to activate another company.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "app/TarefaSegundoPlano.h"
#include "platform/MemTable.h"

namespace app {

class TCopiaXMLFornecedor {
 public:
  // `CopiandoXML` is the main window's flag; it outlives the copier.
  explicit TCopiaXMLFornecedor(std::atomic<bool>& CopiandoXML);
  ~TCopiaXMLFornecedor();
  TCopiaXMLFornecedor(const TCopiaXMLFornecedor&) = delete;
  TCopiaXMLFornecedor& operator=(const TCopiaXMLFornecedor&) = delete;

  // Starts the copy of company `idEmpresa` into `pasta` on a thread of its
  // own. Nothing starts (false) when the folder is not an existing folder
  // or a copy is still running.
  bool Inicia(const std::string& pasta, const std::string& idEmpresa);
  // Asks a running copy to stop after the file it is writing.
  void Interrompe() { interromper_ = true; }
  // Waits for a running copy; `processa` keeps the UI thread serving meanwhile.
  void Aguarda(const std::function<void()>& processa);
  bool EmExecucao() const { return tarefa_.EmExecucao(); }

  // The copy itself, on the calling thread: sets the flag, copies, clears
  // the flag (also when a step fails, which ends the copy silently). Returns
  // the number of notes marked as integrated.
  int CopiaXMLFornecedor(const std::filesystem::path& pasta, const std::string& idEmpresa);
  // Marks note `id` as integrated on the server; failures are ignored.
  void MarcaNFeIntegrada(const std::string& id);

  platform::TMemTable tableNFECopiaXML;
  platform::TMemTable TableUpdateNFE;

 private:
  std::atomic<bool>& copiando_;
  std::atomic<bool> interromper_{false};
  TTarefaSegundoPlano tarefa_;
};

}  // namespace app
