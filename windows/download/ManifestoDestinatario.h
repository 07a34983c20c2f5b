#pragma once
// The automatic recipient's manifest of the download run: the
// acknowledgement ("ciência da operação", 210210) of a note and, when that
// is refused as too late or the company is not the recipient, the
// confirmation ("confirmação da operação", 210200). The outcome is a
// manifest status letter for the note's queue row.
#include <string>

#include "windows/download/ConfiguradorComponentes.h"
#include "windows/download/ContextoConsulta.h"

namespace download {

class TManifestoDestinatario {
 public:
  TManifestoDestinatario(TContextoConsulta& ctx, TConfiguradorComponentes& configurador)
      : ctx_(ctx), configurador_(configurador) {}

  // True on a decisive answer ("C", "D", "R" or "E" in Situacao). A service
  // that answers none of the attempts is recorded as such in the run
  // (TServicoNFe::Manifesto) and not asked again in it.
  bool EnviaCienciaOperacao(std::string& Situacao, const std::string& Chave);
  // True on "O" or "D"; "S" and false on a refusal.
  bool EnviaConfirmacaoOperacao(std::string& Situacao, const std::string& Chave);

  // The note is on the server with its XML. A failure logs `linhaErro` and
  // the error text and counts as not stored.
  bool VerificaNFeGravada(const std::string& Chave, const std::string& linhaErro = "ERRO ao consultar nf-e. ");
  // The event code as the server's event table holds it; empty when absent.
  std::string BuscaCodigoTipoEvento(const std::string& ACodigo);

 private:
  bool Envia(bool ciencia, std::string& Situacao, const std::string& Chave);

  TContextoConsulta& ctx_;
  TConfiguradorComponentes& configurador_;
};

}  // namespace download
