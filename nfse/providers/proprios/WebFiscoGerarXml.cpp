/*
 * Writes a note's RPS as the flat "EnvioRps" record. Each field is a string-typed element. Amounts
 * are formatted with two decimals, and CPF/CNPJ, CEP and item codes are reduced to digits. The
 * service items come as numbered elements, and a single item is built from the service itself when
 * the note lists none.
 */
#include "nfse/providers/proprios/WebFiscoGerarXml.h"

#include "dfe/core/pcnAuxiliar.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/proprios/TextoProprio.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using proprio::CampoTexto;

// Every amount in the record uses this two-decimal form.
std::string ValorWebFisco(double v) { return dfe::FormatarDecimal(v, 2); }

}  // namespace

bool TNFSeW_WebFisco::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  const TDadosTomador& t = n.Tomador;
  std::string itens;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& it = n.Servico.ItemServico.Items(i);
    // The items are numbered from 1, so the third item writes "item3", "aliq3" and "val3". These
    // are the names the RPS reading walks until one is missing.
    const std::string k = std::to_string(i + 1);
    itens += CampoTexto("item" + k, util::Digitos(it.ItemListaServico)) + CampoTexto("aliq" + k, ValorWebFisco(it.Aliquota)) +
             CampoTexto("val" + k, ValorWebFisco(it.ValorTotal));
  }
  // With no items, one item is made from the service's list item, rate and services amount, so the
  // record always holds "item1".
  if (itens.empty())
    itens = CampoTexto("item1", util::Digitos(n.Servico.ItemListaServico)) + CampoTexto("aliq1", ValorWebFisco(v.Aliquota)) +
            CampoTexto("val1", ValorWebFisco(v.ValorServicos));
  // "ret" is "SIM" only for retention. "iteser1" and "alqser1" always come from the service,
  // whatever the items hold.
  Conteudo =
      "<EnvioRps xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">" +
      CampoTexto("ctr", n.IdentificacaoRps.Numero) + CampoTexto("cnpj", util::Digitos(t.IdentificacaoTomador.CpfCnpj)) +
      CampoTexto("cnpjn", t.RazaoSocial) + CampoTexto("ie", t.IdentificacaoTomador.InscricaoEstadual) +
      CampoTexto("im", t.IdentificacaoTomador.InscricaoMunicipal) + CampoTexto("lgr", t.Endereco.Endereco) +
      CampoTexto("num", t.Endereco.Numero) + CampoTexto("cpl", t.Endereco.Complemento) +
      CampoTexto("bai", t.Endereco.Bairro) + CampoTexto("cid", t.Endereco.xMunicipio) +
      CampoTexto("est", t.Endereco.UF) + CampoTexto("cep", util::Digitos(t.Endereco.CEP)) +
      CampoTexto("fon", t.Contato.Telefone) + CampoTexto("mail", t.Contato.Email) +
      CampoTexto("dat", platform::FormatDateTime("dd/mm/yyyy", n.DataEmissao)) +
      CampoTexto("loc", n.Servico.CodigoMunicipio) + CampoTexto("iteser1", util::Digitos(n.Servico.ItemListaServico)) +
      CampoTexto("ret", v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "SIM" : "NAO") +
      CampoTexto("val", ValorWebFisco(v.ValorServicos)) + CampoTexto("iss", ValorWebFisco(v.ValorIss)) +
      CampoTexto("issret", ValorWebFisco(v.ValorIssRetido)) + CampoTexto("desci", ValorWebFisco(v.DescontoIncondicionado)) +
      CampoTexto("desco", ValorWebFisco(v.DescontoCondicionado)) + CampoTexto("inss", ValorWebFisco(v.ValorInss)) +
      CampoTexto("pis", ValorWebFisco(v.ValorPis)) + CampoTexto("cofins", ValorWebFisco(v.ValorCofins)) +
      CampoTexto("alqser1", ValorWebFisco(v.Aliquota)) + itens + CampoTexto("txt", n.Servico.Discriminacao) + "</EnvioRps>";
  return true;
}

}  // namespace nfse
