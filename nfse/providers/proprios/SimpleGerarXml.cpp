/*
 * Writes the RPS of one note as a "Nota" element. It contains the receipt number and date, the
 * taker's document and name, one "Itens" per service item, and the observation as "sObservacao1".
 * SimpleLerXml reads the same elements back from replies.
 */
#include "nfse/providers/proprios/SimpleGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

bool TNFSeW_Simple::GerarXml() {
  const TNFSe& n = NFSe();
  std::string itens;
  // Each item's unit and total values are formatted with two decimals.
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    itens += Elemento("Itens", ElementoTexto("iServico", s.ItemListaServico) +
                                   Elemento("nValorServico", dfe::FormatarDecimal(s.ValorUnitario, 2)) +
                                   ElementoTexto("sDescricao", s.Descricao) +
                                   Elemento("nValorTotal", dfe::FormatarDecimal(s.ValorTotal, 2)));
  }
  // Only "sObservacao1" is written, while the reader joins "sObservacao1" to "sObservacao10". The
  // date is written without a time.
  Conteudo = "<Nota>" + ElementoTexto("iRecibo", n.IdentificacaoRps.Numero) +
             Elemento("dDataRecibo", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao)) +
             Elemento("tTomador", ElementoTexto("sCPFTomador", n.Tomador.IdentificacaoTomador.CpfCnpj) +
                                      ElementoTexto("sNomeTomador", n.Tomador.RazaoSocial)) +
             Elemento("tItens", itens) + ElementoTexto("sObservacao1", n.OutrasInformacoes) + "</Nota>";
  // No field is checked here, so this method always succeeds.
  return true;
}

}  // namespace nfse
