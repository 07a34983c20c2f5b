#pragma once
// Base of the XML message readers built on the document model, and the typed
// reading of element contents.
//
// Text form read for each kind (content trimmed first; a missing node reads
// as the kind's empty value: "", 0, the zero date or false):
//   tcStr, tcStrOrig, tcNumStr, tcEsp  the text
//   tcInt, tcInt64      the digits of the text (all else dropped) as an integer;
//                       0 when there are none or they do not fit
//   tcDe2 .. tcDe10     a number with "." or "," as decimal separator (when
//                       several occur, all but the last are dropped); 0 when
//                       not a number. With the node's FloatIsIntString set:
//                       digits with that many implied decimals ("12345" as
//                       tcDe2 is 123.45); other text raises EConvertError
//   tcDat, tcDatHor, tcDatCFe, tcDatHorCFe  LerDataXml
//   tcHor               "hh:nn:ss" by position; tcHorCFe "hhnnss"
//   tcDatVcto           "DD/MM/YYYY"; tcDatUSA "MM/DD/YYYY"
//   tcBool              true only for "true" in any letter case
// Dates and times are day-count values (platform::TDateTime) in a double.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/ValorCampo.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"

namespace dfe {

class TSignature;

// Dates of the fiscal layouts: "YYYY-MM-DD" or "YYYY/MM/DD", optionally
// followed by "T" or a blank and a time (a zone offset after it is ignored:
// the value is the time as written), or 8 digits YYYYMMDD, or 6 digits YYYYMM
// (day 1). Empty text and a zero year give 0; any other text that is no valid
// date raises EConvertError.
platform::TDateTime LerDataXml(std::string_view texto);

// Typed read of the node's trimmed content (nullptr allowed).
TValorCampo ObterConteudoDoNo(const TVORuXmlNode* ANode, TVORuTipoCampo Tipo);
// The same typed read of a text (trimmed first), for values that do not come
// from an element (a JSON member, a part of a text).
TValorCampo ObterConteudoDoTexto(std::string_view ATexto, TVORuTipoCampo Tipo);
// The attribute's trimmed value; empty when the attribute is nullptr.
std::string ObterConteudoDoAtributo(const TVORuXmlAttribute* AAttribute);
// The child "CNPJ"'s text, or the child "CPF"'s when that is blank.
std::string ObterCNPJCPFDoNo(const TVORuXmlNode* ANode);
// Fills the record from a Signature element (prefixes ignored); nothing
// happens for nullptr, and a missing element leaves its field empty.
void LerAssinaturaDoNo(const TVORuXmlNode* ANode, TSignature& Signature);

class TVORuXmlReader {
 public:
  TVORuXmlReader();
  virtual ~TVORuXmlReader();
  TVORuXmlReader(const TVORuXmlReader&) = delete;
  TVORuXmlReader& operator=(const TVORuXmlReader&) = delete;

  const std::string& Arquivo() const { return FArquivo; }
  void SetArquivo(std::string value) { FArquivo = std::move(value); }
  TVORuXmlDocument* Document() const { return FDocument.get(); }

  // Reads a text file (a byte-order mark selects UTF-8 or UTF-16, otherwise
  // UTF-8, or Windows-1252 when the bytes are not UTF-8); its lines, joined
  // by CR LF, become Arquivo. Raises EVORuException when the file cannot be
  // read.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  // The stream's bytes from its current position become Arquivo.
  bool CarregarArquivo(std::istream& Stream);

  // Parses Arquivo into Document and fills the reader's objects.
  virtual bool LerXml() = 0;

  TValorCampo ObterConteudo(const TVORuXmlNode* ANode, TVORuTipoCampo Tipo) const {
    return ObterConteudoDoNo(ANode, Tipo);
  }
  std::string ObterCNPJCPF(const TVORuXmlNode* ANode) const { return ObterCNPJCPFDoNo(ANode); }

 protected:
  std::string FArquivo;
  std::unique_ptr<TVORuXmlDocument> FDocument;
};

}  // namespace dfe
