#include "nfse/providers/abrasf1/SilTecnologia.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The service namespace comes from the municipality table.
const testnfse::TCasoDialeto kSilTecnologia{
    .Pasta = "siltecnologia",
    .Provedor = "SilTecnologia",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderSilTecnologia203",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://servico.teste/\"",
    .SecaoExtra = "ProNameSpace=http://servico.teste/\n",
    .Assinado = true,
};

NFSE_TESTES_DIALETO(SilTecnologia, kSilTecnologia)

// 1.00 asks the notes issued in a period through "ns2:consultarNfse".
const testnfse::TCasoDialeto kSilTecnologia100{
    .Pasta = "siltecnologia100",
    .Provedor = "SilTecnologia",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSilTecnologia",
    .Acao = "",
    .NameSpace = "xmlns:ns2=\"http://servico.teste/\"",
    .SecaoExtra = "ProNameSpace=http://servico.teste/\n",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(SilTecnologia100, kSilTecnologia100)

// Itapevi is served by this provider (the public sources give no address).
TEST(SilTecnologia, ItapeviSelecionaOProvedor) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe c;
  c.Configuracoes().Geral().SetCodigoMunicipio(3522505);
  ASSERT_TRUE(c.Provider());
  EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderSilTecnologia203");
  EXPECT_TRUE(c.Provider()->ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal);
  EXPECT_FALSE(c.Provider()->ConfigAssinar().IncluirURI);
  EXPECT_TRUE(c.Provider()->ConfigAssinar().ConsultarNFSeServicoTomado);
}

}  // namespace
}  // namespace nfse
