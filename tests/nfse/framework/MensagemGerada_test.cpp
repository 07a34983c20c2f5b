// The check of what an issue built: a writer that writes nothing, or a
// message that is no document, ends the operation with "X803" naming the
// provider and the step; nothing is saved as a batch, signed or sent, and
// the operation is no success.
#include "nfse/framework/MensagemGerada.h"

#include <gtest/gtest.h>

#include "AmbienteProvedor.h"

namespace mensagem_gerada_test {

using nfse::TmodoEnvio;

TEST(MensagemGerada, FalhasDoTexto) {
  struct Caso {
    std::string texto, falha;
  };
  const std::vector<Caso> casos{
      {"", "está vazio"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "está vazio"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n  ", "está vazio"},
      {"<Rps><InfRps></Rps>", "não é um XML bem formado"},
      {"<a/><?xml version=\"1.0\"?><b/>", "não é um XML bem formado"},  // two documents
      {"<a/><b/>", ""},                                                 // RPS joined one after the other
      {"{\"rps\": ", "não é um JSON válido"},
      {"<?xml version=\"1.0\"?><Rps xmlns=\"x\"><Numero>1</Numero></Rps>", ""},
      {"{\"rps\":{\"numero\":\"1\"}}", ""},
      {"1RPS 00001 20240305", ""},  // a positional record: only something
  };
  for (const Caso& c : casos) {
    const std::string falha = nfse::FalhaDoTextoGerado(c.texto);
    EXPECT_EQ(falha.substr(0, c.falha.size()), c.falha) << c.texto;
    EXPECT_EQ(falha.empty(), c.falha.empty()) << c.texto << ": " << falha;
  }
}

TEST(MensagemGerada, RpsVazioNaoViraLoteNemEnvio) {
  testnfse::AmbienteProvedor a;
  a.Provedor().rpsVazio = true;
  a.Provedor().ConfigAssinar().LoteRps = true;
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "7";
  const std::string linha =
      "X803 Erro ao Gerar a Mensagem: provedor WebISS, etapa PrepararEmitir: o RPS 7 gerado está vazio.";

  a.nfse.GerarLote("15", 50, TmodoEnvio::meLoteAssincrono);
  const auto& g = a.nfse.WebService().Gerar;
  EXPECT_FALSE(g.Sucesso);
  ASSERT_EQ(g.Erros.Count(), 1);
  EXPECT_EQ(g.Erros.Items(0).Codigo + " " + g.Erros.Items(0).Descricao, linha);
  EXPECT_FALSE(std::filesystem::exists(a.pastaSalvar / "15-env-lot.xml"));

  a.nfse.Emitir("16", TmodoEnvio::meLoteAssincrono, false);
  const auto& e = a.nfse.WebService().Emite;
  EXPECT_FALSE(e.Sucesso);
  ASSERT_EQ(e.Erros.Count(), 1);
  EXPECT_EQ(e.Erros.Items(0).Codigo + " " + e.Erros.Items(0).Descricao, linha);
  EXPECT_EQ(e.ArquivoEnvio.find("Signature"), std::string::npos);
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  EXPECT_EQ(a.nfse.Status(), nfse::TStatusVORuNFSe::stNFSeIdle);

  // The same provider with its RPS written sends.
  a.Provedor().rpsVazio = false;
  a.nfse.GerarLote("17", 50, TmodoEnvio::meLoteAssincrono);
  EXPECT_TRUE(a.nfse.WebService().Gerar.Sucesso);
}

}  // namespace mensagem_gerada_test
