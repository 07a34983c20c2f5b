/*
 * Reads CT-e documents and events addressed to the company, batch by batch, from the distribution
 * service by last NSU, and queues each one on the central server as a processing row of kind "C".
 * getConsultaCTe requests a batch and passes each document to Documento, which sends it by schema
 * to CTe or EventoCTe. A document that cannot be recorded returns Retem, which ends the batch at
 * that document. The NSU is stored after every batch, and a new batch is requested while the
 * service answers 138 and holds NSUs above the current one.
 */
#include "windows/download/ConsultaCTe.h"

#include <filesystem>

#include "dfe/nfe/NSU.h"
#include "platform/ArquivoSecreto.h"
#include "server/CNUtils.h"
#include "windows/download/ConsultaNFe.h"
#include "windows/download/PastasXML.h"

namespace download {
namespace fs = std::filesystem;

namespace {

// Situation of a CT-e row: the shared mapping, and 4 for a closed CT-e.
std::optional<int> SituacaoCTe(dfe::TSituacaoDFe s) {
  // SituacaoProcessamento may give no value, and the row then has no situation.
  return s == dfe::TSituacaoDFe::snEncerrado ? std::optional<int>(4) : SituacaoProcessamento(s);
}

}  // namespace

bool TConsultaCTe::getConsultaCTe() {
  ctx_.Visao.SetProgresso(0, 100);
  const double guardado = Inicia();
  ctx_.AdicionaLog("NSU: " + std::to_string(static_cast<int64_t>(guardado)));
  // Worked example: a stored NSU of 1000 starts the consult at 970, and a stored 25 starts it at
  // 0, which also marks the consult as started from the beginning.
  NSUAtual_ = guardado > 30 ? static_cast<int64_t>(guardado) - 30 : 0;
  ctx_.AdicionaLog("NSU ALTERADO: " + std::to_string(NSUAtual_));
  ConsultaDoInicio_ = NSUAtual_ == 0;

  auto& cte = *ctx_.Componentes.CTeConsulta;
  while (true) {
    if (ctx_.InterrompeConsulta()) {
      ctx_.LogaInterrupcao();
      return true;
    }
    TRetornoDistribuicao ret;
    try {
      ret = cte.DistribuicaoDFePorUltNSU(ctx_.CodigoUF(), ctx_.CNPJ(), std::to_string(NSUAtual_));
    } catch (const std::exception& e) {
      // Null for any exception that is not a service error, so only a service reply can reach the
      // cStat 656 branch.
      auto* s = dynamic_cast<const EServicoDFe*>(&e);
      const std::string etapa = TContextoConsulta::Etapa(TTipoConsulta::CTe);
      // The stop check comes first because a stop cancels the request in flight, and that is not a
      // service failure.
      if (ctx_.InterrompeConsulta()) {
        ctx_.LogaInterrupcao();  // the stop request cancelled the request in flight
      } else if (s && s->cStat() == 656) {
        ctx_.AdicionaLog("consumo indevido do serviço de distribuição ct-e. realize uma nova consulta, após uma hora.");
        ctx_.RegistraFalhaEtapa(etapa, "a SEFAZ recusou a consulta por consumo indevido; realize uma nova consulta "
                                       "após uma hora.");
      } else {
        ctx_.AdicionaLog(TextoFalhaServico(e));
        ctx_.RegistraFalhaEtapa(etapa, CausaFalhaServico(e, "SEFAZ"));
      }
      return false;
    }
    // With no maxNSU in the reply, the NSU just asked serves as the highest one.
    const int64_t NSUMaximo = ret.maxNSU.empty() ? NSUAtual_ : dfe::NSUParaInteiro(ret.maxNSU);
    ctx_.Visao.LoteNSU("CT-e", NSUAtual_, NSUMaximo, static_cast<int>(ret.docZip.size()));
    ctx_.AdicionaLog("nsu consultado. " + std::to_string(NSUAtual_) + " maximo nsu. " + std::to_string(NSUMaximo));
    bool parou = false;
    const TDocumentoDistribuido* retido = nullptr;
    if (ret.cStat == 138) {
      ctx_.AdicionaLog("novo documento localizado com o nsu consultado.");
      for (const auto& doc : ret.docZip) {
        ctx_.Visao.AvancaProgresso();
        if (ctx_.InterrompeConsulta()) {
          ctx_.LogaInterrupcao();
          parou = true;
          break;
        }
        if (Documento(doc) == TResultado::Retem) {
          parou = true;
          retido = &doc;
          break;
        }
        Avanca(doc.NSU);
      }
    }
    if (!parou) Avanca(ret.ultNSU);
    // The NSU is stored even after a stop, and before the retention is recorded.
    const bool gravado = GravaNSUAtual();
    if (retido) RegistraRetencao(*retido);
    // Example: with maxNSU 1200 and a current NSU of 1050 after a stored batch that answered 138,
    // another request is made.
    if (!gravado || parou || ret.cStat != 138 || NSUMaximo <= NSUAtual_) return true;
  }
}

TConsultaCTe::TResultado TConsultaCTe::Documento(const TDocumentoDistribuido& doc) {
  // A document whose content could not be read goes to DocumentoIlegivel before its schema is
  // looked at.
  if (!doc.Erro.empty()) return DocumentoIlegivel(doc);
  if (ChaveRecusada(doc)) return TResultado::Avanca;
  switch (doc.schema) {
    case dfe::TSchemaDFe::schresCTe:
    case dfe::TSchemaDFe::schprocCTe:
      return CTe(doc);
    case dfe::TSchemaDFe::schprocEventoCTe:
      return EventoCTe(doc);
    // Any other schema is passed over and its NSU advances.
    default:
      return TResultado::Avanca;
  }
}

TConsultaCTe::TResultado TConsultaCTe::CTe(const TDocumentoDistribuido& doc) {
  const auto& r = doc.resDFe;
  // A document whose NSU cannot be recorded is retained, so the batch stops here.
  if (!RegistraNSU(doc, r.chDFe)) return TResultado::Retem;
  if (AntesDoInicio(r.dhEmi, "DT Emissão: ") || r.chDFe.empty()) return TResultado::Avanca;
  const bool cancelado = r.cSitDFe == dfe::TSituacaoDFe::snCancelado;
  try {
    if (auto fila = ctx_.Repositorio.JaNaFila(r.chDFe, "C")) {
      std::string xml;
      // An already queued row is left alone when it has its XML, when the CT-e is cancelled, or
      // when the download by key fails; otherwise it receives the XML just downloaded.
      if (fila->TemXML || cancelado || !download_.BaixaXMLCTePorChave(xml, r.chDFe, r.xNome)) {
        ctx_.AdicionaLog("ct-e já registrado no processamento. " + r.chDFe);
        return TResultado::Avanca;
      }
      // The row was queued without its XML: it receives it now.
      platform::TMemTable t;
      // The row is read into a table, edited and posted there, and only then written back by its
      // id.
      ctx_.Repositorio.LeProcessamento(fila->NFPROC_ID, t);
      t.Edit();
      t.FieldByName("NFPROC_XML").SetAsBytes(xml);
      t.Post();
      ctx_.Repositorio.AtualizaProcessamento(t, fila->NFPROC_ID);
      ctx_.AdicionaLog("xml do ct-e gravado no registro do processamento. " + r.chDFe);
      return TResultado::Avanca;
    }
    ctx_.AdicionaLog("resumo ct-e encontrado. " + r.chDFe);
    ctx_.AdicionaLog("iniciando processo assincrona. gravando processamento.");
    TLinhaProcessamento l;
    l.NFPROC_CHAVE = r.chDFe;
    l.NFPROC_TIPO = "C";
    l.NFPROC_SITUACAO_NFE = SituacaoCTe(r.cSitDFe);
    l.NFPROC_REGISTRO_PROCESSADO = "N";
    l.NFPROC_CNPJ_EMIT = r.CNPJCPF;
    l.NFPROC_RAZAO_EMIT = r.xNome;
    l.NFPROC_DATA_EVENTO = r.dhEmi;
    l.NFPROC_SITUACAO_MANIFESTO = "S";
    // A cancelled CT-e is queued without XML. A failed download is not checked here, so the row is
    // still inserted without XML and can receive it later through the branch above.
    if (!cancelado) download_.BaixaXMLCTePorChave(l.NFPROC_XML, r.chDFe, r.xNome);
    ctx_.Repositorio.InsereProcessamento(l, ctx_.Agora());
    return TResultado::Avanca;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. ocorreu um erro ao gravar processamento ct-e, quando download. ") + e.what());
    ctx_.AdicionaLog("tentando gravar registro novamente.");
    return Retem(r.chDFe, e.what());
  }
}

std::string TConsultaCTe::CompactaEvento(const std::string& chave, const std::string& xml) {
  const fs::path temp = ctx_.PastaEmpresa() / "Temp";
  const fs::path arquivo =
      ArquivoDaChave(temp, chave, platform::kDigitosChaveDFe, "-ProcEventoCTe.xml", "chave de acesso do ct-e do evento");
  // The file is written with CRLF appended, and a failed write raises.
  if (!platform::GravarArquivoPrivado(arquivo, xml + "\r\n"))
    throw std::runtime_error("não foi possível gravar " + arquivo.string());
  std::string zip;
  bool ok = false;
  try {
    ok = TCNUtils::CompactaArquivo(zip, arquivo.string(), (temp / "").string(), true);
  } catch (...) {
    fs::remove(arquivo);
    throw;
  }
  fs::remove(arquivo);
  return ok ? zip : std::string();
}

TConsultaCTe::TResultado TConsultaCTe::EventoCTe(const TDocumentoDistribuido& doc) {
  const auto& p = doc.procEvento;
  if (!RegistraNSU(doc, p.chDFe)) return TResultado::Retem;
  if (AntesDoInicio(p.dhEvento, "DT Evento: ") || p.chDFe.empty()) return TResultado::Avanca;
  try {
    const std::string codigo = manifesto_.BuscaCodigoTipoEvento(dfe::TpEventoToCodigo(p.tpEvento));
    // The same event (key, code and sequence) is queued once; another
    // sequence of its type (a second correction letter) is another event.
    if (!ctx_.Repositorio.EventosNaFila(p.chDFe, "C", codigo, p.nSeqEvento).empty()) {
      ctx_.AdicionaLog("evento ct-e já registrado no processamento. " + p.chDFe);
      return TResultado::Avanca;
    }
    ctx_.AdicionaLog("evento ct-e encontrado. chave ct-e : " + p.chDFe);
    ctx_.AdicionaLog("iniciando processo assincrona. gravando processamento.");
    TLinhaProcessamento l;
    l.NFPROC_CHAVE = p.chDFe;
    l.NFPROC_TIPO = "C";
    // Event rows always carry situation 1.
    l.NFPROC_SITUACAO_NFE = 1;
    l.NFPROC_REGISTRO_PROCESSADO = "N";
    l.NFPROC_CNPJ_EMIT = p.emitCNPJ;
    l.NFPROC_RAZAO_EMIT = p.emitxNome;
    // The row's date is the CT-e's emission date taken from the event, not the event's own date.
    l.NFPROC_DATA_EVENTO = p.CTedhEmi;
    l.NFPROC_SITUACAO_MANIFESTO = "S";
    l.NFPROD_COD_EVENTO = codigo;
    l.NFPROC_XML_EVENTO = CompactaEvento(p.chDFe, doc.XML);
    if (l.NFPROC_XML_EVENTO.empty()) throw std::runtime_error("não foi possível compactar o evento.");
    ctx_.Repositorio.InsereProcessamento(l, ctx_.Agora());
    return TResultado::Avanca;
  } catch (const std::exception& e) {
    ctx_.AdicionaLog(std::string("erro. ocorreu um erro ao gravar processamento ct-e, quando evento. ") + e.what());
    ctx_.AdicionaLog("tentando gravar registro novamente.");
    return Retem(p.chDFe, e.what());
  }
}

}  // namespace download
