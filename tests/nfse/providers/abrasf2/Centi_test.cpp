/*
 * Tests the Centi dialect in two parts. In the first, kCenti drives the harness's shared tests and
 * the file's own ones: each builds an AmbienteDialeto, makes a fake service answer with XML from
 * Nota and Lista (or hooks OnTransmit), runs one operation and checks the component's result or
 * the request body. In the second, ComponenteEdeia picks the provider by municipality code, loads
 * note or RPS XML straight into NotasFiscais, and compares each parsed field as text.
 */
#include "nfse/providers/abrasf2/Centi.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace nfse {
namespace {
namespace abrasf2_Centi_test {

// ABRASF 2.02 messages posted as a JSON object with the web-service user and
// password; the reply is the answer in XML. Of the consults, only the one
// by RPS is bound.
const testnfse::TCasoDialeto kCenti{
    .Pasta = "centi",
    .Provedor = "Centi",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderCenti202",
    .Acao = "",
    .NameSpace = "{\"xml\": \"<ConsultarNfseRpsEnvio xmlns=\\\"http://www.centi.com.br/files/nfse.xsd\\\">",
    .SchemaNameSpace = "http://www.centi.com.br/files/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::PorRps,
    .Preparar =
        [](TVORuNFSe& n) {
          // The blanks around the user are deliberate: EmissaoECancelamento expects "usuario" with
          // no blanks in the JSON, so the value is trimmed before it is sent.
          n.Configuracoes().Geral().Emitente.WSUser = " usuario ";
          n.Configuracoes().Geral().Emitente.WSSenha = "senha";
        },
    .ServicoTomadoRecusado = true,
    .FalhaSoapComoResposta = true,
};

NFSE_TESTES_DIALETO(Centi, kCenti)
NFSE_TESTES_FALHAS(Centi, kCenti, {.SempreX999 = true})

std::string Nota(const std::string& numero, const std::string& rps, const std::string& status = "1") {
  // Builds one CompNfse whose verification code is "CV" plus its number, with a fixed issue date.
  // For example, Nota("502", "8") yields Numero 502 and CodigoVerificacao CV502. Status defaults
  // to "1"; the cancellation tests pass "2" or "3".
  return "<CompNfse><Nfse><InfNfse><Numero>" + numero + "</Numero><CodigoVerificacao>CV" + numero +
         "</CodigoVerificacao><DataEmissao>2024-03-05T09:30:00</DataEmissao><IdentificacaoRps>" + rps +
         "</IdentificacaoRps><Status>" + status + "</Status></InfNfse></Nfse></CompNfse>";
}
// Wraps the notes in a root named raiz, in the service's namespace, around a ListaNfse. An empty
// notas gives an empty list, which is how the "sem nota" cases are built.
std::string Lista(const std::string& raiz, const std::string& notas) {
  return "<" + raiz + " xmlns=\"http://www.centi.com.br/files/nfse.xsd\"><ListaNfse>" + notas + "</ListaNfse></" + raiz + ">";
}

// The direct issue (two notes read, the second one's number left in the
// response) and the cancellation ("Status" 3 confirms it) through the
// service; the JSON carries the signed message.
TEST(Centi, EmissaoECancelamento) {
  // The empty path means the answer is not nested in any element: the fake service's reply body is
  // the Lista XML itself.
  const testnfse::TEmbrulhoResposta corpo = testnfse::EmbrulhoResposta({}, testnfse::TFormaResposta::Xml, false);
  // Trechos are fragments the request body must contain. For the issue they are the JSON opening
  // with the escaped namespace, the signature's end, and the trailing user and password, with the
  // user already trimmed of its blanks.
  testnfse::TestarOperacoes(
      kCenti,
      {{.Metodo = TMetodo::tmGerar,
        .Acao = "",
        .Trechos = {"{\"xml\": \"<GerarNfseEnvio xmlns=\\\"http://www.centi.com.br/files/nfse.xsd\\\"><Rps>", "</Signature>",
                    "\", \"usuario\": \"usuario\", \"senha\": \"senha\"}"},
        .Resposta = Lista("GerarNfseResposta", Nota("501", "7") + Nota("502", "8")),
        .Verificar =
            [](TVORuNFSe& n) {
              // Both notes are loaded into NotasFiscais in reply order, but the response keeps
              // only the last one read. So the number is 502, not 501, and the code is CV502.
              EXPECT_EQ(n.WebService().Emite.NumeroNota, "502");
              EXPECT_EQ(n.WebService().Emite.CodigoVerificacao, "CV502");
              ASSERT_EQ(n.NotasFiscais().Count(), 2);
              EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "501");
              EXPECT_EQ(n.NotasFiscais().Items(1).NFSe().Numero, "502");
            }},
       {.Metodo = TMetodo::tmCancelarNFSe,
        .Acao = "",
        .Trechos = {"<CancelarNfseEnvio xmlns=\\\"http://www.centi.com.br/files/nfse.xsd\\\"><Pedido>"
                    "<InfPedidoCancelamento><IdentificacaoNfse><Numero>101</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj>"
                    "</CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio>"
                    "<CodigoVerificacao>CV101</CodigoVerificacao><DescricaoCancelamento>Erro</DescricaoCancelamento>"
                    "<Id>K101</Id></IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento>"
                    "</InfPedidoCancelamento>",
                    "</Signature></Pedido></CancelarNfseEnvio>"},
        .Resposta = Lista("CancelarNfseResposta", Nota("101", "7", "3")),
        .Verificar = [](TVORuNFSe&) {}}},
      corpo);
}

// The cancellation's confirmation: "Status" 3 only; a note without
// "InfNfse" says nothing.
TEST(Centi, ConfirmacaoDoCancelamento) {
  struct Caso {
    std::string nome, notas;
    std::vector<std::string> codigos;
  };
  // The four cases: status 2 gives X204, status 3 gives no error, a CompNfse whose Nfse is empty
  // gives no error, and an empty list gives X203.
  for (const Caso& c : {Caso{"status 2", Nota("101", "7", "2"), {"X204"}}, Caso{"status 3", Nota("101", "7", "3"), {}},
                        Caso{"sem InfNfse", "<CompNfse><Nfse/></CompNfse>", {}}, Caso{"sem nota", "", {"X203"}}}) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kCenti);
    // The consult after cancelling is switched off, so the error codes checked come from the
    // cancellation reply alone.
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    a.servico.Responder("/ws", "", fakes::Reply::Ok(Lista("CancelarNfseResposta", c.notas), "text/xml"));
    TInfCancelamento pedido;
    pedido.NumeroNFSe = "101";
    pedido.CodCancelamento = "1";
    pedido.CodVerificacao = "CV101";
    a.nfse.CancelarNFSe(pedido);
    const auto& r = a.nfse.WebService().CancelaNFSe;
    std::vector<std::string> codigos;
    // The codes are gathered into a vector so that one comparison checks their count and order; an
    // empty expected vector asserts that there is no error.
    for (int i = 0; i < r.Erros.Count(); ++i) codigos.push_back(r.Erros.Items(i).Codigo);
    EXPECT_EQ(codigos, c.codigos);
  }
}

// The consult by RPS: a cancelled note, a cancellation without its
// confirmation (the note read all the same), a reply without notes.
TEST(Centi, ConsultaPorRps) {
  struct Caso {
    std::string nome, notas, situacao, erro;
  };
  const std::string nota = Nota("101", "7");
  const std::string cancelada = "<NfseCancelamento><Confirmacao><DataHora>2024-03-10T11:00:00</DataHora></Confirmacao>"
                                "</NfseCancelamento></CompNfse>";
  // The first case inserts an NfseCancelamento with a confirmation time before the closing
  // CompNfse, which yields "Nota Cancelada". The second inserts an empty NfseCancelamento, which
  // leaves DescSituacao empty while the note is still read.
  for (const Caso& c : {Caso{"cancelada", platform::ReplaceAll(nota, "</CompNfse>", cancelada), "Nota Cancelada", ""},
                        Caso{"sem confirmação", platform::ReplaceAll(nota, "</CompNfse>", "<NfseCancelamento/></CompNfse>"),
                             "", ""},
                        Caso{"sem nota", "", "", "X203"}}) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kCenti);
    a.servico.Responder("/ws", "", fakes::Reply::Ok(Lista("ConsultarNfseRpsResposta", c.notas), "text/xml"));
    a.nfse.ConsultarNFSePorRps("7", "A", "1");
    const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
    EXPECT_EQ(r.DescSituacao, c.situacao);
    // When an error is expected, only its code and the situation are checked; continue skips the
    // success fields, which an empty list does not fill.
    if (!c.erro.empty()) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0).Codigo, c.erro);
      continue;
    }
    EXPECT_TRUE(r.Sucesso);
    EXPECT_EQ(r.NumeroNota, "101");
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);
  }
}

// The JSON: a quote of the message preceded by a backslash, line breaks
// dropped; a user of blanks only refused before sending; the consult by
// period refused by the client.
TEST(Centi, EnvelopeJsonERecusas) {
  testnfse::AmbienteDialeto a(kCenti);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  // The RPS number carries CR LF, two quotes and a backslash. As checked below, the line break is
  // dropped, each quote becomes &quot; inside the message, and the single backslash is doubled for
  // the JSON.
  a.nfse.ConsultarNFSePorRps("7\r\n\"8\"\\", "A", "1");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("<Numero>7&quot;8&quot;\\\\</Numero>"), std::string::npos) << corpo;
  EXPECT_EQ(corpo.find('\n'), std::string::npos);

  // The consult by period is refused on the client side; the request count checked at the end is
  // still 1, from the first consult.
  a.nfse.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");

  // A user of blanks only counts as missing after trimming. The refusal comes before transmission,
  // so the request count stays at 1.
  a.nfse.Configuracoes().Geral().Emitente.WSUser = "   ";
  a.nfse.ConsultarNFSePorRps("7", "A", "1");
  const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: O provedor Centi necessita que a propriedade: Configuracoes.Geral.Emitente.WSUser seja "
            "informada.");
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
}

// The action (seen only by a transmit hook) is the table's "SoapAction" of
// the environment and the operation, ending in "Homologacao" in homologation;
// without that value it is the operation alone (it never reaches the wire).
TEST(Centi, AcaoEmHomologacao) {
  // The copy keeps every field of kCenti and adds the homologation SoapAction to the table
  // section. The new Preparar first calls the original so that the user and password are still
  // set, then switches the environment.
  testnfse::TCasoDialeto c = kCenti;
  c.SecaoExtra = "HomSoapAction=http://ns.teste/centi/\n";
  c.Preparar = [](TVORuNFSe& n) {
    kCenti.Preparar(n);
    n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  };
  testnfse::AmbienteDialeto a(c);
  std::string acao;
  // OnTransmit takes the place of the transport: it records the action and supplies the reply and
  // HTTP 200 itself. The expected action is the section's value, then the operation, then
  // "Homologacao".
  a.nfse.OnTransmit = [&](const std::string&, const std::string&, const std::string& soapAction, const std::string&,
                          std::string& resposta, int32_t& http, int32_t&) {
    acao = soapAction;
    resposta = Lista("ConsultarNfseRpsResposta", Nota("101", "7"));
    http = 200;
  };
  a.nfse.ConsultarNFSePorRps("7", "A", "1");
  EXPECT_EQ(acao, "http://ns.teste/centi/ConsultarNfseRpsHomologacao");
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSeporRps.NumeroNota, "101");
}

// The codes of yes/no and of the tax situation.
TEST(Centi, Codigos) {
  testnfse::AmbienteDialeto a(kCenti);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  bool ok = false;
  // "s" reads as yes and "" as no, both with ok true. An unknown text such as "1" falls back to
  // yes with ok cleared.
  EXPECT_EQ(p.StrToSimNao(ok, "s"), TnfseSimNao::snSim);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToSimNao(ok, ""), TnfseSimNao::snNao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToSimNao(ok, "1"), TnfseSimNao::snSim);
  EXPECT_FALSE(ok);
  // Reading maps "0" to normal and "2" to substitution; "9" falls back to normal with ok false.
  // Writing maps retention to "1", normal to "2" and substitution to an empty string, and the
  // description of normal is "0 - Não".
  EXPECT_EQ(p.StrToSituacaoTributaria(ok, "0"), TnfseSituacaoTributaria::stNormal);
  EXPECT_EQ(p.StrToSituacaoTributaria(ok, "2"), TnfseSituacaoTributaria::stSubstituicao);
  EXPECT_EQ(p.StrToSituacaoTributaria(ok, "9"), TnfseSituacaoTributaria::stNormal);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.SituacaoTributariaToStr(TnfseSituacaoTributaria::stRetencao), "1");
  EXPECT_EQ(p.SituacaoTributariaToStr(TnfseSituacaoTributaria::stNormal), "2");
  EXPECT_EQ(p.SituacaoTributariaToStr(TnfseSituacaoTributaria::stSubstituicao), "");
  EXPECT_EQ(p.SituacaoTributariaDescricao(TnfseSituacaoTributaria::stNormal), "0 - Não");
}

// ---- Reader ------------------------------------------------------------------------------------------

std::string Num(double v) {
  // Values are compared as text with two decimals, so 2.5 becomes "2.50" and no floating-point
  // equality is needed.
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}
// Formats to the minute, so a reading of "2024-03-05T09:30:00" compares as "2024-03-05 09:30".
std::string Data(platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); }

// A note with every element the reader reads, field by field: the values
// of "ValoresNfse" first, the declaration's filling what is still zero; the
// group of "InfNfse" winning over the declaration's.
// Edéia (GO) is served by this provider in the embedded municipality table,
// which also names the municipalities of the addresses.
struct ComponenteEdeia {
  // Providers must be registered before the municipality code is set, so that code 5207402
  // resolves through the table to the Centi class, as the first reader test asserts.
  ComponenteEdeia() {
    RegistrarProvedoresNFSe();
    nfse.Configuracoes().Geral().SetCodigoMunicipio(5207402);
  }
  // Clearing first makes Items(0) the note just loaded. The returned reference points into the
  // collection, so it is only valid until the next Ler on the same object.
  const TNFSe& Ler(const std::string& xml) {
    nfse.NotasFiscais().Clear();
    nfse.NotasFiscais().LoadFromString(xml, false);
    return nfse.NotasFiscais().Items(0).NFSe();
  }
  // Members are built in declaration order, so the scoped application home exists before the
  // component is constructed.
  testsupport::ScopedAppHome home;
  TVORuNFSe nfse;
};

TEST(LeitorCenti, NotaCompletaCampoACampo) {
  ComponenteEdeia c;
  ASSERT_TRUE(c.nfse.Provider());
  EXPECT_EQ(c.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderCenti202");
  // The fixture is read as raw bytes, so accented text and CR LF line endings reach the reader
  // unchanged.
  const TNFSe& n = c.Ler(testsupport::ReadFileBytes(testsupport::Fixture("nfse/centi/nota-completa.xml")));
  const TValores& v = n.Servico.Valores;
  const TDadosServico& s = n.Servico;
  // Each pair holds the value read and the expected text, so one loop can report the failing field
  // by index. Enum checks become "1" or "0" through to_string of a bool. Federal retentions 171.50
  // are the sum of IR 15, INSS 110, PIS 6.50, COFINS 30 and CSLL 10, and the total 1985.00 equals
  // services 2000.00 less the 5.00 and 10.00 discounts.
  const std::vector<std::pair<std::string, std::string>> lidos{
      {n.infNFSe.ID, "nfse501"},
      {n.Numero, "501"},
      {n.CodigoVerificacao, "CT-501-X"},
      {Data(n.DataEmissao), "2024-03-05 09:30"},
      {n.NfseSubstituida, "480"},
      {n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie, "55/UN"},
      {std::to_string(n.IdentificacaoRps.Tipo == TTipoRPS::trRPS), "1"},
      {std::to_string(n.OptanteSimplesNacional == TnfseSimNao::snSim), "1"},
      {n.OutrasInformacoes, "Obra <Bloco A>\r\nVer contrato"},
      {std::to_string(n.StatusRps == TStatusRPS::srNormal), "1"},
      {n.InformacoesComplementares, "Complemento\r\nlinha dois"},
      {std::to_string(v.IssRetido == TnfseSituacaoTributaria::stRetencao), "1"},
      {Num(n.ValoresNfse.BaseCalculo) + " " + Num(n.ValoresNfse.Aliquota) + " " + Num(n.ValoresNfse.ValorIss) + " " +
           Num(n.ValoresNfse.ValorLiquidoNfse),
       "1000.00 2.50 25.00 900.00"},
      {Num(v.AliquotaIr) + " " + Num(v.AliquotaInss) + " " + Num(v.AliquotaPis) + " " + Num(v.AliquotaCofins) + " " +
           Num(v.AliquotaCsll),
       "1.50 11.00 0.65 3.00 1.00"},
      {Num(v.ValorIr) + " " + Num(v.ValorInss) + " " + Num(v.ValorPis) + " " + Num(v.ValorCofins) + " " + Num(v.ValorCsll),
       "15.00 110.00 6.50 30.00 10.00"},
      {std::to_string(v.RetidoPis == TnfseSimNao::snSim) + std::to_string(v.RetidoCofins == TnfseSimNao::snSim) +
           std::to_string(v.RetidoInss == TnfseSimNao::snSim) + std::to_string(v.RetidoIr == TnfseSimNao::snSim) +
           std::to_string(v.RetidoCsll == TnfseSimNao::snSim),
       "10110"},
      {Num(v.ValorServicos) + " " + Num(v.ValorDeducoes) + " " + Num(v.BaseCalculo) + " " + Num(v.Aliquota) + " " +
           Num(v.ValorIss),
       "2000.00 12.34 1000.00 2.50 25.00"},
      {Num(v.RetencoesFederais) + " " + Num(v.OutrasRetencoes) + " " + Num(v.ValorIssRetido), "171.50 4.00 25.00"},
      {Num(v.DescontoCondicionado) + " " + Num(v.DescontoIncondicionado), "5.00 10.00"},
      // the note's net value, not the 1784.50 computed from its other values
      {Num(v.ValorLiquidoNfse) + " " + Num(v.ValorTotalNotaFiscal), "900.00 1985.00"},
      {Data(n.DataEmissaoRps), "2024-03-04 00:00"},
      {Data(n.Competencia), "2024-03-01 00:00"},
      {n.RpsSubstituido.Numero + "/" + n.RpsSubstituido.Serie, "50/UN"},
      {std::to_string(s.ResponsavelRetencao == TnfseResponsavelRetencao::rtTomador), "1"},
      {s.ItemListaServico, "14.01"},
      {std::to_string(!s.xItemListaServico.empty()), "1"},
      {s.CodigoCnae + " " + s.CodigoTributacaoMunicipio, "4520001 140101"},
      {s.Discriminacao, "Troca de óleo\r\nAlinhamento"},
      {s.CodigoMunicipio + " " + std::to_string(s.CodigoPais) + " " + std::to_string(s.MunicipioIncidencia),
       "5207402 1058 5207402"},
      {std::to_string(s.ExigibilidadeISS == TnfseExigibilidadeISS::exiExigivel), "1"},
      {s.NumeroProcesso, "PR-9"},
      {n.Prestador.IdentificacaoPrestador.CpfCnpj + " " + n.Prestador.IdentificacaoPrestador.InscricaoMunicipal,
       "99888777000166 7788"},
      {n.Prestador.RazaoSocial, "Auto Centro & Cia"},
      {n.Prestador.Endereco.Endereco + "|" + n.Prestador.Endereco.Numero + "|" + n.Prestador.Endereco.Complemento + "|" +
           n.Prestador.Endereco.Bairro + "|" + n.Prestador.Endereco.CodigoMunicipio + "|" + n.Prestador.Endereco.UF + "|" +
           std::to_string(n.Prestador.Endereco.CodigoPais) + "|" + n.Prestador.Endereco.CEP,
       "Rua Goiás|15|Sala 2|Centro|5207402|GO|1058|75940000"},
      {n.Prestador.Endereco.xMunicipio, "Edéia"},
      {n.Prestador.Contato.Telefone + " " + n.Prestador.Contato.Email, "6433330000 contato@autocentro.com.br"},
      {n.Tomador.RazaoSocial, "Empresa Teste Ltda"},
      {n.Tomador.IdentificacaoTomador.CpfCnpj + " " + n.Tomador.IdentificacaoTomador.InscricaoMunicipal + " " +
           n.Tomador.IdentificacaoTomador.InscricaoEstadual,
       "11222333000181 12345 ISENTO"},
      {n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.Numero + "|" + n.Tomador.Endereco.Complemento + "|" +
           n.Tomador.Endereco.Bairro + "|" + n.Tomador.Endereco.CodigoMunicipio + "|" + n.Tomador.Endereco.UF + "|" +
           n.Tomador.Endereco.CEP,
       "Av. Brasil|2000|Galpão|Vila Nova|3550308|SP|01000000"},
      {n.Tomador.Contato.Telefone + " " + n.Tomador.Contato.Email, "1133334444 fiscal@teste.com.br"},
      {n.Intermediario.RazaoSocial + " " + n.Intermediario.Identificacao.CpfCnpj + " " +
           n.Intermediario.Identificacao.InscricaoMunicipal,
       "Intermediadora SA 12345678909 999"},
      {n.ConstrucaoCivil.CodigoObra + " " + n.ConstrucaoCivil.Art, "OB-1 ART-1"},
      {std::to_string(n.RegimeEspecialTributacao == TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP), "1"},
      {std::to_string(n.IncentivadorCultural == TnfseSimNao::snNao), "1"},
      {std::to_string(n.tpXML == TtpXML::txmlNFSe), "1"},
  };
  // EXPECT rather than ASSERT, so every mismatched field is reported in one run.
  for (std::size_t i = 0; i < lidos.size(); ++i) EXPECT_EQ(lidos[i].first, lidos[i].second) << "campo " << i;
}

// The values of "ValoresNfse" alone: the net value as services value; a
// declaration whose service has no values recomputes the net value; an RPS
// read through its declaration under the root; "Status" 2 of the RPS
// cancels; no "ResponsavelRetencao" gives none.
TEST(LeitorCenti, ValoresDerivadosERps) {
  ComponenteEdeia c;
  const TNFSe& n = c.Ler(
      "<CompNfse><Nfse><InfNfse><Numero>1</Numero><IssRetido>0</IssRetido><ValoresNfse><ValorIss>5.00</ValorIss>"
      "<ValorLiquidoNfse>100.00</ValorLiquidoNfse></ValoresNfse><DeclaracaoPrestacaoServico>"
      "<InfDeclaracaoPrestacaoServico><Servico><ItemListaServico>0701</ItemListaServico></Servico>"
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>");
  // Only ValorLiquidoNfse 100.00 is given, and it reappears as the services value and the total.
  // ISS retained is 0.00 because IssRetido 0 is the normal code, even though ValorIss is 5.00.
  EXPECT_EQ(Num(n.Servico.Valores.ValorServicos), "100.00");
  EXPECT_EQ(Num(n.Servico.Valores.ValorTotalNotaFiscal), "100.00");
  EXPECT_EQ(Num(n.Servico.Valores.ValorLiquidoNfse), "100.00");
  EXPECT_EQ(Num(n.Servico.Valores.ValorIssRetido), "0.00");
  EXPECT_EQ(n.Servico.ResponsavelRetencao, TnfseResponsavelRetencao::rtNenhum);

  // The XML text "&amp;amp;" parses to "&amp;", and the expected "Tomador & Filho" shows the
  // reader decodes it once more.
  const TNFSe& rps = c.Ler(
      "<Rps><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>9</Numero><Serie>B</Serie></IdentificacaoRps>"
      "<Status>2</Status></Rps><Tomador><RazaoSocial>Tomador &amp;amp; Filho</RazaoSocial></Tomador>"
      "</InfDeclaracaoPrestacaoServico></Rps>");
  EXPECT_EQ(rps.tpXML, TtpXML::txmlRPS);
  EXPECT_EQ(rps.IdentificacaoRps.Numero, "9");
  EXPECT_EQ(rps.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(rps.Tomador.RazaoSocial, "Tomador & Filho");
}

}  // namespace abrasf2_Centi_test
}  // namespace
}  // namespace nfse
