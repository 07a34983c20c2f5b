#pragma once
// What the tests of the own-format providers (REST, JSON, plain HTTP) share
// beyond the dialect harness: a provider class whose RPS writer writes the
// note's "OutrasInformacoes" as the RPS text (the layouts' own writers are
// not written by this system), so that an issue sends a known body; the
// rows of their providers; the token flow of a provider that authenticates
// with a token. Their operations are rows of the harness's runner
// (TOperacaoDialeto, TestarOperacoes).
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
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace testnfse {

// The rows of the own-format providers on the test municipality; their
// services take connections without a client certificate.
inline const TCasoDialeto kCTA{.Pasta = "cta", .Provedor = "CTA", .Versao = "2.00", .Classe = "TVORuNFSeProviderCTA200",
                               .CertificadoCliente = false};
inline const TCasoDialeto kGiap{.Pasta = "giap", .Provedor = "Giap", .Versao = "1.00",
                                .Classe = "TVORuNFSeProviderGiap", .CertificadoCliente = false};
inline const TCasoDialeto kIntertec{.Pasta = "giap", .Provedor = "Intertec", .Versao = "1.00",
                                    .Classe = "TVORuNFSeProviderIntertec", .CertificadoCliente = false};
inline const TCasoDialeto kISSMap{.Pasta = "issmap", .Provedor = "ISSMap", .Versao = "1.00",
                                  .Classe = "TVORuNFSeProviderISSMap", .SecaoExtra = "Params=CodigoCidade:49\n",
                                  .CertificadoCliente = false};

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
// response and written to no saved file (the token exchange is saved, with
// "***" in the token's place); the operation carries it and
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
  int trocasSalvas = 0;
  for (const auto& [caminho, conteudo] : a.ArquivosSalvos())
    if (caminho.find("-ret-token") != std::string::npos) {
      ++trocasSalvas;
      EXPECT_NE(conteudo.find("***"), std::string::npos) << caminho;
    }
  EXPECT_EQ(trocasSalvas, 2) << "a resposta do token, inteira e extraída";

  const nfse::TNFSeWebserviceResponse& usado = f.Operacao(a.nfse);
  EXPECT_TRUE(usado.Sucesso) << (usado.Erros.Count() ? usado.Erros.Items(0).Descricao : "");
  EXPECT_EQ(a.servico.Requisicoes().back().Cabecalho(f.Cabecalho), f.Valor);
  EXPECT_EQ(TextoDosArquivos(a).find(f.Token), std::string::npos) << "token num arquivo salvo";

  a.servico.ExigirToken(f.CaminhoToken, f.Cabecalho, f.Valor + "-novo");
  const nfse::TNFSeWebserviceResponse& recusado = f.Operacao(a.nfse);
  EXPECT_FALSE(recusado.Sucesso);
  ASSERT_GT(recusado.Erros.Count(), 0);
  std::string erros;
  for (const std::string& l : Linhas(recusado.Erros)) erros += l + "\n";
  EXPECT_NE(erros.find("token ausente ou inválido"), std::string::npos) << erros;
  EXPECT_EQ(a.servico.Requisicoes().back().Cabecalho(f.Cabecalho), f.Valor);
  EXPECT_TRUE(a.nfse.WebService().GerarToken.Token.empty()) << "token recusado mantido";
  EXPECT_EQ(TextoDosArquivos(a).find(f.Token), std::string::npos) << "token num arquivo salvo";
}

}  // namespace testnfse
