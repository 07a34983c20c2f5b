#include "nfse/providers/abrasf1/ISSIntel.h"

#include <gtest/gtest.h>

#include "nfse/bases/TextoMensagem.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf1_ISSIntel_test {

constexpr const char* kServico = "http://nfse.cidadeteste.sp.gov.br/ws";

std::string Acao(const char* operacao) { return std::string(kServico) + "/" + operacao; }

// The municipality publishes the namespace and the SOAP actions' prefix in
// the table; the message goes as plain XML inside "urn:ConsultarNfse", the
// answer escaped right inside the operation's response.
const testnfse::TCasoDialeto kISSIntel{
    .Pasta = "issintel",
    .Provedor = "ISSIntel",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSIntel",
    .Acao = Acao("ConsultarNfse"),
    .NameSpace = "xmlns:urn=\"" + std::string(kServico) + "\"",
    .SecaoExtra = "ProNameSpace=" + std::string(kServico) + "\nProSoapAction=" + kServico + "/\n",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(ISSIntel, kISSIntel)
NFSE_TESTES_FALHAS(ISSIntel, kISSIntel)
NFSE_TESTES_OPERACOES(ISSIntel, kISSIntel,
                      testnfse::OperacoesABRASFv1(testnfse::AcoesABRASFv1(std::string(kServico) + "/")))

std::vector<std::string> Linhas(const TNFSeEventoCollection& erros) {
  std::vector<std::string> r;
  for (int i = 0; i < erros.Count(); ++i) r.push_back(erros.Items(i).Codigo + "|" + erros.Items(i).Descricao);
  return r;
}

fakes::Reply Resposta(const std::string& resposta) {
  return fakes::FakeNFSe::Soap11("<ns1:ConsultarNfseResponse xmlns:ns1=\"" + std::string(kServico) + "\">" +
                                 mensagem::Escapar(resposta) + "</ns1:ConsultarNfseResponse>");
}

// Messages written in lower case are errors too.
TEST(ISSIntel, MensagensEmMinusculas) {
  testnfse::AmbienteDialeto a(kISSIntel);
  a.servico.Responder("/ws", kISSIntel.Acao,
                      Resposta("<ConsultarNfseResposta><ListaMensagemRetorno><MensagemRetorno><codigo>E12</codigo>"
                               "<mensagem>Prestador sem permissão</mensagem><correcao>Verifique</correcao>"
                               "</MensagemRetorno></ListaMensagemRetorno></ConsultarNfseResposta>"));
  a.Consultar();
  EXPECT_EQ(Linhas(a.Resposta().Erros), (std::vector<std::string>{"E12|Prestador sem permissão",
                                                                  "X202|Lista de NFSe não encontrada! (ListaNfse)"}));
  EXPECT_EQ(a.Resposta().Erros.Items(0).Correcao, "Verifique");
}

// An HTML error page ("center") is one message with its heading; a page
// without a heading adds none. A note that says "Center" is read as usual.
TEST(ISSIntel, PaginaDeErro) {
  struct Caso {
    std::string pagina;
    std::vector<std::string> erros;
  };
  for (const Caso& c : {Caso{"<html><body><center><h1>Servi&ccedil;o indispon&iacute;vel</h1></center></body></html>",
                             {"|Serviço indisponível", "X202|Lista de NFSe não encontrada! (ListaNfse)"}},
                        Caso{"<html><body><center>Tente mais tarde</center></body></html>",
                             {"X202|Lista de NFSe não encontrada! (ListaNfse)"}}}) {
    SCOPED_TRACE(c.pagina);
    testnfse::AmbienteDialeto a(kISSIntel);
    fakes::Reply r = fakes::Reply::Ok(c.pagina, "text/html");
    r.status = 500;
    a.servico.Responder("/ws", kISSIntel.Acao, r);
    a.Consultar();
    EXPECT_EQ(Linhas(a.Resposta().Erros), c.erros);
  }

  testnfse::AmbienteDialeto a(kISSIntel);
  std::string resposta = testsupport::ReadFileBytes(testsupport::Fixture("nfse/issintel/resposta-periodo.xml"));
  resposta = platform::ReplaceAll(resposta, "Reforma de telhado", "Reforma do Shopping center");
  a.servico.Responder("/ws", kISSIntel.Acao, fakes::Reply::Ok(resposta, "text/xml; charset=utf-8"));
  a.Consultar();
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2)
      << (a.Resposta().Erros.Count() ? a.Resposta().Erros.Items(0).Descricao : "");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Servico.Discriminacao, "Reforma do Shopping center");
}

// Without a SOAP action prefix in the table, the action is the bare
// operation name.
TEST(ISSIntel, AcaoSemPrefixo) {
  testnfse::TCasoDialeto caso = kISSIntel;
  caso.SecaoExtra = "HomNameSpace=" + std::string(kServico) + "\n";
  testnfse::AmbienteDialeto a(caso);
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.servico.Responder("/ws", "", Resposta("<ConsultarNfseResposta/>"));
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.servico.Requisicoes()[0].acao, "ConsultarNfse");
}

}  // namespace abrasf1_ISSIntel_test
}  // namespace
}  // namespace nfse
