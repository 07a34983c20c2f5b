/*
 * Reads the retDistDFeInt reply in two stages. First come the header fields, through the TLeitor.
 * Then each docZip is located in turn, decoded within a running size budget, and the roots found
 * in the decompressed text are read into the item's summary, full-document or event objects.
 * RaizesPresentes scans the tags once, so LerDocumento extracts only the roots present. A decoding
 * failure goes into the item's Erro and the loop goes on; any other exception ends the reading as
 * EVORuException.
 */
#include "dfe/nfe/RetDistDFeInt.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "dfe/core/FusoHorario.h"
#include "dfe/nfe/Descompactacao.h"
#include "dfe/nfe/NSU.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace dfe {

namespace {

using TC = TpcnTipoCampo;

// Placed in front of each extracted root, so that item.XML stands as a document of its own.
constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// These helpers read a field of the given type from the reader's current group.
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

// A single reservation, so the two appends never reallocate.
std::string ComDeclaracao(const std::string& elemento) {
  std::string xml;
  xml.reserve(kDeclaracao.size() + elemento.size());
  return xml.append(kDeclaracao).append(elemento);
}

void LerResumoDFe(TLeitor& l, const std::string& tpDFe, TresDFe& r) {
  // The key tag depends on the family: "chNFe" or "chCTe". The situation is read from "cSitNFe"
  // for either family.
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
  // The sequence number is narrowed to int8_t.
  r.nSeqEvento = static_cast<int8_t>(Inteiro(l, "nSeqEvento"));
  r.xEvento = Texto(l, "xEvento");
  r.dhRecbto = DataHora(l, "dhRecbto");
  r.nProt = Texto(l, "nProt");
}

// The names of the roots a document of the family may have, in the order
// they are looked for: the summary of a note, the summary of an event, the
// full document (the first of its four forms that is there wins) and the
// full event.
struct TRaizesDocumento {
  std::string resumo;
  std::string resumoEvento = "resEvento";
  std::string completos[4];
  std::string evento;

  // For "NFe" this gives "resNFe", then "nfeProc", "nfeOSProc", "nfeSimpProc" and "GTVeProc", then
  // "procEventoNFe". For "CTe" it gives "resCTe", "cteProc", and so on.
  explicit TRaizesDocumento(const std::string& tpDFe)
      : resumo("res" + tpDFe),
        completos{platform::LowerCase(tpDFe) + "Proc", platform::LowerCase(tpDFe) + "OSProc",
                  platform::LowerCase(tpDFe) + "SimpProc", "GTVeProc"},
        evento("procEvento" + tpDFe) {}
};

// The bits of the roots in RaizesPresentes.
constexpr unsigned kResumo = 1u;
// Bit i stands for nomes[i] in RaizesPresentes, so this order must match the order of that array.
constexpr unsigned kResumoEvento = 2u;
constexpr unsigned kCompleto = 4u;  // the first full form; the other three follow
// 0x3C = 4 + 8 + 16 + 32: the bits of the four full forms, nomes[2] to nomes[5].
constexpr unsigned kCompletos = 0x3Cu;
// Bit 6, the seventh name: the full event.
constexpr unsigned kEvento = 64u;

// Which of the roots have a start tag in the document: "<" and the name
// followed by ">", a blank or ":", as rExtrai finds them. One pass over the
// tags of the document, so only the roots found are extracted.
unsigned RaizesPresentes(std::string_view doc, const TRaizesDocumento& r) {
  const std::string_view nomes[] = {r.resumo,       r.resumoEvento, r.completos[0], r.completos[1],
                                    r.completos[2], r.completos[3], r.evento};
  unsigned presentes = 0;
  std::size_t p = 0;
  // p moves past each "<" in turn, and q scans the name that follows.
  while ((p = doc.find('<', p)) != std::string_view::npos) {
    std::size_t q = ++p;
    while (q < doc.size() && doc[q] != '>' && doc[q] != ' ' && doc[q] != ':' && doc[q] != '<' && doc[q] != '/' &&
           static_cast<unsigned char>(doc[q]) > ' ')
      ++q;
    // Examples: "<nfeProc versao=" yields "nfeProc" and sets bit value 4. "</nfeProc>" stops at
    // "/", "<nfeProc/>" stops before "/", and a name followed by a tab or newline stops on that
    // character; all three are skipped. So is a name that runs to the end of the text.
    if (q == doc.size() || (doc[q] != '>' && doc[q] != ' ' && doc[q] != ':')) continue;
    const std::string_view nome = doc.substr(p, q - p);
    for (unsigned i = 0; i < std::size(nomes); ++i)
      if (nome == nomes[i]) presentes |= 1u << i;
  }
  return presentes;
}

// The first start tag of a "docZip" in `texto` when it closes itself
// ("<docZip .../>"): such an element holds no document.
std::optional<std::string_view> DocZipAutoFechado(std::string_view texto) {
  constexpr std::string_view kAbre = "<docZip";
  for (std::size_t p = platform::FindBytes(texto, kAbre); p != std::string_view::npos;
       p = platform::FindBytes(texto, kAbre, p + 1)) {
    const std::size_t depois = p + kAbre.size();
    // "<docZip" at the very end of the text: there is no tag to judge.
    if (depois >= texto.size()) return std::nullopt;
    const char c = texto[depois];
    // The first docZip start tag holds content, so the search stops here rather than looking
    // further on.
    if (c == '>' || c == ':') return std::nullopt;                   // a start tag that holds content
    if (c != '/' && static_cast<unsigned char>(c) > ' ') continue;  // another name ("<docZipX")
    const std::size_t fim = texto.find('>', depois);
    // fim is at least depois, so fim - 1 stays inside the text. Example: in "<docZip NSU=\"1\"/>"
    // the character before ">" is "/", and the whole tag is returned.
    if (fim == std::string_view::npos || texto[fim - 1] != '/') return std::nullopt;
    return texto.substr(p, fim + 1 - p);
  }
  return std::nullopt;
}

void LerDocumentoCompleto(TLeitor& l, const std::string& tpDFe, TresDFe& r) {
  // The tag is "infCte" for a CT-e and "infNFe" for a note.
  const std::string tagInf = tpDFe == "CTe" ? "infCte" : "inf" + tpDFe;
  const std::string id = l.rAtributo("Id", tagInf);
  // The Id carries the family prefix before the 44-character key, so "NFe" plus the key gives the
  // key. The min keeps substr in range for an Id shorter than the prefix, which yields an empty
  // key.
  r.chDFe = id.substr(std::min<std::size_t>(id.size(), tpDFe.size()), 44);

  // Each rExtrai at level 2 sets the group that the following fields are read from.
  l.rExtrai(2, "emit");
  r.CNPJCPF = l.rCampoCNPJCPF();
  r.xNome = Texto(l, "xNome");
  r.IE = Texto(l, "IE");

  l.rExtrai(2, "ide");
  r.dhEmi = DataHora(l, "dhEmi");
  // With no dhEmi, the date-only dEmi is used.
  if (r.dhEmi == 0) r.dhEmi = l.rCampo(TC::tcDat, "dEmi").AsDateTime();
  r.tpNF = TipoNFe(l);

  l.rExtrai(2, "total");
  r.vNF = l.rCampo(TC::tcDe2, "vNF").AsFloat();
  // A zero vNF falls back on the CT-e total vTPrest, found under vPrest.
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
    // Any other status leaves cSitDFe as it was.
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
  // The nth occurrence, counting from 1, until none is left: one item for each itensAverbados
  // group.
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

  // The second name, such as "retEventoCTe", is tried only when "retEvento" is absent.
  if (!l.rExtrai(2, "retEvento").empty() || !l.rExtrai(2, "retEvento" + tpDFe).empty())
    LerRetornoEvento(l, tpDFe, e.RetinfEvento());
}

}  // namespace

TRetDistDFeInt::TRetDistDFeInt(std::string AtpDFe) : FtpDFe(std::move(AtpDFe)) {}

// Both throw when the reply's text is not a valid NSU.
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
    // The UTC moment is computed from the raw text, so the zone written in it counts.
    dhRespUTC = MomentoUTC(Texto(FLeitor, "dhResp"));
    ultNSU = Texto(FLeitor, "ultNSU");
    maxNSU = Texto(FLeitor, "maxNSU");

    // The "docZip" elements one after the other: each search starts where
    // the previous element ended. A self-closed one is an empty document of
    // its own and never reaches into the next.
    const std::string_view lote = FLeitor.Nivel(1);
    // A running total of the decompressed sizes, shared by every document of the reply.
    std::size_t decodificados = 0;
    // desde is an offset into lote; npos ends the walk.
    for (std::size_t desde = 0; desde != std::string_view::npos;) {
      const std::string_view resto = lote.substr(desde);
      std::string_view bloco;
      std::string_view infZip;
      if (const auto vazio = DocZipAutoFechado(resto)) {
        bloco = *vazio;
        // The match's offset within resto plus its length. Example: a 40-character tag found 10
        // characters into resto moves desde on by 50.
        desde += static_cast<std::size_t>(vazio->data() - resto.data()) + vazio->size();
      } else {
        const auto achado = LocalizarBloco(resto, "docZip");
        if (!achado) break;
        bloco = achado->bloco;
        // seguinte is relative to resto, hence desde + seguinte.
        desde = achado->seguinte == std::string_view::npos ? std::string_view::npos : desde + achado->seguinte;
        // The content runs from the first ">" to the next "</docZip" (the
        // Base64 text holds no "<", so the search jumps there at once).
        const auto abre = bloco.find('>');
        auto fecha = abre;
        while (fecha != std::string_view::npos && !bloco.substr(fecha).starts_with("</docZip"))
          fecha = bloco.find('<', fecha + 1);
        // With no ">" or no closing tag, infZip stays empty.
        if (fecha != std::string_view::npos) infZip = bloco.substr(abre + 1, fecha - abre - 1);
      }
      // The group is pointed at this block, so the attributes below come from this docZip.
      FLeitor.Grupo.assign(bloco);
      auto& item = docZip.New();
      item.NSU = FLeitor.rAtributo("NSU", "docZip");
      // An unknown schema makes TextoToSchemaDFe throw. That ends the loop through the catch
      // below, and the items already added stay in docZip.
      item.schema = TextoToSchemaDFe(FLeitor.rAtributo("schema", "docZip"));
      item.InfZip.assign(infZip);
      LerDocumento(item, decodificados);
    }
  } catch (const std::exception& e) {
    // Any failure while reading is rethrown as EVORuException, carrying the original message.
    throw EVORuException(e.what());
  }
  return true;
}

void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& item, std::size_t& decodificados) {
  // The document may take what is left of the reply's limit, up to the
  // document limit.
  const std::size_t restante = kMaiorRespostaDescompactada - std::min(decodificados, kMaiorRespostaDescompactada);
  const std::size_t limite = std::min(kMaiorDocumentoDescompactado, restante);
  TLeitor doc;
  try {
    DecodificarDocZip(item.InfZip, limite, FBytes, doc.Arquivo);
  } catch (const EDocumentoAcimaDoLimite& e) {
    // A limit below the document limit means the reply's budget set it, so the reason names the
    // reply limit in MB.
    const std::string motivo = limite < kMaiorDocumentoDescompactado
                                   ? "os documentos descompactados da resposta passam do limite de " +
                                         std::to_string(kMaiorRespostaDescompactada / (1024 * 1024)) + " MB."
                                   : std::string(e.what());
    // The item stays in the list with an empty XML, and the next docZip is still read.
    item.Erro = "Documento NSU " + item.NSU + " não pôde ser lido: " + motivo;
    return;
  } catch (const std::exception& e) {
    item.Erro = "Documento NSU " + item.NSU + " não pôde ser lido: " + e.what();
    return;
  }
  // Only a document that was decoded counts against the reply's budget.
  decodificados += doc.Arquivo.size();

  const TRaizesDocumento raizes(FtpDFe);
  // These bits are the roots still to be cut; the lambda clears them as it goes.
  unsigned restantes = RaizesPresentes(doc.Arquivo, raizes);
  // Cuts a root out of the document. Once no other root remains to be cut,
  // the document's text is let go: what is read next comes from the root.
  const auto raiz = [&](unsigned bit, const std::string& nome) -> const std::string& {
    restantes &= ~bit;
    const std::string& bloco = doc.rExtrai(1, nome);
    // Only a non-empty extraction clears the other full forms. If a form's tag is there but its
    // extraction is empty, the loop below tries the next form.
    if (!bloco.empty() && (bit & kCompletos)) restantes &= ~kCompletos;  // the first full form found wins
    if (restantes == 0) std::string().swap(doc.Arquivo);
    return bloco;
  };

  // The roots are read in a fixed order: note summary, event summary, full forms, full event. If a
  // document holds several, item.XML keeps the last one found, while each object is filled from
  // its own root.
  if (restantes & kResumo) {
    if (const std::string& bloco = raiz(kResumo, raizes.resumo); !bloco.empty()) {
      item.XML = ComDeclaracao(bloco);
      LerResumoDFe(doc, FtpDFe, item.resDFe);
    }
  }
  if (restantes & kResumoEvento) {
    if (const std::string& bloco = raiz(kResumoEvento, raizes.resumoEvento); !bloco.empty()) {
      item.XML = ComDeclaracao(bloco);
      LerResumoEvento(doc, FtpDFe, item.resEvento);
    }
  }
  for (unsigned i = 0; i < 4; ++i) {
    const unsigned bit = kCompleto << i;
    if (!(restantes & bit)) continue;
    if (const std::string& bloco = raiz(bit, raizes.completos[i]); !bloco.empty()) {
      item.XML = ComDeclaracao(bloco);
      LerDocumentoCompleto(doc, FtpDFe, item.resDFe);
      // The first full form that extracts wins; the forms after it are not tried.
      break;
    }
  }
  if (restantes & kEvento) {
    if (const std::string& bloco = raiz(kEvento, raizes.evento); !bloco.empty()) {
      item.XML = ComDeclaracao(bloco);
      LerEventoCompleto(doc, FtpDFe, item.procEvento);
    }
  }
}

}  // namespace dfe
