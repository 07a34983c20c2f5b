/*
 * Tests the iiBrasil 2.04 dialect. It runs the shared suite and the shared operation rows,
 * changing only the range-consult reply element and the replies to the issue and the consult by
 * RPS. Those two replies carry "InformacoesNfse" with a Base64 link. Four outgoing messages must
 * end in an integrity element, and one test recomputes that SHA-512 digest from the sent XML. The
 * last test covers replies without that block: service messages, plain text, and an empty body.
 */
#include "nfse/providers/abrasf2/iiBrasil.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Base64.h"
#include "platform/Hash.h"

namespace nfse {
namespace {

// No client certificate; the services-taken message without the integrity
// element.
const testnfse::TCasoDialeto kiiBrasil{
    .Pasta = "iibrasil",
    .Provedor = "iiBrasil",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProvideriiBrasil204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(iiBrasil, kiiBrasil)

std::string Informacoes(const std::string& elemento, const std::string& informacoes) {
  // The element is escaped because the replies carry it as text inside "outputXML".
  return EscaparTextoXml("<" + elemento + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + informacoes + "</" + elemento +
                         ">");
}

// The link is stored in Base64. VerificarInformacoes expects the decoded URL, including its "&".
const std::string kInformacoes = "<InformacoesNfse><NumeroNfse>1001</NumeroNfse><SerieNfse>E</SerieNfse>"
                                 "<CodigoVerificacao>CV-9</CodigoVerificacao><LinkNfse>" +
                                 platform::EncodeBase64("https://nfse.test/nota?n=1001&c=CV-9") +
                                 "</LinkNfse></InformacoesNfse>";

// The caller passes in the verification code, read from the concrete response it checks.
void VerificarInformacoes(const TNFSeWebserviceResponse& r, const std::string& codigo) {
  EXPECT_EQ(r.NumeroNota, "1001");
  EXPECT_EQ(r.SerieNota, "E");
  EXPECT_EQ(codigo, "CV-9");
  EXPECT_EQ(r.Link, "https://nfse.test/nota?n=1001&c=CV-9");
}

// The issue and the consult by RPS answer "InformacoesNfse" (its link in
// Base64); the four messages that carry it end with the integrity digest.
TEST(DialetoiiBrasil, Operacoes) {
  auto linhas = testnfse::LinhasPadraoABRASFv2();
  // This provider answers the range consult with the "ConsultarNfsePorFaixaResposta" element.
  testnfse::Linha(linhas, TMetodo::tmConsultarNFSePorFaixa).ElementoResposta = "ConsultarNfsePorFaixaResposta";
  auto& unitario = testnfse::Linha(linhas, TMetodo::tmGerar);
  // Fills the row's "{escapada}" placeholder with the escaped block, so the unitary issue gets it
  // as its reply.
  unitario.Modelo = platform::ReplaceAll(unitario.Modelo, "{escapada}", Informacoes("GerarNfseResposta", kInformacoes));
  unitario.Verificar = [](TVORuNFSe& n) { VerificarInformacoes(n.WebService().Emite, n.WebService().Emite.CodigoVerificacao); };
  auto& rps = testnfse::Linha(linhas, TMetodo::tmConsultarNFSePorRps);
  rps.Modelo = platform::ReplaceAll(rps.Modelo, "{escapada}", Informacoes("ConsultarNfseRpsResposta", kInformacoes));
  rps.Verificar = [](TVORuNFSe& n) {
    VerificarInformacoes(n.WebService().ConsultaNFSeporRps, n.WebService().ConsultaNFSeporRps.CodigoVerificacao);
  };
  // These four messages must each contain the closing integrity tag, shown in escaped form because
  // it sits inside the SOAP body as text.
  for (TMetodo o : {TMetodo::tmGerar, TMetodo::tmConsultarNFSePorRps, TMetodo::tmCancelarNFSe,
                             TMetodo::tmSubstituirNFSe})
    testnfse::Linha(linhas, o).Trechos = {"&lt;/Integridade&gt;"};
  testnfse::TestarOperacoes(kiiBrasil, linhas);
}

TEST(DialetoiiBrasil, Falhas) {
  // Failures are exercised through the services-taken consult, and PaginaX999 is turned on.
  testnfse::TestarFalhas(kiiBrasil, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kiiBrasil.Acao}, .PaginaX999 = true});
}

// The digest is the SHA-512, in lower-case hexadecimal, of the root's
// content without blanks, control and non-ASCII characters, as the root's
// last child.
TEST(DialetoiiBrasil, Integridade) {
  testnfse::AmbienteDialeto a(kiiBrasil);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarNFSePorRps);
  const std::string& envio = a.nfse.WebService().ConsultaNFSeporRps.ArquivoEnvio;
  const std::string abre = "<ConsultarNfseRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\">";
  // rfind with position 0 only matches at the start, so this asserts that the message begins with
  // the root's opening tag.
  ASSERT_EQ(envio.rfind(abre, 0), 0u) << envio;
  const std::size_t integridade = envio.find("<Integridade>");
  ASSERT_NE(integridade, std::string::npos) << envio;
  std::string conteudo;
  // Keeps only bytes 33 to 126, the printable ASCII characters other than the blank. Example: "<A>
  // b\n" becomes "<A>b".
  for (char c : envio.substr(abre.size(), integridade - abre.size()))
    if (static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 126) conteudo += c;
  // The digest element must be the root's last child, followed only by the closing root tag.
  EXPECT_EQ(envio.substr(integridade), "<Integridade>" + platform::Sha512Hex(conteudo) + "</Integridade></ConsultarNfseRpsEnvio>");
  // 128 hexadecimal digits make 512 bits.
  EXPECT_EQ(platform::Sha512Hex(conteudo).size(), 128u);
}

// A consult by RPS without "InformacoesNfse" gives "X202" after the
// service's messages; a reply of plain text is one error of that text with
// no code; an empty reply to a unitary issue is an "X999", not "X201".
TEST(DialetoiiBrasil, RespostasSemInformacoes) {
  {
    testnfse::AmbienteDialeto a(kiiBrasil);
    a.servico.Responder("/ws", "",
                        fakes::FakeNFSe::Soap11("<ns2:ConsultarNfsePorRpsResponse xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>" +
                                                Informacoes("ConsultarNfseRpsResposta",
                                                            "<ListaMensagemRetorno><MensagemRetorno><Codigo>E4</Codigo>"
                                                            "<Mensagem>RPS inexistente</Mensagem></MensagemRetorno>"
                                                            "</ListaMensagemRetorno>") +
                                                "</outputXML></ns2:ConsultarNfsePorRpsResponse>"));
    testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarNFSePorRps);
    const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
    // "E4" comes from the service's own message; "X202" is added after it because
    // "InformacoesNfse" is absent.
    ASSERT_EQ(r.Erros.Count(), 2);
    EXPECT_EQ(r.Erros.Items(0).Codigo, "E4");
    EXPECT_EQ(r.Erros.Items(1).Codigo, "X202");
  }
  {
    testnfse::AmbienteDialeto a(kiiBrasil);
    a.servico.Responder("/ws", "", fakes::Reply::Ok("Token de acesso inválido & expirado", "text/plain"));
    testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarNFSePorRps);
    const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
    ASSERT_EQ(r.Erros.Count(), 2);
    // Plain text becomes an error with no code and the text kept exactly as sent, followed again
    // by "X202".
    EXPECT_EQ(r.Erros.Items(0).Codigo, "");
    EXPECT_EQ(r.Erros.Items(0).Descricao, "Token de acesso inválido & expirado");
    EXPECT_EQ(r.Erros.Items(1).Codigo, "X202");
  }
  {
    testnfse::AmbienteDialeto a(kiiBrasil);
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(""));
    testnfse::ExecutarOperacao(a.nfse, TMetodo::tmGerar);
    const auto& r = a.nfse.WebService().Emite;
    ASSERT_EQ(r.Erros.Count(), 1);
    // An empty body to the unitary issue yields only "X999".
    EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  }
}

}  // namespace
}  // namespace nfse
