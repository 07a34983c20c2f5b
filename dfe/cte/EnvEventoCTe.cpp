/*
 * Sends one CT-e event to the tax service and reads the reply. DefinirURL checks that the batch
 * holds exactly one event and picks the service section from the emission form or from the state
 * in the key. DefinirDadosMsg needs FPVersaoServico, which only DefinirURL sets. It copies each
 * event's common fields plus the detail fields its type writes, generates and signs the message,
 * and then validates it. TratarResposta reads the reply, copies each matched result into the
 * caller's FEvento and builds, and may save, a procEventoCTe for each accepted event.
 */
#include "dfe/cte/EnvEventoCTe.h"

#include <array>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/TimeZoneConf.h"
#include "dfe/core/VORuDFe.h"
#include "dfe/core/pcnSignature.h"
#include "dfe/cte/ExceptionsCTe.h"
#include "dfe/cte/VORuCTe.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/EventoComum.h"
#include "dfe/nfe/NFeWebService.h"
#include "platform/Text.h"

namespace dfe::cte {

namespace {

using EV = TpcnTpEvento;
using S = TSchemaCTe;

constexpr std::string_view kSoapEnvelopeNS = "http://www.w3.org/2003/05/soap-envelope";
constexpr int kUFMatoGrosso = 51;
constexpr std::string_view kMsgErroAssinatura = "Falha ao assinar o Envio de Evento ";
constexpr std::string_view kMsgErroValidacao = "Falha na validação dos dados do Evento: ";

// Only the codes 134, 135 and 136 count as accepted, both for the whole batch and for each event's
// result.
bool StatusAceito(int32_t cStat) { return cStat == 134 || cStat == 135 || cStat == 136; }

// Copies the detail fields an event type writes.
using TCopiarDetalhe = void (*)(const TDetEvento& de, TDetEvento& para);

// Only the access key of each delivery item is copied; the other fields of those items are left at
// their defaults.
void CopiarEntregas(const TDetEvento& de, TDetEvento& para) {
  for (int i = 0; i < de.infEntrega.Count(); ++i) para.infEntrega.New().chNFe = de.infEntrega[i].chNFe;
}

// What each event type takes into the message: its detail fields, the
// schema of its detail and the element of its detail group.
struct TTipoEventoCTe {
  EV tipo;
  S schema;
  std::string_view grupo;
  TCopiarDetalhe copiar;
};

// There is one row per event type this sender writes. A type without a row goes to the national
// layout in DefinirURL, and DefinirDadosMsg always throws for it, because its detail has no
// schema.
const std::array<TTipoEventoCTe, 11> kTiposEvento{{
    {EV::teCCe, S::schevCCeCTe, "evCCeCTe",
     [](const TDetEvento& de, TDetEvento& para) {
       para.SetxCondUso(de.xCondUso());
       // Each correction item is copied whole, by assigning it into a new item.
       for (int i = 0; i < de.infCorrecao.Count(); ++i) para.infCorrecao.New() = de.infCorrecao[i];
     }},
    {EV::teCancelamento, S::schevCancCTe, "evCancCTe",
     [](const TDetEvento& de, TDetEvento& para) {
       para.nProt = de.nProt;
       para.xJust = de.xJust;
     }},
    {EV::teEPEC, S::schevEPECCTe, "evEPECCTe",
     [](const TDetEvento& de, TDetEvento& para) {
       para.xJust = de.xJust;
       para.vICMS = de.vICMS;
       para.vICMSST = de.vICMSST;
       para.vTPrest = de.vTPrest;
       para.vCarga = de.vCarga;
       para.toma = de.toma;
       para.UF = de.UF;
       para.CNPJCPF = de.CNPJCPF;
       para.IE = de.IE;
       para.modal = de.modal;
       para.UFIni = de.UFIni;
       para.UFFim = de.UFFim;
       para.tpCTe = de.tpCTe;
       para.dhEmi = de.dhEmi;
     }},
    {EV::teMultiModal, S::schevRegMultimodal, "evRegMultimodal",
     [](const TDetEvento& de, TDetEvento& para) {
       para.xRegistro = de.xRegistro;
       para.nDoc = de.nDoc;
     }},
    {EV::tePrestDesacordo, S::schevPrestDesacordo, "evPrestDesacordo",
     [](const TDetEvento& de, TDetEvento& para) { para.xOBS = de.xOBS; }},
    {EV::teGTV, S::schevGTV, "evGTV",
     [](const TDetEvento& de, TDetEvento& para) {
       for (int i = 0; i < de.infGTV.Count(); ++i) {
         const TInfGTVCollectionItem& g = de.infGTV[i];
         TInfGTVCollectionItem& n = para.infGTV.New();
         n.nDoc = g.nDoc;
         n.id = g.id;
         n.serie = g.serie;
         n.subserie = g.subserie;
         n.dEmi = g.dEmi;
         n.nDV = g.nDV;
         n.qCarga = g.qCarga;
         // Species items are assigned whole, while the GTV item's own fields are copied one by
         // one.
         for (int j = 0; j < g.infEspecie.Count(); ++j) n.infEspecie.New() = g.infEspecie[j];
         n.rem = g.rem;
         n.dest = g.dest;
         n.placa = g.placa;
         n.UF = g.UF;
         n.RNTRC = g.RNTRC;
       }
     }},
    {EV::teComprEntrega, S::schevCECTe, "evCECTe",
     [](const TDetEvento& de, TDetEvento& para) {
       para.nProt = de.nProt;
       para.dhEntrega = de.dhEntrega;
       para.nDoc = de.nDoc;
       para.xNome = de.xNome;
       para.latitude = de.latitude;
       para.longitude = de.longitude;
       para.hashEntrega = de.hashEntrega;
       para.dhHashEntrega = de.dhHashEntrega;
       CopiarEntregas(de, para);
     }},
    {EV::teCancComprEntrega, S::schevCancCECTe, "evCancCECTe",
     [](const TDetEvento& de, TDetEvento& para) {
       para.nProt = de.nProt;
       para.nProtCE = de.nProtCE;
     }},
    {EV::teCancPrestDesacordo, S::schevCancPrestDesacordo, "evCancPrestDesacordo",
     [](const TDetEvento& de, TDetEvento& para) { para.nProt = de.nProt; }},
    {EV::teInsucessoEntregaCTe, S::schevIECTe, "evIECTe",
     [](const TDetEvento& de, TDetEvento& para) {
       para.nProt = de.nProt;
       para.dhTentativaEntrega = de.dhTentativaEntrega;
       para.nTentativa = de.nTentativa;
       para.tpMotivo = de.tpMotivo;
       para.xJustMotivo = de.xJustMotivo;
       para.latitude = de.latitude;
       para.longitude = de.longitude;
       para.hashTentativaEntrega = de.hashTentativaEntrega;
       para.dhHashTentativaEntrega = de.dhHashTentativaEntrega;
       CopiarEntregas(de, para);
     }},
    {EV::teCancInsucessoEntregaCTe, S::schevCancIECTe, "evCancIECTe",
     [](const TDetEvento& de, TDetEvento& para) {
       para.nProt = de.nProt;
       para.nProtIE = de.nProtIE;
     }},
}};

const TTipoEventoCTe* TipoEvento(EV tipo) { return LinhaDoTipoEvento(kTiposEvento, tipo); }

// The text between the first start tag of `elemento` (with or without
// attributes) and its end tag; empty when either is missing.
std::string ConteudoDoElemento(std::string_view xml, std::string_view elemento) {
  const std::string abre = "<" + std::string(elemento);
  std::size_t p = xml.find(abre);
  // A hit that is only the prefix of a longer name is skipped. In "<detEventoX/><detEvento
  // versao=...>" the first hit is followed by 'X' and is passed over; the second is followed by a
  // blank and is kept.
  while (p != std::string_view::npos) {
    // A hit at the very end of the text reads as '\0' and is skipped.
    const char c = p + abre.size() < xml.size() ? xml[p + abre.size()] : '\0';
    if (c == '>' || c == ' ' || c == '/') break;
    p = xml.find(abre, p + 1);
  }
  if (p == std::string_view::npos) return {};
  // The content starts after the first '>' of the start tag and ends at the first end tag after
  // that point; nested elements of the same name are not counted.
  const std::size_t inicio = xml.find('>', p);
  const std::size_t fim = xml.find("</" + std::string(elemento) + ">", inicio);
  if (inicio == std::string_view::npos || fim == std::string_view::npos) return {};
  return std::string(xml.substr(inicio + 1, fim - inicio - 1));
}

// The detail group alone, for the validation against its own schema.
std::string TextoDoGrupo(const std::string& dadosMsg, const TTipoEventoCTe* tipo) {
  // The text always starts with the UTF-8 declaration; with no type, that declaration is the whole
  // result.
  std::string texto(kDeclaracaoUTF8);
  if (tipo == nullptr) return texto;
  // The group is looked for only inside detEvento's content, and its start tag must carry no
  // attributes to be found.
  const std::string detEvento = ConteudoDoElemento(dadosMsg, "detEvento");
  const std::string abre = "<" + std::string(tipo->grupo) + ">";
  const std::string fecha = "</" + std::string(tipo->grupo) + ">";
  std::string conteudo;
  const std::size_t p = detEvento.find(abre);
  // f stays npos when the start tag is missing, so the content stays empty and the group is still
  // written as an empty element.
  const std::size_t f = p == std::string::npos ? p : detEvento.find(fecha, p);
  if (f != std::string::npos) conteudo = platform::Trim(detEvento.substr(p + abre.size(), f - p - abre.size()));
  // The result looks like <evCancCTe xmlns="(CT-e namespace)">content</evCancCTe>, with the
  // namespace set on the group itself.
  return texto + "<" + std::string(tipo->grupo) + " xmlns=\"" + std::string(kNameSpaceCTe) + "\">" + conteudo +
         fecha;
}

}  // namespace

std::string MsgLoteComVariosEventosCTe(int quantidade) {
  return "ERRO: O envio de eventos do CT-e aceita um evento por lote. Quantidade atual: " +
         std::to_string(quantidade);
}

// FEvento refers to the caller's event set, which must outlive this sender, because Ids and
// results are written back into it.
TCTeEnvEvento::TCTeEnvEvento(TVORuDFe& AOwner, TEventoCTe& AEvento) : TCTeWebService(AOwner), FEvento(AEvento) {
  TCTeEnvEvento::Clear();
}

TCTeEnvEvento::~TCTeEnvEvento() = default;

void TCTeEnvEvento::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVORuCTe::stCTeEvento;
  FPLayout = TLayOutCTe::LayCTeEvento;
  FPArqEnv = "ped-eve";
  FPArqResp = "eve";
  FcStat = 0;
  FxMotivo.clear();
  // The configured environment is only a starting value; DefinirURL replaces it with the first
  // event's own environment.
  FTpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
  // A fresh reply object drops anything read by an earlier exchange.
  FEventoRetorno = std::make_unique<TRetEventoCTe>();
}

void TCTeEnvEvento::ConferirLote() {
  const int n = FEvento.Evento.Count();
  // Exactly one event passes; an empty batch or a batch of several is reported and then thrown,
  // with the count given for several.
  if (n == 1) return;
  const std::string msg = n <= 0 ? std::string("ERRO: Nenhum Evento adicionado ao Lote") : MsgLoteComVariosEventosCTe(n);
  GerarException(msg);
  // A log handler may take the failure as handled; the batch is still not sent.
  throw EVORuDFeException(msg);
}

void TCTeEnvEvento::DefinirURL() {
  // The batch is checked first so that Evento[0] below is known to exist.
  ConferirLote();
  const TInfEvento& e0 = FEvento.Evento[0].InfEvento;
  const TVersaoCTe versaoDF = FPConfiguracoesCTe->Geral().VersaoDF();
  // Version ve400 sends no header element, and any other version sends cteCabecMsg.
  FPHeaderElement = versaoDF == TVersaoCTe::ve400 ? "" : "cteCabecMsg";
  double versao = VersaoCTeToNumero(versaoDF);

  // The first event's environment wins over the configured one, and DefinirDadosMsg writes it into
  // every event.
  FTpAmb = e0.tpAmb;
  bool ok = false;
  // The model code is read from the access key and mapped to its short name for the service table
  // lookup.
  const std::string modelo = ModeloCTeToSigla(TextoToModeloCTe(ok, util::ModeloDaChave(e0.chCTe)));

  std::string uf;
  // The contingency forms SVC-RS and SVC-SP use their own service sections; any other form uses
  // the state whose code the key carries.
  switch (FPConfiguracoesCTe->Geral().FormaEmissao()) {
    case TpcnTipoEmissao::teSVCRS: uf = "SVC-RS"; break;
    case TpcnTipoEmissao::teSVCSP: uf = "SVC-SP"; break;
    default: uf = CodigoUFToUF(util::CodigoUFDaChave(e0.chCTe)); break;
  }

  // Table types other than EPEC use the state's layout, while EPEC and unknown types use the
  // national one: teCancelamento goes to LayCTeEvento, and teEPEC goes to LayCTeEventoAN.
  FPLayout = TipoEvento(e0.tpEvento) != nullptr && e0.tpEvento != EV::teEPEC ? TLayOutCTe::LayCTeEvento
                                                                             : TLayOutCTe::LayCTeEventoAN;
  FPURL.clear();
  FPDFeOwner->LerServicoDeParams(modelo, uf, FTpAmb, LayOutCTeToNomeServico(FPLayout), versao, FPURL);
  FPVersaoServico = FormatarVersaoServico(versao);
}

void TCTeEnvEvento::DefinirServicoEAction() {
  const bool v4 = FPConfiguracoesCTe->Geral().VersaoDF() == TVersaoCTe::ve400;
  // Version ve400 uses the V4 service name; the SOAP action is the service name plus the operation
  // name.
  FPServico = ObterUrlWsdl() + (v4 ? "CTeRecepcaoEventoV4" : "CteRecepcaoEvento");
  FPSoapAction = FPServico + "/cteRecepcaoEvento";
}

void TCTeEnvEvento::DefinirDadosMsg() {
  TEventoCTe envio;
  // A separate event set is built so that only the common fields and each type's detail fields
  // reach the message; the caller's set is not changed until the Ids are copied back.
  envio.idLote = idLote;
  const TTipoEventoCTe* tipo = nullptr;
  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    const TInfEvento& de = FEvento.Evento[i].InfEvento;
    TInfEvento& para = envio.Evento.New().InfEvento;
    para.tpAmb = FTpAmb;
    para.CNPJ = de.CNPJ;
    para.SetcOrgao(de.cOrgao());
    para.chCTe = de.chCTe;
    para.dhEvento = de.dhEvento;
    para.tpEvento = de.tpEvento;
    para.nSeqEvento = de.nSeqEvento;
    para.versaoEvento = de.versaoEvento;
    if (const TTipoEventoCTe* t = TipoEvento(de.tpEvento)) {
      t->copiar(de.detEvento, para.detEvento);
      // tipo keeps the row of the last event with a known type, which, with one event per batch,
      // is that event's row.
      tipo = t;
    }
  }

  envio.Versao = FPVersaoServico;
  // The writer options and the time-zone setting are applied before GerarXml writes the message.
  CopiarOpcoesWriter(envio.Opcoes());
  SetTimeZoneConfGlobal(FPConfiguracoesCTe->WebServices().TimeZoneConf());
  envio.GerarXml();

  // Each eventoCTe is signed on its own (the message holds one).
  std::string restante = envio.XmlEnvio();
  static constexpr std::string_view kFim = "</eventoCTe>";
  // Each piece runs from the end of the previous cut through the next closing eventoCTe tag, so
  // text after the last closing tag is never passed to the signer; infEvento is the signed
  // element.
  for (std::size_t fim = restante.find(kFim); fim != std::string::npos; fim = restante.find(kFim)) {
    const std::string evento = restante.substr(0, fim + kFim.size());
    restante.erase(0, fim + kFim.size());
    AssinarMensagem(evento, "eventoCTe", "infEvento", std::string(kMsgErroAssinatura));
  }

  // The detail group is cut from FPDadosMsg as it stands after signing, before any validation
  // runs.
  const std::string grupo = TextoDoGrupo(FPDadosMsg, tipo);
  const double versao = FPDFeOwner->TextoToVersaoSchema(FPVersaoServico);
  TDFeSSL& ssl = FPDFeOwner->SSL();
  FPMsg.clear();
  // The whole message is checked first against the layout's schema, and the group is checked only
  // when that passes. FPMsg is cleared in between, so it ends with the messages of the failing
  // check only.
  bool valido = ssl.Validar(FPDadosMsg, GerarNomeArqSchemaCTe(*FPDFeOwner, FPLayout, versao), FPMsg);
  if (valido) {
    FPMsg.clear();
    if (tipo != nullptr) {
      valido = ssl.Validar(grupo, GerarNomeArqSchemaEventoCTe(*FPDFeOwner, tipo->schema, versao), FPMsg);
    } else {
      valido = false;
      FPMsg = "Schema do Evento não foi definido";
    }
  }
  if (!valido) throw EVORuCTeException(std::string(kMsgErroValidacao) + FPMsg);

  // The generated Ids are copied back position by position, up to the length of the shorter list.
  for (int i = 0; i < FEvento.Evento.Count() && i < envio.Evento.Count(); ++i)
    FEvento.Evento[i].InfEvento.Id = envio.Evento[i].InfEvento.Id;
}

void TCTeEnvEvento::MontarEnvelopeSoap() {
  // The envelope prefix is "soap" for the Mato Grosso state code and "soap12" for any other state;
  // both prefixes are bound to the same namespace.
  const std::string p = FPConfiguracoesCTe->WebServices().UFCodigo() == kUFMatoGrosso ? "soap" : "soap12";
  FPEnvelopeSoap = std::string(kDeclaracaoUTF8) + "<" + p +
                   ":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:" +
                   p + "=\"" + std::string(kSoapEnvelopeNS) + "\"><" + p + ":Body><cteDadosMsg xmlns=\"" + FPServico +
                   "\">" + FPDadosMsg + "</cteDadosMsg></" + p + ":Body></" + p + ":Envelope>";
}

// The proc text joins the signed infEvento, the Signature's content wrapped again with the
// XML-DSig namespace, and the result's XML. Its version always comes from the LayCTeEvento
// service, even for an event sent to the national layout.
std::string TCTeEnvEvento::MontarProcEvento(const TRetInfEvento& resultado) {
  const std::string v = VersaoDoServico(*FPDFeOwner, TLayOutCTe::LayCTeEvento);
  return "<procEventoCTe versao=\"" + v + "\" xmlns=\"" + std::string(kNameSpaceCTe) + "\"><eventoCTe versao=\"" + v +
         "\">" + util::ElementoXml(FPDadosMsg, "infEvento") + "<Signature xmlns=\"" + std::string(kXmlDsigNamespace) +
         "\">" + ConteudoDoElemento(FPDadosMsg, "Signature") + "</Signature></eventoCTe><retEventoCTe versao=\"" + v +
         "\">" + resultado.XML + "</retEventoCTe></procEventoCTe>";
}

bool TCTeEnvEvento::TratarResposta() {
  // idLote is written back to the caller's set even when the reply turns out to be refused.
  FEvento.idLote = idLote;
  FPRetWS = ExtrairResultadoSoap(FPRetornoWS, {"cteRecepcaoEventoResult"});
  FEventoRetorno->XmlRetorno = FPRetWS;
  FEventoRetorno->LerXml();

  FcStat = FEventoRetorno->cStat;
  FxMotivo = FEventoRetorno->xMotivo;
  FPMsg = FxMotivo;
  FTpAmb = FEventoRetorno->tpAmb;
  // A refused batch returns false with xMotivo as the message, and no event receives a result.
  if (!StatusAceito(FcStat)) return false;

  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    TInfEventoCollectionItem& ei = FEvento.Evento[i];
    TRetInfEvento* r = nullptr;
    // The first result carrying the event's access key is taken; an event with no such result
    // keeps what it had and is skipped.
    for (int j = 0; j < FEventoRetorno->retEvento.Count() && r == nullptr; ++j)
      if (FEventoRetorno->retEvento[j].RetInfEvento.chCTe == ei.InfEvento.chCTe)
        r = &FEventoRetorno->retEvento[j].RetInfEvento;
    if (r == nullptr) continue;

    // The result fields are copied even for a refused event, so the caller can still see its cStat
    // and xMotivo.
    TRetInfEvento& ret = ei.RetInfEvento;
    ret.tpAmb = r->tpAmb;
    ret.nProt = r->nProt;
    ret.dhRegEvento = r->dhRegEvento;
    ret.cStat = r->cStat;
    ret.xMotivo = r->xMotivo;
    ret.chCTe = r->chCTe;
    if (!StatusAceito(r->cStat)) continue;

    const std::string proc = MontarProcEvento(*r);
    if (FPConfiguracoesCTe->Arquivos().Salvar) {
      // The file name is the Id's digits, so an Id "ID110111..." gives
      // "110111...-procEventoCTe.xml". The folder follows the first event's type, this event's
      // CNPJ and its detail's IE.
      const std::string nome = util::SoDigitos(ei.InfEvento.Id) + "-procEventoCTe.xml";
      const std::string pasta = FPConfiguracoesCTe->Arquivos().GetPathEvento(
          FEvento.Evento[0].InfEvento.tpEvento, ei.InfEvento.CNPJ, ei.InfEvento.detEvento.IE);
      FPDFeOwner->Gravar(nome, proc, pasta, true);
      r->NomeArquivo = ret.NomeArquivo = JuntarCaminho(pasta, nome);
    }
    // Both the reply record and the event get the proc text with the UTF-8 declaration, but
    // NomeArquivo is set only when the file is saved.
    r->XML = ret.XML = std::string(kDeclaracaoUTF8) + proc;
  }
  return true;
}

std::string TCTeEnvEvento::MontarMsgLog() { return MontarMsgLogEvento(*FEventoRetorno); }

// Files of this exchange are named starting with the batch number.
std::string TCTeEnvEvento::ObterPrefixoArquivo() { return std::to_string(idLote); }

}  // namespace dfe::cte
