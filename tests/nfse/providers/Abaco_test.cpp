#include "nfse/providers/Abaco.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The provider's namespace comes from the municipality table.
const testnfse::TCasoDialeto kAbaco{
    .Pasta = "abaco",
    .Provedor = "Abaco",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderAbaco204",
    .Acao = "http://servico.teste/action/AA24_CONSULTARNFSESERVICOTOMADO.Execute",
    .NameSpace = "xmlns:e=\"http://servico.teste/\"",
    .SecaoExtra = "ProNameSpace=http://servico.teste/\n",
};

NFSE_TESTES_DIALETO(Abaco, kAbaco)

// 1.00 asks the notes issued in a period in the provider's namespace, under
// the "V2010" header and schema; 1.01 sends the message without a namespace
// while its header keeps it.
const testnfse::TCasoDialeto kAbaco100{
    .Pasta = "abaco100",
    .Provedor = "Abaco",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderAbaco",
    .Acao = "http://servico.teste/action/ACONSULTARNFSE.Execute",
    .NameSpace = "xmlns:e=\"http://servico.teste/\"",
    .SecaoExtra = "ProNameSpace=http://servico.teste/\n",
    .Schema = "Abaco/1.00/nfse_v2010.xsd",
    .SchemaNameSpace = "http://servico.teste/",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};
const testnfse::TCasoDialeto kAbaco101{
    .Pasta = "abaco100",
    .Provedor = "Abaco",
    .Versao = "1.01",
    .Classe = "TVORuNFSeProviderAbaco101",
    .Acao = "http://servico.teste/action/ACONSULTARNFSE.Execute",
    .NameSpace = "xmlns:e=\"http://servico.teste/\"",
    .SecaoExtra = "ProNameSpace=http://servico.teste/\n",
    .Schema = "Abaco/1.01/nfse_v2010.xsd",
    .SchemaNameSpace = "",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Envio = "envio-periodo-101.xml",
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(Abaco100, kAbaco100)
NFSE_TESTES_DIALETO(Abaco101, kAbaco101)

// Nova Lima is a 2.04 city; the layout sends batches only asynchronously
// and always writes the final number of a range.
TEST(Abaco, NovaLimaERecusas) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe c;
  c.Configuracoes().Geral().SetCodigoMunicipio(3144805);
  ASSERT_TRUE(c.Provider());
  EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderAbaco204");
  const TConfigGeral& g = c.Provider()->ConfigGeral();
  EXPECT_FALSE(g.ServicosDisponibilizados.EnviarLoteSincrono);
  EXPECT_FALSE(g.ServicosDisponibilizados.EnviarUnitario);
  EXPECT_TRUE(g.ServicosDisponibilizados.ConsultarServicoTomado);
  EXPECT_TRUE(g.ConsultaPorFaixaPreencherNumNfseFinal);
  EXPECT_EQ(c.Provider()->ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"201001\" xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><versaoDados>2.04</versaoDados>"
            "</cabecalho>");
}

}  // namespace
}  // namespace nfse
