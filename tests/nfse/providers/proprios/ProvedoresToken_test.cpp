// The two REST providers that authenticate with a token of the component's
// token response, SigISSWeb (a login whose reply names a bearer line) and
// eISS (a token asked with the access key), through the component against
// the fake service: the program's consults refused, the token flow (asked,
// carried, refused when it expired), every operation once (verb, path,
// content type, body) with the forms of their replies, and SigISSWeb's
// reader over a note and an RPS with every element of its table.
#include <gtest/gtest.h>

#include "nfse/providers/proprios/SigISSWeb.h"
#include "nfse/providers/proprios/eISS.h"
#include "nfse/support/ProvedoresProprios.h"
#include "platform/Base64.h"

namespace {

using namespace testnfse;
using fakes::FakeNFSe;

// Every SigISSWeb test starts from this case. It names the fixture folder, the provider, version
// 1.00 and the provider class, and it turns the client certificate off.
const TCasoDialeto kSigISSWeb{.Pasta = "sigissweb", .Provedor = "SigISSWeb", .Versao = "1.00",
                              .Classe = "TVORuNFSeProviderSigISSWeb", .CertificadoCliente = false};
// The eISS case has the same shape as the SigISSWeb case. A test that needs a different creator
// copies it, as ConfiguracaoNaTabela does, and never changes the shared constant.
const TCasoDialeto keISS{.Pasta = "eiss", .Provedor = "eISS", .Versao = "1.00",
                         .Classe = "TVORuNFSeProvidereISS", .CertificadoCliente = false};

// The shared helper needs only the case, so each provider gets the refused-consult check in one
// line.
TEST(DialetoSigISSWeb, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kSigISSWeb); }
TEST(DialetoeISS, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(keISS); }

// Triggers the token request and returns the GerarToken response the component filled. The
// reference points into n's WebService, so it stays valid only as long as that component. Tables
// of operations can then read every reply through the same signature.
const nfse::TNFSeWebserviceResponse& Token(nfse::TVORuNFSe& n) {
  n.GerarToken();
  return n.WebService().GerarToken;
}
// Issues RPS "1" in unitary mode and hands back the Emite response, which the "emissão" rows cast
// to TNFSeEmiteResponse for the verification code.
const nfse::TNFSeWebserviceResponse& EmitirRps(nfse::TVORuNFSe& n) {
  n.Emitir("1", nfse::TmodoEnvio::meUnitario);
  return n.WebService().Emite;
}
// The batch with the consult after it asked for: the service has no consult
// of a batch, so the batch stands alone, its success kept.
const nfse::TNFSeWebserviceResponse& EmitirLote(nfse::TVORuNFSe& n) {
  // The flag is set on n's own configuration before Emitir, so it stays on for any later call in
  // the same environment.
  n.Configuracoes().Geral().ConsultaLoteAposEnvio = true;
  n.Emitir("1", nfse::TmodoEnvio::meLoteAssincrono);
  return n.WebService().Emite;
}

// ---- SigISSWeb ---------------------------------------------------------------------------------------

const std::string kNotaSig = "<notafiscal><numero_nf>915</numero_nf></notafiscal>";
// The issue reply maps codigo to CodigoVerificacao, numero_nf to NumeroNota, serie to SerieNota,
// rps to NumeroRps and serie_rps to SerieRps. Its data_emissao 05/03/2024 is read day first,
// giving 2024-03-05. Its only erro row has code 0 and carries the success text.
const std::string kRetornoEmissao =
    "<retorno><codigo>SIG-7788</codigo><numero_nf>915</numero_nf><serie>E</serie><rps>77</rps>"
    "<serie_rps>R</serie_rps><data_emissao>05/03/2024</data_emissao><erros><erro><codigo>0</codigo>"
    "<descricao>Operação concluída com sucesso</descricao></erro></erros></retorno>";

// The user has punctuation and the password holds & and a double quote. The expected login body
// shows the user cut to its digits (11222333000181) and the quote escaped for JSON as \". The & is
// left as is, so the body is built as JSON, not XML.
void Login(AmbienteDialeto& a) {
  auto& e = a.nfse.Configuracoes().Geral().Emitente;
  e.WSUser = "11.222.333/0001-81";
  e.WSSenha = "s&nha\"1";
}

// Asks for the token, carries it on the issue, and checks the login request itself field by field.
TEST(DialetoSigISSWeb, FluxoDoToken) {
  AmbienteDialeto a(ComRps<nfse::TVORuNFSeProviderSigISSWeb>(kSigISSWeb));
  Login(a);
  NovaNota(a.nfse, kNotaSig);
  // The issue path is answered with a good reply, so the operation that follows the token can
  // succeed and show the token it carried.
  a.servico.Responder("/wsrest/nfes", "", fakes::Reply::Ok(kRetornoEmissao, "text/xml"));
  // The login reply is plain text that already holds the "Bearer " prefix, so Token and Valor are
  // the same string here. eISS's plain token instead gets the prefix added in Valor.
  TestarFluxoToken(a, {.CaminhoToken = "/wsrest/login",
                       .RespostaToken = fakes::Reply::Ok("Bearer TK-SIG-42", "text/plain"),
                       .Token = "Bearer TK-SIG-42",
                       .Valor = "Bearer TK-SIG-42",
                       .Operacao = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
                         return EmitirRps(n);
                       }});
  // The login is the first request recorded. It is taken by value, so later requests cannot change
  // what is checked.
  const auto login = a.servico.Requisicoes().front();
  EXPECT_EQ(login.method, "POST");
  EXPECT_EQ(login.contentType, "application/json");
  EXPECT_EQ(login.body, R"({"login":"11222333000181","senha":"s&nha\"1"})");
  // The login is the request that obtains the token, so it goes out with no Authorization header.
  EXPECT_TRUE(login.authorization.empty());
}

TEST(DialetoSigISSWeb, Operacoes) {
  // The note has an XML declaration, a newline and a CRLF. The expected "emissão" body shows the
  // declaration replaced by an ISO-8859-1 one and both line breaks dropped before sending.
  auto comNota = [](AmbienteDialeto& a) {
    NovaNota(a.nfse, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<notafiscal>\r\n<numero_nf>915</numero_nf>"
                     "</notafiscal>");
  };
  // Cancels note 915 in series E with a reason holding an accent and a slash. In Caminho, the
  // route the fake service matches, "digitação" becomes "digitacao". In Alvo, the raw target,
  // spaces become %20 and the slash inside the reason becomes %2F, so the reason stays one path
  // segment.
  const auto cancela = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
    nfse::TInfCancelamento c = Cancelamento("915", "Erro de digitação/valor");
    c.SerieNFSe = "E";
    n.CancelarNFSe(c);
    return n.WebService().CancelaNFSe;
  };
  TestarOperacoes(
      ComRps<nfse::TVORuNFSeProviderSigISSWeb>(kSigISSWeb),
      {
          {.Nome = "login",
           .Caminho = "/wsrest/login",
           .RespostaDe = Token,
           .Preparar = Login,
           .RespostaHttp = fakes::Reply::Ok("<a><descricao>Bearer TK</descricao></a>", "text/xml"),
           .MetodoHttp = "POST",
           .Alvo = "/wsrest/login",
           .TipoConteudo = "application/json",
           .Corpo = R"({"login":"11222333000181","senha":"s&nha\"1"})",
           .Conferir =
               [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse&) {
                 // In this row the login reply is XML, and the token is read from its descricao
                 // element. FluxoDoToken's plain-text reply is accepted as well.
                 EXPECT_EQ(a.nfse.WebService().GerarToken.Token, "Bearer TK");
               }},
          {.Nome = "login recusado",
           .Caminho = "/wsrest/login",
           .RespostaDe = Token,
           .Preparar = Login,
           .RespostaHttp = fakes::Reply::Ok("<a><erros><erro><codigo>401</codigo><descricao>Senha inválida</descricao>"
                                            "</erro></erros></a>",
                                            "text/xml"),
           .MetodoHttp = "POST",
           .Alvo = "/wsrest/login",
           .TipoConteudo = "application/json",
           .Corpo = R"({"login":"11222333000181","senha":"s&nha\"1"})",
           .Erros = {"401: Senha inválida"}},
          {.Nome = "login sem usuário",
           .RespostaDe = Token,
           .Erros = {"X119: Emitente.WSUser não informado."},
           .Pedidos = 0},
          {.Nome = "emissão",
           .Caminho = "/wsrest/nfes",
           .RespostaDe = EmitirRps,
           .Preparar = comNota,
           .RespostaHttp = fakes::Reply::Ok(kRetornoEmissao, "text/xml"),
           .MetodoHttp = "POST",
           .Alvo = "/wsrest/nfes",
           .TipoConteudo = "text/xml",
           .Corpo =
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><notafiscal><numero_nf>915</numero_nf></notafiscal>",
           .Conferir =
               [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse& r) {
                 // Each of these values comes straight from an element of kRetornoEmissao, read
                 // back through the response the operation returned.
                 EXPECT_EQ(r.NumeroNota, "915");
                 EXPECT_EQ(r.SerieNota, "E");
                 EXPECT_EQ(r.NumeroRps, "77");
                 EXPECT_EQ(r.SerieRps, "R");
                 // "05/03/2024" in data_emissao is read day first, so it must equal 5 March, not 3
                 // May.
                 EXPECT_EQ(r.Data, platform::EncodeDate(2024, 3, 5));
                 // CodigoVerificacao lives only on the issue response type, so the base reference
                 // is cast down to read it from <codigo>.
                 EXPECT_EQ(static_cast<const nfse::TNFSeEmiteResponse&>(r).CodigoVerificacao, "SIG-7788");
                 ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
                 // Besides filling the response, the issue sets the number of the note kept in the
                 // component's list.
                 EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "915");
               }},
          {.Nome = "emissão: resposta em texto",
           .Caminho = "/wsrest/nfes",
           .RespostaDe = EmitirRps,
           .Preparar = comNota,
           .RespostaHttp = fakes::Reply::Ok("Nota rejeitada: CNPJ inválido", "text/plain"),
           .MetodoHttp = "POST",
           .Alvo = "/wsrest/nfes",
           .TipoConteudo = "text/xml",
           .Corpo =
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><notafiscal><numero_nf>915</numero_nf></notafiscal>",
           .Erros = {": Nota rejeitada: CNPJ inválido"}},
          {.Nome = "cancelamento",
           .Caminho = "/wsrest/nfes/cancela/915/serie/E/motivo/Erro de digitacao/valor",
           .RespostaDe = cancela,
           .RespostaHttp = fakes::Reply::Ok(
               "<retorno><protocolo>P-1</protocolo><codigoStatus>100</codigoStatus></retorno>", "text/xml"),
           .MetodoHttp = "GET",
           .Alvo = "/wsrest/nfes/cancela/915/serie/E/motivo/Erro%20de%20digitacao%2Fvalor",
           .TipoConteudo = "application/json",
           .Conferir =
               [](AmbienteDialeto&, const nfse::TNFSeWebserviceResponse& r) {
                 // In the cancel reply, protocolo fills Protocolo and codigoStatus fills Situacao.
                 EXPECT_EQ(r.Protocolo, "P-1");
                 EXPECT_EQ(r.Situacao, "100");
               }},
          {.Nome = "cancelamento sem série",
           .RespostaDe = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
             // Without SerieNFSe the cancel stops before sending: the row expects error X112 and
             // zero requests.
             nfse::TInfCancelamento c = Cancelamento("915", "Erro");
             n.CancelarNFSe(c);
             return n.WebService().CancelaNFSe;
           },
           .Erros = {"X112: Série da NFSe não informada."},
           .Pedidos = 0},
      });
}

// Reads the note fixture and checks every field against the values kept in that file.
TEST(DialetoSigISSWeb, LeitorNotaComTodosOsCampos) {
  AmbienteDialeto a(kSigISSWeb);
  a.nfse.NotasFiscais().LoadFromString(FixtureNFSe("sigissweb/nota.xml"), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  // The fixture is read as a note (txmlNFSe), whereas the RPS fixture below comes out as txmlRPS.
  EXPECT_EQ(n.tpXML, nfse::TtpXML::txmlNFSe);
  const auto& p = n.Prestador;
  EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(p.IdentificacaoPrestador.Tipo, nfse::TTipoPessoa::tpPJdoMunicipio);
  EXPECT_EQ(p.IdentificacaoPrestador.InscricaoEstadual, "110042490114");
  EXPECT_EQ(p.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  EXPECT_EQ(p.RazaoSocial, "Empresa Teste Ltda");
  // The address parts are joined with "|" so that one comparison shows every part and which one
  // differs.
  EXPECT_EQ(p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Bairro + "|" + p.Endereco.CEP + "|" +
                p.Endereco.xMunicipio + "|" + p.Endereco.UF,
            "Rua das Flores|100|Centro|01001000|Cidade Teste|SP");
  EXPECT_EQ(p.Contato.Telefone + "|" + p.Contato.Email, "1133334444|contato@teste.com.br");
  const auto& t = n.Tomador;
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "33444555000166");
  EXPECT_EQ(t.IdentificacaoTomador.Tipo, nfse::TTipoPessoa::tpPJdoMunicipio);
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoEstadual, "ISENTO");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoMunicipal, "998877");
  EXPECT_EQ(t.RazaoSocial, "Tomadora & Filhos S/A");
  EXPECT_EQ(t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Complemento + "|" + t.Endereco.Bairro +
                "|" + t.Endereco.CEP + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" + t.Endereco.xPais,
            "Avenida Central|2000|Bloco B|Jardim|01002000|São Paulo|SP|Brasil");
  EXPECT_EQ(t.Contato.Telefone + "|" + t.Contato.Email, "1155556666|fiscal@tomadora.com.br");
  EXPECT_EQ(n.Numero, "915");
  EXPECT_EQ(n.SeriePrestacao, "E");
  EXPECT_EQ(n.DataEmissao, platform::EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.Servico.xFormaPagamento, "À vista");
  // The CRLF inside the service description is kept as read, not normalized.
  EXPECT_EQ(n.Servico.Discriminacao, "Consultoria fiscal\r\nMarço de 2024");
  EXPECT_EQ(n.Servico.ItemListaServico, "17.01");
  // The note gets a service item description here, while the RPS below leaves it empty.
  EXPECT_FALSE(n.Servico.xItemListaServico.empty());
  const auto& v = n.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 50);
  EXPECT_EQ(v.IssRetido, nfse::TnfseSituacaoTributaria::stRetencao);
  EXPECT_EQ(n.NaturezaOperacao, nfse::TnfseNaturezaOperacao::no1);
  EXPECT_DOUBLE_EQ(v.Aliquota, 2.5);
  // The ISS is 2.5% of the base of 1000, giving 25. The deductions of 50 do not lower BaseCalculo.
  EXPECT_DOUBLE_EQ(v.ValorIss, 25);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 25);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 1000);
  EXPECT_DOUBLE_EQ(v.AliquotaPis, 0.65);
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.AliquotaCofins, 3);
  EXPECT_DOUBLE_EQ(v.ValorCofins, 30);
  EXPECT_DOUBLE_EQ(v.AliquotaCsll, 1);
  EXPECT_DOUBLE_EQ(v.ValorCsll, 10);
  EXPECT_DOUBLE_EQ(v.AliquotaIr, 1.5);
  EXPECT_DOUBLE_EQ(v.ValorIr, 15);
  EXPECT_DOUBLE_EQ(v.AliquotaInss, 1.1);
  EXPECT_DOUBLE_EQ(v.ValorInss, 11);
  // The federal withholdings add up to 72.5: PIS 6.5, COFINS 30, CSLL 10, IR 15 and INSS 11.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 72.5);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 1000);
  // The net value is 1000 less the 72.5 withheld and the 25 of retained ISS, which gives 902.5.
  // The deductions of 50 are not subtracted.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 902.5);  // valor_servico is not kept
  // The ValoresNfse copy holds 1000, apart from the 902.5 in Servico.Valores, so the two must not
  // be treated as the same field.
  EXPECT_DOUBLE_EQ(n.ValoresNfse.ValorLiquidoNfse, 1000);
  EXPECT_EQ(n.verAplic, "SigISS 3.1");
  EXPECT_EQ(n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie, "77/R");
  EXPECT_EQ(n.CodigoVerificacao, "SIG-7788");
  EXPECT_EQ(n.Servico.CodigoNBS, "115022000");
  EXPECT_EQ(n.Servico.MunicipioPrestacaoServico, "Cidade Teste");
  EXPECT_EQ(n.Servico.UFPrestacao, "SP");
}

// Reads the RPS fixture and checks the fields an RPS has, including the construction work and the
// intermediary.
TEST(DialetoSigISSWeb, LeitorRpsComTodosOsCampos) {
  AmbienteDialeto a(kSigISSWeb);
  a.nfse.NotasFiscais().LoadFromString(FixtureNFSe("sigissweb/rps.xml"), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.tpXML, nfse::TtpXML::txmlRPS);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  // Unlike the note fixture, the RPS fixture fills no company name for the provider.
  EXPECT_TRUE(n.Prestador.RazaoSocial.empty());
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  // An 11-digit document number is taken as a natural person (tpPF).
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, nfse::TTipoPessoa::tpPF);
  EXPECT_EQ(n.Tomador.RazaoSocial, "José da Silva");
  EXPECT_EQ(n.DataEmissao, platform::EncodeDate(2024, 3, 4));
  EXPECT_EQ(n.Servico.Discriminacao, "Manutenção\r\npredial");
  EXPECT_EQ(n.Servico.ItemListaServico, "07.02");
  EXPECT_TRUE(n.Servico.xItemListaServico.empty());
  const auto& v = n.Servico.Valores;
  EXPECT_EQ(v.IssRetido, nfse::TnfseSituacaoTributaria::stNormal);  // only "S" retains in an RPS
  EXPECT_DOUBLE_EQ(v.ValorIss, 10);
  // ISS is not retained, so ValorIss is 10 while ValorIssRetido stays 0.
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 0);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 490);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 500);
  EXPECT_EQ(n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie, "78/R");
  EXPECT_EQ(n.Servico.xPais, "Brasil");
  const auto& o = n.ConstrucaoCivil;
  // The construction work's address, Art and CodigoObra are read into ConstrucaoCivil and checked
  // in a single joined string.
  EXPECT_EQ(o.Endereco.CEP + "|" + o.Endereco.xMunicipio + "|" + o.Endereco.UF + "|" + o.Endereco.Bairro + "|" +
                o.Endereco.Endereco + "|" + o.Endereco.Numero + "|" + o.Art + "|" + o.CodigoObra,
            "01004000|Cidade Teste|SP|Vila Nova|Rua da Obra|12|IMOB-55|900100200300");
  const auto& i = n.Intermediario;
  // The intermediary's identification and name are checked in one joined string, as are its
  // address and contact below.
  EXPECT_EQ(i.Identificacao.CpfCnpj + "|" + i.Identificacao.InscricaoEstadual + "|" + i.Identificacao.InscricaoMunicipal +
                "|" + i.RazaoSocial,
            "44555666000177|223344|5566|Intermediária Ltda");
  EXPECT_EQ(i.Endereco.Endereco + "|" + i.Endereco.Numero + "|" + i.Endereco.Complemento + "|" + i.Endereco.Bairro +
                "|" + i.Endereco.CEP + "|" + i.Endereco.xMunicipio + "|" + i.Endereco.UF + "|" + i.Endereco.xPais,
            "Rua C|7|Fundos|Sul|01005000|Campinas|SP|Brasil");
  EXPECT_EQ(i.Contato.Telefone + "|" + i.Contato.Email, "1977778888|intermediaria@exemplo.com.br");
}

// A taker without "exterior_dest" is abroad; "F" sets the nature of the
// operation to taxed outside.
TEST(DialetoSigISSWeb, LeitorTomadorNoExterior) {
  AmbienteDialeto a(kSigISSWeb);
  // The taker's document "123" is neither 11 nor 14 digits, and iss_retido carries "F", the value
  // that decides the nature of the operation.
  a.nfse.NotasFiscais().LoadFromString(
      "<notafiscal><numero_nf>1</numero_nf><cnpj_cpf_destinatario>123</cnpj_cpf_destinatario>"
      "<iss_retido>F</iss_retido></notafiscal>",
      false);
  const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  // With no exterior_dest element, the taker comes out as a legal person abroad.
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, nfse::TTipoPessoa::tpPJforaPais);
  // An iss_retido of "F" sets no2, the nature for an operation taxed outside.
  EXPECT_EQ(n.NaturezaOperacao, nfse::TnfseNaturezaOperacao::no2);
}

// ---- eISS -----------------------------------------------------------------------------------------------

// eISS's configuration is its table's (files in JSON, the access key and no
// certificate, no consult after an issue or a cancellation, nothing
// validated), none set in code.
class eISSComTabela : public nfse::TVORuNFSeProvidereISS {
 public:
  using nfse::TVORuNFSeProvidereISS::TVORuNFSeProvidereISS;
  using nfse::TVORuNFSeProvidereISS::ConfiguracaoDialeto;
};
// Checks that eISS's settings come from its dialect table and that ConfigGeral ends up with the
// same values.
TEST(DialetoeISS, ConfiguracaoNaTabela) {
  TCasoDialeto c = keISS;
  // The creator is swapped for eISSComTabela, whose using-declaration makes ConfiguracaoDialeto
  // public so the test can read the table.
  c.Criador = &nfse::CriadorDeProvedor<eISSComTabela>;
  AmbienteDialeto a(c);
  // The dynamic_cast proves the harness built the provider through the replaced creator. If it
  // fails, the ASSERT stops the test before the dereference.
  const auto* provedor = dynamic_cast<eISSComTabela*>(a.nfse.Provider().get());
  ASSERT_TRUE(provedor);
  const nfse::TConfiguracaoDialetoNFSe& tabela = *provedor->ConfiguracaoDialeto();
  ASSERT_TRUE(tabela.Autenticacao);
  EXPECT_FALSE(tabela.Autenticacao->RequerCertificado);
  EXPECT_TRUE(tabela.Autenticacao->RequerChaveAcesso);
  // The table's entries are optionals, so each is compared with a filled optional; an unset entry
  // would fail the check.
  EXPECT_EQ(tabela.ConsultaNFSe, std::optional<bool>(false));
  EXPECT_EQ(tabela.FormatoArquivos, std::optional<nfse::TFormatoArq>(nfse::TFormatoArq::tfaJson));
  EXPECT_EQ(tabela.ValidarSchemas, std::optional<bool>(false));
  // The general configuration the provider derives must match the table entry for entry.
  const nfse::TConfigGeral& g = a.nfse.Provider()->ConfigGeral();
  EXPECT_TRUE(g.Autenticacao.RequerChaveAcesso);
  EXPECT_FALSE(g.Autenticacao.RequerCertificado);
  EXPECT_FALSE(g.ConsultaNFSe);
  // All six file formats are JSON, but the event format is not among them and stays XML.
  for (nfse::TFormatoArq f : {g.FormatoArqEnvio, g.FormatoArqRetorno, g.FormatoArqEnvioSoap, g.FormatoArqRetornoSoap,
                              g.FormatoArqRecibo, g.FormatoArqNota})
    EXPECT_EQ(f, nfse::TFormatoArq::tfaJson);
  EXPECT_EQ(g.FormatoArqEvento, nfse::TFormatoArq::tfaXml);
  // With ValidarSchemas false in the table, the provider's schema config has validation off.
  EXPECT_FALSE(a.nfse.Provider()->ConfigSchemas().Validar);
}

TEST(DialetoeISS, FluxoDoToken) {
  AmbienteDialeto a(ComRps<nfse::TVORuNFSeProvidereISS>(keISS));
  // The access key must be set before the token request, because the token body carries it as
  // AccessKey.
  a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "CHAVE-EISS";
  NovaNota(a.nfse, R"({"DadosNota":{"Rps":{"Numero":"77"}}})");
  // The import reply with an empty message is taken as success. A non-empty message becomes an
  // X999 error, as "lote recusado" shows.
  a.servico.Responder("/ws/Api/Importacao/NotaFiscal/Prestador", "", FakeNFSe::Json(R"({"message":""})"));
  // The token reply is plain "TK-EISS-9", and the request that uses it carries "Bearer TK-EISS-9",
  // so the component adds the prefix here.
  TestarFluxoToken(a, {.CaminhoToken = "/ws/Api/Integracao/Token",
                       .RespostaToken = fakes::Reply::Ok("TK-EISS-9", "text/plain"),
                       .Token = "TK-EISS-9",
                       .Valor = "Bearer TK-EISS-9",
                       .Operacao = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
                         return EmitirLote(n);
                       }});
  const auto reqs = a.servico.Requisicoes();
  EXPECT_EQ(reqs.front().method, "POST");
  EXPECT_EQ(reqs.front().contentType, "application/json");
  // The token body joins the access key, the issuer's document number and the city code from the
  // harness.
  EXPECT_EQ(reqs.front().body, R"({"AccessKey":"CHAVE-EISS","Documento":"11222333000181","CodigoCidade":"9999101"})");
  EXPECT_TRUE(reqs.front().authorization.empty());
  EXPECT_EQ(reqs[1].Cabecalho("Connection"), "keep-alive");
  EXPECT_EQ(reqs[1].Cabecalho("Accept"), "*/*");
}

// The issue against a failing service: a SOAP fault (HTTP 500), an error
// page (HTTP 503) and an empty body each end in error rows, never in a
// success (a reply that is not JSON the service's import takes as done).
TEST(DialetoeISS, ServicoComFalha) {
  // This flag makes the harness deliver the SOAP fault as a reply rather than as a transport
  // failure, so its body reaches the provider's reader.
  TCasoDialeto c = ComRps<nfse::TVORuNFSeProvidereISS>(keISS);
  c.FalhaSoapComoResposta = true;
  // The shared failure check runs against the issue path, with a "{}" note prepared first.
  // TextoAceito covers the service treating a non-JSON reply as done.
  testnfse::TestarFalhas(c, {.Operacao = {.Caminho = "/ws/Api/Importacao/NotaFiscal/Prestador",
                                          .RespostaDe = EmitirLote,
                                          .Preparar = [](AmbienteDialeto& a) { NovaNota(a.nfse, "{}"); }},
                             .TextoAceito = true});
}

TEST(DialetoeISS, Operacoes) {
  // The expected body is Base64 of one JSON object whose Notas array holds both notes in order.
  // Note 1's "\r\n" is missing there, so line breaks are removed before the batch is encoded.
  const std::string lote = platform::EncodeBase64(R"({"Notas":[{"Numero":1,"Obs":"ação"},{"Numero":2}]})");
  auto duasNotas = [](AmbienteDialeto& a) {
    // The first note has a CRLF and an accented character, so the expected batch also proves that
    // the text is kept apart from the line breaks.
    NovaNota(a.nfse, "{\"Numero\":1,\r\n\"Obs\":\"ação\"}", "1");
    NovaNota(a.nfse, "{\"Numero\":2}", "2");
  };
  TestarOperacoes(ComRps<nfse::TVORuNFSeProvidereISS>(keISS),
                  {
                      {.Nome = "token em JSON com mensagem",
                       .Caminho = "/ws/Api/Integracao/Token",
                       .RespostaDe = Token,
                       .RespostaHttp = FakeNFSe::Json(R"({"message":"Chave de acesso inválida"})"),
                       .MetodoHttp = "POST",
                       .Alvo = "/ws/Api/Integracao/Token",
                       .TipoConteudo = "application/json",
                       .Corpo = R"({"AccessKey":"","Documento":"11222333000181","CodigoCidade":"9999101"})",
                       .Erros = {"X999: Chave de acesso inválida"},
                       .Conferir =
                           [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse&) {
                             // A JSON reply with a message leaves the token empty and reports the
                             // message as error X999.
                             EXPECT_TRUE(a.nfse.WebService().GerarToken.Token.empty());
                           }},
                      {.Nome = "token em JSON sem mensagem",
                       .Caminho = "/ws/Api/Integracao/Token",
                       .RespostaDe = Token,
                       .RespostaHttp = FakeNFSe::Json(R"({"token":"x"})"),
                       .MetodoHttp = "POST",
                       .Alvo = "/ws/Api/Integracao/Token",
                       .TipoConteudo = "application/json",
                       .Corpo = R"({"AccessKey":"","Documento":"11222333000181","CodigoCidade":"9999101"})"},
                      {.Nome = "lote de duas notas",
                       .Caminho = "/ws/Api/Importacao/NotaFiscal/Prestador",
                       .RespostaDe = EmitirLote,
                       .Preparar = duasNotas,
                       .RespostaHttp = FakeNFSe::Json(R"({"message":"","dados":{"a":"b"}"})"),
                       .MetodoHttp = "POST",
                       .Alvo = "/ws/Api/Importacao/NotaFiscal/Prestador",
                       .TipoConteudo = "application/json",
                       .Corpo = lote},
                      {.Nome = "lote recusado",
                       .Caminho = "/ws/Api/Importacao/NotaFiscal/Prestador",
                       .RespostaDe = EmitirLote,
                       .Preparar = duasNotas,
                       .RespostaHttp = FakeNFSe::Json(R"({"message":"Documento não autorizado"})"),
                       .MetodoHttp = "POST",
                       .Alvo = "/ws/Api/Importacao/NotaFiscal/Prestador",
                       .TipoConteudo = "application/json",
                       .Corpo = lote,
                       .Erros = {"X999: Documento não autorizado"}},
                      {.Nome = "resposta que não é JSON",
                       .Caminho = "/ws/Api/Importacao/NotaFiscal/Prestador",
                       .RespostaDe = EmitirLote,
                       .Preparar = duasNotas,
                       .RespostaHttp = FakeNFSe::Json(R"({"message":)"),
                       .MetodoHttp = "POST",
                       .Alvo = "/ws/Api/Importacao/NotaFiscal/Prestador",
                       .TipoConteudo = "application/json",
                       .Corpo = lote,
                       .Erros = {"X999: Erro de Conexão: *"}},
                  });
}

}  // namespace
