#include "nfse/framework/LeitorNFSe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AmbienteProvedor.h"
#include "nfse/framework/NFSe.h"
#include "platform/Codepage.h"

namespace nfse {
namespace {

using testnfse::TLeitorTeste;

// A reader of the test provider, with the provider's settings.
struct AmbienteLeitor : testnfse::AmbienteProvedor {
  std::unique_ptr<TLeitorTeste> Leitor(TNFSe& n) {
    return CriarLeitorNFSe<TLeitorTeste>(nfse.Provider(), n);
  }
};

TEST(LeitorNFSe, Normalizacoes) {
  EXPECT_DOUBLE_EQ(TNFSeRClass::NormatizarAliquota(0.02), 2);
  EXPECT_DOUBLE_EQ(TNFSeRClass::NormatizarAliquota(2), 2);
  EXPECT_DOUBLE_EQ(TNFSeRClass::NormatizarAliquota(0), 0);
  EXPECT_EQ(TNFSeRClass::NormatizarItemListaServico("7"), "07.01");
  EXPECT_EQ(TNFSeRClass::NormatizarItemListaServico("101"), "01.01");
  EXPECT_EQ(TNFSeRClass::NormatizarItemListaServico("14.01"), "14.01");
  EXPECT_EQ(TNFSeRClass::NormatizarItemListaServico("abc"), "00.01");
  EXPECT_EQ(TNFSeRClass::NormatizarItemListaServico("010101"), "010101");
  EXPECT_EQ(TNFSeRClass::NormatizarCodigoMunicipio("3550308"), "3550308");
  EXPECT_EQ(TNFSeRClass::NormatizarCodigoMunicipio("35"), "3500000");
  EXPECT_EQ(TNFSeRClass::NormatizarCodigoMunicipio("355030"), "3505030");
}

// The letter entities become letters and a bare "&" is escaped; the
// entities of XML's own characters stay for the parser, which decodes them
// once, so a note text "&lt;a&gt;" never turns into markup.
TEST(LeitorNFSe, NormatizarXmlDecodificaEReescapa) {
  AmbienteLeitor a;
  TNFSe n;
  auto leitor = a.Leitor(n);
  EXPECT_EQ(leitor->NormatizarXml("<d>&lt;a&gt; &amp;lt;b&amp;gt;</d>"), "<d>&lt;a&gt; &amp;lt;b&amp;gt;</d>");
  EXPECT_EQ(leitor->NormatizarXml("servi&ccedil;o &Atilde; &apos;x&#39; &quot; &#45;"),
            "serviço Ã &apos;x&#39; &quot; -");
  EXPECT_EQ(leitor->NormatizarXml("A & B &;"), "A &amp; B &amp;;");
  EXPECT_EQ(leitor->NormatizarXml(platform::Utf8ToCp1252("<a>ação</a>")), "<a>ação</a>");  // not UTF-8: Windows-1252
  EXPECT_TRUE(leitor->VerificarInfNFSe("<ns2:CompNfse><ns2:InfNfse Id=\"1\"></ns2:InfNfse></ns2:CompNfse>"));
  EXPECT_FALSE(leitor->VerificarInfNFSe("<Rps><InfRps/></Rps>"));
}

// An NFS-e is told by an end element "InfNfse" once the common prefixes go
// (any letter case): a prefix taken off may bring the "/" of an end tag next
// to the name, another prefix or a start tag never makes one.
TEST(LeitorNFSe, VerificarInfNFSePorPrefixos) {
  AmbienteLeitor a;
  TNFSe n;
  auto leitor = a.Leitor(n);
  const std::pair<std::string, bool> casos[] = {
      {"</InfNfse>", true},
      {"<ns1:/ns2:infnfse>", true},
      {"<ns1:/infnfse>", true},
      {"<a></ns1:ns2:InfNfse>", true},
      {"texto /INFNFSE>", true},
      {"<x:/infnfse>", true},
      {"<é/infnfse>", true},
      {"<ns2:InfNfse>", false},
      {"<ns1:infnfse>", false},
      {"</ns1:xinfnfse>", false},
      {"<a>/<ns1:infnfse>", false},
      {"infnfse>", false},
      {"</p1:InfNfse", false},
      {"</tc:éInfNfse>", false},
  };
  for (const auto& [xml, esperado] : casos) EXPECT_EQ(leitor->VerificarInfNFSe(xml), esperado) << xml;
}

TEST(LeitorNFSe, TabelaDeServicosEMunicipio) {
  AmbienteLeitor a;
  TNFSe n;
  auto leitor = a.Leitor(n);
  EXPECT_EQ(leitor->ItemListaServicoDescricao("14.01"), "");  // not loaded yet
  leitor->LerParamsTabIni(true);
  EXPECT_NE(leitor->ItemListaServicoDescricao("14.01").find("Lubrificação"), std::string::npos);
  EXPECT_EQ(leitor->ItemListaServicoDescricao("99.99"), "");
  // A table file named in the provider's settings takes the resource's place.
  testnfse::GravarTexto(a.home.path() / "TabServicos.ini", platform::Utf8ToCp1252("[1401]\nDescricao=Só a nossa\n"));
  TNFSe n2;
  auto outro = a.Leitor(n2);
  outro->LerParamsTabIni(true);
  EXPECT_EQ(outro->ItemListaServicoDescricao("1401"), "Só a nossa");
  std::string uf;
  leitor->IniParams = &a.nfse.Configuracoes().Geral().PIniParams;
  EXPECT_EQ(leitor->ObterNomeMunicipioUF(9999001, uf), "Cidade Teste");
  EXPECT_EQ(uf, "SP");
}

TEST(LeitorNFSe, LinkDaNota) {
  AmbienteLeitor a;
  TNFSe n;
  auto leitor = a.Leitor(n);
  n.OutrasInformacoes = "Veja\tem HTTPS://Nfse.Gov.BR/v?n=1\tx fim";
  leitor->LerCampoLink();
  EXPECT_EQ(n.Link, "HTTPS://Nfse.Gov.BR/v?n=1\tx");  // a tab does not end it
  TNFSe semLink;
  semLink.Numero = "55";
  semLink.CodigoVerificacao = "CV";
  auto outro = a.Leitor(semLink);
  outro->LerCampoLink();
  EXPECT_EQ(semLink.Link, "https://cidade.teste/nfse?n=55&c=CV");  // the provider's template
}

TEST(LeitorNFSe, ItensDaDiscriminacaoEmJson) {
  AmbienteLeitor a;
  TNFSe n;
  auto leitor = a.Leitor(n);
  leitor->LerParamsTabIni(true);
  leitor->LerItensDiscriminacao(
      "Serviços: [{\"ItemServico\":\"1401\",\"Descricao\":\"Troca\",\"Quantidade\":2,\"ValorUnitario\":10}] fim");
  EXPECT_TRUE(a.nfse.Provider()->ConfigGeral().DetalharServico);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  const auto& i = n.Servico.ItemServico.Items(0);
  EXPECT_EQ(i.ItemListaServico, "14.01");
  EXPECT_NE(i.xItemListaServico.find("Lubrificação"), std::string::npos);
  EXPECT_EQ(i.Descricao, "Troca");
  EXPECT_DOUBLE_EQ(i.ValorTotal, 20);
  EXPECT_DOUBLE_EQ(i.BaseCalculo, 20);
  EXPECT_DOUBLE_EQ(i.ValorBCINSS, 20);
  EXPECT_DOUBLE_EQ(i.ValorISS, 0);

  TNFSe semItens;
  auto outro = a.Leitor(semItens);
  outro->LerItensDiscriminacao("Sem lista de itens");
  EXPECT_FALSE(a.nfse.Provider()->ConfigGeral().DetalharServico);
  EXPECT_EQ(semItens.Servico.ItemServico.Count(), 0);
  EXPECT_THROW(outro->LerItensDiscriminacao("[{\"Descricao\": quebrado}]"), dfe::EVORuDFeException);
}

// Each key of a bracket list is looked up inside its own item: an item
// without "ItemServico" takes the note's item, never the next item's.
TEST(LeitorNFSe, ItensDaDiscriminacaoEmColchetes) {
  AmbienteLeitor a;
  TNFSe n;
  n.Servico.ItemListaServico = "17.01";
  auto leitor = a.Leitor(n);
  leitor->LerItensDiscriminacao(
      "{[[Descricao=Mão de obra][ItemServico=1401][Quantidade=1][ValorUnitario=50.00][ValorServico=50.00]"
      "[ValorBaseCalculo=50.00][Aliquota=2][ValorISS=1.00]][[Descricao=Peças][Quantidade=3][ValorUnitario=5,5]"
      "[ValorServico=16.5][Aliquota=2]][[Descricao=Lavagem][ItemServico=0701][Quantidade=1][ValorUnitario=20]"
      "[ValorServico=20][Aliquota=5]]}");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 3);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  const auto& i1 = n.Servico.ItemServico.Items(1);
  const auto& i2 = n.Servico.ItemServico.Items(2);
  EXPECT_EQ(i0.Descricao, "Mão de obra");
  EXPECT_DOUBLE_EQ(i0.ValorISS, 1.0);
  EXPECT_EQ(i1.Descricao, "Peças");
  EXPECT_EQ(i1.ItemListaServico, "17.01");
  EXPECT_DOUBLE_EQ(i1.ValorUnitario, 5.5);
  EXPECT_DOUBLE_EQ(i1.ValorTotal, 16.5);
  EXPECT_DOUBLE_EQ(i1.BaseCalculo, 16.5);
  EXPECT_NEAR(i1.ValorISS, 0.33, 1e-9);
  EXPECT_EQ(i2.ItemListaServico, "07.01");
  EXPECT_DOUBLE_EQ(i2.ValorISS, 1.0);
}

TEST(LeitorNFSe, LeitorSemLerXml) {
  AmbienteLeitor a;
  TNFSe n;
  TNFSeRClass base(a.nfse.Provider(), n);
  try {
    base.LerXml();
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    EXPECT_STREQ(e.what(), "TNFSeRClass.LerXml, não implementado");
  }
}

}  // namespace
}  // namespace nfse
