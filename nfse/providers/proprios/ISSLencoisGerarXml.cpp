/*
 * Serializes the current note into Conteudo as one flat "Nota" string built by nesting Elemento
 * and ElementoTexto calls. It carries the issuer's municipal registration and a PASNF group with
 * the RPS number and issue date. The taker's document and name follow, then the execution city,
 * description, total value and rate.
 */
#include "nfse/providers/proprios/ISSLencoisGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

bool TNFSeW_ISSLencois::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  // The date is written as yyyy-mm-dd, ValorTotal with 2 decimals and Aliquota with 6; nothing
  // here can fail, so the method always returns true.
  Conteudo = "<Nota xmlns=\"NotaFiscal-Geracao.xsd\">" +
             ElementoTexto("InscricaoMunicipal", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal) +
             Elemento("PASNF", ElementoTexto("Numero", n.IdentificacaoRps.Numero) +
                                   Elemento("Data", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao))) +
             Elemento("Tomador", ElementoTexto("CPF_CNPJ", n.Tomador.IdentificacaoTomador.CpfCnpj) +
                                     ElementoTexto("Nome", n.Tomador.RazaoSocial)) +
             ElementoTexto("CidadeExecucao", n.Servico.CodigoMunicipio) +
             ElementoTexto("Descricao", n.Servico.Discriminacao) +
             Elemento("ValorTotal", dfe::FormatarDecimal(v.ValorServicos, 2)) +
             Elemento("Aliquota", dfe::FormatarDecimal(v.Aliquota, 6)) + "</Nota>";
  return true;
}

}  // namespace nfse
