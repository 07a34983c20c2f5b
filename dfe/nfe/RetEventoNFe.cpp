/*
 * Fills a TRetEventoNFe from an XML document of the NF-e event family. LerXml picks a path by the
 * root's local name: the batch reader fills the batch fields and the retEvento items, LerEvento
 * fills InfEvento from the signed event, and LerDetalhe fills its detail. Values go straight into
 * the object as they are read, so a throw midway leaves earlier fields set. A Signature on the
 * root is checked for its required parts before it is copied.
 */
#include "dfe/nfe/RetEventoNFe.h"

#include <memory>
#include <stdexcept>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlReader.h"
#include "dfe/nfe/LeituraXml.h"

namespace dfe::nfe {

namespace {

using namespace leitura;

// Reads every detail field any event type can carry, each from the element of that name under D.
// latGPS and longGPS use six decimals, and the dest values use two.
void LerDetalhe(const TVORuXmlNode& D, TDetEvento& det) {
  bool ok = false;
  det.descEvento = Texto(D, "descEvento");
  det.xCorrecao = Texto(D, "xCorrecao");
  det.SetxCondUso(Texto(D, "xCondUso"));
  det.nProt = Texto(D, "nProt");
  det.xJust = Texto(D, "xJust");
  det.cOrgaoAutor = Inteiro(D, "cOrgaoAutor");
  det.tpAutor = TextoToTipoAutor(ok, Texto(D, "tpAutor"));
  det.verAplic = Texto(D, "verAplic");
  det.dhEmi = DataHora(D, "dhEmi");
  det.tpNF = TextoToTipoNFe(ok, Texto(D, "tpNF"));
  det.IE = Texto(D, "IE");
  det.dhEntrega = DataHora(D, "dhEntrega");
  det.nDoc = Texto(D, "nDoc");
  det.xNome = Texto(D, "xNome");
  det.latGPS = Decimal(D, "latGPS", TVORuTipoCampo::tcDe6);
  det.longGPS = Decimal(D, "longGPS", TVORuTipoCampo::tcDe6);
  det.hashComprovante = Texto(D, "hashComprovante");
  det.dhHashComprovante = DataHora(D, "dhHashComprovante");
  det.nProtEvento = Texto(D, "nProtEvento");
  det.tpAutorizacao = TextoToAutorizacao(ok, Texto(D, "tpAutorizacao"));
  det.dhTentativaEntrega = DataHora(D, "dhTentativaEntrega");
  det.nTentativa = Inteiro(D, "nTentativa");
  det.tpMotivo = TextoToMotivoInsucesso(ok, Texto(D, "tpMotivo"));
  det.xJustMotivo = Texto(D, "xJustMotivo");
  det.hashTentativaEntrega = Texto(D, "hashTentativaEntrega");
  det.dhHashTentativaEntrega = DataHora(D, "dhHashTentativaEntrega");

  // vNF, vICMS and vST sit inside dest in the XML but are stored on det itself, not on det.dest.
  if (const TVORuXmlNode* dest = Filho(D, "dest")) {
    det.dest.UF = Texto(*dest, "UF");
    det.dest.CNPJCPF = ObterCNPJCPFDoNo(dest);
    det.dest.idEstrangeiro = Texto(*dest, "idEstrangeiro");
    det.dest.IE = Texto(*dest, "IE");
    det.vNF = Decimal(*dest, "vNF", TVORuTipoCampo::tcDe2);
    det.vICMS = Decimal(*dest, "vICMS", TVORuTipoCampo::tcDe2);
    det.vST = Decimal(*dest, "vST", TVORuTipoCampo::tcDe2);
  }
  // Each call appends at most one autXML item, taken from the child that Filho finds.
  if (const TVORuXmlNode* aut = Filho(D, "autXML")) det.autXML.New().CNPJCPF = ObterCNPJCPFDoNo(aut);
}

// E is the infEvento found by the caller, so a null pointer means that element was missing, and
// the read aborts.
void LerEvento(const TVORuXmlNode* E, TInfEvento& ev) {
  if (E == nullptr) throw std::runtime_error("infEvento não encontrado");
  bool ok = false;
  ev.id = Atributo(*E, "Id");
  ev.SetcOrgao(Inteiro(*E, "cOrgao"));
  ev.tpAmb = TextoToTipoAmbiente(ok, Texto(*E, "tpAmb"));
  ev.CNPJ = ObterCNPJCPFDoNo(E);
  ev.chNFe = Texto(*E, "chNFe");
  ev.dhEvento = DataHora(*E, "dhEvento");
  ev.tpEvento = TextoToTpEventoNFe(ok, Texto(*E, "tpEvento"));
  ev.nSeqEvento = Inteiro(*E, "nSeqEvento");
  ev.versaoEvento = Texto(*E, "verEvento");
  // Without detEvento, ev.detEvento keeps whatever it held before.
  if (const TVORuXmlNode* det = Filho(*E, "detEvento")) LerDetalhe(*det, ev.detEvento);
}

// r.XML keeps the whole infEvento element, tags included, as OuterXml gives it.
void LerResultado(const TVORuXmlNode& I, TRetInfEvento& r) {
  bool ok = false;
  r.XML = I.OuterXml();
  r.Id = Atributo(I, "Id");
  r.tpAmb = TextoToTipoAmbiente(ok, Texto(I, "tpAmb"));
  r.verAplic = Texto(I, "verAplic");
  r.cOrgao = Inteiro(I, "cOrgao");
  r.cStat = Inteiro(I, "cStat");
  r.xMotivo = Texto(I, "xMotivo");
  r.chNFe = Texto(I, "chNFe");
  r.tpEvento = TextoToTpEventoNFe(ok, Texto(I, "tpEvento"));
  r.xEvento = Texto(I, "xEvento");
  r.nSeqEvento = Inteiro(I, "nSeqEvento");
  r.CNPJDest = Texto(I, "CNPJDest");
  // The recipient comes as CNPJDest or as CPFDest, and the CPF is used only when no CNPJ text was
  // read.
  if (r.CNPJDest.empty()) r.CNPJDest = Texto(I, "CPFDest");
  r.emailDest = Texto(I, "emailDest");
  r.cOrgaoAutor = Inteiro(I, "cOrgaoAutor");
  r.dhRegEvento = DataHora(I, "dhRegEvento");
  r.nProt = Texto(I, "nProt");
  for (const TVORuXmlNode* pend : I.Childrens().FindAllAnyNs("chNFePend")) {
    // The key is the element's own text, or that of an element of the same
    // name nested in it.
    const TVORuXmlNode* interno = Filho(*pend, "chNFePend");
    r.chNFePend.New().ChavePend = Texto(interno ? *interno : *pend);
  }
}

}  // namespace

// An unknown root reads no fields, but its Signature is still checked.
bool TRetEventoNFe::LerXml() {
  return LerDocumento(XmlRetorno, [this](const TVORuXmlNode& root) {
    auto lerLote = [this](const TVORuXmlNode& N) {
      bool ok = false;
      versao = Atributo(N, "versao");
      idLote = Inteiro64(N, "idLote");
      tpAmb = TextoToTipoAmbiente(ok, Texto(N, "tpAmb"));
      verAplic = Texto(N, "verAplic");
      cOrgao = Inteiro(N, "cOrgao");
      cStat = Inteiro(N, "cStat");
      xMotivo = Texto(N, "xMotivo");
      // A retEvento without infEvento is skipped, so the item count can be lower than the element
      // count. Items are appended after any left by earlier reads.
      for (const TVORuXmlNode* ret : N.Childrens().FindAllAnyNs("retEvento"))
        if (const TVORuXmlNode* inf = Filho(*ret, "infEvento")) LerResultado(*inf, retEvento.New().RetInfEvento);
    };

    const std::string nome = root.LocalName();
    // Both stored forms carry the event under evento and the batch fields on the root itself, so
    // the batch reader runs on root after the event.
    if (nome == "procEventoNFe" || nome == "envEvento") {
      versao = Atributo(root, "versao");
      const TVORuXmlNode* evento = Filho(root, "evento");
      // A missing infEvento inside evento throws from LerEvento instead.
      if (evento == nullptr) throw std::runtime_error("evento não encontrado");
      LerEvento(Filho(*evento, "infEvento"), InfEvento);
      lerLote(root);
    } else if (nome == "retEnvEvento") {
      lerLote(root);
    } else if (nome == "evento") {
      LerEvento(Filho(root, "infEvento"), InfEvento);
    }

    // Only a Signature directly under the root is checked. All four parts must exist before
    // signature is touched, or the read aborts.
    if (const TVORuXmlNode* sig = root.Childrens().Find("Signature")) {
      const TVORuXmlNode* signedInfo = Filho(*sig, "SignedInfo");
      const TVORuXmlNode* keyInfo = Filho(*sig, "KeyInfo");
      if (signedInfo == nullptr || Filho(*signedInfo, "Reference") == nullptr || keyInfo == nullptr ||
          Filho(*keyInfo, "X509Data") == nullptr)
        throw std::runtime_error("assinatura incompleta");
      LerAssinaturaDoNo(sig, signature);
    }
  });
}

}  // namespace dfe::nfe
