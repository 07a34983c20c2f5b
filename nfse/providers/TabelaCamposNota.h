#pragma once
// The element table of a reader of an own note layout: each row names a
// child element of a group, the kind its text is read as (the fiscal
// layouts' typed reads: text, integer, decimals, dates) and the field of the
// note it goes into. A reader lists a group's rows and reads them with
// LerCampos; what a table cannot say (line-break marks, code conversions,
// sums) stays code of the reader.
//
//   const TCampoNota kTotais[]{
//       {"Valor_Total", tcDe4, [](TNFSe& n) -> TDestinoCampo { return &n.Servico.Valores.ValorServicos; }},
//   };
//   LerCampos(mensagem::Filho(raiz, "Totais"), NFSe(), kTotais);
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"

namespace nfse {

class TNFSe;

// The field a row fills: a text, a number or a date (a TDateTime, by the
// row's kind), an integer.
using TDestinoCampo = std::variant<std::string*, double*, int*>;

struct TCampoNota {
  std::string_view Elemento;
  dfe::TVORuTipoCampo Tipo;
  TDestinoCampo (*Destino)(TNFSe&);
};

// Every row read from the children of AGrupo (any namespace prefix, the text
// trimmed); a missing element gives empty text, 0 or no date. Nothing
// happens for a null group. A text that is not of its kind raises the XML
// layer's exception.
void LerCampos(const dfe::TVORuXmlNode* AGrupo, TNFSe& ANFSe, std::span<const TCampoNota> ACampos);

}  // namespace nfse
