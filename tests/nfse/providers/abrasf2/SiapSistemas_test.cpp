#include "nfse/providers/abrasf2/SiapSistemas.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The batch consult only, header and message unescaped, namespace and
// action from the municipality's "AliasCidade".
const testnfse::TCasoDialeto kSiapSistemas{
    .Pasta = "siapsistemas",
    .Provedor = "SiapSistemas",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderSiapSistemas203",
    .Acao = "http://siap.cidade.test/ws/RPSaction/ACONSULTARLOTERPS.Execute",
    .NameSpace = "xmlns:nfse=\"http://siap.cidade.test/ws/RPS\"",
    .SecaoExtra = "Params=AliasCidade:http://siap.cidade.test/ws/\n",
    .Consulta = testnfse::TConsultaDialeto::Lote,
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(SiapSistemas, kSiapSistemas)
NFSE_TESTES_FALHAS(SiapSistemas, kSiapSistemas)


// A batch: no attributes on LoteRps, the bare CNPJ, "Id" and "Versao" last.
TEST(SiapSistemas, Lote) {
  testnfse::AmbienteDialeto a(kSiapSistemas);
  for (int i = 0; i < 2; ++i) a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = std::to_string(i + 1);
  auto& r = a.nfse.WebService().Emite;
  r.NumeroLote = "7";
  r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.nfse.Provider()->Emite();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("<nfse:RecepcionarLoteRps.Execute><nfse:Cabecalho"), std::string::npos) << corpo;
  EXPECT_NE(corpo.find("<LoteRps><NumeroLote>7</NumeroLote><Cnpj><Cnpj>11222333000181</Cnpj></Cnpj>"
                       "<InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>2</QuantidadeRps>"),
            std::string::npos) << corpo;
  EXPECT_NE(corpo.find("</ListaRps><Id>Lote_7</Id><Versao>2.00</Versao></LoteRps></nfse:Enviarloterpsenvio>"),
            std::string::npos) << corpo;
}

// Without the municipality's "AliasCidade" (no parameter, or an empty one)
// the namespace and the SOAP action cannot be built: in either environment
// the batch consult and the issue are refused with the row that names the
// parameter and the municipality, and nothing is sent.
TEST(SiapSistemas, SemAliasNadaEnviado) {
  struct Caso {
    dfe::TpcnTipoAmbiente ambiente;
    std::string secao;
  };
  using enum dfe::TpcnTipoAmbiente;
  const std::vector<Caso> casos{
      {taProducao, ""},
      {taProducao, "Params=AliasCidade:\n"},
      {taHomologacao, ""},
      {taHomologacao, "Params=CodigoCidade:9999\n"},
  };
  const std::vector<std::string> recusa{
      "X999: Erro de Conexão: Não informado \"AliasCidade\" nos parâmetros (\"Params\") da tabela de municípios "
      "para Cidade Teste/SP (IBGE 9999101): o pedido precisa desse valor para o seu namespace e não foi enviado."};
  for (const Caso& x : casos) {
    SCOPED_TRACE("secao \"" + x.secao + "\" " + (x.ambiente == taProducao ? "producao" : "homologacao"));
    testnfse::TCasoDialeto c = kSiapSistemas;
    c.SecaoExtra = x.secao;
    const dfe::TpcnTipoAmbiente ambiente = x.ambiente;
    c.Preparar = [ambiente](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(ambiente); };
    testnfse::AmbienteDialeto a(c);
    a.servico.ResponderPadrao(fakes::FakeNFSe::Vazia());
    a.Consultar();
    EXPECT_EQ(testnfse::Linhas(a.RespostaDaConsulta().Erros), recusa);
    testnfse::ExecutarOperacao(a.nfse, TMetodo::tmRecepcionar);
    EXPECT_EQ(testnfse::Linhas(testnfse::RespostaDaOperacao(a.nfse, TMetodo::tmRecepcionar).Erros), recusa);
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
}

}  // namespace
}  // namespace nfse
