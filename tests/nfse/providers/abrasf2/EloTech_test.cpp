/*
 * Tests the EloTech ABRASF 2.03 dialect, which sends its schema's messages bare in the SOAP body,
 * each with a requester block. The shared suites run on kEloTech, and the other operations are
 * checked for their root, their requester and their key fields. Replies are escaped and read
 * whole. Further tests cover how missing levels of the cancellation reply map to error codes, the
 * homologation flag, and how a loaded note's service items, deductions and special-regime codes
 * are read and converted.
 */
#include "nfse/providers/abrasf2/EloTech.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {

// The messages of the service's schema, bare in the SOAP body, each with
// the requester block; the reply's body, here escaped, read whole.
const testnfse::TCasoDialeto kEloTech{
    .Pasta = "elotech",
    .Provedor = "EloTech",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderEloTech203",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://shad.elotech.com.br/schemas/iss/nfse_v2_03.xsd\"",
    .Schema = "EloTech/2.03/nfse_v2_03.xsd",
    .SchemaNameSpace = "http://shad.elotech.com.br/schemas/iss/nfse_v2_03.xsd",
    .CertificadoCliente = false,
    .Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSSenha = "s&nha1"; },
    .FalhaSoapComoResposta = true,
};

// The shared suites run with SempreX999 set for the failures.
NFSE_TESTES_DIALETO(EloTech, kEloTech)
NFSE_TESTES_FALHAS(EloTech, kEloTech, {.SempreX999 = true})

const std::string kRequerente =
    "<IdentificacaoRequerente><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
    "</InscricaoMunicipal><Senha>s&amp;nha1</Senha><Homologa>false</Homologa></IdentificacaoRequerente>";

// The cancellation's reply of this service ("tcRetCancelamento" /
// "ConfirmacaoCancelamento").
const std::string kRetornoCancelamento =
    "<CancelarNfseResposta><tcRetCancelamento><NfseCancelamento><ConfirmacaoCancelamento><Pedido>"
    "<InfPedidoCancelamento><IdentificacaoNfse><Numero>101</Numero><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"
    "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio></IdentificacaoNfse>"
    "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido><DataHora>2024-03-10T11:00:00"
    "</DataHora></ConfirmacaoCancelamento></NfseCancelamento></tcRetCancelamento></CancelarNfseResposta>";

// Every operation but the direct issue: the message as the body, the
// requester where the service wants it, the batch number in the batch
// consult, the key of the note in the cancellation.
TEST(EloTech, OutrasOperacoes) {
  // Every message root must carry the schema's namespace as its default namespace.
  const std::string ns = " xmlns=\"http://shad.elotech.com.br/schemas/iss/nfse_v2_03.xsd\"";
  // Puts the opening of the SOAP body and the root first in the expected fragments, so the root is
  // the first thing in the body, with no operation element around it.
  auto op = [&](TMetodo m, const std::string& raiz, std::vector<std::string> trechos) {
    trechos.insert(trechos.begin(), "<soapenv:Body><" + raiz + ns + ">");
    return testnfse::TOperacaoDialeto{.Metodo = m, .Acao = "", .Trechos = std::move(trechos)};
  };
  // The order fixes the indexes: ops[7] is the cancellation used below.
  std::vector<testnfse::TOperacaoDialeto> ops{
      op(TMetodo::tmRecepcionar, "EnviarLoteRpsEnvio",
         {kRequerente + "<LoteRps versao=\"2.03\"><NumeroLote>12</NumeroLote><CpfCnpj><Cnpj>11222333000181</Cnpj>"
                        "</CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>1</QuantidadeRps>"}),
      op(TMetodo::tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", {kRequerente + "<LoteRps versao=\"2.03\">"}),
      op(TMetodo::tmConsultarLote, "ConsultarLoteRpsEnvio", {kRequerente + "<NumeroLote>12</NumeroLote></Consultar"}),
      op(TMetodo::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", {"</IdentificacaoRps>" + kRequerente + "</Consultar"}),
      op(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio",
         {kRequerente + "<Faixa><NumeroNfseInicial>101</NumeroNfseInicial><NumeroNfseFinal>101</NumeroNfseFinal></Faixa>"
                        "<Pagina>1</Pagina>"}),
      op(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio",
         {kRequerente + "<NumeroNfse>101</NumeroNfse>"}),
      op(TMetodo::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio", {kRequerente + "<PeriodoEmissao>"}),
      op(TMetodo::tmCancelarNFSe, "CancelarNfseEnvio",
         {kRequerente + "<Pedido><InfPedidoCancelamento" + ns + "><IdentificacaoNfse><Numero>101</Numero><CpfCnpj>"
                        "<Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
                        "<CodigoMunicipio>9999101</CodigoMunicipio></IdentificacaoNfse><ChaveAcesso>K101</ChaveAcesso>"
                        "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"}),
      op(TMetodo::tmSubstituirNFSe, "SubstituirNfseEnvio",
         {kRequerente + "<SubstituicaoNfse><Pedido><InfPedidoCancelamento", "</Pedido><Rps>"}),
  };
  // The reply uses this service's own names, tcRetCancelamento and ConfirmacaoCancelamento. The
  // checks confirm these are still mapped into RetCancelamento, with the reply's Cpf landing in
  // IdentificacaoNfse.Cnpj.
  ops[7].Resposta = kRetornoCancelamento;
  ops[7].Verificar = [](TVORuNFSe& n) {
    const TRetCancelamento& r = n.WebService().CancelaNFSe.RetCancelamento;
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.DataHora), "2024-03-10 11:00");
    EXPECT_EQ(r.Pedido.CodigoCancelamento, "1");
    EXPECT_EQ(r.Pedido.IdentificacaoNfse.Numero, "101");
    EXPECT_EQ(r.Pedido.IdentificacaoNfse.Cnpj, "12345678909");
    EXPECT_EQ(r.Pedido.IdentificacaoNfse.CodigoMunicipio, "9999101");
  };
  // No wrapping element is given, and the reply is escaped, so the provider must decode the body
  // and read it whole.
  testnfse::TestarOperacoes(kEloTech, ops, testnfse::EmbrulhoResposta({}, testnfse::TFormaResposta::Escapada));
}

// The cancellation's reply: each missing level its own row; the
// homologation flag of the requester.
TEST(EloTech, RetornoDoCancelamentoEHomologacao) {
  struct Caso {
    std::string nome, de, para, codigo;
  };
  // Each rename hides one level from the reader. tcRetCancelamento renamed to RetCancelamento
  // gives X209, a renamed NfseCancelamento gives X210, and ConfirmacaoCancelamento renamed to
  // Confirmacao gives X204.
  for (const Caso& c : {Caso{"RetCancelamento", "tcRetCancelamento", "RetCancelamento", "X209"},
                        Caso{"sem NfseCancelamento", "NfseCancelamento>", "Outro>", "X210"},
                        Caso{"Confirmacao", "ConfirmacaoCancelamento", "Confirmacao", "X204"}}) {
    SCOPED_TRACE(c.nome);
    testnfse::TCasoDialeto caso = kEloTech;
    // Replacing Preparar leaves the password unset, so the request must carry an empty Senha, and
    // homologation turns Homologa to true.
    caso.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
    testnfse::AmbienteDialeto a(caso);
    // Keeps the run to the single cancellation request that is asserted below.
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(platform::ReplaceAll(kRetornoCancelamento, c.de, c.para)));
    TInfCancelamento pedido;
    pedido.NumeroNFSe = "101";
    pedido.CodCancelamento = "1";
    pedido.CodVerificacao = "CV";
    a.nfse.CancelarNFSe(pedido);
    const auto& r = a.nfse.WebService().CancelaNFSe;
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, c.codigo);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_NE(a.servico.Requisicoes()[0].body.find("<Senha></Senha><Homologa>true</Homologa>"), std::string::npos);
    // ChaveAcesso is expected empty here even though CodVerificacao is set, so CodVerificacao does
    // not fill the key.
    EXPECT_NE(a.servico.Requisicoes()[0].body.find("<ChaveAcesso></ChaveAcesso>"), std::string::npos);
  }
}

// Formats with two decimals so that double values compare as text; for example, 10.12345 becomes
// "10.12".
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// The service items of a note with their deductions; the service's codes
// of the special regime and of the deduction kind.
TEST(EloTech, ItensDoServicoECodigos) {
  testnfse::AmbienteDialeto a(kEloTech);
  // Two service items: the first has every field and an S deduction with a Cpf and an empty Cnpj,
  // the second only a Z deduction kind.
  a.nfse.NotasFiscais().LoadFromString(
      "<CompNfse><Nfse><InfNfse><Numero>1</Numero><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Servico>"
      "<Valores><ValorServicos>30.00</ValorServicos></Valores><ListaItensServico><ItemServico><ItemListaServico>701"
      "</ItemListaServico><CodigoCnae>4120400</CodigoCnae><Descricao>Muro;Portão</Descricao><Tributavel>2</Tributavel>"
      "<Quantidade>2.50000</Quantidade><ValorUnitario>10.12345</ValorUnitario><ValorDesconto>1.00</ValorDesconto>"
      "<ValorLiquido>24.31</ValorLiquido><DadosDeducao><TipoDeducao>S</TipoDeducao><Cnpj></Cnpj><Cpf>12345678909</Cpf>"
      "<NumeroNotaFiscalReferencia>88</NumeroNotaFiscalReferencia><ValorTotalNotaFiscal>50.00</ValorTotalNotaFiscal>"
      "<PercentualADeduzir>10.00</PercentualADeduzir><ValorADeduzir>5.00</ValorADeduzir></DadosDeducao></ItemServico>"
      "<ItemServico><ItemListaServico>1401</ItemListaServico><DadosDeducao><TipoDeducao>Z</TipoDeducao></DadosDeducao>"
      "</ItemServico></ListaItensServico></Servico><RegimeEspecialTributacao>7</RegimeEspecialTributacao>"
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const TItemServicoCollectionItem& i = n.Servico.ItemServico[0];
  // The service code "701" is read as "07.01".
  EXPECT_EQ(i.ItemListaServico, "07.01");
  EXPECT_EQ(i.CodigoCnae, "4120400");
  // The ";" in the description is read back as a CRLF line break.
  EXPECT_EQ(i.Descricao, "Muro\r\nPortão");
  EXPECT_EQ(i.Tributavel, TnfseSimNao::snNao);
  // ValorDesconto is read into DescontoIncondicionado and ValorLiquido into ValorTotal; the unit
  // value 10.12345 shows as 10.12 through Num.
  EXPECT_EQ(Num(i.Quantidade) + " " + Num(i.ValorUnitario) + " " + Num(i.DescontoIncondicionado) + " " + Num(i.ValorTotal),
            "2.50 10.12 1.00 24.31");
  // The code S is read as tdSubEmpreitada, and the Cpf fills CpfCnpj because the Cnpj is empty.
  EXPECT_EQ(i.DadosDeducao.TipoDeducao, TTipoDeducao::tdSubEmpreitada);
  EXPECT_EQ(i.DadosDeducao.CpfCnpj, "12345678909");
  EXPECT_EQ(i.DadosDeducao.NumeroNotaFiscalReferencia, "88");
  EXPECT_EQ(Num(i.DadosDeducao.ValorTotalNotaFiscal) + " " + Num(i.DadosDeducao.PercentualADeduzir) + " " +
                Num(i.DadosDeducao.ValorADeduzir),
            "50.00 10.00 5.00");
  // The code Z is read as tdMateriais.
  EXPECT_EQ(n.Servico.ItemServico[1].DadosDeducao.TipoDeducao, TTipoDeducao::tdMateriais);
  // This service's regime code 7 is read as retSimplesNacional.
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retSimplesNacional);

  IVORuNFSeProvider& p = *a.nfse.Provider();
  bool ok = true;
  // An unknown code such as "8" gives retNenhum and sets ok to false.
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "8"), TnfseRegimeEspecialTributacao::retNenhum);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retSimplesNacional), "7");
  // retLucroReal has no code in this service, so it maps to an empty string.
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retLucroReal), "");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retMicroempresarioIndividual),
            "5 - Microempresário Individual (MEI)");
  EXPECT_EQ(p.TipoDeducaoToStr(TTipoDeducao::tdEquipamento), "E");
  // tdValor has no code here either, while tdEquipamento maps to "E".
  EXPECT_EQ(p.TipoDeducaoToStr(TTipoDeducao::tdValor), "");
}

}  // namespace
}  // namespace nfse
