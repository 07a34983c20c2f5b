/*
 * Checks how the ABRASF 2 reader maps a CompNfse document onto TNFSe fields: service values and
 * item codes, the declaration's parties and RPS status, the cancellation and substitution blocks
 * beside the note, and escaped note text. Each test builds its document with Nfse, loads it
 * through a fresh Leitura and checks the last note the list holds.
 */
#include "nfse/bases/LeitorABRASFv2.h"

#include <gtest/gtest.h>

#include <string>

#include "nfse/providers/ferramentas/DialetoABRASFv2.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Reads one document through the notes list of a component on Fiorilli
// (an ABRASF 2 dialect whose reader adds nothing but its date kinds).
struct Leitura {
  // The list is cleared before loading so that the last item, which Nota returns, is the note of
  // this document.
  explicit Leitura(const std::string& documento) : xml(documento) {
    a.nfse.NotasFiscais().Clear();
    a.nfse.NotasFiscais().LoadFromString(xml);
  }
  const TNFSe& Nota() { return a.nfse.NotasFiscais().Items(a.nfse.NotasFiscais().Count() - 1).NFSe(); }

  std::string xml;
  // Each Leitura sets up its own component, so the cases of a loop share no loaded notes.
  testnfse::AmbienteDialeto a{testnfse::TCasoDialeto{.Pasta = "fiorilli", .Provedor = "Fiorilli", .Versao = "2.00"}};
};

// inf lands in InfNfse ahead of the declaration, decl inside InfDeclaracaoPrestacaoServico, and
// fora after Nfse as its sibling in CompNfse, where the cancellation and substitution blocks are
// read from.
std::string Nfse(const std::string& inf, const std::string& decl, const std::string& fora = "") {
  return "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse><InfNfse>" + inf +
         "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>" + decl +
         "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse>" + fora + "</CompNfse>";
}

TEST(LeitorABRASFv2, ServicoEValores) {
  struct Caso {
    const char* nome;
    std::string servico;
    std::string item;
    double aliquota;
    double liquido;
    std::string tipoRecolhimento;
  };
  // Services 1000 less PIS 6.50, COFINS 30 and the ISS of 50 withheld: 913.50
  // computed; the net value the note states.
  const auto liquido = [](const std::string& AValor) {
    return "<Valores><ValorServicos>1000</ValorServicos><ValorPis>6.50</ValorPis><ValorCofins>30</ValorCofins>"
           "<ValorIss>50</ValorIss><ValorLiquidoNfse>" + AValor + "</ValorLiquidoNfse><Aliquota>5</Aliquota></Valores>"
           "<IssRetido>1</IssRetido><ItemListaServico>14.01</ItemListaServico>";
  };
  // Aliquota 0.05 is read as 5 percent, and item 1401 as 14.01. CodigoTributacaoMunicipio 7, with
  // no item, becomes 07.01. With no net value, the second case computes 100 less the withheld ISS
  // of 2, giving 98. IssRetido 1 and 2 become "1 - Sim" and "2 - Nao".
  const Caso casos[] = {
      {"alíquota fracionária e item de 4 dígitos",
       "<Valores><ValorServicos>200</ValorServicos><ValorIss>10</ValorIss><Aliquota>0.05</Aliquota></Valores>"
       "<IssRetido>2</IssRetido><ItemListaServico>1401</ItemListaServico>",
       "14.01", 5, 200, "2 - Nao"},
      {"código municipal no lugar do item, serviço embrulhado",
       "<tcDadosServico><Valores><ValorServicos>100</ValorServicos><ValorIss>2</ValorIss><Aliquota>2</Aliquota>"
       "</Valores><IssRetido>1</IssRetido><CodigoTributacaoMunicipio>7</CodigoTributacaoMunicipio></tcDadosServico>",
       "07.01", 2, 98, "1 - Sim"},
      {"líquido informado menor que o calculado fica", liquido("900"), "14.01", 5, 900, "1 - Sim"},
      {"líquido informado maior que o calculado fica", liquido("990"), "14.01", 5, 990, "1 - Sim"},
      {"líquido 0 calculado", liquido("0"), "14.01", 5, 913.5, "1 - Sim"},
  };
  for (const Caso& c : casos) {
    // Every case uses the same note number and places its service XML inside Servico.
    Leitura l(Nfse("<Numero>1</Numero>", "<Servico>" + c.servico + "</Servico>"));
    const TNFSe& n = l.Nota();
    EXPECT_EQ(n.Servico.ItemListaServico, c.item) << c.nome;
    EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, c.aliquota) << c.nome;
    EXPECT_NEAR(n.Servico.Valores.ValorLiquidoNfse, c.liquido, 1e-9) << c.nome;
    EXPECT_EQ(n.TipoRecolhimento, c.tipoRecolhimento) << c.nome;
  }
}

TEST(LeitorABRASFv2, DeclaracaoPartesESituacao) {
  Leitura l(Nfse("<Numero>5</Numero><UrlNfse>https://x/?a=1&amp;b=2</UrlNfse><LinkNota>https://outro</LinkNota>",
                 "<Rps><IdentificacaoRps><Numero>3</Numero><Serie>B</Serie></IdentificacaoRps><Status>2</Status></Rps>"
                 "<TomadorServico><IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"
                 "</IdentificacaoTomador><RazaoSocial>Ana</RazaoSocial><EnderecoExterior><EnderecoCompletoExterior>"
                 "1 Main St</EnderecoCompletoExterior><CodigoPais>249</CodigoPais></EnderecoExterior></TomadorServico>"
                 "<Intermediario><IdentificacaoIntermediario><CpfCnpj><Cnpj>33444555000166</Cnpj></CpfCnpj>"
                 "</IdentificacaoIntermediario><RazaoSocial>Inter</RazaoSocial></Intermediario>"));
  const TNFSe& n = l.Nota();
  // The link comes from UrlNfse with its &amp; decoded, so LinkNota does not replace it.
  EXPECT_EQ(n.Link, "https://x/?a=1&b=2");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "3");
  // RPS Status 2 is read as a cancelled RPS, and the note's own situation follows as cancelled.
  EXPECT_EQ(n.StatusRps, TStatusRPS::srCancelado);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  // The document has no NaturezaOperacao, so it stays at noNenhum.
  EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::noNenhum);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Tomador.Endereco.Endereco, "1 Main St");
  // A taker with EnderecoExterior gets its full foreign address as the street, and "EX" as the
  // state.
  EXPECT_EQ(n.Tomador.Endereco.UF, "EX");
  EXPECT_EQ(n.Intermediario.Identificacao.CpfCnpj, "33444555000166");
  EXPECT_EQ(n.Intermediario.RazaoSocial, "Inter");
}

TEST(LeitorABRASFv2, CancelamentoESubstituicao) {
  Leitura l(Nfse("<Numero>8</Numero>", "",
                 "<NfseCancelamento><Confirmacao Id=\"c8\"><Pedido><InfPedidoCancelamento><IdentificacaoNfse>"
                 "<Numero>8</Numero><Cnpj>33444555000166</Cnpj></IdentificacaoNfse><CodigoCancelamento>2"
                 "</CodigoCancelamento></InfPedidoCancelamento></Pedido><InfConfirmacaoCancelamento><Sucesso>true"
                 "</Sucesso><DataHora>2024-05-01T10:00:00</DataHora></InfConfirmacaoCancelamento></Confirmacao>"
                 "</NfseCancelamento><NfseSubstituicao><SubstituicaoNfse><NfseSubstituidora>9</NfseSubstituidora>"
                 "</SubstituicaoNfse></NfseSubstituicao>"));
  const TNFSe& n = l.Nota();
  // The Id attribute of Confirmacao supplies the cancellation's ID.
  EXPECT_EQ(n.NfseCancelamento.ID, "c8");
  EXPECT_TRUE(n.NfseCancelamento.Sucesso);
  EXPECT_EQ(n.NfseCancelamento.Pedido.CodigoCancelamento, "2");
  EXPECT_EQ(n.NfseCancelamento.Pedido.IdentificacaoNfse.Cnpj, "33444555000166");
  // The confirmation's own DataHora (absent) replaces the inner one, and the
  // note stays cancelled.
  EXPECT_EQ(n.NfseCancelamento.DataHora, 0);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  // NfseSubstituidora is read from the NfseSubstituicao block that follows Nfse.
  EXPECT_EQ(n.NfseSubstituidora, "9");
}

TEST(LeitorABRASFv2, TextoDeNotaComEntidades) {
  Leitura l(Nfse("<Numero>2</Numero>", "<Servico><Discriminacao>a &lt; b &amp;amp; c &gt; d</Discriminacao></Servico>"));
  // Entities are decoded one level only, so &amp;amp; becomes &amp; and &lt; and &gt; become the
  // bare characters.
  EXPECT_EQ(l.Nota().Servico.Discriminacao, "a < b &amp; c > d");
}

}  // namespace
}  // namespace nfse
