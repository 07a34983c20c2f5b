/*
 * Builds the protocol-consult request and reads its reply. GerarXML joins fixed text around tpAmb,
 * chNFe and Versao. LerXml parses XmlRetorno through LerDocumento and fills the top-level fields.
 * It fills the protocol record only when the status carries one, and the cancellation record only
 * for a cancelled status. It then builds a fresh event collection from every procEventoNFe child.
 * TRetEventoNFeCollection::SetItem copies an event by re-reading the source's texts rather than
 * its parsed fields.
 */
#include "dfe/nfe/ConsSitNFe.h"

#include <exception>

#include "dfe/core/FusoHorario.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/nfe/LeituraXml.h"
#include "dfe/nfe/NFeWebService.h"

namespace dfe::nfe {

namespace {

using namespace leitura;

// Statuses for which protNFe is read; for any other status protNFe() keeps whatever values it held
// before this read.
bool ComProtocolo(int32_t cStat) {
  return cStat == 100 || cStat == 101 || cStat == 104 || cStat == 150 || cStat == 151 || cStat == 155;
}

// A subset of ComProtocolo's codes: only these let infCanc be read.
bool Cancelada(int32_t cStat) { return cStat == 101 || cStat == 151 || cStat == 155; }

}  // namespace

// chNFe and Versao are placed into the text as given; only tpAmb goes through a conversion.
std::string TConsSitNFe::GerarXML() const {
  return "<consSitNFe xmlns=\"" + std::string(kNameSpaceNFe) + "\" versao=\"" + Versao + "\"><tpAmb>" +
         TipoAmbienteToTexto(tpAmb) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + chNFe + "</chNFe></consSitNFe>";
}

void TRetEventoNFeCollection::SetItem(int Index, const TRetEventoNFeCollectionItem& Value) {
  TRetEventoNFeCollectionItem& item = Items(Index);
  const TRetEventoNFe& de = Value.RetEventoNFe;
  // The record owns lists: it is rebuilt from the source's document.
  item.RetEventoNFe = TRetEventoNFe();
  // Only the two texts are copied; every other field of the event is rebuilt by the LerXml call
  // below.
  item.RetEventoNFe.XML = de.XML;
  item.RetEventoNFe.XmlRetorno = de.XmlRetorno;
  item.RetEventoNFe.LerXml();
}

TRetConsSitNFe::TRetConsSitNFe(const std::string& AVersao)
    : FprotNFe(std::make_unique<TProcDFe>(AVersao, std::string(NAME_SPACE_PROC_NFE), "nfeProc", "NFe")),
      FprocEventoNFe(std::make_unique<TRetEventoNFeCollection>()) {}

bool TRetConsSitNFe::LerXml() {
  return LerDocumento(XmlRetorno, [this](const TVORuXmlNode& raiz) {
    const TVORuXmlNode* root = &raiz;
    bool ok = false;
    versao = Atributo(*root, "versao");
    verAplic = Texto(*root, "verAplic");
    tpAmb = TextoToTipoAmbiente(ok, Texto(*root, "tpAmb"));
    cUF = Inteiro(*root, "cUF");
    nRec = Texto(*root, "nRec");
    cStat = Inteiro(*root, "cStat");
    xMotivo = Texto(*root, "xMotivo");
    // The same dhRecbto text is read twice: once as a local date-time and once, by its written
    // zone, as the UTC moment.
    dhRecbto = DataHora(*root, "dhRecbto");
    dhRecbtoUTC = MomentoUTC(Texto(*root, "dhRecbto"));
    chNfe = Texto(*root, "chNFe");

    // The element is looked up for every status, but it is read only when ComProtocolo holds; its
    // whole element is kept as text in XMLprotNFe.
    const TVORuXmlNode* prot = Filho(*root, "protNFe");
    if (ComProtocolo(cStat) && prot != nullptr) {
      XMLprotNFe = prot->OuterXml();
      if (const TVORuXmlNode* inf = Filho(*prot, "infProt")) {
        TProcDFe& p = *FprotNFe;
        p.tpAmb = xml::TextoToTipoAmbiente(ok, Texto(*inf, "tpAmb"));
        p.verAplic = Texto(*inf, "verAplic");
        p.chDFe = Texto(*inf, "chNFe");
        p.dhRecbto = DataHora(*inf, "dhRecbto");
        p.nProt = Texto(*inf, "nProt");
        p.digVal = Texto(*inf, "digVal");
        p.cStat = Inteiro(*inf, "cStat");
        p.xMotivo = Texto(*inf, "xMotivo");
        p.cMsg = Inteiro(*inf, "cMsg");
        p.xMsg = Texto(*inf, "xMsg");
      }
    }

    // cStat is zeroed first, so a reply without infCanc or with a non-cancelled status shows no
    // cancellation, though the other fields keep earlier values.
    FretCancNFe.cStat = 0;
    const TVORuXmlNode* canc = Filho(*root, "infCanc");
    if (Cancelada(cStat) && canc != nullptr) {
      FretCancNFe.tpAmb = TextoToTipoAmbiente(ok, Texto(*canc, "tpAmb"));
      FretCancNFe.verAplic = Texto(*canc, "verAplic");
      FretCancNFe.cStat = Inteiro(*canc, "cStat");
      FretCancNFe.xMotivo = Texto(*canc, "xMotivo");
      FretCancNFe.cUF = Inteiro(*canc, "cUF");
      FretCancNFe.chNFE = Texto(*canc, "chNFe");
      FretCancNFe.dhRecbto = DataHora(*canc, "dhRecbto");
      FretCancNFe.nProt = Texto(*canc, "nProt");
    }

    // The collection is replaced on each read, so events from an earlier reply never mix in; each
    // event's XML and XmlRetorno are its own procEventoNFe element.
    FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
    for (const TVORuXmlNode* proc : root->Childrens().FindAllAnyNs("procEventoNFe")) {
      TRetEventoNFe& evento = FprocEventoNFe->New().RetEventoNFe;
      evento.XmlRetorno = proc->OuterXml();
      evento.XML = evento.XmlRetorno;
      evento.LerXml();
    }
  });
}

}  // namespace dfe::nfe
