#pragma once
// The direct issue of one RPS ("GerarNfseEnvio", send mode meUnitario) of
// the ABRASF 1 dialects that offer it: the operation for the harness (the
// fixture folder's envio-gerar.xml and resposta-gerar.xml: protocol P124,
// NFS-e 7001 for RPS 10) and the refusal and replies each reads its own way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/bases/TextoMensagem.h"
#include "nfse/support/HarnessDialeto.h"

namespace testnfse {

inline TOperacaoDialeto OperacaoGerar(const std::string& AAcao) {
  using nfse::TVORuNFSe;
  return {.Nome = "gerar",
          .Acao = AAcao,
          .Executar =
              [](TVORuNFSe& n) {
                NotaDeEmissao(n);
                n.Emitir("1", nfse::TmodoEnvio::meUnitario);
              },
          .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().Emite; },
          .Verificar = [](TVORuNFSe& n) {
            EXPECT_EQ(n.WebService().Emite.Protocolo, "P124");
            ASSERT_EQ(n.NotasFiscais().Count(), 1);
            EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().IdentificacaoRps.Numero, "10");
            EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "7001");
          }};
}

// A reply of the direct issue (the answer escaped in "outputXML" of the
// service's namespace) and the rows it gives, each starting as written.
struct TRetornoGerar {
  std::string nome, resposta;
  std::vector<std::string> erros;
  // The number of a returned note kept as a new note (one issued without
  // RPS), none when the reply leaves no note.
  std::string notaNova;
};

// Two notes above the maximum of one: "X003", nothing sent. Then each reply:
// its rows, the RPS sent left without a number, and no other note but the
// one the reply returned without RPS.
inline void TestarEmissaoUnitaria(const TCasoDialeto& c, const std::string& AServico,
                                  const std::vector<TRetornoGerar>& ARetornos) {
  {
    AmbienteDialeto a(c);
    NotaDeEmissao(a.nfse);
    NotaDeEmissao(a.nfse);
    a.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
    EXPECT_EQ(
        Linhas(a.nfse.WebService().Emite.Erros),
        std::vector<std::string>{"X003: Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2"});
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
  for (const TRetornoGerar& r : ARetornos) {
    SCOPED_TRACE(r.nome);
    AmbienteDialeto a(c);
    NotaDeEmissao(a.nfse);
    a.servico.Responder(
        "/ws", "",
        fakes::FakeNFSe::Soap11("<GerarNfseResponse xmlns=\"" + AServico + "\"><outputXML>" +
                                nfse::mensagem::Escapar(r.resposta) + "</outputXML></GerarNfseResponse>"));
    a.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
    const auto obtido = Linhas(a.nfse.WebService().Emite.Erros);
    ASSERT_EQ(obtido.size(), r.erros.size()) << (obtido.empty() ? "" : obtido[0]);
    for (std::size_t i = 0; i < obtido.size(); ++i) EXPECT_EQ(obtido[i].rfind(r.erros[i], 0), 0u) << obtido[i];
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), r.notaNova.empty() ? 1 : 2);
    EXPECT_TRUE(a.nfse.NotasFiscais().Items(0).NFSe().Numero.empty());
    if (!r.notaNova.empty()) { EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, r.notaNova); }
  }
}

// A returned note without its RPS number.
inline const char* kCompSemRps =
    "<CompNfse><Nfse><InfNfse><Numero>7001</Numero><IdentificacaoRps><Serie>A</Serie></IdentificacaoRps></InfNfse>"
    "</Nfse></CompNfse>";

}  // namespace testnfse
