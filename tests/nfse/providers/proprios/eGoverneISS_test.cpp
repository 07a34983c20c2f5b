// eGoverneISS through the fake service: the program's consults refused, the
// issue in a batch and of one note, the batch code an issue announces used
// once by the next batch consult, the cancellation by environment, the
// result elements, and the reader over an RPS record with every field.
#include <gtest/gtest.h>

#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"

namespace proprios_eGoverneISS_test {

namespace {

using namespace testnfse;
using nfse::TVORuNFSe;

// The case every test here builds its environment from: the folder name also used in the fixture
// paths below, the provider and version, and the class the component must pick for them.
const TCasoDialeto kEGoverneISS{
    .Pasta = "egoverneiss",
    .Provedor = "eGoverneISS",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProvidereGoverneISS",
    .CertificadoCliente = false,
};

std::string Acao(const std::string& AOperacao) {
  return "http://tempuri.org/INotaFiscalEletronicaServico/" + AOperacao;
}

// Sets the access key and the issuer's e-mail on the component. Each operation and test calls it
// before its exchange, so every request is built with both set.
void Chave(TVORuNFSe& n) {
  n.Configuracoes().Geral().Emitente.WSChaveAcesso = "chave-acesso-1";
  n.Configuracoes().Geral().Emitente.DadosEmitente.Email = "empresa@example.com";
}

// The batch consult, kept in one function so that OutrasOperacoes and ServicoComFalha run the same
// operation. It passes "12345" itself, so it does not depend on an earlier issue having announced
// a code.
TOperacaoDialeto Lote() {
  return {
      .Nome = "lote",
      .Acao = Acao("ConsultarLote"),
      .Executar =
          [](TVORuNFSe& n) {
            Chave(n);
            n.ConsultarLoteRps("", "12345");
          },
      .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaLoteRps; },
      .Verificar =
          [](TVORuNFSe& n) {
            const auto& r = n.WebService().ConsultaLoteRps;
            EXPECT_EQ(r.NumeroNota, "1");
            // ASSERT stops the check before Items(0) when the list is empty, so a reply without
            // summaries fails instead of reading past the list.
            ASSERT_EQ(r.Resumos.Count(), 1);
            EXPECT_EQ(r.Resumos.Items(0).CodigoVerificacao, "AU1");
          }};
}

// Each entry names the method, the SOAP action the fake service answers, how the operation is
// started and which result field Verificar reads. The batch consult comes from Lote, so its checks
// live in one place.
std::vector<TOperacaoDialeto> OperacoesEGoverneISS() {
  return {
      {.Metodo = nfse::TMetodo::tmRecepcionar,
       .Nome = "emissao",
       .Acao = Acao("EmitirEmLote"),
       .Executar =
           [](TVORuNFSe& n) {
             Chave(n);
             NotaDeEmissao(n);
             // In batch mode the reply's batch number comes back as the 20-digit, zero-padded
             // "00000000000000012345". CodigoDoLoteUsadoUmaVez expects that same code in the next
             // batch consult.
             n.Emitir("1", nfse::TmodoEnvio::meLoteAssincrono);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().Emite;
             EXPECT_EQ(r.NumeroLote, "00000000000000012345");
             ASSERT_EQ(r.Alertas.Count(), 1);
           }},
      {.Metodo = nfse::TMetodo::tmGerar,
       .Nome = "unitaria",
       .Acao = Acao("Emitir"),
       .Executar =
           [](TVORuNFSe& n) {
             Chave(n);
             NotaDeEmissao(n);
             // Unit mode goes to the "Emitir" action instead of "EmitirEmLote". Its result holds
             // two summaries plus top-level NumeroNota "2" and CodigoVerificacao "AU2", while the
             // first summary's link names note 1 and "AU1".
             n.Emitir("1", nfse::TmodoEnvio::meUnitario);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().Emite;
             ASSERT_EQ(r.Resumos.Count(), 2);
             EXPECT_EQ(r.Resumos.Items(0).Link, "https://eiss.example/nota?n=1&a=AU1");
             EXPECT_EQ(r.NumeroNota, "2");
             EXPECT_EQ(r.CodigoVerificacao, "AU2");
           }},
      Lote(),
      {.Metodo = nfse::TMetodo::tmCancelarNFSe,
       .Nome = "cancelamento",
       .Acao = Acao("Cancelar"),
       .Executar =
           [](TVORuNFSe& n) {
             Chave(n);
             nfse::TInfCancelamento pedido;
             pedido.NumeroNFSe = "1";
             // The cancellation request carries only the note number; the check reads back the
             // text of its single alert.
             n.CancelarNFSe(pedido);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().CancelaNFSe;
             ASSERT_EQ(r.Alertas.Count(), 1);
             EXPECT_EQ(r.Alertas.Items(0).Descricao, "Nota cancelada");
           }},
  };
}

TEST(DialetoEGoverneISS, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kEGoverneISS); }
TEST(DialetoEGoverneISS, OutrasOperacoes) { TestarOperacoes(kEGoverneISS, OperacoesEGoverneISS()); }
TEST(DialetoEGoverneISS, ServicoComFalha) { testnfse::TestarFalhas(kEGoverneISS, {.Operacao = Lote()}); }

// The code an issue announced goes in the next batch consult, once.
TEST(DialetoEGoverneISS, CodigoDoLoteUsadoUmaVez) {
  AmbienteDialeto a(kEGoverneISS);
  Chave(a.nfse);
  // Turned off so that issuing does not start a batch consult by itself; the request count below
  // must be exactly the issue plus the one explicit consult.
  a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
  a.servico.Responder("/ws", Acao("EmitirEmLote"), RespostaFixture("nfse/egoverneiss/resposta-emissao.xml"));
  a.servico.Responder("/ws", Acao("ConsultarLote"), RespostaFixture("nfse/egoverneiss/resposta-lote.xml"));
  NotaDeEmissao(a.nfse);
  a.nfse.Emitir("1", nfse::TmodoEnvio::meLoteAssincrono);
  // Both arguments are empty, so the batch code must come from the preceding issue's reply, which
  // the body check below confirms.
  a.nfse.ConsultarLoteRps("", "");
  ASSERT_EQ(a.servico.Requisicoes().size(), 2u);
  EXPECT_NE(a.servico.Requisicoes()[1].body.find("<eis:CodigoLote>00000000000000012345</eis:CodigoLote>"),
            std::string::npos);
  // A second consult with nothing given finds the code already used: no request goes out (the
  // count stays 2) and the result holds one error row, "X111".
  a.nfse.ConsultarLoteRps("", "");
  EXPECT_EQ(Codigos(a.nfse.WebService().ConsultaLoteRps.Erros), (std::vector<std::string>{"X111"}));
  EXPECT_EQ(a.servico.Requisicoes().size(), 2u);
}

TEST(DialetoEGoverneISS, CancelamentoPorAmbienteEResultadoSemErro) {
  AmbienteDialeto a(kEGoverneISS);
  Chave(a.nfse);
  // With the homologation environment set, the cancellation body must carry
  // <eis:Homologacao>true</eis:Homologacao>.
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.servico.Responder("/ws", "", RespostaFixture("nfse/egoverneiss/resposta-erro.xml"));
  nfse::TInfCancelamento pedido;
  pedido.NumeroNFSe = "1";
  a.nfse.CancelarNFSe(pedido);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("<eis:Homologacao>true</eis:Homologacao>"), std::string::npos);
  // A result without "Erro" counts as an error, with the service's default text.
  const auto& r = a.nfse.WebService().CancelaNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Ocorreu um erro, sem retorno do provedor");
  EXPECT_FALSE(r.Sucesso);
}

// Reads an RPS fixture and compares each field as text; each Conferir row is a label, the value
// read and the value expected.
TEST(LeitorEGoverneISS, RpsCampoACampo) {
  AmbienteDialeto a(kEGoverneISS);
  const nfse::TNFSe& n = LerNota(a, FixtureNFSe("egoverneiss/rps.xml"));
  const auto& v = n.Servico.Valores;
  const auto& t = n.Tomador;
  // RetencoesFederais equals the sum of CSLL, COFINS, INSS, IR and PIS: 10.00 + 30.00 + 110.00 +
  // 15.00 + 6.50 = 171.50. That sum leaves out deductions (5.00) and other retentions (2.00). The
  // rate prints as "0.025000" because std::to_string always writes six decimals.
  Conferir({
      {"tpXML", std::to_string(n.tpXML == nfse::TtpXML::txmlRPS), "1"},
      {"Producao (homologação)", std::to_string(n.Producao == nfse::TnfseSimNao::snNao), "1"},
      {"OutrasInformacoes", n.OutrasInformacoes, "Linha 1\r\nLinha 2"},
      {"Atividade", n.Servico.CodigoTributacaoMunicipio, "0702"},
      {"Aliquota (4 casas)", std::to_string(v.Aliquota), "0.025000"},
      {"valores", Num(v.ValorServicos) + "|" + Num(v.ValorCsll) + "|" + Num(v.ValorCofins) + "|" + Num(v.ValorDeducoes) +
                      "|" + Num(v.ValorInss) + "|" + Num(v.ValorIr) + "|" + Num(v.OutrasRetencoes) + "|" + Num(v.ValorPis),
       "1000.00|10.00|30.00|5.00|110.00|15.00|2.00|6.50"},
      {"RetencoesFederais", Num(v.RetencoesFederais), "171.50"},
      {"local da prestação", n.Prestador.Endereco.Endereco + "|" + n.Prestador.Endereco.CEP + "|" +
                                 n.Prestador.Endereco.xMunicipio + "|" + n.Prestador.Endereco.UF, "Av. D|06020000|Osasco|SP"},
      {"Tomador", t.RazaoSocial + "|" + t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoMunicipal +
                      "|" + t.Contato.Email + "|" + t.Contato.Telefone,
       "Fulano de Tal|12345678909|777|fulano@example.com|1136830000"},
      {"Tomador endereço", t.Endereco.Bairro + "|" + t.Endereco.CEP + "|" + t.Endereco.xMunicipio + "|" +
                               t.Endereco.Complemento + "|" + t.Endereco.UF + "|" + t.Endereco.Endereco + "|" +
                               t.Endereco.Numero + "|" + t.Endereco.TipoLogradouro,
       "Centro|06010000|Osasco|Apto 1|SP|Rua C|3|Rua"},
      {"Pais: tomador não estrangeiro", t.Endereco.xPais, "BRASIL"},
  });
}

}  // namespace

}  // namespace proprios_eGoverneISS_test
