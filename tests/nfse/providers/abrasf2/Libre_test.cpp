#include "nfse/providers/abrasf2/Libre.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The municipality's namespace binds "nfse"; the messages are in the
// provider's own.
const testnfse::TCasoDialeto kLibre{
    .Pasta = "libre",
    .Provedor = "Libre",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderLibre204",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://libre.test/nfse\"",
    .SecaoExtra = "ProNameSpace=http://libre.test/nfse\nHomNameSpace=http://libre-hom.test/nfse\n",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
};

NFSE_TESTES_DIALETO(Libre, kLibre)

testnfse::TOperacaoDialeto LinhaLibre(TMetodo o, const std::string& op, const std::string& elemento = {}) {
  return {.Metodo = o,
          .Acao = "",
          .Trechos = {"<nfse:" + op + "><xml>&lt;"},
          .Modelo = "<ns2:" + op + "Response xmlns:ns2=\"http://libre.test/nfse\"><return>{escapada}</return></ns2:" + op +
                      "Response>",
          .ElementoResposta = elemento};
}

// No direct issue nor synchronous batch; the substitution answers in the
// service's "SubstutuirNfseResposta".
TEST(DialetoLibre, Operacoes) {
  testnfse::TestarOperacoes(
      kLibre, {LinhaLibre(TMetodo::tmRecepcionar, "RecepcionarLoteRps"), LinhaLibre(TMetodo::tmConsultarLote, "ConsultarLoteRps"),
               LinhaLibre(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"), LinhaLibre(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa"),
               LinhaLibre(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"), LinhaLibre(TMetodo::tmCancelarNFSe, "CancelarNfse"),
               LinhaLibre(TMetodo::tmSubstituirNFSe, "SubstituirNfse", "SubstutuirNfseResposta")});
}

TEST(DialetoLibre, Falhas) {
  testnfse::TestarFalhas(kLibre, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = ""}, .PaginaX999 = true});
}

// The batch goes without identifier and version attribute, the issuer in
// "Prestador"; the direct issue and the synchronous batch are refused.
TEST(DialetoLibre, LoteEOperacoesRecusadas) {
  testnfse::AmbienteDialeto a(kLibre);
  a.nfse.Provider()->ConfigSchemas().Validar = false;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmRecepcionar);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("&lt;LoteRps&gt;&lt;NumeroLote&gt;1&lt;/NumeroLote&gt;&lt;Prestador&gt;"),
            std::string::npos)
      << a.servico.Requisicoes()[0].body;
  for (TMetodo o : {TMetodo::tmGerar, TMetodo::tmRecepcionarSincrono}) {
    a.nfse.NotasFiscais().Clear();
    testnfse::ExecutarOperacao(a.nfse, o);
    const auto& r = a.nfse.WebService().Emite;
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
  }
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
}

// An error answer to a batch: "CodigoErro" / "MensagemErro" beside an empty
// message list become one error row; a list written with a blank inside is
// left as it is; the service's "ErroWebServiceResposta" is read as a batch
// answer. A code without its text is still an error (the batch was not
// accepted).
TEST(DialetoLibre, ErroDoLote) {
  struct Caso {
    std::string resposta;
    std::vector<std::string> erros;
  };
  const std::string erro = "<CodigoErro>15</CodigoErro><MensagemErro>Lote já enviado</MensagemErro>";
  for (const Caso& c :
       {Caso{"<EnviarLoteRpsResposta>" + erro + "<ListaMensagemRetorno></ListaMensagemRetorno></EnviarLoteRpsResposta>",
             {"15|Lote já enviado"}},
        Caso{"<ErroWebServiceResposta>" + erro + "<ListaMensagemRetorno></ListaMensagemRetorno></ErroWebServiceResposta>",
             {"15|Lote já enviado"}},
        Caso{"<EnviarLoteRpsResposta>" + erro + "<ListaMensagemRetorno> </ListaMensagemRetorno></EnviarLoteRpsResposta>",
             {}},
        Caso{"<EnviarLoteRpsResposta><CodigoErro>15</CodigoErro><MensagemErro/>"
             "<ListaMensagemRetorno></ListaMensagemRetorno></EnviarLoteRpsResposta>",
             {"15|O serviço recusou o lote sem informar a mensagem do erro."}}}) {
    SCOPED_TRACE(c.resposta);
    testnfse::AmbienteDialeto a(kLibre);
    a.nfse.Provider()->ConfigSchemas().Validar = false;
    a.servico.Responder("/ws", "",
                        fakes::FakeNFSe::Soap11("<ns2:RecepcionarLoteRpsResponse xmlns:ns2=\"http://libre.test/nfse\"><return>" +
                                                EscaparTextoXml(c.resposta) + "</return></ns2:RecepcionarLoteRpsResponse>"));
    testnfse::ExecutarOperacao(a.nfse, TMetodo::tmRecepcionar);
    const auto& r = a.nfse.WebService().Emite;
    std::vector<std::string> erros;
    for (int i = 0; i < r.Erros.Count(); ++i) erros.push_back(r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao);
    EXPECT_EQ(erros, c.erros);
  }
}

}  // namespace
}  // namespace nfse
