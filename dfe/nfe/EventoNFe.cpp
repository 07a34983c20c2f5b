/*
 * Builds the envEvento request of an NF-e event batch and reads stored event documents back into
 * the batch. GerarXml clears the alerts and the document, then writes idLote and one evento per
 * item through GerarEvento. GerarEvento sets the item's Id and adds the infEvento from
 * GerarInfEvento, which takes its detail from GerarDetEvento. GerarDetEvento hands every kind with
 * fields of its own to GerarDetalheOutros. Every field passes through Campo, and lists over their
 * limit only add alerts through AlertaLimite. Reading goes the other way: a file is loaded as
 * text, parsed by the event reply reader, and its fields are copied into a new item.
 */
#include "dfe/nfe/EventoNFe.h"

#include <cstdio>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/ValidadoresFiscais.h"
#include "dfe/core/XmlReader.h"
#include "dfe/nfe/NFeWebService.h"
#include "dfe/nfe/RetEventoNFe.h"

namespace dfe::nfe {

namespace {

using TC = TVORuTipoCampo;
using EV = TpcnTpEvento;

// Batch size above which GerarXml adds an alert; the batch is still written in full.
constexpr int kMaxEventos = 20;
// Prefix of the limit alert, followed by the limit itself: for a limit of 20 the text ends in
// "Máximo 20".
constexpr std::string_view kMsgLimite = "Número de ocorrências maior que o máximo permitido - Máximo ";

// The four recipient manifest kinds: they keep a 14-digit author document as CNPJ, and their
// detail holds only descEvento, plus xJust for the not-performed one.
bool EhManifesto(EV tp) {
  return tp == EV::teManifDestConfirmacao || tp == EV::teManifDestCiencia || tp == EV::teManifDestDesconhecimento ||
         tp == EV::teManifDestOperNaoRealizada;
}

// A reader that only loads a text file the way the stored event files are
// read (byte-order mark, lines joined by CR LF).
class TCarregadorTexto : public TVORuXmlReader {
 public:
  // Parses nothing: only the loading done by CarregarArquivo is used, and the text is parsed later
  // by TRetEventoNFe.
  bool LerXml() override { return true; }
};

}  // namespace

// The T is quoted in the pattern so it is written as a letter, not read as a format code; the
// offset follows the seconds with no separator, so the text is 19 + 6 = 25 characters.
std::string DataHoraComFuso(platform::TDateTime valor) {
  return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", valor) +
         platform::UtcOffsetText(platform::LocalUtcOffsetMinutes(platform::Now()));
}

TEventoNFe::TEventoNFe() = default;

// Default options; GerarInfEvento may turn RetirarAcentos off on them later.
std::unique_ptr<TVORuXmlWriterOptions> TEventoNFe::CriarOpcoes() { return std::make_unique<TVORuXmlWriterOptions>(); }

void TEventoNFe::Campo(TVORuXmlNode& pai, TVORuTipoCampo tipo, std::string_view id, std::string_view tag, int min,
                       int max, int ocorrencias, const TValorCampo& valor, std::string_view descricao) {
  pai.AppendChild(AddElement(tipo, id, tag, min, max, ocorrencias, valor, descricao));
}

void TEventoNFe::AlertaLimite(std::string_view tag, int count, int max) {
  // Only counts above max alert: with max 20, a batch of 20 passes and 21 adds the line.
  if (count > max) wAlerta("#1", tag, "", std::string(kMsgLimite) + std::to_string(max));
}

bool TEventoNFe::GerarXml() {
  // Both are cleared first, so a second call on the same object starts with no alerts and no nodes
  // from the last message.
  ListaDeAlertas().clear();
  Document().Clear();

  auto raiz = CreateElement("envEvento");
  raiz->SetNamespace(std::string(kNameSpaceNFe));
  raiz->SetAttribute("versao", Versao);
  // The raw pointer is taken before ownership moves into the document, so children can still be
  // appended to the root afterwards.
  TVORuXmlNode* envEvento = raiz.get();
  Document().SetRoot(std::move(raiz));

  // idLote goes once, before the events, as an integer of 1 to 15 digits.
  Campo(*envEvento, TC::tcInt64, "#1", "idLote", 1, 15, 1, idLote, "Numero do Lote");
  // Events go out in collection order. GerarEvento also writes each item's id, so building the
  // message changes the items.
  for (int i = 0; i < Evento.Count(); ++i) envEvento->AppendChild(GerarEvento(Evento.Items(i)));
  AlertaLimite("evento", Evento.Count(), kMaxEventos);

  std::string xml = Document().Xml();
  // Removes every CR and LF, including any inside field text, so XmlEnvio is a single line.
  std::erase_if(xml, [](char c) { return c == '\r' || c == '\n'; });
  FXmlEnvio = std::move(xml);
  // Always true; rule breaches are left in ListaDeAlertas.
  return true;
}

std::unique_ptr<TVORuXmlNode> TEventoNFe::GerarEvento(TInfEventoCollectionItem& item) {
  TInfEvento& ev = item.InfEvento;
  char seq[16];
  // "%.2d" pads to at least two digits: 1 becomes "01", while 100 would stay "100".
  std::snprintf(seq, sizeof seq, "%.2d", ev.nSeqEvento);
  // The Id is "ID" + 6-character type + 44 key digits + 2-digit sequence = 54 characters;
  // non-digits are dropped from the key first.
  ev.id = "ID" + ev.TipoEvento() + util::SoDigitos(ev.chNFe) + seq;
  // A shorter Id only adds an alert, whether it comes from a short key or from TipoEvento
  // returning empty for a kind without a code; the element is still built.
  if (ev.id.size() < 54) wAlerta("HP07", "ID", "", "ID de Evento inválido");

  auto evento = CreateElement("evento");
  evento->SetNamespace(std::string(kNameSpaceNFe));
  evento->SetAttribute("versao", Versao);
  evento->AppendChild(GerarInfEvento(ev));
  // The signature element is added only when the item already holds a signature reference, as
  // after reading a signed event with LerXML.
  if (!item.signature.URI().empty()) evento->AppendChild(CreateSignatureElement(item.signature));
  return evento;
}

std::unique_ptr<TVORuXmlNode> TEventoNFe::GerarInfEvento(TInfEvento& ev) {
  auto inf = CreateElement("infEvento");
  inf->SetAttribute("Id", ev.id);
  // cOrgao is the stored code, else the number in the key's first two characters.
  Campo(*inf, TC::tcInt, "HP08", "cOrgao", 1, 2, 1, ev.cOrgao());
  Campo(*inf, TC::tcStr, "HP09", "tpAmb", 1, 1, 1, TipoAmbienteToTexto(ev.tpAmb));

  // The author: the event's document, else the issuer's from the key; a
  // CPF issuer (series 910-969) signs the issuer's events with the CPF.
  std::string doc = util::SoDigitos(ev.CNPJ);
  if (doc.empty()) doc = util::CNPJCPFEmitenteDaChave(ev.chNFe);
  const int64_t serie = util::SerieDaChave(ev.chNFe);
  // Dropping three characters leaves 11 digits, "00012345678909" becomes "12345678909", so the
  // branch below writes it as CPF; manifest kinds keep all 14 digits.
  if (doc.size() == 14 && serie >= 910 && serie <= 969 && !EhManifesto(ev.tpEvento)) doc = doc.substr(3);
  // Any length other than 14, empty included, is written and checked as CPF.
  if (doc.size() == 14) {
    Campo(*inf, TC::tcStr, "HP10", "CNPJ", 14, 14, 1, doc, "CNPJ(MF)");
    if (!util::CNPJValido(doc)) wAlerta("HP10", "CNPJ", "CNPJ(MF)", ERR_MSG_INVALIDO);
  } else {
    Campo(*inf, TC::tcStr, "HP11", "CPF", 11, 11, 1, doc, "CPF");
    if (!util::CPFValido(doc)) wAlerta("HP11", "CPF", "CPF", ERR_MSG_INVALIDO);
  }

  Campo(*inf, TC::tcStr, "HP12", "chNFe", 44, 44, 1, ev.chNFe);
  // The key is only checked, never changed; an invalid key adds an alert and is still written.
  if (!util::ChaveAcessoValida(ev.chNFe)) wAlerta("HP12", "chNFe", "", "Chave de NF-e inválida");
  Campo(*inf, TC::tcStr, "HP13", "dhEvento", 1, 50, 1, DataHoraComFuso(ev.dhEvento));
  // The same 6-character code that was placed in the Id.
  Campo(*inf, TC::tcInt, "HP14", "tpEvento", 6, 6, 1, ev.TipoEvento());
  Campo(*inf, TC::tcInt, "HP15", "nSeqEvento", 1, 2, 1, ev.nSeqEvento);
  // verEvento repeats the batch Versao that is also used in the envEvento and evento attributes.
  Campo(*inf, TC::tcStr, "HP16", "verEvento", 1, 4, 1, Versao);

  // Turns accent removal off on the writer's options before the detail of these two kinds is
  // written.
  if (ev.tpEvento == EV::teAtorInteressadoNFe || ev.tpEvento == EV::teCancConcFinanceira)
    Opcoes().RetirarAcentos = false;
  inf->AppendChild(GerarDetEvento(ev));
  return inf;
}

std::unique_ptr<TVORuXmlNode> TEventoNFe::GerarDetEvento(const TInfEvento& ev) {
  // Only the listed kinds get a detEvento; every other kind returns null here.
  switch (ev.tpEvento) {
    case EV::teManifDestConfirmacao:
    case EV::teManifDestCiencia:
    case EV::teManifDestDesconhecimento:
    case EV::teManifDestOperNaoRealizada:
    case EV::teCCe:
    case EV::teCancelamento:
    case EV::teCancSubst:
    case EV::teEPECNFe:
    case EV::tePedProrrog1:
    case EV::tePedProrrog2:
    case EV::teCanPedProrrog1:
    case EV::teCanPedProrrog2:
    case EV::teComprEntregaNFe:
    case EV::teCancComprEntregaNFe:
    case EV::teAtorInteressadoNFe:
    case EV::teInsucessoEntregaNFe:
    case EV::teCancInsucessoEntregaNFe:
    case EV::teConcFinanceira:
    case EV::teCancConcFinanceira:
      break;
    default:
      return nullptr;  // no detail for the other kinds
  }
  auto det = CreateElement("detEvento");
  det->SetAttribute("versao", Versao);
  // descEvento is the text of the description table for the kind.
  Campo(*det, TC::tcStr, "HP19", "descEvento", 4, 60, 1, ev.DescEvento());
  // Of the manifest kinds, only the not-performed one adds xJust (15 to 255 characters); the other
  // three end after descEvento.
  if (ev.tpEvento == EV::teManifDestOperNaoRealizada)
    Campo(*det, TC::tcStr, "HP20", "xJust", 15, 255, 1, ev.detEvento.xJust);
  else if (!EhManifesto(ev.tpEvento))
    GerarDetalheOutros(*det, ev);
  return det;
}

void TEventoNFe::GerarDestinatario(TVORuXmlNode& pai, const TInfEvento& ev) {
  const TDestinatario& d = ev.detEvento.dest;
  // A foreign id, or UF "EX" even with an empty id, writes only idEstrangeiro and neither CNPJ nor
  // CPF.
  if (!d.idEstrangeiro.empty() || d.UF == "EX") {
    Campo(pai, TC::tcStr, "P07", "idEstrangeiro", 5, 20, 1, d.idEstrangeiro);
    return;
  }
  const std::string doc = util::SoDigitos(d.CNPJCPF);
  // 14 digits go as CNPJ; every other length, empty included, goes as CPF.
  if (doc.size() == 14) {
    Campo(pai, TC::tcStr, "P05", "CNPJ", 14, 14, 1, doc, "CNPJ(MF)");
    if (!util::CNPJValido(doc)) wAlerta("P05", "CNPJ", "CNPJ(MF)", ERR_MSG_INVALIDO);
  } else {
    Campo(pai, TC::tcStr, "P06", "CPF", 11, 11, 1, doc, "CPF");
    if (!util::CPFValido(doc)) wAlerta("P06", "CPF", "CPF", ERR_MSG_INVALIDO);
  }
}

void TEventoNFe::GerarDetalheOutros(TVORuXmlNode& det, const TInfEvento& ev) {
  const TDetEvento& d = ev.detEvento;
  // Field writers shared by the kinds that repeat the author block; tpAutorFixo always sends "1".
  auto orgaoAutor = [&] { Campo(det, TC::tcInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor); };
  auto tpAutorFixo = [&] { Campo(det, TC::tcStr, "HP21", "tpAutor", 1, 1, 1, "1"); };
  auto verAplic = [&] { Campo(det, TC::tcStr, "HP22", "verAplic", 1, 20, 1, d.verAplic); };
  // Coordinates with six decimals, passed with occurrence 0 where most fields here pass 1.
  auto latLong = [&] {
    Campo(det, TC::tcDe6, "HP27", "latGPS", 1, 10, 0, d.latGPS);
    Campo(det, TC::tcDe6, "HP28", "longGPS", 1, 11, 0, d.longGPS);
  };

  switch (ev.tpEvento) {
    case EV::teCCe:
      // The correction text takes 15 to 1000 characters, followed by the conditions-of-use text
      // from the detail.
      Campo(det, TC::tcStr, "HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao);
      Campo(det, TC::tcStr, "HP20a", "xCondUso", 1, 5000, 1, d.xCondUso());
      break;
    case EV::teCancelamento:
      // nProt must be exactly 15 characters.
      Campo(det, TC::tcStr, "HP20", "nProt", 15, 15, 1, d.nProt);
      Campo(det, TC::tcStr, "HP21", "xJust", 15, 255, 1, d.xJust);
      break;
    case EV::teCancSubst:
      // The substitution cancel adds the author block, and its referenced key is checked like the
      // main key.
      orgaoAutor();
      tpAutorFixo();
      verAplic();
      Campo(det, TC::tcStr, "HP23", "nProt", 15, 15, 1, d.nProt);
      Campo(det, TC::tcStr, "HP24", "xJust", 15, 255, 1, d.xJust);
      Campo(det, TC::tcStr, "HP25", "chNFeRef", 44, 44, 1, d.chNFeRef);
      if (!util::ChaveAcessoValida(d.chNFeRef))
        wAlerta("HP31", "chNFeRef", "", "Chave de NF-e Refenciada inválida");
      break;
    case EV::teEPECNFe: {
      orgaoAutor();
      tpAutorFixo();
      verAplic();
      Campo(det, TC::tcStr, "HP23", "dhEmi", 1, 50, 1, DataHoraComFuso(d.dhEmi));
      Campo(det, TC::tcStr, "HP24", "tpNF", 1, 1, 1, TipoNFeToTexto(d.tpNF));
      Campo(det, TC::tcStr, "HP25", "IE", 2, 14, 1, d.IE);
      const std::string digitos = util::SoDigitos(ev.chNFe);
      // The key's digits at offset 20 and 21 pick the layout. "55" writes a full dest block that
      // holds the totals, vST included. Any other value, or a key under 22 digits, writes dest
      // only when UF and a document or foreign id are set, and puts vNF and vICMS straight under
      // detEvento without vST.
      if (digitos.size() >= 22 && digitos.substr(20, 2) == "55") {
        TVORuXmlNode* dest = det.AppendChild(CreateElement("dest"));
        Campo(*dest, TC::tcStr, "P04", "UF", 2, 2, 1, d.dest.UF);
        GerarDestinatario(*dest, ev);
        Campo(*dest, TC::tcStr, "P08", "IE", 2, 14, 0, d.dest.IE);
        Campo(*dest, TC::tcDe2, "P09", "vNF", 1, 15, 1, d.vNF);
        Campo(*dest, TC::tcDe2, "P10", "vICMS", 1, 15, 1, d.vICMS);
        Campo(*dest, TC::tcDe2, "P11", "vST", 1, 15, 1, d.vST);
      } else {
        if (!d.dest.UF.empty() && (!d.dest.CNPJCPF.empty() || !d.dest.idEstrangeiro.empty())) {
          TVORuXmlNode* dest = det.AppendChild(CreateElement("dest"));
          Campo(*dest, TC::tcStr, "P04", "UF", 2, 2, 1, d.dest.UF);
          GerarDestinatario(*dest, ev);
        }
        Campo(det, TC::tcDe2, "P09", "vNF", 1, 15, 1, d.vNF);
        Campo(det, TC::tcDe2, "P10", "vICMS", 1, 15, 1, d.vICMS);
      }
      break;
    }
    case EV::tePedProrrog1:
    case EV::tePedProrrog2:
      Campo(det, TC::tcStr, "HP20", "nProt", 15, 15, 1, d.nProt);
      // One itemPedido per entry, with numItem as an attribute; more than 990 entries add an
      // alert.
      for (int i = 0; i < d.itemPedido.Count(); ++i) {
        const auto& item = d.itemPedido.Items(i);
        auto elemento = CreateElement("itemPedido");
        elemento->SetAttribute("numItem", std::to_string(item.numItem));
        Campo(*elemento, TC::tcDe2, "HP23", "qtdeItem", 1, 15, 1, item.qtdeItem);
        det.AppendChild(std::move(elemento));
      }
      AlertaLimite("itemPedido", d.itemPedido.Count(), 990);
      break;
    case EV::teCanPedProrrog1:
    case EV::teCanPedProrrog2:
      // The 54-character Id of the request event being cancelled, matching the Id length
      // GerarEvento builds.
      Campo(det, TC::tcStr, "HP20", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado);
      Campo(det, TC::tcStr, "HP21", "nProt", 15, 15, 1, d.nProt);
      break;
    case EV::teComprEntregaNFe:
      orgaoAutor();
      tpAutorFixo();
      verAplic();
      // The date fields here require exactly 25 characters: the 19 of the date and time plus the 6
      // of the offset from DataHoraComFuso.
      Campo(det, TC::tcStr, "HP23", "dhEntrega", 25, 25, 1, DataHoraComFuso(d.dhEntrega));
      Campo(det, TC::tcStr, "HP24", "nDoc", 2, 20, 1, d.nDoc);
      Campo(det, TC::tcStr, "HP25", "xNome", 2, 60, 1, d.xNome);
      latLong();
      Campo(det, TC::tcStr, "HP29", "hashComprovante", 28, 28, 1, d.hashComprovante);
      Campo(det, TC::tcStr, "HP30", "dhHashComprovante", 25, 25, 1, DataHoraComFuso(d.dhHashComprovante));
      break;
    case EV::teCancComprEntregaNFe:
      orgaoAutor();
      tpAutorFixo();
      verAplic();
      Campo(det, TC::tcStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento);
      break;
    case EV::teAtorInteressadoNFe:
      orgaoAutor();
      // Here tpAutor comes from the detail instead of the fixed "1".
      Campo(det, TC::tcStr, "HP21", "tpAutor", 1, 1, 1, TipoAutorToTexto(d.tpAutor));
      verAplic();
      // Writes every autXML entry, but more than one adds an alert.
      for (int i = 0; i < d.autXML.Count(); ++i) {
        auto aut = CreateElement("autXML");
        aut->AppendChild(AddElementCNPJCPF("HP24", "HP25", d.autXML.Items(i).CNPJCPF));
        det.AppendChild(std::move(aut));
      }
      AlertaLimite("autXML", d.autXML.Count(), 1);
      Campo(det, TC::tcStr, "HP26", "tpAutorizacao", 1, 1, 0, AutorizacaoToTexto(d.tpAutorizacao));
      // The fixed conditions text is sent only when permission is granted.
      if (d.tpAutorizacao == TAutorizacao::taPermite)
        Campo(det, TC::tcStr, "HP27", "xCondUso", 1, 255, 1,
              "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo "
              "CNPJ/CPF deste evento a autorizar os transportadores subcontratados ou redespachados a terem "
              "acesso ao download da NF-e");
      break;
    case EV::teInsucessoEntregaNFe:
      orgaoAutor();
      verAplic();
      Campo(det, TC::tcStr, "HP23", "dhTentativaEntrega", 1, 50, 1, DataHoraComFuso(d.dhTentativaEntrega));
      Campo(det, TC::tcInt, "HP24", "nTentativa", 3, 3, 0, d.nTentativa);
      Campo(det, TC::tcStr, "HP25", "tpMotivo", 1, 1, 1, MotivoInsucessoToTexto(d.tpMotivo));
      // xJustMotivo is written only for the "other" reason.
      if (d.tpMotivo == TtpMotivo::tmOutro) Campo(det, TC::tcStr, "HP26", "xJustMotivo", 25, 250, 0, d.xJustMotivo);
      latLong();
      Campo(det, TC::tcStr, "HP29", "hashTentativaEntrega", 20, 20, 1, d.hashTentativaEntrega);
      Campo(det, TC::tcStr, "HP30", "dhHashTentativaEntrega", 25, 25, 1,
            DataHoraComFuso(d.dhHashTentativaEntrega));
      break;
    case EV::teCancInsucessoEntregaNFe:
      orgaoAutor();
      verAplic();
      Campo(det, TC::tcStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento);
      break;
    case EV::teConcFinanceira:
      // Financial reconciliation has no author block, only verAplic, followed by one detPag per
      // payment.
      verAplic();
      for (int i = 0; i < d.detPag.Count(); ++i) {
        const auto& p = d.detPag.Items(i);
        auto pag = CreateElement("detPag");
        Campo(*pag, TC::tcStr, "#2", "indPag", 1, 1, 0, IndicadorPagamentoToTexto(p.indPag));
        Campo(*pag, TC::tcStr, "#3", "tPag", 2, 2, 1, FormaPagamentoToTexto(p.tPag));
        Campo(*pag, TC::tcStr, "#4", "xPag", 2, 60, 0, p.xPag);
        Campo(*pag, TC::tcDe2, "#5", "vPag", 1, 15, 1, p.vPag);
        Campo(*pag, TC::tcDat, "#6", "dPag", 10, 10, 1, p.dPag);
        // The payer group (CNPJPag, UFPag, then the optional CNPJIF, tBand and cAut) is written
        // when either of its two main fields is set, and then both are written as required.
        if (!p.CNPJPag.empty() || !p.UFPag.empty()) {
          Campo(*pag, TC::tcStr, "#7", "CNPJPag", 14, 14, 1, p.CNPJPag);
          Campo(*pag, TC::tcStr, "#8", "UFPag", 2, 2, 1, p.UFPag);
          Campo(*pag, TC::tcStr, "#9", "CNPJIF", 14, 14, 0, p.CNPJIF);
          Campo(*pag, TC::tcStr, "#10", "tBand", 2, 2, 0, BandeiraCartaoToTexto(p.tBand));
          Campo(*pag, TC::tcStr, "#11", "cAut", 1, 128, 0, p.cAut);
        }
        // Likewise, the receiver pair is written when either of its fields is set.
        if (!p.CNPJReceb.empty() || !p.UFReceb.empty()) {
          Campo(*pag, TC::tcStr, "#12", "CNPJReceb", 14, 14, 1, p.CNPJReceb);
          Campo(*pag, TC::tcStr, "#13", "UFReceb", 2, 2, 1, p.UFReceb);
        }
        det.AppendChild(std::move(pag));
      }
      // More than 100 payments add an alert.
      AlertaLimite("dePag", d.detPag.Count(), 100);
      break;
    case EV::teCancConcFinanceira:
      verAplic();
      Campo(det, TC::tcStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento);
      break;
    default:
      break;
  }
}

bool TEventoNFe::LerXML(const std::string& CaminhoArquivo) {
  TCarregadorTexto carregador;
  // The loader only reads the file; all parsing is left to LerXMLFromString.
  carregador.CarregarArquivo(CaminhoArquivo);
  return LerXMLFromString(carregador.Arquivo());
}

bool TEventoNFe::LerXMLFromString(const std::string& AXML) {
  TRetEventoNFe leitor;
  leitor.XmlRetorno = AXML;
  // The result is kept but does not stop the copy: a failed read still appends an item with
  // whatever fields were read.
  const bool ok = leitor.LerXml();

  // Each call appends one item and keeps the raw text in item.XML.
  TInfEventoCollectionItem& item = Evento.New();
  item.XML = AXML;
  TInfEvento& ev = item.InfEvento;
  const TInfEvento& lido = leitor.InfEvento;
  // cOrgao reaches the item as a stored code, even when it was only derived from the key.
  CopiarIdentificacao(lido, ev);

  TDetEvento& d = ev.detEvento;
  const TDetEvento& l = lido.detEvento;
  d.descEvento = l.descEvento;
  d.xCorrecao = l.xCorrecao;
  d.SetxCondUso(l.xCondUso());
  d.nProt = l.nProt;
  d.xJust = l.xJust;
  d.chNFeRef = l.chNFeRef;
  d.cOrgaoAutor = l.cOrgaoAutor;
  d.tpAutor = l.tpAutor;
  d.verAplic = l.verAplic;
  d.dhEmi = l.dhEmi;
  d.tpNF = l.tpNF;
  d.IE = l.IE;
  d.dest = l.dest;
  d.vNF = l.vNF;
  d.vICMS = l.vICMS;
  d.vST = l.vST;
  d.idPedidoCancelado = l.idPedidoCancelado;
  d.dhEntrega = l.dhEntrega;
  d.nDoc = l.nDoc;
  d.xNome = l.xNome;
  d.latGPS = l.latGPS;
  d.longGPS = l.longGPS;
  d.hashComprovante = l.hashComprovante;
  d.dhHashComprovante = l.dhHashComprovante;
  d.nProtEvento = l.nProtEvento;
  d.tpAutorizacao = l.tpAutorizacao;
  // Only the first autXML entry is copied.
  if (l.autXML.Count() > 0) d.autXML.New().CNPJCPF = l.autXML.Items(0).CNPJCPF;
  d.dhTentativaEntrega = l.dhTentativaEntrega;
  d.nTentativa = l.nTentativa;
  d.tpMotivo = l.tpMotivo;
  d.xJustMotivo = l.xJustMotivo;
  d.hashTentativaEntrega = l.hashTentativaEntrega;
  d.dhHashTentativaEntrega = l.dhHashTentativaEntrega;
  d.UF = l.UF;

  // Copying the signature lets GerarEvento write it back when the batch is generated again.
  item.signature.Assign(leitor.signature);

  // Only the first retEvento is copied into the item; without one, the item's RetInfEvento keeps
  // its defaults.
  if (leitor.retEvento.Count() > 0) {
    const TRetInfEvento& r = leitor.retEvento.Items(0).RetInfEvento;
    TRetInfEvento& destino = item.RetInfEvento;
    destino.Id = r.Id;
    destino.tpAmb = r.tpAmb;
    destino.verAplic = r.verAplic;
    destino.cOrgao = r.cOrgao;
    destino.cStat = r.cStat;
    destino.xMotivo = r.xMotivo;
    destino.chNFe = r.chNFe;
    destino.tpEvento = r.tpEvento;
    destino.xEvento = r.xEvento;
    destino.nSeqEvento = r.nSeqEvento;
    destino.cOrgaoAutor = r.cOrgaoAutor;
    destino.CNPJDest = r.CNPJDest;
    destino.emailDest = r.emailDest;
    destino.dhRegEvento = r.dhRegEvento;
    destino.nProt = r.nProt;
    destino.XML = r.XML;
  }
  // Returns the reader's result, which says nothing about the copy.
  return ok;
}

}  // namespace dfe::nfe
