/*
 * Writes the RLZ "nota" document into Conteudo from the note model. It holds the access key, the
 * issue date as yyyy-mm-dd, the taker with its address and municipality code under "cidade", one
 * "servico" per item, and the other information as "observacao". It always returns true.
 */
#include "nfse/providers/proprios/RLZGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {
// Money values and rates use two decimal places; quantities below use six.
std::string ValorRLZ(double v) { return dfe::FormatarDecimal(v, 2); }
}  // namespace

bool TNFSeW_RLZ::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  std::string servicos;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    // A note with no items yields an empty "servicos" element.
    servicos += Elemento("servico", ElementoTexto("codigoservico", s.ItemListaServico) +
                                        ElementoTexto("atividade", s.Descricao) +
                                        Elemento("quantidade", dfe::FormatarDecimal(s.Quantidade, 6)) +
                                        Elemento("valor", ValorRLZ(s.ValorUnitario)) +
                                        Elemento("aliquota", ValorRLZ(s.Aliquota)));
  }
  // The taker's CPF/CNPJ is reduced to digits; its address fields go out as stored.
  Conteudo = "<nota>" + ElementoTexto("chave", ChaveAcesso) +
             Elemento("data", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao)) +
             Elemento("tomador", ElementoTexto("cpfcnpj", util::Digitos(t.IdentificacaoTomador.CpfCnpj)) +
                                     ElementoTexto("nome", t.RazaoSocial) + ElementoTexto("endereco", t.Endereco.Endereco) +
                                     ElementoTexto("numero", t.Endereco.Numero) + ElementoTexto("bairro", t.Endereco.Bairro) +
                                     ElementoTexto("cep", t.Endereco.CEP) + ElementoTexto("cidade", t.Endereco.CodigoMunicipio) +
                                     ElementoTexto("uf", t.Endereco.UF)) +
             Elemento("servicos", servicos) + ElementoTexto("observacao", n.OutrasInformacoes) + "</nota>";
  return true;
}

}  // namespace nfse
