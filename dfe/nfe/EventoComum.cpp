/*
 * Checks the size of an event batch and finds a service's schema file, both through the component.
 */
#include "dfe/nfe/EventoComum.h"

namespace dfe {

namespace {
constexpr int kMaxEventosLote = 20;
}  // namespace

void ConferirQuantidadeEventos(TVORuDFe& componente, int quantidade) {
  // GerarException throws, so at most one of the two checks raises: zero or negative counts here,
  // 21 or more below with the count in the text.
  if (quantidade <= 0) componente.GerarException("ERRO: Nenhum Evento adicionado ao Lote");
  if (quantidade > kMaxEventosLote)
    componente.GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
                              std::to_string(quantidade));
}

std::string LocalizarSchemaDoServico(TVORuDFe& componente, std::string_view NomeServico, double VersaoServico) {
  const std::string schema = componente.NomeServicoToSchema(NomeServico);
  // A service the component maps to no schema name returns empty before any file lookup.
  if (schema.empty()) return {};
  double versao = VersaoServico;
  return componente.LocalizarArquivoSchema(schema, versao);
}

}  // namespace dfe
