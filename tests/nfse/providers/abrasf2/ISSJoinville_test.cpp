#include "nfse/providers/abrasf2/ISSJoinville.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf2_ISSJoinville_test {

constexpr const char* kProducao = "http://ns.teste/joinville";
constexpr const char* kHomologacao = "http://ns.teste/joinville-homologacao";

// Named by no municipality of the embedded table: reached through the
// table the tests write in the application folder. The schema in a folder
// of the environment.
const testnfse::TCasoDialeto kISSJoinville{
    .Pasta = "issjoinville",
    .Provedor = "ISSJoinville",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderISSJoinville204",
    .SecaoExtra = "ProNameSpace=http://ns.teste/joinville/\nHomNameSpace=http://ns.teste/joinville-homologacao/\n"
                  "ProXMLNameSpace=http://ns.teste/joinville\nHomXMLNameSpace=http://ns.teste/joinville-homologacao\n",
    .Schema = "ISSJoinville/2.04/Producao/nfse_v2-04.xsd",
    .SchemaNameSpace = kProducao,
};

testnfse::TOperacaoDialeto LinhaJoinville(TMetodo o, const std::string& envio) {
  return {.Metodo = o,
          .Acao = std::string(kProducao) + "/" + envio,
          .Trechos = {"<soapenv:Body><" + envio + " xmlns=\"" + kProducao + "\">"},
          .Modelo = "{resposta}"};
}

// The message itself as the SOAP body, in the production namespace.
std::vector<testnfse::TOperacaoDialeto> Linhas() {
  return {LinhaJoinville(TMetodo::tmRecepcionar, "EnviarLoteRpsEnvio"),
          LinhaJoinville(TMetodo::tmConsultarLote, "ConsultarLoteRpsEnvio"),
          LinhaJoinville(TMetodo::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio"),
          LinhaJoinville(TMetodo::tmCancelarNFSe, "CancelarNfseEnvio")};
}

TEST(DialetoISSJoinville, Operacoes) { testnfse::TestarOperacoes(kISSJoinville, Linhas()); }

TEST(DialetoISSJoinville, Falhas) { testnfse::TestarFalhas(kISSJoinville, {.Operacao = Linhas()[1], .PaginaX999 = true}); }

// The program's consults, the direct issue and the synchronous batch end in
// "X999" with the client's refusal, and nothing is sent.
TEST(DialetoISSJoinville, OperacoesNaoOferecidas) {
  testnfse::AmbienteDialeto a(kISSJoinville);
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderISSJoinville204");
  for (TMetodo o : {TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSePorFaixa,
                             TMetodo::tmGerar, TMetodo::tmSubstituirNFSe}) {
    a.nfse.NotasFiscais().Clear();
    a.nfse.Provider()->ConfigSchemas().Validar = o == TMetodo::tmConsultarNFSeServicoTomado;
    testnfse::ExecutarOperacao(a.nfse, o);
    const auto& r = testnfse::RespostaDaOperacao(a.nfse, o);
    ASSERT_EQ(r.Erros.Count(), 1) << static_cast<int>(o);
    EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
  }
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// In homologation the action, the envelope's namespace and the message's
// namespace are the homologation ones, and the schema folder too.
TEST(DialetoISSJoinville, Homologacao) {
  testnfse::AmbienteDialeto a(kISSJoinville);
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  EXPECT_EQ(a.nfse.Provider()->GetSchemaPath(), (a.pastaSchemas / "ISSJoinville" / "2.04" / "Homologacao").string() + "/");
  a.nfse.Provider()->ConfigSchemas().Validar = false;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarLote);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  EXPECT_EQ(q.acao, std::string(kHomologacao) + "/ConsultarLoteRpsEnvio");
  EXPECT_NE(q.body.find(std::string("xmlns=\"") + kHomologacao + "/\"><soapenv:Header/><soapenv:Body><ConsultarLoteRpsEnvio "
                        "xmlns=\"" + kHomologacao + "\">"),
            std::string::npos)
      << q.body;
}

// The batch consult's reply: its situation, then the notes of "ListaNfse".
TEST(DialetoISSJoinville, RetornoDaConsultaDeLote) {
  auto comp = [](const std::string& n) {
    return "<CompNfse><Nfse><InfNfse><Numero>" + n + "</Numero><NumeroRps>" + n + "</NumeroRps></InfNfse></Nfse></CompNfse>";
  };
  struct Caso {
    std::string resposta, situacao;
    std::vector<std::string> erros;
    int notas;
  };
  for (const Caso& c :
       {Caso{"<Situacao>2</Situacao>", "2", {"X202"}, 0},
        Caso{"<Situacao>4</Situacao><ListaNfse>" + comp("1") + comp("2") + "</ListaNfse>", "4", {}, 2},
        Caso{"", "", {"X202"}, 0},
        Caso{"<ListaMensagemRetornoLote><MensagemRetornoLote><Codigo>E9</Codigo><Mensagem>Lote com erro</Mensagem>"
             "</MensagemRetornoLote></ListaMensagemRetornoLote><Situacao>3</Situacao><ListaNfse></ListaNfse>",
             "3", {"E9", "X203"}, 0},
        Caso{"<Situacao>4</Situacao><ListaNfse><CompNfse><Nfse/></CompNfse></ListaNfse>", "4", {"X999"}, 0},
        // Notes whose "InfNfse" names no RPS (2.04 writes none there): each
        // is a note of its own, none takes the place of the one before.
        Caso{"<Situacao>4</Situacao><ListaNfse><CompNfse><Nfse><InfNfse><Numero>11</Numero></InfNfse></Nfse></CompNfse>"
             "<CompNfse><Nfse><InfNfse><Numero>12</Numero></InfNfse></Nfse></CompNfse></ListaNfse>",
             "4", {}, 2}}) {
    SCOPED_TRACE(c.resposta);
    testnfse::AmbienteDialeto a(kISSJoinville);
    a.nfse.Provider()->ConfigSchemas().Validar = false;
    a.servico.Responder("/ws", "",
                        fakes::FakeNFSe::Soap11("<ConsultarLoteRpsResposta>" + c.resposta + "</ConsultarLoteRpsResposta>"));
    testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarLote);
    const auto& r = a.nfse.WebService().ConsultaLoteRps;
    std::vector<std::string> erros;
    for (int i = 0; i < r.Erros.Count(); ++i) erros.push_back(r.Erros.Items(i).Codigo);
    EXPECT_EQ(erros, c.erros);
    EXPECT_EQ(r.Situacao, c.situacao);
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), c.notas);
  }
}

}  // namespace abrasf2_ISSJoinville_test
}  // namespace
}  // namespace nfse
