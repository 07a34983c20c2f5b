#include "windows/download/ChavesPendentes.h"

#include <optional>

#include "dfe/core/ChaveAcesso.h"
#include "platform/Text.h"
#include "server/CNUtils.h"

namespace download {
namespace {

// The row carries an event of its document (an NF-e event, or an event of a
// CT-e), not the document itself. What the by-key steps find out about the
// note (stored, too old to download) decides the note's own row only: an
// event is a document the firm keeps whatever became of its note.
bool LinhaDeEvento(platform::TMemTable& t) {
  const std::string tipo = t.FieldByName("NFPROC_TIPO").AsString();
  if (tipo == "N") return false;
  if (tipo == "C")
    return !t.FieldByName("NFPROC_XML_EVENTO").AsBytes().empty() ||
           !t.FieldByName("NFPROD_COD_EVENTO").AsString().empty();
  return true;
}

// The first service of the steps by key that did not answer in this run;
// none while every one did.
std::optional<TServicoNFe> ServicoSemResposta(const TContextoConsulta& ctx) {
  for (TServicoNFe s : {TServicoNFe::Situacao, TServicoNFe::Manifesto, TServicoNFe::DownloadPorChave})
    if (ctx.SemResposta(s)) return s;
  return std::nullopt;
}

}  // namespace

std::string TChavesPendentes::ConsultaSituacaoNFe(const std::string& Chave) {
  ultimaSituacao_ = {};
  if (ctx_.ConsumoIndevidoNFe) return "656";
  if (ctx_.SemResposta(TServicoNFe::Situacao)) return {};
  auto& nfe = *ctx_.Componentes.NFeConsulta;
  if (!configurador_.ConfiguraComponenteNFe(nfe)) return {};
  try {
    ultimaSituacao_ = nfe.ConsultaSituacao(Chave);
  } catch (const EServicoDFe& e) {
    if (SemRespostaDoServico(e)) {
      // Nothing is known of the note: the caller leaves its row as it is.
      ctx_.AdicionaLog("não foi possível comunicação com a sefaz na consulta da situação da nf-e " + Chave + ". " +
                       TextoFalhaServico(e));
      ctx_.RegistraSemResposta(TServicoNFe::Situacao, e);
      return {};
    }
    if (e.cStat() != 656) return {};
    ultimaSituacao_.cStat = 656;
  } catch (const std::exception&) {
    return {};
  }
  int cStat = ultimaSituacao_.cStatCancelamento != 0 ? ultimaSituacao_.cStatCancelamento : ultimaSituacao_.cStat;
  if (cStat == 656) ctx_.ConsumoIndevidoNFe = true;
  return std::to_string(cStat);
}

void TChavesPendentes::Processa(bool informadas) {
  // Without an NF-e set-up of the company's own nothing is asked for it:
  // the rows wait as they are for a run that can.
  if (ctx_.FalhaConfiguracao(TTipoConsulta::NFe)) return;
  std::vector<TPendente> linhas;
  try {
    linhas = ctx_.Repositorio.ListaProcessamento(informadas ? "F" : "P");
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("ERRO. CARREGANDO NF_PROCESSAMENTO. ") + e.what());
    if (!informadas) return;
  }
  if (informadas) {
    ctx_.AdicionaLog("consultando nf-e com chave informada... ");
    if (linhas.empty()) {
      ctx_.AdicionaLog("nenhum registro encontrado, com informação de chave nf-e...");
      ctx_.AdicionaLog("");
      return;
    }
  } else {
    ctx_.AdicionaLog("");
    ctx_.AdicionaLog("iniciando consulta de notas pendente, há mais de 24hrs. ");
    ctx_.AdicionaLog("baixando xml pela chave nf-e.");
  }

  int contador = informadas ? 0 : 1;
  int falhas = 0;
  for (size_t i = 0; i < linhas.size();) {
    if (informadas) ++contador;
    if (ctx_.InterrompeConsulta()) {
      ctx_.LogaInterrupcao();
      break;
    }
    if (contador >= 20) {
      ctx_.AdicionaLog("Número de notas para download atingiu o limite permitido pela receita federal. limite "
                       "permitido: 20 notas por hora. ");
      break;
    }
    if (ctx_.ConsumoIndevidoNFe) {
      ctx_.AdicionaLog("consumo indevido registrado nesta consulta. as chaves restantes serão consultadas após uma hora.");
      break;
    }
    if (ctx_.FalhaConfiguracao(TTipoConsulta::NFe)) break;
    if (const auto servico = ServicoSemResposta(ctx_)) {
      // Every row needs it: they wait as they are for the next run, which
      // asks again (the run's end names the service and its address).
      ctx_.AdicionaLog("a sefaz não respondeu nesta consulta (" + TContextoConsulta::Etapa(*servico) +
                       "). as chaves restantes serão consultadas na próxima consulta.");
      break;
    }
    const auto& linha = linhas[i];
    ctx_.AdicionaLog("iniciando tentativa de download da nf-e: " + linha.NFPROC_CHAVE);
    bool apagando = false;
    try {
      if (manifesto_.VerificaNFeGravada(linha.NFPROC_CHAVE,
                                        "ERRO. Ocorreu um erro ao eliminar registro do processamento. ")) {
        apagando = true;
        platform::TMemTable t;
        ctx_.Repositorio.LeProcessamento(linha.NFPROC_ID, t);
        if (LinhaDeEvento(t)) {
          apagando = false;
          EnviaEventoDeNotaGravada(t, linha);
        } else {
          // The note's own row: the stored note is all it was waiting for.
          ctx_.AdicionaLog("registra já processado.");
          ctx_.AdicionaLog("apagando registro processamento.");
          ctx_.Repositorio.ApagaProcessamento(linha.NFPROC_ID);
        }
      } else {
        if (!informadas) ++contador;
        Trata(linha, informadas);
      }
      ++i;
      falhas = 0;
    } catch (const std::exception& e) {
      ctx_.AdicionaLog(std::string(apagando ? "erro. ocorreu um erro ao apagar dados processamento. "
                                            : "erro. ocorreu um erro ao gravar dados processamento. ") +
                       e.what());
      if (++falhas >= kTentativasPorLinha) {
        ctx_.AdicionaLog("registro ignorado nesta consulta após " + std::to_string(falhas) +
                         " tentativas: " + linha.NFPROC_CHAVE);
        ++i;
        falhas = 0;
      }
    }
  }
  ctx_.AdicionaLog("");
}

void TChavesPendentes::EnviaEventoDeNotaGravada(platform::TMemTable& t, const TPendente& linha) {
  // The event (a cancellation, say) is a document of its own that the server
  // has not received yet: it goes to the server as the NSU consult queues
  // the events of stored notes, and leaves the open rows.
  ctx_.AdicionaLog("nota já gravada no sistema. evento enviado para processamento: " +
                   t.FieldByName("NFPROD_COD_EVENTO").AsString() + " - " + linha.NFPROC_CHAVE);
  t.Edit();
  t.FieldByName("NFPROC_REGISTRO_PROCESSADO").SetAsString("N");
  t.Post();
  ctx_.Repositorio.AtualizaProcessamento(t, linha.NFPROC_ID);
}

void TChavesPendentes::Trata(const TPendente& linha, bool informadas) {
  const std::string& chave = linha.NFPROC_CHAVE;
  platform::TMemTable t;
  ctx_.Repositorio.LeProcessamento(linha.NFPROC_ID, t);
  auto campo = [&](const char* nome) -> platform::TField& { return t.FieldByName(nome); };
  auto grava = [&] {
    ctx_.AdicionaLog("gravando dados...");
    t.Post();
    ctx_.Repositorio.AtualizaProcessamento(t, linha.NFPROC_ID);
  };
  if (!informadas || linha.NFPROC_TIPO != "C") ctx_.AdicionaLog("CONSULTANDO SITUAÇÃO DA NF-E NA SEFAZ. AGUARDE...");
  const std::string situacao = ConsultaSituacaoNFe(chave);
  // The component could not be set up (the set-up has logged why), or the
  // service did not answer: nothing is known of the note, so the row waits
  // as it was.
  if (ctx_.FalhaConfiguracao(TTipoConsulta::NFe) || ctx_.SemResposta(TServicoNFe::Situacao)) return;
  t.Edit();

  if (situacao == "656") {
    ctx_.AdicionaLog("");
    ctx_.AdicionaLog("NF-E: " + chave + " CONSUMO INDEVIDO, AGUARDAR 1 HORA PARA NOVA CONSULTA.");
    ctx_.AdicionaLog("");
    if (campo("NFPROC_REGISTRO_PROCESSADO").AsString().empty()) campo("NFPROC_REGISTRO_PROCESSADO").SetAsString("N");
    grava();
    return;
  }
  if (situacao == "101" || situacao == "110") {
    bool cancelada = situacao == "101";
    ctx_.AdicionaLog("");
    ctx_.AdicionaLog("NF-E: " + chave + (cancelada ? " CANCELADA." : " DENEGADA."));
    ctx_.AdicionaLog("");
    campo("NFPROC_REGISTRO_PROCESSADO").SetAsString("N");
    campo("NFPROC_SITUACAO_MANIFESTO").SetAsString(cancelada ? linha.NFPROC_SITUACAO_MANIFESTO : "S");
    campo("NFPROC_SITUACAO_NFE").SetAsInteger(cancelada ? 3 : 2);
    grava();
    return;
  }
  // The note's age is measured by the authority's own clock: the time its
  // reply to this consult carries against the time of the note's protocol,
  // both as the authority wrote them. A reply that tells no time, or no
  // authorisation, closes nothing; neither does this computer's clock.
  if (!informadas && ultimaSituacao_.cStat == 100 && ultimaSituacao_.dhResp != 0) {
    if (ultimaSituacao_.dhResp - kDiasParaDownload > ultimaSituacao_.dhRecbto) {
      ctx_.AdicionaLog("");
      ctx_.AdicionaLog("NF-E: " + chave + " - Data de emissão menor que 90 dias.");
      if (LinhaDeEvento(t)) {
        // The note can no longer be downloaded; its event is kept without it,
        // closed as an event whose download was refused.
        campo("NFPROC_REGISTRO_PROCESSADO").SetAsString("S");
        campo("NFPROC_SITUACAO_MANIFESTO").SetAsString("S");
        ctx_.AdicionaLog("evento mantido sem o xml da nota: " + linha.NFPROD_COD_EVENTO + " - " + chave);
        grava();
        return;
      }
      ctx_.AdicionaLog("DESCARTANDO REGISTRO...");
      ctx_.AdicionaLog("");
      ctx_.AdicionaLog("apagando registro.");
      t.Cancel();
      ctx_.Repositorio.ApagaProcessamento(linha.NFPROC_ID);
      return;
    }
  }

  std::string status = linha.NFPROC_SITUACAO_MANIFESTO;
  const std::string& tipo = linha.NFPROC_TIPO;
  if (status == "S" && tipo != "C") manifesto_.EnviaCienciaOperacao(status, chave);
  if ((status == "R" || status == "E") && tipo != "C") manifesto_.EnviaConfirmacaoOperacao(status, chave);
  // A manifest the service did not answer may be what the download waits
  // for: nothing is asked or written for the row, which the next run takes
  // again.
  if (ctx_.SemResposta(TServicoNFe::Manifesto)) {
    t.Cancel();
    return;
  }
  std::string xml;
  const bool manifestada = status == "O" || status == "C";
  const bool baixado = download_.BaixaXMLPorChave(xml, chave, linha.NFPROC_RAZAO_EMIT);
  if (!baixado && (ctx_.FalhaConfiguracao(TTipoConsulta::NFe) || ctx_.SemResposta(TServicoNFe::DownloadPorChave))) {
    // A set-up after the situation consult failed (the company's row changed
    // meanwhile), or the service did not answer: the authority said nothing,
    // so the row is not marked as refused by it.
    t.Cancel();
    return;
  }
  if (baixado) {
    campo("NFPROC_REGISTRO_PROCESSADO").SetAsString("N");
    campo("NFPROC_XML").SetAsBytes(xml);
    campo("NFPROC_SITUACAO_MANIFESTO").SetAsString(status);
    if (!informadas && manifestada) campo("NFPROC_DATA_EVENTO").SetAsDateTime(ctx_.Agora());
    grava();
  } else if (tipo == "E") {
    campo("NFPROC_REGISTRO_PROCESSADO").SetAsString("S");
    campo("NFPROC_SITUACAO_MANIFESTO").SetAsString("S");
    ctx_.AdicionaLog("download não liberado para evento: " + linha.NFPROD_COD_EVENTO + " - " + chave);
    grava();
  } else if (tipo == "N" || tipo == "C") {
    campo("NFPROC_SITUACAO_MANIFESTO").SetAsString(status);
    if (!informadas && manifestada)
      campo("NFPROC_DATA_EVENTO").SetAsDateTime(ctx_.Agora());
    else if (tipo == "N" && (!informadas || campo("NFPROC_REGISTRO_PROCESSADO").AsString() == "N"))
      campo("NFPROC_REGISTRO_PROCESSADO").SetAsString("P");
    ctx_.AdicionaLog("download não liberado pela receita federal: " + linha.NFPROD_COD_EVENTO + " - " + chave);
    grava();
  } else {
    t.Cancel();
  }
}

TChaveInformada RegistraChaveInformada(const TRepositorioDownload& repositorio, const std::string& edtChave,
                                       platform::TDateTime agora) {
  const std::string chave = platform::Trim(edtChave);
  if (chave.size() != 44 || !TCNUtils::ValidaCPF_CNPJ(chave.substr(6, 14)) || !dfe::util::ChaveAcessoValida(chave))
    throw std::runtime_error("Informe uma Chave de Acesso válida.");
  if (chave.substr(20, 2) != "55") throw std::runtime_error("A chave informada não é um modelo 55 NF-e.");
  try {
    if (repositorio.VerificaNFeGravada(chave)) return TChaveInformada::JaIntegrada;
    TLinhaProcessamento l;
    l.NFPROC_CHAVE = chave;
    l.NFPROC_TIPO = "N";
    l.NFPROC_SITUACAO_NFE = 1;
    l.NFPROC_DATA_HORA_GRAVACAO = agora;
    l.NFPROC_REGISTRO_PROCESSADO = "F";
    l.NFPROC_CNPJ_EMIT = chave.substr(6, 14);
    l.NFPROC_SITUACAO_MANIFESTO = "S";
    repositorio.InsereProcessamento(l, agora);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Não foi possivel Salvar a Solicitação de Download XML Pendente. ") +
                             e.what());
  }
  return TChaveInformada::Registrada;
}

}  // namespace download
