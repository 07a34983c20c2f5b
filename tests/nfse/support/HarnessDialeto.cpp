#include "nfse/support/HarnessDialeto.h"

#include <cstdio>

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
  const auto inicio = texto.find("<Signature");
  const std::string fim = "</Signature>";
  const auto final = texto.find(fim, inicio == std::string::npos ? 0 : inicio);
  if (inicio == std::string::npos || final == std::string::npos) return {};
  return texto.substr(0, inicio) + "<Signature/>" + texto.substr(final + fim.size());
}

std::string SemValoresDasAssinaturas(std::string texto) {
  struct TForma {
    std::string inicio, fim, troca;
  };
  for (const TForma& f : {TForma{"<Signature", "</Signature>", "<Signature/>"},
                          TForma{"&lt;Signature", "&lt;/Signature&gt;", "&lt;Signature/&gt;"}}) {
    std::size_t de = 0;
    while ((de = texto.find(f.inicio, de)) != std::string::npos) {
      const std::size_t ate = texto.find(f.fim, de);
      if (ate == std::string::npos) break;
      texto.replace(de, ate + f.fim.size() - de, f.troca);
      de += f.troca.size();
    }
  }
  return texto;
}

std::string Dinheiro(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string Escapado(const std::string& xml) {
  return platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(xml, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

std::string Desescapado(const std::string& texto) {
  return platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(texto, "&lt;", "<"), "&gt;", ">"), "&amp;", "&");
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

std::vector<std::string> Resultado(nfse::TVORuNFSe& n, const nfse::TNFSeWebserviceResponse& r) {
  static const char* const kCampos[] = {
      "Numero", "CodigoVerificacao", "DataEmissao", "Competencia", "Rps", "Prestador.CpfCnpj",
      "Prestador.InscricaoMunicipal", "Prestador.RazaoSocial", "Prestador.Endereco", "Tomador.CpfCnpj",
      "Tomador.RazaoSocial", "ItemListaServico", "Discriminacao", "OutrasInformacoes", "ValorServicos", "ValorIss",
      "ValorIssRetido", "RetencoesFederais", "ValorLiquidoNfse", "Aliquota", "TipoRecolhimento", "Situacao",
      "Cancelamento"};
  std::vector<std::string> linhas;
  for (int i = 0; i < n.NotasFiscais().Count(); ++i)
    for (const char* campo : kCampos)
      linhas.push_back(std::to_string(i) + "|" + campo + "|" + Campo(n.NotasFiscais().Items(i).NFSe(), campo));
  for (int i = 0; i < r.Erros.Count(); ++i)
    linhas.push_back("Erros|" + r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao);
  for (int i = 0; i < r.Alertas.Count(); ++i)
    linhas.push_back("Alertas|" + r.Alertas.Items(i).Codigo + "|" + r.Alertas.Items(i).Descricao);
  return linhas;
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
              "ConsultarNfseEnvio", "ConsultarSituacaoLoteRpsEnvio", "ConsultarLoteRpsEnvio", "ConsultarNfseRpsEnvio",
              "ConsultarNfsePorRpsEnvio", "ConsultarUrlNfseEnvio", "CancelarNfseEnvio", "EnviarLoteRpsEnvio",
              "EnviarLoteRpsSincronoEnvio", "GerarNfseEnvio", "SubstituirNfseEnvio", "Arg"};
  GravarTexto(c.Schema.empty() ? pastaSchemas / c.Provedor / c.Versao / "nfse.xsd" : pastaSchemas / c.Schema,
              c.SchemaNameSpace.empty()
                  ? platform::ReplaceAll(SchemaAberto("", raizes), " targetNamespace=\"\"", "")
                  : SchemaAberto(c.SchemaNameSpace, raizes));
  for (const auto& [caminho, ns] : c.OutrosSchemas) GravarTexto(pastaSchemas / caminho, SchemaAberto(ns, raizes));
  Configurar(nfse);
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
}

void AmbienteDialeto::Responder(const std::string& arquivo) {
  servico.Responder("/ws", caso.Acao, RespostaFixture("nfse/" + caso.Pasta + "/" + arquivo));
}

void AmbienteDialeto::ResponderTexto(const std::string& resposta) {
  servico.Responder("/ws", caso.Acao, fakes::Reply::Ok(resposta, "text/xml; charset=utf-8"));
}

std::string AmbienteDialeto::ComServicoMarcado(const std::string& texto) const {
  return platform::ReplaceAll(texto, servico.Url(""), "{servico}");
}

void AmbienteDialeto::Consultar() {
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  if (caso.Consulta == TConsultaDialeto::Periodo)
    nfse.ConsultarNFSePorPeriodo(inicio, fim, 1, {}, nfse::TtpPeriodo::tpEmissao);
  else
    nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim);
}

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
  const std::string corpo = a.ComServicoMarcado(req.body);
  EXPECT_NE(corpo.find(c.NameSpace), std::string::npos) << req.body;
  EXPECT_EQ(c.Assinado, corpo.find("Signature") != std::string::npos) << req.body;
  EXPECT_EQ(c.Assinado ? SemValoresDasAssinaturas(corpo) : corpo,
            testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/" + c.ArquivoEnvio())))
      << req.body;
  a.ConferirCampos();
}

void AmbienteDialeto::ConferirCampos() {
  const auto& r = Resposta();
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
  const auto campos = LinhasTsv("nfse/" + caso.Pasta + "/campos.tsv");
  ASSERT_FALSE(campos.empty()) << "campos.tsv sem linhas em " << caso.Pasta;
  for (const auto& linha : campos) {
    ASSERT_EQ(linha.size(), 3u);
    const int i = std::stoi(linha[0]);
    ASSERT_LT(i, nfse.NotasFiscais().Count());
    EXPECT_EQ(Campo(nfse.NotasFiscais().Items(i).NFSe(), linha[1]), linha[2]) << "nota " << i << ": " << linha[1];
  }
}

void AmbienteDialeto::ConferirMensagens() {
  const auto& r = Resposta();
  EXPECT_FALSE(r.Sucesso);
  std::vector<std::string> esperado;
  for (const auto& l : LinhasTsv("nfse/" + caso.Pasta + "/erros.tsv"))
    esperado.push_back(l[0] + "|" + l[1] + "|" + l[2]);
  EXPECT_EQ(Resultado(nfse, r), esperado);
  EXPECT_EQ(nfse.NotasFiscais().Count(), 0);
}

void TestarMensagens(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-erro.xml");
  a.Consultar();
  a.ConferirMensagens();
}

void TestarRespostaEmCDATA(const TCasoDialeto& c) {
  for (const std::string& arquivo : {"resposta-" + c.NomeConsulta() + ".xml", std::string("resposta-erro.xml")}) {
    SCOPED_TRACE(arquivo);
    const std::string escapada = testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/" + arquivo));
    const std::string cdata = RespostaEmCDATA(escapada);
    ASSERT_NE(cdata.find("<![CDATA[<"), std::string::npos) << "resposta sem texto escapado: " << arquivo;
    std::vector<std::string> resultados[2];
    for (int forma = 0; forma < 2; ++forma) {
      AmbienteDialeto a(c);
      a.ResponderTexto(forma == 0 ? escapada : cdata);
      a.Consultar();
      if (arquivo == "resposta-erro.xml")
        a.ConferirMensagens();
      else
        a.ConferirCampos();
      resultados[forma] = Resultado(a.nfse, a.Resposta());
    }
    EXPECT_EQ(resultados[1], resultados[0]);
  }
}

void TestarListaVazia(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-vazia.xml");
  a.nfse.NotasFiscais().New();  // a note of an earlier consult
  a.Consultar();
  const auto& r = a.Resposta();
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
  if (c.Consulta == TConsultaDialeto::Periodo) {
    consultas.push_back([&] {
      a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    });
    consultas.push_back([&] { a.nfse.ConsultarNFSeServicoPrestadoPorNumero("501"); });
  }
  for (std::size_t i = 0; i < consultas.size(); ++i) {
    consultas[i]();
    const auto& r = a.Resposta();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, i == 1 ? c.CodigoServicoTomado : "X001");
    EXPECT_TRUE(a.srv.Requests().empty());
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

void TestarConsultasDoPrograma(const TCasoDialeto& c, const std::vector<TPedidoPrograma>& APedidos) {
  for (const TPedidoPrograma& p : APedidos) {
    SCOPED_TRACE(NomeConsulta(p.Consulta));
    AmbienteDialeto a(c);
    a.servico.Responder("/ws", p.Acao, RespostaFixture("nfse/" + c.Pasta + "/resposta-vazia.xml"));
    ConsultarPrograma(a.nfse, p.Consulta);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].acao, p.Acao);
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

void TestarConsultasRecusadas(const TCasoDialeto& c, const std::vector<TConsultaPrograma>& AConsultas) {
  AmbienteDialeto a(c);
  for (TConsultaPrograma consulta : AConsultas) {
    SCOPED_TRACE(NomeConsulta(consulta));
    try {
      ConsultarPrograma(a.nfse, consulta);
      ADD_FAILURE() << "sem exceção";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
    }
    EXPECT_EQ(a.nfse.Status(), nfse::TStatusVORuNFSe::stNFSeIdle);
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
}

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
  return {[c](nfse::TVORuNFSe& n) {
            ConsultarPrograma(n, c.Consulta == TConsultaDialeto::Periodo ? TConsultaPrograma::Periodo
                                                                          : TConsultaPrograma::ServicoTomado);
          },
          [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSe; }};
}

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
    a.servico.Responder("/ws", c.Acao, caso.resposta);
    ASSERT_NO_THROW(AOperacao.Executar(a.nfse));
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const nfse::TNFSeWebserviceResponse& r = AOperacao.Resposta(a.nfse);
    EXPECT_FALSE(r.Sucesso);
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, caso.codigo) << r.Erros.Items(0).Descricao;
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
  }
}

void TestarFalhas(const TCasoDialeto& c) {
  struct TFalha {
    std::string nome;
    fakes::Reply resposta;
    // The start of the first row ("X999: ..."); the one row when x999 is set.
    std::string primeira;
    bool x999;
  };
  const std::string conexao = "X999: Erro de Conexão: ";
  const std::vector<TFalha> falhas{
      {"falha SOAP",
       c.Soap12 ? fakes::FakeNFSe::FalhaSoap12("soap:Receiver", "Falha interna do serviço", "Tente mais tarde")
                : fakes::FakeNFSe::FalhaSoap11("soap:Server", "Falha interna do serviço"),
       conexao + (c.Soap12 ? "soap:Receiver" : "soap:Server") + " - Falha interna do serviço", true},
      {"página de erro", fakes::FakeNFSe::PaginaHtml(503, "Serviço indisponível"), "X999: ", false},
      {"corpo vazio", fakes::FakeNFSe::Vazia(200), conexao, true},
      {"texto que não é XML", fakes::Reply::Ok("Servico temporariamente fora do ar", "text/plain"), "", false},
  };
  for (const TFalha& f : falhas) {
    SCOPED_TRACE(f.nome);
    AmbienteDialeto a(c);
    a.servico.Responder("/ws", c.Acao, f.resposta);
    a.nfse.NotasFiscais().New();  // a note of an earlier consult
    EXPECT_NO_THROW(a.Consultar());
    const auto& r = a.Resposta();
    EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_FALSE(r.Sucesso);
    const std::vector<std::string> linhas = Linhas(r.Erros);
    ASSERT_FALSE(linhas.empty());
    if (f.x999) {
      EXPECT_EQ(linhas.size(), 1u) << linhas.back();
    }
    EXPECT_EQ(linhas[0].rfind(f.primeira, 0), 0u) << linhas[0];
    EXPECT_LE(a.nfse.NotasFiscais().Count(), 1);
    for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i)
      EXPECT_TRUE(a.nfse.NotasFiscais().Items(i).NFSe().Numero.empty());
    EXPECT_EQ(a.nfse.Status(), nfse::TStatusVORuNFSe::stNFSeIdle);
  }
}

void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoDialeto>& AOperacoes,
                     const std::function<void(nfse::TVORuNFSe&)>& APreparar) {
  ASSERT_FALSE(AOperacoes.empty());
  for (const TOperacaoDialeto& o : AOperacoes) {
    SCOPED_TRACE(o.Nome);
    AmbienteDialeto a(c);
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    if (APreparar) APreparar(a.nfse);
    a.servico.Responder("/ws", o.Acao,
                        !o.RespostaInteira.empty() ? fakes::Reply::Ok(o.RespostaInteira, "text/xml; charset=utf-8")
                        : o.Retorno.empty()        ? RespostaFixture("nfse/" + c.Pasta + "/resposta-" + o.Nome + ".xml")
                                                   : fakes::FakeNFSe::Soap11(o.Retorno));
    o.Executar(a.nfse);
    const auto& ws = a.nfse.WebService();
    const auto requisicoes = a.servico.Requisicoes();
    ASSERT_EQ(requisicoes.size(), 1u)
        << ::testing::PrintToString(o.Resposta ? Linhas(o.Resposta(a.nfse).Erros) : std::vector<std::string>{})
        << ::testing::PrintToString(Linhas(ws.Emite.Erros))
        << ::testing::PrintToString(Linhas(ws.ConsultaSituacao.Erros))
        << ::testing::PrintToString(Linhas(ws.ConsultaLoteRps.Erros))
        << ::testing::PrintToString(Linhas(ws.ConsultaNFSeporRps.Erros))
        << ::testing::PrintToString(Linhas(ws.ConsultaLinkNFSe.Erros))
        << ::testing::PrintToString(Linhas(ws.CancelaNFSe.Erros));
    const auto& req = requisicoes[0];
    EXPECT_EQ(req.acao, o.Acao);
    if (o.Pedido.empty()) {
      EXPECT_EQ(SemValoresDasAssinaturas(a.ComServicoMarcado(req.body)),
                testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/envio-" + o.Nome + ".xml")))
          << req.body;
    }
    std::size_t desde = 0;
    for (const std::string& texto : o.Pedido) {
      const std::size_t p = req.body.find(texto, desde);
      EXPECT_NE(p, std::string::npos) << texto << "\n" << req.body;
      if (p != std::string::npos) desde = p + texto.size();
    }
    if (o.Resposta) {
      const nfse::TNFSeWebserviceResponse& r = o.Resposta(a.nfse);
      EXPECT_EQ(Linhas(r.Erros), std::vector<std::string>{});
      EXPECT_TRUE(r.Sucesso);
    }
    if (o.Verificar) o.Verificar(a.nfse);
  }
}

std::string CorpoEmHomologacao(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.servico.Responder("/ws", "", RespostaFixture("nfse/" + c.Pasta + "/resposta-vazia.xml"));
  a.Consultar();
  const auto requisicoes = a.servico.Requisicoes();
  return requisicoes.empty() ? std::string() : a.ComServicoMarcado(requisicoes[0].body);
}

void NotaDeEmissao(nfse::TVORuNFSe& n) {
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
  return {{TMetodo::tmRecepcionar, APrefixo + "RecepcionarLoteRps"},
          {TMetodo::tmConsultarSituacao, APrefixo + "ConsultarSituacaoLoteRps"},
          {TMetodo::tmConsultarLote, APrefixo + "ConsultarLoteRps"},
          {TMetodo::tmConsultarNFSePorRps, APrefixo + "ConsultarNfsePorRps"},
          {TMetodo::tmCancelarNFSe, APrefixo + "CancelarNfse"}};
}

std::vector<TOperacaoDialeto> OperacoesABRASFv1(const std::map<nfse::TMetodo, std::string>& AAcoes) {
  using nfse::TMetodo;
  using nfse::TVORuNFSe;
  auto acao = [&AAcoes](TMetodo m) {
    const auto it = AAcoes.find(m);
    return it == AAcoes.end() ? std::string() : it->second;
  };
  auto hora = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); };
  return {
      {"situacao", acao(TMetodo::tmConsultarSituacao), [](TVORuNFSe& n) { n.ConsultarSituacao("P123"); },
       [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaSituacao; },
       [](TVORuNFSe& n) {
         EXPECT_EQ(n.WebService().ConsultaSituacao.NumeroLote, "1");
         EXPECT_EQ(n.WebService().ConsultaSituacao.Situacao, "4");
       }},
      {"lote", acao(TMetodo::tmConsultarLote), [](TVORuNFSe& n) { n.ConsultarLoteRps("P123"); },
       [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaLoteRps; },
       [](TVORuNFSe& n) {
         EXPECT_EQ(n.WebService().ConsultaLoteRps.Situacao, "4");
         ASSERT_EQ(n.NotasFiscais().Count(), 1);
         EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "7001");
         EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().CodigoVerificacao, "AB7001");
       }},
      {"rps", acao(TMetodo::tmConsultarNFSePorRps), [](TVORuNFSe& n) { n.ConsultarNFSePorRps("10", "A", "1"); },
       [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSeporRps; },
       [](TVORuNFSe& n) {
         EXPECT_EQ(n.WebService().ConsultaNFSeporRps.NumeroNota, "7001");
         ASSERT_EQ(n.NotasFiscais().Count(), 1);
         EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().IdentificacaoRps.Numero, "10");
       }},
      {"cancelamento", acao(TMetodo::tmCancelarNFSe),
       [](TVORuNFSe& n) {
         nfse::TInfCancelamento pedido;
         pedido.NumeroNFSe = "7001";
         pedido.CodCancelamento = "2";
         n.CancelarNFSe(pedido);
       },
       [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().CancelaNFSe; },
       [hora](TVORuNFSe& n) {
         const nfse::TRetCancelamento& ret = n.WebService().CancelaNFSe.RetCancelamento;
         EXPECT_EQ(hora(ret.DataHora), "2024-04-01 10:05");
         EXPECT_EQ(platform::LowerCase(ret.Sucesso), "true");
       }},
      {"emissao", acao(TMetodo::tmRecepcionar),
       [](TVORuNFSe& n) {
         NotaDeEmissao(n);
         n.Emitir("1", nfse::TmodoEnvio::meLoteAssincrono);
       },
       [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().Emite; },
       [hora](TVORuNFSe& n) {
         EXPECT_EQ(n.WebService().Emite.Protocolo, "P123");
         EXPECT_EQ(hora(n.WebService().Emite.Data), "2024-03-05 10:30");
       }},
  };
}

}  // namespace testnfse
