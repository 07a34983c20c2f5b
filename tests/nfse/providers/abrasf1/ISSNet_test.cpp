/*
 * Tests for the ISSNet provider in two dialects: 2.04, which consults services taken, and 1.00,
 * which consults by period. Each dialect is described by a TCasoDialeto. The shared macro tests
 * run against it, and the tests here copy it and adjust it. Each test builds an AmbienteDialeto
 * that wires a TVORuNFSe to a fake service: a.servico holds the canned replies and records every
 * request. The assertions read either the recorded request bodies or what the component parsed
 * into its WebService responses and its note list.
 */
#include "nfse/providers/abrasf1/ISSNet.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "nfse/support/SchemaPublico.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {
namespace {

// 2.04 asks the services taken: the signed message inside "Pedido", header
// and message as XML in "nfse:ConsultarNfseServicoTomado".
const testnfse::TCasoDialeto kISSNet{
    .Pasta = "issnet",
    .Provedor = "ISSNet",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderISSNet204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .Assinado = true,
};
// The 2.04 case sets neither Consulta nor Recusada, so the shared tests run with those fields at
// their defaults, while the 1.00 case below sets both.
NFSE_TESTES_DIALETO(ISSNet, kISSNet)

// 1.00 asks the notes issued in a period: the issuer's CNPJ inside
// "tc:CpfCnpj", the message escaped behind its declaration in "xml".
const testnfse::TCasoDialeto kISSNet100{
    .Pasta = "issnet100",
    .Provedor = "ISSNet",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSNet",
    .Acao = "http://www.issnetonline.com.br/webservice/nfd/ConsultarNfse",
    .NameSpace = "<ConsultarNfse xmlns=\"http://www.issnetonline.com.br/webservice/nfd\">",
    .Schema = "ISSNet/1.00/servico_consultar_nfse_envio.xsd",
    .SchemaNameSpace = "http://www.issnetonline.com.br/webserviceabrasf/vsd/servico_consultar_nfse_envio.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(ISSNet100, kISSNet100)

NFSE_TESTES_FALHAS(ISSNet, kISSNet)
NFSE_TESTES_FALHAS(ISSNet100, kISSNet100)

const std::string kVsd = "http://www.issnetonline.com.br/webserviceabrasf/vsd/";

// 1.00: each operation of the provider's web service, the message escaped
// behind its declaration in "xml"; the batch's issuer CNPJ inside
// "tc:CpfCnpj" (inside the signed batch); the cancellation's root
// "p1:CancelarNfseEnvio" holding a "Pedido" without declarations.
TEST(DialetoISSNet100, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // A copy, because the lambda below appends schemas to it; the shared kISSNet100 stays unchanged
  // for the other tests.
  testnfse::TCasoDialeto caso = kISSNet100;
  // Every call has a side effect: it registers the operation's schema in caso. It also puts two
  // things first among the expected fragments: the operation element in the nfd namespace and the
  // escaped XML declaration inside "xml". The reply is wrapped in "<op>Response"/"<op>Result".
  auto ligacao = [&caso](const std::string& op, const std::string& arquivo, std::vector<std::string> pedido) {
    // For "servico_enviar_lote_rps_envio.xsd" this adds the pair
    // ("ISSNet/1.00/servico_enviar_lote_rps_envio.xsd", kVsd +
    // "servico_enviar_lote_rps_envio.xsd").
    caso.OutrosSchemas.emplace_back("ISSNet/1.00/" + arquivo, kVsd + arquivo);
    // Inserted at the front, so the envelope fragment comes before the operation-specific ones the
    // caller passed.
    pedido.insert(pedido.begin(), "<" + op +
                                      " xmlns=\"http://www.issnetonline.com.br/webservice/nfd\"><xml>&lt;?xml "
                                      "version=\"1.0\" encoding=\"UTF-8\"?&gt;");
    return TLigacaoOperacao{
        .Acao = "http://www.issnetonline.com.br/webservice/nfd/" + op,
        .Envolver = testnfse::Entre(
            "<" + op + "Response xmlns=\"http://www.issnetonline.com.br/webservice/nfd\"><" + op + "Result>",
            "</" + op + "Result></" + op + "Response>"),
        .Trechos = std::move(pedido)};
  };
  // Five methods are bound here. Each is listed with the SOAP operation name the provider's
  // service uses, and that name's spelling differs from the method's (for example
  // "ConsultaSituacaoLoteRPS").
  const auto operacoes = testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar,
           ligacao("RecepcionarLoteRps", "servico_enviar_lote_rps_envio.xsd",
                   {"&lt;EnviarLoteRpsEnvio",
                    "&lt;LoteRps&gt;&lt;tc:NumeroLote&gt;7&lt;/tc:NumeroLote&gt;&lt;tc:CpfCnpj&gt;"
                    "&lt;tc:Cnpj&gt;11222333000181&lt;/tc:Cnpj&gt;&lt;/tc:CpfCnpj&gt;&lt;tc:InscricaoMunicipal&gt;",
                    "&lt;tc:Rps&gt;", "&lt;/tc:Rps&gt;", "&lt;/LoteRps&gt;&lt;Signature"})},
          {TMetodo::tmConsultarSituacao,
           ligacao("ConsultaSituacaoLoteRPS", "servico_consultar_situacao_lote_rps_envio.xsd",
                   {"&lt;ConsultarSituacaoLoteRpsEnvio", "&lt;tc:CpfCnpj&gt;&lt;tc:Cnpj&gt;"})},
          {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRps", "servico_consultar_lote_rps_envio.xsd",
                                             {"&lt;ConsultarLoteRpsEnvio", "&lt;tc:CpfCnpj&gt;&lt;tc:Cnpj&gt;"})},
          {TMetodo::tmConsultarNFSePorRps, ligacao("ConsultarNFSePorRPS", "servico_consultar_nfse_rps_envio.xsd",
                                                   {"&lt;ConsultarNfseRpsEnvio", "&lt;tc:CpfCnpj&gt;&lt;tc:Cnpj&gt;"})},
          {TMetodo::tmCancelarNFSe,
           ligacao("CancelarNfse", "servico_cancelar_nfse_envio.xsd",
                   {"&lt;p1:CancelarNfseEnvio xmlns:ts=\"" + kVsd + "tipos_simples.xsd\" xmlns:tc=\"" + kVsd +
                        "tipos_complexos.xsd\" xmlns:p1=\"" + kVsd +
                        "servico_cancelar_nfse_envio.xsd\"&gt;&lt;Pedido&gt;"
                        "&lt;tc:InfPedidoCancelamento&gt;&lt;tc:IdentificacaoNfse&gt;&lt;tc:Numero&gt;901",
                    "&lt;tc:CodigoMunicipio&gt;9999101&lt;/tc:CodigoMunicipio&gt;",
                    "&lt;/tc:InfPedidoCancelamento&gt;&lt;Signature", "&lt;/Pedido&gt;&lt;/p1:CancelarNfseEnvio&gt;"})},
  });
  // All the ligacao calls ran while the list above was built, so caso already holds the five extra
  // schemas at this point.
  testnfse::TestarOperacoes(caso, operacoes);
}

// The issuer's CNPJ already inside "tc:CpfCnpj" stays as it is, a taker's
// too; a message without "tc:Cnpj" (a CPF) is left alone.
TEST(DialetoISSNet100, CnpjDoPrestadorEmCpfCnpj) {
  // The reply's content does not matter here; only the request body is inspected.
  testnfse::AmbienteDialeto a(kISSNet100);
  a.servico.Responder("/ws", kISSNet100.Acao, fakes::FakeNFSe::Soap11("<r/>"));
  TInfConsultaNFSe consulta;
  // A consult by number with a taker CNPJ puts two CPF/CNPJ groups in the message: the issuer's
  // and the taker's.
  consulta.tpConsulta = TtpConsulta::tcPorNumero;
  consulta.NumeroIniNFSe = "901";
  consulta.CNPJTomador = "33444555000166";
  a.nfse.ConsultarNFSeGenerico(consulta);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  // Counts every position where t occurs. The search restarts one character past each hit. For
  // example, two separate "&lt;tc:CpfCnpj&gt;" openings give 2.
  auto contar = [&corpo](const std::string& t) {
    int n = 0;
    for (std::size_t p = corpo.find(t); p != std::string::npos; p = corpo.find(t, p + 1)) ++n;
    return n;
  };
  // Exactly two openings means neither CNPJ was wrapped a second time.
  EXPECT_EQ(contar("&lt;tc:CpfCnpj&gt;"), 2) << corpo;
  // The taker's CNPJ directly follows its wrapper exactly once.
  EXPECT_EQ(contar("&lt;tc:CpfCnpj&gt;&lt;tc:Cnpj&gt;33444555000166"), 1) << corpo;
}

// 2.04 as ASP.NET answers, written from ISSNet's published schema (the
// ABRASF 2.04 file): the answer escaped, behind its own XML declaration, in
// "outputXML" of the operation's response in the service's namespace. The
// list, the service's messages and its answer that no note was found are
// read as the answer written as XML is.
TEST(DialetoISSNet, RespostaEscapadaEmOutputXML) {
  struct Caso {
    std::string arquivo;
    std::vector<std::string> notas;  // number, verification code, RPS, situation
    std::vector<std::string> mensagens;
  };
  // Three fixtures: a list with two notes, an error reply carrying an alert, and an empty result.
  // The empty result yields the service's own E205 plus the component's X203.
  const Caso casos[] = {
      {"escapada-servico-tomado.xml",
       {"2001|GYN2001|55/A|Construtora Alfa & Beta Ltda|Obra <Bloco A> & anexos",
        "2002|GYN2002|/|João da Silva|"},
       {}},
      {"escapada-erro.xml",
       {},
       {"Erros|E160|Consulente não autorizado & sem vínculo", "Erros|X203|Não foi retornado nenhuma NFSe.",
        "Alertas|L000|Consulta limitada a 50 notas"}},
      {"escapada-vazia.xml",
       {},
       {"Erros|E205|Nenhuma NFS-e encontrada para o período informado",
        "Erros|X203|Não foi retornado nenhuma NFSe."}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.arquivo);
    const std::string resposta = testsupport::ReadFileBytes(testsupport::Fixture("nfse/issnet/" + c.arquivo));
    // inicio points just past "<outputXML>". The length passed to substr runs from there up to the
    // closing tag, so escapada is only the escaped payload.
    const std::size_t inicio = resposta.find("<outputXML>") + std::string("<outputXML>").size();
    const std::string escapada = resposta.substr(inicio, resposta.find("</outputXML>") - inicio);
    // rfind with position 0 is a starts-with test: the payload must open with its own escaped
    // declaration.
    ASSERT_EQ(escapada.rfind("&lt;?xml version=\"1.0\" encoding=\"utf-8\"?&gt;", 0), 0u);
    // The unescaped payload must pass the public ABRASF 2.04 schema; an empty string means no
    // validation errors.
    EXPECT_EQ(testnfse::ErrosNoSchemaPublico(testnfse::Desescapado(escapada), testnfse::kSchemaABRASF204), "");

    // A fresh environment for each fixture, so notes and messages from an earlier case cannot add
    // up.
    testnfse::AmbienteDialeto a(kISSNet);
    a.Responder(c.arquivo);
    a.Consultar();
    const auto& r = a.Resposta();
    std::vector<std::string> notas, mensagens;
    for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i) {
      const TNFSe& n = a.nfse.NotasFiscais().Items(i).NFSe();
      // For example, the second note has neither RPS number nor series, so its RPS part is just
      // "/", and its OutrasInformacoes is empty.
      notas.push_back(n.Numero + "|" + n.CodigoVerificacao + "|" + n.IdentificacaoRps.Numero + "/" +
                      n.IdentificacaoRps.Serie + "|" + n.Prestador.RazaoSocial + "|" + n.OutrasInformacoes);
    }
    for (int i = 0; i < r.Erros.Count(); ++i)
      mensagens.push_back("Erros|" + r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao);
    for (int i = 0; i < r.Alertas.Count(); ++i)
      mensagens.push_back("Alertas|" + r.Alertas.Items(i).Codigo + "|" + r.Alertas.Items(i).Descricao);
    EXPECT_EQ(notas, c.notas);
    EXPECT_EQ(mensagens, c.mensagens);
    // Sucesso is expected only when no error or alert was read. The error fixture carries both
    // errors and an alert, so it expects false.
    EXPECT_EQ(r.Sucesso, c.mensagens.empty());
  }
}

// The 1.00 batch as the service gets it: the issuer's CNPJ inside
// "tc:CpfCnpj" is part of what was signed, so the signature holds.
TEST(DialetoISSNet100, LoteAssinadoComCpfCnpj) {
  testnfse::TCasoDialeto caso = kISSNet100;
  // The batch schema is added to this copy only, next to the consult schema of the 1.00 case.
  caso.OutrosSchemas.emplace_back("ISSNet/1.00/servico_enviar_lote_rps_envio.xsd",
                                  kVsd + "servico_enviar_lote_rps_envio.xsd");
  testnfse::AmbienteDialeto a(caso);
  // Turning off the lot consult that follows a send leaves a single recorded request, which the
  // assertion below relies on.
  a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
  a.servico.Responder("/ws", "http://www.issnetonline.com.br/webservice/nfd/RecepcionarLoteRps",
                      fakes::FakeNFSe::Soap11("<r/>"));
  testnfse::NotaDeEmissao(a.nfse);
  // Asynchronous batch mode sends RecepcionarLoteRps, the action the reply above was registered
  // for.
  a.nfse.Emitir("1", TmodoEnvio::meLoteAssincrono);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u) << a.nfse.WebService().Emite.Erros.Count();
  const std::string corpo = a.servico.Requisicoes()[0].body;
  const std::size_t inicio = corpo.find("<xml>");
  const std::size_t fim = corpo.find("</xml>");
  ASSERT_NE(inicio, std::string::npos) << corpo;
  ASSERT_NE(fim, std::string::npos) << corpo;
  // The 5 is the length of "<xml>". The substring is the escaped batch between the tags, which is
  // then unescaped.
  std::string lote = testnfse::Desescapado(corpo.substr(inicio + 5, fim - inicio - 5));
  // Drops everything up to and including "?>", so the text that is verified starts at the batch's
  // root element.
  lote = lote.substr(lote.find("?>") + 2);
  EXPECT_NE(lote.find("<tc:CpfCnpj><tc:Cnpj>11222333000181</tc:Cnpj></tc:CpfCnpj>"), std::string::npos) << lote;
  std::string erro;
  // The signature over "LoteRps" is checked against the text as it was sent, with the CpfCnpj
  // wrapper included.
  EXPECT_TRUE(a.nfse.SSL().VerificarAssinatura(lote, erro, "LoteRps")) << erro;
}

// A version the provider does not serve gives no provider.
TEST(DialetoISSNet, VersaoSemClasse) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  // Municipality 9999101 is mapped to ISSNet 2.02; the cases in this file use 1.00 and 2.04.
  testnfse::GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade\nUF=SP\nProvedor=ISSNet\nVersao=2.02\n");
  TVORuNFSe c;
  c.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  EXPECT_FALSE(c.Provider());
}

// 2.04: header and message as XML in "nfse:<op>", the answer as the body's
// element; the consults and the cancellation inside "Pedido", signed; a
// range of one number still carries its final number.
TEST(DialetoISSNet, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // Without a capture of a case: the 2.04 bindings add no schemas. resposta stays empty for every
  // operation except the substitution.
  auto ligacao = [](const std::string& op, std::vector<std::string> pedido, const std::string& resposta = {}) {
    pedido.insert(pedido.begin(), "<nfse:" + op + "><nfseCabecMsg><cabecalho versao=\"1.00\"");
    return TLigacaoOperacao{
        .Acao = "http://nfse.abrasf.org.br/" + op,
        .Envolver =
            [op, resposta](const std::string& r) {
              // Only the substitution renames its reply root, here to "SubstituirNfseResult";
              // every other reply passes through unchanged.
              const std::string a = resposta.empty() ? r : platform::ReplaceAll(r, "SubstituirNfseResposta", resposta);
              return "<" + op + "Response xmlns=\"http://nfse.abrasf.org.br\">" + a + "</" + op + "Response>";
            },
        .Trechos = std::move(pedido)};
  };
  // Fragments ending with this marker check that the message carries a signature.
  const std::string assinatura = "<Signature";
  testnfse::TestarOperacoes(
      kISSNet,
      testnfse::OperacoesLigadasABRASFv2({
          {TMetodo::tmRecepcionar, ligacao("RecepcionarLoteRps", {"<EnviarLoteRpsEnvio", "<Prestador>", assinatura})},
          {TMetodo::tmRecepcionarSincrono, ligacao("RecepcionarLoteRpsSincrono", {"<EnviarLoteRpsSincronoEnvio"})},
          {TMetodo::tmGerar, ligacao("GerarNfse", {"<GerarNfseEnvio"})},
          {TMetodo::tmConsultarLote,
           ligacao("ConsultarLoteRps",
                   {"<ConsultarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Prestador>"})},
          {TMetodo::tmConsultarNFSePorRps,
           ligacao("ConsultarNfsePorRps",
                   {"<ConsultarNfseRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Pedido><IdentificacaoRps>",
                    "</IdentificacaoRps><Prestador>", "</Prestador></Pedido>", assinatura})},
          {TMetodo::tmConsultarNFSePorFaixa,
           ligacao("ConsultarNfsePorFaixa",
                   {"<ConsultarNfseFaixaEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Pedido><Prestador>",
                    "<Faixa><NumeroNfseInicial>901</NumeroNfseInicial><NumeroNfseFinal>901</NumeroNfseFinal></Faixa>"
                    "<Pagina>1</Pagina></Pedido>",
                    assinatura})},
          {TMetodo::tmConsultarNFSeServicoPrestado,
           ligacao("ConsultarNfseServicoPrestado", {"<ConsultarNfseServicoPrestadoEnvio", "<Pedido><Prestador>",
                                                    "<NumeroNfse>901</NumeroNfse>", "</Pedido>", assinatura})},
          {TMetodo::tmCancelarNFSe,
           ligacao("CancelarNfse", {"<CancelarNfseEnvio", "<Pedido><InfPedidoCancelamento",
                                    "<CodigoMunicipio>9999101</CodigoMunicipio>", assinatura})},
          {TMetodo::tmSubstituirNFSe, ligacao("SubstituirNfse", {"<SubstituirNfseEnvio"}, "SubstituirNfseResult")},
      }));
}

// A cancellation in homologation names the municipality "5002704".
TEST(DialetoISSNet, CancelamentoEmHomologacao) {
  testnfse::AmbienteDialeto a(kISSNet);
  // The municipality code sent is checked in homologation. OutrasOperacoes, run in the default
  // environment, expects 9999101 instead.
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  // No consult follows the cancellation, so the cancellation is the only request recorded.
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11("<r/>"));
  TInfCancelamento inf;
  inf.NumeroNFSe = "901";
  inf.CodCancelamento = "1";
  a.nfse.CancelarNFSe(inf);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("<CodigoMunicipio>5002704</CodigoMunicipio>"), std::string::npos);
}

// The link consult: its checks, its one criterion, and its reply.
TEST(DialetoISSNet, ConsultaDoLink) {
  struct Caso {
    const char* nome;
    TInfConsultaLinkNFSe inf;
    std::string esperado;  // the criterion sent, or the row of a refusal
  };
  const platform::TDateTime hoje = platform::Date();
  int ano = 0, mes = 0, dia = 0;
  platform::DecodeDate(hoje, ano, mes, dia);
  // "yyyy-mm" of today. It builds the first day of the current month, while the final date is
  // today itself, not the month's end.
  const std::string mesAtual = platform::FormatDateTime("yyyy-mm", hoje);
  // "competência passada" spans the whole month of 10 Feb 2024, from 2024-02-01 to 2024-02-29,
  // since 2024 is a leap year. In the first case the NFS-e number wins over the RPS, so only
  // NumeroNfse is sent.
  const Caso casos[] = {
      {"número da NFS-e e do RPS",
       {.NumeroNFSe = "901", .NumeroRps = 1, .SerieRps = "A", .TipoRps = "1", .Pagina = 1},
       "<NumeroNfse>901</NumeroNfse>"},
      {"RPS",
       {.NumeroRps = 3, .SerieRps = "A", .TipoRps = "1", .Pagina = 2},
       "<IdentificacaoRps><Numero>3</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps><Pagina>2</Pagina>"},
      {"emissão",
       {.DtEmissao = platform::EncodeDate(2024, 2, 10), .Pagina = 1},
       "<PeriodoEmissao><DataInicial>2024-02-10</DataInicial><DataFinal>2024-02-10</DataFinal></PeriodoEmissao>"},
      {"competência passada",
       {.Competencia = platform::EncodeDate(2024, 2, 10), .Pagina = 1},
       "<PeriodoCompetencia><DataInicial>2024-02-01</DataInicial><DataFinal>2024-02-29</DataFinal></"
       "PeriodoCompetencia>"},
      {"competência do mês corrente",
       {.Competencia = hoje, .Pagina = 1},
       "<PeriodoCompetencia><DataInicial>" + mesAtual + "-01</DataInicial><DataFinal>" +
           platform::FormatDateTime("yyyy-mm-dd", hoje) + "</DataFinal></PeriodoCompetencia>"},
      {"sem critério", {.Pagina = 1}, "X108: Número da NFSe não informado."},
      {"RPS sem série", {.NumeroRps = 3, .TipoRps = "1", .Pagina = 1}, "X103: Série do Rps não informada."},
      {"RPS sem tipo", {.NumeroRps = 3, .SerieRps = "A", .Pagina = 1}, "X104: Tipo do Rps não informado."},
      {"sem página", {.NumeroNFSe = "901"}, "X132: Página de retorno da consulta não informada."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kISSNet);
    a.servico.Responder("/ws", "http://nfse.abrasf.org.br/ConsultarUrlNfse",
                        fakes::FakeNFSe::Soap11("<ConsultarUrlNfseResponse xmlns=\"http://nfse.abrasf.org.br\">"
                                                "<ConsultarUrlNfseResposta/></ConsultarUrlNfseResponse>"));
    a.nfse.ConsultarLinkNFSe(c.inf);
    const auto reqs = a.servico.Requisicoes();
    // An expected value starting with "X1" is a refusal row: no request may leave, and exactly
    // that one error is recorded.
    if (c.esperado.rfind("X1", 0) == 0) {
      EXPECT_TRUE(reqs.empty());
      EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().ConsultaLinkNFSe.Erros), std::vector<std::string>{c.esperado});
      continue;
    }
    ASSERT_EQ(reqs.size(), 1u);
    // The criterion must follow the issuer's block, built from the environment's emitter (CNPJ
    // 11222333000181, municipal registration 12345).
    EXPECT_NE(reqs[0].body.find("<ConsultarUrlNfseEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Pedido><Prestador>"
                                "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
                                "</InscricaoMunicipal></Prestador>" +
                                c.esperado),
              std::string::npos)
        << reqs[0].body;
    EXPECT_NE(reqs[0].body.find("<Signature"), std::string::npos);
  }
  // Clears the emitter's CNPJ or its municipal registration in turn. Each one missing gives its
  // own X130 or X129 row.
  for (const auto& [emitente, linha] : {std::pair{"cnpj", "X130: Emitente.CNPJ não informado."},
                                        std::pair{"im", "X129: Emitente.InscMun não informada."}}) {
    testnfse::AmbienteDialeto a(kISSNet);
    (std::string(emitente) == "cnpj" ? a.nfse.Configuracoes().Geral().Emitente.CNPJ
                                     : a.nfse.Configuracoes().Geral().Emitente.InscMun)
        .clear();
    // A complete criterion, so the only thing left to refuse is the cleared emitter field.
    a.nfse.ConsultarLinkNFSe({.NumeroNFSe = "901", .Pagina = 1});
    EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().ConsultaLinkNFSe.Erros), std::vector<std::string>{linha});
  }
}

// Wraps the given content in the link consult's response and reply elements, in the
// nfse.abrasf.org.br namespace.
std::string Links(const std::string& links) {
  return "<ConsultarUrlNfseResponse xmlns=\"http://nfse.abrasf.org.br\"><ConsultarUrlNfseResposta>" + links +
         "</ConsultarUrlNfseResposta></ConsultarUrlNfseResponse>";
}

// The links read: a summary per "Links" up to the first without an NFS-e;
// the response takes the first that has a link.
TEST(DialetoISSNet, RespostaDoLink) {
  // A null nfse omits IdentificacaoNfse. That produces the entry at which reading of the links
  // stops.
  auto link = [](const char* nfse, const char* rps, const char* url) {
    return std::string("<Links>") +
           (nfse ? std::string("<IdentificacaoNfse><Numero>") + nfse + "</Numero></IdentificacaoNfse>" : "") +
           "<IdentificacaoRps><Numero>" + rps + "</Numero><Serie>A</Serie></IdentificacaoRps><UrlVisualizacaoNfse>" +
           url + "</UrlVisualizacaoNfse></Links>";
  };
  // In "dois links" the first entry has an empty URL, so the link taken is the second one's, with
  // "&amp;" read back as "&". "primeiro sem NFS-e" stops reading at its first entry, giving no
  // summary, no link and no error.
  struct Caso {
    const char* nome;
    std::string resposta;
    int resumos;
    std::string link;
    std::vector<std::string> erros;
  } casos[] = {
      {"dois links",
       Links("<ListaLinks>" + link("901", "1", "") + link("902", "2", "https://nfse.test/v?n=902&amp;c=1") +
             link("903", "3", "https://nfse.test/v?n=903") + "</ListaLinks>"),
       3,
       "https://nfse.test/v?n=902&c=1",
       {}},
      {"primeiro sem NFS-e",
       Links("<ListaLinks>" + link(nullptr, "1", "https://x") + link("902", "2", "https://y") + "</ListaLinks>"),
       0,
       "",
       {}},
      {"lista sem links", Links("<ListaLinks/>"), 0, "", {"X203: Não foi retornado nenhuma NFSe."}},
      {"mensagens",
       Links("<ListaMensagemRetorno><MensagemRetorno><Codigo>E5</Codigo><Mensagem>Nota inexistente"
             "</Mensagem></MensagemRetorno></ListaMensagemRetorno>"),
       0,
       "",
       {"E5: Nota inexistente"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kISSNet);
    a.servico.Responder("/ws", "http://nfse.abrasf.org.br/ConsultarUrlNfse", fakes::FakeNFSe::Soap11(c.resposta));
    a.nfse.ConsultarLinkNFSe({.NumeroNFSe = "901", .Pagina = 1});
    const auto& r = a.nfse.WebService().ConsultaLinkNFSe;
    EXPECT_EQ(testnfse::Linhas(r.Erros), c.erros);
    EXPECT_EQ(r.Resumos.Count(), c.resumos);
    EXPECT_EQ(r.Link, c.link);
    // The note and RPS numbers come from the entry whose link was taken, here 902 and 2.
    if (!c.link.empty()) {
      EXPECT_EQ(r.NumeroNota, "902");
      EXPECT_EQ(r.NumeroRps, "2");
    }
  }
}

}  // namespace
}  // namespace nfse
