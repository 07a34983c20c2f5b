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

// A 2.03 batch the service refuses with a text alone in "return" (no
// answer element, no message, no protocol) ends in that text as an error
// without code, not in a success; an answer with its protocol stays a success.
TEST(SilTecnologia, EmissaoRecusadaEmTexto) {
  struct Caso {
    std::string retorno;
    bool sucesso;
  };
  for (const Caso& c : {Caso{"<return>Lote recusado: CNPJ n&#227;o autorizado &amp; sem cadastro</return>", false},
                        Caso{"<return>&lt;EnviarLoteRpsResposta&gt;&lt;Protocolo&gt;P9&lt;/Protocolo&gt;"
                             "&lt;/EnviarLoteRpsResposta&gt;</return>",
                             true}}) {
    SCOPED_TRACE(c.retorno);
    testnfse::AmbienteDialeto a(kSilTecnologia);
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    testnfse::NotaDeEmissao(a.nfse);
    a.servico.Responder("/ws", "",
                        fakes::FakeNFSe::Soap11("<ns2:recepcionarLoteRpsResponse xmlns:ns2=\"http://servico.teste/\">" +
                                                c.retorno + "</ns2:recepcionarLoteRpsResponse>"));
    a.nfse.Emitir("7", TmodoEnvio::meLoteAssincrono);
    const auto& r = a.nfse.WebService().Emite;
    EXPECT_EQ(r.Sucesso, c.sucesso);
    if (c.sucesso) {
      EXPECT_EQ(r.Protocolo, "P9");
      EXPECT_EQ(r.Erros.Count(), 0);
    } else {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0).Codigo, "");
      EXPECT_EQ(r.Erros.Items(0).Descricao, "Lote recusado: CNPJ não autorizado & sem cadastro");
    }
  }
}

}  // namespace
}  // namespace nfse
