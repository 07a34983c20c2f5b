#pragma once
// The send run of the management window's send page: the set-up of both
// components and, when both are ready, one event per ticked note through
// the window's NF-e component (the three NF-e manifests) or the CT-e
// routines (ConfirmacaoCTe.h). Each outcome is recorded on the central
// server, marked on the note's row and, when it failed, kept in the run's
// error list (cdsMensagemErro), which the user reads by double-clicking the
// row. An NF-e ends done ("3"), failed ("2", with its reason) or, when the
// service registered nothing (a batch the component did not accept, excessive
// use, a status no step handles), waiting ("0") without an error row, so that
// the next run sends it again. Several workstations may manifest the same
// note: an event the central server has already is not sent again, a
// duplicate answer (the event exists) is recorded, never taken for a
// failure, and a note has one NFE_USUARIO_MANIFESTOU row per registered
// event, also when a run is repeated after one that stopped halfway.
//
// The run works on the worker thread of the send: it reads and writes only
// the table it is given and reports through IAcompanhamentoEnvio.
#include <atomic>
#include <functional>
#include <set>
#include <string>

#include "admin/DadosBasico.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"
#include "windows/manager/ComponentesGerenciar.h"
#include "windows/manager/EventosCentral.h"
#include "windows/manager/ManifestoEventos.h"

namespace gerenciar {

// What the run shows while it works (called on the run's thread).
class IAcompanhamentoEnvio {
 public:
  virtual ~IAcompanhamentoEnvio() = default;
  // The status label's two lines.
  virtual void Status(const std::string& texto) = 0;
  virtual void AvancaProgresso() = 0;
  // A row's new state ("1" being sent, "2" failed, "3" done).
  virtual void SituacaoNota(int idNF, const std::string& situacao) = 0;
  // The pause between two NF-e (the service's pace).
  virtual void Pausa(int milissegundos) = 0;
};

using TRelogio = std::function<platform::TDateTime()>;

class TEnvioManifesto {
 public:
  TEnvioManifesto(TConfiguradorGerenciar& configurador, TComponentesGerenciar& componentes,
                  IAcompanhamentoEnvio& acompanhamento, TRelogio agora = {});

  // Sets the NF-e and then the CT-e component up and, when both answered 0,
  // sends `op` for every row of `lista` (the ticked rows), with the
  // justification of the send page. Answers the last set-up code.
  int Executa(TOperacao op, platform::TMemTable& lista, const std::string& justificativa);

  // The outcome message after Executa answered `codigo`: the set-up's red
  // text when it failed; after a set-up that answered 0, the green closing
  // text whatever the rows' outcome (each row shows its own), also after a
  // run the user stopped.
  TAviso AvisoFim(int codigo) const;

  // Asks the run to stop (from any thread): the note being sent finishes,
  // no further note is sent and those keep their waiting state.
  void Interrompe() { interrompido_ = true; }
  bool Interrompido() const { return interrompido_; }

  // The run's error list: idNF (the note's NFE_ID), Mensagem. It also holds
  // what a note done in an unusual way has to tell (its event was recorded
  // by another workstation, or without its file).
  platform::TMemTable cdsMensagemErro;
  // The text of a note; empty when it has none.
  std::string MensagemErro(int idNF) const;
  // The notes that failed.
  int Falhas() const { return static_cast<int>(falhas_.size()); }

  // For the CT-e routines.
  TConfiguradorGerenciar& Configurador() { return configurador_; }
  TComponentesGerenciar& Componentes() { return componentes_; }
  const admin::TDadosBasico& Dados() const { return configurador_.Dados(); }
  platform::TDateTime Agora() const { return agora_(); }
  const std::string& Justificativa() const { return justificativa_; }
  // Status line: "<cabeçalho> [ contador/total ]", a line break and `texto`.
  void Status(const std::string& cabecalho, int contador, const platform::TMemTable& lista, const std::string& texto);
  // Writes the state into the current row of `lista` and reports it.
  void Situacao(platform::TMemTable& lista, const std::string& situacao);
  // Marks the current row failed with its reason.
  void Falha(platform::TMemTable& lista, const std::string& mensagem);
  // Adds a text to the current row's message (shown by double click)
  // without changing its state.
  void Aviso(platform::TMemTable& lista, const std::string& mensagem);
  void AvancaProgresso() { acompanhamento_.AvancaProgresso(); }
  // "cStat - xMotivo".
  static std::string Rejeicao(int cStat, const std::string& xMotivo);

 private:
  bool EventoNFe(const TDefinicaoOperacao& op, platform::TMemTable& lista);
  // Handles one reply item of a note.
  void TrataRetornoNFe(const TDefinicaoOperacao& op, platform::TMemTable& lista, int contador, int cStat,
                       const std::string& xMotivo, const std::string& arquivoEvento);
  // A rejection: the event recorded from the note's saved file, or the note
  // failed with the service's reason `xMotivo`.
  void ArquivoSalvo(const TDefinicaoOperacao& op, platform::TMemTable& lista, const std::string& xMotivo,
                    const std::string& arquivoEvento);
  // A duplicate: the authority has the event. Done when the central server
  // has it; else recorded from the saved file, from the file the note's
  // situation consult gives, or, when neither is to be had, without a file
  // (the note's message says so).
  void Duplicidade(const TDefinicaoOperacao& op, platform::TMemTable& lista, int contador,
                   const std::string& xMotivo, const std::string& arquivoEvento);
  // The note's registered event of the operation, from the situation
  // consult, written as the saved event file `arquivoEvento`; false (with
  // the reason) when the consult failed or does not list it.
  bool BuscaEventoRegistrado(const TDefinicaoOperacao& op, const std::string& chave,
                             const std::string& arquivoEvento, std::string& motivo);
  // Whether the central server has the note's event of the operation (a
  // read that fails counts as no).
  bool EventoNoServidor(const TDefinicaoOperacao& op, int idNota);
  // The note's NFE_USUARIO_MANIFESTOU row, unless it has one for the operation.
  void RegistraManifesto(const TDefinicaoOperacao& op, int idNota);
  // The note's event row of the operation, dated now, unless it has one.
  TResultadoCentral RegistraEventoAgora(const TDefinicaoOperacao& op, int idNota);
  // Whether the note has its event after a write of it: written, or there
  // from another workstation whose write went first.
  bool Gravado(const TResultadoCentral& gravacao, const TDefinicaoOperacao& op, int idNota);

  TConfiguradorGerenciar& configurador_;
  TComponentesGerenciar& componentes_;
  IAcompanhamentoEnvio& acompanhamento_;
  TRelogio agora_;
  std::string justificativa_;
  int contador_ = 0;
  std::string mensagemConfiguracao_;
  std::atomic<bool> interrompido_{false};
  std::set<int> falhas_;
};

// An event read back from a note's saved file.
struct TEventoArquivo {
  platform::TDateTime dhRegEvento = 0;  // the authority's registration time
  std::string xJust;                    // the justification, trimmed
};
// Reads a saved event file with the reading component (its event list is
// emptied first); false when the file cannot be read or holds no event of
// `codigoEvento` for `chave` with the authority's registration.
bool LeArquivoEventoNFe(dfe::nfe::TVORuNFe& leitura, const std::string& arquivo, const std::string& codigoEvento,
                        const std::string& chave, TEventoArquivo& evento);

// The name of a note's saved event file: the folder, the event code, the
// access key and "01-procEventoNFe.xml" (the processed event of sequence 1);
// empty when the key is no access key of 44 digits.
std::string ArquivoEventoNFe(const std::string& pastaEvento, const std::string& codigoEvento, const std::string& chave);

}  // namespace gerenciar
