/*
 * Sends a batch of NF-e events, held by reference in the caller's TEventoNFe, to the event
 * reception service and writes the results back into that batch. DefinirURL routes the whole batch
 * by its first event. DefinirDadosMsg copies each event with only its kind's detail fields, signs
 * each event separately, validates the message and every detail, and returns the computed ids.
 * TratarResposta matches each event to a result and builds an accepted one's processed document
 * from the signed event DefinirDadosMsg kept, so that method must have run first on this object.
 */
#include "dfe/nfe/NFeEnvEvento.h"

#include <array>
#include <optional>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/VORuDFe.h"
#include "dfe/core/pcnSignature.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/EventoComum.h"
#include "dfe/nfe/ExceptionsNFe.h"
#include "dfe/nfe/VORuNFe.h"
#include "platform/DateTime.h"

namespace dfe::nfe {

namespace {

using EV = TpcnTpEvento;
using S = TSchemaNFe;

constexpr std::string_view kMsgErroAssinatura = "Falha ao assinar o Envio de Evento ";
constexpr std::string_view kFimEvento = "</evento>";
// Prefixed only to the XML kept in memory; the saved file holds the document without it.
constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

using TCopiarDetalhe = void (*)(const TDetEvento& de, TDetEvento& para);

// Used for kinds whose detail takes no field from the source; the copy's detail stays at its
// defaults.
void SemDetalhe(const TDetEvento&, TDetEvento&) {}

void CopiarPedidoProrrogacao(const TDetEvento& de, TDetEvento& para) {
  para.nProt = de.nProt;
  for (int i = 0; i < de.itemPedido.Count(); ++i) para.itemPedido.New() = de.itemPedido.Items(i);
}

void CopiarCancPedidoProrrogacao(const TDetEvento& de, TDetEvento& para) {
  para.idPedidoCancelado = de.idPedidoCancelado;
  para.nProt = de.nProt;
}

void CopiarAutor(const TDetEvento& de, TDetEvento& para) {
  para.cOrgaoAutor = de.cOrgaoAutor;
  para.tpAutor = de.tpAutor;
  para.verAplic = de.verAplic;
}

// What each event type takes into the message: its detail fields and the
// schema of its detail.
struct TTipoEventoNFe {
  // Each row holds the kind, the schema its detEvento is validated against, and the function that
  // copies the fields that kind writes; every other field of the copy stays at its default.
  EV tipo;
  S schema;
  TCopiarDetalhe copiar;
};

// One row per kind that can be sent. A kind without a row, teNaoMapeado among them, gets no detail
// copied and no schema, which makes DefinirDadosMsg refuse the batch.
const std::array<TTipoEventoNFe, 19> kTiposEvento{{
    {EV::teCCe, S::schEnvCCe,
     [](const TDetEvento& de, TDetEvento& para) {
       para.xCorrecao = de.xCorrecao;
       // Through SetxCondUso, a source with empty conditions of use still carries the fixed
       // correction-letter text.
       para.SetxCondUso(de.xCondUso());
     }},
    {EV::teCancelamento, S::schcancNFe,
     [](const TDetEvento& de, TDetEvento& para) {
       para.nProt = de.nProt;
       para.xJust = de.xJust;
     }},
    {EV::teManifDestConfirmacao, S::schManifDestConfirmacao, SemDetalhe},
    {EV::teManifDestCiencia, S::schManifDestCiencia, SemDetalhe},
    {EV::teManifDestDesconhecimento, S::schManifDestDesconhecimento, SemDetalhe},
    {EV::teManifDestOperNaoRealizada, S::schManifDestOperNaoRealizada,
     [](const TDetEvento& de, TDetEvento& para) { para.xJust = de.xJust; }},
    {EV::teEPECNFe, S::schEnvEPEC,
     [](const TDetEvento& de, TDetEvento& para) {
       CopiarAutor(de, para);
       para.dhEmi = de.dhEmi;
       para.tpNF = de.tpNF;
       para.IE = de.IE;
       para.dest = de.dest;
       para.vNF = de.vNF;
       para.vICMS = de.vICMS;
       para.vST = de.vST;
     }},
    {EV::tePedProrrog1, S::schPedProrrog1, CopiarPedidoProrrogacao},
    {EV::tePedProrrog2, S::schPedProrrog2, CopiarPedidoProrrogacao},
    {EV::teCanPedProrrog1, S::schCanPedProrrog1, CopiarCancPedidoProrrogacao},
    {EV::teCanPedProrrog2, S::schCanPedProrrog2, CopiarCancPedidoProrrogacao},
    {EV::teCancSubst, S::schCancSubst,
     [](const TDetEvento& de, TDetEvento& para) {
       CopiarAutor(de, para);
       para.nProt = de.nProt;
       para.xJust = de.xJust;
       para.chNFeRef = de.chNFeRef;
     }},
    {EV::teComprEntregaNFe, S::schCompEntrega,
     [](const TDetEvento& de, TDetEvento& para) {
       CopiarAutor(de, para);
       para.dhEntrega = de.dhEntrega;
       para.nDoc = de.nDoc;
       para.xNome = de.xNome;
       para.latGPS = de.latGPS;
       para.longGPS = de.longGPS;
       para.hashComprovante = de.hashComprovante;
       para.dhHashComprovante = de.dhHashComprovante;
     }},
    {EV::teCancComprEntregaNFe, S::schCancCompEntrega,
     [](const TDetEvento& de, TDetEvento& para) {
       CopiarAutor(de, para);
       para.nProtEvento = de.nProtEvento;
     }},
    {EV::teAtorInteressadoNFe, S::schAtorInteressadoNFe,
     [](const TDetEvento& de, TDetEvento& para) {
       CopiarAutor(de, para);
       for (int i = 0; i < de.autXML.Count(); ++i) para.autXML.New() = de.autXML.Items(i);
       para.tpAutorizacao = de.tpAutorizacao;
       // This kind too falls back to the correction letter's conditions-of-use text when the
       // source's is empty.
       para.SetxCondUso(de.xCondUso());
     }},
    {EV::teInsucessoEntregaNFe, S::schInsucessoEntregaNFe,
     [](const TDetEvento& de, TDetEvento& para) {
       para.cOrgaoAutor = de.cOrgaoAutor;
       para.verAplic = de.verAplic;
       para.dhTentativaEntrega = de.dhTentativaEntrega;
       para.nTentativa = de.nTentativa;
       para.tpMotivo = de.tpMotivo;
       para.xJustMotivo = de.xJustMotivo;
       para.latGPS = de.latGPS;
       para.longGPS = de.longGPS;
       para.hashTentativaEntrega = de.hashTentativaEntrega;
       para.dhHashTentativaEntrega = de.dhHashTentativaEntrega;
       para.UF = de.UF;
     }},
    {EV::teCancInsucessoEntregaNFe, S::schCancInsucessoEntregaNFe,
     [](const TDetEvento& de, TDetEvento& para) {
       para.cOrgaoAutor = de.cOrgaoAutor;
       para.verAplic = de.verAplic;
       para.nProtEvento = de.nProtEvento;
     }},
    {EV::teConcFinanceira, S::schConcFinanceira,
     [](const TDetEvento& de, TDetEvento& para) {
       para.verAplic = de.verAplic;
       for (int i = 0; i < de.detPag.Count(); ++i) para.detPag.New() = de.detPag.Items(i);
     }},
    {EV::teCancConcFinanceira, S::schCancConcFinanceira,
     [](const TDetEvento& de, TDetEvento& para) {
       para.verAplic = de.verAplic;
       para.nProtEvento = de.nProtEvento;
     }},
}};

const TTipoEventoNFe* TipoEvento(EV tipo) { return LinhaDoTipoEvento(kTiposEvento, tipo); }

// The events of a message: each text from "<evento " through its
// "</evento>", in order.
std::vector<std::string> SepararEventos(const std::string& xml) {
  std::vector<std::string> eventos;
  // The search needs the space, so only an evento start tag with attributes begins the list, and
  // text after the last end tag is dropped. Example: "<envEvento><idLote>1</idLote><evento
  // v=\"1\">x</evento><evento v=\"1\">y</evento></envEvento>" yields "<evento v=\"1\">x</evento>"
  // and "<evento v=\"1\">y</evento>".
  const std::size_t inicio = xml.find("<evento ");
  if (inicio == std::string::npos) return eventos;
  std::string resto = xml.substr(inicio);
  for (std::size_t fim = resto.find(kFimEvento); fim != std::string::npos; fim = resto.find(kFimEvento)) {
    eventos.push_back(resto.substr(0, fim + kFimEvento.size()));
    resto.erase(0, fim + kFimEvento.size());
  }
  return eventos;
}

using util::ElementoXml;

// The content of the element `tag` (between its start and end tags).
std::string Conteudo(const std::string& xml, const std::string& tag) {
  const std::string elemento = ElementoXml(xml, tag);
  const std::size_t abre = elemento.find('>');
  // The last closing tag ends the content, so nested children stay inside. Example: <detEvento
  // v="1"><a>1</a></detEvento> gives <a>1</a>; a missing element gives empty text.
  const std::size_t fecha = elemento.rfind("</");
  if (abre == std::string::npos || fecha == std::string::npos || fecha < abre) return {};
  return elemento.substr(abre + 1, fecha - abre - 1);
}

double VersaoNumero(const std::string& texto) { return LerNumeroDecimal(texto).value_or(0.0); }

}  // namespace

// FEvento refers to the caller's batch, which must outlive this object; results and ids are
// written straight into it.
TNFeEnvEvento::TNFeEnvEvento(TVORuDFe& AOwner, TEventoNFe& AEvento) : TNFeWebService(AOwner), FEvento(AEvento) {
  RegistrarConversoresNFe();
  TNFeEnvEvento::Clear();
}

void TNFeEnvEvento::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusVORuNFe::stNFeEvento;
  FPLayout = TLayOut::LayNFeEvento;
  FPArqEnv = "ped-eve";
  FPArqResp = "eve";
  FcStat = 0;
  FxMotivo.clear();
  FTpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
  FEventoRetorno = std::make_unique<TRetEventoNFe>();
  // Until DefinirDadosMsg runs again, MontarProcEvento finds no signed event and builds its
  // document with empty infEvento and signature parts.
  FEventosAssinados.clear();
}

void TNFeEnvEvento::DefinirURL() {
  FPLayout = TLayOut::LayNFeEvento;
  double versao = VersaoDFToNumero(FPConfiguracoesNFe->Geral().VersaoDF());

  static const TInfEvento kVazio;
  // Only the first event decides model, environment, authorizer and layout for the whole batch; an
  // empty batch uses a default event with an empty key.
  const TInfEvento& e0 = FEvento.Evento.Count() > 0 ? FEvento.Evento.Items(0).InfEvento : kVazio;
  FTpAmb = e0.tpAmb;
  const std::string modelo = ModeloDFToSigla(ModeloDFPorChave(e0.chNFe));

  const TpcnTipoEmissao forma = FPConfiguracoesNFe->Geral().FormaEmissao();
  const std::string ufDaChave = CodigoUFToUF(util::CodigoUFDaChave(e0.chNFe));
  std::string uf = forma == TpcnTipoEmissao::teSVCAN   ? "SVC-AN"
                   : forma == TpcnTipoEmissao::teSVCRS ? "SVC-RS"
                                                       : ufDaChave;
  const EV tipo = e0.tpEvento;
  const bool nfce = FPConfiguracoesNFe->Geral().ModeloDF() == TpcnModeloDF::moNFCe;
  // EPEC for NFC-e with configured state code 35 takes the NFC-e EPEC layout and keeps the
  // authorizer chosen above.
  if (tipo == EV::teEPECNFe && FPConfiguracoesNFe->WebServices().UFCodigo() == 35 && nfce) {
    FPLayout = TLayOut::LayNFCeEPEC;
  } else {
    // Every kind outside these seven goes to the national environment (AN) with its layout; the
    // two groups below then override that.
    if (tipo != EV::teCCe && tipo != EV::teCancelamento && tipo != EV::tePedProrrog1 && tipo != EV::tePedProrrog2 &&
        tipo != EV::teCanPedProrrog1 && tipo != EV::teCanPedProrrog2 && tipo != EV::teCancSubst) {
      FPLayout = TLayOut::LayNFeEventoAN;
      uf = "AN";
    }
    if (tipo == EV::teInsucessoEntregaNFe || tipo == EV::teCancInsucessoEntregaNFe) {
      FPLayout = TLayOut::LayNFeEvento;
      uf = "SVRS";
    } else if (tipo == EV::teConcFinanceira || tipo == EV::teCancConcFinanceira) {
      FPLayout = TLayOut::LayNFeEvento;
      // NFC-e goes to the key's own state even under SVC contingency; NF-e goes to SVRS.
      uf = nfce ? ufDaChave : "SVRS";
    }
  }

  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  FPDFeOwner->LerServicoDeParams(modelo, uf, FTpAmb, LayOutToNomeServico(FPLayout), versao, FPURL, FPServico,
                                 FPSoapAction);
  FPVersaoServico = FormatarVersaoServico(versao);
}

void TNFeEnvEvento::DefinirServicoEAction() {
  // Before 4.00 both names are always overwritten; from 4.00 they only fill what
  // LerServicoDeParams left blank.
  if (FPConfiguracoesNFe->Geral().VersaoDF() < TpcnVersaoDF::ve400) {
    FPServico = ObterUrlWsdl() + "RecepcaoEvento";
    FPSoapAction = FPServico;
    return;
  }
  if (FPServico.empty()) FPServico = ObterUrlWsdl() + "NFeRecepcaoEvento4";
  if (FPSoapAction.empty()) FPSoapAction = FPServico + "/nfeRecepcaoEvento";
}

void TNFeEnvEvento::DefinirDadosMsg() {
  // 1. A fresh writer with a copy of the batch, and the schema of each
  // event's detail.
  TEventoNFe envio;
  envio.idLote = idLote;
  std::vector<std::optional<S>> schemas;
  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    const TInfEvento& de = FEvento.Evento.Items(i).InfEvento;
    TInfEvento& para = envio.Evento.New().InfEvento;
    CopiarIdentificacao(de, para);
    para.tpAmb = FTpAmb;
    const TTipoEventoNFe* t = TipoEvento(de.tpEvento);
    if (t) t->copiar(de.detEvento, para.detEvento);
    // schemas stays index-aligned with the batch, and nullopt marks a kind without a row.
    schemas.push_back(t ? std::optional<S>(t->schema) : std::nullopt);
  }

  // 2. The message.
  envio.Versao = FPVersaoServico;
  CopiarOpcoesWriter(envio.Opcoes());
  envio.GerarXml();
  const std::string xml = envio.XmlEnvio();
  const std::vector<std::string> eventos = SepararEventos(xml);

  // 3. Each event signed on its own.
  const std::size_t inicio = xml.find("<evento ");
  // The header is everything before the first event. With no event it stops before "</envEvento>",
  // which is added back once after the signed events.
  std::string cabecalho = xml.substr(0, inicio == std::string::npos ? xml.rfind("</envEvento>") : inicio);
  std::string assinados;
  FEventosAssinados.clear();
  for (const std::string& evento : eventos) {
    // AssinarMensagem leaves the signed event in FPDadosMsg. Each one is kept by batch index
    // because MontarProcEvento later rebuilds the processed document of event i from it.
    AssinarMensagem(evento, "evento", "infEvento", std::string(kMsgErroAssinatura));
    FEventosAssinados.push_back(FPDadosMsg);
    assinados += FPDadosMsg;
  }
  FPDadosMsg = cabecalho + assinados + "</envEvento>";

  // 4.-6. The message against the schema folder, then each event's detail
  // against the schema of its own kind (a batch may mix the manifest kinds;
  // checking every detail against one kind would refuse such a batch).
  const double versao = VersaoNumero(FPVersaoServico);
  TDFeSSL& ssl = FPDFeOwner->SSL();
  FPMsg.clear();
  // The whole signed message is checked first, against the schema of the layout DefinirURL chose;
  // FPMsg collects the errors.
  bool valido = ssl.Validar(FPDadosMsg, GerarNomeArqSchemaNFe(*FPDFeOwner, FPLayout, versao), FPMsg);
  bool comSchema = !schemas.empty();
  // comSchema is false for an empty batch or when any event has no table row. Example: a Ciencia
  // event batched with a teNaoMapeado one throws "Schema do Evento não foi definido" even when the
  // message itself validated.
  for (const auto& s : schemas) comSchema = comSchema && s.has_value();
  if (!valido || !comSchema) {
    if (!comSchema && FPMsg.empty()) FPMsg = "Schema do Evento não foi definido";
    throw EVORuNFeException("Falha na validação da Mensagem do Evento: " + FPMsg);
  }
  for (std::size_t i = 0; i < eventos.size() && i < schemas.size(); ++i) {
    // Each detail is cut from the unsigned event text and rewrapped with the service version and
    // the NF-e namespace so it validates on its own. The dereference below holds because comSchema
    // confirmed every entry.
    const std::string detalhe = "<detEvento versao=\"" + FPVersaoServico + "\" xmlns=\"" + std::string(kNameSpaceNFe) +
                                "\">" + Conteudo(eventos[i], "detEvento") + "</detEvento>";
    valido = ssl.Validar(detalhe, GerarNomeArqSchemaEventoNFe(*FPDFeOwner, *schemas[i], versao), FPMsg);
    if (!valido) throw EVORuNFeException("Falha na validação dos dados do Evento: " + FPMsg);
  }

  // 7. The ids the writer computed go back to the component's batch.
  for (int i = 0; i < FEvento.Evento.Count() && i < envio.Evento.Count(); ++i)
    FEvento.Evento.Items(i).InfEvento.id = envio.Evento.Items(i).InfEvento.id;
}

std::string TNFeEnvEvento::MontarProcEvento(int i, const std::string& infEventoLido) {
  // The version comes from the event layout's configuration, not from FPVersaoServico. An index
  // with no signed event yields empty infEvento and Signature contents.
  const std::string v = VersaoDoServico(*FPDFeOwner, TLayOut::LayNFeEvento);
  const std::string assinado =
      i < static_cast<int>(FEventosAssinados.size()) ? FEventosAssinados[static_cast<std::size_t>(i)] : std::string();
  return "<procEventoNFe versao=\"" + v + "\" xmlns=\"" + std::string(kNameSpaceNFe) + "\"><evento versao=\"" + v +
         "\">" + ElementoXml(assinado, "infEvento") + "<Signature xmlns=\"" + std::string(kXmlDsigNamespace) + "\">" +
         Conteudo(assinado, "Signature") + "</Signature></evento><retEvento versao=\"" + v + "\">" + infEventoLido +
         "</retEvento></procEventoNFe>";
}

// Prefers the result with the same key, kind and sequence; otherwise the first result with the
// same key; -1 when none has the key. Example: results [A/Ciencia/1, A/Confirmacao/1] give 1 for
// A/Confirmacao/1 and 0 for A/Desconhecimento/1.
int TNFeEnvEvento::IndiceDoResultado(const TInfEvento& evento) const {
  int daChave = -1;
  for (int j = 0; j < FEventoRetorno->retEvento.Count(); ++j) {
    const TRetInfEvento& r = FEventoRetorno->retEvento.Items(j).RetInfEvento;
    if (r.chNFe != evento.chNFe) continue;
    if (r.tpEvento == evento.tpEvento && r.nSeqEvento == evento.nSeqEvento) return j;
    if (daChave < 0) daChave = j;
  }
  return daChave;
}

bool TNFeEnvEvento::TratarResposta() {
  FEvento.idLote = idLote;
  FPRetWS = ExtrairResultadoSoap(FPRetornoWS, {"nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult", "nfeResultMsg"});
  ChecarRespostaVazia();

  FEventoRetorno->XmlRetorno = FPRetWS;
  FEventoRetorno->LerXml();
  FcStat = FEventoRetorno->cStat;
  FxMotivo = FEventoRetorno->xMotivo;
  FPMsg = FEventoRetorno->xMotivo;
  FTpAmb = FEventoRetorno->tpAmb;

  // Any batch status other than 128 returns false and leaves every event's result untouched.
  const bool resultado = FcStat == 128;
  if (!resultado) return false;

  // Each result's infEvento as read: a result shared by two events of the
  // same key keeps it for both processed documents.
  std::vector<std::string> lidos;
  // These are read before the loop because the loop overwrites r->XML with a whole processed
  // document. Without the copy, a second event matched to the same result would wrap the first
  // event's document.
  for (int j = 0; j < FEventoRetorno->retEvento.Count(); ++j)
    lidos.push_back(FEventoRetorno->retEvento.Items(j).RetInfEvento.XML);

  TArquivosConfNFe& arquivos = FPConfiguracoesNFe->Arquivos();
  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    TInfEventoCollectionItem& item = FEvento.Evento.Items(i);
    const int indiceResultado = IndiceDoResultado(item.InfEvento);
    if (indiceResultado < 0) continue;  // the service returned no result for this key
    const std::size_t indice = static_cast<std::size_t>(indiceResultado);
    TRetInfEvento* r = &FEventoRetorno->retEvento.Items(indiceResultado).RetInfEvento;

    TRetInfEvento& ret = item.RetInfEvento;
    ret.tpAmb = r->tpAmb;
    ret.nProt = r->nProt;
    ret.dhRegEvento = r->dhRegEvento;
    ret.cStat = r->cStat;
    ret.xMotivo = r->xMotivo;
    // Only statuses 135, 136 and 155 get a processed document; the others keep just the copied
    // status fields.
    if (r->cStat != 135 && r->cStat != 136 && r->cStat != 155) continue;

    const std::string documento = MontarProcEvento(i, lidos[indice]);
    if (arquivos.SalvarEvento) {
      // The file name is the digits of the id the writer computed, which DefinirDadosMsg copied
      // back into the batch.
      const std::string nome = util::SoDigitos(item.InfEvento.id) + "-procEventoNFe.xml";
      // The folder is picked by the first event's kind for every event, with each event's own CNPJ
      // and IE.
      const std::string pasta = arquivos.GetPathEvento(FEvento.Evento.Items(0).InfEvento.tpEvento, item.InfEvento.CNPJ,
                                                       item.InfEvento.detEvento.IE);
      FPDFeOwner->Gravar(nome, documento, pasta, true);
      ret.NomeArquivo = r->NomeArquivo = JuntarCaminho(pasta, nome);
    }
    ret.XML = r->XML = std::string(kDeclaracao) + documento;
  }
  return true;
}

std::string TNFeEnvEvento::MontarMsgLog() { return MontarMsgLogEvento(*FEventoRetorno); }

std::string TNFeEnvEvento::ObterPrefixoArquivo() { return std::to_string(idLote); }

}  // namespace dfe::nfe
