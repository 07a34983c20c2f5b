#pragma once
// The shared test harness of the NFS-e dialects. A dialect's tests are a
// fixture folder plus one table row (TCasoDialeto) and one line:
//
//   NFSE_TESTES_DIALETO(Fiorilli, (testnfse::TCasoDialeto{.Pasta = "fiorilli", ...}))
//
// The folder tests/fixtures/nfse/<Pasta>/ holds:
//   envio-servico-tomado.xml    the exact HTTP body the consult of services
//                               taken sends for the fixed input below
//   resposta-servico-tomado.xml the service's reply with notes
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
// 11222333000181 and registration 12345, services taken in the period
// 2024-03-01 to 2024-03-31, page 1. The harness also checks the SOAP action,
// a namespace declaration of the envelope, and the refusals: a consult by
// key ends in "X001" without a request, and an operation the dialect does
// not offer raises "Serviço não implementado para este provedor.".
#include <gtest/gtest.h>

#include <cstdio>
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
};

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
  explicit AmbienteDialeto(const TCasoDialeto& c) : caso(c) {
    nfse::RegistrarProvedoresNFSe();
    if (c.Criador) registro = std::make_unique<RegistroTemporario>(c.Classe, c.Criador);
    GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade Teste\nUF=SP\nProvedor=" + c.Provedor +
                                            "\nVersao=" + c.Versao + "\nProRecepcionar=" + servico.Url("/ws") +
                                            "\nHomRecepcionar=" + servico.Url("/ws") + "\n");
    std::vector<std::string> raizes = c.Namespaces;
    if (raizes.empty())
      raizes = {"ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseFaixaEnvio",
                "ConsultarLoteRpsEnvio", "ConsultarNfseRpsEnvio", "CancelarNfseEnvio", "EnviarLoteRpsEnvio",
                "EnviarLoteRpsSincronoEnvio", "GerarNfseEnvio", "SubstituirNfseEnvio"};
    GravarTexto(pastaSchemas / c.Provedor / c.Versao / "nfse.xsd",
                SchemaAberto("http://www.abrasf.org.br/nfse.xsd", raizes));
    Configurar(nfse);
    nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  }

  void ResponderTomados(const std::string& arquivo) {
    servico.Responder("/ws", caso.Acao, RespostaFixture("nfse/" + caso.Pasta + "/" + arquivo));
  }
  void ConsultarTomados() {
    nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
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
  a.ResponderTomados("resposta-servico-tomado.xml");
  a.ConsultarTomados();
  const auto& r = a.Resposta();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto req = a.servico.Requisicoes()[0];
  EXPECT_EQ(req.acao, c.Acao);
  EXPECT_NE(req.body.find(c.NameSpace), std::string::npos) << req.body;
  EXPECT_EQ(req.body, testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/envio-servico-tomado.xml")));
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
  for (const auto& linha : LinhasTsv("nfse/" + c.Pasta + "/campos.tsv")) {
    ASSERT_EQ(linha.size(), 3u);
    const int i = std::stoi(linha[0]);
    ASSERT_LT(i, a.nfse.NotasFiscais().Count());
    EXPECT_EQ(Campo(a.nfse.NotasFiscais().Items(i).NFSe(), linha[1]), linha[2]) << "nota " << i << ": " << linha[1];
  }
}

inline void TestarMensagens(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.ResponderTomados("resposta-erro.xml");
  a.ConsultarTomados();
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
  a.ResponderTomados("resposta-vazia.xml");
  a.nfse.NotasFiscais().New();  // a note of an earlier consult
  a.ConsultarTomados();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

inline void TestarRecusas(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.nfse.ConsultarNFSePorChave("35240311222333000181000000000001001");
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X001");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  try {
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
#define NFSE_TESTES_DIALETO(Nome, Caso)                                         \
  TEST(Dialeto##Nome, ConsultaDeServicosTomados) { testnfse::TestarPedidoEResposta(Caso); } \
  TEST(Dialeto##Nome, MensagensDoServico) { testnfse::TestarMensagens(Caso); }              \
  TEST(Dialeto##Nome, ListaVazia) { testnfse::TestarListaVazia(Caso); }                     \
  TEST(Dialeto##Nome, OperacoesNaoOferecidas) { testnfse::TestarRecusas(Caso); }
