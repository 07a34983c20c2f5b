// Prescon through the component against the fake service: the program's
// consult of notes issued by period is the next-number request, which
// without the access token ends in "X125" with nothing sent (the other
// consults refused); every operation once (the SOAP string parameters with
// their JSON, the GET of a note by its verification code) with the
// service's return codes read through the provider's table; the access
// token and the password hidden in the saved files; the reader over a note
// with every element of its table.
#include "nfse/providers/proprios/Prescon.h"

#include <gtest/gtest.h>

#include "nfse/support/ProvedoresProprios.h"
#include "platform/Text.h"

namespace {

using namespace testnfse;
using fakes::FakeNFSe;

// The dialect descriptor for every test here: the fixture folder, the provider's name and version,
// and the class name the component is expected to create.
const TCasoDialeto kPrescon{.Pasta = "prescon", .Provedor = "Prescon", .Versao = "1.00",
                            .Classe = "TVORuNFSeProviderPrescon"};

TEST(DialetoPrescon, ConsultasDoProgramaRecusadas) {
  using enum testnfse::TConsultaPrograma;
  // Each program consult listed is expected to end in the code given, X125, when run in an
  // environment where no access token is set.
  testnfse::TestarConsultasRecusadas(kPrescon, {Periodo, PrestadoPorNumero, ServicoTomado, TomadoPorTomador}, "X125");
}

// The SOAP body of a reply: the operation's element with its "retorno".
fakes::Reply Retorno(const std::string& operacao, const std::string& retorno) {
  // Builds the reply the fake service sends back: a SOAP 1.1 body whose element is the operation's
  // name followed by "Response", holding the text in one string-typed "retorno".
  return FakeNFSe::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:prescon\"><retorno xsi:type=\"xsd:string\">" +
                          retorno + "</retorno></ns1:" + operacao + "Response>");
}

// The request's envelope around the operation's string parameters.
std::string Pedido(const std::string& operacao, const std::string& parametros) {
  // The expected request is compared as text, so it must match what the provider writes character
  // by character: these namespace declarations in this order, an empty header, and the encoding
  // style on the operation's element.
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Header/><soapenv:Body><" +
         operacao + " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" + parametros + "</" +
         operacao + "></soapenv:Body></soapenv:Envelope>";
}
std::string Parametro(const std::string& nome, const std::string& valor) {
  // The value is placed as is, so callers pass it already escaped, as the password "s&amp;nha"
  // below.
  return "<" + nome + " xsi:type=\"xsd:string\">" + valor + "</" + nome + ">";
}

// Sets the access token and turns on both save switches, so the check on the saved files has files
// to read.
void ComToken(AmbienteDialeto& a) {
  a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "TOKEN-SECRETO-1";
  a.nfse.Configuracoes().Geral().Salvar = true;
  a.nfse.Configuracoes().WebServices().Salvar = true;
}

// The access token is in no saved file.
void SemTokenSalvo(AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse&) {
  // The token must appear nowhere in the text of the saved files.
  EXPECT_EQ(TextoDosArquivos(a).find("TOKEN-SECRETO-1"), std::string::npos);
  // Without this check an empty save folder would let the search above pass with nothing looked
  // at.
  EXPECT_FALSE(ArquivosAbaixo(a.pastaSalvar).empty());
}

const nfse::TNFSeWebserviceResponse& ProximoNumero(nfse::TVORuNFSe& n) {
  // The program's consult by period is what the provider turns into the next-number request; the
  // dates do not appear in the expected body, only the token does.
  n.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  return n.WebService().ConsultaNFSe;
}

// The next-number request and the service's return codes.
TOperacaoDialeto ProximoNumeroCom(const std::string& nome, const std::string& retorno, std::vector<std::string> erros) {
  // Every case built here sends the same request with the token; the cases differ only in the
  // service's return text and the error rows expected from it.
  return {.Nome = nome,
          .Caminho = "/ws",
          .RespostaDe = ProximoNumero,
          .Preparar = ComToken,
          .RespostaHttp = Retorno("getNextInvoice", retorno),
          .MetodoHttp = "POST",
          .Alvo = "/ws",
          .TipoConteudo = "text/xml",
          .Corpo = Pedido("getNextInvoice", Parametro("strToken", "TOKEN-SECRETO-1")),
          .Erros = std::move(erros)};
}

TEST(DialetoPrescon, ProximoNumeroECodigosDoServico) {
  // An empty error list means the return "1533" must raise no error row.
  auto numero = ProximoNumeroCom("próximo número", "1533", {});
  // The next number comes back in NumeroNota alone: no note is loaded and no summary is made from
  // it.
  numero.Conferir = [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse& r) {
    EXPECT_EQ(r.NumeroNota, "1533");
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
    EXPECT_EQ(r.Resumos.Count(), 0);
    SemTokenSalvo(a, r);
  };
  // A reply without the operation's element ends in X213, the same row as a missing returned
  // value, rather than in a reading error.
  auto semElemento = ProximoNumeroCom("sem o elemento da operação", "", {"X213: Não foi retornado nenhum Token."});
  // The reply is replaced with one whose element belongs to another operation, so no
  // getNextInvoiceResponse is found.
  semElemento.RespostaHttp = FakeNFSe::Soap11("<ns1:outraResponse xmlns:ns1=\"urn:prescon\"/>");
  // The cases walk the forms of the return: a code from the provider's table, a text that begins
  // with its code and carries the note's number, a bare "Erro" that leaves an empty message, a
  // code outside the table and a 32-character text, both given the generic message, and a reply
  // that is not XML, which ends as a connection error.
  TestarOperacoes(
      kPrescon,
      {numero,
       ProximoNumeroCom("código da tabela", "S004", {"S004: Campo NomeTomador não encontrado no arquivo JSON"}),
       ProximoNumeroCom("sequência de notas", "NF15-numeração fora de ordem",
                        {"NF15-numeração fora de ordem: Erro na sequência das Notas Fiscais onde 15 é o número da NF. "
                         "Verificar com o responsável pela geração do  arquivo JSON se a numeração das notas fiscais "
                         "estão de forma sequencial."}),
       ProximoNumeroCom("ERRO sem texto", "Erro", {"Erro: "}),
       ProximoNumeroCom("código fora da tabela", "Z999",
                        {"Z999: Ocorreu um erro no provedor, sem retorno do motivo. Entre em contato com o provedor."}),
       ProximoNumeroCom(
           "32 caracteres fora do token", "0123456789abcdef0123456789abcdef",
           {"0123456789abcdef0123456789abcdef: Ocorreu um erro no provedor, sem retorno do motivo. Entre em "
            "contato com o provedor."}),
       semElemento,
       {.Nome = "resposta que não é XML",
        .Caminho = "/ws",
        .RespostaDe = ProximoNumero,
        .Preparar = ComToken,
        .RespostaHttp = fakes::Reply::Ok("Fatal error: <b>", "text/html"),
        .MetodoHttp = "POST",
        .Alvo = "/ws",
        .TipoConteudo = "text/xml",
        .Corpo = Pedido("getNextInvoice", Parametro("strToken", "TOKEN-SECRETO-1")),
        .Erros = {"X999: Erro de Conexão: *"}}});
}

TEST(DialetoPrescon, Operacoes) {
  // GerarToken posts the municipal registration and the password, and the returned token is kept
  // in the token response.
  const auto token = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
    n.GerarToken();
    return n.WebService().GerarToken;
  };
  const auto emissao = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
    // A synchronous issue with batch "1"; the note's number must already be set, since the case
    // with an empty number ends in X999 with no request sent.
    n.Emitir("1", nfse::TmodoEnvio::meLoteSincrono);
    return n.WebService().Emite;
  };
  // Returns a preparer per note number: it sets the token, adds a note written as JSON whose "a &
  // b" shows the escaping of the sent parameter, and turns off the consult after sending so only
  // the issue's request goes out.
  const auto comNota = [](const std::string& numero) {
    return [numero](AmbienteDialeto& a) {
      ComToken(a);
      // The number is written both inside the JSON and on the note, so an empty number leaves both
      // empty.
      NovaNota(a.nfse, R"({"NumeroNota":")" + numero + R"(","obs":"a & b"})").Numero = numero;
      a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    };
  };
  // The note's JSON travels as XML text inside the parameter, so its ampersand is sent as "&amp;"
  // while the JSON is otherwise unchanged.
  const std::string notaEnviada = Parametro("strJsonInvoice", R"({"NumeroNota":"1533","obs":"a &amp; b"})");
  // The cancellation with the consult after it asked for: the service has
  // no consult by number, so the cancellation stands alone, its success kept.
  const auto cancela = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
    n.Configuracoes().Geral().ConsultaAposCancelar = true;
    // The quotes in the reason show the JSON escaping of the cancellation request, where they are
    // expected as \".
    nfse::TInfCancelamento c = Cancelamento("1532", "Valor \"errado\"");
    n.CancelarNFSe(c);
    return n.WebService().CancelaNFSe;
  };
  const auto porCodigo = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
    // Only the verification code is given; the provider turns it into a GET on the service's path
    // with the code and "nome=xml" in the query, and no body.
    n.ConsultarNFSePorRps("", "", "", "PRC-55AA");
    return n.WebService().ConsultaNFSeporRps;
  };
  TestarOperacoes(
      ComRps<nfse::TVORuNFSeProviderPrescon>(kPrescon),
      {
          {.Nome = "token",
           .Caminho = "/ws",
           .RespostaDe = token,
           .Preparar =
               [](AmbienteDialeto& a) {
                 // The ampersand in the password checks that the parameter is sent escaped, as
                 // "s&amp;nha".
                 a.nfse.Configuracoes().Geral().Emitente.WSSenha = "s&nha";
                 // Only the web service save is on here, so the saved files are the token's
                 // request and reply.
                 a.nfse.Configuracoes().WebServices().Salvar = true;
               },
           .RespostaHttp = Retorno("getToken", "0123456789abcdef0123456789abcdef"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "text/xml",
           .Corpo =
               Pedido("getToken", Parametro("strInscricaoMunicipal", "12345") + Parametro("strSenha", "s&amp;nha")),
           .Conferir =
               [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse&) {
                 // The service's whole return text is kept as the token.
                 EXPECT_EQ(a.nfse.WebService().GerarToken.Token, "0123456789abcdef0123456789abcdef");
                 // Not even the token's first 16 characters appear in the saved files.
                 EXPECT_EQ(TextoDosArquivos(a).find("0123456789abcdef"), std::string::npos);
               }},
          {.Nome = "token sem senha",
           .RespostaDe = token,
           .Erros = {"X120: Emitente.WSSenha não informada."},
           .Pedidos = 0},
          {.Nome = "emissão",
           .Caminho = "/ws",
           .RespostaDe = emissao,
           .Preparar = comNota("1533"),
           .RespostaHttp = Retorno("setInvoice", "Sucesso Nota: 1533 cod.Autenticação: PRC-77BB gravada"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "text/xml",
           .Corpo = Pedido("setInvoice", notaEnviada + Parametro("strToken", "TOKEN-SECRETO-1")),
           .Conferir =
               [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse& r) {
                 // The number is taken from the text after "Nota: " and the verification code from
                 // after "Autenticação: "; the next case, with no blank after the number, leaves
                 // the number empty.
                 EXPECT_EQ(r.NumeroNota, "1533");
                 EXPECT_EQ(static_cast<const nfse::TNFSeEmiteResponse&>(r).CodigoVerificacao, "PRC-77BB");
                 // The token sent as a parameter of the issue must not be left in the saved files
                 // either.
                 SemTokenSalvo(a, r);
               }},
          {.Nome = "emissão: número sem branco depois",
           .Caminho = "/ws",
           .RespostaDe = emissao,
           .Preparar = comNota("1533"),
           .RespostaHttp = Retorno("setInvoice", "Sucesso Nota: 1533"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "text/xml",
           .Corpo = Pedido("setInvoice", notaEnviada + Parametro("strToken", "TOKEN-SECRETO-1")),
           .Conferir = [](AmbienteDialeto&,
                          const nfse::TNFSeWebserviceResponse& r) { EXPECT_TRUE(r.NumeroNota.empty()); }},
          {.Nome = "emissão sem número da nota",
           .RespostaDe = emissao,
           .Preparar = comNota(""),
           .Erros =
               {"X999: Número da NFSe não informado. Utilize o ConsultarNFSePorFaixa para receber o próximo número "
                "do provedor."},
           .Pedidos = 0},
          {.Nome = "cancelamento",
           .Caminho = "/ws",
           .RespostaDe = cancela,
           .Preparar = ComToken,
           .RespostaHttp = Retorno("setCancelNfeOnly", "Notas canceladas com sucesso"),
           .MetodoHttp = "POST",
           .Alvo = "/ws",
           .TipoConteudo = "text/xml",
           .Corpo =
               Pedido("setCancelNfeOnly",
                      Parametro("strJsonCancelInvoice",
                                R"([{"im":"12345","numeroNota":"1532","motivoCancelamento":"Valor \"errado\""}])") +
                          Parametro("strToken", "TOKEN-SECRETO-1")),
           .Conferir =
               [](AmbienteDialeto&, const nfse::TNFSeWebserviceResponse& r) {
                 // The cancellation's message is the service's whole return text.
                 EXPECT_EQ(static_cast<const nfse::TNFSeCancelaNFSeResponse&>(r).RetCancelamento.MsgCanc,
                           "Notas canceladas com sucesso");
               }},
          {.Nome = "cancelamento sem token",
           .RespostaDe = cancela,
           .Erros = {"X125: Emitente.WSChaveAutoriz não informada."},
           .Pedidos = 0},
          {.Nome = "nota pelo código de verificação",
           .Caminho = "/ws",
           .RespostaDe = porCodigo,
           .Preparar = ComToken,
           .RespostaHttp = RespostaFixture("nfse/prescon/nota.xml"),
           .MetodoHttp = "GET",
           .Alvo = "/ws?codigo=PRC-55AA&nome=xml",
           .TipoConteudo = "text/xml",
           .Conferir =
               [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse&) {
                 // The reply to the GET is a note, loaded into the component's list and saved as
                 // one file in the notes folder.
                 ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
                 EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "1532");
                 EXPECT_EQ(ArquivosAbaixo(a.pastaNFSe).size(), 1u);
               }},
          {.Nome = "nota pelo código: resposta que não é XML",
           .Caminho = "/ws",
           .RespostaDe = porCodigo,
           .Preparar = ComToken,
           .RespostaHttp = fakes::Reply::Ok("Nota não encontrada", "text/html"),
           .MetodoHttp = "GET",
           .Alvo = "/ws?codigo=PRC-55AA&nome=xml",
           .TipoConteudo = "text/xml",
           .Erros = {"X999: Erro de Conexão: *"}},
      });
}

TEST(DialetoPrescon, LeitorNotaComTodosOsCampos) {
  // The count is asserted, so nothing below runs on an empty list.
  AmbienteDialeto a(kPrescon);
  a.nfse.NotasFiscais().LoadFromString(FixtureNFSe("prescon/nota.xml"), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.tpXML, nfse::TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "1532");
  EXPECT_EQ(n.DataEmissao, platform::EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.Competencia, platform::EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.CodigoVerificacao, "PRC-55AA");
  // The note in this fixture is read as cancelled.
  EXPECT_EQ(n.SituacaoNfse, nfse::TStatusNFSe::snCancelado);
  const auto& p = n.Prestador;
  EXPECT_EQ(p.RazaoSocial + "|" + p.NomeFantasia, "Empresa Teste Ltda|Empresa Teste Ltda");
  EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj + "|" + p.IdentificacaoPrestador.InscricaoMunicipal,
            "11222333000181|12345");
  // The provider's phone is checked together with its address, joined with "|" so one failure
  // shows every field.
  EXPECT_EQ(p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Complemento + "|" + p.Endereco.Bairro +
                "|" + p.Endereco.xMunicipio + "|" + p.Endereco.UF + "|" + p.Endereco.CEP + "|" + p.Contato.Telefone,
            "Rua das Flores|100|Sala 2|Centro|Cidade Teste|SP|01001000|1133334444");
  const auto& t = n.Tomador;
  EXPECT_EQ(t.RazaoSocial + "|" + t.NomeFantasia, "Tomadora & Cia|Tomadora & Cia");
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoEstadual, "33444555000166|ISENTO");
  EXPECT_EQ(t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Complemento + "|" + t.Endereco.Bairro +
                "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" + t.Endereco.CEP + "|" + t.Contato.Email,
            "Avenida Central|2000|Bloco B|Jardim|São Paulo|SP|01002000|fiscal@tomadora.com.br");
  // The construction site: the provider's group again.
  const auto& o = n.ConstrucaoCivil.Endereco;
  EXPECT_EQ(o.Endereco + "|" + o.Numero + "|" + o.Complemento + "|" + o.Bairro + "|" + o.xMunicipio + "|" + o.UF +
                "|" + o.CEP + "|" + o.xPais,
            "Rua da Obra|100|Sala 2|Centro|Cidade da Obra|SP|01001000|Brasil");
  EXPECT_EQ(n.Servico.ItemListaServico, "17.01");
  // Only that the service's description is filled is checked, not its text.
  EXPECT_FALSE(n.Servico.xItemListaServico.empty());
  // The line break in the description is expected as CR LF.
  EXPECT_EQ(n.Servico.Discriminacao, "Consultoria\r\nMarço de 2024");
  const auto& v = n.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.Aliquota, 2.5);
  EXPECT_DOUBLE_EQ(v.ValorInss, 11);
  EXPECT_DOUBLE_EQ(v.ValorIr, 15);
  EXPECT_DOUBLE_EQ(v.ValorCsll, 10);
  EXPECT_DOUBLE_EQ(v.ValorCofins, 30);
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 72.5);
  // ISS is expected as not retained here, while the other dialect's fixture reads as retained.
  EXPECT_EQ(v.IssRetido, nfse::TnfseSituacaoTributaria::stNormal);
  EXPECT_EQ(n.OutrasInformacoes, "Pedido 44\r\nEntrega em março");
  EXPECT_DOUBLE_EQ(v.DescontoCondicionado, 5);
  EXPECT_DOUBLE_EQ(v.DescontoIncondicionado, 20);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 50);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 930);
  // 2.5 % of the 930 base gives 23.25.
  EXPECT_DOUBLE_EQ(v.ValorIss, 23.25);
  EXPECT_DOUBLE_EQ(v.ValorServicos, 975);  // the net value replaces the service's
  ASSERT_EQ(n.Servico.Deducao.Count(), 1);
  // One deduction is read, of the materials type, with 40 to deduct.
  EXPECT_EQ(n.Servico.Deducao.Items(0).TipoDeducao, nfse::TTipoDeducao::tdMateriais);
  EXPECT_DOUBLE_EQ(n.Servico.Deducao.Items(0).ValorDeduzir, 40);
}

// The rate as the service writes it: with a percent sign or without, its
// decimals after a point or a comma; a text that is no number reads 0.
TEST(DialetoPrescon, LeitorAliquotaComQualquerSeparador) {
  const std::string nota = FixtureNFSe("prescon/nota.xml");
  // Checked first because ReplaceAll changes nothing when the element is absent; every case would
  // then read the fixture's 2.5, and those expecting 2.5 would pass untried.
  ASSERT_NE(nota.find("<aliquota>2.5%</aliquota>"), std::string::npos);
  struct Caso {
    std::string escrita;
    double aliquota;
  };
  // The cases: point or comma, with or without the percent sign, blanks around the number, and a
  // word that is no number, which reads 0.
  for (const Caso& c : {Caso{"2.5%", 2.5}, Caso{"2,5%", 2.5}, Caso{"2,5", 2.5}, Caso{" 3.75 ", 3.75},
                        Caso{"isento", 0}}) {
    // Labels any failure inside the loop with the text that was tried.
    SCOPED_TRACE(c.escrita);
    // A new environment per case keeps the list at one note, so the count check and Items(0) see
    // only this case's note.
    AmbienteDialeto a(kPrescon);
    a.nfse.NotasFiscais().LoadFromString(
        platform::ReplaceAll(nota, "<aliquota>2.5%</aliquota>", "<aliquota>" + c.escrita + "</aliquota>"), false);
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_DOUBLE_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Servico.Valores.Aliquota, c.aliquota);
  }
}

// Without the header nothing is read, not even the groups.
TEST(DialetoPrescon, LeitorSemCabecalho) {
  AmbienteDialeto a(kPrescon);
  // The groups sit under the root without the header element, and one note is still made from the
  // document.
  a.nfse.NotasFiscais().LoadFromString(
      "<nfe><DadosPrestador><razaoSocial>X</razaoSocial></DadosPrestador></nfe>", false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_TRUE(a.nfse.NotasFiscais().Items(0).NFSe().Prestador.RazaoSocial.empty());
}

}  // namespace
