#include "windows/download/ConsultaNFe.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "dfe/nfe/NSU.h"
#include "platform/Text.h"
#include "windows/download/MemoriaConsulta.h"

namespace download {
namespace {

const char* const kErroCiencia = "erro. ocorreu um erro ao gravar processamento nf-e, quando ciencia. ";
const char* const kErroGravacao = "erro. ocorreu um erro ao gravar processamento nf-e. ";
const char* const kRepete = "tentando gravar novamente o registro. ";

std::string DataTexto(platform::TDateTime d) { return platform::FormatDateTime("dd/mm/yyyy", d); }

// A moment without its fraction of a second, so that its time text and its
// date never fall on two sides of midnight.
platform::TDateTime SegundoInteiro(platform::TDateTime t) {
  return std::floor(t * platform::SecsPerDay + 1e-6) / platform::SecsPerDay;
}

}  // namespace

std::optional<int> SituacaoProcessamento(dfe::TSituacaoDFe s) {
  switch (s) {
    case dfe::TSituacaoDFe::snAutorizado: return 1;
    case dfe::TSituacaoDFe::snDenegado: return 2;
    case dfe::TSituacaoDFe::snCancelado: return 3;
    default: return std::nullopt;
  }
}

TConsultaNFe::TConsultaNFe(TContextoConsulta& ctx, TDownloadPorChave& download, TManifestoDestinatario& manifesto,
                           std::function<void()> pausa)
    : TLeituraNSU(ctx, TFamiliaDFe::NFe), download_(download), manifesto_(manifesto), pausa_(std::move(pausa)) {
  if (!pausa_) pausa_ = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
}

bool TConsultaNFe::VerificaTrava(const std::string& horaTrava, platform::TDateTime dataTrava) {
  // The lock lasts the 60 minutes after the answer, across midnight too, by
  // one reading of the run's clock (the authority's time once a reply has
  // come).
  const platform::TDateTime agora = ctx_.Agora();
  platform::TDateTime hora = platform::StrToDateTimeFmt(horaTrava, "hh:nn:ss");
  platform::TDateTime inicio = platform::DateOf(dataTrava) + platform::TimeOf(hora);
  if (platform::MinutesBetween(inicio, agora) > TRelogioReceita::kToleranciaMinutos && inicio > agora) {
    // An answer after now: a clock ahead of this one took it (this
    // computer's before it was put back, or another workstation's). Its
    // hour cannot have begun later than now: it is taken from now, and so
    // recorded, never to last longer.
    inicio = SegundoInteiro(agora);
    try {
      ctx_.Repositorio.GravaTrava(platform::TimeToStr(inicio), inicio);
    } catch (...) {
    }
  }
  const platform::TDateTime fim = platform::IncMinute(inicio, 60);
  if (agora <= fim) {
    const std::string asteriscos(41, '*');
    ctx_.AdicionaLog(asteriscos);
    ctx_.AdicionaLog("consulta nf-e travada...");
    ctx_.AdicionaLog("");
    ctx_.AdicionaLog("realizar uma nova consulta somente após. " + platform::DateTimeToStr(fim));
    ctx_.AdicionaLog("");
    ctx_.AdicionaLog(asteriscos);
    ctx_.RegistraFalhaEtapa(TContextoConsulta::Etapa(TTipoConsulta::NFe),
                            "não realizada: a consulta desta empresa está travada por consumo indevido até " +
                                platform::DateTimeToStr(fim) + ".");
    return true;
  }
  ctx_.AdicionaLog("zerando hora da consulta");
  try {
    ctx_.Repositorio.GravaTrava("", agora);
  } catch (...) {
  }
  return false;
}

void TConsultaNFe::RegistraConsumoIndevido() {
  // One reading for the whole record: the time and the date of the lock come
  // from the same moment (at midnight two readings could fall on two days).
  // The stored NSU is not touched: nothing was read, and the NSU this
  // consult started from may be below what another workstation stored since.
  const platform::TDateTime agora = SegundoInteiro(ctx_.Agora());
  const std::string asteriscos(35, '*');
  ctx_.AdicionaLog(asteriscos);
  ctx_.AdicionaLog("consumo indevido. registrando hora. " + platform::DateTimeToStr(agora));
  ctx_.AdicionaLog("realize uma nova consulta, após uma hora.");
  ctx_.AdicionaLog(asteriscos);
  ctx_.RegistraFalhaEtapa(TContextoConsulta::Etapa(TTipoConsulta::NFe),
                          "a SEFAZ recusou a consulta por consumo indevido; realize uma nova consulta após " +
                              platform::DateTimeToStr(platform::IncMinute(agora, 60)) + ".");
  ctx_.ConsumoIndevidoNFe = true;
  try {
    ctx_.Repositorio.GravaTrava(platform::TimeToStr(agora), agora);
  } catch (...) {
  }
  ctx_.Repositorio.GravaUltimaConsulta(agora);
}

void TConsultaNFe::getConsultaNFe() {
  const double ultNSU = Inicia();
  ctx_.AdicionaLog("NSU: " + std::to_string(static_cast<int64_t>(ultNSU)));
  std::string horaTrava;
  platform::TDateTime dataTrava = 0;
  try {
    ctx_.Repositorio.LeTrava(horaTrava, dataTrava);
  } catch (...) {
  }
  if (ultNSU > 0) NSUAtual_ = static_cast<int64_t>(ultNSU);
  ctx_.AdicionaLog("");
  ConsultaDoInicio_ = NSUAtual_ == 0;

  bool Continua = true;
  while (Continua) {
    if (ctx_.InterrompeConsulta()) {
      ctx_.LogaInterrupcao(" - " + platform::DateTimeToStr(ctx_.Agora()));
      return;
    }
    // An NF-e set-up that failed during the last batch (its failure is
    // logged) ends the company's NF-e consults of this run.
    if (ctx_.FalhaConfiguracao(TTipoConsulta::NFe)) return;
    if (!horaTrava.empty()) {
      // The lock lines say all there is to say: the consult ends here and
      // the run goes on with its next step.
      if (VerificaTrava(horaTrava, dataTrava)) return;
      horaTrava.clear();
    }

    auto& nfe = *ctx_.Componentes.NFeConsulta;
    ctx_.AdicionaLog("CNPJ DE CONSULTA: " + ctx_.CNPJ());
    ctx_.AdicionaLog("certificado: " + nfe.Configuracao().NumeroSerie);
    ctx_.AdicionaLog("");
    TRetornoDistribuicao ret;
    try {
      ret = nfe.DistribuicaoDFePorUltNSU(ctx_.CodigoUF(), ctx_.CNPJ(), std::to_string(NSUAtual_));
    } catch (const std::exception& e) {
      auto* s = dynamic_cast<const EServicoDFe*>(&e);
      if (ctx_.InterrompeConsulta()) {
        // The stop request cancelled the request in flight.
        ctx_.LogaInterrupcao(" - " + platform::DateTimeToStr(ctx_.Agora()));
      } else if (s && s->cStat() == 656) {
        RegistraConsumoIndevido();
      } else {
        const std::string asteriscos(28, '*');
        ctx_.AdicionaLog(asteriscos);
        ctx_.AdicionaLog("não foi possível comunicação com a sefaz. " + TextoFalhaServico(e));
        ctx_.AdicionaLog(asteriscos);
        ctx_.RegistraFalhaEtapa(TContextoConsulta::Etapa(TTipoConsulta::NFe), CausaFalhaServico(e, "SEFAZ"));
      }
      return;
    }
    // The authority answered: the company's NF-e were consulted.
    ctx_.MarcaNFeConsultada();

    try {
      const int64_t NSUMaximo = ret.maxNSU.empty() ? NSUAtual_ : dfe::NSUParaInteiro(ret.maxNSU);
      ctx_.AdicionaLog("");
      ctx_.AdicionaLog("nsu consultado. " + std::to_string(NSUAtual_) + " maximo nsu. " + std::to_string(NSUMaximo));
      const TDocumentoDistribuido* retido = nullptr;
      bool interrompido = false;
      if (ret.cStat == 138) {
        ctx_.AdicionaLog("novo lote localizado com o nsu consultado.");
        ctx_.AdicionaLog("");
        ctx_.AdicionaLog("quantidade de documentos disponibilizados dentro do nsu: " +
                         std::to_string(ret.docZip.size()));
        ctx_.Visao.LoteNSU("NF-e", NSUAtual_, NSUMaximo, static_cast<int>(ret.docZip.size()));
        LeituraDoLote(ctx_.Repositorio, TFamiliaDFe::NFe, ret.docZip, ctx_.Agora());
        for (const auto& doc : ret.docZip) {
          // A stop request ends the batch before the next document; the NSU
          // reached so far is stored, so nothing is skipped.
          if (ctx_.InterrompeConsulta()) {
            interrompido = true;
            break;
          }
          ctx_.Visao.AvancaProgresso();
          ctx_.AdicionaLog("");
          ctx_.AdicionaLog("documento com nsu: " + std::to_string(NSUAtual_));
          if (Documento(doc) == TResultado::Retem) {
            retido = &doc;
            break;
          }
          Avanca(doc.NSU);
        }
      }
      if (!retido && !interrompido) Avanca(ret.ultNSU);
      pausa_();
      GravaNSUAtual();
      if (retido) {
        RegistraRetencao(*retido);
        return;
      }
      Continua = interrompido || (ret.cStat == 138 && NSUMaximo > NSUAtual_);
    } catch (const std::exception& e) {
      std::string msg = e.what();
      if (platform::AnsiUpperCase(msg).find("INATIVO") != std::string::npos) {
        ctx_.AdicionaLog(" ");
        ctx_.AdicionaLog("sefaz fora de operação. por favor tente novamente mais tarde. \r" + msg);
        ctx_.AdicionaLog(" ");
        ctx_.RegistraFalhaEtapa(TContextoConsulta::Etapa(TTipoConsulta::NFe), "a SEFAZ está fora de operação: " + msg);
        return;
      }
      ctx_.AdicionaLog("erro. ocorreu um erro na rotina de consulta nf-e. Por favor tente novamente mais tarde.");
      ctx_.AdicionaLog(msg);
      ctx_.RegistraFalhaEtapa(TContextoConsulta::Etapa(TTipoConsulta::NFe),
                              "erro ao ler a resposta da SEFAZ: " + msg);
      throw EAbort();
    }
  }
}

TConsultaNFe::TResultado TConsultaNFe::Documento(const TDocumentoDistribuido& doc) {
  if (!doc.Erro.empty()) return DocumentoIlegivel(doc);
  if (ChaveRecusada(doc)) return TResultado::Avanca;
  switch (doc.schema) {
    case dfe::TSchemaDFe::schresNFe:
    case dfe::TSchemaDFe::schprocNFe:
      return Nota(doc);
    case dfe::TSchemaDFe::schresEvento:
      return ResumoEvento(doc);
    case dfe::TSchemaDFe::schprocEventoNFe:
      return Evento(doc);
    default:
      return TResultado::Avanca;
  }
}

TConsultaNFe::TResultado TConsultaNFe::Insere(const TLinhaProcessamento& linha, const std::string& erro,
                                              const std::string& repete) {
  try {
    ctx_.Repositorio.InsereProcessamento(linha, ctx_.Agora());
    return TResultado::Avanca;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(erro + e.what());
    ctx_.AdicionaLog(repete);
    return Retem(linha.NFPROC_CHAVE, e.what());
  }
}

TConsultaNFe::TResultado TConsultaNFe::ManifestoNaFila(int id, const TLinhaProcessamento& linha) {
  // The note is queued once: its row, complete and still without a
  // manifest, takes the acknowledgement now registered (and the note's XML
  // when it has none) instead of a second row of the same note.
  try {
    platform::TMemTable t;
    ctx_.Repositorio.LeProcessamento(id, t);
    t.Edit();
    t.FieldByName("NFPROC_SITUACAO_MANIFESTO").SetAsString(linha.NFPROC_SITUACAO_MANIFESTO);
    if (!linha.NFPROC_XML.empty() && t.FieldByName("NFPROC_XML").AsBytes().empty())
      t.FieldByName("NFPROC_XML").SetAsBytes(linha.NFPROC_XML);
    t.Post();
    ctx_.Repositorio.AtualizaProcessamento(t, id);
    ctx_.AdicionaLog("manifesto registrado no processamento da nota. " + linha.NFPROC_CHAVE);
    return TResultado::Avanca;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(kErroCiencia + std::string(e.what()));
    ctx_.AdicionaLog(kRepete);
    return Retem(linha.NFPROC_CHAVE, e.what());
  }
}

std::optional<std::vector<TRepositorioDownload::TEventoNaFila>> TConsultaNFe::EventoNaFila(
    const std::string& chave, dfe::TpcnTpEvento tpEvento, int nSeqEvento, std::string& codigo) {
  try {
    codigo = ctx_.Repositorio.BuscaCodigoTipoEvento(dfe::TpEventoToCodigo(tpEvento));
    // Another sequence of the same type (a note's other correction letter)
    // is another event.
    return ctx_.Repositorio.EventosNaFila(chave, "E", codigo, nSeqEvento);
  } catch (const std::exception& e) {
    // Without the answer the event could be queued twice: it waits.
    ctx_.AdicionaLog(std::string("ERRO. NÃO FOI POSSIVEL LOCALIZAR EVENTO NO PROCESSAMENTO. ") + e.what());
    Retem(chave, e.what());
    return std::nullopt;
  }
}

TConsultaNFe::TResultado TConsultaNFe::CompletaResumo(int id, const TDocumentoDistribuido& doc) {
  const auto& p = doc.procEvento;
  ctx_.AdicionaLog("evento completo do resumo já registrado. atualizando processamento: " + p.chDFe);
  try {
    // The row keeps its state and the note it may hold: only what the event
    // itself says takes the summary's place.
    platform::TMemTable t;
    ctx_.Repositorio.LeProcessamento(id, t);
    t.Edit();
    t.FieldByName("NFPROC_XML_EVENTO").SetAsBytes(doc.XML);
    t.FieldByName("NFPROC_CNPJ_EMIT").SetAsString(p.CNPJ);
    if (p.RetinfEvento.dhRegEvento != 0) t.FieldByName("NFPROC_DATA_EVENTO").SetAsDateTime(p.RetinfEvento.dhRegEvento);
    t.FieldByName("NFPROC_FK_USUARIO").SetAsString(ctx_.Dados.UsuarioLogadoID);
    t.Post();
    ctx_.Repositorio.AtualizaProcessamento(t, id);
    return TResultado::Avanca;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(kErroCiencia + std::string(e.what()));
    ctx_.AdicionaLog("tentando gravar o registro novamente.");
    return Retem(p.chDFe, e.what());
  }
}

TConsultaNFe::TResultado TConsultaNFe::Nota(const TDocumentoDistribuido& doc) {
  const auto& r = doc.resDFe;
  if (r.chDFe.empty()) return TResultado::Salta;
  ctx_.AdicionaLog("documento com chave: " + r.chDFe);
  if (!RegistraNSU(doc, r.chDFe)) return TResultado::Retem;
  if (AntesDoInicio(r.dhEmi, "DT Emissão: ")) return TResultado::Salta;
  if (platform::DateOf(ctx_.Agora()) > r.dhEmi + 90.0) {
    ctx_.AdicionaLog("Descartando registro. Data emissão fora do periodo de 90 dias para download. DT Emissão: " +
                     DataTexto(r.dhEmi));
    return TResultado::Salta;
  }
  if (r.CNPJCPF == ctx_.CNPJ()) return TResultado::Avanca;

  std::optional<TNotaProcessamento> fila;
  try {
    fila = ctx_.Repositorio.ExisteNotaProcessamento(r.chDFe);
  } catch (const std::exception& e) {
    // A failed read is no "not queued": the note waits for the next consult.
    ctx_.AdicionaLog(std::string("ERRO. NÃO FOI POSSIVEL LOCALIZAR NOTA NO PROCESSAMENTO. ") + e.what());
    return Retem(r.chDFe, e.what());
  }
  TLinhaProcessamento linha;
  linha.NFPROC_CHAVE = r.chDFe;
  linha.NFPROC_TIPO = "N";
  linha.NFPROC_SITUACAO_NFE = SituacaoProcessamento(r.cSitDFe);
  linha.NFPROC_CNPJ_EMIT = r.CNPJCPF;
  linha.NFPROC_RAZAO_EMIT = r.xNome;
  linha.NFPROC_DATA_EVENTO = r.dhEmi;

  if (fila && (fila->NFPROC_REGISTRO_PROCESSADO == "P" || fila->NFPROC_REGISTRO_PROCESSADO == "F")) {
    ctx_.AdicionaLog("documento localizado, pendente de download.");
    ctx_.AdicionaLog("verificando disponibilidade de download do xml.");
    std::string xml;
    if (!download_.BaixaXMLConsultaNSU(xml, r.chDFe, r.xNome)) return TResultado::Avanca;
    try {
      platform::TMemTable t;
      ctx_.Repositorio.LeProcessamento(fila->NFPROC_ID, t);
      t.Edit();
      if (linha.NFPROC_SITUACAO_NFE) t.FieldByName("NFPROC_SITUACAO_NFE").SetAsInteger(*linha.NFPROC_SITUACAO_NFE);
      t.FieldByName("NFPROC_REGISTRO_PROCESSADO").SetAsString("N");
      t.FieldByName("NFPROC_CNPJ_EMIT").SetAsString(r.CNPJCPF);
      t.FieldByName("NFPROC_RAZAO_EMIT").SetAsString(r.xNome);
      t.FieldByName("NFPROC_DATA_EVENTO").SetAsDateTime(r.dhEmi);
      t.FieldByName("NFPROC_FK_USUARIO").SetAsString(ctx_.Dados.UsuarioLogadoID);
      t.FieldByName("NFPROC_XML").SetAsBytes(xml);
      t.Post();
      ctx_.Repositorio.AtualizaProcessamento(t, fila->NFPROC_ID);
      return TResultado::Avanca;
    } catch (const std::exception& e) {
      ctx_.AdicionaLog(kErroCiencia + std::string(e.what()));
      ctx_.AdicionaLog(kRepete);
      return Retem(r.chDFe, e.what());
    }
  }
  if (fila && fila->NFPROC_SITUACAO_MANIFESTO != "S") return TResultado::Avanca;

  std::string Situacao = "S";
  if (manifesto_.EnviaCienciaOperacao(Situacao, r.chDFe)) {
    ctx_.AdicionaLog("verificando disponibilidade de download do xml.");
    linha.NFPROC_SITUACAO_MANIFESTO = Situacao;
    if (linha.NFPROC_SITUACAO_NFE == 3) {
      linha.NFPROC_REGISTRO_PROCESSADO = "N";
      linha.NFPROC_SITUACAO_MANIFESTO = "C";
    } else {
      // A note whose XML came is complete; one without waits for it.
      linha.NFPROC_REGISTRO_PROCESSADO =
          download_.BaixaXMLConsultaNSU(linha.NFPROC_XML, r.chDFe, r.xNome) ? "N" : "P";
    }
    if (fila) return ManifestoNaFila(fila->NFPROC_ID, linha);
    return Insere(linha, kErroCiencia, kRepete);
  }
  if (manifesto_.VerificaNFeGravada(r.chDFe, "ERRO. Ocorreu um erro ao eliminar registro do processamento. ")) {
    ctx_.AdicionaLog("documento já disponivel no sistema.");
    return TResultado::Avanca;
  }
  ctx_.AdicionaLog("registro localizado no sistema, sem arquivo xml.");
  ctx_.AdicionaLog("verificando disponibilidade de download do xml.");
  ctx_.AdicionaLog("");
  // The note's row is in the queue already: its summary adds nothing to it.
  if (doc.XML.empty() || fila) return TResultado::Avanca;
  linha.NFPROC_SITUACAO_MANIFESTO = Situacao;
  linha.NFPROC_REGISTRO_PROCESSADO = "P";
  linha.NFPROC_XML = doc.XML;
  return Insere(linha, kErroGravacao, kRepete);
}

TConsultaNFe::TResultado TConsultaNFe::ResumoEvento(const TDocumentoDistribuido& doc) {
  const auto& r = doc.resEvento;
  ctx_.AdicionaLog("resumo do evento nf-e encontrado. chave nf-e : " + r.chDFe);
  if (!RegistraNSU(doc, r.chDFe)) return TResultado::Retem;
  if (AntesDoInicio(r.dhEvento, "DT Evento: ")) return TResultado::Salta;
  if (r.chDFe.empty() || CNPJDaChave(r.chDFe) == ctx_.CNPJ()) return TResultado::Avanca;
  std::string codigo;
  const auto naFila = EventoNaFila(r.chDFe, r.tpEvento, r.nSeqEvento, codigo);
  if (!naFila) return TResultado::Retem;
  // The summary or the event itself is queued already.
  if (!naFila->empty()) {
    ctx_.AdicionaLog("evento já registrado no processamento. " + r.chDFe);
    return TResultado::Avanca;
  }
  ctx_.AdicionaLog("resumo de evento encontrado. gravando dados do evento da nota: " + r.chDFe);
  ctx_.AdicionaLog("");
  TLinhaProcessamento linha;
  linha.NFPROC_CHAVE = r.chDFe;
  linha.NFPROC_TIPO = "E";
  linha.NFPROC_SITUACAO_NFE = 1;
  linha.NFPROC_CNPJ_EMIT = r.CNPJCPF;
  linha.NFPROC_DATA_EVENTO = r.dhEvento;
  linha.NFPROC_SITUACAO_MANIFESTO = "S";
  linha.NFPROC_XML_EVENTO = doc.XML;
  linha.NFPROD_COD_EVENTO = codigo;
  linha.NFPROC_REGISTRO_PROCESSADO = download_.BaixaXMLConsultaNSU(linha.NFPROC_XML, r.chDFe, "") ? "N" : "P";
  return Insere(linha, kErroGravacao, kRepete);
}

TConsultaNFe::TResultado TConsultaNFe::Evento(const TDocumentoDistribuido& doc) {
  const auto& p = doc.procEvento;
  const auto& ret = p.RetinfEvento;
  ctx_.AdicionaLog("proc evento nf-e encontrado. chave nf-e : " + p.chDFe);
  if (!RegistraNSU(doc, p.chDFe)) return TResultado::Retem;
  if (ret.CNPJDest != ctx_.CNPJ()) {
    ctx_.AdicionaLog("Descartando registro. Evento não pertence a empresa.");
    return TResultado::Salta;
  }
  if (AntesDoInicio(ret.dhRegEvento, "DT Evento: ")) return TResultado::Salta;
  if (p.chDFe.empty() || CNPJDaChave(p.chDFe) == ctx_.CNPJ()) return TResultado::Avanca;
  TLinhaProcessamento linha;
  linha.NFPROC_CHAVE = ret.chDFe.empty() ? p.chDFe : ret.chDFe;
  std::string codigo;
  const auto naFila = EventoNaFila(linha.NFPROC_CHAVE, ret.tpEvento, p.nSeqEvento, codigo);
  if (!naFila) return TResultado::Retem;
  if (std::any_of(naFila->begin(), naFila->end(), [](const auto& l) { return !l.Resumo; })) {
    ctx_.AdicionaLog("evento já registrado no processamento. " + linha.NFPROC_CHAVE);
    return TResultado::Avanca;
  }
  // Only its summary came before: its row (that of the same sequence) takes
  // the event.
  if (!naFila->empty()) return CompletaResumo(naFila->front().NFPROC_ID, doc);
  ctx_.AdicionaLog("novo evento encontrado para nota: " + p.chDFe);
  ctx_.AdicionaLog("");
  linha.NFPROC_TIPO = "E";
  linha.NFPROC_SITUACAO_NFE = 1;
  linha.NFPROC_CNPJ_EMIT = p.CNPJ;
  linha.NFPROC_DATA_EVENTO = ret.dhRegEvento;
  linha.NFPROC_SITUACAO_MANIFESTO = "S";
  linha.NFPROC_XML_EVENTO = doc.XML;
  linha.NFPROD_COD_EVENTO = codigo;
  linha.NFPROC_REGISTRO_PROCESSADO = "N";
  if (linha.NFPROD_COD_EVENTO == "110111" && !download_.BaixaXMLConsultaNSU(linha.NFPROC_XML, p.chDFe, ""))
    linha.NFPROC_REGISTRO_PROCESSADO = download_.UltimoCStatDownload() == 653 ? "N" : "P";
  return Insere(linha, kErroCiencia, "tentando gravar o registro novamente.");
}

}  // namespace download
