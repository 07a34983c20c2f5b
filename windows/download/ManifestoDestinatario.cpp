/*
 * Sends the recipient's manifest events, acknowledgement or confirmation, for one note through the
 * run's NF-e component, and turns each per-event status into a queue status letter. Both public
 * senders go through Envia. Envia first gives up on a note already stored on the server, on a run
 * already marked for undue consumption, and on a manifest service recorded as silent. It then
 * makes up to four attempts, stopping at the first status that decides the outcome. Run-wide state
 * lives in ctx_: the ConsumoIndevidoNFe flag and the services that gave no answer.
 */
#include "windows/download/ManifestoDestinatario.h"

#include <optional>

namespace download {
namespace {

// What the run does with one per-event status.
enum class Decisao { Registrado, Duplicado, ForaDoPrazo, NaoDestinatario, ConsumoIndevido, Falha, Repete };

// The specific codes are checked before the 489–658 range so that 573, 655 and 656 never count as
// Falha. With ciencia false, 596 falls into the range and gives Falha, while 575 gives Repete.
// With ciencia true, 575 gives NaoDestinatario ("E").
Decisao Decide(bool ciencia, int cStat) {
  if (cStat == 128 || cStat == 135 || cStat == 136) return Decisao::Registrado;
  if (cStat == 573 || cStat == 655) return Decisao::Duplicado;
  if (cStat == 656) return Decisao::ConsumoIndevido;
  if (ciencia && cStat == 596) return Decisao::ForaDoPrazo;
  if (cStat == 575) return ciencia ? Decisao::NaoDestinatario : Decisao::Repete;
  if (cStat >= 489 && cStat <= 658) return Decisao::Falha;
  return Decisao::Repete;
}

}  // namespace

// A failed read returns false, so Envia goes on and sends the event anyway.
bool TManifestoDestinatario::VerificaNFeGravada(const std::string& Chave, const std::string& linhaErro) {
  try {
    return ctx_.Repositorio.VerificaNFeGravada(Chave);
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(linhaErro + e.what());
    return false;
  }
}

std::string TManifestoDestinatario::BuscaCodigoTipoEvento(const std::string& ACodigo) {
  try {
    return ctx_.Repositorio.BuscaCodigoTipoEvento(ACodigo);
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. não foi possível obter o codigo do evento. ") + e.what());
    return {};
  }
}

bool TManifestoDestinatario::EnviaCienciaOperacao(std::string& Situacao, const std::string& Chave) {
  return Envia(true, Situacao, Chave);
}

bool TManifestoDestinatario::EnviaConfirmacaoOperacao(std::string& Situacao, const std::string& Chave) {
  return Envia(false, Situacao, Chave);
}

bool TManifestoDestinatario::Envia(bool ciencia, std::string& Situacao, const std::string& Chave) {
  // A stored note returns false and leaves Situacao untouched.
  if (VerificaNFeGravada(Chave)) return false;
  // Sets the run-wide flag, so every later Envia in this run stops at the check below without
  // contacting the service.
  auto consumoIndevido = [&] {
    ctx_.ConsumoIndevidoNFe = true;
    ctx_.AdicionaLog("consumo indevido do serviço de eventos [cstat 656 ]. nenhum evento será enviado nesta "
                     "consulta. realize uma nova consulta, após uma hora.");
    return false;
  };
  if (ctx_.ConsumoIndevidoNFe) return false;
  auto& nfe = *ctx_.Componentes.NFeCiencia;
  const std::string nomeEvento = ciencia ? "ciência da operação" : "confirmação da operação";
  // A service that did not answer is not asked again in this run.
  if (ctx_.SemResposta(TServicoNFe::Manifesto)) {
    ctx_.AdicionaLog("o serviço de eventos da sefaz não respondeu nesta consulta. evento de " + nomeEvento +
                     " não enviado: " + Chave);
    return false;
  }
  // Whether any attempt had the service's answer, and the failure of the
  // last one that had none.
  bool respondeu = false;
  std::optional<EServicoDFe> semResposta;
  // When configuration fails, the attempt is skipped without a log line. If all four attempts fail
  // this way, the result is false and nothing is recorded as silent.
  for (int tentativa = 1; tentativa <= 4; ++tentativa) {
    if (!configurador_.ConfiguraComponenteNFe(nfe)) continue;
    ctx_.AdicionaLog("configurando dados para envio da " + nomeEvento + ". chave nf-e: " + Chave);
    try {
      TEventoManifesto ev;
      ev.Producao = nfe.Configuracao().Producao;
      ev.chNFe = Chave;
      ev.CNPJ = ctx_.CNPJ();
      // Dates the event one minute before now, since 1/MinsPerDay of a day is one minute.
      ev.dhEvento = ctx_.Agora() - 1.0 / platform::MinsPerDay;
      ev.tpEvento = ciencia ? dfe::TpcnTpEvento::teManifDestCiencia : dfe::TpcnTpEvento::teManifDestConfirmacao;
      ev.cOrgao = 91;
      ctx_.AdicionaLog("enviando evento. " + Chave);
      auto retornos = nfe.EnviarEvento(ev);
      // Counts as an answer as soon as EnviarEvento returns, even if every status then turns out
      // to be Repete.
      respondeu = true;
      ctx_.AdicionaLog(ciencia ? "evento ciência da operação enviado com sucesso! aguardando o retorno da receita. " + Chave
                               : "evento confirmação enviado com sucesso! aguardando o retorno da receita. " + Chave);
      for (const auto& r : retornos) {
        const std::string codigo = "[cstat " + std::to_string(r.cStat) + " ]";
        switch (Decide(ciencia, r.cStat)) {
          case Decisao::Registrado:
            ctx_.AdicionaLog(ciencia ? "retorno: ciência confirmada. " + codigo
                                     : "retorno: confirmação da operação ok . " + codigo);
            Situacao = ciencia ? "C" : "O";
            return true;
          case Decisao::Duplicado:
            ctx_.AdicionaLog("retorno: duplicidade evento. " + codigo);
            Situacao = "D";
            return true;
          case Decisao::ForaDoPrazo:
            ctx_.AdicionaLog("evento de ciência da operação, enviado fora do prazo. Para fazer download da NF-e, "
                             "será necessário enviar evento de confirmação da operação!");
            Situacao = "R";
            return true;
          case Decisao::NaoDestinatario:
            ctx_.AdicionaLog("o autor do evento, não é o mesmo do destinatário da NF-e. Excluindo registro.");
            Situacao = "E";
            return true;
          case Decisao::ConsumoIndevido:
            return consumoIndevido();
          case Decisao::Falha:
            ctx_.AdicionaLog(ciencia ? "falha na tentativa,de enviar o envento ciência da operação!"
                                     : "falha na tentativa,de enviar o envento de confirmação!");
            ctx_.AdicionaLog("retorno " + codigo + r.xMotivo);
            ctx_.AdicionaLog("");
            Situacao = "S";
            return false;
          // Moves on to the next status. When no status decides, the outer loop makes another
          // attempt.
          case Decisao::Repete:
            break;
        }
      }
    } catch (const EServicoDFe& e) {
      if (e.cStat() == 656) return consumoIndevido();
      // Only failures that SemRespostaDoServico marks as unanswered are kept. Any other
      // EServicoDFe means the service did answer, which blocks the silent-service record below.
      if (SemRespostaDoServico(e))
        semResposta = e;
      else
        respondeu = true;
      ctx_.AdicionaLog("erro ao enviando evento. " + Chave + " - " + e.what());
    } catch (const std::exception& e) {
      ctx_.AdicionaLog("erro ao enviando evento. " + Chave + " - " + e.what());
    }
  }
  // Not one attempt reached the service: the event is not known to it.
  if (!respondeu && semResposta) ctx_.RegistraSemResposta(TServicoNFe::Manifesto, *semResposta);
  // Reached when no attempt decided. Situacao keeps its previous value.
  return false;
}

}  // namespace download
