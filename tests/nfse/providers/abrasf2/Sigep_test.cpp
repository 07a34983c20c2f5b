#include "nfse/providers/abrasf2/Sigep.h"

#include <gtest/gtest.h>

#include <tuple>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The consult by RPS with the credentials first in the message and no
// series; no consult of services taken.
const testnfse::TCasoDialeto kSigep{
    .Pasta = "sigep",
    .Provedor = "Sigep",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderSigep200",
    .Acao = "",
    .NameSpace = "xmlns:ws=\"http://ws.sigep.test/\"",
    // The service namespace is the municipality table's.
    .SecaoExtra = "ProNameSpace=http://ws.sigep.test/\n",
    .Consulta = testnfse::TConsultaDialeto::PorRps,
    .Preparar =
        [](TVORuNFSe& n) {
          n.Configuracoes().Geral().Emitente.WSUser = "usuario";
          n.Configuracoes().Geral().Emitente.WSSenha = "s&nha";
        },
};

NFSE_TESTES_DIALETO(Sigep, kSigep)
NFSE_TESTES_FALHAS(Sigep, kSigep)


// Every file saved holds the password as "***" while the request
// carried it.
TEST(Sigep, SenhaForaDosArquivos) {
  testnfse::AmbienteDialeto a(kSigep);
  a.nfse.Configuracoes().Geral().Salvar = true;
  a.nfse.Configuracoes().WebServices().Salvar = true;
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  ASSERT_NE(a.servico.Requisicoes()[0].body.find("&lt;senha&gt;s&amp;amp;nha&lt;/senha&gt;"), std::string::npos);
  int arquivos = 0;
  for (const auto& [caminho, texto] : a.ArquivosSalvos()) {
    if (texto.find("credenciais") == std::string::npos) continue;
    ++arquivos;
    EXPECT_EQ(texto.find("s&amp;nha"), std::string::npos) << caminho;
    EXPECT_EQ(texto.find("s&amp;amp;nha"), std::string::npos) << caminho;
  }
  EXPECT_GE(arquivos, 2);  // the message and the envelope
}

// Without user "X119", without password "X120", nothing sent; with both,
// the services-taken consult is not offered ("X001").
TEST(Sigep, Credenciais) {
  const platform::TDateTime i = platform::EncodeDate(2024, 3, 1), f = platform::EncodeDate(2024, 3, 31);
  for (const auto& [usuario, senha, codigo] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"", "", "X119"}, {"u", "", "X120"}, {"u", "s", "X001"}}) {
    testnfse::TCasoDialeto c = kSigep;
    c.Preparar = [u = usuario, s = senha](TVORuNFSe& n) {
      n.Configuracoes().Geral().Emitente.WSUser = u;
      n.Configuracoes().Geral().Emitente.WSSenha = s;
    };
    testnfse::AmbienteDialeto a(c);
    a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(i, f);
    ASSERT_EQ(a.Resposta().Erros.Count(), 1) << codigo;
    EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, codigo);
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
}

// The cancellation renames its reason and loses the municipality; the codes
// of the RPS type and status.
TEST(Sigep, CancelamentoECodigos) {
  testnfse::TOperacaoDialeto op{.Metodo = TMetodo::tmCancelarNFSe,
                                .Acao = "",
                                .Trechos = {"&lt;CancelarNfseEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"&gt;"
                                            "&lt;credenciais&gt;",
                                            "&lt;DescricaoCancelamento&gt;Erro&lt;/DescricaoCancelamento&gt;"}};
  testnfse::TestarOperacoes(kSigep, {op}, [](TMetodo m, const std::string& r) {
    return testnfse::EmbrulhoResposta({"CancelarNfseResposta"}, testnfse::TFormaResposta::Escapada)(m, r);
  });
  testnfse::AmbienteDialeto a(kSigep);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  TInfCancelamento c;
  c.NumeroNFSe = "101";
  c.CodCancelamento = "1";
  c.CodVerificacao = "CV101";
  c.MotCancelamento = "Erro";
  a.nfse.CancelarNFSe(c);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.servico.Requisicoes()[0].body.find("CodigoMunicipio"), std::string::npos);
  EXPECT_EQ(a.servico.Requisicoes()[0].body.find("MotivoCancelamento"), std::string::npos);

  const auto& p = *a.nfse.Provider();
  bool ok = true;
  EXPECT_EQ(p.TipoRPSToStr(TTipoRPS::trCupom), "R3");
  EXPECT_EQ(p.StrToStatusRPS(ok, "CA"), TStatusRPS::srCancelado);
  EXPECT_EQ(p.StrToTipoRPS(ok, "X9"), TTipoRPS::trRPS);
  EXPECT_FALSE(ok);
}

// The RPS the issue builds carries the type and status in Sigep's codes
// ("R1", "CO"; "CA" for a cancelled RPS), the ones its reader reads back.
TEST(DialetoSigep, RpsComOsCodigosDoProvedor) {
  for (const auto& [status, codigo] : {std::pair{TStatusRPS::srNormal, "CO"}, std::pair{TStatusRPS::srCancelado, "CA"}}) {
    testnfse::AmbienteDialeto a(kSigep);
    a.nfse.Provider()->ConfigSchemas().Validar = false;
    testnfse::NotaDeEmissao(a.nfse);
    a.nfse.NotasFiscais().Items(0).NFSe().StatusRps = status;
    a.nfse.GerarLote("1", 50, TmodoEnvio::meLoteAssincrono);
    const std::string rps = a.nfse.NotasFiscais().Items(0).XmlRps;
    EXPECT_NE(rps.find("<Tipo>R1</Tipo>"), std::string::npos) << rps;
    EXPECT_NE(rps.find(std::string("<Status>") + codigo + "</Status>"), std::string::npos) << rps;
  }
}

}  // namespace
}  // namespace nfse
