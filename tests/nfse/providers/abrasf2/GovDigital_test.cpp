#include "nfse/providers/abrasf2/GovDigital.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"
#include "fakes/TestPki.h"
#include "support/Files.h"
#include "support/Xmlsec1.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kGovDigital{
    .Pasta = "govdigital",
    .Provedor = "GovDigital",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderGovDigital200",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(GovDigital, kGovDigital)
TEST(DialetoGovDigital, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kGovDigital); }

// A signed note, indented and with a description of two lines, inside the
// escaped answer of a reply that the dialect cleans (entities decoded, line
// breaks and prefixes removed) before reading it: the note is read, and it
// is kept and saved as the service sent it, so that its signature still
// verifies.
TEST(DialetoGovDigital, NotaGuardadaComoOServicoEnviou) {
  testnfse::AmbienteDialeto a(kGovDigital);
  const std::string nota =
      "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\">\n"
      "  <Nfse versao=\"2.00\">\n"
      "    <InfNfse Id=\"nfse2002\">\n"
      "      <Numero>2002</Numero>\n"
      "      <CodigoVerificacao>AB-12</CodigoVerificacao>\n"
      "      <DataEmissao>2024-03-06T11:00:00</DataEmissao>\n"
      "      <PrestadorServico>\n"
      "        <IdentificacaoPrestador><CpfCnpj><Cnpj>33444555000166</Cnpj></CpfCnpj></IdentificacaoPrestador>\n"
      "        <RazaoSocial>Oficina Irm\u00e3os &amp; Cia</RazaoSocial>\n"
      "      </PrestadorServico>\n"
      "      <DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>\n"
      "        <Servico>\n"
      "          <Valores><ValorServicos>250.00</ValorServicos></Valores>\n"
      "          <Discriminacao>Primeira linha do servi\u00e7o\nSegunda linha</Discriminacao>\n"
      "        </Servico>\n"
      "        <Tomador><IdentificacaoTomador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></IdentificacaoTomador>"
      "</Tomador>\n"
      "      </InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico>\n"
      "    </InfNfse>\n"
      "  </Nfse>\n"
      "</CompNfse>";
  const auto& certificado = fakes::SharedPki().Client();
  const std::string assinada = testsupport::AssinarEnvelopadoComXmlsec1(nota, "Nfse", "InfNfse", "nfse2002",
                                                                        certificado.key.Pem(), certificado.certificate.Pem());
  std::string erro;
  ASSERT_TRUE(a.nfse.SSL().VerificarAssinatura(assinada, erro, "InfNfse")) << erro;
  // The answer as the service writes it: a document whose list holds the
  // note, escaped in "outputXML".
  // The note as the list holds it: without a declaration, in the list's namespace.
  std::string corpo = assinada.substr(assinada.find("<CompNfse"));
  corpo = platform::ReplaceAll(corpo, " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"", "");
  const std::string resposta =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConsultarNfseServicoTomadoResposta "
      "xmlns=\"http://www.abrasf.org.br/nfse.xsd\">\n<ListaNfse>\n" + corpo +
      "\n</ListaNfse>\n</ConsultarNfseServicoTomadoResposta>";
  const std::string escapada = platform::ReplaceAll(
      platform::ReplaceAll(platform::ReplaceAll(resposta, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
  a.ResponderTexto("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                   "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                   "<ns2:ConsultarNfseServicoTomadoResponse xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>" +
                   escapada + "</outputXML></ns2:ConsultarNfseServicoTomadoResponse></soap:Body></soap:Envelope>");
  a.Consultar();
  const auto& erros = a.Resposta().Erros;
  ASSERT_EQ(erros.Count(), 0) << erros.Items(0).Codigo << " " << erros.Items(0).Descricao;
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const nfse::TNotaFiscal& lida = a.nfse.NotasFiscais().Items(0);
  EXPECT_EQ(lida.NFSe().Numero, "2002");
  const std::string guardada = lida.XmlNfse();
  EXPECT_NE(guardada.find("Primeira linha do servi\u00e7o\nSegunda linha"), std::string::npos) << guardada;
  EXPECT_NE(guardada.find("\n    <InfNfse Id=\"nfse2002\">\n      <Numero>"), std::string::npos) << guardada;
  EXPECT_TRUE(a.nfse.SSL().VerificarAssinatura(guardada, erro, "InfNfse")) << erro << "\n" << guardada;
  // The saved file is that text.
  ASSERT_FALSE(lida.NomeArq.empty());
  const std::string arquivo = testsupport::ReadFileBytes(lida.NomeArq);
  EXPECT_EQ(arquivo, guardada);
  EXPECT_TRUE(a.nfse.SSL().VerificarAssinatura(arquivo, erro, "InfNfse")) << erro;
}

// Version 2.01 sends the same bytes as 2.00 and reads the same reply.
const testnfse::TCasoDialeto kGovDigital201 = [] {
  auto c = kGovDigital;
  c.Versao = "2.01";
  c.Classe = "TVORuNFSeProviderGovDigital201";
  return c;
}();

NFSE_TESTES_DIALETO(GovDigital201, kGovDigital201)

}  // namespace
}  // namespace nfse
