/*
 * Tests the DataSmart ABRASF 2.02 dialect through the shared harness. The descriptor kDataSmart
 * feeds the generic dialect and failure suites, and each specific test builds an AmbienteDialeto
 * from it or from a copy. Each test then programs the fake service's reply, calls a TVORuNFSe
 * operation and inspects WebService() results and the recorded requests. Replies are first put
 * inside the "return" element by Retorno and then into a SOAP 1.1 envelope. The tests cover the
 * program's period consult, the issue, the consult by RPS and the cancellation, escaped replies
 * with several notes or errors, and the error codes of incomplete cancellation replies in
 * homologation.
 */
#include "nfse/providers/abrasf2/DataSmart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {
namespace abrasf2_DataSmart_test {

// The operation element points to the element of the data, which also
// carries the caller's user, password and database. The consult by period
// is the range consult; there is no consult of services taken.
const testnfse::TCasoDialeto kDataSmart{
    .Pasta = "datasmart",
    .Provedor = "DataSmart",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderDataSmart202",
    .Acao = "http://ns.teste/datasmart/ConsultarNfseFaixa",
    .NameSpace = "<dat:ConsultarNfseFaixa><parameters href=\"#1\"/></dat:ConsultarNfseFaixa><nfse:ConsultarNfseFaixaEnvio "
                 "id=\"1\">",
    .SecaoExtra = "Params=AliasCidade:CIDADE_TESTE\nProNameSpace=http://ns.teste/datasmart/\n"
                  "HomNameSpace=http://ns.teste/datasmart/\n",
    .Consulta = testnfse::TConsultaDialeto::Faixa,
    .CertificadoCliente = false,
    .Preparar =
        [](TVORuNFSe& n) {
          // The spaces are kept on purpose: kUsuario expects "<Username> usuario </Username>", so
          // the provider must send the user untrimmed.
          n.Configuracoes().Geral().Emitente.WSUser = " usuario ";
          // The angle brackets must reach the request escaped, as "&lt;senha&gt;" in kUsuario.
          n.Configuracoes().Geral().Emitente.WSSenha = "<senha>";
        },
    .ServicoTomadoRecusado = true,
};

// The shared dialect and failure suites run against kDataSmart; the failure suite gets SempreX999
// set.
NFSE_TESTES_DIALETO(DataSmart, kDataSmart)
NFSE_TESTES_FALHAS(DataSmart, kDataSmart, {.SempreX999 = true})

// The program's consult of the notes issued in a period goes as the range
// consult: the client binds no consult of services provided.
TEST(DialetoDataSmart, ConsultaDoProgramaPorPeriodo) {
  // Only the period consult is checked, and its request must carry the descriptor's action,
  // ConsultarNfseFaixa.
  testnfse::TestarConsultasDoPrograma(kDataSmart, {{testnfse::TConsultaPrograma::Periodo, kDataSmart.Acao}});
}

// Every operation message must carry this credential fragment, built from the values set in
// Preparar: the user with its spaces, the password XML-escaped.
const std::string kUsuario = "<Username> usuario </Username><Password>&lt;senha&gt;</Password>";

// The replies under "return": notes, or the service's errors.
std::string Retorno(const std::string& conteudo) {
  // Every fake reply in this file passes through here before Soap11 wraps it, so the provider has
  // to look inside "return".
  return "<ns1:Resposta xmlns:ns1=\"http://ns.teste/datasmart/\"><return>" + conteudo + "</return></ns1:Resposta>";
}

// The direct issue, the consult by RPS (a cancelled note) and the
// cancellation through the service.
TEST(DataSmart, OutrasOperacoes) {
  // Appends a NfseCancelamento with its confirmation time after the note. The consult by RPS must
  // then report the note as cancelled, with DataCanc 2024-03-10, while keeping the issue date
  // 2024-03-05.
  const std::string cancelada = platform::ReplaceAll(
      testnfse::NotaAbrasf2(), "</Nfse>",
      "</Nfse><NfseCancelamento><Confirmacao><DataHora>2024-03-10T11:00:00</DataHora></Confirmacao></NfseCancelamento>");
  // A complete cancellation reply, down through RetCancelamento, NfseCancelamento and Confirmacao.
  // The Cpf inside it is expected back in IdentificacaoNfse.Cnpj.
  const std::string cancelamento =
      "<cancelarNfseResponse><CancelarNfseResposta><RetCancelamento><NfseCancelamento><Confirmacao><Pedido>"
      "<InfPedidoCancelamento><IdentificacaoNfse><Numero>101</Numero><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"
      "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio></IdentificacaoNfse>"
      "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido><DataHora>2024-03-10T11:00:00"
      "</DataHora></Confirmacao></NfseCancelamento></RetCancelamento></CancelarNfseResposta></cancelarNfseResponse>";
  // Expected request for one operation: the action is the namespace base plus the name. The first
  // fragment is the operation element pointing at href #1 and then the envio element with id 1 and
  // the escaped 2.02 header. The second is the tail: after nfseDadosMsg come the credentials and
  // Prefeitura, taken from AliasCidade in Params.
  auto op = [](TMetodo m, const std::string& nome, const std::string& envio) {
    return testnfse::TOperacaoDialeto{.Metodo = m,
                                      .Acao = "http://ns.teste/datasmart/" + nome,
                                      .Trechos = {"<dat:" + nome + "><parameters href=\"#1\"/></dat:" + nome + "><nfse:" +
                                                      envio + " id=\"1\"><nfseCabecMsg>&lt;cabecalho versao=\"2.02\"",
                                                  "</nfseDadosMsg>" + kUsuario + "<Prefeitura>CIDADE_TESTE</Prefeitura></nfse:" +
                                                      envio + "></soapenv:Body>"}};
  };
  // The order sets the indexes used below: 0 is the issue, 1 the consult by RPS, 2 the
  // cancellation.
  std::vector<testnfse::TOperacaoDialeto> ops{op(TMetodo::tmGerar, "GerarNfse", "GerarNfseEnvio"),
                                               op(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio"),
                                               op(TMetodo::tmCancelarNFSe, "CancelarNfse", "CancelarNfseEnvio")};
  ops[0].Resposta = testnfse::NotaAbrasf2();
  ops[0].Verificar = [](TVORuNFSe& n) {
    EXPECT_EQ(n.WebService().Emite.NumeroNota, "101");
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.WebService().Emite.Data), "2024-03-05");
    ASSERT_EQ(n.NotasFiscais().Count(), 1);
    EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "101");
  };
  ops[1].Resposta = cancelada;
  ops[1].Verificar = [](TVORuNFSe& n) {
    const auto& r = n.WebService().ConsultaNFSeporRps;
    EXPECT_EQ(r.NumeroNota, "101");
    EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", r.DataCanc), "2024-03-10");
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", r.Data), "2024-03-05");
  };
  ops[2].Resposta = cancelamento;
  ops[2].Verificar = [](TVORuNFSe& n) {
    const TRetCancelamento& r = n.WebService().CancelaNFSe.RetCancelamento;
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.DataHora), "2024-03-10 11:00");
    EXPECT_EQ(r.Pedido.IdentificacaoNfse.Cnpj, "12345678909");
    EXPECT_EQ(r.Pedido.IdentificacaoNfse.CodigoMunicipio, "9999101");
  };
  // The reply factory ignores the method: each operation's Resposta is wrapped in "return" and a
  // SOAP 1.1 envelope.
  testnfse::TestarOperacoes(kDataSmart, ops, [](TMetodo, const std::string& resposta) {
    return fakes::FakeNFSe::Soap11(Retorno(resposta));
  });
}

// The service escapes what "return" holds: several notes in a row are
// decoded together (three notes, three notes loaded and saved), and its
// error element beside a note gives its messages.
TEST(DataSmart, RetornoEscapadoComVariasNotas) {
  // The "&amp;" is escaped once more by Escapado, so after the provider decodes the reply the
  // message must read "Falhou & parou".
  const std::string erro =
      "<gerarNfseResponse><GerarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Falhou"
      " &amp; parou</Mensagem></MensagemRetorno></ListaMensagemRetorno></GerarNfseResposta></gerarNfseResponse>";
  struct Caso {
    std::string nome, conteudo;
    std::vector<std::string> notas, erros;
  };
  // Notes 101 to 103 of RPS 7 to 9.
  auto nota = [](const std::string& numero, const std::string& rps) {
    return platform::ReplaceAll(testnfse::NotaAbrasf2(numero), "<IdentificacaoRps><Numero>7<",
                                "<IdentificacaoRps><Numero>" + rps + "<");
  };
  const Caso casos[] = {
      {"três notas", nota("101", "7") + nota("102", "8") + nota("103", "9"),
       {"101", "102", "103"},
       {}},
      {"erro e nota", erro + testnfse::NotaAbrasf2("101"), {}, {"E1: Falhou & parou"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kDataSmart);
    // The content is escaped before it is wrapped, so the provider must unescape the text of
    // "return" before it parses the notes or the errors.
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(Retorno(testnfse::Escapado(c.conteudo))));
    // The range 101 to 103 matches the three notes; results land in ConsultaNFSe.
    a.nfse.ConsultarNFSePorFaixa("101", "103");
    const auto& r = a.nfse.WebService().ConsultaNFSe;
    std::vector<std::string> notas, erros;
    for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i) {
      notas.push_back(a.nfse.NotasFiscais().Items(i).NFSe().Numero);
      // Every loaded note must also have been saved, so its NomeArq must point at an existing
      // file.
      EXPECT_TRUE(std::filesystem::exists(a.nfse.NotasFiscais().Items(i).NomeArq));
    }
    // Errors are flattened to "Codigo: Descricao" so that they compare directly with c.erros.
    for (int i = 0; i < r.Erros.Count(); ++i) erros.push_back(r.Erros.Items(i).Codigo + ": " + r.Erros.Items(i).Descricao);
    EXPECT_EQ(notas, c.notas);
    EXPECT_EQ(erros, c.erros);
  }
}

// A reply with the error element gives its messages only, whatever else it
// holds; the cancellation's reply levels; the demonstration database in
// homologation.
TEST(DataSmart, ErrosEHomologacao) {
  const std::string erro =
      "<gerarNfseResponse><GerarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Falhou"
      "</Mensagem></MensagemRetorno></ListaMensagemRetorno></GerarNfseResposta></gerarNfseResponse>";
  struct Caso {
    std::string nome, retorno;
    std::vector<std::string> codigos;
  };
  // Each case drops one level of the cancellation reply. A reply with no cancelarNfseResponse
  // gives X209, an empty RetCancelamento gives X210, a NfseCancelamento without Confirmacao gives
  // X204, and a CancelarNfseResposta without RetCancelamento gives X999. The error with a note
  // gives only E1.
  for (const Caso& c : {Caso{"erro e nota", erro + testnfse::NotaAbrasf2(), {"E1"}},
                        Caso{"sem retorno", "<Outro/>", {"X209"}},
                        Caso{"sem NfseCancelamento", "<cancelarNfseResponse><CancelarNfseResposta><RetCancelamento/>"
                                                     "</CancelarNfseResposta></cancelarNfseResponse>", {"X210"}},
                        Caso{"sem Confirmacao", "<cancelarNfseResponse><CancelarNfseResposta><RetCancelamento>"
                                                "<NfseCancelamento/></RetCancelamento></CancelarNfseResposta>"
                                                "</cancelarNfseResponse>", {"X204"}},
                        Caso{"sem RetCancelamento", "<cancelarNfseResponse><CancelarNfseResposta/></cancelarNfseResponse>",
                             {"X999"}}}) {
    SCOPED_TRACE(c.nome);
    testnfse::TCasoDialeto caso = kDataSmart;
    // Replacing Preparar drops the user and password, so the request must carry empty Username and
    // Password.
    caso.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
    testnfse::AmbienteDialeto a(caso);
    // Without this, a consult would follow the cancellation and the single-request assertion below
    // would fail.
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(Retorno(c.retorno)));
    TInfCancelamento pedido;
    pedido.NumeroNFSe = "101";
    pedido.CodCancelamento = "1";
    a.nfse.CancelarNFSe(pedido);
    const auto& r = a.nfse.WebService().CancelaNFSe;
    std::vector<std::string> codigos;
    for (int i = 0; i < r.Erros.Count(); ++i) codigos.push_back(r.Erros.Items(i).Codigo);
    EXPECT_EQ(codigos, c.codigos);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    // In homologation, Prefeitura must hold BANCO_DEMONSTRACAO instead of the alias set in Params.
    EXPECT_NE(a.servico.Requisicoes()[0].body.find("<Username></Username><Password></Password><Prefeitura>"
                                                   "BANCO_DEMONSTRACAO</Prefeitura>"),
              std::string::npos);
  }
}

}  // namespace abrasf2_DataSmart_test
}  // namespace
}  // namespace nfse
