/*
 * Builds the RPS of the note being written as one "NOTA" element in Conteudo. It holds the batch
 * and RPS numbers, the issue date and time as two separate fields, the activity, the taker, the
 * description and a "SERVICOS" list.
 */
#include "nfse/providers/proprios/Smart4GerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

bool TNFSeW_Smart4::GerarXml() {
  const TNFSe& n = NFSe();
  std::string servicos;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    // One "SERVICO" per service item, in the collection's order. The unit value goes with two
    // decimal places and the quantity with four.
    servicos += Elemento("SERVICO", ElementoTexto("DESCRICAO", s.Descricao) +
                                        Elemento("VALORUNIT", dfe::FormatarDecimal(s.ValorUnitario, 2)) +
                                        Elemento("QUANTIDADE", dfe::FormatarDecimal(s.Quantidade, 4)));
  }
  Conteudo = "<NOTA>" + ElementoTexto("LOTE", n.NumeroLote) + ElementoTexto("SEQUENCIA", n.IdentificacaoRps.Numero) +
             Elemento("DATAEMISSAO", platform::FormatDateTime("dd/mm/yyyy", n.DataEmissao)) +
             Elemento("HORAEMISSAO", platform::FormatDateTime("hh:nn:ss", n.DataEmissao)) +
             ElementoTexto("ATIVIDADE", n.Servico.ItemListaServico) +
             ElementoTexto("CPFCNPJ", n.Tomador.IdentificacaoTomador.CpfCnpj) +
             ElementoTexto("NOMERAZAO", n.Tomador.RazaoSocial) + ElementoTexto("OBSERVACAO", n.Servico.Discriminacao) +
             Elemento("SERVICOS", servicos) + "</NOTA>";
  return true;
}

}  // namespace nfse
