#pragma once
// What the tests of the own-format providers (REST, JSON, plain HTTP) share
// beyond the dialect harness: a provider class whose RPS writer writes the
// note's "OutrasInformacoes" as the RPS text (the layouts' own writers are
// not written by this system), so that an issue sends a known body; the
// token flow of a provider that authenticates with a token; the rows of a
// response as "code|text".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace testnfse {

// The RPS text of a note: its OutrasInformacoes.
class TGeradorDeTeste : public nfse::TNFSeWClass {
 public:
  using nfse::TNFSeWClass::TNFSeWClass;
  bool GerarXml() override {
    Conteudo = NFSe().OutrasInformacoes;
    return true;
  }
};

template <class TProvedor>
class ComRpsDeTeste : public TProvedor {
 public:
  using TProvedor::TProvedor;

 protected:
  std::unique_ptr<nfse::TNFSeWClass> CriarGeradorXml(nfse::TNFSe& ANFSe) override {
    return std::make_unique<TGeradorDeTeste>(this->shared_from_this(), ANFSe);
  }
};

// The row of a provider whose issue sends the notes' OutrasInformacoes.
template <class TProvedor>
TCasoDialeto ComRps(TCasoDialeto c) {
  c.Criador = &nfse::CriadorDeProvedor<ComRpsDeTeste<TProvedor>>;
  return c;
}

// A note of the component whose RPS text is ARps.
inline nfse::TNFSe& NovaNota(nfse::TVORuNFSe& n, const std::string& ARps, const std::string& ANumeroRps = "77") {
  nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
  nota.OutrasInformacoes = ARps;
  nota.IdentificacaoRps.Numero = ANumeroRps;
  return nota;
}

// The text of a fixture file below tests/fixtures/nfse/.
inline std::string ArquivoFixture(const std::string& relativo) {
  return testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + relativo));
}

// The rows of a list as "code|text".
inline std::vector<std::string> ItensEvento(const nfse::TNFSeEventoCollection& ALista) {
  std::vector<std::string> r;
  for (int i = 0; i < ALista.Count(); ++i) r.push_back(ALista.Items(i).Codigo + "|" + ALista.Items(i).Descricao);
  return r;
}

// The text of every file below a folder, joined.
inline std::string TextoDosArquivos(const std::filesystem::path& pasta) {
  std::string tudo;
  for (const std::string& relativo : ArquivosAbaixo(pasta)) {
    std::ifstream in(pasta / relativo, std::ios::binary);
    tudo += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return tudo;
}

// One operation of a provider through the component against the fake
// service, in an environment of its own: the request it sends (verb, path
// and query as sent, content type, body exactly; a multipart request's
// body is its parts, each "name|file name|type|content" on a line) and the
// rows its response ends with. A row of Erros given as "X999|Erro de
// Conexão: *" matches any text that starts so. No route: nothing may be
// sent.
struct TOperacaoProprio {
  std::string Nome;
  // Set-up before the operation (notes, issuer's settings, environment).
  std::function<void(AmbienteDialeto&)> Preparar;
  std::function<const nfse::TNFSeWebserviceResponse&(nfse::TVORuNFSe&)> Executar;
  std::string Rota;  // the path the fake service answers ("/ws/...")
  fakes::Reply Resposta = fakes::Reply::Ok("", "text/plain");
  std::string Metodo, Alvo, TipoConteudo, Corpo;
  std::vector<std::string> Erros;  // "code|text"; empty: success
  std::size_t Pedidos = 1;         // requests sent (the last is compared)
  // The body as compared, for a body with values of the moment (a date, a
  // key computed from it): the marks put in their place.
  std::function<std::string(const std::string&)> AjustarCorpo;
  // Further checks of the response and the component.
  std::function<void(AmbienteDialeto&, const nfse::TNFSeWebserviceResponse&)> Conferir;
};

// The body of a request as the table compares it.
inline std::string CorpoDoPedido(const fakes::RequisicaoNFSe& r) {
  if (r.partes.empty()) return r.body;
  std::string corpo;
  for (const auto& p : r.partes) corpo += p.name + "|" + p.filename + "|" + p.contentType + "|" + p.content + "\n";
  return corpo;
}

inline bool LinhaConfere(const std::string& esperada, const std::string& obtida) {
  if (!esperada.empty() && esperada.back() == '*')
    return obtida.starts_with(std::string_view(esperada).substr(0, esperada.size() - 1));
  return esperada == obtida;
}

// Every operation of the table, each in a fresh environment of the row.
inline void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoProprio>& operacoes) {
  for (const TOperacaoProprio& op : operacoes) {
    SCOPED_TRACE(op.Nome);
    AmbienteDialeto a(c);
    if (!op.Rota.empty()) a.servico.Responder(op.Rota, "", op.Resposta);
    if (op.Preparar) op.Preparar(a);
    const nfse::TNFSeWebserviceResponse* resposta = nullptr;
    try {
      resposta = &op.Executar(a.nfse);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exceção: " << e.what();
      continue;
    }
    const nfse::TNFSeWebserviceResponse& r = *resposta;
    const std::vector<std::string> erros = ItensEvento(r.Erros);
    bool confere = erros.size() == op.Erros.size();
    for (std::size_t i = 0; confere && i < erros.size(); ++i) confere = LinhaConfere(op.Erros[i], erros[i]);
    EXPECT_TRUE(confere) << "erros: " << testing::PrintToString(erros);
    EXPECT_EQ(r.Sucesso, op.Erros.empty());
    const auto reqs = a.servico.Requisicoes();
    if (op.Rota.empty()) {
      EXPECT_TRUE(a.srv.Requests().empty()) << a.srv.Requests().front().target;
    } else {
      EXPECT_EQ(reqs.size(), op.Pedidos) << (a.srv.Requests().empty() ? "" : a.srv.Requests().back().path);
      if (reqs.empty()) continue;
      const fakes::RequisicaoNFSe& q = reqs.back();
      EXPECT_EQ(q.method, op.Metodo);
      EXPECT_EQ(q.target, op.Alvo);
      EXPECT_EQ(q.contentType.substr(0, q.partes.empty() ? std::string::npos : q.contentType.find(';')),
                op.TipoConteudo);
      EXPECT_EQ(op.AjustarCorpo ? op.AjustarCorpo(CorpoDoPedido(q)) : CorpoDoPedido(q), op.Corpo);
    }
    if (op.Conferir) op.Conferir(a, r);
  }
}

// The content of the first element of that name in a text; empty when
// there is none.
inline std::string ConteudoDe(const std::string& texto, const std::string& elemento) {
  const std::string abre = "<" + elemento + ">", fecha = "</" + elemento + ">";
  const std::size_t i = texto.find(abre);
  const std::size_t f = i == std::string::npos ? i : texto.find(fecha, i);
  return f == std::string::npos ? std::string() : texto.substr(i + abre.size(), f - i - abre.size());
}
// The text with the content of that element replaced by a mark.
inline std::string ComMarca(std::string texto, const std::string& elemento, const std::string& marca) {
  const std::string valor = ConteudoDe(texto, elemento);
  if (!valor.empty()) texto = platform::ReplaceAll(texto, ">" + valor + "<", ">" + marca + "<");
  return texto;
}

// Shorthands of the tables.
inline nfse::TInfCancelamento Cancelamento(const std::string& numero, const std::string& motivo,
                                           const std::string& codigo = {}) {
  nfse::TInfCancelamento c;
  c.NumeroNFSe = numero;
  c.MotCancelamento = motivo;
  c.CodCancelamento = codigo;
  return c;
}

// The token flow of a provider: the token request, the operation that
// carries the token, and the service's refusal of an expired one.
struct TFluxoToken {
  std::string CaminhoToken;    // the path of the token request
  fakes::Reply RespostaToken;  // its reply
  std::string Token;           // the token the component keeps
  std::string Cabecalho = "Authorization";
  std::string Valor;  // the header the later requests carry ("Bearer <token>")
  // The operation that carries the token: it runs the operation and gives
  // its response (the fake service answers it with its route's reply).
  std::function<const nfse::TNFSeWebserviceResponse&(nfse::TVORuNFSe&)> Operacao;
};

// The token is asked (the request carries no token), kept in the token
// response and written to no saved file; the operation carries it and
// succeeds; when the service refuses it (401, another token expected), the
// operation fails with the service's refusal and the token is dropped, so
// the next request carries none.
inline void TestarFluxoToken(AmbienteDialeto& a, const TFluxoToken& f) {
  a.nfse.Configuracoes().Geral().Salvar = true;
  a.nfse.Configuracoes().WebServices().Salvar = true;
  a.servico.ExigirToken(f.CaminhoToken, f.Cabecalho, f.Valor);
  a.servico.Responder(f.CaminhoToken, "", f.RespostaToken);
  a.nfse.GerarToken();
  const auto& token = a.nfse.WebService().GerarToken;
  ASSERT_TRUE(token.Sucesso) << (token.Erros.Count() ? token.Erros.Items(0).Descricao : "");
  EXPECT_EQ(token.Token, f.Token);
  ASSERT_FALSE(a.servico.Requisicoes().empty());
  EXPECT_EQ(a.servico.Requisicoes().back().path, f.CaminhoToken);
  EXPECT_NE(a.servico.Requisicoes().back().Cabecalho(f.Cabecalho), f.Valor);

  const nfse::TNFSeWebserviceResponse& usado = f.Operacao(a.nfse);
  EXPECT_TRUE(usado.Sucesso) << (usado.Erros.Count() ? usado.Erros.Items(0).Descricao : "");
  EXPECT_EQ(a.servico.Requisicoes().back().Cabecalho(f.Cabecalho), f.Valor);
  EXPECT_EQ(TextoDosArquivos(a.pastaSalvar).find(f.Token), std::string::npos) << "token num arquivo salvo";

  a.servico.ExigirToken(f.CaminhoToken, f.Cabecalho, f.Valor + "-novo");
  const nfse::TNFSeWebserviceResponse& recusado = f.Operacao(a.nfse);
  EXPECT_FALSE(recusado.Sucesso);
  ASSERT_GT(recusado.Erros.Count(), 0);
  std::string erros;
  for (const std::string& l : ItensEvento(recusado.Erros)) erros += l + "\n";
  EXPECT_NE(erros.find("token ausente ou inválido"), std::string::npos) << erros;
  EXPECT_EQ(a.servico.Requisicoes().back().Cabecalho(f.Cabecalho), f.Valor);
  EXPECT_TRUE(a.nfse.WebService().GerarToken.Token.empty()) << "token recusado mantido";
  EXPECT_EQ(TextoDosArquivos(a.pastaSalvar).find(f.Token), std::string::npos) << "token num arquivo salvo";
}

}  // namespace testnfse
