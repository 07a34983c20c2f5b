#pragma once
// The flat records of upper-case elements that Smart4 and ISSMap share: the
// note ("NOTA": number, batch, situation, RPS, service, values, issuer and
// taker) and the RPS, one element a field; AssessorPublico reads the same
// note, and ISSMap and AssessorPublico the same items. Their readers read
// the rest (dates, cancellation) each its own way.
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/DateTime.h"

namespace nfse {

const leitura::TTabelaLeitura<TNFSe>& CamposNotaPlana();
const leitura::TTabelaLeitura<TNFSe>& CamposRpsPlano();
// The RPS's fields but its activity ("ATIVIDADE"), which AssessorPublico
// reads as the service's CNAE code and the others as its list item.
const leitura::TTabelaLeitura<TNFSe>& CamposRpsPlanoComuns();

// What the readers of the flat note read each its own way: a date field
// with its time field into a date-time (the issue date, the cancellation
// date; AAtual: the value the note has, kept when the texts say so), and a
// competence whose month is no month (an error, or left unset).
struct TFormaNotaPlana {
  using TDataHora = platform::TDateTime (*)(const std::string& AData, const std::string& AHora,
                                            platform::TDateTime AAtual);
  TDataHora DataEmissao = nullptr;
  TDataHora DataCancelamento = nullptr;
  bool CompetenciaInvalidaFalha = false;
  // The address's "prefix street" trimmed (a missing prefix leaves no blank).
  bool LogradouroAparado = false;
};

// The flat note (ANo: the "NOTA" element) into ANFSe: its cancellation
// ("DATACANCEL"/"HORACANCEL", "MOTIVOCANCEL", "JUSTCANCEL": cancelled when
// any is given), link, the record's fields, its number as its identifier,
// competence ("MESCOMP", "ANOCOMP", both above 0), issue date ("DATA",
// "HORA"), Simples option, remarks, ISS withheld ("RETIDO" "S" or "N"),
// federal and other withholdings, the issuer's and taker's street, the
// service items and the totals; free texts with the line breaks of the
// reader (ALeitor.ComQuebras).
void LerNotaPlana(const dfe::TVORuXmlNode* ANo, TNFSe& ANFSe, const TNFSeRClass& ALeitor,
                  const TFormaNotaPlana& AForma);

// The items of the element's "SERVICOS" list, one "SERVICO" each, those of a
// note (ANota: code, value and a taxable item) or of an RPS (unit value),
// their descriptions with the line breaks of the reader (ALeitor.ComQuebras)
// and their totals; the list is left as it is when the element has none.
void LerServicosPlanos(const dfe::TVORuXmlNode* ANo, bool ANota, const TNFSeRClass& ALeitor,
                       TItemServicoCollection& AItens);

}  // namespace nfse
