#include "nfse/providers/abrasf2/Etherium.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {

// 2.04: "ws:<op>" with the message in "xml", the municipality's namespace
// as namespace and action base.
const testnfse::TCasoDialeto kEtherium{
    .Pasta = "etherium",
    .Provedor = "Etherium",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderEtherium204",
    .Acao = "http://nfse.cidade.test/etherium/ws#ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:ws=\"http://nfse.cidade.test/etherium/ws\"",
    .SecaoExtra = "ProNameSpace=http://nfse.cidade.test/etherium/ws\nHomNameSpace=http://hom.cidade.test/etherium/ws\n",
};

NFSE_TESTES_DIALETO(Etherium204, kEtherium)
NFSE_TESTES_FALHAS(Etherium204, kEtherium, {.SempreX999 = true})

// 2.03: unprefixed operations in the service's namespace, dates month
// first; the consult by period as the range consult.
const testnfse::TCasoDialeto kEtherium203{
    .Pasta = "etherium203",
    .Provedor = "Etherium",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderEtherium203",
    .Acao = "http://ns.teste/etherium203/ConsultarNfsePorFaixa",
    .NameSpace = "xmlns=\"http://ns.teste/etherium203/\"",
    .SecaoExtra = "ProNameSpace=http://ns.teste/etherium203/\nHomNameSpace=http://ns.teste/etherium203/\n",
    .Consulta = testnfse::TConsultaDialeto::Faixa,
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(Etherium203, kEtherium203)
NFSE_TESTES_FALHAS(Etherium203, kEtherium203, {.SempreX999 = true})

// The program's consult of the notes issued in a period goes as the range
// consult: the client binds no consult of services provided.
TEST(DialetoEtherium203, ConsultaDoProgramaPorPeriodo) {
  testnfse::TestarConsultasDoPrograma(kEtherium203, {{testnfse::TConsultaPrograma::Periodo, kEtherium203.Acao}});
}

// The answer under "<op>Result".
testnfse::TEmbrulhoResposta EmbrulhoResult(const std::string& AFaixa) {
  return [AFaixa](TMetodo m, const std::string& resposta) {
    std::string op;
    for (const auto& [metodo, nome] : testnfse::OperacoesAbrasf2())
      if (metodo == m) op = m == TMetodo::tmConsultarNFSePorFaixa ? AFaixa : nome;
    return testnfse::EmbrulhoResposta({op + "Result"})(m, resposta);
  };
}

TEST(Etherium204, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (auto [metodo, op] : testnfse::OperacoesAbrasf2()) {
    if (metodo == TMetodo::tmConsultarNFSePorFaixa) op = "ConsultarNfseFaixa";
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.cidade.test/etherium/ws#" + op,
                   .Trechos = {"<ws:" + op + "><xml>&lt;"}});
  }
  // The batch identifies the issuer in "Prestador"; a range of one number
  // still sends its final number.
  ops[0].Trechos.push_back("&lt;Prestador&gt;&lt;CpfCnpj&gt;&lt;Cnpj&gt;11222333000181");
  ops[5].Trechos.push_back("&lt;NumeroNfseInicial&gt;101&lt;/NumeroNfseInicial&gt;&lt;NumeroNfseFinal&gt;101");
  testnfse::TestarOperacoes(kEtherium, ops, EmbrulhoResult("ConsultarNfseFaixa"));
}

TEST(Etherium204, Homologacao) {
  testnfse::TCasoDialeto c = kEtherium;
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
  testnfse::AmbienteDialeto a(c);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.servico.Requisicoes()[0].acao, "http://hom.cidade.test/etherium/ws#ConsultarNfseServicoTomado");
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("xmlns:ws=\"http://hom.cidade.test/etherium/ws\""), std::string::npos);
}

// 2.03 dates, month first.
std::string DatasUsa(std::string texto) {
  for (const auto& [de, para] : {std::pair<const char*, const char*>{"2024-03-10T10:00:00", "03/10/2024"},
                                 {"2024-03-10T11:00:00", "03/10/2024"},
                                 {"2024-03-05T10:00:00", "03/05/2024"}})
    texto = platform::ReplaceAll(texto, de, para);
  return texto;
}

// Every other operation of 2.03; the synchronous batch answered as the
// asynchronous one is renamed by the clean-up and read; the range consult
// answers under an element named as the operation.
TEST(Etherium203, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2()) {
    if (metodo == TMetodo::tmConsultarNFSeServicoPrestado || metodo == TMetodo::tmConsultarNFSeServicoTomado) continue;
    testnfse::TOperacaoDialeto o{.Metodo = metodo,
                                 .Acao = "http://ns.teste/etherium203/" + op,
                                 .Trechos = {"<" + op + "><nfseCabecMsg>&lt;cabecalho versao=\"2.03\" "
                                                        "xmlns=\"http://ns.teste/etherium203/\"&gt;"},
                                 .Resposta = DatasUsa(testnfse::RespostaAbrasf2(metodo))};
    if (metodo == TMetodo::tmRecepcionarSincrono)
      o.Resposta = platform::ReplaceAll(o.Resposta, "EnviarLoteRpsSincronoResposta", "EnviarLoteRpsResposta");
    if (metodo == TMetodo::tmConsultarNFSePorFaixa)
      o.Resposta = platform::ReplaceAll(o.Resposta, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixa");
    if (metodo == TMetodo::tmCancelarNFSe)
      o.Verificar = [](TVORuNFSe& n) {
        EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.WebService().CancelaNFSe.RetCancelamento.DataHora),
                  "2024-03-10");
      };
    ops.push_back(o);
  }
  testnfse::TestarOperacoes(kEtherium203, ops, EmbrulhoResult("ConsultarNfsePorFaixa"));
}

// 2.03's reader reads a note as the ABRASF 2 reader does; the month-first
// dates are those of its reply steps (receipt, cancellation).
TEST(Etherium203, LeitorComoOAbrasf2) {
  testnfse::AmbienteDialeto a(kEtherium203);
  a.nfse.NotasFiscais().LoadFromString(testnfse::NotaAbrasf2("101", "2024-03-05T10:20:30"), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.Numero, "101");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao), "2024-03-05 10:20:30");
}

// A reply without the synchronous batch's result keeps "EnviarLoteRpsResposta".
TEST(Etherium203, LimpezaSoDoLoteSincrono) {
  testnfse::AmbienteDialeto a(kEtherium203);
  a.servico.Responder("/ws", "", EmbrulhoResult("")(TMetodo::tmRecepcionar,
                                                    DatasUsa(testnfse::RespostaAbrasf2(TMetodo::tmRecepcionar))));
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "7";
  auto& r = a.nfse.WebService().Emite;
  r.NumeroLote = "12";
  r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  a.nfse.Provider()->Emite();
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.Protocolo, "P123");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", r.Data), "2024-03-10");
}

}  // namespace
}  // namespace nfse
