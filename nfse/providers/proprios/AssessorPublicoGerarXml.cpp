/*
 * Builds one RPS's "NOTA" element into Conteudo, in the field order the layout expects, with every
 * service nested under "SERVICOS". The names match those the reader in AssessorPublicoLerXml.cpp
 * reads back.
 */
#include "nfse/providers/proprios/AssessorPublicoGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {
// Formats with dfe::FormatarDecimal to two decimal places unless told otherwise; only the quantity
// asks for four.
std::string ValorAssessorPublico(double v, int casas = 2) { return dfe::FormatarDecimal(v, casas); }
}  // namespace

bool TNFSeW_AssessorPublico::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  const TValores& v = n.Servico.Valores;
  std::string servicos;
  // Each service item adds one "SERVICO"; a note without items gets an empty "SERVICOS".
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    servicos += Elemento("SERVICO", ElementoTexto("DESCRICAO", s.Descricao) + Elemento("VALORUNIT", ValorAssessorPublico(s.ValorUnitario)) +
                                        Elemento("QUANTIDADE", ValorAssessorPublico(s.Quantidade, 4)) +
                                        Elemento("DESCONTO", ValorAssessorPublico(s.DescontoIncondicionado)));
  }
  // Date and time go in separate elements, which the RPS reader joins with a space. "LOCAL" is "D"
  // only for service inside the municipality and "F" for any other place. "RETIDO" is "S" only for
  // retention and "N" for anything else, and "SITUACAO" is the situation's number as decimal text.
  Conteudo =
      "<NOTA>" + ElementoTexto("LOTE", n.NumeroLote) + ElementoTexto("SEQUENCIA", n.IdentificacaoRps.Numero) +
      Elemento("DATAEMISSAO", platform::FormatDateTime("dd/mm/yyyy", n.DataEmissao)) +
      Elemento("HORAEMISSAO", platform::FormatDateTime("hh:nn:ss", n.DataEmissao)) +
      Elemento("LOCAL", n.Servico.LocalPrestacao == TLocalPrestacao::lpMunicipio ? "D" : "F") +
      ElementoTexto("UFFORA", n.Servico.UFPrestacao) + Elemento("SITUACAO", std::to_string(n.Situacao)) +
      Elemento("RETIDO", v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "S" : "N") +
      ElementoTexto("ATIVIDADE", n.Servico.CodigoCnae) + Elemento("ALIQUOTAAPLICADA", ValorAssessorPublico(v.Aliquota)) +
      Elemento("DEDUCAO", ValorAssessorPublico(v.ValorDeducoes)) + Elemento("IMPOSTO", ValorAssessorPublico(v.valorOutrasRetencoes)) +
      Elemento("RETENCAO", ValorAssessorPublico(v.ValorIssRetido)) + Elemento("PIS", ValorAssessorPublico(v.ValorPis)) +
      Elemento("COFINS", ValorAssessorPublico(v.ValorCofins)) + Elemento("INSS", ValorAssessorPublico(v.ValorInss)) +
      Elemento("IR", ValorAssessorPublico(v.ValorIr)) + Elemento("CSLL", ValorAssessorPublico(v.ValorCsll)) +
      ElementoTexto("CPFCNPJ", t.IdentificacaoTomador.CpfCnpj) + ElementoTexto("NOMERAZAO", t.RazaoSocial) +
      ElementoTexto("MUNICIPIO", t.Endereco.CodigoMunicipio) + ElementoTexto("BAIRRO", t.Endereco.Bairro) +
      ElementoTexto("CEP", t.Endereco.CEP) + ElementoTexto("LOGRADOURO", t.Endereco.Endereco) +
      ElementoTexto("NUMERO", t.Endereco.Numero) + ElementoTexto("EMAIL", t.Contato.Email) +
      ElementoTexto("OBSERVACAO", n.Servico.Discriminacao) + Elemento("SERVICOS", servicos) + "</NOTA>";
  // Never reports failure: missing data yields empty or zero elements rather than false.
  return true;
}

}  // namespace nfse
