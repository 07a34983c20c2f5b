#pragma once
// The shared test harness of the NFS-e dialects. A dialect's tests are a
// fixture folder plus one table row (TCasoDialeto) and one line:
//
//   NFSE_TESTES_DIALETO(Fiorilli, (testnfse::TCasoDialeto{.Pasta = "fiorilli", ...}))
//
// The row names the consult it runs (Consulta): the services taken (the
// ABRASF 2 layouts) or the notes issued in a period (the ABRASF 1 layouts,
// which have no consult of services). The folder tests/fixtures/nfse/<Pasta>/
// holds, with <consulta> "servico-tomado" or "periodo":
//   envio-<consulta>.xml        the exact HTTP body the consult sends for the
//                               fixed input below (another file of the folder
//                               when the row names one in Envio)
//   resposta-<consulta>.xml     the service's reply with notes
//   campos.tsv                  "note<TAB>field<TAB>value" lines: what the reply
//                               reads into the notes (fields: see Campo)
//   resposta-erro.xml           a reply with the service's messages
//   erros.tsv                   "list<TAB>code<TAB>text" lines (list: Erros or
//                               Alertas), all the rows that reply gives, in
//                               order (errors first)
//   resposta-vazia.xml          a reply with an empty list
//
// The fixed input: the test municipality 9999101 (the row's provider and
// version, all addresses on the fake service's "/ws"), company CNPJ
// 11222333000181 and registration 12345, the period 2024-03-01 to
// 2024-03-31 (of issue), page 1. The harness also checks the SOAP action, a
// namespace declaration of the envelope, the client certificate, and the
// refusals: a consult by key (and, on the rows that ask by period, the
// consult of services taken) ends in "X001" without a request, and an
// operation the dialect does not offer (Recusada) raises "Serviço não
// implementado para este provedor.".
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/framework/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace testnfse {

// The consult a row runs.
enum class TConsultaDialeto {
  ServicoTomado,  // ConsultarNFSeServicoTomadoPorPeriodo
  Periodo,        // ConsultarNFSePorPeriodo (the notes the company issued)
};

struct TCasoDialeto {
  std::string Pasta;           // below tests/fixtures/nfse/
  std::string Provedor;        // the table's provider value ("Fiorilli")
  std::string Versao;          // "2.00"
  std::string Classe;          // the class the factory must build
  std::string Acao;            // SOAP action of the services-taken consult
  std::string NameSpace;       // a declaration the envelope carries
  std::vector<std::string> Namespaces;  // root elements of the open test schema
  // A class registered for this test only (a dialect of the tests).
  nfse::TCriadorProvedorNFSe Criador = nullptr;
  // More lines of the test municipality's section ("ProXMLNameSpace=...\n").
  std::string SecaoExtra;
  // Where the open test schema goes below the schema folder (default
  // "<Provedor>/<Versao>/nfse.xsd") and its target namespace.
  std::string Schema;
  std::string SchemaNameSpace = "http://www.abrasf.org.br/nfse.xsd";
  // The consult is signed: the request must hold one XML signature, which
  // is compared as "<Signature/>" (its values change with the certificate).
  bool Assinado = false;
  TConsultaDialeto Consulta = TConsultaDialeto::ServicoTomado;
  // The file of the expected request, when not "envio-<consulta>.xml" (a
  // version that shares the folder's replies).
  std::string Envio;
  // An operation the dialect does not offer (default: the batch situation).
  std::function<void(nfse::TVORuNFSe&)> Recusada;
  // The dialect presents the company's certificate to the service; when not,
  // the fake service takes connections without one and the request must
  // come without it.
  bool CertificadoCliente = true;

  std::string NomeConsulta() const {
    return Consulta == TConsultaDialeto::Periodo ? "periodo" : "servico-tomado";
  }
  std::string ArquivoEnvio() const { return Envio.empty() ? "envio-" + NomeConsulta() + ".xml" : Envio; }
};

// The refusal checked on the ABRASF 1 layouts, which offer the batch
// situation: the access token.
inline void RecusarToken(nfse::TVORuNFSe& n) { n.GerarToken(); }

// The first "<Signature ...>...</Signature>" of a text as "<Signature/>";
// empty when there is none.
inline std::string SemValoresDaAssinatura(const std::string& texto) {
  const auto inicio = texto.find("<Signature");
  const std::string fim = "</Signature>";
  const auto final = texto.find(fim, inicio == std::string::npos ? 0 : inicio);
  if (inicio == std::string::npos || final == std::string::npos) return {};
  return texto.substr(0, inicio) + "<Signature/>" + texto.substr(final + fim.size());
}

inline std::string Dinheiro(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A field of a note as text, by the name used in campos.tsv.
inline std::string Campo(const nfse::TNFSe& n, const std::string& nome) {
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

inline std::vector<std::vector<std::string>> LinhasTsv(const std::string& relativo) {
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

// A component on the row's provider and version, on the fake service.
struct AmbienteDialeto : AmbienteNFSe {
  explicit AmbienteDialeto(const TCasoDialeto& c)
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

  // The reply of the row's consult.
  void Responder(const std::string& arquivo) {
    servico.Responder("/ws", caso.Acao, RespostaFixture("nfse/" + caso.Pasta + "/" + arquivo));
  }
  // The row's consult for the fixed input.
  void Consultar() {
    const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
    if (caso.Consulta == TConsultaDialeto::Periodo)
      nfse.ConsultarNFSePorPeriodo(inicio, fim, 1, {}, nfse::TtpPeriodo::tpEmissao);
    else
      nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim);
  }
  const nfse::TNFSeConsultaNFSeResponse& Resposta() { return nfse.WebService().ConsultaNFSe; }

  TCasoDialeto caso;
  std::unique_ptr<RegistroTemporario> registro;
  nfse::TVORuNFSe nfse;
};

inline void TestarPedidoEResposta(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.Classe);
  a.Responder("resposta-" + c.NomeConsulta() + ".xml");
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto req = a.servico.Requisicoes()[0];
  EXPECT_EQ(req.acao, c.Acao);
  EXPECT_EQ(req.clientSubject.empty(), !c.CertificadoCliente) << req.clientSubject;
  EXPECT_NE(req.body.find(c.NameSpace), std::string::npos) << req.body;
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

inline void TestarMensagens(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-erro.xml");
  a.Consultar();
  const auto& r = a.Resposta();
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

inline void TestarListaVazia(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-vazia.xml");
  a.nfse.NotasFiscais().New();  // a note of an earlier consult
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

inline void TestarRecusas(const TCasoDialeto& c) {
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

}  // namespace testnfse

// The harness's tests of one dialect.
#define NFSE_TESTES_DIALETO(Nome, Caso)                                            \
  TEST(Dialeto##Nome, PedidoEResposta) { testnfse::TestarPedidoEResposta(Caso); } \
  TEST(Dialeto##Nome, MensagensDoServico) { testnfse::TestarMensagens(Caso); }    \
  TEST(Dialeto##Nome, ListaVazia) { testnfse::TestarListaVazia(Caso); }           \
  TEST(Dialeto##Nome, OperacoesNaoOferecidas) { testnfse::TestarRecusas(Caso); }
