#include "central/QueuedXml.h"

#include <cctype>
#include <memory>
#include <regex>

#include "central/report/Formatos.h"
#include "central/report/XmlTree.h"
#include "platform/Codepage.h"
#include "platform/XmlSemDtd.h"
#include "platform/Zip.h"

namespace central {

using report::XmlNode;
using report::XmlTree;

namespace {

// An event archive holds one small XML; anything much larger is no event.
constexpr size_t kMaxEventBytes = 4u * 1024 * 1024;

// The tree of the bytes; null when they are no well-formed XML. A document
// that declares a document type, or whose markup passes a bound, is refused
// outright.
std::unique_ptr<XmlTree> TryParse(const std::string& bytes, const char* what) {
  try {
    return std::make_unique<XmlTree>(bytes);
  } catch (const report::XmlRecusado& e) {
    throw QueuedXmlError(std::string("o XML ") + what + " " + e.Motivo());
  } catch (const report::RenderError&) {
    return nullptr;
  }
}

// The parsed document. The program writes the files it queues in UTF-8, but
// an XML saved in the Windows code page without a declaration is read as
// such rather than refused.
std::unique_ptr<XmlTree> Parse(const std::string& bytes, const char* what) {
  if (bytes.find_first_not_of(" \t\r\n") == std::string::npos)
    throw QueuedXmlError(std::string("o XML ") + what + " está vazio");
  if (auto tree = TryParse(bytes, what)) return tree;
  if (!platform::IsValidUtf8(bytes))
    if (auto tree = TryParse(platform::Cp1252ToUtf8(bytes), what)) return tree;
  throw QueuedXmlError(std::string("o XML ") + what + " está ilegível (não é um XML bem formado)");
}

// The CNPJ, else the CPF, of a party element.
std::string Document(const XmlNode& party) {
  std::string d = party.Text("CNPJ");
  return d.empty() ? party.Text("CPF") : d;
}

double Decimal(const std::string& text) {
  double v = 0;
  return report::LerDecimal(text, v) ? v : 0;
}

// An event's sequence number (1 to 999 in the layouts); 0 for a text that is
// none.
int EventSequence(const std::string& text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(text);
}

// A number without the zeros on its left ("001" -> "1"; "000" -> "0").
std::string WithoutLeadingZeros(const std::string& s) {
  auto p = s.find_first_not_of('0');
  return p == std::string::npos ? (s.empty() ? s : "0") : s.substr(p);
}

// The key of an element's Id attribute ("NFe3524..." -> "3524...").
std::string KeyOfId(const XmlNode& n) { return DigitsOf(n.Attr("Id")); }

// The root, or the first element of that name inside it.
XmlNode Find(const XmlTree& tree, const char* name) {
  XmlNode root = tree.Root();
  return root.Name() == name ? root : root.Descendant(name);
}

// The series and number of a 44-digit key (state, year and month, CNPJ,
// model, series, number ...), where the document does not give them.
void NumberFromKey(ReceivedDocument& d) {
  if (d.key.size() != 44) return;
  if (d.series.empty()) d.series = WithoutLeadingZeros(d.key.substr(22, 3));
  if (d.number.empty()) d.number = WithoutLeadingZeros(d.key.substr(25, 9));
}

[[noreturn]] void NotA(const char* kind, const XmlTree& tree) {
  throw QueuedXmlError(std::string("o XML da fila não é ") + kind + " (elemento raiz " + tree.Root().Name() + ")");
}

// Situation of an authorised document from its protocol's status.
char SituationOfStatus(const std::string& cStat) {
  if (cStat == "100" || cStat == "150") return 'A';
  if (cStat == "101" || cStat == "151" || cStat == "155") return 'C';
  if (cStat == "110" || cStat == "205" || cStat == "301" || cStat == "302" || cStat == "303") return 'D';
  return 0;
}

// Where the layout of an authorised document keeps what NF-e and CT-e share.
struct AuthorisedLayout {
  const char* inf;        // the signed group
  const char* keyInProt;  // the key in the authorisation protocol
  const char* number;     // in "ide"
  const char* value;      // the document's total
  const char* info;       // complementary information
  const char* kind;       // for the refusal
};
const AuthorisedLayout kNFeLayout{"infNFe", "chNFe", "nNF", "total/ICMSTot/vNF", "infAdic/infCpl", "uma NF-e"};
const AuthorisedLayout kCTeLayout{"infCte", "chCTe", "nCT", "vPrest/vTPrest", "compl/xObs", "um CT-e"};

// The shared values of an authorised NF-e or CT-e (nfeProc or NFe, cteProc
// or CTe); `inf` is left on its signed group.
ReceivedDocument ReadAuthorised(const XmlTree& tree, const AuthorisedLayout& l, XmlNode& inf) {
  inf = Find(tree, l.inf);
  if (!inf) NotA(l.kind, tree);
  ReceivedDocument d;
  d.full = true;
  d.key = KeyOfId(inf);
  XmlNode prot = tree.Root().Descendant("infProt");
  if (d.key.size() != 44 && prot) d.key = prot.Text(l.keyInProt);
  if (prot) d.situation = SituationOfStatus(prot.Text("cStat"));
  XmlNode ide = inf.Child("ide");
  d.number = ide.Text(l.number);
  d.series = ide.Text("serie");
  d.issued = LayoutDateTime(ide.Text("dhEmi"));
  XmlNode emit = inf.Child("emit");
  d.issuerDocument = Document(emit);
  d.issuerName = emit.Text("xNome");
  d.value = Decimal(inf.Text(l.value));
  d.additionalInfo = inf.Text(l.info);
  NumberFromKey(d);
  return d;
}

}  // namespace

std::string DigitsOf(const std::string& text) {
  std::string d;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d;
}

std::string LayoutDateTime(const std::string& text) {
  static const std::regex form(R"(^\s*(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}:\d{2})(:\d{2})?.*)?\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return {};
  std::string t = m[1].str() + " " + (m[2].matched ? m[2].str() : "00:00") + (m[3].matched ? m[3].str() : ":00");
  return t;
}

ReceivedDocument ReadNFe(const std::string& xml) {
  auto tree = Parse(xml, "da NF-e");
  if (XmlNode res = Find(*tree, "resNFe")) {
    ReceivedDocument d;
    d.key = res.Text("chNFe");
    d.issuerDocument = Document(res);
    d.issuerName = res.Text("xNome");
    d.issued = LayoutDateTime(res.Text("dhEmi"));
    d.value = Decimal(res.Text("vNF"));
    const std::string sit = res.Text("cSitNFe");
    d.situation = sit == "1" ? 'A' : sit == "2" ? 'D' : sit == "3" ? 'C' : 0;
    NumberFromKey(d);  // the summary has no number
    return d;
  }
  XmlNode inf;
  ReceivedDocument d = ReadAuthorised(*tree, kNFeLayout, inf);
  XmlNode ide = inf.Child("ide");
  if (d.issued.empty()) d.issued = LayoutDateTime(ide.Text("dEmi"));  // layouts before 3.10
  for (const XmlNode& ref : ide.Children("NFref"))
    if (std::string k = ref.Text("refNFe"); !k.empty()) d.referencedKeys.push_back(k);
  for (const XmlNode& det : inf.Children("det")) {
    XmlNode p = det.Child("prod");
    ReceivedItem i;
    i.code = p.Text("cProd");
    i.description = p.Text("xProd");
    i.quantity = Decimal(p.Text("qCom"));
    i.unitValue = Decimal(p.Text("vUnCom"));
    i.total = Decimal(p.Text("vProd"));
    i.cfop = p.Text("CFOP");
    i.ncm = p.Text("NCM");
    i.order = p.Text("xPed");
    i.orderItem = p.Text("nItemPed");
    d.items.push_back(std::move(i));
  }
  return d;
}

ReceivedDocument ReadCTe(const std::string& xml) {
  auto tree = Parse(xml, "do CT-e");
  XmlNode inf;
  ReceivedDocument d = ReadAuthorised(*tree, kCTeLayout, inf);
  XmlNode ide = inf.Child("ide");
  // The taker: one of the parties by its code (toma3), or a party of its own (toma4).
  XmlNode toma3 = ide.Child("toma3");
  if (!toma3) toma3 = ide.Child("toma03");
  if (toma3) {
    static const char* const parties[] = {"rem", "exped", "receb", "dest"};
    const std::string t = toma3.Text("toma");
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '3') d.takerDocument = Document(inf.Child(parties[t[0] - '0']));
  } else if (XmlNode toma4 = ide.Child("toma4")) {
    d.takerDocument = Document(toma4);
  }
  return d;
}

DocumentEvent ReadNFeEvent(const std::string& xml) {
  auto tree = Parse(xml, "do evento da NF-e");
  DocumentEvent e;
  if (XmlNode res = Find(*tree, "resEvento")) {
    e.key = res.Text("chNFe");
    e.code = res.Text("tpEvento");
    e.sequence = EventSequence(res.Text("nSeqEvento"));
    e.when = LayoutDateTime(res.Text("dhRecbto"));
    if (e.when.empty()) e.when = LayoutDateTime(res.Text("dhEvento"));
    return e;
  }
  XmlNode evento = Find(*tree, "evento");
  XmlNode inf = evento ? evento.Child("infEvento") : XmlNode();
  if (!inf) NotA("um evento de NF-e", *tree);
  e.key = inf.Text("chNFe");
  e.code = inf.Text("tpEvento");
  e.sequence = EventSequence(inf.Text("nSeqEvento"));
  e.when = LayoutDateTime(tree->Root().Text("retEvento/infEvento/dhRegEvento"));
  if (e.when.empty()) e.when = LayoutDateTime(inf.Text("dhEvento"));
  XmlNode det = inf.Child("detEvento");
  e.justification = det.Text("xJust");
  if (e.justification.empty()) e.justification = det.Text("xCorrecao");
  return e;
}

DocumentEvent ReadCTeEvent(const std::string& bytes) {
  std::string xml = bytes;
  if (bytes.rfind("PK\x03\x04", 0) == 0) {
    // Packed by the program: one file in a ZIP archive.
    try {
      if (platform::UnzipFirstEntry(bytes, kMaxEventBytes, xml) != platform::ZipFirstEntryStatus::Ok)
        throw QueuedXmlError("o arquivo compactado do evento do CT-e não traz um XML de tamanho aceitável");
    } catch (const QueuedXmlError&) {
      throw;
    } catch (const std::exception& ex) {
      throw QueuedXmlError(std::string("o arquivo compactado do evento do CT-e está corrompido: ") + ex.what());
    }
  }
  auto tree = Parse(xml, "do evento do CT-e");
  XmlNode evento = Find(*tree, "eventoCTe");
  XmlNode inf = evento ? evento.Child("infEvento") : XmlNode();
  if (!inf) NotA("um evento de CT-e", *tree);
  DocumentEvent e;
  e.key = inf.Text("chCTe");
  e.code = inf.Text("tpEvento");
  e.sequence = EventSequence(inf.Text("nSeqEvento"));
  e.when = LayoutDateTime(tree->Root().Text("retEventoCTe/infEvento/dhRegEvento"));
  if (e.when.empty()) e.when = LayoutDateTime(inf.Text("dhEvento"));
  XmlNode det = inf.Child("detEvento");
  e.justification = det.Descendant("xJust").Text();
  if (e.justification.empty()) e.justification = det.Descendant("xObs").Text();
  return e;
}

NationalDocument ReadNationalNFSe(const std::string& xml) {
  auto tree = Parse(xml, "da NFS-e");
  NationalDocument r;
  if (XmlNode ped = tree->Root().Descendant("infPedReg")) {
    r.isEvent = true;
    r.event.key = ped.Text("chNFSe");
    // The event's own group is named by its code: "e101101".
    for (const XmlNode& c : ped.Children()) {
      const std::string n = c.Name();
      if (n.size() == 7 && n[0] == 'e' && DigitsOf(n).size() == 6) r.event.code = n.substr(1);
    }
    if (r.event.code.empty()) r.event.code = ped.Text("tpEvento");
    return r;
  }
  XmlNode inf = Find(*tree, "infNFSe");
  if (!inf) NotA("uma NFS-e do padrão nacional", *tree);
  NationalNFSe& n = r.note;
  n.key = KeyOfId(inf);
  n.number = inf.Text("nNFSe");
  XmlNode emit = inf.Child("emit");
  n.issuerDocument = Document(emit);
  n.issuerName = emit.Text("xNome");
  n.issuerMunicipality = emit.Text("enderNac/cMun");
  n.issuerState = emit.Text("enderNac/UF");
  n.issuePlaceName = inf.Text("xLocEmi");
  n.netValue = Decimal(inf.Text("valores/vLiq"));
  n.otherInfo = inf.Text("valores/xOutInf");
  XmlNode dps = inf.Child("DPS/infDPS");
  n.issued = LayoutDateTime(dps.Text("dhEmi"));
  if (n.issued.empty()) n.issued = LayoutDateTime(inf.Text("dhProc"));
  n.issuePlace = dps.Text("cLocEmi");
  XmlNode toma = dps.Child("toma");
  n.takerDocument = Document(toma);
  n.takerName = toma.Text("xNome");
  XmlNode serv = dps.Child("serv");
  n.serviceMunicipality = serv.Text("locPrest/cLocPrestacao");
  n.municipalTaxCode = serv.Text("cServ/cTribMun");
  n.serviceDescription = serv.Text("cServ/xDescServ");
  n.complementaryInfo = serv.Text("infoCompl/xInfComp");
  n.servicesValue = Decimal(dps.Text("valores/vServPrest/vServ"));
  return r;
}

}  // namespace central
