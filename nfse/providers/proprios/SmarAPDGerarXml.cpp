#include "nfse/providers/proprios/SmarAPDGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {
// Amounts with a comma before the decimals, as the layout's patterns take
// them ("1000,00").
std::string ValorSmarAPDGerarXml(double v) { return dfe::FormatarDecimal(v, 2, ','); }
std::string DataSmarAPD(TDateTime d) { return platform::FormatDateTime("dd/mm/yyyy", d); }
}  // namespace

bool TNFSeW_SmarAPD::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  const TValores& v = n.Servico.Valores;
  const TDadosTransportadora& transp = n.Transportadora;
  const bool retido = v.IssRetido == TnfseSituacaoTributaria::stRetencao;
  std::string faturas;
  for (int i = 0; i < n.CondicaoPagamento.Parcelas.Count(); ++i) {
    const TParcelasCollectionItem& f = n.CondicaoPagamento.Parcelas.Items(i);
    faturas += Elemento("fatura", Elemento("numfatura", util::Digitos(f.Parcela)) +
                                      Elemento("vencimentofatura", DataSmarAPD(f.DataVencimento)) +
                                      Elemento("valorfatura", ValorSmarAPDGerarXml(f.Valor)));
  }
  std::string servicos;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    // The activity of the service line: its own code, else the note's.
    std::string atividade = util::Digitos(s.CodServ);
    if (atividade.empty()) atividade = util::Digitos(s.CodigoCnae);
    if (atividade.empty()) atividade = util::Digitos(n.Servico.CodigoCnae);
    // The retained tax as the layout's RPS reading takes it ("True").
    servicos += Elemento("servico", ElementoTexto("unidade", s.Unidade) +
                                        Elemento("quantidade", ValorSmarAPDGerarXml(s.Quantidade)) +
                                        ElementoTexto("descricao", s.Descricao) + Elemento("codatividade", atividade) +
                                        Elemento("valorunitario", ValorSmarAPDGerarXml(s.ValorUnitario)) +
                                        Elemento("aliquota", ValorSmarAPDGerarXml(s.Aliquota)) +
                                        Elemento("impostoretido", retido ? "True" : "False"));
  }
  const std::string& numero = n.IdentificacaoRps.Numero;
  const TDateTime emissaoRps = n.DataEmissaoRps > 0 ? n.DataEmissaoRps : n.DataEmissao;
  // The elements in the order of the layout's "nfd" (WSEntradaNfd.xsd):
  // the document (its number and series are the RPS's), the city's code in
  // the vendor's numbering (the municipality table's "CodigoCidade"), the
  // taker, the invoices, the services, the carrier, the federal taxes, the
  // building deductions and last the RPS it comes from.
  Conteudo =
      "<nfd>" + Elemento("numeronfd", util::Digitos(numero)) +
      ElementoTexto("codseriedocumento", n.IdentificacaoRps.Serie) +
      Elemento("codnaturezaoperacao", NaturezaOperacaoToStr(n.NaturezaOperacao)) +
      ElementoTexto("codigocidade", FpAOwner->ConfigGeral().Params.ValorParametro("CodigoCidade")) +
      Elemento("inscricaomunicipalemissor", util::Digitos(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)) +
      Elemento("dataemissao", DataSmarAPD(n.DataEmissao)) + ElementoTexto("razaotomador", t.RazaoSocial) +
      ElementoTexto("nomefantasiatomador", t.NomeFantasia) + ElementoTexto("enderecotomador", t.Endereco.Endereco) +
      ElementoTexto("cidadetomador", t.Endereco.xMunicipio) + ElementoTexto("estadotomador", t.Endereco.UF) +
      ElementoTexto("paistomador", t.Endereco.xPais) + ElementoTexto("fonetomador", t.Contato.Telefone) +
      "<faxtomador></faxtomador>" + ElementoTexto("ceptomador", t.Endereco.CEP) +
      ElementoTexto("bairrotomador", t.Endereco.Bairro) + ElementoTexto("emailtomador", t.Contato.Email) +
      ElementoTexto("cpfcnpjtomador", t.IdentificacaoTomador.CpfCnpj) +
      ElementoTexto("inscricaoestadualtomador", t.IdentificacaoTomador.InscricaoEstadual) +
      ElementoTexto("inscricaomunicipaltomador", t.IdentificacaoTomador.InscricaoMunicipal) +
      ElementoTexto("observacao", n.OutrasInformacoes) + (faturas.empty() ? std::string() : Elemento("tbfatura", faturas)) +
      Elemento("tbservico", servicos) + ElementoTexto("razaotransportadora", transp.xNomeTrans) +
      ElementoTexto("cpfcnpjtransportadora", transp.xCpfCnpjTrans) +
      ElementoTexto("enderecotransportadora", transp.xEndTrans) +
      "<tipofrete></tipofrete><quantidade></quantidade><especie></especie><pesoliquido></pesoliquido>"
      "<pesobruto></pesobruto>" +
      Elemento("pis", ValorSmarAPDGerarXml(v.ValorPis)) + Elemento("cofins", ValorSmarAPDGerarXml(v.ValorCofins)) +
      Elemento("csll", ValorSmarAPDGerarXml(v.ValorCsll)) + Elemento("irrf", ValorSmarAPDGerarXml(v.ValorIr)) +
      Elemento("inss", ValorSmarAPDGerarXml(v.ValorInss)) +
      ElementoTexto("descdeducoesconstrucao", v.JustificativaDeducao) +
      Elemento("totaldeducoesconstrucao", ValorSmarAPDGerarXml(v.ValorDeducoes)) +
      "<tributadonomunicipio></tributadonomunicipio>" + Elemento("numerort", util::Digitos(numero)) +
      Elemento("codigoseriert", util::Digitos(n.IdentificacaoRps.Serie)) +
      Elemento("dataemissaort", DataSmarAPD(emissaoRps)) + "</nfd>";
  return true;
}

}  // namespace nfse
