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


// A batch: no attributes on LoteRps, the bare CNPJ, "Id" and "Versao" last;
// without the parameter the namespace is "RPS" alone.
TEST(SiapSistemas, LoteESemAlias) {
  testnfse::AmbienteDialeto a(kSiapSistemas);
  for (int i = 0; i < 2; ++i) a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = std::to_string(i + 1);
  auto& r = a.nfse.WebService().Emite;
  r.NumeroLote = "7";
  r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.nfse.Provider()->Emite();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string& corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("<nfse:RecepcionarLoteRps.Execute><nfse:Cabecalho"), std::string::npos) << corpo;
  EXPECT_NE(corpo.find("<LoteRps><NumeroLote>7</NumeroLote><Cnpj><Cnpj>11222333000181</Cnpj></Cnpj>"
                       "<InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>2</QuantidadeRps>"),
            std::string::npos) << corpo;
  EXPECT_NE(corpo.find("</ListaRps><Id>Lote_7</Id><Versao>2.00</Versao></LoteRps></nfse:Enviarloterpsenvio>"),
            std::string::npos) << corpo;

  testnfse::TCasoDialeto c = kSiapSistemas;
  c.SecaoExtra.clear();
  testnfse::AmbienteDialeto b(c);
  b.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  b.Consultar();
  ASSERT_EQ(b.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(b.servico.Requisicoes()[0].acao, "RPSaction/ACONSULTARLOTERPS.Execute");
  EXPECT_NE(b.servico.Requisicoes()[0].body.find("xmlns:nfse=\"RPS\""), std::string::npos);
}

}  // namespace
}  // namespace nfse
