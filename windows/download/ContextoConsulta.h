#pragma once
// What the steps of one consult run share: a copy of the login context taken
// when the run starts (the active company cannot change under the run), the
// log, the stop request, the screen, the components, the central server and
// the clock.
#include <array>
#include <atomic>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"
#include "windows/download/ComponentesDFe.h"
#include "windows/download/FimConsulta.h"
#include "windows/download/LogConsulta.h"
#include "windows/download/OrcamentoDownload.h"
#include "windows/download/RelogioReceita.h"
#include "windows/download/RepositorioDownload.h"
#include "windows/download/VisaoConsulta.h"

namespace download {

// The silent end of a consult whose reason is already logged; the run logs
// it once more after "sefaz fora de operação. ".
class EAbort : public std::runtime_error {
 public:
  EAbort() : std::runtime_error("operação abortada") {}
};

// The kinds of consult of a run, each with its own set-up.
enum class TTipoConsulta { NFe, CTe, NFSePrestados, NFSeTomados };

// The NF-e services the steps by access key reach (the typed and pending
// keys, and the notes of the NSU consult): the note's situation at its
// authorizer, the recipient's manifest events and the download by key.
enum class TServicoNFe { Situacao, Manifesto, DownloadPorChave };

class TContextoConsulta {
 public:
  TContextoConsulta(admin::TDadosBasico dados, TLogConsulta& log, const std::atomic<bool>& interrompe,
                    IVisaoConsultaDFe& visao, TComponentesDFe& componentes, TOrcamentoDownload& orcamento,
                    TRelogio agora);

  const admin::TDadosBasico Dados;
  TLogConsulta& Log;
  IVisaoConsultaDFe& Visao;
  TComponentesDFe& Componentes;
  TOrcamentoDownload& Orcamento;
  const TRepositorioDownload Repositorio;

  // The company configuration row, loaded by the NF-e set-up.
  platform::TMemTable ConfigEmpresa;
  bool ConfigCarregada = false;
  // Set once a service answered 656 (excessive use) in this run: no further
  // manifest, situation consult or download by key is sent to it.
  bool ConsumoIndevidoNFe = false;

  // Why the set-up of a kind could not be completed in this run (null while
  // none failed): the company's consults of that kind are not made again in
  // this run.
  const std::string* FalhaConfiguracao(TTipoConsulta tipo) const;
  // `dita`: the log has said it once for the whole run (an expired
  // certificate, which every kind shares), and the steps say nothing more.
  void RegistraFalhaConfiguracao(TTipoConsulta tipo, const std::string& causa, bool dita = false);
  bool FalhaDita(TTipoConsulta tipo) const { return falhasDitas_[static_cast<std::size_t>(tipo)]; }
  // The cause of the last set-up of a kind that failed in this run, whether
  // or not the next one may succeed (empty while none failed).
  void AnotaCausaConfiguracao(TTipoConsulta tipo, const std::string& causa) {
    causasConfiguracao_[static_cast<std::size_t>(tipo)] = causa;
  }
  const std::string& CausaConfiguracao(TTipoConsulta tipo) const {
    return causasConfiguracao_[static_cast<std::size_t>(tipo)];
  }
  // The log line of a kind whose set-up failed: the consult, the company and
  // the cause.
  std::string LinhaConsultaCancelada(TTipoConsulta tipo) const;
  // The log line of a set-up that failed because a read of the central
  // server failed (the next set-up of the kind reads again).
  std::string LinhaConfiguracaoNaoLida(TTipoConsulta tipo, const std::string& causa) const;
  // The step of a kind as the run's end names it ("consulta NF-e").
  static std::string Etapa(TTipoConsulta tipo);

  // A step that could not do its work: the run's end says so, with the
  // cause put on one line (callable from any thread).
  void RegistraFalhaEtapa(const std::string& etapa, const std::string& causa);
  std::vector<TFalhaEtapa> FalhasEtapas() const;
  // The national NF-e distribution answered this run with documents or
  // with none to give (137, 138), and no service of the steps by key failed
  // to answer: the company's NF-e were consulted, and only then is it the
  // company's last consult.
  void MarcaNFeConsultada() { nfeConsultada_ = true; }
  bool NFeConsultada() const;

  // A service of the steps by key did not answer (SemRespostaDoServico):
  // the run's end names it with its address and the cause, and nothing
  // more is asked of it in this run; the rows that need it wait as they are
  // for the next run.
  void RegistraSemResposta(TServicoNFe servico, const std::exception& e);
  bool SemResposta(TServicoNFe servico) const { return semResposta_[static_cast<std::size_t>(servico)]; }
  // The step of a service as the run's end names it ("download da NF-e por
  // chave").
  static std::string Etapa(TServicoNFe servico);

  void AdicionaLog(const std::string& linha) { Log.AdicionaLog(linha); }
  bool InterrompeConsulta() const { return interrompe_.load(); }
  // The stop request itself, for components that cancel a request in flight.
  const std::atomic<bool>* Interrupcao() const { return &interrompe_; }
  platform::TDateTime Agora() const { return agora_(); }

  // The company's CNPJ digits and state code as the services want them.
  std::string CNPJ() const;
  int CodigoUF() const;
  std::filesystem::path PastaEmpresa() const;
  // Logs why the run stops at a test point: "Processo interrompido pelo
  // usuário: " and the user's name followed by `complemento` at every test
  // point that meets the user's request, or the reason the run stopped
  // itself (DefineMotivoParada), said once in the run.
  void LogaInterrupcao(const std::string& complemento = {});
  // The run stops for a reason of its own, not the user's (its stop request
  // is set by whoever calls this, afterwards).
  void DefineMotivoParada(const std::string& motivo);

 private:
  const std::atomic<bool>& interrompe_;
  TRelogio agora_;
  mutable std::mutex motivoMutex_;
  std::string motivoParada_;
  bool motivoDito_ = false;
  std::vector<TFalhaEtapa> falhasEtapas_;
  bool nfeConsultada_ = false;
  std::array<bool, 3> semResposta_{};
  std::array<std::optional<std::string>, 4> falhasConfiguracao_;
  std::array<bool, 4> falhasDitas_{};
  std::array<std::string, 4> causasConfiguracao_;
};

// The access key of a document without the digits it cannot hold; the
// positions 7-20 of a key are its issuer's CNPJ.
std::string CNPJDaChave(const std::string& chave);

}  // namespace download
