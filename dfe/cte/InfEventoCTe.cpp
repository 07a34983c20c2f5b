/*
 * Derives an event's authority code, description and six-digit type code, which the event writer
 * reads when it builds the Id and the common fields.
 */
#include "dfe/cte/InfEventoCTe.h"

#include <array>
#include <exception>
#include <utility>

namespace dfe::cte {

namespace {

using EV = TpcnTpEvento;
// Searched from start to end; a type that is not listed, such as teNaoMapeado, gets an empty
// description.
constexpr std::array<std::pair<EV, std::string_view>, 13> kDescricaoEvento{{
    {EV::tePrestDesacordo, "Prestacao do Servico em Desacordo"},
    {EV::teCCe, "Carta de Correcao"},
    {EV::teCancelamento, "Cancelamento"},
    {EV::teEPEC, "EPEC"},
    {EV::teMultiModal, "Registro Multimodal"},
    {EV::teGTV, "Informacoes da GTV"},
    {EV::teComprEntrega, "Comprovante de Entrega do CT-e"},
    {EV::teCancComprEntrega, "Cancelamento do Comprovante de Entrega do CT-e"},
    {EV::teCancPrestDesacordo, "Cancelamento Prestacao do Servico em Desacordo"},
    {EV::teInsucessoEntregaCTe, "Insucesso na Entrega do CT-e"},
    {EV::teCancInsucessoEntregaCTe, "Cancelamento do Insucesso de Entrega do CT-e"},
    {EV::teMDFeAutorizado2, "MDF-e Autorizado"},
    {EV::teMDFeCancelado2, "MDF-e Cancelado"},
}};

bool Digito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A stored nonzero code wins. Otherwise a key starting with "35" gives 35, and one starting with
// "3A", or shorter than two characters, gives 0.
int32_t TInfEvento::cOrgao() const {
  if (FcOrgao != 0) return FcOrgao;
  if (chCTe.size() < 2 || !Digito(chCTe[0]) || !Digito(chCTe[1])) return 0;
  return (chCTe[0] - '0') * 10 + (chCTe[1] - '0');
}

std::string TInfEvento::DescEvento() const {
  for (const auto& [tipo, texto] : kDescricaoEvento)
    if (tipo == tpEvento) return std::string(texto);
  return {};
}

// Any std::exception from the conversion becomes an empty code instead of reaching the writer.
std::string TInfEvento::TipoEvento() const {
  try {
    return TpEventoToCodigo(tpEvento);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace dfe::cte
