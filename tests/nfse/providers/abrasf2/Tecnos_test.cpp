/*
 * Runs the shared dialect and failure suites on the Tecnos 2.01 case, then checks what this
 * provider does differently. The services-taken consult is refused locally with "X001". The RPS
 * consult writes the legal name stripped of accents, and the cancellation builds its own
 * identifier and municipality. A synchronous issue sends a signed declaration, and the reply's
 * note is tied back to its RPS. The period consult reads notes from the operation's result
 * element, and the code tables and the reader use their own mappings, including an inverted
 * Simples Nacional flag.
 */
#include "nfse/providers/abrasf2/Tecnos.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Method elements with the message in "remessa"; the range consult
// validated against its own schema; "A0000" an alert.
const testnfse::TCasoDialeto kTecnos{
    .Pasta = "tecnos",
    .Provedor = "Tecnos",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderTecnos201",
    .Acao = "http://tempuri.org/mConsultaNFSePorFaixa",
    .NameSpace = "<mConsultaNFSePorFaixa xmlns=\"http://tempuri.org/\"><remessa>",
    .Schema = "Tecnos/2.01/ConsultarNfseFaixaEnvio.xsd",
    .Consulta = testnfse::TConsultaDialeto::Faixa,
};

// Both shared suites take the same case, so any change to kTecnos affects every test they
// generate.
NFSE_TESTES_DIALETO(Tecnos, kTecnos)
NFSE_TESTES_FALHAS(Tecnos, kTecnos)


// The services-taken consult has no schema ("X001", nothing sent); the
// consult by RPS carries the legal name without accents before the
// registration; the cancellation's identifier and municipality.
TEST(Tecnos, PassosProprios) {
  // Works on a copy, so the Preparar hook below applies only to this test and leaves kTecnos
  // untouched for the other tests.
  testnfse::TCasoDialeto c = kTecnos;
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.RazSocial = "Açaí Ébano\tLtda°"; };
  testnfse::AmbienteDialeto a(c);
  // The consult is refused before any request: one error, "X001", and nothing reaches the fake
  // service.
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X001");
  EXPECT_TRUE(a.servico.Requisicoes().empty());

  // Writes schema files for the RPS consult and the cancellation into the case's schema folder,
  // under the provider and version, so both messages have a schema to be checked against.
  testnfse::GravarTexto(a.pastaSchemas / "Tecnos" / "2.01" / "ConsultarNfseRpsEnvio.xsd",
                        testnfse::SchemaAberto("http://www.abrasf.org.br/nfse.xsd", {"ConsultarNfseRpsEnvio"}));
  testnfse::GravarTexto(a.pastaSchemas / "Tecnos" / "2.01" / "CancelarNfseEnvio.xsd",
                        testnfse::SchemaAberto("http://www.abrasf.org.br/nfse.xsd", {"CancelarNfseEnvio"}));
  // An empty action matches any action, so this one empty reply answers both the RPS consult and
  // the cancellation.
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.nfse.ConsultarNFSePorRps("7", "A", "1");
  // Turned off so the cancellation sends only its own request; a follow-up consult would add a
  // third request and break the count of two checked below.
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  TInfCancelamento cancelamento;
  cancelamento.NumeroNFSe = "987";
  cancelamento.CodCancelamento = "1";
  cancelamento.MotCancelamento = "Erro";
  cancelamento.CodMunicipio = 1234567;
  a.nfse.CancelarNFSe(cancelamento);
  ASSERT_EQ(a.servico.Requisicoes().size(), 2u);
  // The message travels escaped inside "remessa", hence the "&lt;" forms. RazaoSocial must sit
  // between CpfCnpj and InscricaoMunicipal.
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("&lt;/CpfCnpj&gt;&lt;RazaoSocial&gt;Acai Ebano Ltda &lt;/RazaoSocial&gt;"
                                                 "&lt;InscricaoMunicipal&gt;"),
            std::string::npos)
      << a.servico.Requisicoes()[0].body;
  const std::string canc = a.servico.Requisicoes()[1].body;
  // Worked example: the issuer's CNPJ 11222333000181 followed by note number 987 padded with zeros
  // to nine digits, "000000987".
  EXPECT_NE(canc.find("Id=\"11222333000181000000987\""), std::string::npos) << canc;
  EXPECT_NE(canc.find("&lt;CodigoMunicipio&gt;9999101&lt;"), std::string::npos) << canc;
}

// The issue: the RPS carries the element its configuration signs
// (Rps / tcDeclaracaoPrestacaoServico / InfDeclaracaoPrestacaoServico),
// signed, in the synchronous batch of the method "mEnvioLoteRPSSincronoComRetornoLista";
// the reply's notes come under CompNfse / tcCompNfse and go into the note of
// their RPS.
TEST(Tecnos, EmissaoComADeclaracaoAssinada) {
  testnfse::AmbienteDialeto a(kTecnos);
  // Without this setting, a batch consult after the issue would add a second request, and the
  // single-request check below would fail.
  a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
  // One note, 501, for RPS 10 series A. It sits under CompNfse / tcCompNfse, the extra level this
  // provider adds.
  const std::string resposta =
      "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>1</NumeroLote>"
      "<ListaNfse><CompNfse><tcCompNfse><Nfse><InfNfse><Numero>501</Numero><CodigoVerificacao>CV5</CodigoVerificacao>"
      "<DataEmissao>2024-03-05T10:00:00</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
      "<Rps><IdentificacaoRps><Numero>10</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps>"
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></tcCompNfse></CompNfse>"
      "</ListaNfse></EnviarLoteRpsSincronoResposta>";
  // The reply is escaped text inside the operation's Result element, wrapped in a SOAP 1.1
  // envelope.
  a.servico.Responder("/ws", "http://tempuri.org/mEnvioLoteRPSSincronoComRetornoLista",
                      fakes::FakeNFSe::Soap11("<mEnvioLoteRPSSincronoComRetornoListaResponse xmlns=\"http://tempuri.org/\">"
                                              "<mEnvioLoteRPSSincronoComRetornoListaResult>" +
                                              testnfse::Escapado(resposta) +
                                              "</mEnvioLoteRPSSincronoComRetornoListaResult>"
                                              "</mEnvioLoteRPSSincronoComRetornoListaResponse>"));
  testnfse::NotaDeEmissao(a.nfse);
  a.nfse.Emitir("1");
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  // Unescapes the body so the inner message can be searched as plain XML.
  const std::string mensagem = testnfse::Desescapado(a.servico.Requisicoes()[0].body);
  EXPECT_NE(mensagem.find("<EnviarLoteRpsSincronoEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"),
            std::string::npos)
      << mensagem;
  EXPECT_NE(mensagem.find("<ListaRps><Rps><tcDeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico Id=\"rps10\">"),
            std::string::npos)
      << mensagem;
  // Signature values are removed, so the signature shows up as an empty element. It must be the
  // sibling right after InfDeclaracaoPrestacaoServico, inside tcDeclaracaoPrestacaoServico.
  EXPECT_NE(testnfse::SemValoresDaAssinatura(mensagem).find(
                "</InfDeclaracaoPrestacaoServico><Signature/></tcDeclaracaoPrestacaoServico></Rps></ListaRps>"),
            std::string::npos)
      << mensagem;
  // The number and the code come from the reply, and the one summary names RPS 10, which links the
  // note to the RPS that was sent.
  EXPECT_EQ(r.NumeroNota, "501");
  EXPECT_EQ(r.CodigoVerificacao, "CV5");
  ASSERT_EQ(r.Resumos.Count(), 1);
  EXPECT_EQ(r.Resumos.Items(0).NumeroRps, "10");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "501");
}

// The notes issued in a period go as the services-provided operation the
// services' WSDLs publish, "mConsultaNFSeServicosPrestados", whose answer
// comes in the operation's result element: the notes are read from it.
TEST(Tecnos, ServicosPrestadosNoResultadoDaOperacao) {
  testnfse::AmbienteDialeto a(kTecnos);
  // One name builds the SOAP action, the Response element and the Result element, so they cannot
  // drift apart.
  const std::string op = "mConsultaNFSeServicosPrestados";
  const std::string resposta =
      "<ConsultarNfseServicoPrestadosResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaNfse><CompNfse><Nfse>"
      "<InfNfse><Numero>901</Numero><CodigoVerificacao>CV-901</CodigoVerificacao>"
      "<DataEmissao>2024-03-06T08:00:00</DataEmissao></InfNfse></Nfse></CompNfse></ListaNfse>"
      "</ConsultarNfseServicoPrestadosResposta>";
  a.servico.Responder("/ws", "http://tempuri.org/" + op,
                      fakes::FakeNFSe::Soap11("<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op + "Result>" +
                                              testnfse::Escapado(resposta) + "</" + op + "Result></" + op +
                                              "Response>"));
  testnfse::ConsultarPrograma(a.nfse, testnfse::TConsultaPrograma::Periodo);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  // Checking for an empty list, rather than a flag, prints any unexpected error lines when the
  // test fails.
  EXPECT_EQ(testnfse::Linhas(a.Resposta().Erros), std::vector<std::string>{});
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "901");
}

// The codes of its own tables; the Simples Nacional flag swapped.
TEST(Tecnos, CodigosELeitor) {
  testnfse::AmbienteDialeto a(kTecnos);
  const auto& p = *a.nfse.Provider();
  bool ok = true;
  // "4" is not in this provider's table: the result falls back to rtNenhum and ok is set to false.
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, "4"), TnfseResponsavelRetencao::rtNenhum);
  EXPECT_FALSE(ok);
  // rtPrestador has no code in this table, so it is written as an empty string.
  EXPECT_EQ(p.ResponsavelRetencaoToStr(TnfseResponsavelRetencao::rtPrestador), "");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retMicroempresarioIndividual),
            "5 - Microempresário Individual (MEI)");
  TNotaFiscal& nota = a.nfse.NotasFiscais().New();
  nota.SetXmlNfse("<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse><InfNfse><Numero>5</Numero>"
                  "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><OptanteSimplesNacional>1"
                  "</OptanteSimplesNacional></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse>"
                  "</Nfse></CompNfse>");
  // The XML says 1, but the reader yields snNao, because this provider's flag is inverted.
  EXPECT_EQ(nota.NFSe().OptanteSimplesNacional, TnfseSimNao::snNao);
}

}  // namespace
}  // namespace nfse
