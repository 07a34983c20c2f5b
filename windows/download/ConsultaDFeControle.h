#pragma once
// The download window's logic without its display: opening for a company,
// the background consult run (its thread, its order of steps, its
// interruption and its end), the log, the last-consult record and the
// registration of typed keys. The window (TfrmConsultaDFe) shows what this
// controller reports through IVisaoConsultaDFe.
//
// A run works on a copy of the login context taken when it starts. The
// in-progress flags stay set until the worker has really ended, also after
// "Interromper", so the company cannot change under a running consult.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "windows/download/ChavesPendentes.h"
#include "windows/download/ComponentesDFe.h"
#include "windows/download/ContextoConsulta.h"
#include "windows/download/FimConsulta.h"
#include "windows/download/LogConsulta.h"
#include "windows/download/RelogioReceita.h"
#include "windows/download/VisaoConsulta.h"

namespace download {

// The kinds ticked when a run starts.
struct TOpcoesConsulta {
  bool ConsultarNFe = true;   // cbkConsultarNFe
  bool ConsultarCTe = true;   // cbkCOnsultarCTe
  bool ConsultarNFSe = false; // cbkConsultarNFSe
  bool Nacional = false;      // cbkNacional
};

enum class TAbertura {
  MesmaEmpresa,  // the window keeps its state
  NovaEmpresa,   // the window clears its log and ticks the kinds
  Recusada,      // a consult of another company is running
};

class TConsultaDFeControle {
 public:
  static const char* const kMensagemTrocaEmpresa;

  // `pausa` replaces the 50 ms pause between NF-e batches (tests). Without
  // a clock of its own (`agora`, with `decorrido` for the clock that never
  // jumps) the controller runs by the program's (RelogioDoPrograma).
  TConsultaDFeControle(IVisaoConsultaDFe& visao, TComponentesDFe componentes, TRelogio agora = {},
                       std::function<void()> pausa = {}, TDecorrido decorrido = {});
  // Asks a running consult to stop and waits for its worker.
  ~TConsultaDFeControle();
  TConsultaDFeControle(const TConsultaDFeControle&) = delete;
  TConsultaDFeControle& operator=(const TConsultaDFeControle&) = delete;

  // The company part of ChamaForm.
  TAbertura ChamaForm(const admin::TDadosBasico& pDadosBasicos);
  // Header: legal name, a line break, CNPJ - municipality - state.
  std::string Cabecalho() const;
  const std::string& EmpresaConsultaID() const { return EmpresaConsultaID_; }

  // FormShow: consult and download buttons for staff or the profile's edit right.
  bool PodeConsultar(const admin::TPerfilUsuario* perfil) const;
  // FormShow: on the month's last day, the month's key in "ultima_data.ini".
  void RegistraUltimoDiaDoMes() const;

  // btnConsultarDFeClick: clears the log and starts the worker. False when a
  // run is going (or no company is set).
  bool ConsultarDFe(const TOpcoesConsulta& opcoes);
  // btnInterromperClick.
  void Interromper();
  bool ConsultaEmAndamento() const { return ConsultaEmAndamento_.load(); }
  bool InterrompeConsultaSolicitada() const { return InterrompeConsulta_.load(); }
  // Waits until no run is going; false when the time ran out.
  bool AguardaFim(std::chrono::milliseconds limite);

  // The popup's "Salvar" (SaveDownXMLClick) without its dialogs.
  TChaveInformada SalvaChaveInformada(const std::string& edtChave);

  TLogConsulta& Log() { return log_; }
  // The folder of the runs' log files ("Log" in the application folder),
  // one file per run, the folder and its files this account's alone; a
  // file is kept kDiasDosLogs days.
  static std::filesystem::path PastaDosLogs();
  static constexpr int kDiasDosLogs = 30;
  // Why the last run's log could not go to its file (empty when it did).
  const std::string& FalhaArquivoLog() const { return falhaArquivoLog_; }
  // The clock the runs measure their rules by.
  TRelogioReceita& Relogio() { return *relogio_; }
  // The name the company's reservation gives this workstation: the
  // computer's, unless one is set.
  std::string Estacao() const;
  void SetEstacao(std::string nome);

 private:
  void Worker(admin::TDadosBasico dados, TOpcoesConsulta opcoes);
  // False when the run stopped early (an interrupt test, or a CT-e component
  // that could not be set up): the company's last consult is not recorded.
  bool ExecutaConsultas(TContextoConsulta& ctx, const TOpcoesConsulta& opcoes, class TPassosConsulta& passos);
  // The company's last consult on record, or that there is none (or that
  // it could not be read).
  std::string ObtemUltimaConsulta(TContextoConsulta& ctx);
  // Takes the company's reservation for the run; when the run must not go
  // on (another workstation's run, or a server that could not tell), logs
  // why and returns the reason the run's end gives.
  std::optional<std::string> ReservaEmpresa(TContextoConsulta& ctx, class TReservaConsulta& reserva);
  // The run's whole log goes to a file of its own in PastaDosLogs.
  void AbreArquivoDoLog();
  // The end step: the closing lines, the window's status and buttons, the
  // flags cleared last.
  void Fim(const TFimConsulta& fim);

  IVisaoConsultaDFe& visao_;
  std::unique_ptr<TRelogioReceita> relogioProprio_;
  TRelogioReceita* relogio_;
  TComponentesDFe componentes_;
  std::function<void()> pausa_;
  TLogConsulta log_;
  std::string falhaArquivoLog_;

  admin::TDadosBasico DadosConsulta_;
  std::string EmpresaConsultaID_;
  std::atomic<bool> ConsultaEmAndamento_{false};
  std::atomic<bool> InterrompeConsulta_{false};

  mutable std::mutex mutex_;
  std::condition_variable fim_;
  std::string estacao_;
  std::thread worker_;
};

}  // namespace download
