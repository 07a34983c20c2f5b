/*
 * Parses CT-e event XML into TRetEventoCTe. LerXml picks a branch by the root's local name. It
 * reads signed events through LerEvento and service results through its inner lerResultados loop.
 * LerEvento fills the event header, then uses GrupoDoEvento to turn the event type into the name
 * of its detail group. It hands that node to LerGrupo, which reads every detail field any group
 * can carry, with LerGTV and LerParte filling its nested items and party blocks.
 */
#include "dfe/cte/RetEventoCTe.h"

#include <stdexcept>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlReader.h"
#include "dfe/nfe/LeituraXml.h"

namespace dfe::cte {

namespace {

using namespace nfe::leitura;
using TC = TVORuTipoCampo;
using EV = TpcnTpEvento;

// The group element of each event type's detail.
struct TGrupoEvento {
  EV tipo;
  std::string_view grupo;
};
// Each event type that has a detail group, searched from the top by GrupoDoEvento, so the first
// matching row wins. A type without a row, such as teMDFeCancelado2 or teNaoMapeado, gets no
// detail read at all.
constexpr TGrupoEvento kGrupos[] = {
    {EV::teCCe, "evCCeCTe"},
    {EV::teCancelamento, "evCancCTe"},
    {EV::teEPEC, "evEPECCTe"},
    {EV::teMultiModal, "evRegMultimodal"},
    {EV::teRegistroPassagem, "evCTeRegPassagem"},
    {EV::tePrestDesacordo, "evPrestDesacordo"},
    {EV::teGTV, "evGTV"},
    {EV::teMDFeAutorizado2, "evCTeAutorizadoMDFe"},
    {EV::teComprEntrega, "evCECTe"},
    {EV::teCancComprEntrega, "evCancCECTe"},
    {EV::teCancPrestDesacordo, "evCancPrestDesacordo"},
    {EV::teInsucessoEntregaCTe, "evIECTe"},
    {EV::teCancInsucessoEntregaCTe, "evCancIECTe"},
    {EV::teRegistroPassagemMDFe, "evCTeRegPassagemAutoMDFe"},
};

// Returns the group name of the first row whose type matches, or an empty view when none does;
// LerEvento takes empty to mean there is no group to look for.
std::string_view GrupoDoEvento(EV tipo) {
  for (const auto& g : kGrupos)
    if (g.tipo == tipo) return g.grupo;
  return {};
}

// Fills one party block (sender, recipient or issuer) from the same child elements, with the
// document number taken by ObterCNPJCPFDoNo from the party node itself.
void LerParte(const TVORuXmlNode& no, TInfRemDest& parte) {
  parte.CNPJCPF = ObterCNPJCPFDoNo(&no);
  parte.IE = Texto(no, "IE");
  parte.UF = Texto(no, "UF");
  parte.xNome = Texto(no, "xNome");
}

// Reads one infGTV entry: scalar fields first, then one infEspecie item per matching child,
// appended in document order. The optional rem and dest blocks come last and are left untouched
// when absent.
void LerGTV(const TVORuXmlNode& no, TInfGTVCollectionItem& gtv) {
  bool ok = false;
  gtv.nDoc = Texto(no, "nDoc");
  gtv.id = Texto(no, "id");
  gtv.serie = Texto(no, "serie");
  gtv.subserie = Texto(no, "subserie");
  // dEmi is read as a date (tcDat) and then converted to a date-time value.
  gtv.dEmi = ObterConteudoDoNo(Filho(no, "dEmi"), TC::tcDat).AsDateTime();
  gtv.nDV = Inteiro(no, "nDV");
  // qCarga keeps four decimals (tcDe4), unlike the two-decimal money fields.
  gtv.qCarga = Decimal(no, "qCarga", TC::tcDe4);
  gtv.placa = Texto(no, "placa");
  gtv.UF = Texto(no, "UF");
  gtv.RNTRC = Texto(no, "RNTRC");
  for (const TVORuXmlNode* esp : no.Childrens().FindAllAnyNs("infEspecie")) {
    auto& e = gtv.infEspecie.New();
    e.tpEspecie = TextoToEspecie(ok, Texto(*esp, "tpEspecie"));
    e.vEspecie = Decimal(*esp, "vEspecie", TC::tcDe2);
  }
  if (const TVORuXmlNode* rem = Filho(no, "rem")) LerParte(*rem, gtv.rem);
  if (const TVORuXmlNode* dest = Filho(no, "dest")) LerParte(*dest, gtv.dest);
}

// Reads the detail of any event type from the single group node G. The fields of every group are
// queried on it, so only those its own group holds are present and the rest are looked up in vain.
// This lets one routine serve every group name in kGrupos.
void LerGrupo(const TVORuXmlNode& G, TDetEvento& d) {
  bool ok = false;
  d.descEvento = Texto(G, "descEvento");
  d.nProt = Texto(G, "nProt");
  d.xJust = Texto(G, "xJust");
  d.vICMS = Decimal(G, "vICMS", TC::tcDe2);
  d.vICMSST = Decimal(G, "vICMSST", TC::tcDe2);
  d.vTPrest = Decimal(G, "vTPrest", TC::tcDe2);
  d.vCarga = Decimal(G, "vCarga", TC::tcDe2);
  d.toma = TextoToTomador(ok, Texto(G, "toma"));
  d.UF = Texto(G, "UF");
  d.CNPJCPF = ObterCNPJCPFDoNo(&G);
  d.IE = Texto(G, "IE");
  d.modal = TextoToModal(ok, Texto(G, "modal"));
  d.UFIni = Texto(G, "UFIni");
  d.UFFim = Texto(G, "UFFim");
  d.xOBS = Texto(G, "xOBS");
  // Some groups spell the observation xObs; that spelling is tried only when xOBS gave an empty
  // text.
  if (d.xOBS.empty()) d.xOBS = Texto(G, "xObs");
  d.dhEntrega = DataHora(G, "dhEntrega");
  d.nDoc = Texto(G, "nDoc");
  d.xNome = Texto(G, "xNome");
  // Coordinates keep six decimals (tcDe6).
  d.latitude = Decimal(G, "latitude", TC::tcDe6);
  d.longitude = Decimal(G, "longitude", TC::tcDe6);
  d.hashEntrega = Texto(G, "hashEntrega");
  d.dhHashEntrega = DataHora(G, "dhHashEntrega");
  d.nProtCE = Texto(G, "nProtCE");
  d.dhTentativaEntrega = DataHora(G, "dhTentativaEntrega");
  d.nTentativa = Inteiro(G, "nTentativa");
  d.tpMotivo = TextoToMotivoInsucessoCTe(ok, Texto(G, "tpMotivo"));
  d.xJustMotivo = Texto(G, "xJustMotivo");
  d.hashTentativaEntrega = Texto(G, "hashTentativaEntrega");
  d.dhHashTentativaEntrega = DataHora(G, "dhHashTentativaEntrega");
  d.nProtIE = Texto(G, "nProtIE");

  // Repeated groups are appended in document order and nothing is cleared here, so reading twice
  // into the same TDetEvento doubles the items.
  for (const TVORuXmlNode* c : G.Childrens().FindAllAnyNs("infCorrecao")) {
    auto& item = d.infCorrecao.New();
    item.grupoAlterado = Texto(*c, "grupoAlterado");
    item.campoAlterado = Texto(*c, "campoAlterado");
    item.valorAlterado = Texto(*c, "valorAlterado");
    item.nroItemAlterado = Inteiro(*c, "nroItemAlterado");
  }
  for (const TVORuXmlNode* g : G.Childrens().FindAllAnyNs("infGTV")) LerGTV(*g, d.infGTV.New());
  // Each infEntrega yields one item holding only its chNFe.
  for (const TVORuXmlNode* e : G.Childrens().FindAllAnyNs("infEntrega")) d.infEntrega.New().chNFe = Texto(*e, "chNFe");
  // MDFe and emit are optional sub-blocks; when absent their fields keep the values they had.
  if (const TVORuXmlNode* mdfe = Filho(G, "MDFe")) {
    d.MDFe.chMDFe = Texto(*mdfe, "chMDFe");
    d.MDFe.modal = TextoToModal(ok, Texto(*mdfe, "modal"));
    d.MDFe.dhEmi = DataHora(*mdfe, "dhEmi");
    d.MDFe.nProt = Texto(*mdfe, "nProt");
    d.MDFe.dhRecbto = DataHora(*mdfe, "dhRecbto");
  }
  if (const TVORuXmlNode* emit = Filho(G, "emit")) LerParte(*emit, d.emit);

  // Fields of the passage-registration groups, read from the same node like all the others.
  d.cUFTransito = Inteiro(G, "cUFTransito");
  d.cUnidFiscal = Inteiro(G, "cUnidFiscal");
  d.xUnidFiscal = Texto(G, "xUnidFiscal");
  d.dhPass = DataHora(G, "dhPass");
  d.CPFFunc = Texto(G, "CPFFunc");
  d.xFunc = Texto(G, "xFunc");
  d.tpTransm = Texto(G, "tpTransm");
  d.tpSentido = Texto(G, "tpSentido");
  d.placa = Texto(G, "placa");
  d.SegCodBarras = Texto(G, "SegCodBarras");
  d.chMDFe = Texto(G, "chMDFe");
}

// Fills ev from an infEvento node, and a null node throws, which aborts the read. The detail is
// read only when detEvento exists and the event type has a group name in kGrupos.
void LerEvento(const TVORuXmlNode* E, TInfEvento& ev) {
  if (E == nullptr) throw std::runtime_error("infEvento não encontrado");
  bool ok = false;
  ev.Id = Atributo(*E, "Id");
  ev.tpAmb = TextoToTipoAmbiente(ok, Texto(*E, "tpAmb"));
  ev.SetcOrgao(Inteiro(*E, "cOrgao"));
  ev.CNPJ = ObterCNPJCPFDoNo(E);
  ev.chCTe = Texto(*E, "chCTe");
  ev.dhEvento = DataHora(*E, "dhEvento");
  // The type must be decoded before the detail below, because it selects which group element is
  // read.
  ev.tpEvento = TextoToTpEventoCTe(ok, Texto(*E, "tpEvento"));
  ev.nSeqEvento = Inteiro(*E, "nSeqEvento");
  if (const TVORuXmlNode* D = Filho(*E, "detEvento")) {
    ev.versaoEvento = Atributo(*D, "versaoEvento");
    const std::string_view grupo = GrupoDoEvento(ev.tpEvento);
    // An empty group name skips the Filho lookup; a missing group element leaves ev.detEvento as
    // it was.
    if (const TVORuXmlNode* G = grupo.empty() ? nullptr : Filho(*D, grupo)) LerGrupo(*G, ev.detEvento);
  }
}

}  // namespace

bool TRetEventoCTe::LerXml() {
  return LerDocumento(XmlRetorno, [this](const TVORuXmlNode& root) {
    // Appends one result per infEvento child of pai and keeps that child's outer XML in r.XML. It
    // copies each result's tpAmb, cStat and xMotivo to the object, so the last infEvento decides
    // them. A pai with no infEvento adds nothing and leaves those three fields unchanged.
    auto lerResultados = [this](const TVORuXmlNode& pai) {
      for (const TVORuXmlNode* I : pai.Childrens().FindAllAnyNs("infEvento")) {
        bool ok = false;
        TRetInfEvento& r = retEvento.New().RetInfEvento;
        r.XML = I->OuterXml();
        r.Id = Atributo(*I, "Id");
        r.tpAmb = TextoToTipoAmbiente(ok, Texto(*I, "tpAmb"));
        r.verAplic = Texto(*I, "verAplic");
        r.cOrgao = Inteiro(*I, "cOrgao");
        r.cStat = Inteiro(*I, "cStat");
        r.xMotivo = Texto(*I, "xMotivo");
        r.chCTe = Texto(*I, "chCTe");
        r.tpEvento = TextoToTpEventoCTe(ok, Texto(*I, "tpEvento"));
        r.xEvento = Texto(*I, "xEvento");
        r.nSeqEvento = Inteiro(*I, "nSeqEvento");
        r.CNPJDest = Texto(*I, "CNPJDest");
        r.dhRegEvento = DataHora(*I, "dhRegEvento");
        r.nProt = Texto(*I, "nProt");
        tpAmb = r.tpAmb;
        cStat = r.cStat;
        xMotivo = r.xMotivo;
      }
    };

    // The local name is compared, so a namespace prefix on the root does not change the branch.
    // Any other root name reads nothing and the lambda returns normally.
    const std::string nome = root.LocalName();
    if (nome == "procEventoCTe") {
      versao = Atributo(root, "versao");
      const TVORuXmlNode* evento = Filho(root, "eventoCTe");
      // Both child names are accepted for the signed event, eventoCTe being tried first.
      if (evento == nullptr) evento = Filho(root, "evento");
      // A proc document without its event ends the read here, after versao has already been set.
      if (evento == nullptr) throw std::runtime_error("eventoCTe não encontrado");
      LerAssinaturaDoNo(Filho(*evento, "Signature"), signature);
      LerEvento(Filho(*evento, "infEvento"), InfEvento);
      // The result block is optional in a proc document; without it retEvento stays as it was.
      if (const TVORuXmlNode* ret = Filho(root, "retEventoCTe")) lerResultados(*ret);
    } else if (nome == "retEventoCTe") {
      lerResultados(root);
    } else if (nome == "eventoCTe" || nome == "evento") {
      LerEvento(Filho(root, "infEvento"), InfEvento);
      LerAssinaturaDoNo(Filho(root, "Signature"), signature);
    }
  });
}

}  // namespace dfe::cte
