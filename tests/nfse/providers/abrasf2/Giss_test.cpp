#include "nfse/providers/abrasf2/Giss.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const std::string kGiss = "http://www.giss.com.br/";

// The consult in its own namespace with the prefixes "ns3" and "ns4",
// signed, under the provider's 2.04 header; note texts keep their "<" and
// ">" through the removal of line breaks.
const testnfse::TCasoDialeto kGissCaso{
    .Pasta = "giss",
    .Provedor = "Giss",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderGiss204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .Schema = "Giss/2.04/consultar-nfse-servico-tomado-envio-v2_04.xsd",
    .SchemaNameSpace = kGiss + "consultar-nfse-servico-tomado-envio-v2_04.xsd",
    .Assinado = true,
};

NFSE_TESTES_DIALETO(Giss, kGissCaso)

TEST(DialetoGiss, Operacoes) { testnfse::TestarOperacoes(kGissCaso, testnfse::LinhasPadraoABRASFv2()); }

TEST(DialetoGiss, Falhas) {
  testnfse::TestarFalhas(kGissCaso, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kGissCaso.Acao}, .PaginaX999 = true});
}

// The messages as built: the range written with "ns3" only (the final
// number always); the cancellation's "Pedido" with the message prefix, its
// information without a second declaration and with the configured
// municipality; the batch's own elements in the types namespace. An issue
// after a consult starts without prefixes.
TEST(DialetoGiss, Mensagens) {
  testnfse::AmbienteDialeto a(kGissCaso);
  a.nfse.Provider()->ConfigSchemas().Validar = false;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  const std::string tipos = " xmlns:ns4=\"" + kGiss + "tipos-v2_04.xsd\"";

  a.nfse.ConsultarNFSePorFaixa("15", "15");
  const std::string faixa = a.nfse.WebService().ConsultaNFSe.ArquivoEnvio;
  EXPECT_EQ(faixa.rfind("<ns3:ConsultarNfseFaixaEnvio xmlns:ns3=\"" + kGiss + "consultar-nfse-faixa-envio-v2_04.xsd\"" +
                            tipos + "><ns3:Prestador><ns4:CpfCnpj><ns4:Cnpj>11222333000181</ns4:Cnpj></ns4:CpfCnpj>"
                            "<ns4:InscricaoMunicipal>12345</ns4:InscricaoMunicipal></ns3:Prestador><ns3:Faixa>"
                            "<ns3:NumeroNfseInicial>15</ns3:NumeroNfseInicial><ns3:NumeroNfseFinal>15</ns3:NumeroNfseFinal>"
                            "</ns3:Faixa><ns3:Pagina>1</ns3:Pagina><Signature",
                        0),
            0u)
      << faixa;

  auto& c = a.nfse.WebService().CancelaNFSe;
  c.Clear();
  c.InfCancelamento.NumeroNFSe = "1001";
  c.InfCancelamento.CodCancelamento = "1";
  c.InfCancelamento.CodMunicipio = 3550308;
  a.nfse.Provider()->CancelaNFSe();
  EXPECT_EQ(c.ArquivoEnvio.rfind("<ns3:CancelarNfseEnvio xmlns:ns3=\"" + kGiss + "cancelar-nfse-envio-v2_04.xsd\"" + tipos +
                                     "><ns3:Pedido><ns4:InfPedidoCancelamento Id=\"Canc_11222333000181123451001\">"
                                     "<ns4:IdentificacaoNfse><ns4:Numero>1001</ns4:Numero><ns4:CpfCnpj><ns4:Cnpj>11222333000181"
                                     "</ns4:Cnpj></ns4:CpfCnpj><ns4:InscricaoMunicipal>12345</ns4:InscricaoMunicipal>"
                                     "<ns4:CodigoMunicipio>9999101</ns4:CodigoMunicipio></ns4:IdentificacaoNfse>"
                                     "<ns4:CodigoCancelamento>1</ns4:CodigoCancelamento>",
                                 0),
            0u)
      << c.ArquivoEnvio;
  EXPECT_NE(c.ArquivoEnvio.find("</ns3:Pedido>"), std::string::npos);

  a.nfse.NotasFiscais().Clear();
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmRecepcionar);
  const std::string& lote = a.nfse.WebService().Emite.ArquivoEnvio;
  const std::string ns = " xmlns=\"" + kGiss + "tipos-v2_04.xsd\"";
  EXPECT_EQ(lote.rfind("<EnviarLoteRpsEnvio xmlns=\"" + kGiss + "enviar-lote-rps-envio-v2_04.xsd\"><LoteRps Id=\"Lote_1\" "
                       "versao=\"2.04\"><NumeroLote" + ns + ">1</NumeroLote><Prestador" + ns + "><CpfCnpj>",
                       0),
            0u)
      << lote;
  EXPECT_NE(lote.find("<QuantidadeRps" + ns + ">1</QuantidadeRps><ListaRps" + ns + "><Rps>"), std::string::npos) << lote;
  EXPECT_EQ(a.nfse.Provider()->ConfigMsgDados().Prefixo, "");
}

// The service's and the taker's country come as ISO 3166 codes: 76 is read
// as Brazil's BACEN code, a code not in the table as 0.
TEST(DialetoGiss, PaisesISO) {
  testnfse::AmbienteDialeto a(kGissCaso);
  const std::string resposta =
      "<ConsultarNfseServicoTomadoResposta><ListaNfse><CompNfse><Nfse><InfNfse><Numero>5</Numero>"
      "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Servico><CodigoPais>999</CodigoPais></Servico>"
      "<TomadorServico><Endereco><Endereco>Rua A</Endereco><CodigoPais>76</CodigoPais></Endereco></TomadorServico>"
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse></ListaNfse>"
      "</ConsultarNfseServicoTomadoResposta>";
  a.servico.Responder("/ws", kGissCaso.Acao,
                      fakes::FakeNFSe::Soap11("<ns2:ConsultarNfseServicoTomadoResponse xmlns:ns2=\"http://nfse.abrasf.org.br\">"
                                              "<outputXML>" + EscaparTextoXml(resposta) +
                                              "</outputXML></ns2:ConsultarNfseServicoTomadoResponse>"));
  a.Consultar();
  ASSERT_TRUE(a.Resposta().Sucesso);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 1058);
  EXPECT_EQ(n.Servico.CodigoPais, 0);
}

}  // namespace
}  // namespace nfse
