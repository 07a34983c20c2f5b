#pragma once
// The main window's dashboard without any widget: the six counters of the
// active company and the list of documents whose XML is still to be
// downloaded, refreshed by one run at a time on a background thread, and the
// deletion of a pending record. The window supplies the UI steps through
// IPainelVisao and the hand-off to the UI thread.
#include <atomic>
#include <functional>
#include <string>

#include "app/PrincipalControle.h"
#include "app/TarefaSegundoPlano.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"

namespace app {

// The six counter texts, in the order a refresh reads them.
struct TValoresPainel {
  std::string F_DataUltimaConsulta = " - ";
  std::string F_NotasSemManifestar = "0";
  std::string F_QtdeNFeEntradaMes = "0";
  std::string F_QtdeCTeEntradaMes = "0";
  std::string F_QtdeNFeSaidaMes = "0";
  std::string F_UltNFeSaidaIntegrada = " - ";
};

// "Ultima consulta" as shown: "[{}]" and "null" give " - ", any other text
// has every "-" replaced by "/".
std::string TextoUltimaConsulta(const std::string& resultado);

// The UI steps of a refresh run, each called through the hand-off.
class IPainelVisao {
 public:
  virtual ~IPainelVisao() = default;
  // Loading panels over the six tiles; the pending list hidden when asked.
  virtual void InicioAtualizacao(bool ocultaLista) = 0;
  // The six value labels; the loading panels freed.
  virtual void MostraValores(const TValoresPainel& valores) = 0;
  // The pending list emptied, hidden and put in update mode.
  virtual void InicioListaPendentes() = 0;
  // One pending item (position from 1).
  virtual void AdicionaNotaPendente(int posicao, const std::string& idEmpresa, const std::string& chave,
                                    const std::string& fornecedor, platform::TDateTime gravacao) = 0;
  // The list shown when it holds an item; update mode ended. `falha`: the
  // text of a list read that failed (TextoFalhaLeitura), shown in place of
  // the list; empty when the list was read.
  virtual void FimListaPendentes(const std::string& falha) = 0;
};

// Outcome of the deletion of a pending record.
struct TExclusaoPendente {
  bool Encontrado = false;  // the record was found on the server
  bool Excluido = false;    // the server confirmed the deletion ("Sucess:")
  std::string Resposta;     // the server's reply or the failure's message
};

class TPainelControle {
 public:
  TPainelControle();
  ~TPainelControle();
  TPainelControle(const TPainelControle&) = delete;
  TPainelControle& operator=(const TPainelControle&) = delete;

  void SetSincroniza(TSincroniza s) { sincroniza_ = std::move(s); }
  // Connectivity probe (default: TCNUtils::IsNetConected).
  void SetConectado(std::function<bool()> probe) { conectado_ = std::move(probe); }

  // Starts one refresh run for company `idEmpresa` on a thread of its own.
  // Nothing starts without a company or while a run is in progress (false).
  // The run checks the connectivity probe first and ends when it fails.
  bool AtualizaPainelInformacoes(const std::string& idEmpresa, IPainelVisao& visao);
  // A run (or an activation's first steps) holds this flag; a timer tick
  // that finds it set starts nothing.
  std::atomic<bool> AtualizandoPainel{false};
  // Runs since the last reload of the pending list: 11 after an activation,
  // 6 asks for a reload at the next run.
  std::atomic<int> ContadorAtualizacaoPainel{11};
  // Asks the running (or next) run to reload the pending list.
  void SolicitaRecargaLista() { recargaSolicitada_ = true; }

  // Waits for a running refresh; `processa` keeps the UI thread serving the
  // run's hand-offs meanwhile. Later UI steps of that run are skipped.
  void Encerra(const std::function<void()>& processa);
  // Takes refreshes again after Encerra (the window serves a new login).
  void Retoma() { encerrando_ = false; }
  // Number of runs that got past the probe (for the window's tests).
  int Execucoes() const { return execucoes_; }

  // Deletes the pending record of `chave` in company `idEmpresa`; runs on
  // the calling thread.
  TExclusaoPendente ExcluiNotaPendente(const std::string& chave, const std::string& idEmpresa);

  // Tables of the last run (read by the UI thread only in the run's UI steps).
  TValoresPainel Valores;
  platform::TMemTable tableXMLPendente;
  platform::TMemTable tableDeleteXMLPendente;

 private:
  void Executa(const std::string& idEmpresa, IPainelVisao& visao);
  void Ui(const std::function<void()>& fn);
  // The failure text of the read; empty when it was read.
  std::string CarregaNotasPendentes(const std::string& idEmpresa);

  TSincroniza sincroniza_;
  std::function<bool()> conectado_;
  std::atomic<bool> encerrando_{false};
  std::atomic<bool> recargaSolicitada_{false};
  std::atomic<int> execucoes_{0};
  TTarefaSegundoPlano tarefa_;
};

}  // namespace app
