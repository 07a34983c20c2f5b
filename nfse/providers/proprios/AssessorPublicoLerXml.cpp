/*
 * Reads the layout's upper-case documents into the shared note. Which kind a text is, note or RPS,
 * is decided by a text search before parsing. A note goes through the flat-note reader with this
 * layout's rules for issue and cancellation dates. An RPS gets the common flat fields, then this
 * layout's own table, then the fixed codes for place and retention that the writer produces.
 */
#include "nfse/providers/proprios/AssessorPublicoLerXml.h"

#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "nfse/providers/proprios/NotaPlana.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// The RPS's own fields beyond the flat record's.
const TTabelaLeitura<TNFSe> kRpsAssessorPublico{
    {"UFFORA", NFSE_CAMPO(Servico.UFPrestacao)},
    {"MUNICIPIOFORA", NFSE_CAMPO(Servico.MunicipioIncidencia), tcInt},
    {"ATIVIDADE", NFSE_CAMPO(Servico.CodigoCnae)},
};

// "DD/MM/YYYY" and, when the time holds digits, " hh:nn:ss"; no date when
// the text holds no digits or is no date.
TDateTime DataHoraAssessorPublico(const std::string& AData, const std::string& AHora, TDateTime) {
  std::string texto = AData;
  // The time is appended only when it holds a digit, so an empty time leaves the date text alone.
  if (campos::TemDigito(AHora)) texto += " " + AHora;
  TDateTime valor = 0;
  // Text without any digit is never parsed and yields 0, meaning no date.
  if (campos::TemDigito(texto)) platform::TryStrToDateTime(texto, valor);
  return valor;
}
// The issue date: the note's kept when the texts give none.
TDateTime EmissaoAssessorPublico(const std::string& AData, const std::string& AHora, TDateTime AAtual) {
  const TDateTime emissao = DataHoraAssessorPublico(AData, AHora, AAtual);
  // Zero means the texts gave no date, so the note keeps the issue date it already had.
  return emissao > 0 ? emissao : AAtual;
}

}  // namespace

TtpXML TNFSeR_AssessorPublico::TipoDoDocumento(const std::string& AXml) const {
  // A plain, case-sensitive substring search: any text holding "RPS" anywhere, even inside another
  // name, counts as a note; every other text is read as an RPS.
  return AXml.find("RPS") != std::string::npos || AXml.find("PRESTCPFCNPJ") != std::string::npos ? TtpXML::txmlNFSe
                                                                                                   : TtpXML::txmlRPS;
}

bool TNFSeR_AssessorPublico::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  const dfe::TVORuXmlNode* no = Filho(ARaiz, "NOTA");
  // A reply that wraps the note in "NOTA" is read from that child; otherwise the root itself is
  // taken as the note.
  LerNotaPlana(no ? no : ARaiz, NFSe(), *this,
               {.DataEmissao = &EmissaoAssessorPublico,
                .DataCancelamento = &DataHoraAssessorPublico,
                .LogradouroAparado = true});
  return true;
}

bool TNFSeR_AssessorPublico::LerXmlRps(const dfe::TVORuXmlNode* ARaiz) {
  // A batch document is read at "NOTAS"/"NOTA"; a bare note element is read from the root.
  const dfe::TVORuXmlNode* no = campos::Caminho(ARaiz, {"NOTAS", "NOTA"});
  if (!no) no = ARaiz;
  TNFSe& n = NFSe();
  // The common flat table runs first, then this layout's UFFORA, MUNICIPIOFORA (as an integer) and
  // ATIVIDADE.
  LerCampos(no, n, CamposRpsPlanoComuns());
  LerCampos(no, n, kRpsAssessorPublico);
  TDateTime emissao = 0;
  // Unlike the note's issue date, date and time are always joined with a space here, and a failed
  // parse sets 0 instead of keeping an earlier value.
  n.DataEmissao = platform::TryStrToDateTime(Texto(no, "DATAEMISSAO") + " " + Texto(no, "HORAEMISSAO"), emissao)
                      ? emissao
                      : 0;
  // Any "LOCAL" other than "D", empty included, reads as outside the municipality; likewise any
  // "RETIDO" other than "S" reads as normal taxation.
  n.Servico.LocalPrestacao =
      Texto(no, "LOCAL") == "D" ? TLocalPrestacao::lpMunicipio : TLocalPrestacao::lpForaMunicipio;
  n.Servico.Discriminacao = ComQuebras(Texto(no, "OBSERVACAO"));
  n.Servico.Valores.IssRetido =
      Texto(no, "RETIDO") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  LerServicosPlanos(no, false, *this, n.Servico.ItemServico);
  return true;
}

}  // namespace nfse
