/*
 * Runs the SigISS dialect in versions 1.00, 1.01 and 1.03 through the shared dialect harness, with
 * a fake SOAP service in place of the real one. Each TCasoDialeto names the folder, provider,
 * version, class and the SOAP action bases, which go in the extra configuration section. Each
 * TOperacaoDialeto bundles the expected action, request snippets, a lambda that runs the call, a
 * canned reply and a lambda that checks the parsed result. The issue and cancellation builders are
 * shared, so each version only supplies its action base and body. Login has to run before any
 * operation whose expected body carries the password or the user.
 */
#include "nfse/providers/proprios/SigISS.h"

#include <gtest/gtest.h>

#include "nfse/providers/proprios/SigISSLerXml.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace proprios_SigISS_test {

using testnfse::TConsultaPrograma;
using R = const TNFSeWebserviceResponse&;

// Used both as the 1.03 SOAP action base and as the default namespace of the 1.03 consult and
// cancellation bodies, where the older versions use "urn:sigiss_ws".
const std::string kNs103 = "http://londrina.teste/ws/v1_03";

// Gives production and homologation the same action base, so the environment chosen by the harness
// does not change the action sent. Acao stays empty because the action base comes from SecaoExtra,
// and no client certificate is attached to the requests.
testnfse::TCasoDialeto Caso(const std::string& AVersao, const std::string& AClasse, const std::string& AAcao) {
  return {.Pasta = "sigiss",
          .Provedor = "SigISS",
          .Versao = AVersao,
          .Classe = AClasse,
          .Acao = "",
          .SecaoExtra = "ProSoapAction=" + AAcao + "\nHomSoapAction=" + AAcao + "\n",
          .CertificadoCliente = false};
}
// Versions 1.00 and 1.01 share the "urn:sigiss_ws" base; only 1.03 uses kNs103.
const testnfse::TCasoDialeto kSigISS = Caso("1.00", "TVORuNFSeProviderSigISS", "urn:sigiss_ws");
const testnfse::TCasoDialeto kSigISS101 = Caso("1.01", "TVORuNFSeProviderSigISS101", "urn:sigiss_ws");
const testnfse::TCasoDialeto kSigISS103 = Caso("1.03", "TVORuNFSeProviderSigISS103", kNs103);

// Reads the file raw from the sigiss fixture folder. For example, "resposta-consulta.xml" becomes
// "nfse/sigiss/resposta-consulta.xml".
std::string Fixture(const std::string& AArquivo) {
  return testsupport::ReadFileBytes(testsupport::Fixture("nfse/sigiss/" + AArquivo));
}

// The expected bodies depend on these exact values: "<senha>segredo</senha>" in every version, and
// in 1.03 the user sent as "<cpf>12345678909</cpf>".
void Login(TVORuNFSe& n) {
  auto& e = n.Configuracoes().Geral().Emitente;
  e.WSUser = "12345678909";
  e.WSSenha = "segredo";
}

// The reply of an issue or a cancellation ("RetornoNota") with a notice
// and an error.
std::string RetornoNota(const std::string& AOperacao) {
  // The link holds "&amp;amp;", which the XML parse turns into "&amp;". ConferirRetornoNota
  // expects a plain "&", so the reader unescapes one more level. The third item (id 0, empty
  // process text) is the one that is dropped.
  return "<ns1:" + AOperacao +
         "Response xmlns:ns1=\"urn:sigiss_ws\"><RetornoNota><Resultado>1</Resultado><Nota>123</Nota>"
         "<autenticidade>AUT-123</autenticidade><LinkImpressao>https://x.teste/n?a=1&amp;amp;b=2</LinkImpressao>"
         "</RetornoNota><DescricaoErros><item><id>A7</id><DescricaoProcesso>Processada</DescricaoProcesso>"
         "<DescricaoErro>Prazo</DescricaoErro></item><item><id>12</id><DescricaoProcesso>Nota já cancelada"
         "</DescricaoProcesso><DescricaoErro>Cancelamento repetido</DescricaoErro></item><item><id>0</id>"
         "<DescricaoProcesso></DescricaoProcesso><DescricaoErro>Sem erros</DescricaoErro></item></DescricaoErros>"
         "</ns1:" +
         AOperacao + "Response>";
}

// The result "1" becomes Situacao and "123" becomes NumeroNota, yet Sucesso is false because one
// error row is present.
void ConferirRetornoNota(R r) {
  EXPECT_EQ(r.Situacao, "1");
  EXPECT_EQ(r.NumeroNota, "123");
  EXPECT_EQ(r.Link, "https://x.teste/n?a=1&b=2");
  // An "A" code is a notice; a real error text is an error of the process
  // text; a notice without process text is dropped.
  ASSERT_EQ(r.Alertas.Count(), 1);
  EXPECT_EQ(r.Alertas.Items(0).Codigo, "A7");
  ASSERT_EQ(r.Erros.Count(), 1);
  // The error's code, description and correction come from id, DescricaoProcesso and
  // DescricaoErro, in that order.
  EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao + "|" + r.Erros.Items(0).Correcao,
            "12|Nota já cancelada|Cancelamento repetido");
  EXPECT_FALSE(r.Sucesso);
}

// The action is the base plus "#GerarNota". The body snippet keeps the "urn:sigiss_ws" namespace
// even when this builds the 1.03 case with kNs103.
testnfse::TOperacaoDialeto Emissao(const std::string& AAcao) {
  return {.Nome = "emissão",
          .Acao = AAcao + "#GerarNota",
          .Trechos = {"<soapenv:Body><GerarNota xmlns=\"urn:sigiss_ws\"><DadosPrestador>"},
          .Executar =
              [](TVORuNFSe& n) {
                Login(n);
                TNotaFiscal& nota = n.NotasFiscais().New();
                nota.NFSe().IdentificacaoRps.Numero = "41";
                nota.NFSe().DataEmissao = platform::EncodeDate(2024, 3, 14);
                // Issues lot "1" in unit mode, so exactly one GerarNota request goes out.
                n.Emitir("1", TmodoEnvio::meUnitario);
              },
          .Retorno = RetornoNota("GerarNota"),
          .Verificar =
              [](TVORuNFSe& n) {
                R r = n.WebService().Emite;
                ConferirRetornoNota(r);
                // For an issue, the "autenticidade" value is stored as the protocol.
                EXPECT_EQ(r.Protocolo, "AUT-123");
              }};
}

// The body differs by version, so each caller passes its own expected cancellation element in
// ACorpo.
testnfse::TOperacaoDialeto Cancelamento(const std::string& AAcao, const std::string& ACorpo) {
  return {.Nome = "cancelamento",
          .Acao = AAcao + "#CancelarNota",
          .Trechos = {ACorpo},
          .Executar =
              [](TVORuNFSe& n) {
                Login(n);
                // Switched off so that only the cancellation call runs and meets the canned reply.
                n.Configuracoes().Geral().ConsultaAposCancelar = false;
                // Every field is filled so that each version can pick its own: 1.00 and 1.01 send
                // motivo and email, while 1.03 sends cod_cancelamento and email but no motivo.
                TInfCancelamento c;
                c.NumeroNFSe = "123";
                c.MotCancelamento = "Erro";
                c.CodCancelamento = "2";
                c.email = "a@b.com";
                n.CancelarNFSe(c);
              },
          .Retorno = RetornoNota("CancelarNota"),
          .Verificar =
              [](TVORuNFSe& n) {
                R r = n.WebService().CancelaNFSe;
                ConferirRetornoNota(r);
              }};
}

// Every version must turn down these four consult kinds.
TEST(DialetoSigISS, ConsultasRecusadas) {
  for (const auto* c : {&kSigISS, &kSigISS101, &kSigISS103})
    testnfse::TestarConsultasRecusadas(*c, {TConsultaPrograma::Periodo, TConsultaPrograma::PrestadoPorNumero,
                                            TConsultaPrograma::ServicoTomado, TConsultaPrograma::TomadoPorTomador});
}

// Every version asks for the login and leaves the certificate flag as the
// provider base sets it (no certificate goes with the requests).
TEST(DialetoSigISS, Autenticacao) {
  for (const auto* c : {&kSigISS, &kSigISS101, &kSigISS103}) {
    SCOPED_TRACE(c->Versao);
    testnfse::AmbienteDialeto a(*c);
    ASSERT_TRUE(a.nfse.Provider());
    const TVORuNFSeAutenticacao& autenticacao = a.nfse.Provider()->ConfigGeral().Autenticacao;
    EXPECT_TRUE(autenticacao.RequerLogin);
    EXPECT_TRUE(autenticacao.RequerCertificado);
    EXPECT_FALSE(a.nfse.Provider()->ConfigGeral().UseCertificateHTTP);
  }
}

// Version "2.00" maps to an empty class name, so no SigISS provider is built for it.
TEST(DialetoSigISS, ClassePorVersao) {
  testnfse::TestarClassesPorVersao(kSigISS, {{"1.00", "TVORuNFSeProviderSigISS"},
                                             {"1.01", "TVORuNFSeProviderSigISS101"},
                                             {"1.03", "TVORuNFSeProviderSigISS103"},
                                             {"2.00", ""}});
}

// The 1.00 consult of note 123, logged in.
testnfse::TOperacaoDialeto Consulta100() {
  // Has no snippets, no reply and no check; each caller adds the ones its scenario needs.
  return {.Metodo = nfse::TMetodo::tmConsultarNFSe,
          .Nome = "consulta",
          .Acao = "urn:sigiss_ws#ConsultarNotaPrestador",
          .Executar =
              [](TVORuNFSe& n) {
                Login(n);
                n.ConsultarNFSePorNumero("123");
              }};
}

TEST(DialetoSigISS, Operacoes100) {
  testnfse::TOperacaoDialeto consulta = Consulta100();
  // The whole envelope is matched, from the header to the body: the urn prefix declaration, then
  // DadosPrestador, then Nota.
  consulta.Trechos = {"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                      "xmlns:urn=\"urn:sigiss_ws\"><soapenv:Header/><soapenv:Body><ConsultarNotaPrestador "
                      "xmlns=\"urn:sigiss_ws\"><DadosPrestador><ccm>12345</ccm><cnpj>11222333000181</cnpj><senha>segredo"
                      "</senha></DadosPrestador><Nota>123</Nota></ConsultarNotaPrestador></soapenv:Body>"};
  // RespostaInteira supplies the full envelope from the file instead of a Retorno wrapped by the
  // harness.
  consulta.RespostaInteira = Fixture("resposta-consulta.xml");
  consulta.Verificar = [](TVORuNFSe& n) {
    R r = n.WebService().ConsultaNFSe;
    EXPECT_TRUE(r.Sucesso);
    // In this fixture, both CodigoVerificacao and Protocolo come out as "AUT-123", and the RPS
    // number is 41.
    EXPECT_EQ(r.NumeroRps + "|" + r.NumeroNota + "|" + r.CodigoVerificacao + "|" + r.Protocolo,
              "41|123|AUT-123|AUT-123");
    ASSERT_EQ(n.NotasFiscais().Count(), 1);
    EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "123");
  };
  testnfse::TestarOperacoes(
      kSigISS,
      {Emissao("urn:sigiss_ws"),
       consulta,
       Cancelamento("urn:sigiss_ws",
                    "<CancelarNota xmlns=\"urn:sigiss_ws\"><DadosCancelaNota><ccm>12345</ccm><cnpj>"
                    "11222333000181</cnpj><senha>segredo</senha><nota>123</nota><motivo>Erro</motivo>"
                    "<email>a@b.com</email></DadosCancelaNota></CancelarNota>")});
}

// A consult whose reply holds only the service's message (no "DadosNota")
// ends in that error and stores no note: the reply is not saved as one.
TEST(DialetoSigISS, ConsultaSemNotaNaoGuardaNota) {
  testnfse::TOperacaoDialeto consulta = Consulta100();
  consulta.Nome = "consulta sem nota";
  consulta.RespostaInteira =
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
      "<ns1:ConsultarNotaPrestadorResponse xmlns:ns1=\"urn:sigiss_ws\"><DescricaoErros><item><id>45</id>"
      "<DescricaoProcesso>Nota não encontrada</DescricaoProcesso><DescricaoErro>Nota inexistente</DescricaoErro>"
      "</item></DescricaoErros></ns1:ConsultarNotaPrestadorResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  // Checks only that nothing was stored; the message itself is checked through Erros below.
  consulta.Verificar = [](TVORuNFSe& n) { EXPECT_EQ(n.NotasFiscais().Count(), 0); };
  // The error text is "id: DescricaoProcesso". DescricaoErro ("Nota inexistente") does not appear
  // in it.
  consulta.Erros = {"45: Nota não encontrada"};
  testnfse::TestarOperacoes(kSigISS, {consulta});
}

// The consult against a failing service: a SOAP fault, an error page, an
// empty body and a text that is not XML each end in error rows, no note.
TEST(DialetoSigISS, ServicoComFalha) { testnfse::TestarFalhas(kSigISS, {.Operacao = Consulta100()}); }

// The password goes in every request but into no saved file.
TEST(DialetoSigISS, SenhaForaDosArquivosSalvos) {
  // Login sets "segredo". The harness then looks for the listed element in the saved files after
  // the lambda has sent its request.
  testnfse::TestarSegredosForaDosArquivos(
      kSigISS,
      [](testnfse::AmbienteDialeto& a) {
        Login(a.nfse);
        a.nfse.ConsultarNFSePorNumero("123");
      },
      {"<senha>segredo</senha>"});
}

// Only the cancellation differs from 1.00: the login moves into its own DadosPrestador, and the
// note data moves into DescricaoCancelaNota.
TEST(DialetoSigISS, Operacoes101) {
  testnfse::TestarOperacoes(
      kSigISS101,
      {Cancelamento("urn:sigiss_ws",
                    "<CancelarNota xmlns=\"urn:sigiss_ws\"><DadosPrestador><ccm>12345</ccm><cnpj>11222333000181</cnpj>"
                    "<senha>segredo</senha></DadosPrestador><DescricaoCancelaNota><nota>123</nota><motivo>Erro</motivo>"
                    "<email>a@b.com</email></DescricaoCancelaNota></CancelarNota>")});
}

// In 1.03 the issue keeps the 1.00 body, the consult changes to ConsultarNfseServicoPrestado, and
// the cancellation puts the login inside DescricaoCancelaNota.
TEST(DialetoSigISS, Operacoes103) {
  testnfse::TestarOperacoes(
      kSigISS103,
      {Emissao(kNs103),
       {.Metodo = nfse::TMetodo::tmConsultarNFSe,
        .Nome = "consulta",
        .Acao = kNs103 + "#ConsultarNfseServicoPrestado",
        .Trechos = {"xmlns:urn=\"" + kNs103 +
                    "\"><soapenv:Header/><soapenv:Body><ConsultarNfseServicoPrestado xmlns=\"" + kNs103 +
                    "\"><ConsultarNfseServicoPrestadoEnvio><ccm>12345</ccm><cnpj>11222333000181</cnpj><cpf>12345678909"
                    "</cpf><senha>segredo</senha><numero_nfse>555</numero_nfse></ConsultarNfseServicoPrestadoEnvio>"},
        .Executar =
            [](TVORuNFSe& n) {
              Login(n);
              n.ConsultarNFSePorNumero("555");
            },
        .RespostaInteira = Fixture("resposta-consulta103.xml"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().ConsultaNFSe;
              EXPECT_TRUE(r.Sucesso);
              // The 1.03 reply fixture holds one notice, and a notice does not clear Sucesso.
              ASSERT_EQ(r.Alertas.Count(), 1);
              EXPECT_EQ(r.NumeroNota + "|" + r.CodigoVerificacao + "|" + r.Link + "|" + r.Situacao + "|" + r.NumeroRps,
                        "555|LON-9|https://londrina.teste/nota?n=555&c=LON-9|1|77");
              ASSERT_EQ(n.NotasFiscais().Count(), 1);
              // A 1.03 consult stores the note as a mirror (txmlEspelho), not as an RPS.
              EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().tpXML, TtpXML::txmlEspelho);
              EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "555");
            }},
       Cancelamento(kNs103, "<CancelarNota xmlns=\"" + kNs103 +
                                "\"><DescricaoCancelaNota><ccm>12345</ccm><cnpj>11222333000181</cnpj><cpf>12345678909"
                                "</cpf><senha>segredo</senha><nota>123</nota><cod_cancelamento>2</cod_cancelamento>"
                                "<email>a@b.com</email></DescricaoCancelaNota></CancelarNota>")});
}

// The 1.03 requests carry the 1.03 namespace in both environments: the
// table gives it as the production SOAP action base, whatever the
// homologation base (the envelope's "urn" and the action) is. With no
// homologation base, as no municipality has one, the envelope would
// declare an empty "urn": the request is refused before it is sent.
TEST(DialetoSigISS, NameSpace103EmHomologacao) {
  const std::string kBaseHomologacao = "urn:sigiss_ws_homologacao";
  const std::vector<std::pair<std::string, std::function<void(TVORuNFSe&)>>> pedidos{
      {"consulta", [](TVORuNFSe& n) { n.ConsultarNFSePorNumero("555"); }},
      {"cancelamento",
       [](TVORuNFSe& n) {
         n.Configuracoes().Geral().ConsultaAposCancelar = false;
         TInfCancelamento cancelamento;
         cancelamento.NumeroNFSe = "123";
         cancelamento.CodCancelamento = "2";
         n.CancelarNFSe(cancelamento);
       }},
  };
  // The production base is always kNs103; the homologation base is added in one pass and left out
  // in the other.
  for (const bool comBase : {true, false}) {
    testnfse::TCasoDialeto c = kSigISS103;
    c.SecaoExtra = "ProSoapAction=" + kNs103 + "\n" + (comBase ? "HomSoapAction=" + kBaseHomologacao + "\n" : "");
    for (const auto& [nome, executar] : pedidos) {
      SCOPED_TRACE(nome + (comBase ? " com base de homologação" : " sem base de homologação"));
      testnfse::AmbienteDialeto a(c);
      Login(a.nfse);
      // Homologation is forced so that the HomSoapAction entry, present or missing, is the one
      // used.
      a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
      // Every request gets a bare RetornoNota reply; only the outgoing request is checked here.
      a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11("<RetornoNota/>"));
      executar(a.nfse);
      const auto requisicoes = a.servico.Requisicoes();
      // Without a homologation base, nothing is sent, and the first error names the missing
      // "HomSoapAction" entry.
      if (!comBase) {
        EXPECT_TRUE(requisicoes.empty());
        // The cast gives both branches of the conditional operator the same base-class type, since
        // ConsultaNFSe and CancelaNFSe are different types.
        const auto& r = nome == "consulta" ? static_cast<const nfse::TNFSeWebserviceResponse&>(a.nfse.WebService().ConsultaNFSe)
                                           : a.nfse.WebService().CancelaNFSe;
        ASSERT_GE(r.Erros.Count(), 1);
        EXPECT_NE(r.Erros.Items(0).Descricao.find("\"HomSoapAction\""), std::string::npos) << r.Erros.Items(0).Descricao;
        continue;
      }
      ASSERT_EQ(requisicoes.size(), 1u);
      const auto& q = requisicoes[0];
      // The action uses the homologation base, while the body's default namespace stays kNs103 and
      // only the "urn" prefix takes the homologation base.
      EXPECT_EQ(q.acao, kBaseHomologacao + (nome == "consulta" ? "#ConsultarNfseServicoPrestado" : "#CancelarNota"));
      EXPECT_NE(q.body.find("xmlns=\"" + kNs103 + "\""), std::string::npos) << q.body;
      EXPECT_NE(q.body.find("xmlns:urn=\"" + kBaseHomologacao + "\""), std::string::npos) << q.body;
      EXPECT_EQ(q.body.find("xmlns=\"\""), std::string::npos) << q.body;
    }
  }
}

// The login is the company's, as configured (registration, CNPJ
// and password trimmed), whatever the note says of its provider.
TEST(DialetoSigISS, LoginDaEmissaoDoEmitente) {
  testnfse::AmbienteDialeto a(kSigISS);
  Login(a.nfse);
  auto& e = a.nfse.Configuracoes().Geral().Emitente;
  // The spaces around the registration and after the CNPJ must not reach the body: the expected
  // text has "12345" and "11222333000181" with nothing around them.
  e.InscMun = " 12345 ";
  e.CNPJ = "11222333000181 ";
  // An empty SOAP body is enough here, because only the request is inspected.
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11(""));
  TNotaFiscal& nota = a.nfse.NotasFiscais().New();
  nota.NFSe().IdentificacaoRps.Numero = "41";
  nota.NFSe().DataEmissao = platform::EncodeDate(2024, 3, 14);
  a.nfse.Emitir("1", TmodoEnvio::meUnitario);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("<GerarNota xmlns=\"urn:sigiss_ws\"><DadosPrestador><ccm>12345</ccm>"
                                                 "<cnpj>11222333000181</cnpj><senha>segredo</senha></DadosPrestador>"),
            std::string::npos)
      << a.servico.Requisicoes()[0].body;
}

// The checks of each version, first failure only, nothing sent.
TEST(DialetoSigISS, PedidosIncompletos) {
  // Login is never set in this environment, so any consult that gets past its number check still
  // fails.
  testnfse::AmbienteDialeto a(kSigISS103);
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  // A number but no login gives X119.
  a.nfse.ConsultarNFSePorNumero("555");
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X119");
  // With neither a number nor a login, the code is X108, so the number is checked before the
  // login.
  a.nfse.ConsultarNFSePorNumero("");
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X108");
  TInfCancelamento c;
  c.NumeroNFSe = "1";
  // The same cancellation with only a number gives X109 in 1.03 and X110 in 1.00. The first
  // failing check differs per version.
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Items(0).Codigo, "X109");
  testnfse::AmbienteDialeto b(kSigISS);
  b.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  b.nfse.CancelarNFSe(c);
  EXPECT_EQ(b.nfse.WebService().CancelaNFSe.Erros.Items(0).Codigo, "X110");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  EXPECT_TRUE(b.servico.Requisicoes().empty());
}

// The note record of the 1.00 consult, field by field.
TEST(LeitorSigISS, NotaCampoACampo) {
  testnfse::AmbienteDialeto a(kSigISS);
  // Only this path and action get the fixture, so the consult must send exactly that action to be
  // answered.
  a.servico.Responder("/ws", "urn:sigiss_ws#ConsultarNotaPrestador",
                      fakes::Reply::Ok(Fixture("resposta-consulta.xml"), "text/xml"));
  a.nfse.ConsultarNFSePorNumero("123");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  using testnfse::Dinheiro;
  // Formats only the day, so the time part of the parsed dates does not affect the comparison.
  auto data = [](TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); };
  const std::vector<std::pair<std::string, std::string>> campos{
      {std::to_string(n.id_sis_legado) + "|" + n.CodigoVerificacao + "|" + n.Numero, "88|AUT-123|123"},
      {data(n.DataEmissao), "2024-03-15"},
      // A year-month-day text is that date.
      {data(n.DataEmissaoRps), "2024-03-14"},
      {n.Link, "https://itapira.sigiss.teste/imprimir.php?nota=123&aut=AUT-123"},
      {std::to_string(n.SituacaoNfse == TStatusNFSe::snCancelado), "1"},
      {std::to_string(n.OptanteSimplesNacional == TnfseSimNao::snNao), "1"},
      {Dinheiro(n.ValoresNfse.ValorLiquidoNfse) + "|" + Dinheiro(n.ValoresNfse.BaseCalculo) + "|" +
           Dinheiro(n.ValoresNfse.Aliquota) + "|" + Dinheiro(n.ValoresNfse.ValorIss),
       "1000.00|1000.00|2.00|20.00"},
      {n.Servico.ItemListaServico, "01.07"},
      {n.Servico.Discriminacao, "Suporte\r\nMarço"},
      {Dinheiro(v.ValorServicos) + "|" + Dinheiro(v.BaseCalculo) + "|" + Dinheiro(v.Aliquota) + "|" +
           Dinheiro(v.ValorIss),
       "1000.00|1000.00|2.00|20.00"},
      {std::to_string(v.IssRetido == TnfseSituacaoTributaria::stRetencao) + "|" + Dinheiro(v.ValorIssRetido),
       "1|20.00"},
      {Dinheiro(v.ValorLiquidoNfse) + "|" + Dinheiro(v.ValorTotalNotaFiscal), "980.00|1000.00"},
      {n.Prestador.RazaoSocial + "|" + n.Prestador.Endereco.Endereco + "|" + n.Prestador.Endereco.Numero + "|" +
           n.Prestador.Endereco.Complemento + "|" + n.Prestador.Endereco.Bairro + "|" +
           n.Prestador.Endereco.xMunicipio + "|" + n.Prestador.Endereco.UF + "|" + n.Prestador.Endereco.CEP + "|" +
           n.Prestador.Contato.Email,
       "Empresa Teste Ltda|Rua das Flores|100|sala 2|Centro|Itapira|SP|13970000|contato@teste.com.br"},
      {n.Tomador.RazaoSocial + "|" + n.Tomador.IdentificacaoTomador.CpfCnpj + "|" + n.Tomador.Endereco.Endereco +
           "|" + n.Tomador.Endereco.Numero + "|" + n.Tomador.Endereco.Complemento + "|" + n.Tomador.Endereco.Bairro +
           "|" + n.Tomador.Endereco.xMunicipio + "|" + n.Tomador.Endereco.UF + "|" + n.Tomador.Endereco.CEP + "|" +
           n.Tomador.Contato.Email,
       "Cliente SigISS|33444555000166|Av. Brasil|5|ap 1|Jardim|Mogi Mirim|SP|13800000|cliente@exemplo.com"},
  };
  // The row index in the failure message shows which field group did not match.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

// The 1.03 mirror, field by field.
TEST(LeitorSigISS, EspelhoCampoACampo) {
  testnfse::AmbienteDialeto a(kSigISS103);
  // Without Login, the 1.03 consult stops with X119 before anything is sent.
  Login(a.nfse);
  a.servico.Responder("/ws", kNs103 + "#ConsultarNfseServicoPrestado",
                      fakes::Reply::Ok(Fixture("resposta-consulta103.xml"), "text/xml"));
  a.nfse.ConsultarNFSePorNumero("555");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  using testnfse::Dinheiro;
  const std::vector<std::pair<std::string, std::string>> campos{
      {platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao), "2024-03-15"},
      {n.Numero + "|" + n.CodigoVerificacao + "|" + n.Link, "555|LON-9|https://londrina.teste/nota?n=555&c=LON-9"},
      {std::to_string(n.SituacaoNfse == TStatusNFSe::snNormal), "1"},
      {n.Prestador.RazaoSocial + "|" + n.Prestador.NomeFantasia + "|" +
           n.Prestador.IdentificacaoPrestador.InscricaoMunicipal + "|" + n.Prestador.IdentificacaoPrestador.CpfCnpj +
           "|" + n.Prestador.IdentificacaoPrestador.InscricaoEstadual,
       "Empresa Teste Ltda|Teste|12345|11222333000181|ISENTO"},
      {n.Prestador.Endereco.Endereco + "|" + n.Prestador.Endereco.Numero + "|" + n.Prestador.Endereco.Complemento +
           "|" + n.Prestador.Endereco.Bairro + "|" + n.Prestador.Endereco.CodigoMunicipio + "|" +
           n.Prestador.Endereco.UF + "|" + n.Prestador.Endereco.CEP,
       "Rua A|1|c|Centro|4113700|PR|86000000"},
      {Dinheiro(n.ValoresNfse.ValorLiquidoNfse) + "|" + Dinheiro(n.ValoresNfse.BaseCalculo) + "|" +
           Dinheiro(n.ValoresNfse.Aliquota) + "|" + Dinheiro(n.ValoresNfse.ValorIss),
       "950.00|1000.00|5.00|50.00"},
      {n.Servico.Discriminacao, "Consultoria\r\nNota de março"},
      {Dinheiro(v.ValorServicos) + "|" + Dinheiro(v.BaseCalculo) + "|" + Dinheiro(v.Aliquota) + "|" +
           Dinheiro(v.ValorIss) + "|" + Dinheiro(v.ValorIr) + "|" + Dinheiro(v.ValorPis) + "|" +
           Dinheiro(v.ValorCofins) + "|" + Dinheiro(v.ValorCsll) + "|" + Dinheiro(v.ValorInss),
       "1000.00|1000.00|5.00|50.00|15.00|6.50|30.00|10.00|0.00"},
      {std::to_string(v.IssRetido == TnfseSituacaoTributaria::stNormal), "1"},
      {Dinheiro(v.ValorLiquidoNfse) + "|" + Dinheiro(v.ValorTotalNotaFiscal), "950.00|1000.00"},
      {n.Tomador.RazaoSocial + "|" + n.Tomador.NomeFantasia + "|" + n.Tomador.IdentificacaoTomador.CpfCnpj + "|" +
           n.Tomador.IdentificacaoTomador.InscricaoEstadual + "|" + n.Tomador.IdentificacaoTomador.InscricaoMunicipal,
       "Cliente Londrina|Cliente Londrina|12345678909|IE|99"},
      {n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.Numero + "|" + n.Tomador.Endereco.Complemento + "|" +
           n.Tomador.Endereco.Bairro + "|" + n.Tomador.Endereco.CEP + "|" + n.Tomador.Endereco.CodigoMunicipio + "|" +
           n.Tomador.Endereco.UF,
       "Rua B|2|d|Gleba|86010000|4113700|PR"},
      {n.OutrasInformacoes, "Obs 1\r\nObs 2"},
      {std::to_string(n.OptanteSimplesNacional == TnfseSimNao::snSim), "1"},
  };
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

// The RPS of the writer reads back; the mail-date reader's rules.
TEST(LeitorSigISS, RpsEDatas) {
  testnfse::AmbienteDialeto a(kSigISS);
  // Reads a GerarNota request as an RPS. Both DadosPrestador and DescricaoRps carry crc, "im" is
  // the tax situation, "A|B" is a description with a pipe, id_sis_legado is not a number, and the
  // date is 31/2/2024.
  a.nfse.NotasFiscais().LoadFromString(
      "<GerarNota xmlns=\"urn:sigiss_ws\"><DadosPrestador><crc>CRC1</crc><crc_estado>SP</crc_estado><cnpj>1</cnpj>"
      "<aliquota_simples>4.5</aliquota_simples></DadosPrestador><DescricaoRps><crc>CRC2</crc><ccm>12345</ccm><id_sis_legado>x"
      "</id_sis_legado><situacao>im</situacao><descricaoNF>A|B</descricaoNF><valor>10.1234</valor><tomador_tipo>4"
      "</tomador_tipo><tomador_cnpj>33444555000166</tomador_cnpj><rps_num>7</rps_num><rps_serie>U</rps_serie>"
      "<rps_dia>31</rps_dia><rps_mes>2</rps_mes><rps_ano>2024</rps_ano></DescricaoRps></GerarNota>",
      false);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
  // Both groups carry the issuer's fields; the second one's stay.
  EXPECT_EQ(n.Prestador.crc + "|" + n.Prestador.crc_estado, "CRC2|");
  EXPECT_EQ(n.SituacaoTrib, TSituacaoTrib::tsImune);
  // A pipe in descricaoNF becomes a CR LF line break.
  EXPECT_EQ(n.Servico.Discriminacao, "A\r\nB");
  // No municipal taxation code is given in the input, yet the reader yields "0".
  EXPECT_EQ(n.Servico.CodigoTributacaoMunicipio, "0");
  // tomador_tipo 4 maps to a legal entity outside the municipality.
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJforaMunicipio);
  EXPECT_EQ(n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie, "7/U");
  // The text "x" is not a number, so the id comes out as 0.
  EXPECT_EQ(n.id_sis_legado, 0);
  // 31 February is no date: today.
  EXPECT_EQ(static_cast<int>(n.DataEmissaoRps), static_cast<int>(platform::Date()));
  auto data = [](const std::string& t) {
    return platform::FormatDateTime("yyyy-mm-dd", TNFSeR_SigISS::DataRfc822(t));
  };
  // DataRfc822 accepts day-month-year with a month name, ISO year-month-day, day/month/year with
  // slashes, and day-month-year with dashes, as these four cases show.
  EXPECT_EQ(data("15 Mar 2024"), "2024-03-15");
  EXPECT_EQ(data("2024-11-05"), "2024-11-05");
  EXPECT_EQ(data("15/03/2024"), "2024-03-15");
  EXPECT_EQ(data("05-Nov-2024"), "2024-11-05");
}

}  // namespace proprios_SigISS_test
}  // namespace
}  // namespace nfse
