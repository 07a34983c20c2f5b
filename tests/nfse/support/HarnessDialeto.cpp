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
              "ConsultarNfseEnvio",
              "ConsultarLoteRpsEnvio", "ConsultarNfseRpsEnvio", "CancelarNfseEnvio", "EnviarLoteRpsEnvio",
              "EnviarLoteRpsSincronoEnvio", "GerarNfseEnvio", "SubstituirNfseEnvio"};
  GravarTexto(c.Schema.empty() ? pastaSchemas / c.Provedor / c.Versao / "nfse.xsd" : pastaSchemas / c.Schema,
              c.SchemaNameSpace.empty()
                  ? platform::ReplaceAll(SchemaAberto("", raizes), " targetNamespace=\"\"", "")
                  : SchemaAberto(c.SchemaNameSpace, raizes));
  Configurar(nfse);
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
}

void AmbienteDialeto::Responder(const std::string& arquivo) {
  servico.Responder("/ws", caso.Acao, RespostaFixture("nfse/" + caso.Pasta + "/" + arquivo));
}

void AmbienteDialeto::ResponderTexto(const std::string& resposta) {
  servico.Responder("/ws", caso.Acao, fakes::Reply::Ok(resposta, "text/xml; charset=utf-8"));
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
  EXPECT_NE(req.body.find(c.NameSpace), std::string::npos) << req.body;
  EXPECT_EQ(c.Assinado ? SemValoresDaAssinatura(req.body) : req.body,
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

void TestarConsultasRecusadas(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.Classe);
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  struct Consulta {
    const char* nome;
    std::function<void()> executar;
    std::string codigo;  // empty: the refusal
  };
  const std::vector<Consulta> consultas{
      {"emitidas por período", [&] { a.nfse.ConsultarNFSePorPeriodo(inicio, fim); }, c.CodigoPeriodo},
      {"emitidas por número", [&] { a.nfse.ConsultarNFSeServicoPrestadoPorNumero("15"); }, {}},
      {"tomadas por período", [&] { a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim); }, {}},
      {"tomadas por tomador", [&] { a.nfse.ConsultarNFSeServicoTomadoPorTomador("11222333000181", "12345"); }, {}},
  };
  for (const Consulta& k : consultas) {
    SCOPED_TRACE(k.nome);
    if (k.codigo.empty()) {
      try {
        k.executar();
        ADD_FAILURE() << "sem exceção";
      } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
      }
      EXPECT_EQ(a.Resposta().Erros.Count(), 0);
    } else {
      k.executar();
      ASSERT_EQ(a.Resposta().Erros.Count(), 1);
      EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, k.codigo);
      EXPECT_FALSE(a.Resposta().Sucesso);
      EXPECT_EQ(a.Resposta().Resumos.Count(), 0);
    }
    EXPECT_EQ(a.nfse.Status(), nfse::TStatusVORuNFSe::stNFSeIdle);
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
  }
  nfse::TInfConsultaNFSe porCodigo;
  porCodigo.tpConsulta = nfse::TtpConsulta::tcPorCodigoVerificacao;
  a.nfse.ConsultarNFSeGenerico(porCodigo);
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X001");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

}  // namespace testnfse
