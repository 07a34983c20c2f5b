// The IPM own layout (1.00 and 1.01) through the component against the fake
// service: the factory by version, the program's consults (refused by the
// empty credentials in 1.00, sent with an empty file in 1.01), every
// operation's multipart request and query text, the reply clean-up and
// reading (messages, JSON, plain text, the note documents, the completion
// of a note's XML), and the note reader over a note with every field.
#include "nfse/providers/proprios/IPM.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nfse/providers/AmbienteProprios.h"
#include "nfse/support/HarnessDialeto.h"
#include "nfse/support/ProvedoresProprios.h"
#include "nfse/providers/proprios/IPMLerXml.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {
namespace {

using testnfse::AmbienteProprio;
using testnfse::RespostaXml;

// The complete note fixture, shared by the consult by number, version 1.01 and reader tests. The
// values they expect (number 321, RPS 77, two service items) are the contents of this file.
const std::string kNota = AmbienteProprio::Fixture("ipm/nota-completa.xml");

// Returns the first multipart part with the given name from a captured request. A missing name
// records a non-fatal failure and yields an empty part, so the caller's check then fails on empty
// content and the test keeps running.
fakes::RequestPart Parte(const fakes::RequisicaoNFSe& r, const std::string& nome) {
  for (const auto& p : r.partes)
    if (p.name == nome) return p;
  ADD_FAILURE() << "sem a parte " << nome;
  return {};
}

// Builds a moment in March 2024 from day, hour, minute and second. For example, DiaHora(5, 10, 20)
// is 5 March 2024 at 10:20:00, which the cancel reply's "05/03/2024" and "10:20" must be read back
// as.
platform::TDateTime DiaHora(int d, int h, int m, int s = 0) {
  return platform::EncodeDate(2024, 3, d) + platform::EncodeTime(h, m, s, 0);
}

// An IPM 1.00 municipality whose issuer has the web-service login that
// layout sends in its form.
struct IPM100 : AmbienteProprio {
  // The parameter text becomes a "Params=" line only when one is given, so IPM100() keeps the
  // municipality's defaults. "{servico}" in the address stands for the base of the fake service.
  // The login is set with spaces around it, and the consult test expects "usuario" in the form, so
  // the sent login is trimmed.
  explicit IPM100(const std::string& params = {}, const std::string& endereco = "{servico}/ws")
      : AmbienteProprio("IPM", "1.00", params.empty() ? "" : "Params=" + params + "\n", endereco) {
    nfse.Configuracoes().Geral().Emitente.WSUser = " usuario ";
    nfse.Configuracoes().Geral().Emitente.WSSenha = "s3nha";
  }
  // The f1 file and query text of the last request.
  std::string Arquivo() { return Parte(servico.Requisicoes().back(), "f1").content; }
  // Callers use this and Arquivo only after at least one request was sent, because back() needs a
  // non-empty list.
  std::string Query() { return servico.Requisicoes().back().query; }
  // Uses the same number as start and end of the range. The cadastro passes as given: "12.345"
  // reaches the file as "12345", keeping only its digits.
  void ConsultarPorNumero(const std::string& numero, const std::string& serie, const std::string& cadastro) {
    TInfConsultaNFSe c;
    c.tpConsulta = TtpConsulta::tcPorNumero;
    c.NumeroIniNFSe = c.NumeroFinNFSe = numero;
    c.SerieNFSe = serie;
    c.CadEconomico = cadastro;
    nfse.ConsultarNFSeGenerico(c);
  }
  // A replacement number always gets series "1". Without one, both replacement fields stay empty,
  // which the cancel-request test relies on to leave out the "substituta" group.
  void Cancelar(const std::string& numero, const std::string& serie, const std::string& motivo,
                const std::string& substituta = {}) {
    TInfCancelamento c;
    c.NumeroNFSe = numero;
    c.SerieNFSe = serie;
    c.MotCancelamento = motivo;
    c.NumeroNFSeSubst = substituta;
    c.SerieNFSeSubst = substituta.empty() ? "" : "1";
    nfse.CancelarNFSe(c);
  }
};

// Each version and Params pair must produce its class. Under 1.00 only "Assinar:AssRpsGerarNfse"
// turns on the HTTP client certificate, while 1.01 signing its cancel keeps it off. The 2.04 case
// checks only class, certificate and login, because the loop continues before the own-layout
// settings.
TEST(IPM, ClassePorVersaoEConfiguracao) {
  struct Caso {
    std::string versao, params, classe;
    bool certificado;
  };
  for (const Caso& c : {Caso{"1.00", "", "TVORuNFSeProviderIPM", false},
                        Caso{"1.00", "Params=Assinar:AssRpsGerarNfse\n", "TVORuNFSeProviderIPM", true},
                        Caso{"1.01", "Params=Assinar:asscancelarnfse\n", "TVORuNFSeProviderIPM101", false},
                        Caso{"2.04", "", "TVORuNFSeProviderIPM204", false}}) {
    AmbienteProprio a("IPM", c.versao, c.params);
    ASSERT_TRUE(a.nfse.Provider()) << c.versao;
    EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.classe);
    const TConfigGeral& g = a.nfse.Provider()->ConfigGeral();
    EXPECT_EQ(g.UseCertificateHTTP, c.certificado) << c.versao << c.params;
    EXPECT_TRUE(g.Autenticacao.RequerLogin);
    if (c.versao == "2.04") continue;
    EXPECT_EQ(g.ModoEnvio, TmodoEnvio::meUnitario);
    EXPECT_FALSE(g.ConsultaNFSe);
    EXPECT_TRUE(g.ServicosDisponibilizados.ConsultarRps);
    EXPECT_FALSE(g.ServicosDisponibilizados.ConsultarServicoTomado);
    EXPECT_EQ(g.FormatoArqEnvioSoap, TFormatoArq::tfaTxt);
    EXPECT_FALSE(a.nfse.Provider()->ConfigSchemas().Validar);
    EXPECT_EQ(a.nfse.Provider()->ConfigMsgDados().XmlRps.DocElemento, "nfse");
  }
  // No other version of the provider has a class.
  AmbienteProprio outra("IPM", "1.02");
  // Version "1.02" builds no provider at all, so Provider() is null rather than a fallback class.
  EXPECT_FALSE(outra.nfse.Provider());
}

// The municipalities of the embedded table: the source's version "1.20"
// (the REST entry of the own layout) is served by the 1.01 class.
TEST(IPM, MunicipiosDaTabelaEmbutida) {
  testsupport::ScopedAppHome home;
  // The providers are registered before any component below is created, so that setting a
  // municipality code can resolve its class.
  RegistrarProvedoresNFSe();
  struct Caso {
    int ibge;
    const char* classe;
  };
  // One municipality code for each class: 1.00, the 1.01 class (the table's REST entry) and 2.04.
  for (const Caso& c : {Caso{4104303, "TVORuNFSeProviderIPM"}, Caso{3107406, "TVORuNFSeProviderIPM101"},
                        Caso{4101804, "TVORuNFSeProviderIPM204"}}) {
    TVORuNFSe componente;
    componente.Configuracoes().Geral().SetCodigoMunicipio(c.ibge);
    ASSERT_TRUE(componente.Provider()) << c.ibge;
    EXPECT_EQ(componente.Provider()->NomeClasse(), c.classe);
  }
  TVORuNFSe bomDespacho;
  bomDespacho.Configuracoes().Geral().SetCodigoMunicipio(3107406);
  // Besides the class, the table's entry fixes this municipality's version as 1.01 and its
  // production consult address as the REST one.
  EXPECT_EQ(bomDespacho.Provider()->ConfigGeral().Versao, TVersaoNFSe::ve101);
  EXPECT_EQ(bomDespacho.Provider()->ConfigWebServices().Producao.ConsultarNFSe,
            "https://bomdespacho.atende.net/atende.php?pg=rest&service=WNERestServiceNFSe");
}

// Version 1.00 sends the login in its form, which this system never fills:
// the consults of the program end before anything is sent.
TEST(IPM, ConsultasDoProgramaSemLoginNadaEnviam) {
  // A plain 1.00 environment, not IPM100, so WSUser stays empty.
  AmbienteProprio a("IPM", "1.00");
  const std::vector<std::function<void()>> consultas{
      [&] { a.nfse.ConsultarNFSePorPeriodo(DiaHora(1, 0, 0), DiaHora(31, 0, 0)); },
      [&] { a.nfse.ConsultarNFSeServicoPrestadoPorNumero("15"); },
      [&] { a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(DiaHora(1, 0, 0), DiaHora(31, 0, 0)); },
      [&] { a.nfse.ConsultarNFSeServicoTomadoPorTomador("11222333000181", "12345"); }};
  for (const auto& consultar : consultas) {
    consultar();
    // Every consult, by period or by taker alike, must leave exactly this single row, written by
    // Linhas as "code|description".
    EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
              (std::vector<std::string>{"X999|Erro de Conexão: O provedor IPM necessita que a propriedade: "
                                        "Configuracoes.Geral.Emitente.WSUser seja informada."}));
  }
  // Enviados counts what reached the fake service; zero shows the login check stops each consult
  // before sending.
  EXPECT_EQ(a.Enviados(), 0u);
}

// With a login, the consults of the program that build no request send an
// empty file to the consult address.
TEST(IPM, ConsultaSemPedidoEnviaArquivoVazio) {
  IPM100 a;
  // "00002 - Nenhuma nota" is split at " - " into code and text. Any code other than 00001 lands
  // in Erros, as the last check shows.
  a.servico.Responder("/ws", "", RespostaXml("<retorno><mensagem><codigo>00002 - Nenhuma nota</codigo></mensagem></retorno>"));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(DiaHora(1, 0, 0), DiaHora(31, 0, 0));
  const auto req = a.servico.Requisicoes().back();
  EXPECT_EQ(Parte(req, "login").content, "usuario");
  EXPECT_EQ(Parte(req, "senha").content, "s3nha");
  // The file name is the start and end dates as yyyymmdd joined, here 20240301 and 20240331, then
  // "-con-nfse.xml".
  EXPECT_EQ(Parte(req, "f1").filename, "2024030120240331-con-nfse.xml");
  EXPECT_EQ(Parte(req, "f1").contentType, "text/xml");
  EXPECT_EQ(Parte(req, "f1").content, "");
  // Consults carry "formato_saida=2". The cancel and issue requests below carry "eletron=1"
  // instead.
  EXPECT_EQ(req.query, "formato_saida=2");
  // No client certificate is presented by 1.00 without an "Assinar" parameter.
  EXPECT_TRUE(req.clientSubject.empty());
  EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
            (std::vector<std::string>{"00002|Nenhuma nota"}));
}

TEST(IPM, ConsultaPorNumeroComNotaDaResposta) {
  IPM100 a;
  a.servico.Responder("/ws", "", RespostaXml(kNota));
  a.ConsultarPorNumero("321", "1", "12.345");
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  // Only the digits of the cadastro reach the file: "12.345" becomes "12345".
  EXPECT_EQ(a.Arquivo(), "<nfse><pesquisa><numero>321</numero><serie>1</serie><cadastro>12345</cadastro></pesquisa></nfse>");
  // Number, number and series padded into one name: "000000000000321" (15 digits) twice, then
  // "000001" (6 digits), then "-con-nfse.xml".
  EXPECT_EQ(Parte(a.servico.Requisicoes().back(), "f1").filename, "000000000000321000000000000321000001-con-nfse.xml");
  ASSERT_TRUE(r.Sucesso) << r.Erros.Items(0).Descricao;
  // Code 00001 is read as an alert, so the consult succeeds while still reporting the message.
  EXPECT_EQ(AmbienteProprio::Linhas(r.Alertas), (std::vector<std::string>{"00001|Sucesso"}));
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "321");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().IdentificacaoRps.Numero, "77");
}

// Every other operation once: its request, query text and the reading of
// its reply.
TEST(IPM, DemaisOperacoes) {
  // The layout's RPS is not written by this system (its issue stops with
  // "X803", see the issuing sweep): the issue below takes the note's
  // OutrasInformacoes as its RPS.
  IPM100 a;
  // For this test only, the name "TVORuNFSeProviderIPM" creates ComRpsDeTeste over the IPM class.
  // The municipality is set afterwards so the provider built for it comes from this temporary
  // registration.
  testnfse::RegistroTemporario comRps("TVORuNFSeProviderIPM",
                                      &CriadorDeProvedor<testnfse::ComRpsDeTeste<TVORuNFSeProviderIPM>>);
  a.nfse.Configuracoes().Geral().SetCodigoMunicipio(testnfse::kIbgeJaragua);
  // One reply serves all five requests. data_nfse and hora_nfse combine to DiaHora(5, 10, 20), and
  // "&amp;" in the link must be decoded once to "&".
  const std::string comNfse = "<retorno><nfse><nf><numero_nfse>321</numero_nfse><serie_nfse>1</serie_nfse>"
                              "<data_nfse>05/03/2024</data_nfse><hora_nfse>10:20</hora_nfse>"
                              "<link_nfse>https://x/n?a=1&amp;b=2</link_nfse><cod_verificador_autenticidade>CV9"
                              "</cod_verificador_autenticidade><situacao_codigo_nfse>1</situacao_codigo_nfse>"
                              "<situacao_descricao_nfse>Emitida</situacao_descricao_nfse></nf>"
                              "<rps><nro_recibo_provisorio>77</nro_recibo_provisorio></rps></nfse></retorno>";
  a.servico.Responder("/ws", "", RespostaXml(comNfse));

  a.nfse.ConsultarLoteRps("ABC-1");
  // A lot consult searches by codigo_autenticidade, carrying the given protocol.
  EXPECT_EQ(a.Arquivo(), "<nfse><pesquisa><codigo_autenticidade>ABC-1</codigo_autenticidade></pesquisa></nfse>");
  EXPECT_EQ(a.Query(), "formato_saida=2");

  a.nfse.ConsultarNFSePorRps("77", "A1", "1");
  // Of the three arguments, only "77" and "1" reach the file, along with the municipality's own
  // code 8175. The series comes before the number.
  EXPECT_EQ(a.Arquivo(), "<consulta_rps><cidade>8175</cidade><serie_rps>1</serie_rps><numero_rps>77</numero_rps>"
                         "</consulta_rps>");

  TInfConsultaNFSe porCodigo;
  porCodigo.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  porCodigo.CodVerificacao = "A&B";
  a.nfse.ConsultarNFSeGenerico(porCodigo);
  // The "&" of the code is escaped in the file.
  EXPECT_EQ(a.Arquivo(), "<nfse><pesquisa><codigo_autenticidade>A&amp;B</codigo_autenticidade></pesquisa></nfse>");
  EXPECT_TRUE(a.nfse.WebService().ConsultaNFSe.Sucesso);

  // The motive has an accent and an "&", to check how both are written into the file.
  a.Cancelar("321", "1", "Erro de digitação & valor");
  // The reason without accents, as the component writes it; its "&" escaped.
  EXPECT_EQ(a.Arquivo(), "<nfse><nf><numero>321</numero><situacao>C</situacao><observacao>Erro de digitacao &amp; "
                         "valor</observacao></nf><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8175</cidade>"
                         "</prestador></nfse>");
  EXPECT_EQ(a.Query(), "eletron=1");
  const auto& c = a.nfse.WebService().CancelaNFSe;
  EXPECT_EQ(c.NumeroNota, "321");
  EXPECT_EQ(c.SerieNota, "1");
  // Protocolo and CodigoVerificacao below both come from cod_verificador_autenticidade, and Data
  // from the combined date and hour.
  EXPECT_EQ(c.Data, DiaHora(5, 10, 20));
  EXPECT_EQ(c.Link, "https://x/n?a=1&b=2");
  EXPECT_EQ(c.Protocolo, "CV9");
  EXPECT_EQ(c.CodigoVerificacao, "CV9");
  ASSERT_EQ(c.Resumos.Count(), 1);
  EXPECT_EQ(c.Resumos.Items(0).DescSituacao, "Emitida");

  a.nfse.NotasFiscais().Clear();
  // The list is cleared first, so the issue sends exactly this one note. Its text reaches the file
  // unchanged as the RPS through ComRpsDeTeste.
  testnfse::NovaNota(a.nfse, "<nfse><nf><valor_total>10,00</valor_total></nf></nfse>");
  a.nfse.Emitir("1", TmodoEnvio::meUnitario);
  const auto& e = a.nfse.WebService().Emite;
  ASSERT_TRUE(e.Sucesso) << (e.Erros.Count() ? e.Erros.Items(0).Descricao : "");
  EXPECT_EQ(a.Arquivo(), "<nfse><nf><valor_total>10,00</valor_total></nf></nfse>");
  EXPECT_EQ(a.Query(), "eletron=1");
  EXPECT_EQ(e.NumeroNota, "321");
  EXPECT_EQ(e.CodigoVerificacao, "CV9");
  // The returned document went into the note of its RPS.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "321");
  // Five requests in all: lot, RPS, code, cancel and issue, each answered by the same reply.
  EXPECT_EQ(a.servico.Requisicoes().size(), 5u);
}

TEST(IPM, PedidoDeCancelamentoComSubstituta) {
  // "SolicitarCancelamento:" switches the cancel to a solicitacao_cancelamento document, with the
  // provider first and each note under documentos.
  IPM100 a("SolicitarCancelamento:");
  a.servico.Responder("/ws", "", RespostaXml("<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem></retorno>"));
  a.Cancelar("321", "1", "Duplicada", "322");
  EXPECT_EQ(a.Arquivo(), "<solicitacao_cancelamento><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8175"
                         "</cidade></prestador><documentos><nfse><numero>321</numero><serie>1</serie><observacao>"
                         "Duplicada</observacao><substituta><numero>322</numero><serie>1</serie></substituta></nfse>"
                         "</documentos></solicitacao_cancelamento>");
  // Without a replacement number, the same request leaves out the whole substituta group.
  a.Cancelar("321", "1", "Duplicada");
  EXPECT_EQ(a.Arquivo().find("<substituta>"), std::string::npos);
}

TEST(IPM, TextoDeConsultaPorParametroEEnderecoRest) {
  struct Caso {
    std::string params, endereco, query;
  };
  // ParametroExtra gives the query text. "Nenhum" sends none. Without the parameter, a query
  // already in the address is kept as the request's query, while the service is still matched by
  // path "/ws".
  for (const Caso& c : {Caso{"ParametroExtra:eletron=1", "{servico}/ws", "eletron=1"},
                        Caso{"ParametroExtra:Nenhum", "{servico}/ws", ""},
                        Caso{"", "{servico}/ws?pg=rest&service=WNERestServiceNFSe", "pg=rest&service=WNERestServiceNFSe"}}) {
    IPM100 a(c.params, c.endereco);
    a.servico.Responder("/ws", "", RespostaXml("<retorno/>"));
    a.nfse.ConsultarLoteRps("P1");
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u) << c.params;
    EXPECT_EQ(a.Query(), c.query) << c.params;
  }
}

// Missing values of a request: the error row and nothing sent; a
// municipality without address: the client goes to the query text alone
// (nothing reaches the service), and without a query text either the
// environment's message, nothing sent.
TEST(IPM, ValoresFaltandoESemEndereco) {
  // Each case below must stop at its own check with one error row of the listed code. For example,
  // a cancel with an empty motive gives X110. None of these cases may send anything.
  IPM100 a;
  TInfConsultaNFSe porCodigo;
  porCodigo.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  const auto& ws = a.nfse.WebService();
  struct Caso {
    std::function<void()> chamar;
    const TNFSeEventoCollection* erros;
    std::string codigo;
  };
  const std::vector<Caso> casos{
      {[&] { a.nfse.ConsultarLoteRps(""); }, &ws.ConsultaLoteRps.Erros, "X101"},
      {[&] { a.nfse.ConsultarNFSePorRps("", "1", "1"); }, &ws.ConsultaNFSeporRps.Erros, "X102"},
      {[&] { a.nfse.ConsultarNFSePorRps("77", "", "1"); }, &ws.ConsultaNFSeporRps.Erros, "X103"},
      {[&] { a.ConsultarPorNumero("", "1", "9"); }, &ws.ConsultaNFSe.Erros, "X108"},
      {[&] { a.ConsultarPorNumero("321", "", "9"); }, &ws.ConsultaNFSe.Erros, "X112"},
      {[&] { a.ConsultarPorNumero("321", "1", ""); }, &ws.ConsultaNFSe.Erros, "X121"},
      {[&] { a.nfse.ConsultarNFSeGenerico(porCodigo); }, &ws.ConsultaNFSe.Erros, "X117"},
      {[&] { a.Cancelar("", "1", "m"); }, &ws.CancelaNFSe.Erros, "X108"},
      {[&] { a.Cancelar("321", "", "m"); }, &ws.CancelaNFSe.Erros, "X112"},
      {[&] { a.Cancelar("321", "1", ""); }, &ws.CancelaNFSe.Erros, "X110"},
  };
  for (const Caso& c : casos) {
    c.chamar();
    // Count is exactly one, so a check that reports more than one missing value would fail here.
    ASSERT_EQ(c.erros->Count(), 1) << c.codigo;
    EXPECT_EQ(c.erros->Items(0).Codigo, c.codigo);
  }
  EXPECT_EQ(a.Enviados(), 0u);

  // No address, but the default query text remains: the client gets that text alone as its target.
  // This gives a connection error that is not the missing-URL message, and no request reaches the
  // service.
  IPM100 semEndereco({}, "");
  semEndereco.nfse.ConsultarLoteRps("P1");
  const auto linhas = AmbienteProprio::Linhas(semEndereco.nfse.WebService().ConsultaLoteRps.Erros);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].rfind("X999|Erro de Conexão: ", 0), 0u) << linhas[0];
  EXPECT_EQ(linhas[0].find("Não informado a URL"), std::string::npos) << linhas[0];
  EXPECT_EQ(semEndereco.Enviados(), 0u);

  // With the query text turned off as well, there is nothing to send to, and the environment's
  // missing-URL message is reported.
  IPM100 nadaAlem("ParametroExtra:nenhum", "");
  nadaAlem.nfse.ConsultarLoteRps("P1");
  EXPECT_EQ(AmbienteProprio::Linhas(nadaAlem.nfse.WebService().ConsultaLoteRps.Erros),
            (std::vector<std::string>{"X999|Erro de Conexão: Não informado a URL de Produção, favor entrar em "
                                      "contato com a Prefeitura ou Provedor."}));
  EXPECT_EQ(nadaAlem.Enviados(), 0u);
}

// The replies the service gives, cleaned and read into rows.
TEST(IPM, RespostasEmLinhas) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    std::vector<std::string> erros, alertas;
  };
  // A code with text after " - " is split there. 00001 goes to alerts and other codes to errors.
  // JSON code "1" becomes "00001", and "1234567" is cut to its first five digits. Plain text gets
  // code 999, but text holding "<" or "&" gets an empty code. The codigo_html page is dropped
  // before reading. Markup that is not XML, or an empty body, gives X999.
  const std::vector<Caso> casos{
      {"sucesso sem texto", RespostaXml("<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem></retorno>"),
       {}, {"00001|Sucesso"}},
      {"mensagem com texto", RespostaXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<retorno>\n  <mensagem>"
                                         "<codigo>00120</codigo><Mensagem>Nota n\xE3o encontrada</Mensagem></mensagem>"
                                         "\n</retorno>"),
       {"00120|Nota não encontrada"}, {}},
      {"JSON", fakes::FakeNFSe::Json(R"({"retorno":{"code":"1","msg":"ok & certo"}})"), {}, {"00001|ok & certo"}},
      {"JSON de código longo", fakes::FakeNFSe::Json(R"({"retorno":{"code":"1234567","msg":"erro"}})"),
       {"12345|erro"}, {}},
      {"texto simples", fakes::Reply::Ok("Usuario ou senha invalidos", "text/plain"),
       {"999|Usuario ou senha invalidos"}, {}},
      {"texto com sinal", fakes::Reply::Ok("limite < 10 & acima", "text/plain"), {"|limite < 10 & acima"}, {}},
      {"página HTML da nota", RespostaXml("<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem>"
                                         "<codigo_html><html><p>nota</html></codigo_html></retorno>"),
       {}, {"00001|Sucesso"}},
      {"não é XML", RespostaXml("<html><body>Erro <b>interno</body>"), {"X999"}, {}},
      {"vazia", fakes::FakeNFSe::Vazia(), {"X999"}, {}},
  };
  for (const Caso& c : casos) {
    IPM100 a;
    a.servico.Responder("/ws", "", c.resposta);
    a.nfse.ConsultarLoteRps("P1");
    const auto& r = a.nfse.WebService().ConsultaLoteRps;
    EXPECT_EQ(AmbienteProprio::Linhas(r.Erros, true), c.erros) << c.nome;
    EXPECT_EQ(AmbienteProprio::Linhas(r.Alertas), c.alertas) << c.nome;
    // Sucesso tracks errors only, so a reply with alerts alone still succeeds.
    EXPECT_EQ(r.Sucesso, c.erros.empty()) << c.nome;
  }
}

// Replies holding "nfse" documents where none comes: "X203".
TEST(IPM, DocumentosAusentes) {
  IPM100 a;
  // The documentos group holds only a message, with no nf, so the cancel fails with X203 even
  // though that message says Ok.
  a.servico.Responder("/ws", "", RespostaXml("<nfse><documentos><mensagem><codigo>00001 - Ok</codigo></mensagem>"
                                             "</documentos></nfse>"));
  a.Cancelar("321", "1", "m");
  EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().CancelaNFSe.Erros),
            (std::vector<std::string>{"X203|Não foi retornado nenhuma NFSe."}));
}

// A reply without documents completes the note of the list: number,
// series, date and code go into its "nf" group, an element it already had
// is filled and the one added stays empty.
TEST(IPM, NotaCompletadaPelaResposta) {
  IPM100 a;
  // Ler puts a note in the list whose RPS number 77 matches the reply's. That match lets the
  // reply, which has no nfse document, complete this note.
  a.Ler("<nfse><nf><valor_total>10,00</valor_total><numero_nfse>0</numero_nfse></nf>"
        "<rps><nro_recibo_provisorio>77</nro_recibo_provisorio></rps></nfse>");
  // The hour comes with seconds here ("09:30:15"), unlike the cancel reply's "10:20", and both
  // forms must be read.
  a.servico.Responder("/ws", "", RespostaXml("<retorno><numero_nfse>555</numero_nfse><serie_nfse>2</serie_nfse>"
                                             "<data_nfse>06/03/2024</data_nfse><hora_nfse>09:30:15</hora_nfse>"
                                             "<cod_verificador_autenticidade>K7</cod_verificador_autenticidade>"
                                             "<rps><nro_recibo_provisorio>77</nro_recibo_provisorio></rps></retorno>"));
  a.nfse.ConsultarLoteRps("P1");
  const auto& r = a.nfse.WebService().ConsultaLoteRps;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNotaFiscal& nota = a.nfse.NotasFiscais().Items(0);
  EXPECT_EQ(nota.NFSe().Numero, "555");
  EXPECT_EQ(nota.NFSe().SeriePrestacao, "2");
  EXPECT_EQ(nota.NFSe().DataEmissao, DiaHora(6, 9, 30, 15));
  EXPECT_EQ(nota.NFSe().CodigoVerificacao, "K7");
  EXPECT_NE(nota.XmlNfse().find("<numero_nfse>555</numero_nfse>"), std::string::npos) << nota.XmlNfse();
  // Both forms must be present: the element the note had is filled with 555, and the element added
  // to the nf group stays empty.
  EXPECT_NE(nota.XmlNfse().find("<numero_nfse/>"), std::string::npos) << nota.XmlNfse();
  ASSERT_EQ(r.Resumos.Count(), 1);
  // The summary of the lot consult points at the completed note by its file name, which must not
  // be empty.
  EXPECT_EQ(r.Resumos.Items(0).NomeArq, nota.NomeArq);
  EXPECT_FALSE(nota.NomeArq.empty());
}

// Version 1.01: Basic authentication (a single colon when the login is
// empty), no client certificate; the consults are sent, the series
// element is "serie_nfse", and there is no consult by RPS.
TEST(IPM, Versao101) {
  // Version 1.01 with the municipality's cancel-signing parameter and no login set.
  AmbienteProprio a("IPM", "1.01", "Params=Assinar:AssCancelarNfse\n");
  a.servico.Responder("/ws", "", RespostaXml(kNota));
  a.nfse.ConsultarNFSePorPeriodo(DiaHora(1, 0, 0), DiaHora(31, 0, 0));
  auto req = a.servico.Requisicoes().back();
  // Version 1.01 sends a single part named after the file itself, with no "login" or "senha" parts
  // as in 1.00.
  ASSERT_EQ(req.partes.size(), 1u);
  EXPECT_EQ(req.partes[0].name, "2024030120240331-con-nfse.xml");
  EXPECT_EQ(req.partes[0].filename, "2024030120240331-con-nfse.xml");
  EXPECT_EQ(req.partes[0].content, "");
  // The Basic header encodes "user:password" with both empty, that is, just ":".
  EXPECT_EQ(req.authorization, "Basic Og==");
  EXPECT_TRUE(req.clientSubject.empty());
  // The note in the reply is read into the list, so the 1.01 consult by period does more than
  // send.
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);

  TInfConsultaNFSe c;
  c.tpConsulta = TtpConsulta::tcPorNumero;
  c.NumeroIniNFSe = "321";
  c.SerieNFSe = "1";
  c.CadEconomico = "9";
  // Only the start number is set, yet it fills "numero". In 1.01 the series element is
  // "serie_nfse".
  a.nfse.ConsultarNFSeGenerico(c);
  EXPECT_EQ(a.servico.Requisicoes().back().partes[0].content,
            "<nfse><pesquisa><numero>321</numero><serie_nfse>1</serie_nfse><cadastro>9</cadastro></pesquisa></nfse>");

  TInfCancelamento canc;
  canc.NumeroNFSe = "321";
  canc.SerieNFSe = "1";
  canc.MotCancelamento = "m";
  a.nfse.CancelarNFSe(canc);
  // Signed by the municipality's "Assinar", still without a client
  // certificate.
  EXPECT_EQ(testnfse::SemValoresDaAssinatura(a.servico.Requisicoes().back().partes[0].content),
            "<nfse Id=\"nota\"><nf><numero>321</numero><serie_nfse>1</serie_nfse><situacao>C</situacao><observacao>m"
            "</observacao></nf><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8175</cidade></prestador><Signature/>"
            "</nfse>");
  EXPECT_TRUE(a.servico.Requisicoes().back().clientSubject.empty());

  // Snapshot of the sent count, to show the consult by RPS below sends nothing.
  const std::size_t antes = a.Enviados();
  a.nfse.ConsultarNFSePorRps("77", "1", "1");
  EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().ConsultaNFSeporRps.Erros),
            (std::vector<std::string>{"X999|Erro de Conexão: Serviço não implementado para este provedor."}));
  EXPECT_EQ(a.Enviados(), antes);
}

// The clean-up on its own: the client's public step and the whole chain.
TEST(IPM, LimpezaDoRetorno) {
  // AjustarRetornoIPM drops the whole codigo_html element, content included. Text without markup
  // is wrapped as a message with code 999.
  EXPECT_EQ(AjustarRetornoIPM("<retorno><a>1</a><codigo_html>&lt;p&gt;</codigo_html></retorno>"),
            "<retorno><a>1</a></retorno>");
  EXPECT_EQ(AjustarRetornoIPM("sem marcação"),
            "<retorno><mensagem><codigo>999</codigo><Mensagem>sem marcação</Mensagem></mensagem></retorno>");
  // LimparRetornoIPM also drops the XML declaration, the CR LF line breaks and the blanks between
  // tags.
  EXPECT_EQ(LimparRetornoIPM("<?xml version=\"1.0\"?>\r\n<retorno>\r\n  <mensagem> <codigo>1</codigo></mensagem>\r\n"
                             "</retorno>"),
            "<retorno><mensagem><codigo>1</codigo></mensagem></retorno>");
  // A text that only looks like JSON is read as text.
  EXPECT_EQ(LimparRetornoIPM("{\"a\":\"b"), "<retorno><mensagem><codigo>999</codigo><Mensagem>{&quot;a&quot;:&quot;b"
                                            "</Mensagem></mensagem></retorno>");
  // JSON without a "retorno" object cleans to an empty string.
  EXPECT_EQ(LimparRetornoIPM(R"({"outro":{"code":"1","msg":"x"}})"), "");
}

// ---- Reader ------------------------------------------------------------------------------------------------

TEST(IPM, LeitorNotaComTodosOsCampos) {
  AmbienteProprio a("IPM", "1.00");
  // Ler reads the XML as a note of the list and returns its NFSe for the checks.
  const TNFSe& n = a.Ler(kNota);
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.CodigoVerificacao, "ABC123XYZ");
  EXPECT_EQ(n.Link, "https://nfse.exemplo/consulta?id=321&c=ABC123XYZ");
  EXPECT_EQ(n.Competencia, platform::EncodeDate(2024, 3, 5));
  // The expected time also needs the fixture's RPS date to carry 14:05.
  EXPECT_EQ(n.DataEmissao, DiaHora(4, 14, 5));  // the RPS's, the note having its number
  EXPECT_EQ(n.DataEmissaoRps, DiaHora(4, 14, 5));
  EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "1");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  EXPECT_EQ(n.OutrasInformacoes, "Primeira linha\r\nSegunda linha");
  EXPECT_EQ(n.CondicaoPagamento.Condicao, TnfseCondicaoPagamento::cpPIX);

  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "33444555000166");
  EXPECT_EQ(n.Prestador.Endereco.CodigoMunicipio, "4208906");
  EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Jaraguá do Sul");
  EXPECT_EQ(n.Prestador.Endereco.UF, "SC");

  const TDadosTomador& t = n.Tomador;
  EXPECT_EQ(t.RazaoSocial, "Tomadora Exemplo & Cia Ltda");
  EXPECT_EQ(t.NomeFantasia, "Tomadora");
  EXPECT_EQ(t.Endereco.EnderecoInformado, TnfseSimNaoOpc::snoSim);
  EXPECT_EQ(t.Endereco.Endereco, "Rua das Palmeiras");
  EXPECT_EQ(t.Endereco.Numero, "450");
  EXPECT_EQ(t.Endereco.Complemento, "Sala 3");
  EXPECT_EQ(t.Endereco.PontoReferencia, "Próximo à praça");
  EXPECT_EQ(t.Endereco.Bairro, "Centro");
  EXPECT_EQ(t.Endereco.CodigoMunicipio, "4208906");
  EXPECT_EQ(t.Endereco.CEP, "89251000");
  EXPECT_EQ(t.Endereco.xMunicipio, "Jaraguá do Sul");
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "11222333000181");
  EXPECT_EQ(t.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJdoMunicipio);
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoEstadual, "254123456");
  EXPECT_EQ(t.Contato.DDD, "47");
  EXPECT_EQ(t.Contato.Telefone, "33710000");
  EXPECT_EQ(t.Contato.Email, "fiscal@tomadora.com.br");

  const TDadosServico& s = n.Servico;
  ASSERT_EQ(s.ItemServico.Count(), 2);
  // const_cast because Items is reached through the const reference to the service; it is only
  // read.
  const auto& i0 = const_cast<TDadosServico&>(s).ItemServico.Items(0);
  EXPECT_EQ(i0.TribMunPrestador, TnfseSimNao::snSim);
  EXPECT_EQ(i0.CodMunPrestacao, "4208906");
  EXPECT_EQ(i0.ItemListaServico, "14.01");
  EXPECT_FALSE(i0.xItemListaServico.empty());
  EXPECT_EQ(i0.TipoUnidade, TUnidade::tuQtde);
  EXPECT_EQ(i0.CodigoCnae, "004520001");
  // Total 600 = 2 × 300, and ValorISS 12 = 600 × 2%.
  EXPECT_DOUBLE_EQ(i0.Quantidade, 2);
  EXPECT_DOUBLE_EQ(i0.ValorUnitario, 300);
  EXPECT_DOUBLE_EQ(i0.ValorTotal, 600);
  EXPECT_EQ(i0.Descricao, "Revisão\r\nTroca de óleo");
  EXPECT_DOUBLE_EQ(i0.Aliquota, 2);
  EXPECT_EQ(i0.SituacaoTributaria, 0);
  EXPECT_DOUBLE_EQ(i0.ValorTributavel, 600);
  EXPECT_DOUBLE_EQ(i0.BaseCalculo, 600);
  EXPECT_DOUBLE_EQ(i0.ValorISSRetido, 1.5);
  EXPECT_DOUBLE_EQ(i0.DescontoIncondicionado, 10);
  EXPECT_DOUBLE_EQ(i0.ValorISS, 12);
  EXPECT_EQ(i0.CodCNO, "CNO-1");
  const auto& i1 = const_cast<TDadosServico&>(s).ItemServico.Items(1);
  EXPECT_EQ(i1.TribMunPrestador, TnfseSimNao::snNao);
  EXPECT_EQ(i1.CodMunPrestacao, "4205407");
  EXPECT_EQ(i1.ItemListaServico, "07.02");
  EXPECT_EQ(i1.CodigoCnae, "000000123");
  EXPECT_EQ(i1.SituacaoTributaria, 2);
  EXPECT_DOUBLE_EQ(i1.ValorDeducoes, 50);
  // The note's ISS 32 below is this item's 20 plus item 0's 12.
  EXPECT_DOUBLE_EQ(i1.ValorISS, 20);

  EXPECT_EQ(s.CodigoMunicipio, "4208906");
  EXPECT_EQ(s.MunicipioIncidencia, 4208906);
  EXPECT_EQ(s.xMunicipioIncidencia, "Jaraguá do Sul/SC");
  EXPECT_EQ(s.MunicipioPrestacaoServico, "Jaraguá do Sul/SC");

  const TValores& v = s.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(v.ValorIr, 15);
  EXPECT_DOUBLE_EQ(v.ValorInss, 12);  // the note's, over the items' sum
  EXPECT_DOUBLE_EQ(v.ValorCsll, 10);
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.ValorCofins, 30);
  EXPECT_DOUBLE_EQ(v.DescontoIncondicionado, 20);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 3.5);
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(v.Aliquota, 5);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 1000);
  EXPECT_DOUBLE_EQ(v.ValorIss, 32);
  // 73.5 = IR 15 + INSS 12 + CSLL 10 + PIS 6.5 + COFINS 30.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 73.5);
  // 903 = 1000 services − 73.5 federal − 3.5 ISS withheld − 20 unconditional discount. The total
  // of 980 is 1000 − 20.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 903);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 980);

  // Read again (a note whose XML is completed), the items are not doubled.
  a.nfse.NotasFiscais().Items(0).SetXmlNfse(kNota);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Servico.ItemServico.Count(), 2);
}

TEST(IPM, LeitorVariantes) {
  AmbienteProprio a("IPM", "1.01");
  // Builds a taker of the given type and city, with a punctuated CPF, a foreign identifier, and a
  // state and country.
  auto tomador = [](const std::string& tipo, const std::string& cidade) {
    return "<tomador><tipo>" + tipo + "</tipo><cpfcnpj>123.456.789-09</cpfcnpj><cidade>" + cidade +
           "</cidade><identificador>P-99</identificador><estado>Buenos Aires</estado><pais>Argentina</pais></tomador>";
  };
  const std::string prestador = "<prestador><cidade>8175</cidade></prestador>";

  // Type "F" gives a natural person, with only the digits of the CPF kept.
  TNFSe n = a.Ler("<nfse>" + prestador + tomador("F", "8175") + "</nfse>");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  // Type "2" with city 8105 gives a company outside the municipality. The same digits are padded
  // to 14: "00012345678909".
  n = a.Ler("<nfse>" + prestador + tomador("2", "8105") + "</nfse>");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "00012345678909");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJforaMunicipio);
  // Type "E", a foreigner: identificador becomes the foreign document. The state and city names
  // are kept as text, and no municipality code is set.
  n = a.Ler("<nfse>" + prestador + tomador("E", "Buenos Aires") + "</nfse>");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.DocEstrangeiro, "P-99");
  EXPECT_EQ(n.Tomador.Endereco.UF, "Buenos Aires");
  EXPECT_EQ(n.Tomador.Endereco.xPais, "Argentina");
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Buenos Aires");
  EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "");

  // The number given by the service, when the note has none of its own;
  // items written as "item"; a cancelled note; the incidence at the
  // taker's municipality.
  n = a.Ler("<retorno><nfse><nf><numero_nfse>900</numero_nfse><serie_nfse>3</serie_nfse><data_nfse>07/03/2024"
            "</data_nfse><hora_nfse>14:05:00-03</hora_nfse><situacao>C</situacao></nf>" +
            tomador("J", "8105") + "<itens><item><tributa_municipio_prestador>N</tributa_municipio_prestador>"
            "<codigo_local_prestacao_servico>8175</codigo_local_prestacao_servico></item></itens></nfse></retorno>");
  EXPECT_EQ(n.Numero, "900");
  EXPECT_EQ(n.SeriePrestacao, "3");
  // The "-03" after the hour is not applied as an offset: the time stays 14:05.
  EXPECT_EQ(n.DataEmissao, DiaHora(7, 14, 5));
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 4205407);
  EXPECT_EQ(n.Servico.xMunicipioIncidencia, "Florianópolis/SC");

  // A "<" typed in a text stays text (the entities are decoded once).
  n = a.Ler("<nfse><nf><observacao>Obra &lt;Bloco A&gt; &amp; anexos</observacao></nf></nfse>");
  EXPECT_EQ(n.OutrasInformacoes, "Obra <Bloco A> & anexos");

  // Day 32 is not a valid date, and the reader throws instead of storing some value.
  EXPECT_ANY_THROW(a.Ler("<nfse><nf><data_fato>32/03/2024</data_fato></nf></nfse>"));
}

}  // namespace
}  // namespace nfse
