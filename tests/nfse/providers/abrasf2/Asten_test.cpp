#include "nfse/providers/abrasf2/Asten.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The authorization key travels as "Token" beside the issuer (escaped as
// any value of the message).
const testnfse::TCasoDialeto kAsten{
    .Pasta = "asten",
    .Provedor = "Asten",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderAsten202",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "<nfse:ConsultarNfseServicoTomado xmlns:nfse=\"http://nfse.abrasf.org.br/\"><parameters>",
    .CertificadoCliente = false,
    .Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSChaveAutoriz = "tok&1"; },
};

NFSE_TESTES_DIALETO(Asten, kAsten)
NFSE_TESTES_FALHAS(Asten, kAsten, {.SempreX999 = true})

const std::string kEmissor =
    "&lt;CpfCnpj&gt;&lt;Cnpj&gt;11222333000181&lt;/Cnpj&gt;&lt;/CpfCnpj&gt;&lt;InscricaoMunicipal&gt;12345"
    "&lt;/InscricaoMunicipal&gt;&lt;Token&gt;tok&amp;amp;1&lt;/Token&gt;";

// Every other operation: the token after the issuer's identification (in
// the cancellation, before the municipality, which is the configured one).
TEST(Asten, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2())
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.abrasf.org.br/" + op,
                   .Trechos = {"<nfse:" + op + " xmlns:nfse=\"http://nfse.abrasf.org.br/\"><parameters><nfseCabecMsg>"
                               "&lt;cabecalho versao=\"2.02\""}});
  for (int i : {0, 1}) ops[i].Trechos.push_back(kEmissor + "&lt;QuantidadeRps&gt;1");
  for (int i : {3, 4, 5, 6}) ops[i].Trechos.push_back("&lt;Prestador&gt;" + kEmissor + "&lt;/Prestador&gt;");
  ops[8].Trechos.push_back("&lt;InfPedidoCancelamento Id=\"Canc_1122233300018112345101\"&gt;&lt;IdentificacaoNfse&gt;"
                           "&lt;Numero&gt;101&lt;/Numero&gt;" +
                           kEmissor + "&lt;CodigoMunicipio&gt;9999101&lt;/CodigoMunicipio&gt;&lt;/IdentificacaoNfse&gt;");
  testnfse::TestarOperacoes(kAsten, ops, testnfse::EmbrulhoResposta({"return", "outputXML"}));
}

// The services taken: the consultant carries no token; a provider filter
// carries exactly one, at its end.
TEST(Asten, TokenNoFiltroDoPrestador) {
  testnfse::AmbienteDialeto a(kAsten);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.nfse.ConsultarNFSeServicoTomadoPorPrestador("99888777000166", "55");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string envio = a.Resposta().ArquivoEnvio;
  EXPECT_NE(envio.find("<Consulente><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
                       "</InscricaoMunicipal></Consulente>"),
            std::string::npos)
      << envio;
  EXPECT_NE(envio.find("<Prestador><CpfCnpj><Cnpj>99888777000166</Cnpj></CpfCnpj><InscricaoMunicipal>55"
                       "</InscricaoMunicipal><Token>tok&amp;1</Token></Prestador>"),
            std::string::npos)
      << envio;
  EXPECT_EQ(envio.find("<Token>"), envio.rfind("<Token>"));
}

}  // namespace
}  // namespace nfse
