#include "nfse/support/HarnessDialeto.h"

#include <cstdio>
#include <tuple>

#include "nfse/framework/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace testnfse {

// The refusal checked on the ABRASF 1 layouts, which offer the batch
// situation: the access token.
void RecusarToken(nfse::TVORuNFSe& n) { n.GerarToken(); }

// The first "<Signature ...>...</Signature>" of a text as "<Signature/>";
// empty when there is none.
std::string SemValoresDaAssinatura(const std::string& texto) {
  // As markup, or escaped in a text parameter.
  for (const auto& [abre, fecha, vazia] : {std::tuple<std::string, std::string, std::string>{"<Signature", "</Signature>", "<Signature/>"},
                                           {"&lt;Signature", "&lt;/Signature&gt;", "&lt;Signature/&gt;"}}) {
    const auto inicio = texto.find(abre);
    const auto final = texto.find(fecha, inicio == std::string::npos ? 0 : inicio);
    if (inicio != std::string::npos && final != std::string::npos)
      return texto.substr(0, inicio) + vazia + texto.substr(final + fecha.size());
  }
  return {};
}

std::string Dinheiro(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A field of a note as text, by the name used in campos.tsv.
std::string Campo(const nfse::TNFSe& n, const std::string& nome) {
  const auto& v = n.Servico.Valores;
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
    return e.Endereco + "|" + e.Numero + "|" + e.Bairro + "|" + e.CodigoMunicipio + "|" + e.UF + "|" + e.CEP;
  }
  if (nome == "Tomador.CpfCnpj") return n.Tomador.IdentificacaoTomador.CpfCnpj;
  if (nome == "Tomador.RazaoSocial") return n.Tomador.RazaoSocial;
  if (nome == "ItemListaServico") return n.Servico.ItemListaServico;
  if (nome == "Discriminacao") return n.Servico.Discriminacao;
  if (nome == "OutrasInformacoes") return platform::ReplaceAll(n.OutrasInformacoes, "\r\n", "|");
  if (nome == "ValorServicos") return Dinheiro(v.ValorServicos);
  if (nome == "ValorIss") return Dinheiro(v.ValorIss);
  if (nome == "ValorIssRetido") return Dinheiro(v.ValorIssRetido);
  if (nome == "RetencoesFederais") return Dinheiro(v.RetencoesFederais);
  if (nome == "ValorLiquidoNfse") return Dinheiro(v.ValorLiquidoNfse);
  if (nome == "Aliquota") return Dinheiro(v.Aliquota);
  if (nome == "TipoRecolhimento") return n.TipoRecolhimento;
  if (nome == "Situacao") return n.SituacaoNfse == nfse::TStatusNFSe::snCancelado ? "cancelada" : "normal";
  if (nome == "Cancelamento") return data(n.NfseCancelamento.DataHora);
  ADD_FAILURE() << "campo desconhecido: " << nome;
  return {};
}

std::vector<std::vector<std::string>> LinhasTsv(const std::string& relativo) {
  std::vector<std::vector<std::string>> r;
  std::istringstream in(testsupport::ReadFileBytes(testsupport::Fixture(relativo)));
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.empty() || linha[0] == '#') continue;
    std::vector<std::string> colunas;
    std::size_t i = 0, p;
    while ((p = linha.find('\t', i)) != std::string::npos) {
      colunas.push_back(linha.substr(i, p - i));
      i = p + 1;
    }
    colunas.push_back(linha.substr(i));
    r.push_back(colunas);
  }
  return r;
}

AmbienteDialeto::AmbienteDialeto(const TCasoDialeto& c)
    : AmbienteNFSe(fakes::TlsServer::Options{.requireClientCertificate = c.CertificadoCliente}), caso(c) {
  nfse::RegistrarProvedoresNFSe();
  if (c.Criador) registro = std::make_unique<RegistroTemporario>(c.Classe, c.Criador);
  GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade Teste\nUF=SP\nProvedor=" + c.Provedor +
                                          "\nVersao=" + c.Versao + "\nProRecepcionar=" + servico.Url("/ws") +
                                          "\nHomRecepcionar=" + servico.Url("/ws") + "\n" + c.SecaoExtra);
  std::vector<std::string> raizes = c.Namespaces;
  if (raizes.empty())
    raizes = {"ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseFaixaEnvio",
              "ConsultarNfseEnvio",
              "ConsultarLoteRpsEnvio", "ConsultarNfseRpsEnvio", "CancelarNfseEnvio", "EnviarLoteRpsEnvio",
              "EnviarLoteRpsSincronoEnvio", "GerarNfseEnvio", "SubstituirNfseEnvio"};
  GravarTexto(c.Schema.empty() ? pastaSchemas / c.Provedor / c.Versao / "nfse.xsd" : pastaSchemas / c.Schema,
              c.SchemaNameSpace.empty()
                  ? platform::ReplaceAll(SchemaAberto("", raizes), " targetNamespace=\"\"", "")
                  : SchemaAberto(c.SchemaNameSpace, raizes));
  Configurar(nfse);
  if (c.Preparar) c.Preparar(nfse);
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
}

void AmbienteDialeto::Responder(const std::string& arquivo) {
  servico.Responder("/ws", caso.Acao, RespostaFixture("nfse/" + caso.Pasta + "/" + arquivo));
}

void AmbienteDialeto::Consultar() {
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  switch (caso.Consulta) {
    case TConsultaDialeto::Periodo: nfse.ConsultarNFSePorPeriodo(inicio, fim, 1, {}, nfse::TtpPeriodo::tpEmissao); return;
    case TConsultaDialeto::Faixa: nfse.ConsultarNFSePorFaixa("101", "102"); return;
    case TConsultaDialeto::PorRps: nfse.ConsultarNFSePorRps("7", "A", "1"); return;
    case TConsultaDialeto::ServicoTomado: break;
  }
  nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim);
}

const nfse::TNFSeWebserviceResponse& AmbienteDialeto::RespostaDaConsulta() {
  if (caso.Consulta == TConsultaDialeto::PorRps) return nfse.WebService().ConsultaNFSeporRps;
  return nfse.WebService().ConsultaNFSe;
}

void TestarPedidoEResposta(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.Classe);
  a.Responder("resposta-" + c.NomeConsulta() + ".xml");
  a.Consultar();
  const auto& r = a.RespostaDaConsulta();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto req = a.servico.Requisicoes()[0];
  EXPECT_EQ(req.acao, c.Acao);
  EXPECT_EQ(req.clientSubject.empty(), !c.CertificadoCliente) << req.clientSubject;
  EXPECT_NE(req.body.find(c.NameSpace), std::string::npos) << req.body;
  if (c.Assinado) EXPECT_FALSE(SemValoresDaAssinatura(req.body).empty()) << "sem assinatura: " << req.body;
  EXPECT_EQ(c.Assinado ? SemValoresDaAssinatura(req.body) : req.body,
            testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/" + c.ArquivoEnvio())))
      << req.body;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
  const auto campos = LinhasTsv("nfse/" + c.Pasta + "/campos.tsv");
  ASSERT_FALSE(campos.empty()) << "campos.tsv sem linhas em " << c.Pasta;
  for (const auto& linha : campos) {
    ASSERT_EQ(linha.size(), 3u);
    const int i = std::stoi(linha[0]);
    ASSERT_LT(i, a.nfse.NotasFiscais().Count());
    EXPECT_EQ(Campo(a.nfse.NotasFiscais().Items(i).NFSe(), linha[1]), linha[2]) << "nota " << i << ": " << linha[1];
  }
}

void TestarMensagens(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-erro.xml");
  a.Consultar();
  const auto& r = a.RespostaDaConsulta();
  EXPECT_FALSE(r.Sucesso);
  std::vector<std::string> obtido;
  for (int i = 0; i < r.Erros.Count(); ++i)
    obtido.push_back("Erros|" + r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao);
  for (int i = 0; i < r.Alertas.Count(); ++i)
    obtido.push_back("Alertas|" + r.Alertas.Items(i).Codigo + "|" + r.Alertas.Items(i).Descricao);
  std::vector<std::string> esperado;
  for (const auto& l : LinhasTsv("nfse/" + c.Pasta + "/erros.tsv")) esperado.push_back(l[0] + "|" + l[1] + "|" + l[2]);
  EXPECT_EQ(obtido, esperado);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

void TestarListaVazia(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-vazia.xml");
  // A note of an earlier consult (the consult by RPS adds to the list).
  if (c.Consulta != TConsultaDialeto::PorRps) a.nfse.NotasFiscais().New();
  a.Consultar();
  const auto& r = a.RespostaDaConsulta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

void TestarRecusas(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  // The consults the layout does not serve: by key, and on a layout without
  // consults of services (the rows that ask by period) the services taken.
  std::vector<std::function<void()>> consultas{
      [&] { a.nfse.ConsultarNFSePorChave("35240311222333000181000000000001001"); }};
  if (c.Consulta == TConsultaDialeto::Periodo)
    consultas.push_back([&] {
      a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    });
  for (const auto& consultar : consultas) {
    consultar();
    const auto& r = a.Resposta();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, "X001");
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
  if (c.ServicoTomadoRecusado) {
    a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    const auto& r = a.Resposta();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
    EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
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
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

void TestarFalhas(const TCasoDialeto& c) {
  struct Falha {
    std::string nome;
    fakes::Reply resposta;
    std::string trecho;  // a piece of the row's description
  };
  const std::vector<Falha> falhas{
      {"falha SOAP", fakes::FakeNFSe::FalhaSoap11("soap:Server", "Falha interna do servidor"), "Falha interna do servidor"},
      {"página de erro", fakes::FakeNFSe::PaginaHtml(503, "Serviço indisponível"), ""},
      {"texto", fakes::Reply::Ok("Servico temporariamente fora do ar", "text/plain"), ""},
  };
  for (const Falha& f : falhas) {
    SCOPED_TRACE(f.nome);
    AmbienteDialeto a(c);
    a.servico.Responder("/ws", c.Acao, f.resposta);
    a.Consultar();
    const auto& r = a.RespostaDaConsulta();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
    if (c.FalhaSoapComoResposta && f.nome == "falha SOAP") {
      EXPECT_GT(r.Erros.Count(), 0);
      continue;
    }
    ASSERT_EQ(r.Erros.Count(), 1) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
    EXPECT_EQ(r.Erros.Items(0).Descricao.rfind("Erro de Conexão: ", 0), 0u) << r.Erros.Items(0).Descricao;
    EXPECT_NE(r.Erros.Items(0).Descricao.find(f.trecho), std::string::npos) << r.Erros.Items(0).Descricao;
  }
}

// ---- The other operations of an ABRASF 2 binding ------------------------------------------------

std::string NotaAbrasf2(const std::string& ANumero, const std::string& ADataEmissao) {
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

std::string RespostaAbrasf2(nfse::TMetodo AMetodo, const std::string& ANota) {
  using nfse::TMetodo;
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
  ADD_FAILURE() << "operação sem resposta de teste";
  return {};
}

TEmbrulhoResposta EmbrulhoResposta(std::vector<std::string> AElementos, TFormaResposta AForma, bool ASoap) {
  return [AElementos, AForma, ASoap](nfse::TMetodo, const std::string& AResposta) {
    std::string x = AResposta;
    if (AForma == TFormaResposta::Xml && x.rfind("<?xml", 0) == 0) x = x.substr(x.find("?>") + 2);
    if (AForma == TFormaResposta::Escapada) x = nfse::EscaparTextoXml(x);
    if (AForma == TFormaResposta::CDATA) x = "<![CDATA[" + x + "]]>";
    for (auto e = AElementos.rbegin(); e != AElementos.rend(); ++e) x = "<" + *e + ">" + x + "</" + *e + ">";
    if (!AElementos.empty()) x = "<ns1:Resposta xmlns:ns1=\"urn:teste\">" + x + "</ns1:Resposta>";
    return ASoap ? fakes::FakeNFSe::Soap11(x) : fakes::Reply::Ok(x, "application/xml");
  };
}

std::vector<std::pair<nfse::TMetodo, std::string>> OperacoesAbrasf2() {
  using nfse::TMetodo;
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

namespace {

using nfse::TMetodo;

// The operation on the component, with the fixed input.
void Executar(AmbienteDialeto& a, TMetodo AMetodo) {
  nfse::TVORuNFSe& n = a.nfse;
  auto umaNota = [&] {
    nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
    nota.IdentificacaoRps.Numero = "7";
    nota.IdentificacaoRps.Serie = "A";
    nota.Servico.Discriminacao = "Conserto";
    nota.Servico.Valores.ValorServicos = 100;
  };
  auto emitir = [&](nfse::TmodoEnvio modo) {
    umaNota();
    auto& r = n.WebService().Emite;
    r.Clear();
    r.NumeroLote = "12";
    r.ModoEnvio = modo;
    n.Provider()->Emite();
  };
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: emitir(nfse::TmodoEnvio::meLoteAssincrono); return;
    case TMetodo::tmRecepcionarSincrono: emitir(nfse::TmodoEnvio::meLoteSincrono); return;
    case TMetodo::tmGerar: emitir(nfse::TmodoEnvio::meUnitario); return;
    case TMetodo::tmConsultarLote: n.ConsultarLoteRps("P123", "12"); return;
    case TMetodo::tmConsultarNFSePorRps: n.ConsultarNFSePorRps("7", "A", "1"); return;
    case TMetodo::tmConsultarNFSePorFaixa: n.ConsultarNFSePorFaixa("101", "101"); return;
    case TMetodo::tmConsultarNFSeServicoPrestado: n.ConsultarNFSeServicoPrestadoPorNumero("101"); return;
    case TMetodo::tmConsultarNFSeServicoTomado:
      n.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
      return;
    case TMetodo::tmCancelarNFSe: {
      n.Configuracoes().Geral().ConsultaAposCancelar = false;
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
      umaNota();
      nfse::TInfCancelamento c;
      c.NumeroNFSe = "101";
      c.CodCancelamento = "1";
      c.CodVerificacao = "CV101";
      c.MotCancelamento = "Erro";
      n.SubstituirNFSe(c);
      return;
    }
    default: ADD_FAILURE() << "operação sem execução de teste";
  }
}

// The response of the operation.
const nfse::TNFSeWebserviceResponse& RespostaDe(nfse::TVORuNFSe& n, TMetodo AMetodo) {
  auto& ws = n.WebService();
  switch (AMetodo) {
    case TMetodo::tmRecepcionar:
    case TMetodo::tmRecepcionarSincrono:
    case TMetodo::tmGerar: return ws.Emite;
    case TMetodo::tmConsultarLote: return ws.ConsultaLoteRps;
    case TMetodo::tmConsultarNFSePorRps: return ws.ConsultaNFSeporRps;
    case TMetodo::tmCancelarNFSe: return ws.CancelaNFSe;
    case TMetodo::tmSubstituirNFSe: return ws.SubstituiNFSe;
    default: return ws.ConsultaNFSe;
  }
}

// What the standard answer of the method reads.
void ConferirPadrao(nfse::TVORuNFSe& n, TMetodo AMetodo) {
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

}  // namespace

void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoDialeto>& AOperacoes,
                     const TEmbrulhoResposta& AEmbrulhar) {
  for (const TOperacaoDialeto& op : AOperacoes) {
    SCOPED_TRACE(std::string(nfse::PartesArquivo(op.Metodo).Envio));
    AmbienteDialeto a(c);
    a.servico.Responder(op.Caminho, op.Acao,
                        AEmbrulhar(op.Metodo, op.Resposta.empty() ? RespostaAbrasf2(op.Metodo) : op.Resposta));
    Executar(a, op.Metodo);
    const nfse::TNFSeWebserviceResponse& r = RespostaDe(a.nfse, op.Metodo);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u)
        << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
    const auto q = a.servico.Requisicoes()[0];
    EXPECT_EQ(q.acao, op.Acao);
    EXPECT_EQ(q.path, op.Caminho);
    for (const std::string& trecho : op.Trechos) EXPECT_NE(q.body.find(trecho), std::string::npos) << trecho << "\n" << q.body;
    EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
    if (op.Conferir)
      op.Conferir(a.nfse);
    else
      ConferirPadrao(a.nfse, op.Metodo);
  }
}

}  // namespace testnfse
