/*
 * Tests the ISSCambe provider in two ways: through the shared dialect harness and by running its
 * environment directly. kCambe describes the provider for every helper: the fixture folder,
 * provider, version and expected class, the opening of the authentication element expected in the
 * SOAP header, the extra namespace section, a consult by period, and no client certificate. The
 * Testar helpers run the common checks from that description. The remaining tests answer with
 * fixtures, call the component, and compare the bodies sent and the notes read.
 */
#include "nfse/providers/proprios/ISSCambe.h"

#include <gtest/gtest.h>

#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using testnfse::TConsultaPrograma;

// The same host serves as the authentication namespace, as the schema namespace in the bodies
// checked below, and as both namespace entries of the extra section.
const std::string kHost = "https://nfse.cambe.teste";

// Acao is left empty and no client certificate is expected. The extra section sets the production
// and homologation namespaces to the same host.
const testnfse::TCasoDialeto kCambe{
    .Pasta = "cambe",
    .Provedor = "ISSCambe",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSCambe",
    .Acao = "",
    .NameSpace = "<auth:authentication xmlns:auth=\"" + kHost + "/nfse-ws/security\">",
    .SecaoExtra = "ProNameSpace=" + kHost + "\nHomNameSpace=" + kHost + "\n",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .CertificadoCliente = false,
};

// The notes issued in a period: the request in the schema namespace of the
// municipality's host, the authentication block in the SOAP header, and
// every mirror of the reply read.
TEST(DialetoISSCambe, PedidoEResposta) { testnfse::TestarPedidoEResposta(kCambe); }
// Runs the harness checks of the service's messages with this description.
TEST(DialetoISSCambe, MensagensDoServico) { testnfse::TestarMensagens(kCambe); }
TEST(DialetoISSCambe, RespostasInvalidas) {
  // The invalid replies are tried against the consult operation that the description selects, here
  // the consult by period.
  testnfse::TestarRespostasInvalidas(kCambe, testnfse::OperacaoConsulta(kCambe));
}

// These three kinds of consult are expected to be refused by this provider.
TEST(DialetoISSCambe, ConsultasRecusadas) {
  testnfse::TestarConsultasRecusadas(kCambe, {TConsultaPrograma::PrestadoPorNumero, TConsultaPrograma::ServicoTomado,
                                              TConsultaPrograma::TomadoPorTomador});
}

// Version 2.04 resolves to the same class as 1.00.
TEST(DialetoISSCambe, ClassePorVersao) {
  testnfse::TestarClassesPorVersao(kCambe,
                                   {{"1.00", "TVORuNFSeProviderISSCambe"}, {"2.04", "TVORuNFSeProviderISSCambe"}});
}

// Each mirror of a period becomes a note of its own, whose XML holds that
// mirror alone and reads back as the same note; the response keeps the
// first note's number and link.
TEST(DialetoISSCambe, PeriodoComVariasNotasUmaNotaPorEspelho) {
  testnfse::AmbienteDialeto a(kCambe);
  a.Responder("resposta-periodo.xml");
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_TRUE(r.Sucesso);
  EXPECT_EQ(r.NumeroNota, "301");
  EXPECT_EQ(r.Link, "https://nfse.exemplo/imprimir?n=301&c=AB12CD");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 3);
  const char* numeros[] = {"301", "302", "303"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(numeros[i]);
    const TNotaFiscal& nota = a.nfse.NotasFiscais().Items(i);
    EXPECT_EQ(nota.NFSe().Numero, numeros[i]);
    // For note i, only its own number may appear in its XML. The find succeeds exactly when j
    // equals i, so note 301 holds no number element of 302 or 303.
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(nota.XmlNfse().find(std::string("<numero>") + numeros[j] + "<") != std::string::npos, i == j)
          << nota.XmlNfse();
    TNFSe relida;
    TtpXML tipo{};
    std::string tratado;
    // Reading the saved XML back through the provider must give the same number, and a taker's
    // name built from that number.
    ASSERT_TRUE(a.nfse.Provider()->LerXML(nota.XmlNfse(), relida, tipo, tratado));
    EXPECT_EQ(relida.Numero, numeros[i]);
    EXPECT_EQ(relida.Tomador.RazaoSocial, std::string("Cliente ") + numeros[i]);
  }
  // A second consult of the same period updates the notes it already has.
  a.Responder("resposta-periodo.xml");
  a.Consultar();
  // The count stays 3, not 6, because the notes already held are updated.
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 3);
}

// A period with one date missing goes without the period group; a range of
// numbers needs both numbers.
TEST(DialetoISSCambe, PeriodoIncompletoEFaixaDeNumeros) {
  {
    testnfse::AmbienteDialeto a(kCambe);
    a.Responder("resposta-vazia.xml");
    // The end date is 0, which counts as missing. So the expected body has no period group: only
    // servicosTomados and the provider's municipal registration.
    a.nfse.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), 0, 1, {}, TtpPeriodo::tpEmissao);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_NE(reqs[0].body.find("<ConsultarNFSeRequest xmlns=\"" + kHost +
                                "/nfse-ws/xmlschema/v1_0\"><servicosTomados>2</servicosTomados><dadosPrestador>"
                                "<prestadorCMC>12345</prestadorCMC></dadosPrestador></ConsultarNFSeRequest>"),
              std::string::npos)
        << reqs[0].body;
    // The empty reply counts as a success with no notes.
    EXPECT_TRUE(a.Resposta().Sucesso);
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
  }
  testnfse::AmbienteDialeto a(kCambe);
  a.Responder("resposta-vazia.xml");
  // A missing initial number gives X105 and a missing final one gives X106. Each comes as a single
  // error, and neither sends a request.
  a.nfse.ConsultarNFSePorFaixa("", "20");
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X105");
  a.nfse.ConsultarNFSePorFaixa("10", "");
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X106");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  // With both numbers the range goes with tipoFaixa 1, placed between servicosTomados and
  // dadosPrestador.
  a.nfse.ConsultarNFSePorFaixa("10", "20");
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_NE(reqs[0].body.find("<servicosTomados>2</servicosTomados><faixaNumero><numeroInicial>10</numeroInicial>"
                              "<numeroFinal>20</numeroFinal><tipoFaixa>1</tipoFaixa></faixaNumero><dadosPrestador>"),
            std::string::npos)
      << reqs[0].body;
}

// The unitary issue: the RPS inside "GeracaoNFSeRequest", the returned
// mirror added as a note.
TEST(DialetoISSCambe, EmissaoUnitaria) {
  testnfse::AmbienteDialeto a(kCambe);
  a.Responder("resposta-periodo.xml");
  // The RPS is added as a note before Emitir sends it in unitary mode.
  TNotaFiscal& nota = a.nfse.NotasFiscais().New();
  nota.NFSe().IdentificacaoRps.Numero = "41";
  nota.NFSe().DataEmissao = platform::EncodeDate(2024, 3, 5);
  nota.NFSe().Servico.Discriminacao = "Serviço & cia";
  a.nfse.Emitir("9", TmodoEnvio::meUnitario);
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_NE(reqs[0].body.find("<GeracaoNFSeRequest xmlns=\"" + kHost + "/nfse-ws/xmlschema/v1_0\"><rps><numeroRps>41<"),
            std::string::npos)
      << reqs[0].body;
  // The ampersand of the description must go escaped in the body.
  EXPECT_NE(reqs[0].body.find("<servicoDiscriminacao>Serviço &amp; cia</servicoDiscriminacao>"), std::string::npos);
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.NumeroNota, "301");
  // Four notes: the RPS added above plus the three mirrors of the reply. The reply's first number,
  // 301, is the one reported.
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 4);
}

// The password goes in every request but into no saved file.
TEST(DialetoISSCambe, SenhaForaDosArquivosSalvos) {
  testnfse::TestarSegredosForaDosArquivos(
      kCambe,
      [](testnfse::AmbienteDialeto& a) {
        // The password is set before the consult so it goes in the request; the helper then looks
        // for it in the saved files.
        a.nfse.Configuracoes().Geral().Emitente.WSSenha = "segredo-9";
        a.Consultar();
      },
      {"segredo-9"});
}

// Every field of the mirror's table.
TEST(LeitorISSCambe, EspelhoCampoACampo) {
  testnfse::AmbienteDialeto a(kCambe);
  a.Responder("resposta-periodo.xml");
  a.Consultar();
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 3);
  // The second note, 302, is the one checked field by field.
  const TNFSe& n = a.nfse.NotasFiscais().Items(1).NFSe();
  const auto& v = n.Servico.Valores;
  using testnfse::Dinheiro;
  // Dates are compared to the minute.
  auto data = [](TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); };
  // The expected amounts agree with each other: 15.00 + 6.50 + 30.00 + 10.00 + 0.00 = 61.50 of
  // federal retentions, and 1000.00 − 61.50 = 938.50 net.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.Numero, "302"},
      {n.CodigoVerificacao, "EF34GH"},
      {n.Link, "https://nfse.exemplo/imprimir?n=302&c=EF34GH"},
      {data(n.DataEmissao), "2024-03-12 09:30"},
      {data(n.Competencia), "2024-03-01 00:00"},
      {std::to_string(n.SituacaoNfse == TStatusNFSe::snCancelado), "1"},
      {n.NfseSubstituidora, "77"},
      {n.NfseSubstituida, "66"},
      {n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345"},
      {n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181"},
      {n.Prestador.RazaoSocial, "Empresa Teste Ltda"},
      {n.Prestador.NomeFantasia, "Teste"},
      {n.Prestador.Endereco.Endereco + "|" + n.Prestador.Endereco.Numero + "|" + n.Prestador.Endereco.Complemento + "|" +
           n.Prestador.Endereco.Bairro + "|" + n.Prestador.Endereco.CEP + "|" + n.Prestador.Endereco.CodigoMunicipio,
       "Rua das Flores|100|sala 2|Centro|86180000|4103701"},
      {n.Prestador.Contato.Telefone + "|" + n.Prestador.Contato.Email, "4332541000|contato@teste.com.br"},
      {std::to_string(n.Tomador.IdentificacaoTomador.Tipo == TTipoPessoa::tpPF), "1"},
      {n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909"},
      {n.Tomador.IdentificacaoTomador.InscricaoEstadual + "|" + n.Tomador.IdentificacaoTomador.InscricaoMunicipal,
       "ISENTO|7788"},
      {n.Tomador.RazaoSocial, "Cliente 302"},
      {n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.Numero + "|" + n.Tomador.Endereco.Complemento + "|" +
           n.Tomador.Endereco.Bairro + "|" + n.Tomador.Endereco.CEP + "|" + n.Tomador.Endereco.CodigoMunicipio + "|" +
           n.Tomador.Endereco.UF + "|" + std::to_string(n.Tomador.Endereco.CodigoPais),
       "Av. Brasil|5|ap 1|Jardim|86000000|4113700|PR|1058"},
      {n.Tomador.Contato.Email, "cliente@exemplo.com"},
      {std::to_string(n.OptanteSimplesNacional == TnfseSimNao::snSim), "1"},
      {std::to_string(n.IncentivadorCultural == TnfseSimNao::snSim), "0"},
      {n.Servico.ItemListaServico, "01.07"},
      {n.Servico.Discriminacao, "Suporte técnico\r\nMarço"},
      {Dinheiro(n.ValoresNfse.ValorLiquidoNfse) + "|" + Dinheiro(n.ValoresNfse.BaseCalculo) + "|" +
           Dinheiro(n.ValoresNfse.Aliquota) + "|" + Dinheiro(n.ValoresNfse.ValorIss),
       "1000.00|1000.00|5.00|50.00"},
      {Dinheiro(v.ValorServicos) + "|" + Dinheiro(v.BaseCalculo) + "|" + Dinheiro(v.Aliquota) + "|" +
           Dinheiro(v.ValorIss) + "|" + Dinheiro(v.ValorDeducoes),
       "1000.00|1000.00|5.00|50.00|0.00"},
      {Dinheiro(v.ValorIr) + "|" + Dinheiro(v.ValorPis) + "|" + Dinheiro(v.ValorCofins) + "|" + Dinheiro(v.ValorCsll) +
           "|" + Dinheiro(v.ValorInss) + "|" + Dinheiro(v.RetencoesFederais),
       "15.00|6.50|30.00|10.00|0.00|61.50"},
      {std::to_string(v.IssRetido == TnfseSituacaoTributaria::stRetencao), "1"},
      {Dinheiro(v.ValorLiquidoNfse) + "|" + Dinheiro(v.ValorTotalNotaFiscal), "938.50|1000.00"},
      {n.Servico.CodigoMunicipio + "|" + std::to_string(n.Servico.MunicipioIncidencia), "4103701|4103701"},
      {n.OutrasInformacoes, "Pedido 55\r\nEntrega em março"},
      {std::to_string(n.SituacaoTrib == TSituacaoTrib::tsImune), "1"},
      {n.OrgaoGerador.CodigoMunicipio + "|" + n.OrgaoGerador.Uf, "4103701|PR"},
  };
  // The index in the message names the entry of the table that failed.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
  // The first note's ISS is not withheld ("false").
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
}

}  // namespace
}  // namespace nfse
