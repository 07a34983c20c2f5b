/*
 * Runs one provider dialect at a time against a fake NFS-e service and compares what it sends and
 * reads with fixtures. AmbienteDialeto points a test municipality's table row at the fake service,
 * writes open schemas and selects the provider. Each Testar... function then builds a fresh
 * environment, registers one reply, runs a consult or operation and checks the recorded requests,
 * the response's error rows and the notes read. Campo and Resultado flatten notes and messages
 * into text rows, which are compared with the folder's tsv files or with each other.
 * TestarOperacoes chooses each row's reply and fixed input from the row's fields, and TestarFalhas
 * feeds it broken replies.
 */
#include "nfse/support/HarnessDialeto.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "nfse/framework/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "fakes/TestPki.h"
#include "support/Files.h"
#include "support/Xmlsec1.h"
#include "support/Fixtures.h"

namespace testnfse {

// The refusal checked on the ABRASF 1 layouts, which offer the batch
// situation: the access token.
void RecusarToken(nfse::TVORuNFSe& n) { n.GerarToken(); }

// The first "<Signature ...>...</Signature>" of a text as "<Signature/>";
// empty when there is none.
std::string SemValoresDaAssinatura(const std::string& texto) {
  // As markup, or escaped in a text parameter.
  struct TForma {
    // For each form: the text that opens the element, the text that closes it, and what the whole
    // element becomes.
    std::string inicio, fim, troca;
  };
  // The markup form is tried first. The first form that has both an opening and a later closing
  // decides the result, so an escaped signature is reduced only when the text has no markup one.
  // Example: "a<Signature x>v</Signature>b" gives "a<Signature/>b".
  for (const TForma& f : {TForma{"<Signature", "</Signature>", "<Signature/>"},
                          TForma{"&lt;Signature", "&lt;/Signature&gt;", "&lt;Signature/&gt;"}}) {
    const auto de = texto.find(f.inicio);
    // The closing text is searched from the opening, so a closing text that comes before it is not
    // taken. When there is no opening, the search starts at 0, but the test below rejects that
    // case anyway.
    const auto ate = texto.find(f.fim, de == std::string::npos ? 0 : de);
    if (de != std::string::npos && ate != std::string::npos)
      return texto.substr(0, de) + f.troca + texto.substr(ate + f.fim.size());
  }
  // Neither form was found whole: the result is empty, not the text unchanged.
  return {};
}

// Unlike SemValoresDaAssinatura, this reduces every signature in both forms and returns the text
// unchanged when it has none.
std::string SemValoresDasAssinaturas(std::string texto) {
  struct TForma {
    std::string inicio, fim, troca;
  };
  // The markup pass runs over the whole text before the escaped pass, so a body can carry
  // signatures in both forms.
  for (const TForma& f : {TForma{"<Signature", "</Signature>", "<Signature/>"},
                          TForma{"&lt;Signature", "&lt;/Signature&gt;", "&lt;Signature/&gt;"}}) {
    std::size_t de = 0;
    while ((de = texto.find(f.inicio, de)) != std::string::npos) {
      const std::size_t ate = texto.find(f.fim, de);
      // An opening with no closing after it ends this form's pass and leaves the rest as it is.
      if (ate == std::string::npos) break;
      texto.replace(de, ate + f.fim.size() - de, f.troca);
      // The search resumes after the placeholder, which itself starts with the opening text.
      // Without this step it would be found again and, with a later closing text, swallow the text
      // between them.
      de += f.troca.size();
    }
  }
  return texto;
}

// Two decimals, as printf rounds them, e.g. 920 gives "920.00" and 0.005 may round either way, as
// binary doubles do; used for every money field compared with campos.tsv.
std::string Dinheiro(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// "&" is replaced first, so the "&" of the "&lt;" and "&gt;" written after it is not escaped a
// second time. Example: "<a>&</a>" gives "&lt;a&gt;&amp;&lt;/a&gt;". Quotes are left as they are.
std::string Escapado(const std::string& xml) {
  return platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(xml, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

// "&amp;" is decoded last, so "&amp;lt;" gives the text "&lt;" and not "<", which keeps
// Desescapado(Escapado(x)) == x.
std::string Desescapado(const std::string& texto) {
  return platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(texto, "&lt;", "<"), "&gt;", ">"), "&amp;", "&");
}

// A field of a note as text, by the name used in campos.tsv.
std::string Campo(const nfse::TNFSe& n, const std::string& nome) {
  // Returns each field in the exact text form that campos.tsv writes. Dates are shown to the
  // minute, the RPS as "number/series", the address parts joined by "|", and money with two
  // decimals.
  const auto& v = n.Servico.Valores;
  // Seconds are dropped, so two readings that differ only in seconds compare equal.
  auto data = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); };
  if (nome == "Numero") return n.Numero;
  if (nome == "CodigoVerificacao") return n.CodigoVerificacao;
  if (nome == "DataEmissao") return data(n.DataEmissao);
  if (nome == "Competencia") return data(n.Competencia);
  if (nome == "Rps") return n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie;
  if (nome == "Prestador.CpfCnpj") return n.Prestador.IdentificacaoPrestador.CpfCnpj;
  if (nome == "Prestador.InscricaoMunicipal") return n.Prestador.IdentificacaoPrestador.InscricaoMunicipal;
  if (nome == "Prestador.RazaoSocial") return n.Prestador.RazaoSocial;
  if (nome == "Prestador.Endereco") {
    const auto& e = n.Prestador.Endereco;
    // The parts are joined in this fixed order. An empty part still leaves its separator, e.g.
    // "Rua A|10||9999101|SP|01000000" when there is no neighbourhood.
    return e.Endereco + "|" + e.Numero + "|" + e.Bairro + "|" + e.CodigoMunicipio + "|" + e.UF + "|" + e.CEP;
  }
  if (nome == "Tomador.CpfCnpj") return n.Tomador.IdentificacaoTomador.CpfCnpj;
  if (nome == "Tomador.RazaoSocial") return n.Tomador.RazaoSocial;
  if (nome == "ItemListaServico") return n.Servico.ItemListaServico;
  if (nome == "Discriminacao") return n.Servico.Discriminacao;
  // Replacing CRLF with "|" keeps a multi-line text on one tsv row. A lone "\n" is left as it is.
  if (nome == "OutrasInformacoes") return platform::ReplaceAll(n.OutrasInformacoes, "\r\n", "|");
  if (nome == "ValorServicos") return Dinheiro(v.ValorServicos);
  if (nome == "ValorIss") return Dinheiro(v.ValorIss);
  if (nome == "ValorIssRetido") return Dinheiro(v.ValorIssRetido);
  if (nome == "RetencoesFederais") return Dinheiro(v.RetencoesFederais);
  if (nome == "ValorLiquidoNfse") return Dinheiro(v.ValorLiquidoNfse);
  if (nome == "Aliquota") return Dinheiro(v.Aliquota);
  if (nome == "TipoRecolhimento") return n.TipoRecolhimento;
  // Any status other than snCancelado is written "normal".
  if (nome == "Situacao") return n.SituacaoNfse == nfse::TStatusNFSe::snCancelado ? "cancelada" : "normal";
  if (nome == "Cancelamento") return data(n.NfseCancelamento.DataHora);
  if (nome == "MotivoCancelamento") return n.MotivoCancelamento;
  // An unknown name fails the test. It also returns an empty text, so the caller's comparison
  // fails too unless an empty value was expected.
  ADD_FAILURE() << "campo desconhecido: " << nome;
  return {};
}

// Flattens a reading into comparable rows: "index|field|value" for each of the 24 fields of every
// note, then "Erros|code|description" and "Alertas|code|description" in list order. Two notes and
// one error give 49 rows.
std::vector<std::string> Resultado(nfse::TVORuNFSe& n, const nfse::TNFSeWebserviceResponse& r) {
  static const char* const kCampos[] = {
      "Numero", "CodigoVerificacao", "DataEmissao", "Competencia", "Rps", "Prestador.CpfCnpj",
      "Prestador.InscricaoMunicipal", "Prestador.RazaoSocial", "Prestador.Endereco", "Tomador.CpfCnpj",
      "Tomador.RazaoSocial", "ItemListaServico", "Discriminacao", "OutrasInformacoes", "ValorServicos", "ValorIss",
      "ValorIssRetido", "RetencoesFederais", "ValorLiquidoNfse", "Aliquota", "TipoRecolhimento", "Situacao",
      "Cancelamento", "MotivoCancelamento"};
  std::vector<std::string> linhas;
  // Notes come first, in list order, so two readings compare equal only if they read the same
  // notes in the same order.
  for (int i = 0; i < n.NotasFiscais().Count(); ++i)
    for (const char* campo : kCampos)
      linhas.push_back(std::to_string(i) + "|" + campo + "|" + Campo(n.NotasFiscais().Items(i).NFSe(), campo));
  for (int i = 0; i < r.Erros.Count(); ++i)
    linhas.push_back("Erros|" + r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao);
  for (int i = 0; i < r.Alertas.Count(); ++i)
    linhas.push_back("Alertas|" + r.Alertas.Items(i).Codigo + "|" + r.Alertas.Items(i).Descricao);
  return linhas;
}

// Reads a tsv fixture into rows of columns. It skips empty lines and lines that start with "#",
// and splits on every tab.
std::vector<std::vector<std::string>> LinhasTsv(const std::string& relativo) {
  std::vector<std::vector<std::string>> r;
  std::istringstream in(testsupport::ReadFileBytes(testsupport::Fixture(relativo)));
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.empty() || linha[0] == '#') continue;
    std::vector<std::string> colunas;
    std::size_t i = 0, p;
    // Every tab ends a column, so "a\tb\t" gives three columns, the last one empty. A line with no
    // tab is one column.
    while ((p = linha.find('\t', i)) != std::string::npos) {
      colunas.push_back(linha.substr(i, p - i));
      i = p + 1;
    }
    colunas.push_back(linha.substr(i));
    r.push_back(colunas);
  }
  return r;
}

// The fake TLS server asks for a client certificate only when the case says so.
// TestarPedidoEResposta checks that in the recorded clientSubject.
AmbienteDialeto::AmbienteDialeto(const TCasoDialeto& c)
    : AmbienteNFSe(fakes::TlsServer::Options{.requireClientCertificate = c.CertificadoCliente}), caso(c) {
  nfse::RegistrarProvedoresNFSe();
  // Only a case that brings its own factory registers it, under the case's class name. The member
  // keeps it for the environment's lifetime.
  if (c.Criador) registro = std::make_unique<RegistroTemporario>(c.Classe, c.Criador);
  // Test municipality 9999101 gets the case's provider and version. Both its production and
  // homologation addresses point at "/ws" on the fake service, and the case's SecaoExtra is added
  // after the table.
  GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade Teste\nUF=SP\nProvedor=" + c.Provedor +
                                          "\nVersao=" + c.Versao + "\nProRecepcionar=" + servico.Url("/ws") +
                                          "\nHomRecepcionar=" + servico.Url("/ws") + "\n" + c.SecaoExtra);
  std::vector<std::string> raizes = c.Namespaces;
  // With no roots from the case, the open schema accepts the ABRASF request roots and "Arg".
  if (raizes.empty())
    raizes = {"ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseFaixaEnvio",
              "ConsultarNfseEnvio", "ConsultarSituacaoLoteRpsEnvio", "ConsultarLoteRpsEnvio", "ConsultarNfseRpsEnvio",
              "ConsultarNfsePorRpsEnvio", "ConsultarUrlNfseEnvio", "CancelarNfseEnvio", "EnviarLoteRpsEnvio",
              "EnviarLoteRpsSincronoEnvio", "GerarNfseEnvio", "SubstituirNfseEnvio", "Arg"};
  // The schema goes to the case's own path, or to <provider>/<version>/nfse.xsd. A schema with no
  // namespace is written without an empty targetNamespace attribute.
  GravarTexto(c.Schema.empty() ? pastaSchemas / c.Provedor / c.Versao / "nfse.xsd" : pastaSchemas / c.Schema,
              c.SchemaNameSpace.empty()
                  ? platform::ReplaceAll(SchemaAberto("", raizes), " targetNamespace=\"\"", "")
                  : SchemaAberto(c.SchemaNameSpace, raizes));
  // Extra schema files, each with its own namespace, accept the same roots.
  for (const auto& [caminho, ns] : c.OutrosSchemas) GravarTexto(pastaSchemas / caminho, SchemaAberto(ns, raizes));
  Configurar(nfse);
  if (c.Preparar) c.Preparar(nfse);
  // The code is set last, after the table, the schemas and the case's Preparar.
  // ProvedorSelecionado keeps the same order: table, then code, then Provider().
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
}

void AmbienteDialeto::Responder(const std::string& arquivo) {
  // The fixture is taken from the case's folder under nfse/ and served on the case's path and SOAP
  // action.
  servico.Responder(caso.Caminho, caso.Acao, RespostaFixture("nfse/" + caso.Pasta + "/" + arquivo));
}

void AmbienteDialeto::ResponderTexto(const std::string& resposta) {
  // The text is served as it is, with no envelope added, so a test can hand over a whole reply it
  // built itself.
  servico.Responder(caso.Caminho, caso.Acao, fakes::Reply::Ok(resposta, "text/xml; charset=utf-8"));
}

std::string AmbienteDialeto::ComServicoMarcado(const std::string& texto) const {
  // The fake service's base address changes from run to run. Writing it as "{servico}" lets
  // request bodies compare with fixture files.
  return platform::ReplaceAll(texto, servico.Url(""), "{servico}");
}

namespace {

// A row's consult for the fixed input, and the response it fills.
void ConsultaDoCaso(nfse::TVORuNFSe& n, TConsultaDialeto AConsulta) {
  // Every dialect consult uses the same input, so the envio fixtures can hold fixed values.
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  switch (AConsulta) {
    case TConsultaDialeto::Periodo: n.ConsultarNFSePorPeriodo(inicio, fim, 1, {}, nfse::TtpPeriodo::tpEmissao); return;
    case TConsultaDialeto::Faixa: n.ConsultarNFSePorFaixa("101", "102"); return;
    case TConsultaDialeto::PorRps: n.ConsultarNFSePorRps("7", "A", "1"); return;
    case TConsultaDialeto::Lote: n.ConsultarLoteRps("P123", "12"); return;
    // ServicoTomado leaves the switch and runs the call below it.
    case TConsultaDialeto::ServicoTomado: break;
  }
  n.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim);
}

// By-RPS and batch consults fill their own responses. Period, range and services-taken consults
// all fill ConsultaNFSe.
const nfse::TNFSeWebserviceResponse& RespostaDoCaso(nfse::TVORuNFSe& n, TConsultaDialeto AConsulta) {
  if (AConsulta == TConsultaDialeto::PorRps) return n.WebService().ConsultaNFSeporRps;
  if (AConsulta == TConsultaDialeto::Lote) return n.WebService().ConsultaLoteRps;
  return n.WebService().ConsultaNFSe;
}

}  // namespace

void AmbienteDialeto::Consultar() { ConsultaDoCaso(nfse, caso.Consulta); }

const nfse::TNFSeWebserviceResponse& AmbienteDialeto::RespostaDaConsulta() {
  return RespostaDoCaso(nfse, caso.Consulta);
}

// Checks one full round trip of the case's consult: the class chosen, a single request with the
// case's action and certificate use, and the request body equal to the envio fixture. It then
// checks the notes read against campos.tsv.
void TestarPedidoEResposta(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.Classe);
  a.Responder("resposta-" + c.NomeConsulta() + ".xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto req = a.servico.Requisicoes()[0];
  EXPECT_EQ(req.acao, c.Acao);
  EXPECT_EQ(req.clientSubject.empty(), !c.CertificadoCliente) << req.clientSubject;
  // The case's Normalizar runs before the address is marked, so it sees the body as it was sent.
  const std::string corpo = a.ComServicoMarcado(c.Normalizar ? c.Normalizar(req.body) : req.body);
  EXPECT_NE(corpo.find(c.NameSpace), std::string::npos) << req.body;
  // A body must hold "Signature" exactly when the case is signed, so a signature present or
  // missing by mistake fails here first.
  EXPECT_EQ(c.Assinado, corpo.find("Signature") != std::string::npos) << req.body;
  // A signed body is compared with its signatures reduced to a bare "<Signature/>", so the fixture
  // holds no signature values.
  EXPECT_EQ(c.Assinado ? SemValoresDasAssinaturas(corpo) : corpo,
            testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/" + c.ArquivoEnvio())))
      << req.body;
  a.ConferirCampos();
}

// Each campos.tsv row is the note index, the field name and the expected text. Example:
// "0\tNumero\t101" checks that Campo(note 0, "Numero") is "101".
void AmbienteDialeto::ConferirCampos() {
  const auto& r = RespostaDaConsulta();
  // When the consult failed, the first error's code and text are shown.
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
  const auto campos = LinhasTsv("nfse/" + caso.Pasta + "/campos.tsv");
  ASSERT_FALSE(campos.empty()) << "campos.tsv sem linhas em " << caso.Pasta;
  for (const auto& linha : campos) {
    // A row with a tab inside its value, or with a missing column, stops the check here.
    ASSERT_EQ(linha.size(), 3u);
    const int i = std::stoi(linha[0]);
    // An index past the notes read fails before Items is called.
    ASSERT_LT(i, nfse.NotasFiscais().Count());
    EXPECT_EQ(Campo(nfse.NotasFiscais().Items(i).NFSe(), linha[1]), linha[2]) << "nota " << i << ": " << linha[1];
  }
}

// The tsv rows are compared with Resultado, which starts with note rows. So a reply that leaves
// any note fails the comparison as well as the count check below.
void AmbienteDialeto::ConferirMensagens(const std::string& ATsv) {
  const auto& r = RespostaDaConsulta();
  EXPECT_FALSE(r.Sucesso);
  std::vector<std::string> esperado;
  for (const auto& l : LinhasTsv("nfse/" + caso.Pasta + "/" + ATsv))
    esperado.push_back(l[0] + "|" + l[1] + "|" + l[2]);
  EXPECT_EQ(Resultado(nfse, r), esperado);
  EXPECT_EQ(nfse.NotasFiscais().Count(), 0);
}

// The error reply must fail with the tsv's messages and no notes. When the folder has it, a reply
// that says no note was found is checked in a fresh environment against sem-notas.tsv.
void TestarMensagens(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-erro.xml");
  a.Consultar();
  a.ConferirMensagens();
  // The reply of a service whose schema allows no empty list: a message
  // that no note was found.
  if (std::filesystem::exists(testsupport::Fixture("nfse/" + c.Pasta + "/resposta-sem-notas.xml"))) {
    SCOPED_TRACE("resposta-sem-notas.xml");
    AmbienteDialeto b(c);
    b.Responder("resposta-sem-notas.xml");
    b.Consultar();
    b.ConferirMensagens("sem-notas.tsv");
  }
}

// Each reply is read twice, once as its fixture with the answer escaped and once with the answer
// in a CDATA section. Both readings must pass the folder's checks and give the same Resultado
// rows.
void TestarRespostaEmCDATA(const TCasoDialeto& c) {
  for (const std::string& arquivo : {"resposta-" + c.NomeConsulta() + ".xml", std::string("resposta-erro.xml")}) {
    SCOPED_TRACE(arquivo);
    const std::string escapada = testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/" + arquivo));
    const std::string cdata = RespostaEmCDATA(escapada);
    // The CDATA form must hold a section that begins with markup. Otherwise the fixture had no
    // escaped answer to turn into one, and both readings would be the same text.
    ASSERT_NE(cdata.find("<![CDATA[<"), std::string::npos) << "resposta sem texto escapado: " << arquivo;
    std::vector<std::string> resultados[2];
    for (int forma = 0; forma < 2; ++forma) {
      // Each form gets a fresh environment, so no note or message of the first reading carries
      // into the second.
      AmbienteDialeto a(c);
      a.ResponderTexto(forma == 0 ? escapada : cdata);
      a.Consultar();
      if (arquivo == "resposta-erro.xml")
        a.ConferirMensagens();
      else
        a.ConferirCampos();
      resultados[forma] = Resultado(a.nfse, a.RespostaDaConsulta());
    }
    EXPECT_EQ(resultados[1], resultados[0]);
  }
}

// A reply with an empty list must give exactly one error, X203, and must leave no note behind, not
// even one that was in the list before the call.
void TestarListaVazia(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-vazia.xml");
  // A note of an earlier consult (the consult by RPS adds to the list).
  if (c.Consulta != TConsultaDialeto::PorRps && c.Consulta != TConsultaDialeto::Lote) a.nfse.NotasFiscais().New();
  a.Consultar();
  const auto& r = a.RespostaDaConsulta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

// Consults the layout does not serve must answer at once, with a single error and no request sent.
// Key consults give X001, services taken give the case's code, and provider consults by number
// give X001. Then the case's refused call must throw, and the component must end idle.
void TestarRecusas(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  // The consults the layout does not serve: by key, and on a layout without
  // consults of services (the rows that ask by period) the services taken.
  std::vector<std::function<void()>> consultas{
      [&] { a.nfse.ConsultarNFSePorChave("35240311222333000181000000000001001"); }};
  if (c.Consulta == TConsultaDialeto::Periodo) {
    consultas.push_back([&] {
      a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    });
    if (c.RecusaPrestadoPorNumero)
      consultas.push_back([&] { a.nfse.ConsultarNFSeServicoPrestadoPorNumero("501"); });
  }
  for (std::size_t i = 0; i < consultas.size(); ++i) {
    // The labels follow the order the calls were pushed. Index 1 is services taken only when the
    // row asks by period, which is the only case with more than one call.
    SCOPED_TRACE(i == 0 ? "por chave" : i == 1 ? "serviços tomados" : "prestado por número");
    consultas[i]();
    const auto& r = a.Resposta();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, i == 1 ? c.CodigoServicoTomado : "X001");
    EXPECT_TRUE(a.srv.Requests().empty());
  }
  // The layout may also refuse services taken outright. Then the response is the X999 connection
  // row with the not-implemented text.
  if (c.ServicoTomadoRecusado) {
    a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    const auto& r = a.Resposta();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
    EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
    EXPECT_TRUE(a.srv.Requests().empty());
  }
  // The refused call is the case's Recusada when given, else the situation consult. Returning
  // without an exception is itself a failure.
  try {
    if (c.Recusada)
      c.Recusada(a.nfse);
    else
      a.nfse.ConsultarSituacao("123");
    ADD_FAILURE() << "sem exceção";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
  }
  EXPECT_EQ(a.nfse.Status(), nfse::TStatusVORuNFSe::stNFSeIdle);
  EXPECT_TRUE(a.srv.Requests().empty());
}

// ---- The program's four consults -------------------------------------------------------

std::string NomeConsulta(TConsultaPrograma AConsulta) {
  switch (AConsulta) {
    case TConsultaPrograma::Periodo: return "periodo";
    case TConsultaPrograma::PrestadoPorNumero: return "prestado-numero";
    case TConsultaPrograma::ServicoTomado: return "servico-tomado";
    case TConsultaPrograma::TomadoPorTomador: return "tomado-tomador";
  }
  return {};
}

void ConsultarPrograma(nfse::TVORuNFSe& n, TConsultaPrograma AConsulta) {
  // The same March 2024 period and fixed identifiers as the envio fixtures the bodies are compared
  // with.
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  switch (AConsulta) {
    case TConsultaPrograma::Periodo:
      n.ConsultarNFSePorPeriodo(inicio, fim, 1, {}, nfse::TtpPeriodo::tpEmissao);
      return;
    case TConsultaPrograma::PrestadoPorNumero:
      n.ConsultarNFSeServicoPrestadoPorNumero("123", 1, inicio, fim);
      return;
    case TConsultaPrograma::ServicoTomado:
      n.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim);
      return;
    case TConsultaPrograma::TomadoPorTomador:
      n.ConsultarNFSeServicoTomadoPorTomador("33444555000166", "7788", 1, inicio, fim);
      return;
  }
}

// Each consult runs in its own environment, answered on "/ws" with its own action by the folder's
// empty-list reply. The single request's body must equal envio-<name>.xml. The empty list must be
// read as the service's answer: an error other than X999, and no notes.
void TestarConsultasDoPrograma(const TCasoDialeto& c, const std::vector<TPedidoPrograma>& APedidos) {
  for (const TPedidoPrograma& p : APedidos) {
    SCOPED_TRACE(NomeConsulta(p.Consulta));
    AmbienteDialeto a(c);
    a.servico.Responder("/ws", p.Acao, RespostaFixture("nfse/" + c.Pasta + "/resposta-vazia.xml"));
    ConsultarPrograma(a.nfse, p.Consulta);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].acao, p.Acao);
    // Only the first signature is reduced here. A signed case whose body has no signature compares
    // as empty text.
    EXPECT_EQ(c.Assinado ? SemValoresDaAssinatura(reqs[0].body) : reqs[0].body,
              testsupport::ReadFileBytes(
                  testsupport::Fixture("nfse/" + c.Pasta + "/envio-" + NomeConsulta(p.Consulta) + ".xml")))
        << reqs[0].body;
    const auto& r = a.Resposta();
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_NE(r.Erros.Items(0).Codigo, "X999") << r.Erros.Items(0).Descricao;
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
  }
}

// All the refused consults run in one environment and are checked through the ConsultaNFSe
// response held by reference, which each call updates. Period, when given a code, must answer with
// that error. The others must throw the not-implemented text and leave no error rows. None may
// send a request.
void TestarConsultasRecusadas(const TCasoDialeto& c, const std::vector<TConsultaPrograma>& AConsultas,
                              const std::string& ACodigoPeriodo) {
  AmbienteDialeto a(c);
  ASSERT_TRUE(a.nfse.Provider());
  // A case with no class name skips the class check.
  if (!c.Classe.empty()) { EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.Classe); }
  const nfse::TNFSeWebserviceResponse& r = a.nfse.WebService().ConsultaNFSe;
  for (TConsultaPrograma consulta : AConsultas) {
    SCOPED_TRACE(NomeConsulta(consulta));
    if (consulta == TConsultaPrograma::Periodo && !ACodigoPeriodo.empty()) {
      ConsultarPrograma(a.nfse, consulta);
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0).Codigo, ACodigoPeriodo);
      EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
    } else {
      try {
        ConsultarPrograma(a.nfse, consulta);
        ADD_FAILURE() << "sem exceção";
      } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
      }
      EXPECT_EQ(r.Erros.Count(), 0);
    }
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(a.nfse.Status(), nfse::TStatusVORuNFSe::stNFSeIdle);
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
}

// Each version is selected on a copy of the case. An empty class name means that version must
// select no provider at all.
void TestarClassesPorVersao(const TCasoDialeto& c,
                            const std::vector<std::pair<std::string, std::string>>& AVersoes) {
  for (const auto& [versao, classe] : AVersoes) {
    SCOPED_TRACE(versao);
    TCasoDialeto caso = c;
    caso.Versao = versao;
    AmbienteDialeto a(caso);
    if (classe.empty()) {
      EXPECT_FALSE(a.nfse.Provider());
      continue;
    }
    ASSERT_TRUE(a.nfse.Provider());
    EXPECT_EQ(a.nfse.Provider()->NomeClasse(), classe);
  }
}

// ---- Replies that are not the service's answer ------------------------------------------

TOperacaoResposta OperacaoConsulta(const TCasoDialeto& c) {
  // The consult is captured by value, so the pair does not depend on the case outliving it.
  const TConsultaDialeto consulta = c.Consulta;
  return {[consulta](nfse::TVORuNFSe& n) { ConsultaDoCaso(n, consulta); },
          [consulta](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
            return RespostaDoCaso(n, consulta);
          }};
}

// Replies that are not an answer of the service, each in its own environment. A SOAP fault and
// plain text must give X999 first, and an empty SOAP body must give X201. In every case the
// operation must not throw, must send one request, must fail and must read no note.
void TestarRespostasInvalidas(const TCasoDialeto& c, const TOperacaoResposta& AOperacao) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    const char* codigo;
  };
  const std::vector<Caso> casos{
      {"falha SOAP", fakes::FakeNFSe::FalhaSoap11("soap:Server", "Falha interna do servidor"), "X999"},
      {"texto que não é XML", fakes::Reply::Ok("Serviço temporariamente indisponível", "text/plain; charset=utf-8"),
       "X999"},
      {"resposta vazia", fakes::FakeNFSe::Soap11(""), "X201"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    AmbienteDialeto a(c);
    a.servico.Responder(c.Caminho, c.Acao, caso.resposta);
    ASSERT_NO_THROW(AOperacao.Executar(a.nfse));
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const nfse::TNFSeWebserviceResponse& r = AOperacao.Resposta(a.nfse);
    EXPECT_FALSE(r.Sucesso);
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, caso.codigo) << r.Erros.Items(0).Descricao;
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
  }
}

// ---- Other operations of a dialect ---------------------------------------------------------------

const nfse::TNFSeWebserviceResponse& RespostaDaOperacao(nfse::TVORuNFSe& n, nfse::TMetodo AMetodo) {
  using nfse::TMetodo;
  // Methods not listed, such as the range and services consults, read ConsultaNFSe.
  const auto& ws = n.WebService();
  switch (AMetodo) {
    case TMetodo::tmRecepcionar:
    case TMetodo::tmRecepcionarSincrono:
    // The three issue methods fill the same Emite response.
    case TMetodo::tmGerar: return ws.Emite;
    case TMetodo::tmConsultarSituacao: return ws.ConsultaSituacao;
    case TMetodo::tmConsultarLote: return ws.ConsultaLoteRps;
    case TMetodo::tmConsultarNFSePorRps: return ws.ConsultaNFSeporRps;
    case TMetodo::tmCancelarNFSe: return ws.CancelaNFSe;
    case TMetodo::tmSubstituirNFSe: return ws.SubstituiNFSe;
    default: return ws.ConsultaNFSe;
  }
}

namespace {

using nfse::TMetodo;
using nfse::TVORuNFSe;

// An RPS of the operations' input in the list.
void NotaRps(TVORuNFSe& n, const std::string& numero, const std::string& discriminacao) {
  // Each call adds a new note, so a list can hold several RPS. Every one has series A and a
  // services value of 100.
  nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
  nota.IdentificacaoRps.Numero = numero;
  nota.IdentificacaoRps.Serie = "A";
  nota.Servico.Discriminacao = discriminacao;
  nota.Servico.Valores.ValorServicos = 100;
}

// An issue of the list's notes in the mode given.
void Emitir(TVORuNFSe& n, const std::string& lote, nfse::TmodoEnvio modo) {
  // Emite is cleared first, so the batch number, mode and messages of an earlier issue do not
  // carry into this one. The provider's Emite is called directly, with the list as it stands.
  auto& r = n.WebService().Emite;
  r.Clear();
  r.NumeroLote = lote;
  r.ModoEnvio = modo;
  n.Provider()->Emite();
}

// The batch mode of an issue operation.
nfse::TmodoEnvio ModoDe(TMetodo AMetodo) {
  // Tells the three issue methods apart by batch mode. Any other method gets the unit mode.
  if (AMetodo == TMetodo::tmRecepcionar) return nfse::TmodoEnvio::meLoteAssincrono;
  if (AMetodo == TMetodo::tmRecepcionarSincrono) return nfse::TmodoEnvio::meLoteSincrono;
  return nfse::TmodoEnvio::meUnitario;
}

bool EhEmissao(TMetodo AMetodo) {
  // These three methods are the ones that issue notes.
  return AMetodo == TMetodo::tmRecepcionar || AMetodo == TMetodo::tmRecepcionarSincrono || AMetodo == TMetodo::tmGerar;
}

// ---- PadraoNota101 ----

void ExecutarNota101(TVORuNFSe& n, TMetodo AMetodo) {
  // The input here matches RespostaNota101 and VerificarNota101: RPS 7 series A, batch 12,
  // protocol P123 and note 101.
  if (EhEmissao(AMetodo)) {
    NotaRps(n, "7", "Conserto");
    Emitir(n, "12", ModoDe(AMetodo));
    return;
  }
  switch (AMetodo) {
    case TMetodo::tmConsultarLote: n.ConsultarLoteRps("P123", "12"); return;
    case TMetodo::tmConsultarNFSePorRps: n.ConsultarNFSePorRps("7", "A", "1"); return;
    // The range asks for note 101 alone, the one note the answer returns.
    case TMetodo::tmConsultarNFSePorFaixa: n.ConsultarNFSePorFaixa("101", "101"); return;
    case TMetodo::tmConsultarNFSeServicoPrestado: n.ConsultarNFSeServicoPrestadoPorNumero("101"); return;
    case TMetodo::tmConsultarNFSeServicoTomado:
      n.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
      return;
    case TMetodo::tmCancelarNFSe: {
      nfse::TInfCancelamento c;
      c.NumeroNFSe = "101";
      c.CodCancelamento = "1";
      c.CodVerificacao = "CV101";
      c.MotCancelamento = "Erro";
      c.ChaveNFSe = "K101";
      n.CancelarNFSe(c);
      return;
    }
    case TMetodo::tmSubstituirNFSe: {
      NotaRps(n, "7", "Conserto");
      nfse::TInfCancelamento c;
      c.NumeroNFSe = "101";
      c.CodCancelamento = "1";
      c.CodVerificacao = "CV101";
      c.MotCancelamento = "Erro";
      n.SubstituirNFSe(c);
      return;
    }
    // A method with no execution here fails the test and sends nothing.
    default: ADD_FAILURE() << "operação sem execução de teste";
  }
}

// The element name is ignored. The answer is always the ABRASF 2 one for the method.
std::string RespostaNota101(TMetodo AMetodo, const std::string&) { return RespostaAbrasf2(AMetodo); }

// Checks what RespostaAbrasf2 puts in each answer. An asynchronous issue gives protocol P123. A
// cancellation gives the reply's 2024-03-10T11:00 confirmation. A substitution gives the
// substituting note 102 from NotaAbrasf2("102"). Every other method must leave exactly note 101 in
// the list.
void VerificarNota101(TVORuNFSe& n, TMetodo AMetodo) {
  auto& ws = n.WebService();
  auto nota101 = [&] {
    ASSERT_EQ(n.NotasFiscais().Count(), 1);
    EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "101");
  };
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: EXPECT_EQ(ws.Emite.Protocolo, "P123"); return;
    case TMetodo::tmCancelarNFSe:
      EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", ws.CancelaNFSe.RetCancelamento.DataHora), "2024-03-10 11:00");
      return;
    case TMetodo::tmSubstituirNFSe: EXPECT_EQ(ws.SubstituiNFSe.NumNotaSubstituidora, "102"); return;
    case TMetodo::tmConsultarNFSePorRps:
      EXPECT_EQ(ws.ConsultaNFSeporRps.NumeroNota, "101");
      nota101();
      return;
    default: nota101();
  }
}

// ---- PadraoNota1001 ----

const char* ElementoPadrao(TMetodo AMetodo) {
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return "EnviarLoteRpsResposta";
    case TMetodo::tmRecepcionarSincrono: return "EnviarLoteRpsSincronoResposta";
    case TMetodo::tmGerar: return "GerarNfseResposta";
    case TMetodo::tmConsultarLote: return "ConsultarLoteRpsResposta";
    case TMetodo::tmConsultarNFSePorRps: return "ConsultarNfseRpsResposta";
    case TMetodo::tmConsultarNFSePorFaixa: return "ConsultarNfseFaixaResposta";
    case TMetodo::tmConsultarNFSeServicoPrestado: return "ConsultarNfseServicoPrestadoResposta";
    case TMetodo::tmConsultarNFSeServicoTomado: return "ConsultarNfseServicoTomadoResposta";
    case TMetodo::tmCancelarNFSe: return "CancelarNfseResposta";
    case TMetodo::tmSubstituirNFSe: return "SubstituirNfseResposta";
    default: break;
  }
  ADD_FAILURE() << "operação sem resposta de teste";
  return "";
}

// A returned note of the standard answers.
std::string Comp(const std::string& numero, const std::string& rps) {
  // A version 2.04 note whose verification code is "CV-" plus its number, for an RPS of series A
  // and type 1.
  return "<CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"nfse" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV-" + numero + "</CodigoVerificacao><DataEmissao>2024-04-01T10:00:00"
         "</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" +
         rps + "</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico>"
         "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

// Checks what RespostaPadrao's answers carry. The asynchronous issue gives protocol PROT-77, the
// synchronous ones note 1001, the batch consult situation 4 and note 1001, the cancellation
// confirmation note 1001, and the substitution the substituting note 1002 from Comp("1002", "2").
void VerificarNota1001(TVORuNFSe& n, TMetodo AMetodo) {
  const auto& ws = n.WebService();
  auto nota1001 = [&n] {
    ASSERT_EQ(n.NotasFiscais().Count(), 1);
    EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "1001");
  };
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: EXPECT_EQ(ws.Emite.Protocolo, "PROT-77"); return;
    case TMetodo::tmRecepcionarSincrono:
    case TMetodo::tmGerar: EXPECT_EQ(ws.Emite.NumeroNota, "1001"); return;
    case TMetodo::tmConsultarLote:
      EXPECT_EQ(ws.ConsultaLoteRps.Situacao, "4");
      nota1001();
      return;
    case TMetodo::tmConsultarNFSePorRps: EXPECT_EQ(ws.ConsultaNFSeporRps.NumeroNota, "1001"); return;
    case TMetodo::tmCancelarNFSe:
      EXPECT_EQ(ws.CancelaNFSe.RetCancelamento.Sucesso, "Sim");
      EXPECT_EQ(ws.CancelaNFSe.RetCancelamento.Pedido.IdentificacaoNfse.Numero, "1001");
      return;
    case TMetodo::tmSubstituirNFSe: EXPECT_EQ(ws.SubstituiNFSe.NumNotaSubstituidora, "1002"); return;
    default: nota1001();
  }
}

fakes::Reply Envelope(const std::string& corpo, bool soap12) {
  // The fault and answer helpers used below follow the case's SOAP version.
  return soap12 ? fakes::FakeNFSe::Soap12(corpo) : fakes::FakeNFSe::Soap11(corpo);
}

std::string Descricao(const nfse::TNFSeWebserviceResponse& r) {
  // Only the first error is shown as "code description", empty when there is none, as the message
  // of a failed Sucesso check.
  return r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "";
}

}  // namespace

// Each standard holds its execution, its answer, its check, and whether schema validation is
// turned off. TestarOperacoes uses PadraoNota1001 for rows with a Modelo and PadraoNota101 for the
// rest.
const TPadraoOperacoes PadraoNota101{&ExecutarNota101, &RespostaNota101, &VerificarNota101, false};
const TPadraoOperacoes PadraoNota1001{&ExecutarOperacao, &RespostaPadrao, &VerificarNota1001, true};

std::string NotaAbrasf2(const std::string& ANumero, const std::string& ADataEmissao) {
  // The values agree with each other: a services value of 100.00 at a rate of 2.00 gives ISS 2.00,
  // and with ISS not withheld the net value is 100.00.
  return "<CompNfse><Nfse versao=\"2.02\"><InfNfse Id=\"N" + ANumero + "\"><Numero>" + ANumero +
         "</Numero><CodigoVerificacao>CV" + ANumero + "</CodigoVerificacao><DataEmissao>" + ADataEmissao +
         "</DataEmissao><ValoresNfse><BaseCalculo>100.00</BaseCalculo><Aliquota>2.00</Aliquota><ValorIss>2.00"
         "</ValorIss><ValorLiquidoNfse>100.00</ValorLiquidoNfse></ValoresNfse><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>7</Numero><Serie>A</Serie><Tipo>1</Tipo>"
         "</IdentificacaoRps><Status>1</Status></Rps><Servico><Valores><ValorServicos>100.00</ValorServicos>"
         "</Valores><IssRetido>2</IssRetido><ItemListaServico>1401</ItemListaServico><Discriminacao>Conserto"
         "</Discriminacao><CodigoMunicipio>3550308</CodigoMunicipio></Servico><Prestador><CpfCnpj><Cnpj>"
         "11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>"
         "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

// Each method's answer is in the ABRASF namespace. The list answers wrap the given note in
// ListaNfse, and the by-RPS answer holds it right under the root. The asynchronous issue and the
// cancellation carry fixed contents that ignore the note. A substitution returns the given note as
// the substituted one and note 102 as the substituting one.
std::string RespostaAbrasf2(nfse::TMetodo AMetodo, const std::string& ANota) {
  const std::string ns = " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"";
  auto lista = [&](const std::string& raiz) {
    return "<" + raiz + ns + "><ListaNfse>" + ANota + "</ListaNfse></" + raiz + ">";
  };
  switch (AMetodo) {
    case TMetodo::tmRecepcionar:
      return "<EnviarLoteRpsResposta" + ns + "><NumeroLote>12</NumeroLote><DataRecebimento>2024-03-10T10:00:00"
             "</DataRecebimento><Protocolo>P123</Protocolo></EnviarLoteRpsResposta>";
    case TMetodo::tmRecepcionarSincrono: return lista("EnviarLoteRpsSincronoResposta");
    case TMetodo::tmGerar: return lista("GerarNfseResposta");
    case TMetodo::tmConsultarLote:
      return "<ConsultarLoteRpsResposta" + ns + "><Situacao>4</Situacao><ListaNfse>" + ANota +
             "</ListaNfse></ConsultarLoteRpsResposta>";
    case TMetodo::tmConsultarNFSePorRps:
      return "<ConsultarNfseRpsResposta" + ns + ">" + ANota + "</ConsultarNfseRpsResposta>";
    case TMetodo::tmConsultarNFSePorFaixa: return lista("ConsultarNfseFaixaResposta");
    case TMetodo::tmConsultarNFSeServicoPrestado: return lista("ConsultarNfseServicoPrestadoResposta");
    case TMetodo::tmConsultarNFSeServicoTomado: return lista("ConsultarNfseServicoTomadoResposta");
    case TMetodo::tmCancelarNFSe:
      return "<CancelarNfseResposta" + ns + "><RetCancelamento><NfseCancelamento><Confirmacao><Pedido>"
             "<InfPedidoCancelamento><IdentificacaoNfse><Numero>101</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj>"
             "</CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio>"
             "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
             "<DataHora>2024-03-10T11:00:00</DataHora></Confirmacao></NfseCancelamento></RetCancelamento>"
             "</CancelarNfseResposta>";
    case TMetodo::tmSubstituirNFSe:
      return "<SubstituirNfseResposta" + ns + "><RetSubstituicao><NfseSubstituida>" + ANota +
             "</NfseSubstituida><NfseSubstituidora>" + NotaAbrasf2("102") +
             "</NfseSubstituidora></RetSubstituicao></SubstituirNfseResposta>";
    default: break;
  }
  // A method with no answer here fails the test and gets an empty body.
  ADD_FAILURE() << "operação sem resposta de teste";
  return {};
}

TEmbrulhoResposta EmbrulhoResposta(std::vector<std::string> AElementos, TFormaResposta AForma, bool ASoap) {
  // Turns an answer into a reply in a fixed order: form, then wrapper elements, then root, then
  // envelope.
  return [AElementos, AForma, ASoap](nfse::TMetodo, const std::string& AResposta) {
    std::string x = AResposta;
    // A declaration is dropped only when the answer starts with one. Inside an element it would
    // not be well-formed XML.
    if (AForma == TFormaResposta::Xml && x.rfind("<?xml", 0) == 0) x = x.substr(x.find("?>") + 2);
    if (AForma == TFormaResposta::Escapada) x = nfse::EscaparTextoXml(x);
    if (AForma == TFormaResposta::CDATA) x = "<![CDATA[" + x + "]]>";
    // Walking the list backwards makes its first element the outermost. {"a", "b"} gives
    // "<a><b>x</b></a>".
    for (auto e = AElementos.rbegin(); e != AElementos.rend(); ++e) x = "<" + *e + ">" + x + "</" + *e + ">";
    // The namespaced root is added only when there are wrapper elements. With none, the answer is
    // the reply's whole body.
    if (!AElementos.empty()) x = "<ns1:Resposta xmlns:ns1=\"urn:teste\">" + x + "</ns1:Resposta>";
    // A SOAP 1.1 envelope, or the bare text as application/xml.
    return ASoap ? fakes::FakeNFSe::Soap11(x) : fakes::Reply::Ok(x, "application/xml");
  };
}

std::vector<std::pair<nfse::TMetodo, std::string>> OperacoesAbrasf2() {
  // The ten ABRASF 2 methods with the operation names used for their actions and request elements.
  return {{TMetodo::tmRecepcionar, "RecepcionarLoteRps"},
          {TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"},
          {TMetodo::tmGerar, "GerarNfse"},
          {TMetodo::tmConsultarLote, "ConsultarLoteRps"},
          {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
          {TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa"},
          {TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"},
          {TMetodo::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado"},
          {TMetodo::tmCancelarNFSe, "CancelarNfse"},
          {TMetodo::tmSubstituirNFSe, "SubstituirNfse"}};
}

// The standard answer for each method, with note 1001 of RPS 1. The issue-by-generation, range and
// services consults fall to the default list. The by-RPS consult holds the note right under the
// root.
std::string RespostaPadrao(nfse::TMetodo AMetodo, const std::string& AElemento) {
  const std::string comp = Comp("1001", "1");
  std::string conteudo;
  switch (AMetodo) {
    case TMetodo::tmRecepcionar:
      conteudo = "<NumeroLote>1</NumeroLote><DataRecebimento>2024-04-01T10:00:00</DataRecebimento>"
                 "<Protocolo>PROT-77</Protocolo>";
      break;
    case TMetodo::tmRecepcionarSincrono: conteudo = "<NumeroLote>1</NumeroLote><ListaNfse>" + comp + "</ListaNfse>"; break;
    case TMetodo::tmConsultarLote: conteudo = "<Situacao>4</Situacao><ListaNfse>" + comp + "</ListaNfse>"; break;
    case TMetodo::tmConsultarNFSePorRps: conteudo = comp; break;
    case TMetodo::tmCancelarNFSe:
      conteudo = "<RetCancelamento><NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento Id=\"Canc1001\">"
                 "<IdentificacaoNfse><Numero>1001</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
                 "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio>"
                 "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                 "<DataHora>2024-04-02T09:30:00</DataHora></Confirmacao></NfseCancelamento></RetCancelamento>";
      break;
    case TMetodo::tmSubstituirNFSe:
      conteudo = "<RetSubstituicao><NfseSubstituida>" + comp + "</NfseSubstituida><NfseSubstituidora>" +
                 Comp("1002", "2") + "</NfseSubstituidora></RetSubstituicao>";
      break;
    default: conteudo = "<ListaNfse>" + comp + "</ListaNfse>";
  }
  // The row's ElementoResposta, when given, replaces the method's usual root.
  const std::string elemento = AElemento.empty() ? ElementoPadrao(AMetodo) : AElemento;
  return "<" + elemento + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + conteudo + "</" + elemento + ">";
}

// Sets up each method's input to match RespostaPadrao: RPS 1 series A, protocol PROT-77, batch 1
// and note 1001 with code CV-1001.
void ExecutarOperacao(nfse::TVORuNFSe& n, nfse::TMetodo AMetodo) {
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  auto& ws = n.WebService();
  auto cancelamento = [](nfse::TInfCancelamento& c) {
    c.NumeroNFSe = "1001";
    c.SerieNFSe = "A";
    c.CodCancelamento = "1";
    c.MotCancelamento = "Erro de digitação";
    c.CodVerificacao = "CV-1001";
    c.CodMunicipio = 9999101;
  };
  if (EhEmissao(AMetodo)) {
    NotaRps(n, "1", "Serviço & peça");
    Emitir(n, "1", ModoDe(AMetodo));
    return;
  }
  switch (AMetodo) {
    // The batch, by-RPS and cancellation operations are run by clearing their response, filling
    // its request fields and calling the provider directly.
    case TMetodo::tmConsultarLote:
      ws.ConsultaLoteRps.Clear();
      ws.ConsultaLoteRps.Protocolo = "PROT-77";
      ws.ConsultaLoteRps.NumeroLote = "1";
      n.Provider()->ConsultaLoteRps();
      return;
    case TMetodo::tmConsultarNFSePorRps:
      ws.ConsultaNFSeporRps.Clear();
      ws.ConsultaNFSeporRps.NumeroRps = "1";
      ws.ConsultaNFSeporRps.SerieRps = "A";
      ws.ConsultaNFSeporRps.TipoRps = "1";
      n.Provider()->ConsultaNFSeporRps();
      return;
    case TMetodo::tmConsultarNFSePorFaixa: n.ConsultarNFSePorFaixa("1001", "1001"); return;
    case TMetodo::tmConsultarNFSeServicoPrestado: n.ConsultarNFSeServicoPrestadoPorPeriodo(inicio, fim); return;
    case TMetodo::tmConsultarNFSeServicoTomado: n.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim); return;
    case TMetodo::tmCancelarNFSe:
      ws.CancelaNFSe.Clear();
      cancelamento(ws.CancelaNFSe.InfCancelamento);
      n.Provider()->CancelaNFSe();
      return;
    case TMetodo::tmSubstituirNFSe:
      // A substitution needs the substituting RPS, numbered 2, in the list and the cancellation of
      // note 1001, given both as fields and as the request's Pedido text.
      NotaRps(n, "2", "Serviço & peça");
      ws.SubstituiNFSe.Clear();
      cancelamento(ws.SubstituiNFSe.InfCancelamento);
      ws.SubstituiNFSe.PedCanc =
          "<Pedido><InfPedidoCancelamento Id=\"Canc1001\"><IdentificacaoNfse><Numero>1001</Numero>"
          "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>";
      n.Provider()->SubstituiNFSe();
      return;
    // A method with no execution here fails the test and sends nothing.
    default: ADD_FAILURE() << "operação sem execução de teste";
  }
}

std::vector<TOperacaoDialeto> LinhasPadraoABRASFv2() {
  // Each operation's action is under the ABRASF namespace. Its request must hold the header
  // escaped inside nfseCabecMsg, and its reply carries the standard answer escaped in outputXML.
  // The Modelo makes TestarOperacoes use PadraoNota1001.
  auto linha = [](TMetodo o, const std::string& op) {
    return TOperacaoDialeto{.Metodo = o,
                            .Acao = "http://nfse.abrasf.org.br/" + op,
                            .Trechos = {"<nfse:" + op + "Request><nfseCabecMsg>&lt;cabecalho"},
                            .Modelo = "<ns2:" + op + "Response xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>"
                                      "{escapada}</outputXML></ns2:" + op + "Response>"};
  };
  std::vector<TOperacaoDialeto> linhas;
  for (const auto& [metodo, op] : OperacoesAbrasf2())
    if (metodo != TMetodo::tmConsultarNFSeServicoTomado) linhas.push_back(linha(metodo, op));
  return linhas;
}

// Returns a reference, so a caller can change one row of a list before passing it on. It throws
// when the method has no row.
TOperacaoDialeto& Linha(std::vector<TOperacaoDialeto>& ALinhas, nfse::TMetodo AMetodo) {
  for (TOperacaoDialeto& l : ALinhas)
    if (l.Metodo == AMetodo) return l;
  throw std::out_of_range("operação sem linha");
}

// Runs each row in a fresh environment: chooses its reply, runs it, then checks the request count,
// the last request, the error rows and the notes. The reply and the fixed input come from the
// first source the row names.
void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoDialeto>& AOperacoes,
                     const TEmbrulhoResposta& AEmbrulhar) {
  // An empty list would pass without checking anything, so it fails here.
  ASSERT_FALSE(AOperacoes.empty());
  for (const TOperacaoDialeto& o : AOperacoes) {
    SCOPED_TRACE(o.Nome.empty() ? std::string(nfse::PartesArquivo(o.Metodo).Envio) + " (" + o.Acao + ")" : o.Nome);
    // The reply is the folder's fixture (and the request its envio file).
    const bool fixture = !o.Nome.empty() && o.Retorno.empty() && o.RespostaInteira.empty() && !o.RespostaHttp &&
                         o.MetodoHttp.empty() && o.Pedidos > 0;
    // The fixed input that goes with the reply's source (none for fixtures
    // and fixed bodies).
    const TPadraoOperacoes* padrao = !o.Nome.empty() || !o.Retorno.empty() || !o.RespostaInteira.empty() ||
                                             o.RespostaHttp || !o.MetodoHttp.empty()
                                         ? nullptr
                                     : !o.Modelo.empty()                   ? &PadraoNota1001
                                                                           : &PadraoNota101;
    AmbienteDialeto a(c);
    ASSERT_TRUE(a.nfse.Provider());
    // Both follow-up settings are turned off before the row's Preparar runs, so a row can turn
    // them back on and declare the extra requests in Pedidos.
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    // Only PadraoNota1001 turns validation off. PadraoNota101 keeps it on.
    if (padrao && padrao->SemSchemas) a.nfse.Provider()->ConfigSchemas().Validar = false;
    if (o.Preparar) o.Preparar(a);
    fakes::Reply resposta;
    // The reply's sources, in priority order: a whole HTTP reply, an empty 200 for rows that
    // expect no request, a raw body, an enveloped Retorno, the folder's fixture, the Modelo filled
    // with the standard answer, or else the row's or standard's answer passed through AEmbrulhar.
    if (o.RespostaHttp) {
      resposta = *o.RespostaHttp;
    } else if (o.Pedidos == 0) {
      resposta = fakes::FakeNFSe::Vazia(200);
    } else if (!o.RespostaInteira.empty()) {
      resposta = fakes::Reply::Ok(o.RespostaInteira, "text/xml; charset=utf-8");
    } else if (!o.Retorno.empty()) {
      resposta = Envelope(o.Retorno, c.Soap12);
    } else if (fixture) {
      resposta = RespostaFixture("nfse/" + c.Pasta + "/resposta-" + o.Nome + ".xml");
    } else if (!o.Modelo.empty()) {
      std::string padrao1001 = RespostaPadrao(o.Metodo, o.ElementoResposta);
      // The Trocas are applied before the placeholders are filled, so all three forms carry them.
      for (const auto& [de, para] : o.Trocas) padrao1001 = platform::ReplaceAll(padrao1001, de, para);
      // The content runs from after the root's first ">" to its last "</". "<R
      // xmlns=\"n\"><A/></R>" gives "<A/>".
      const std::size_t abre = padrao1001.find('>') + 1, fecha = padrao1001.rfind("</");
      std::string corpo = platform::ReplaceAll(o.Modelo, "{resposta}", padrao1001);
      corpo = platform::ReplaceAll(corpo, "{escapada}", nfse::EscaparTextoXml(padrao1001));
      corpo = platform::ReplaceAll(corpo, "{conteudo}", padrao1001.substr(abre, fecha - abre));
      resposta = Envelope(corpo, c.Soap12);
    } else {
      ASSERT_TRUE(AEmbrulhar) << "operação sem forma de resposta";
      // o.Resposta, when given, replaces the standard's answer.
      resposta = AEmbrulhar(o.Metodo, o.Resposta.empty() ? padrao->Resposta(o.Metodo, o.ElementoResposta) : o.Resposta);
    }
    // A "{servico}" in the action becomes the live address, the reverse of ComServicoMarcado.
    a.servico.Responder(o.Caminho, platform::ReplaceAll(o.Acao, "{servico}", a.servico.Url("")), resposta);
    // The response to check: the row's, else that of its method; a row with
    // neither checks it in Verificar. A row without Executar whose
    // RespostaDe runs the operation gives it at once.
    const nfse::TNFSeWebserviceResponse* r = nullptr;
    // A row's Executar goes first. Without one, a RespostaDe runs the operation only when no
    // standard applies. Otherwise the standard runs the method.
    if (o.Executar) {
      o.Executar(a.nfse);
    } else if (o.RespostaDe && !padrao) {
      r = &o.RespostaDe(a.nfse);
    } else {
      ASSERT_TRUE(padrao) << "operação sem execução";
      padrao->Executar(a.nfse, o.Metodo);
    }
    // The response checked is the row's RespostaDe, or else its method's. A tmTodos row with
    // neither leaves it to Verificar.
    if (!r)
      r = o.RespostaDe                      ? &o.RespostaDe(a.nfse)
          : o.Metodo != TMetodo::tmTodos ? &RespostaDaOperacao(a.nfse, o.Metodo)
                                         : nullptr;
    const auto& ws = a.nfse.WebService();
    const auto requisicoes = a.servico.Requisicoes();
    // On a wrong request count, the error rows of every response are printed to show where the
    // operation stopped.
    ASSERT_EQ(requisicoes.size(), o.Pedidos)
        << ::testing::PrintToString(r ? Linhas(r->Erros) : std::vector<std::string>{})
        << ::testing::PrintToString(Linhas(ws.Emite.Erros))
        << ::testing::PrintToString(Linhas(ws.ConsultaSituacao.Erros))
        << ::testing::PrintToString(Linhas(ws.ConsultaLoteRps.Erros))
        << ::testing::PrintToString(Linhas(ws.ConsultaNFSeporRps.Erros))
        << ::testing::PrintToString(Linhas(ws.ConsultaLinkNFSe.Erros))
        << ::testing::PrintToString(Linhas(ws.CancelaNFSe.Erros));
    if (!requisicoes.empty()) {
      // Only the last request is checked, so rows with several requests check the one that ends
      // them.
      const auto& q = requisicoes.back();
      // SOAP rows compare the action, with the address marked. HTTP rows compare the method
      // instead.
      if (o.MetodoHttp.empty()) { EXPECT_EQ(a.ComServicoMarcado(q.acao), o.Acao); }
      EXPECT_EQ(q.path, o.Caminho);
      if (!o.MetodoHttp.empty()) { EXPECT_EQ(q.method, o.MetodoHttp); }
      if (!o.Alvo.empty()) { EXPECT_EQ(q.target, o.Alvo); }
      if (!o.TipoConteudo.empty()) {
        // A multipart request is compared only up to ";", since its type carries a boundary
        // parameter. Any other content type must match whole.
        EXPECT_EQ(q.contentType.substr(0, q.partes.empty() ? std::string::npos : q.contentType.find(';')),
                  o.TipoConteudo);
      }
      if (!o.MetodoHttp.empty()) {
        const std::string corpo = CorpoDoPedido(q);
        // HTTP rows compare the whole body, with multipart parts flattened by CorpoDoPedido, after
        // the row's AjustarCorpo.
        EXPECT_EQ(o.AjustarCorpo ? o.AjustarCorpo(corpo) : corpo, o.Corpo);
      }
      std::size_t desde = 0;
      // The pieces must appear in order. Each is searched after the end of the last one found, and
      // a missing piece does not move the search on.
      for (const std::string& trecho : o.Trechos) {
        const std::size_t p = q.body.find(trecho, desde);
        EXPECT_NE(p, std::string::npos) << trecho << "\n" << q.body;
        if (p != std::string::npos) desde = p + trecho.size();
      }
      if (fixture) {
        // The address is marked before the signatures are reduced. The result must equal
        // envio-<Nome>.xml.
        EXPECT_EQ(SemValoresDasAssinaturas(a.ComServicoMarcado(q.body)),
                  testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/envio-" + o.Nome + ".xml")))
            << q.body;
      }
    }
    if (r) {
      const std::vector<std::string> linhas = Linhas(r->Erros);
      // The error rows must match one for one. An expected row ending in "*" matches by prefix:
      // "X999: Erro*" matches "X999: Erro de Conexão: ...".
      bool conferem = linhas.size() == o.Erros.size();
      for (std::size_t i = 0; conferem && i < linhas.size(); ++i) {
        const std::string& esperada = o.Erros[i];
        conferem = !esperada.empty() && esperada.back() == '*'
                       ? linhas[i].starts_with(std::string_view(esperada).substr(0, esperada.size() - 1))
                       : linhas[i] == esperada;
      }
      EXPECT_TRUE(conferem) << ::testing::PrintToString(linhas);
      // Success must hold exactly when the row expects no error rows.
      EXPECT_EQ(r->Sucesso, o.Erros.empty()) << Descricao(*r);
      if (o.Conferir) o.Conferir(a, *r);
    }
    // The row's own Verificar replaces the standard's, so a row with both checks only its own.
    if (o.Verificar)
      o.Verificar(a.nfse);
    else if (padrao)
      padrao->Verificar(a.nfse, o.Metodo);
  }
}

std::string CorpoDoPedido(const fakes::RequisicaoNFSe& r) {
  // A plain body is returned as it is. A multipart body becomes one "name|filename|type|content"
  // line per part, so both can be compared as text.
  if (r.partes.empty()) return r.body;
  std::string corpo;
  for (const auto& p : r.partes) corpo += p.name + "|" + p.filename + "|" + p.contentType + "|" + p.content + "\n";
  return corpo;
}

void TestarFalhas(const TCasoDialeto& c, const TFalhasDialeto& AFalhas) {
  const TOperacaoDialeto& op = AFalhas.Operacao;
  // A tmTodos row with neither Executar nor RespostaDe stands for the case's consult, answered on
  // the case's path and action.
  const bool consulta = op.Metodo == TMetodo::tmTodos && !op.Executar && !op.RespostaDe;
  struct TFalha {
    std::string nome;
    fakes::Reply resposta;
    // The start of the first row ("X999: ..."; empty: any).
    std::string primeira;
    // When true, the response must hold that row alone. When false, other rows may follow the
    // first.
    bool x999;  // exactly one row, that one (else: rows of any code)
  };
  const std::string conexao = "X999: Erro de Conexão: ";
  const std::string texto = c.RespostaSemAcentos ? "Falha interna do servico" : "Falha interna do serviço";
  // The fault is read as a connection error with the SOAP version's fault code, e.g. "X999: Erro
  // de Conexão: soap:Server - Falha interna do serviço". A dialect that reads the fault as its
  // answer expects no particular first row.
  const std::string falhaLida = c.FalhaSoapComoResposta
                                    ? std::string()
                                    : conexao + (c.Soap12 ? "soap:Receiver" : "soap:Server") + " - " + texto;
  // The SOAP fault always carries the accented text. The read row is checked for the unaccented
  // text when the case says its replies lose accents.
  const std::vector<TFalha> falhas{
      {"falha SOAP",
       c.Soap12 ? fakes::FakeNFSe::FalhaSoap12("soap:Receiver", "Falha interna do serviço", "Tente mais tarde")
                : fakes::FakeNFSe::FalhaSoap11("soap:Server", "Falha interna do serviço"),
       falhaLida, !c.FalhaSoapComoResposta},
      // A dialect that reads a fault's body as its answer reads the page
      // so too: an error row of its reading.
      {"página de erro", fakes::FakeNFSe::PaginaHtml(503, "Serviço indisponível"),
       AFalhas.SempreX999 ? conexao : c.FalhaSoapComoResposta ? "" : "X999: ", AFalhas.SempreX999},
      {"corpo vazio", fakes::FakeNFSe::Vazia(200), conexao, true},
      {"texto que não é XML", fakes::Reply::Ok("Servico temporariamente fora do ar", "text/plain"),
       AFalhas.SempreX999 ? conexao : "", AFalhas.SempreX999},
  };
  for (const TFalha& f : falhas) {
    // A dialect that accepts plain text as an answer skips the non-XML reply.
    if (AFalhas.TextoAceito && f.nome == "texto que não é XML") continue;
    SCOPED_TRACE(f.nome);
    AmbienteDialeto a(c);
    ASSERT_TRUE(a.nfse.Provider());
    a.servico.Responder(consulta ? c.Caminho : op.Caminho,
                        consulta ? c.Acao : platform::ReplaceAll(op.Acao, "{servico}", a.servico.Url("")), f.resposta);
    // The consult path keeps this earlier note. The other paths clear the list again before
    // running, after the reply is set.
    a.nfse.NotasFiscais().New();  // a note of an earlier consult
    // A row without Executar whose RespostaDe runs the operation gives its
    // response at once.
    const nfse::TNFSeWebserviceResponse* resposta = nullptr;
    if (consulta) {
      EXPECT_NO_THROW(a.Consultar());
    } else if (op.Executar || op.RespostaDe) {
      a.nfse.NotasFiscais().Clear();
      if (op.Preparar) op.Preparar(a);
      if (op.Executar)
        EXPECT_NO_THROW(op.Executar(a.nfse));
      else
        EXPECT_NO_THROW(resposta = &op.RespostaDe(a.nfse));
    } else {
      a.nfse.NotasFiscais().Clear();
      // The standard path runs PadraoNota1001's input with validation off, as TestarOperacoes does
      // for it.
      a.nfse.Provider()->ConfigSchemas().Validar = false;
      EXPECT_NO_THROW(PadraoNota1001.Executar(a.nfse, op.Metodo));
    }
    // A row that gets its response only from RespostaDe must have got one, even when the call
    // threw.
    if (!op.Executar && op.RespostaDe) { ASSERT_TRUE(resposta); }
    const auto& r = consulta        ? a.RespostaDaConsulta()
                    : resposta      ? *resposta
                    : op.RespostaDe ? op.RespostaDe(a.nfse)
                                    : RespostaDaOperacao(a.nfse, op.Metodo);
    EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_FALSE(r.Sucesso);
    const std::vector<std::string> linhas = Linhas(r.Erros);
    ASSERT_FALSE(linhas.empty());
    if (f.x999) { EXPECT_EQ(linhas.size(), 1u) << ::testing::PrintToString(linhas); }
    // rfind at 0 tests for a prefix. An empty expected start matches any first row.
    EXPECT_EQ(linhas[0].rfind(f.primeira, 0), 0u) << linhas[0];
    if (f.nome == "falha SOAP" && !c.FalhaSoapComoResposta) {
      // A fault read as a connection error must keep the service's text in its row.
      EXPECT_NE(linhas[0].find(texto), std::string::npos) << linhas[0];
    }
    if (f.nome == "página de erro" && AFalhas.PaginaX999) { EXPECT_EQ(r.Erros.Items(0).Codigo, "X999"); }
    // At most the earlier blank note may remain, and no note may have a number, so nothing was
    // read from the failure.
    EXPECT_LE(a.nfse.NotasFiscais().Count(), 1);
    for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i)
      EXPECT_TRUE(a.nfse.NotasFiscais().Items(i).NFSe().Numero.empty()) << "nota lida de uma falha";
    EXPECT_EQ(a.nfse.Status(), nfse::TStatusVORuNFSe::stNFSeIdle);
  }
}

std::string CorpoEmHomologacao(const TCasoDialeto& c) {
  // Returns the request body the case's consult sends in homologation, with the address marked, or
  // an empty text when nothing was sent.
  AmbienteDialeto a(c);
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  // The reply is registered with an empty action.
  a.servico.Responder(c.Caminho, "", RespostaFixture("nfse/" + c.Pasta + "/resposta-vazia.xml"));
  a.Consultar();
  const auto requisicoes = a.servico.Requisicoes();
  return requisicoes.empty() ? std::string() : a.ComServicoMarcado(requisicoes[0].body);
}

void NotaDeEmissao(nfse::TVORuNFSe& n) {
  // A fixed RPS 10 of series A issued on 2024-03-05 at 10:00, used by the emissao row. The ISS of
  // 50 is 5% of the 1000 base.
  nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
  nota.IdentificacaoRps.Numero = "10";
  nota.IdentificacaoRps.Serie = "A";
  nota.IdentificacaoRps.Tipo = nfse::TTipoRPS::trRPS;
  nota.DataEmissao = platform::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
  nota.Servico.ItemListaServico = "07.02";
  nota.Servico.Discriminacao = "Reforma de telhado";
  nota.Servico.CodigoMunicipio = "9999101";
  nota.Servico.Valores.ValorServicos = 1000;
  nota.Servico.Valores.BaseCalculo = 1000;
  nota.Servico.Valores.Aliquota = 5;
  nota.Servico.Valores.ValorIss = 50;
  nota.Servico.Valores.ValorLiquidoNfse = 1000;
  nota.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  nota.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  nota.Tomador.IdentificacaoTomador.CpfCnpj = "33444555000166";
  nota.Tomador.RazaoSocial = "Construtora Alfa Ltda";
}

std::map<nfse::TMetodo, std::string> AcoesABRASFv1(const std::string& APrefixo) {
  using nfse::TMetodo;
  // The five ABRASF 1 operations, each action being the prefix followed by the operation's name.
  return {{TMetodo::tmRecepcionar, APrefixo + "RecepcionarLoteRps"},
          {TMetodo::tmConsultarSituacao, APrefixo + "ConsultarSituacaoLoteRps"},
          {TMetodo::tmConsultarLote, APrefixo + "ConsultarLoteRps"},
          {TMetodo::tmConsultarNFSePorRps, APrefixo + "ConsultarNfsePorRps"},
          {TMetodo::tmCancelarNFSe, APrefixo + "CancelarNfse"}};
}

std::vector<TOperacaoDialeto> OperacoesABRASFv1(const std::map<nfse::TMetodo, std::string>& AAcoes) {
  using nfse::TMetodo;
  using nfse::TVORuNFSe;
  // A method missing from the map gets an empty action.
  auto acao = [&AAcoes](TMetodo m) {
    const auto it = AAcoes.find(m);
    return it == AAcoes.end() ? std::string() : it->second;
  };
  auto hora = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); };
  // Named rows take their reply and request from the folder's resposta-<Nome>.xml and
  // envio-<Nome>.xml. Each Verificar checks values those fixtures must carry.
  return {
      {.Nome = "situacao", .Acao = acao(TMetodo::tmConsultarSituacao), .Executar = [](TVORuNFSe& n) { n.ConsultarSituacao("P123"); },
       .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaSituacao; },
       .Verificar = [](TVORuNFSe& n) {
         EXPECT_EQ(n.WebService().ConsultaSituacao.NumeroLote, "1");
         EXPECT_EQ(n.WebService().ConsultaSituacao.Situacao, "4");
       }},
      {.Nome = "lote", .Acao = acao(TMetodo::tmConsultarLote), .Executar = [](TVORuNFSe& n) { n.ConsultarLoteRps("P123"); },
       .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaLoteRps; },
       .Verificar = [](TVORuNFSe& n) {
         EXPECT_EQ(n.WebService().ConsultaLoteRps.Situacao, "4");
         ASSERT_EQ(n.NotasFiscais().Count(), 1);
         EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "7001");
         EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().CodigoVerificacao, "AB7001");
       }},
      {.Nome = "rps", .Acao = acao(TMetodo::tmConsultarNFSePorRps), .Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorRps("10", "A", "1"); },
       .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSeporRps; },
       .Verificar = [](TVORuNFSe& n) {
         EXPECT_EQ(n.WebService().ConsultaNFSeporRps.NumeroNota, "7001");
         ASSERT_EQ(n.NotasFiscais().Count(), 1);
         EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().IdentificacaoRps.Numero, "10");
       }},
      {.Nome = "cancelamento", .Acao = acao(TMetodo::tmCancelarNFSe),
       .Executar = [](TVORuNFSe& n) {
         nfse::TInfCancelamento pedido;
         pedido.NumeroNFSe = "7001";
         pedido.CodCancelamento = "2";
         n.CancelarNFSe(pedido);
       },
       .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().CancelaNFSe; },
       .Verificar = [hora](TVORuNFSe& n) {
         const nfse::TRetCancelamento& ret = n.WebService().CancelaNFSe.RetCancelamento;
         EXPECT_EQ(hora(ret.DataHora), "2024-04-01 10:05");
         // Compared in lower case, so "True" and "true" both pass.
         EXPECT_EQ(platform::LowerCase(ret.Sucesso), "true");
       }},
      {.Nome = "emissao", .Acao = acao(TMetodo::tmRecepcionar),
       .Executar = [](TVORuNFSe& n) {
         NotaDeEmissao(n);
         n.Emitir("1", nfse::TmodoEnvio::meLoteAssincrono);
       },
       .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().Emite; },
       .Verificar = [hora](TVORuNFSe& n) {
         EXPECT_EQ(n.WebService().Emite.Protocolo, "P123");
         EXPECT_EQ(hora(n.WebService().Emite.Data), "2024-03-05 10:30");
       }},
  };
}

// ---- The factory ---------------------------------------------------------------------------------

std::shared_ptr<nfse::IVORuNFSeProvider> ProvedorSelecionado(const std::string& AProvedor, const std::string& AVersao) {
  // Selects a provider in a home of its own, with a table row that names only provider and
  // version, and returns it. The shared pointer keeps the provider alive after the local component
  // and home are gone.
  testsupport::ScopedAppHome home;
  nfse::RegistrarProvedoresNFSe();
  GravarTabelaMunicipios(home.path(),
                         "[9999101]\nNome=Cidade\nUF=SP\nProvedor=" + AProvedor + "\nVersao=" + AVersao + "\n");
  nfse::TVORuNFSe componente;
  componente.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  return componente.Provider();
}

void TestarClassesDaFabrica(const std::vector<TClasseFabrica>& AClasses) {
  using namespace nfse;
  // Each class must appear in exactly one row of the manager's class table. Every version of that
  // row must select it by name and satisfy the row's DoTipo check.
  for (const TClasseFabrica& c : AClasses) {
    SCOPED_TRACE(c.Nome);
    int linhas = 0;
    for (const TClasseProvedorNFSe& linha : TVORuNFSeProviderManager::Classes()) {
      if (linha.Classe != c.Nome) continue;
      ++linhas;
      // The provider's name as the table writes it is its name in kNomesProvedores without the
      // first three characters.
      const std::string provedor(kNomesProvedores[static_cast<int>(linha.Provedor)].substr(3));
      std::vector<TVersaoNFSe> versoes = linha.Versoes;
      // A row that lists no versions is tried with 1.00 and 2.04.
      if (versoes.empty()) versoes = {TVersaoNFSe::ve100, TVersaoNFSe::ve204};
      for (TVersaoNFSe v : versoes) {
        const auto p = ProvedorSelecionado(provedor, VersaoNFSeToTexto(v));
        ASSERT_TRUE(p) << VersaoNFSeToTexto(v);
        EXPECT_EQ(p->NomeClasse(), c.Nome);
        EXPECT_TRUE(c.DoTipo(p.get())) << VersaoNFSeToTexto(v);
      }
    }
    EXPECT_EQ(linhas, 1);
  }
}

// Checks that a signed note is kept as the service wrote it: line breaks, indentation and
// signature untouched, both in XmlNfse and in the saved file. AResposta lets the caller wrap the
// answer, e.g. in an envelope or a CDATA section.
void TestarNotaComoVeio(const TCasoDialeto& c, const std::function<std::string(const std::string&)>& AResposta) {
  AmbienteDialeto a(c);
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
  // The signature is verified before the call, so a later failure points at how the note was read
  // or stored, not at the signing.
  ASSERT_TRUE(a.nfse.SSL().VerificarAssinatura(assinada, erro, "InfNfse")) << erro;
  // The answer as the service writes it: a document whose list holds the
  // note (without a declaration, in the list's namespace).
  const std::string corpo = platform::ReplaceAll(assinada.substr(assinada.find("<CompNfse")),
                                                 " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"", "");
  a.ResponderTexto(AResposta("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConsultarNfseServicoTomadoResposta "
                             "xmlns=\"http://www.abrasf.org.br/nfse.xsd\">\n<ListaNfse>\n" +
                             corpo + "\n</ListaNfse>\n</ConsultarNfseServicoTomadoResposta>"));
  a.Consultar();
  const auto& erros = a.Resposta().Erros;
  // Any error fails here, showing the first one. Items(0) is read only when there is one.
  ASSERT_EQ(erros.Count(), 0) << erros.Items(0).Codigo << " " << erros.Items(0).Descricao;
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const nfse::TNotaFiscal& lida = a.nfse.NotasFiscais().Items(0);
  EXPECT_EQ(lida.NFSe().Numero, "2002");
  const std::string guardada = lida.XmlNfse();
  // The text line break inside Discriminacao and the indentation before InfNfse must be in the
  // stored note, so it was kept and not rewritten.
  EXPECT_NE(guardada.find("Primeira linha do servi\u00e7o\nSegunda linha"), std::string::npos) << guardada;
  EXPECT_NE(guardada.find("\n    <InfNfse Id=\"nfse2002\">\n      <Numero>"), std::string::npos) << guardada;
  // The signature must still verify on the stored text, so the bytes under InfNfse are unchanged.
  EXPECT_TRUE(a.nfse.SSL().VerificarAssinatura(guardada, erro, "InfNfse")) << erro << "\n" << guardada;
  // The saved file is that text.
  ASSERT_FALSE(lida.NomeArq.empty());
  const std::string arquivo = testsupport::ReadFileBytes(lida.NomeArq);
  // The saved file must be byte for byte the stored text, and its signature must verify too.
  EXPECT_EQ(arquivo, guardada);
  EXPECT_TRUE(a.nfse.SSL().VerificarAssinatura(arquivo, erro, "InfNfse")) << erro;
}

}  // namespace testnfse
