#pragma once
// How a consult run ended, as the user is told: the log's closing lines, the
// download window's status and, while that window is closed, the main
// window's. A run that did not consult the company, or one of whose steps
// could not do its work (a service that did not answer, a consult refused
// or not made), never reads as concluded: its closing lines and its status
// name each such step and its cause, in Portuguese, with the address of the
// service it could not reach.
#include <string>
#include <vector>

namespace download {

// A step of a run that did not do its work: the step as the user knows it
// ("consulta NF-e") and why.
struct TFalhaEtapa {
  std::string Etapa;
  std::string Causa;
  bool operator==(const TFalhaEtapa&) const = default;
};

enum class TDesfecho {
  Concluida,     // every step did its work
  ComFalhas,     // a step could not (Falhas says which and why)
  NaoRealizada,  // the company was not consulted at all (Motivo says why)
  Interrompida,  // stopped on the user's word
};

struct TFimConsulta {
  TDesfecho Desfecho = TDesfecho::Concluida;
  std::string Motivo;               // NaoRealizada
  std::vector<TFalhaEtapa> Falhas;  // ComFalhas

  // The log's closing lines, ending with the END-PROC line; none for an
  // interrupted run (its line was written when the user stopped it). Steps
  // that failed for one cause are named together, the cause said once.
  std::vector<std::string> LinhasFinais() const;
  // How the consult ended, in a word or two ("concluída", "não
  // realizada", "encerrada com falhas", "interrompida").
  std::string Situacao() const;
  // The status in a few words: "Consulta " and the Situacao.
  std::string Titulo() const;
  // What the title does not say: the reason the company was not consulted,
  // or each step that failed with its cause, one per line; empty for a run
  // that concluded or was interrupted.
  std::string Detalhe() const;
};

// The parts named as a sentence names them: "a", "a e b", "a, b e c"
// (empty for none).
std::string Enumeracao(const std::vector<std::string>& partes);
// The text with its first letter in upper case (the log's texts are written
// in lower case).
std::string PrimeiraMaiuscula(std::string texto);

}  // namespace download
