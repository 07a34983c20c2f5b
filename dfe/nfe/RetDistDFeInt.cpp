#include "dfe/nfe/RetDistDFeInt.h"

#include <exception>

#include "dfe/nfe/Descompactacao.h"
#include "dfe/nfe/NSU.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace dfe {

namespace {

using TC = TpcnTipoCampo;

constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string Texto(TLeitor& l, std::string_view tag) { return l.rCampo(TC::tcStr, tag).AsString(); }
int32_t Inteiro(TLeitor& l, std::string_view tag) { return static_cast<int32_t>(l.rCampo(TC::tcInt, tag).AsInteger()); }
platform::TDateTime DataHora(TLeitor& l, std::string_view tag) { return l.rCampo(TC::tcDatHor, tag).AsDateTime(); }

TpcnTipoAmbiente Ambiente(TLeitor& l) {
  bool ok = false;
  return TextoToTipoAmbiente(ok, Texto(l, "tpAmb"));
}

TpcnTpEvento TipoEvento(TLeitor& l, const std::string& tpDFe) {
  bool ok = false;
  return TextoToTpEventoDFe(ok, Texto(l, "tpEvento"), tpDFe);
}

TpcnTipoNFe TipoNFe(TLeitor& l) {
  bool ok = false;
  return TextoToTipoNFe(ok, Texto(l, "tpNF"));
}

std::string ComDeclaracao(const std::string& elemento) { return std::string(kDeclaracao) + elemento; }

void LerResumoDFe(TLeitor& l, const std::string& tpDFe, TresDFe& r) {
  r.chDFe = Texto(l, "ch" + tpDFe);
  r.CNPJCPF = l.rCampoCNPJCPF();
  r.xNome = Texto(l, "xNome");
  r.IE = Texto(l, "IE");
  r.dhEmi = DataHora(l, "dhEmi");
  r.tpNF = TipoNFe(l);
  r.vNF = l.rCampo(TC::tcDe2, "vNF").AsFloat();
  r.digVal = Texto(l, "digVal");
  r.dhRecbto = DataHora(l, "dhRecbto");
  r.nProt = Texto(l, "nProt");
  bool ok = false;
  r.cSitDFe = TextoToSituacaoDFe(ok, Texto(l, "cSitNFe"));
}

void LerResumoEvento(TLeitor& l, const std::string& tpDFe, TresEvento& r) {
  r.cOrgao = Inteiro(l, "cOrgao");
  r.CNPJCPF = l.rCampoCNPJCPF();
  r.chDFe = Texto(l, "ch" + tpDFe);
  r.dhEvento = DataHora(l, "dhEvento");
  r.tpEvento = TipoEvento(l, tpDFe);
  r.nSeqEvento = static_cast<int8_t>(Inteiro(l, "nSeqEvento"));
  r.xEvento = Texto(l, "xEvento");
  r.dhRecbto = DataHora(l, "dhRecbto");
  r.nProt = Texto(l, "nProt");
}

// The root of a full document of the family, or empty.
std::string ExtrairDocumentoCompleto(TLeitor& l, const std::string& tpDFe) {
  const std::string base = platform::LowerCase(tpDFe);
  for (const std::string& tag : {base + "Proc", base + "OSProc", base + "SimpProc", std::string("GTVeProc")}) {
    std::string bloco = l.rExtrai(1, tag);
    if (!bloco.empty()) return bloco;
  }
  return {};
}

void LerDocumentoCompleto(TLeitor& l, const std::string& tpDFe, TresDFe& r) {
  const std::string tagInf = tpDFe == "CTe" ? "infCte" : "inf" + tpDFe;
  const std::string id = l.rAtributo("Id", tagInf);
  r.chDFe = id.substr(std::min<std::size_t>(id.size(), tpDFe.size()), 44);

  l.rExtrai(2, "emit");
  r.CNPJCPF = l.rCampoCNPJCPF();
  r.xNome = Texto(l, "xNome");
  r.IE = Texto(l, "IE");

  l.rExtrai(2, "ide");
  r.dhEmi = DataHora(l, "dhEmi");
  if (r.dhEmi == 0) r.dhEmi = l.rCampo(TC::tcDat, "dEmi").AsDateTime();
  r.tpNF = TipoNFe(l);

  l.rExtrai(2, "total");
  r.vNF = l.rCampo(TC::tcDe2, "vNF").AsFloat();
  if (r.vNF == 0) {
    l.rExtrai(2, "vPrest");
    r.vNF = l.rCampo(TC::tcDe2, "vTPrest").AsFloat();
  }

  l.rExtrai(2, "infProt");
  r.digVal = Texto(l, "digVal");
  r.dhRecbto = DataHora(l, "dhRecbto");
  r.nProt = Texto(l, "nProt");
  switch (Inteiro(l, "cStat")) {
    case 100: r.cSitDFe = TSituacaoDFe::snAutorizado; break;
    case 101: r.cSitDFe = TSituacaoDFe::snCancelado; break;
    case 110: r.cSitDFe = TSituacaoDFe::snDenegado; break;
    case 132: r.cSitDFe = TSituacaoDFe::snEncerrado; break;
    default: break;
  }
}

void LerDetalheEvento(TLeitor& l, TprocEvento_DetEvento& d) {
  d.versao = l.rAtributo("versao", "detEvento");
  d.nProt = Texto(l, "nProt");
  d.xJust = Texto(l, "xJust");
  d.xCorrecao = Texto(l, "xCorrecao");
  d.descEvento = Texto(l, "descEvento");
  d.tpAutor = Inteiro(l, "tpAutor");
  d.verAplic = Texto(l, "verAplic");

  if (!l.rExtrai(3, "CTe").empty()) {
    d.CTe.chCTe = Texto(l, "chCTe");
    bool ok = false;
    d.CTe.modal = TextoToModal(ok, Texto(l, "modal"));
    d.CTe.dhEmi = DataHora(l, "dhEmi");
    d.CTe.nProt = Texto(l, "nProt");
    d.CTe.dhRecbto = DataHora(l, "dhRecbto");
  }
  if (!l.rExtrai(3, "emit").empty()) {
    d.emit.CNPJ = Texto(l, "CNPJ");
    d.emit.IE = Texto(l, "IE");
    d.emit.xNome = Texto(l, "xNome");
  }
  for (int n = 1; !l.rExtrai(3, "itensAverbados", "", n).empty(); ++n) {
    auto& item = d.itensAverbados.New();
    item.dhEmbarque = DataHora(l, "dhEmbarque");
    item.dhAverbacao = DataHora(l, "dhAverbacao");
    item.nDue = Texto(l, "nDue");
    item.nItem = Inteiro(l, "nItem");
    item.nItemDue = Inteiro(l, "nItemDue");
    item.qItem = Inteiro(l, "qItem");
    item.motAlteracao = Inteiro(l, "motAlteracao");
  }
}

void LerRetornoEvento(TLeitor& l, const std::string& tpDFe, TprocEvento_RetInfEvento& r) {
  r.Id = l.rAtributo("Id");
  r.tpAmb = Ambiente(l);
  r.verAplic = Texto(l, "verAplic");
  r.cOrgao = Inteiro(l, "cOrgao");
  r.cStat = Inteiro(l, "cStat");
  r.xMotivo = Texto(l, "xMotivo");
  r.chDFe = Texto(l, "ch" + tpDFe);
  r.tpEvento = TipoEvento(l, tpDFe);
  r.xEvento = Texto(l, "xEvento");
  r.nSeqEvento = Inteiro(l, "nSeqEvento");
  r.CNPJDest = Texto(l, "CNPJDest");
  r.dhRegEvento = DataHora(l, "dhRegEvento");
  r.nProt = Texto(l, "nProt");
}

void LerEventoCompleto(TLeitor& l, const std::string& tpDFe, TprocEvento& e) {
  e.Id = l.rAtributo("Id");
  e.cOrgao = Inteiro(l, "cOrgao");
  e.tpAmb = Ambiente(l);
  e.CNPJ = Texto(l, "CNPJ");
  e.chDFe = Texto(l, "ch" + tpDFe);
  e.dhEvento = DataHora(l, "dhEvento");
  e.tpEvento = TipoEvento(l, tpDFe);
  e.nSeqEvento = Inteiro(l, "nSeqEvento");
  e.verEvento = Texto(l, "verEvento");

  if (!l.rExtrai(2, "detEvento").empty()) LerDetalheEvento(l, e.detEvento());

  if (!l.rExtrai(2, "retEvento").empty() || !l.rExtrai(2, "retEvento" + tpDFe).empty())
    LerRetornoEvento(l, tpDFe, e.RetinfEvento());
}

}  // namespace

TRetDistDFeInt::TRetDistDFeInt(std::string AtpDFe) : FtpDFe(std::move(AtpDFe)) {}

int64_t TRetDistDFeInt::ultNSUNumero() const { return NSUParaInteiro(ultNSU); }
int64_t TRetDistDFeInt::maxNSUNumero() const { return NSUParaInteiro(maxNSU); }

bool TRetDistDFeInt::LerXml() {
  XML = FLeitor.Arquivo;
  if (FLeitor.rExtrai(1, "retDistDFeInt").empty()) return false;
  try {
    versao = FLeitor.rAtributo("versao", "retDistDFeInt");
    tpAmb = Ambiente(FLeitor);
    verAplic = Texto(FLeitor, "verAplic");
    cStat = Inteiro(FLeitor, "cStat");
    xMotivo = Texto(FLeitor, "xMotivo");
    dhResp = DataHora(FLeitor, "dhResp");
    ultNSU = Texto(FLeitor, "ultNSU");
    maxNSU = Texto(FLeitor, "maxNSU");

    for (int n = 1;; ++n) {
      const std::string bloco = FLeitor.rExtrai(2, "docZip", "", n);
      if (bloco.empty()) break;
      auto& item = docZip.New();
      item.NSU = FLeitor.rAtributo("NSU", "docZip");
      item.schema = TextoToSchemaDFe(FLeitor.rAtributo("schema", "docZip"));
      const auto abre = bloco.find('>');
      const auto fecha = bloco.find("</docZip", abre);
      if (abre != std::string::npos && fecha != std::string::npos) item.InfZip = bloco.substr(abre + 1, fecha - abre - 1);
      LerDocumento(item);
    }
  } catch (const std::exception& e) {
    throw EVORuException(e.what());
  }
  return true;
}

void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& item) {
  TLeitor doc;
  try {
    doc.Arquivo = DecodificarDocZip(item.InfZip);
  } catch (const std::exception& e) {
    item.Erro = "Documento NSU " + item.NSU + " não pôde ser lido: " + e.what();
    return;
  }

  if (std::string bloco = doc.rExtrai(1, "res" + FtpDFe); !bloco.empty()) {
    item.XML = ComDeclaracao(bloco);
    LerResumoDFe(doc, FtpDFe, item.resDFe);
  }
  if (std::string bloco = doc.rExtrai(1, "resEvento"); !bloco.empty()) {
    item.XML = ComDeclaracao(bloco);
    LerResumoEvento(doc, FtpDFe, item.resEvento);
  }
  if (std::string bloco = ExtrairDocumentoCompleto(doc, FtpDFe); !bloco.empty()) {
    item.XML = ComDeclaracao(bloco);
    LerDocumentoCompleto(doc, FtpDFe, item.resDFe);
  }
  if (std::string bloco = doc.rExtrai(1, "procEvento" + FtpDFe); !bloco.empty()) {
    item.XML = ComDeclaracao(bloco);
    LerEventoCompleto(doc, FtpDFe, item.procEvento);
  }
}

}  // namespace dfe
