/*
 * Writes one CT-e event into the writer's XML document. GerarXml takes the first item of Evento
 * and builds eventoCTe around infEvento. GerarInfEvento writes the Id back into that event and
 * adds the common fields, and GerarDetEvento picks the detail writer by tpEvento. Every field goes
 * through Campo, which appends what AddElement builds, and problems found here only reach wAlerta,
 * so the writing runs to the end. The helpers in the middle are shared by the detail writers.
 */
#include "dfe/cte/EventoCTe.h"

#include <cstdio>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/FusoHorario.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/ValidadoresFiscais.h"
#include "dfe/cte/CTeWebService.h"
#include "platform/Text.h"

namespace dfe::cte {

namespace {

using TC = TVORuTipoCampo;
using EV = TpcnTpEvento;

// Upper counts of correction, cash-transport and delivery groups. A longer list is still written
// in full and only adds an alert through LimiteOcorrencias.
constexpr int kMaxCorrecoes = 990;
constexpr int kMaxGTV = 990;
constexpr int kMaxEntregas = 2000;
// "ID" + 6-digit code + 44-digit key + 2-digit sequence.
constexpr std::size_t kTamanhoMinimoId = 54;

// Drops every CR and LF so the serialized document comes out on one line; all other characters,
// spaces included, are kept.
std::string SemQuebrasDeLinha(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

// Zero-pads n to at least digitos digits through the printf precision: n = 7 with 3 digits gives
// "007", and n = 12 with 2 gives "12". A larger n keeps all its digits, so the text can be longer
// than digitos.
std::string Sequencia(int32_t n, int digitos) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*d", digitos, static_cast<int>(n));
  return buf;
}

}  // namespace

std::unique_ptr<TVORuXmlWriterOptions> TEventoCTe::CriarOpcoes() { return std::make_unique<TVORuXmlWriterOptions>(); }

// The version is read first because GerarInfEvento and GerarEPEC branch on FVersaoDF.
bool TEventoCTe::GerarXml() {
  bool ok = false;
  FVersaoDF = TextoToVersaoCTe(ok, Versao);

  // Alerts and the document are cleared so that a second call on the same object starts from
  // nothing instead of adding to the previous message.
  ListaDeAlertas().clear();
  Document().Clear();

  // Only the first event is written, whatever the batch size.
  TInfEventoCollectionItem& item = Evento.Items(0);
  auto raiz = CreateElement("eventoCTe", std::string(kNameSpaceCTe));
  raiz->SetAttribute("versao", Versao);
  raiz->AppendChild(GerarInfEvento(item.InfEvento));
  // The Signature element is added only when the event already has a reference URI; an unsigned
  // event gets no placeholder.
  if (!item.signature.URI().empty()) raiz->AppendChild(CreateSignatureElement(item.signature));
  Document().SetRoot(std::move(raiz));

  FXmlEnvio = SemQuebrasDeLinha(Document().Xml());
  return true;
}

// The arguments go unchanged to AddElement and the result is appended as the last child of pai, so
// the order of the calls fixes the order of the elements.
void TEventoCTe::Campo(TVORuXmlNode& pai, TVORuTipoCampo tipo, const char* ID, const char* TAG, int min, int max,
                       int ocorrencias, const TValorCampo& valor, std::string_view descricao) {
  pai.AppendChild(AddElement(tipo, ID, TAG, min, max, ocorrencias, valor, descricao));
}

// A zero date-time gives empty text instead of a formatted zero. Otherwise the local time in
// yyyy-mm-ddThh:nn:ss form is followed by the offset GetUTC returns for that state and date.
std::string TEventoCTe::DataHoraComFuso(platform::TDateTime valor, const std::string& uf) const {
  if (valor == 0) return {};
  return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", valor) + GetUTC(uf, valor);
}

std::unique_ptr<TVORuXmlNode> TEventoCTe::GerarInfEvento(TInfEvento& evento) {
  // Version 4.00 puts a three-digit sequence in the Id and older versions two. With a 6-digit code
  // and a 44-digit key the Id has 2+6+44+2 = 54 characters, or 55 on 4.00.
  const int digitosSeq = FVersaoDF == TVersaoCTe::ve400 ? 3 : 2;
  // The Id is stored back into the event, so the caller sees the value that was written; SoDigitos
  // strips any formatting from the key before it is joined.
  evento.Id = "ID" + evento.TipoEvento() + util::SoDigitos(evento.chCTe) + Sequencia(evento.nSeqEvento, digitosSeq);
  // A shorter Id means a part was missing. For a type without a code TipoEvento is empty, the
  // length drops to 48 and the HP07 alert is raised.
  if (evento.Id.size() < kTamanhoMinimoId) wAlerta("HP07", "ID", "", "ID de Evento inválido");

  auto inf = CreateElement("infEvento");
  inf->SetAttribute("Id", evento.Id);
  Campo(*inf, TC::tcInt, "HP08", "cOrgao", 1, 2, 1, evento.cOrgao());
  Campo(*inf, TC::tcStr, "HP09", "tpAmb", 1, 1, 1, TipoAmbienteToTexto(evento.tpAmb), "Identificação do Ambiente");
  GerarCNPJCPFAutor(*inf, evento);
  Campo(*inf, TC::tcStr, "HP12", "chCTe", 44, 44, 1, evento.chCTe, "Chave do DFe");
  // The key is written as given and checked only afterwards, so a bad key still produces its
  // element.
  if (!util::ChaveAcessoValida(evento.chCTe)) wAlerta("HP12", "chCTe", "", "Chave de CT-e inválida");

  // dhEvento takes its offset from the authority code (cOrgao, which falls back to the key's state
  // code), not from a state abbreviation. It is empty when the date is zero.
  const int orgao = evento.cOrgao();
  const std::string dhEvento =
      evento.dhEvento == 0 ? std::string()
                           : platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", evento.dhEvento) +
                                 GetUTCPorCodigoUF(orgao, evento.dhEvento);
  Campo(*inf, TC::tcStr, "HP13", "dhEvento", 1, 50, 1, dhEvento);
  Campo(*inf, TC::tcInt, "HP14", "tpEvento", 6, 6, 1, evento.TipoEvento());
  Campo(*inf, TC::tcInt, "HP15", "nSeqEvento", 1, 2, 1, evento.nSeqEvento);
  inf->AppendChild(GerarDetEvento(evento));
  return inf;
}

// The author document is the digits of CNPJ or, when that is empty, the document
// CNPJCPFEmitenteDaChave takes from the key. Exactly 14 digits writes CNPJ. Any other length,
// empty included, writes CPF, so a 12-digit value comes out as CPF and goes through the CPF check.
void TEventoCTe::GerarCNPJCPFAutor(TVORuXmlNode& pai, const TInfEvento& evento) {
  std::string documento = util::SoDigitos(evento.CNPJ);
  if (documento.empty()) documento = util::CNPJCPFEmitenteDaChave(evento.chCTe);
  if (documento.size() == 14) {
    Campo(pai, TC::tcStr, "HP10", "CNPJ", 14, 14, 1, documento, "CNPJ(MF)");
    if (!util::CNPJValido(documento)) wAlerta("HP10", "CNPJ", "CNPJ(MF)", ERR_MSG_INVALIDO);
  } else {
    Campo(pai, TC::tcStr, "HP11", "CPF", 11, 11, 1, documento, "CPF");
    if (!util::CPFValido(documento)) wAlerta("HP11", "CPF", "CPF", ERR_MSG_INVALIDO);
  }
}

// versaoEvento repeats the layout version of the message.
std::unique_ptr<TVORuXmlNode> TEventoCTe::GerarDetEvento(const TInfEvento& evento) {
  auto det = CreateElement("detEvento");
  det->SetAttribute("versaoEvento", Versao);
  switch (evento.tpEvento) {
    case EV::tePrestDesacordo: GerarPrestDesacordo(*det, evento); break;
    case EV::teCCe: GerarCCe(*det, evento); break;
    case EV::teCancelamento: GerarCancelamento(*det, evento); break;
    case EV::teEPEC: GerarEPEC(*det, evento); break;
    case EV::teMultiModal: GerarMultiModal(*det, evento); break;
    case EV::teGTV: GerarGTV(*det, evento); break;
    case EV::teComprEntrega: GerarComprEntrega(*det, evento); break;
    case EV::teCancComprEntrega: GerarCancComprEntrega(*det, evento); break;
    case EV::teCancPrestDesacordo: GerarCancPrestDesacordo(*det, evento); break;
    case EV::teInsucessoEntregaCTe: GerarInsucessoEntrega(*det, evento); break;
    case EV::teCancInsucessoEntregaCTe: GerarCancInsucessoEntrega(*det, evento); break;
    default: break;  // no detail of its own: detEvento stays empty
  }
  return det;
}

// --- Helpers shared by the details ------------------------------------------------------

void TEventoCTe::DescEvento(TVORuXmlNode& grupo, const char* ID, const TInfEvento& evento) {
  // The description comes from the event type through DescEvento(), not from detEvento.descEvento.
  Campo(grupo, TC::tcStr, ID, "descEvento", 4, 60, 1, evento.DescEvento());
}

// The state is checked when the field is mandatory or when an optional one has text, so a blank
// optional UF adds no alert. Every caller here uses the default of 1.
void TEventoCTe::UF(TVORuXmlNode& pai, const char* ID, const char* TAG, const std::string& uf, int ocorrencias) {
  Campo(pai, TC::tcStr, ID, TAG, 2, 2, ocorrencias, uf, "Sigla da UF");
  if ((ocorrencias == 1 || !platform::Trim(uf).empty()) && !util::UFValida(uf))
    wAlerta(ID, TAG, "Sigla da UF", ERR_MSG_INVALIDO);
}

// An empty IE writes nothing. Only the exact trimmed text ISENTO is kept as given; anything else
// keeps only its digits, so " 12.345-6" becomes "123456" before the check against the state.
void TEventoCTe::IE(TVORuXmlNode& pai, const char* ID, const std::string& ie, const std::string& uf) {
  if (ie.empty()) return;
  const std::string limpa = platform::Trim(ie);
  const std::string valor = limpa == "ISENTO" ? ie : util::SoDigitos(ie);
  Campo(pai, TC::tcStr, ID, "IE", 0, 14, 0, valor, "Inscrição Estadual");
  if (!util::InscEstadualValida(valor, uf)) wAlerta(ID, "IE", "Inscrição Estadual", ERR_MSG_INVALIDO);
}

// ids holds, in order, the IDs of CNPJ, CPF, IE, UF and xNome. The group is appended to pai first
// and then filled.
void TEventoCTe::Parte(TVORuXmlNode& pai, const char* TAG, const TInfRemDest& parte, const char* const (&ids)[5]) {
  TVORuXmlNode* grupo = pai.AppendChild(CreateElement(TAG));
  grupo->AppendChild(AddElementCNPJCPF(ids[0], ids[1], parte.CNPJCPF));
  IE(*grupo, ids[2], parte.IE, parte.UF);
  UF(*grupo, ids[3], "UF", parte.UF);
  Campo(*grupo, TC::tcStr, ids[4], "xNome", 2, 60, 1, parte.xNome);
}

// Both coordinates are optional fields with six decimals.
void TEventoCTe::Coordenadas(TVORuXmlNode& grupo, const char* idLat, const char* idLon, const TDetEvento& det) {
  Campo(grupo, TC::tcDe6, idLat, "latitude", 1, 10, 0, det.latitude);
  Campo(grupo, TC::tcDe6, idLon, "longitude", 1, 11, 0, det.longitude);
}

// Each delivered NF-e key gets its own infEntrega group, and the count limit is checked only after
// all of them are written.
void TEventoCTe::Entregas(TVORuXmlNode& grupo, const TDetEvento& det) {
  for (int i = 0; i < det.infEntrega.Count(); ++i) {
    TVORuXmlNode* entrega = grupo.AppendChild(CreateElement("infEntrega"));
    Campo(*entrega, TC::tcStr, "EP12", "chNFe", 44, 44, 1, det.infEntrega[i].chNFe);
  }
  LimiteOcorrencias("infEntrega", det.infEntrega.Count(), kMaxEntregas);
}

// Only warns and drops nothing: 2001 delivery keys are all written, plus one alert naming the
// maximum of 2000.
void TEventoCTe::LimiteOcorrencias(const char* TAG, int quantidade, int maximo) {
  if (quantidade > maximo)
    wAlerta("#1", TAG, "", "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(maximo));
}

// --- The details of each event type -------------------------------------------------------

void TEventoCTe::GerarPrestDesacordo(TVORuXmlNode& det, const TInfEvento& evento) {
  TVORuXmlNode* g = det.AppendChild(CreateElement("evPrestDesacordo"));
  DescEvento(*g, "EP02", evento);
  // The disagreement indicator is fixed at 1; no field of the event feeds it.
  Campo(*g, TC::tcStr, "EP03", "indDesacordoOper", 1, 1, 1, "1");
  Campo(*g, TC::tcStr, "EP04", "xObs", 15, 255, 1, evento.detEvento.xOBS);
}

void TEventoCTe::GerarCCe(TVORuXmlNode& det, const TInfEvento& evento) {
  const TDetEvento& d = evento.detEvento;
  TVORuXmlNode* g = det.AppendChild(CreateElement("evCCeCTe"));
  DescEvento(*g, "HP19", evento);
  for (int i = 0; i < d.infCorrecao.Count(); ++i) {
    const auto& c = d.infCorrecao[i];
    TVORuXmlNode* correcao = g->AppendChild(CreateElement("infCorrecao"));
    Campo(*correcao, TC::tcStr, "EP04", "grupoAlterado", 1, 20, 1, c.grupoAlterado);
    Campo(*correcao, TC::tcStr, "EP05", "campoAlterado", 1, 20, 1, c.campoAlterado);
    Campo(*correcao, TC::tcStr, "EP06", "valorAlterado", 1, 500, 1, c.valorAlterado);
    // nroItemAlterado is optional (ocorrencias 0) inside each correction group.
    Campo(*correcao, TC::tcInt, "EP07", "nroItemAlterado", 2, 2, 0, c.nroItemAlterado);
  }
  LimiteOcorrencias("infCorrecao", d.infCorrecao.Count(), kMaxCorrecoes);
  // xCondUso stays empty until SetxCondUso is called; from then on it holds the fixed legal text.
  Campo(*g, TC::tcStr, "HP20a", "xCondUso", 1, 5000, 1, d.xCondUso());
}

void TEventoCTe::GerarCancelamento(TVORuXmlNode& det, const TInfEvento& evento) {
  TVORuXmlNode* g = det.AppendChild(CreateElement("evCancCTe"));
  DescEvento(*g, "EP02", evento);
  Campo(*g, TC::tcStr, "EP03", "nProt", 15, 15, 1, evento.detEvento.nProt);
  Campo(*g, TC::tcStr, "EP04", "xJust", 15, 255, 1, evento.detEvento.xJust);
}

void TEventoCTe::GerarEPEC(TVORuXmlNode& det, const TInfEvento& evento) {
  const TDetEvento& d = evento.detEvento;
  // Versions 3.00 and 4.00 name the payer group toma4 and add tpCTe and dhEmi. Version 2.00, and
  // any text read as it, takes the older form.
  const bool versaoNova = FVersaoDF == TVersaoCTe::ve300 || FVersaoDF == TVersaoCTe::ve400;
  TVORuXmlNode* g = det.AppendChild(CreateElement("evEPECCTe"));
  DescEvento(*g, "EP02", evento);
  Campo(*g, TC::tcStr, "EP04", "xJust", 15, 255, 1, d.xJust);
  Campo(*g, TC::tcDe2, "EP05", "vICMS", 1, 15, 1, d.vICMS);
  Campo(*g, TC::tcDe2, "EP05", "vICMSST", 1, 15, 1, d.vICMSST);
  Campo(*g, TC::tcDe2, "EP06", "vTPrest", 1, 15, 1, d.vTPrest);
  Campo(*g, TC::tcDe2, "EP07", "vCarga", 1, 15, 1, d.vCarga);

  TVORuXmlNode* toma = g->AppendChild(CreateElement(versaoNova ? "toma4" : "toma04"));
  Campo(*toma, TC::tcStr, "EP09", "toma", 1, 1, 1, TomadorToTexto(d.toma));
  UF(*toma, "EP10", "UF", d.UF);
  toma->AppendChild(AddElementCNPJCPF("EP11", "EP12", d.CNPJCPF));
  IE(*toma, "EP13", d.IE, d.UF);

  Campo(*g, TC::tcStr, "EP14", "modal", 2, 2, 1, ModalToTexto(d.modal));
  UF(*g, "EP15", "UFIni", d.UFIni);
  UF(*g, "EP16", "UFFim", d.UFFim);
  if (versaoNova) {
    Campo(*g, TC::tcStr, "EP17", "tpCTe", 1, 1, 1, "0");
    // The issue time takes the offset of the payer's state d.UF.
    Campo(*g, TC::tcStr, "EP18", "dhEmi", 25, 25, 1, DataHoraComFuso(d.dhEmi, d.UF));
  }
}

void TEventoCTe::GerarMultiModal(TVORuXmlNode& det, const TInfEvento& evento) {
  TVORuXmlNode* g = det.AppendChild(CreateElement("evRegMultimodal"));
  DescEvento(*g, "HP19", evento);
  Campo(*g, TC::tcStr, "EP03", "xRegistro", 15, 1000, 1, evento.detEvento.xRegistro);
  // nDoc is optional here, unlike in the delivery-receipt detail, where it is mandatory.
  Campo(*g, TC::tcStr, "EP04", "nDoc", 1, 43, 0, evento.detEvento.nDoc);
}

void TEventoCTe::GerarGTV(TVORuXmlNode& det, const TInfEvento& evento) {
  // IDs of the sender and recipient fields, in the order Parte expects.
  static constexpr const char* kIdsRem[5] = {"EP15", "EP16", "EP17", "EP18", "EP19"};
  static constexpr const char* kIdsDest[5] = {"EP21", "EP22", "EP23", "EP24", "EP25"};
  const TDetEvento& d = evento.detEvento;
  TVORuXmlNode* g = det.AppendChild(CreateElement("evGTV"));
  DescEvento(*g, "EP02", evento);
  for (int i = 0; i < d.infGTV.Count(); ++i) {
    const TInfGTVCollectionItem& gtv = d.infGTV[i];
    TVORuXmlNode* grupo = g->AppendChild(CreateElement("infGTV"));
    Campo(*grupo, TC::tcStr, "EP04", "nDoc", 20, 20, 1, gtv.nDoc);
    Campo(*grupo, TC::tcStr, "EP05", "id", 20, 20, 1, gtv.id);
    Campo(*grupo, TC::tcStr, "EP06", "serie", 3, 3, 0, gtv.serie);
    Campo(*grupo, TC::tcStr, "EP07", "subserie", 3, 3, 0, gtv.subserie);
    Campo(*grupo, TC::tcDat, "EP08", "dEmi", 10, 10, 1, gtv.dEmi);
    Campo(*grupo, TC::tcInt, "EP09", "nDV", 1, 1, 1, gtv.nDV);
    Campo(*grupo, TC::tcDe4, "EP10", "qCarga", 1, 15, 1, gtv.qCarga);
    // Each cash species of this document gets its own infEspecie group, written before the sender
    // and the recipient.
    for (int j = 0; j < gtv.infEspecie.Count(); ++j) {
      TVORuXmlNode* especie = grupo->AppendChild(CreateElement("infEspecie"));
      Campo(*especie, TC::tcStr, "EP12", "tpEspecie", 1, 1, 1, EspecieToTexto(gtv.infEspecie[j].tpEspecie));
      Campo(*especie, TC::tcDe2, "EP13", "vEspecie", 1, 15, 0, gtv.infEspecie[j].vEspecie);
    }
    Parte(*grupo, "rem", gtv.rem, kIdsRem);
    Parte(*grupo, "dest", gtv.dest, kIdsDest);
    Campo(*grupo, TC::tcStr, "EP26", "placa", 7, 7, 0, gtv.placa);
    Campo(*grupo, TC::tcStr, "EP27", "UF", 2, 2, 0, gtv.UF);
    Campo(*grupo, TC::tcStr, "EP28", "RNTRC", 6, 8, 0, gtv.RNTRC);
  }
  LimiteOcorrencias("infGTV", d.infGTV.Count(), kMaxGTV);
}

void TEventoCTe::GerarComprEntrega(TVORuXmlNode& det, const TInfEvento& evento) {
  const TDetEvento& d = evento.detEvento;
  TVORuXmlNode* g = det.AppendChild(CreateElement("evCECTe"));
  DescEvento(*g, "EP02", evento);
  Campo(*g, TC::tcStr, "EP03", "nProt", 15, 15, 1, d.nProt);
  // All three date fields of the receipt take the offset of d.UF.
  Campo(*g, TC::tcStr, "EP05", "dhEntrega", 25, 25, 1, DataHoraComFuso(d.dhEntrega, d.UF));
  Campo(*g, TC::tcStr, "EP04", "nDoc", 2, 20, 1, d.nDoc);
  Campo(*g, TC::tcStr, "EP06", "xNome", 2, 60, 1, d.xNome);
  Coordenadas(*g, "EP07", "EP08", d);
  Campo(*g, TC::tcStr, "EP09", "hashEntrega", 28, 28, 1, d.hashEntrega);
  Campo(*g, TC::tcStr, "EP10", "dhHashEntrega", 25, 25, 1, DataHoraComFuso(d.dhHashEntrega, d.UF));
  Entregas(*g, d);
}

void TEventoCTe::GerarCancComprEntrega(TVORuXmlNode& det, const TInfEvento& evento) {
  TVORuXmlNode* g = det.AppendChild(CreateElement("evCancCECTe"));
  DescEvento(*g, "IP02", evento);
  Campo(*g, TC::tcStr, "IP03", "nProt", 15, 15, 1, evento.detEvento.nProt);
  Campo(*g, TC::tcStr, "IP04", "nProtCE", 15, 15, 1, evento.detEvento.nProtCE);
}

void TEventoCTe::GerarCancPrestDesacordo(TVORuXmlNode& det, const TInfEvento& evento) {
  TVORuXmlNode* g = det.AppendChild(CreateElement("evCancPrestDesacordo"));
  DescEvento(*g, "EP02", evento);
  // The protocol of the disagreement event being cancelled is read from detEvento.nProt.
  Campo(*g, TC::tcStr, "EP03", "nProtEvPrestDes", 1, 15, 1, evento.detEvento.nProt);
}

void TEventoCTe::GerarInsucessoEntrega(TVORuXmlNode& det, const TInfEvento& evento) {
  const TDetEvento& d = evento.detEvento;
  TVORuXmlNode* g = det.AppendChild(CreateElement("evIECTe"));
  DescEvento(*g, "EP02", evento);
  Campo(*g, TC::tcStr, "EP03", "nProt", 15, 15, 1, d.nProt);
  Campo(*g, TC::tcStr, "EP05", "dhTentativaEntrega", 25, 25, 1, DataHoraComFuso(d.dhTentativaEntrega, d.UF));
  Campo(*g, TC::tcInt, "EP04", "nTentativa", 3, 3, 0, d.nTentativa);
  Campo(*g, TC::tcStr, "EP06", "tpMotivo", 1, 1, 1, MotivoInsucessoCTeToTexto(d.tpMotivo));
  // The free-text reason is written only for the tmOutro motive; every other motive leaves it out,
  // even when xJustMotivo has text.
  if (d.tpMotivo == TtpMotivo::tmOutro) Campo(*g, TC::tcStr, "EP07", "xJustMotivo", 25, 250, 0, d.xJustMotivo);
  Coordenadas(*g, "EP08", "EP09", d);
  Campo(*g, TC::tcStr, "EP10", "hashTentativaEntrega", 28, 28, 1, d.hashTentativaEntrega);
  Campo(*g, TC::tcStr, "EP11", "dhHashTentativaEntrega", 25, 25, 0,
        DataHoraComFuso(d.dhHashTentativaEntrega, d.UF));
  Entregas(*g, d);
}

void TEventoCTe::GerarCancInsucessoEntrega(TVORuXmlNode& det, const TInfEvento& evento) {
  TVORuXmlNode* g = det.AppendChild(CreateElement("evCancIECTe"));
  DescEvento(*g, "IP02", evento);
  // The cancellation carries the protocol in nProt and the protocol of the failed-delivery event
  // in nProtIE.
  Campo(*g, TC::tcStr, "IP03", "nProt", 15, 15, 1, evento.detEvento.nProt);
  Campo(*g, TC::tcStr, "IP04", "nProtIE", 15, 15, 1, evento.detEvento.nProtIE);
}

}  // namespace dfe::cte
