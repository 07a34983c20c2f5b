#include "nfse/providers/abrasf1/DBSeller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/bases/TextoMensagem.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

constexpr const char* kNsAbrasf1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// 1.00 asks the notes issued in a period: the ABRASF 1 message in a CDATA
// section of "xml", the "e" namespace made of the service's host.
const testnfse::TCasoDialeto kDBSeller{
    .Pasta = "dbseller",
    .Provedor = "DBSeller",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderDBSeller",
    .Acao = "",
    .NameSpace = "xmlns:e=\"{servico}/webservice/index/producao\"",
    .SchemaNameSpace = kNsAbrasf1,
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(DBSeller, kDBSeller)
NFSE_TESTES_FALHAS(DBSeller, kDBSeller)
NFSE_TESTES_OPERACOES(DBSeller, kDBSeller, testnfse::OperacoesABRASFv1())

// Contass is the 1.00 dialect under its own classes, for any version.
const testnfse::TCasoDialeto kContass{
    .Pasta = "dbseller",
    .Provedor = "Contass",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderContass",
    .Acao = "",
    .NameSpace = "xmlns:e=\"{servico}/webservice/index/producao\"",
    .SchemaNameSpace = kNsAbrasf1,
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(Contass, kContass)

// 2.04 asks the services taken in the ABRASF 1.00 namespace, escaped in
// "xml", the "e" namespace the municipality table's; the answer element
// inside "return".
const testnfse::TCasoDialeto kDBSeller204{
    .Pasta = "dbseller204",
    .Provedor = "DBSeller",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderDBSeller204",
    .Acao = "",
    .NameSpace = "xmlns:e=\"http://nfse.exemplo/webservice/index/producao\"",
    .SecaoExtra =
        "ProNameSpace=http://nfse.exemplo/webservice/index/producao\n"
        "HomNameSpace=http://nfse.exemplo/webservice/index/homologacao\n",
    .SchemaNameSpace = kNsAbrasf1,
};

NFSE_TESTES_DIALETO(DBSeller204, kDBSeller204)
NFSE_TESTES_FALHAS(DBSeller204, kDBSeller204)

using testnfse::TOperacaoDialeto;
using R = const TNFSeWebserviceResponse&;

std::vector<std::string> Numeros(TVORuNFSe& n) {
  std::vector<std::string> r;
  for (int i = 0; i < n.NotasFiscais().Count(); ++i) r.push_back(n.NotasFiscais().Items(i).NFSe().Numero);
  return r;
}

// The other operations of 2.04: the notes issued in a period and by number
// as the dialect's services-provided message (the ABRASF 1 style consult
// inside, no page); the range consult with its final number even when equal;
// the replies of the operations answered at "return" alone read also when
// the service wraps them in their answer element.
const std::vector<TOperacaoDialeto> kOperacoes204{
    {.Nome = "periodo", .Acao = "",
     .Executar = [](TVORuNFSe& n) {
       n.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31), 1, {},
                                 TtpPeriodo::tpEmissao);
     },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().ConsultaNFSe; },
     .Verificar = [](TVORuNFSe& n) {
       EXPECT_EQ(Numeros(n), (std::vector<std::string>{"1001", "1002"}));
     }},
    {.Nome = "numero", .Acao = "", .Executar = [](TVORuNFSe& n) { n.ConsultarNFSeServicoPrestadoPorNumero("1001"); },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().ConsultaNFSe; },
     .Verificar = [](TVORuNFSe& n) {
       EXPECT_EQ(Numeros(n), (std::vector<std::string>{"1001", "1002"}));
     }},
    {.Nome = "faixa", .Acao = "", .Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorFaixa("7001", "7001"); },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().ConsultaNFSe; },
     .Verificar = [](TVORuNFSe& n) { EXPECT_EQ(Numeros(n), std::vector<std::string>{"7001"}); }},
    {.Nome = "lote", .Acao = "", .Executar = [](TVORuNFSe& n) { n.ConsultarLoteRps("P123"); },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().ConsultaLoteRps; },
     .Verificar = [](TVORuNFSe& n) {
       EXPECT_EQ(n.WebService().ConsultaLoteRps.Situacao, "4");
       EXPECT_EQ(Numeros(n), std::vector<std::string>{"7001"});
     }},
    {.Nome = "rps", .Acao = "", .Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorRps("10", "A", "1"); },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().ConsultaNFSeporRps; },
     .Verificar = [](TVORuNFSe& n) { EXPECT_EQ(n.WebService().ConsultaNFSeporRps.NumeroNota, "7001"); }},
    {.Nome = "cancelamento", .Acao = "",
     .Executar = [](TVORuNFSe& n) {
       TInfCancelamento pedido;
       pedido.NumeroNFSe = "7001";
       pedido.CodCancelamento = "2";
       n.CancelarNFSe(pedido);
     },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().CancelaNFSe; },
     .Verificar = [](TVORuNFSe& n) {
       EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", n.WebService().CancelaNFSe.RetCancelamento.DataHora),
                 "2024-04-01 10:05");
     }},
    {.Nome = "emissao", .Acao = "",
     .Executar = [](TVORuNFSe& n) {
       testnfse::NotaDeEmissao(n);
       n.Emitir("1", TmodoEnvio::meLoteAssincrono);
     },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().Emite; },
     .Verificar = [](TVORuNFSe& n) { EXPECT_EQ(n.WebService().Emite.Protocolo, "P123"); }},
    {.Nome = "sincrono", .Acao = "",
     .Executar = [](TVORuNFSe& n) {
       testnfse::NotaDeEmissao(n);
       n.Emitir("1", TmodoEnvio::meLoteSincrono);
     },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().Emite; },
     .Verificar = [](TVORuNFSe& n) {
       EXPECT_EQ(n.WebService().Emite.Protocolo, "P123");
       EXPECT_EQ(Numeros(n), std::vector<std::string>{"7001"});
     }},
    {.Nome = "gerar", .Acao = "",
     .Executar = [](TVORuNFSe& n) {
       testnfse::NotaDeEmissao(n);
       n.Emitir("1", TmodoEnvio::meUnitario);
     },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().Emite; },
     .Verificar = [](TVORuNFSe& n) { EXPECT_EQ(Numeros(n), std::vector<std::string>{"7001"}); }},
    {.Nome = "substituicao", .Acao = "",
     .Executar = [](TVORuNFSe& n) {
       testnfse::NotaDeEmissao(n);
       n.NotasFiscais().Items(0).NFSe().IdentificacaoRps.Numero = "11";
       n.SubstituirNFSe("7001", "", "2");
     },
     .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().SubstituiNFSe; },
     .Verificar = [](TVORuNFSe& n) {
       EXPECT_EQ(n.WebService().SubstituiNFSe.NumNotaSubstituida, "7001");
       EXPECT_EQ(n.WebService().SubstituiNFSe.NumNotaSubstituidora, "7002");
     }},
};

NFSE_TESTES_OPERACOES(DBSeller204, kDBSeller204, kOperacoes204)

// The embedded table's DBSeller cities; a DBSeller city at a version the
// provider does not serve has no provider.
TEST(DBSeller, MunicipiosEVersoes) {
  {
    testsupport::ScopedAppHome home;
    RegistrarProvedoresNFSe();
    for (const auto& [ibge, classe] :
         std::vector<std::pair<int, std::string>>{{4304689, "TVORuNFSeProviderDBSeller"},
                                                  {4317103, "TVORuNFSeProviderDBSeller204"},
                                                  {4319901, "TVORuNFSeProviderDBSeller204"}}) {
      TVORuNFSe c;
      c.Configuracoes().Geral().SetCodigoMunicipio(ibge);
      ASSERT_TRUE(c.Provider()) << ibge;
      EXPECT_EQ(c.Provider()->NomeClasse(), classe);
    }
  }
  testnfse::TCasoDialeto v200 = kDBSeller;
  v200.Versao = "2.00";
  testnfse::AmbienteDialeto a(v200);
  EXPECT_FALSE(a.nfse.Provider());
}

// The "e" namespace follows the environment in use: on 1.00 the service's
// host with "homologacao", on 2.04 the table's homologation value.
TEST(DBSeller, NamespaceDoAmbiente) {
  EXPECT_NE(testnfse::CorpoEmHomologacao(kDBSeller).find("xmlns:e=\"{servico}/webservice/index/homologacao\""),
            std::string::npos);
  EXPECT_NE(
      testnfse::CorpoEmHomologacao(kDBSeller204).find("xmlns:e=\"http://nfse.exemplo/webservice/index/homologacao\""),
      std::string::npos);
}

// A reply without the message list whose service failure is
// "ErroWebServiceResposta": one row with its code and text, none when the
// text is empty; then the reading's own row for the missing notes.
TEST(DBSeller, FalhaDoServicoForaDaLista) {
  struct Caso {
    testnfse::TCasoDialeto caso;
    std::string mensagem, nota;
  };
  for (const Caso& c : {Caso{kDBSeller, "Acesso negado", "X202"}, Caso{kDBSeller, "", "X202"},
                        Caso{kDBSeller204, "Acesso negado", "X203"}, Caso{kDBSeller204, "", "X203"}}) {
    SCOPED_TRACE(c.caso.Classe + " [" + c.mensagem + "]");
    testnfse::AmbienteDialeto a(c.caso);
    const std::string erro = "<ErroWebServiceResposta><CodigoErro>E10</CodigoErro><MensagemErro>" + c.mensagem +
                             "</MensagemErro></ErroWebServiceResposta>";
    a.servico.Responder("/ws", "",
                        fakes::FakeNFSe::Soap11("<ns1:Resposta xmlns:ns1=\"urn:teste\"><return>" +
                                                mensagem::Escapar(erro) + "</return></ns1:Resposta>"));
    a.Consultar();
    const TNFSeEventoCollection& erros = a.Resposta().Erros;
    std::vector<std::string> obtido;
    for (int i = 0; i < erros.Count(); ++i)
      obtido.push_back(erros.Items(i).Codigo + "|" + erros.Items(i).Descricao + "|" + erros.Items(i).Correcao);
    std::vector<std::string> esperado;
    if (!c.mensagem.empty()) esperado.push_back("E10|" + c.mensagem + "|");
    esperado.push_back(
        c.nota + "|" +
        (c.nota == "X202" ? "Lista de NFSe não encontrada! (ListaNfse)" : "Não foi retornado nenhuma NFSe.") + "|");
    EXPECT_EQ(obtido, esperado);
  }
}

}  // namespace
}  // namespace nfse
