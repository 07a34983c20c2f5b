/*
 * Builds the flat "<rps>" element of Cambé's unitary issue from the current note: seven fields in
 * a fixed order, with the issue date as yyyy-mm-dd and the service value to two decimals.
 */
#include "nfse/providers/proprios/ISSCambeGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

// Always returns true; no checks are made here.
bool TNFSeW_ISSCambe::GerarXml() {
  const TNFSe& n = NFSe();
  Conteudo = "<rps>" + ElementoTexto("numeroRps", n.IdentificacaoRps.Numero) +
             Elemento("dataEmissao", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao)) +
             ElementoTexto("tomadorCPFCNPJ", n.Tomador.IdentificacaoTomador.CpfCnpj) +
             ElementoTexto("tomadorRazaoSocial", n.Tomador.RazaoSocial) +
             ElementoTexto("servicoISS", n.Servico.ItemListaServico) +
             ElementoTexto("servicoDiscriminacao", n.Servico.Discriminacao) +
             Elemento("servicoValor", dfe::FormatarDecimal(n.Servico.Valores.ValorServicos, 2)) + "</rps>";
  return true;
}

}  // namespace nfse
