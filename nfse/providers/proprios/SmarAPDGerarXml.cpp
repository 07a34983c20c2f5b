#include "nfse/providers/proprios/SmarAPDGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "platform/DateTime.h"

namespace nfse {

using mensagem::Elemento;
using mensagem::ElementoTexto;

namespace {
std::string ValorSmarAPDGerarXml(double v) { return dfe::FormatarDecimal(v, 2); }
std::string DataSmarAPD(TDateTime d) { return platform::FormatDateTime("dd/mm/yyyy", d); }
}  // namespace

bool TNFSeW_SmarAPD::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosTomador& t = n.Tomador;
  const TValores& v = n.Servico.Valores;
  const bool retido = v.IssRetido == TnfseSituacaoTributaria::stRetencao;
  std::string servicos;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& s = n.Servico.ItemServico.Items(i);
    servicos += Elemento("servico", Elemento("quantidade", ValorSmarAPDGerarXml(s.Quantidade)) +
                                        ElementoTexto("descricao", s.Descricao) + ElementoTexto("codatividade", s.CodServ) +
                                        Elemento("valorunitario", ValorSmarAPDGerarXml(s.ValorUnitario)) +
                                        Elemento("aliquota", ValorSmarAPDGerarXml(s.Aliquota)) +
                                        Elemento("impostoretido", retido ? "True" : "False"));
  }
  Conteudo = "<nfd>" + ElementoTexto("numerort", n.IdentificacaoRps.Numero) +
             ElementoTexto("codseriedocumento", n.IdentificacaoRps.Serie) +
             Elemento("dataemissaort", DataSmarAPD(n.DataEmissaoRps > 0 ? n.DataEmissaoRps : n.DataEmissao)) +
             Elemento("fatorgerador", DataSmarAPD(n.Competencia > 0 ? n.Competencia : n.DataEmissao)) +
             ElementoTexto("inscricaomunicipalemissor", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal) +
             ElementoTexto("razaotomador", t.RazaoSocial) + ElementoTexto("cpfcnpjtomador", t.IdentificacaoTomador.CpfCnpj) +
             ElementoTexto("enderecotomador", t.Endereco.Endereco) + ElementoTexto("numeroendereco", t.Endereco.Numero) +
             ElementoTexto("bairrotomador", t.Endereco.Bairro) + ElementoTexto("cidadetomador", t.Endereco.xMunicipio) +
             ElementoTexto("estadotomador", t.Endereco.UF) + ElementoTexto("ceptomador", t.Endereco.CEP) +
             ElementoTexto("emailtomador", t.Contato.Email) + ElementoTexto("observacao", n.OutrasInformacoes) +
             Elemento("tbservico", servicos) + Elemento("pis", ValorSmarAPDGerarXml(v.ValorPis)) +
             Elemento("cofins", ValorSmarAPDGerarXml(v.ValorCofins)) + Elemento("csll", ValorSmarAPDGerarXml(v.ValorCsll)) +
             Elemento("irrf", ValorSmarAPDGerarXml(v.ValorIr)) + Elemento("inss", ValorSmarAPDGerarXml(v.ValorInss)) + "</nfd>";
  return true;
}

}  // namespace nfse
