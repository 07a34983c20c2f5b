// The readers of Giap (and Intertec) and ISSMap over a note with every
// element of their tables, through the component's note list as a reply's
// note is read.
#include <gtest/gtest.h>

#include "nfse/support/ProvedoresProprios.h"

namespace {

using namespace testnfse;

// Loads the fixture as if it were a note read from a reply and returns the first note of the
// component's list. The reference points into that list, so it is valid only while the environment
// passed in lives and its list is not reloaded. The count is checked with EXPECT, so a wrong count
// is reported and the test goes on.
const nfse::TNFSe& Ler(AmbienteDialeto& a, const std::string& arquivo) {
  a.nfse.NotasFiscais().LoadFromString(FixtureNFSe(arquivo), false);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);
  return a.nfse.NotasFiscais().Items(0).NFSe();
}

// Parameterized on the dialect case so the same expectations run against each descriptor given in
// the instantiation below, both dialects reading the one fixture.
class LeitorGiap : public ::testing::TestWithParam<TCasoDialeto> {};

TEST_P(LeitorGiap, NotaComTodosOsCampos) {
  AmbienteDialeto a(GetParam());
  const nfse::TNFSe& n = Ler(a, "giap/nota.xml");
  EXPECT_EQ(n.tpXML, nfse::TtpXML::txmlNFSe);
  EXPECT_EQ(n.SituacaoNfse, nfse::TStatusNFSe::snNormal);
  EXPECT_EQ(n.DataEmissao, platform::EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.Competencia, platform::EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.Numero, "900");
  EXPECT_EQ(n.InfID.ID, "900");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(n.IdentificacaoRps.Tipo, nfse::TTipoRPS::trRPS);
  EXPECT_EQ(n.CodigoVerificacao, "GP-1");
  EXPECT_EQ(n.Link, "https://giap/n/900");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  const auto& s = n.Servico.Endereco;
  // The fields are joined with "|" so one comparison reports every address field at once, and a
  // value read into the wrong field shows where it went.
  EXPECT_EQ(s.Endereco + "|" + s.Numero + "|" + s.Bairro + "|" + s.Complemento + "|" + s.xMunicipio + "|" + s.UF +
                "|" + s.CEP + "|" + s.xPais,
            "Rua da Obra|12|Vila Nova|Galpão|Cidade Teste|SP|01004000|Brasil");
  const auto& t = n.Tomador;
  EXPECT_EQ(t.RazaoSocial, "Tomadora & Cia");
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoEstadual, "33444555000166|ISENTO");
  // The municipal code is expected to read "0" next to a filled city name.
  EXPECT_EQ(t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Complemento + "|" + t.Endereco.Bairro +
                "|" + t.Endereco.CodigoMunicipio + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" +
                t.Endereco.CEP + "|" + t.Contato.Email,
            "Avenida Central|2000|Bloco B|Jardim|0|São Paulo|SP|01002000|fiscal@tomadora.com.br");
  const auto& v = n.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.Aliquota, 2.5);  // the item's rate wins
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.ValorCofins, 30);
  EXPECT_DOUBLE_EQ(v.ValorInss, 11);
  EXPECT_DOUBLE_EQ(v.ValorIr, 15);
  EXPECT_DOUBLE_EQ(v.ValorCsll, 10);
  // The federal retentions total the five taxes above: 6.5 + 30 + 11 + 15 + 10 = 72.5.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 72.5);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 50);
  EXPECT_DOUBLE_EQ(v.DescontoIncondicionado, 20);
  EXPECT_EQ(v.IssRetido, nfse::TnfseSituacaoTributaria::stRetencao);
  EXPECT_EQ(n.OutrasInformacoes, "Pedido 44");
  EXPECT_EQ(n.Servico.CodigoCnae, "6201501");
  EXPECT_EQ(n.Servico.ItemListaServico, "17.01");
  EXPECT_EQ(n.Servico.Discriminacao, "Consultoria fiscal");
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  // 2.5 % of the 1000 of services gives the 25 of tax.
  EXPECT_DOUBLE_EQ(v.ValorIss, 25);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 930);
  // The base agrees with 1000 less the 50 of deductions and the 20 of unconditional discount, and
  // the net value above is expected to equal it.
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 930);
  // 980 agrees with the 1000 of services less only the 20 of unconditional discount.
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 980);
}

// The name generator gives each instance the descriptor's provider name as its suffix; gtest needs
// these suffixes unique and made only of letters, digits and underscores, so two descriptors with
// the same name would break the suite.
INSTANTIATE_TEST_SUITE_P(Provedores, LeitorGiap, ::testing::Values(kGiap, kIntertec),
                         [](const auto& info) { return info.param.Provedor; });

TEST(LeitorISSMap, NotaComTodosOsCampos) {
  AmbienteDialeto a(kISSMap);
  const nfse::TNFSe& n = Ler(a, "issmap/nota.xml");
  EXPECT_EQ(n.tpXML, nfse::TtpXML::txmlNFSe);
  EXPECT_EQ(n.Link, "https://issmap.exemplo/nota?c=49&n=321");
  EXPECT_EQ(n.NumeroLote, "12");
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.Situacao, 1);
  EXPECT_EQ(n.InfID.ID, "321");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(n.CodigoVerificacao, "MAP-9F");
  EXPECT_EQ(n.Competencia, platform::EncodeDate(2024, 3, 1));
  // Unlike the competence, the issue date is expected with its time of day.
  EXPECT_EQ(n.DataEmissao, platform::EncodeDateTime(2024, 3, 5, 14, 30, 0));
  EXPECT_EQ(n.OptanteSimplesNacional, nfse::TnfseSimNao::snSim);
  // The line break inside the text is expected as CR LF.
  EXPECT_EQ(n.OutrasInformacoes, "Pedido 44\r\nEntrega em março");
  EXPECT_EQ(n.Servico.ItemListaServico, "17.01");
  EXPECT_EQ(n.Servico.xItemListaServico, "Assessoria ou consultoria");
  EXPECT_EQ(n.Servico.CodigoMunicipio, "3550308");
  // The same municipality is held twice, as text in CodigoMunicipio and as a number in
  // MunicipioIncidencia.
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 3550308);
  const auto& v = n.Servico.Valores;
  EXPECT_EQ(v.IssRetido, nfse::TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 930);
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  // 2.5 % of the 930 base gives 23.25; the same amount is expected below as the other retentions
  // and the retained tax.
  EXPECT_DOUBLE_EQ(v.ValorIss, 23.25);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 50);
  EXPECT_DOUBLE_EQ(v.valorOutrasRetencoes, 23.25);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 23.25);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 72.5);
  EXPECT_DOUBLE_EQ(v.OutrasRetencoes, 5);
  EXPECT_DOUBLE_EQ(v.Aliquota, 2.5);
  // 926.75 agrees with 1000 less the 50 of deductions and the 23.25 of retained tax.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 926.75);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 1000);
  const auto& p = n.Prestador;
  EXPECT_EQ(p.RazaoSocial + "|" + p.NomeFantasia, "Empresa Teste Ltda|Empresa Teste Ltda");
  EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj + "|" + p.IdentificacaoPrestador.InscricaoMunicipal,
            "11222333000181|12345");
  EXPECT_EQ(p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Bairro + "|" +
                p.Endereco.CodigoMunicipio + "|" + p.Endereco.xMunicipio + "|" + p.Endereco.UF + "|" + p.Endereco.CEP,
            "Rua das Flores|100|Centro|3505708|Barueri|SP|06401000");
  const auto& t = n.Tomador;
  EXPECT_EQ(t.RazaoSocial, "Tomadora & Cia");
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoMunicipal, "33444555000166|998877");
  EXPECT_EQ(t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Bairro + "|" +
                t.Endereco.CodigoMunicipio + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" + t.Endereco.CEP,
            "Avenida Central|2000|Jardim|3550308|São Paulo|SP|01002000");
  const auto& itens = n.Servico.ItemServico;
  // ASSERT stops the test here, so the item reads below never index past a shorter list.
  ASSERT_EQ(itens.Count(), 2);
  EXPECT_EQ(itens.Items(0).CodServ, "1701");
  EXPECT_EQ(itens.Items(0).Descricao, "Consultoria\r\nfiscal");
  EXPECT_DOUBLE_EQ(itens.Items(0).Quantidade, 2);
  EXPECT_DOUBLE_EQ(itens.Items(0).ValorUnitario, 300);
  EXPECT_DOUBLE_EQ(itens.Items(0).DescontoIncondicionado, 10);
  // The item total is quantity times unit value, 2 × 300 = 600, without the item's discount of 10
  // taken off; with the second item's 400 the items add up to the 1000 of services.
  EXPECT_DOUBLE_EQ(itens.Items(0).ValorTotal, 600);
  EXPECT_EQ(itens.Items(0).Tributavel, nfse::TnfseSimNao::snSim);
  EXPECT_DOUBLE_EQ(itens.Items(1).ValorTotal, 400);
  // The cancellation's fields and the note's situation come from the same note, so a note read
  // with a cancellation block comes out cancelled.
  EXPECT_EQ(n.NfseCancelamento.DataHora, platform::EncodeDateTime(2024, 3, 6, 9, 0, 0));
  EXPECT_EQ(n.MotivoCancelamento, "Duplicada");
  EXPECT_EQ(n.JustificativaCancelamento, "Emitida duas vezes");
  EXPECT_TRUE(n.NfseCancelamento.Sucesso);
  EXPECT_EQ(n.SituacaoNfse, nfse::TStatusNFSe::snCancelado);
}

}  // namespace
