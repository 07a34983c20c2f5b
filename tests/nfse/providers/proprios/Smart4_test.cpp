/*
 * Tests the Smart4 provider through the dialect harness. The request carries the operation code,
 * the user and the password's digest, followed by an NFSE document escaped in "Webxml"; the
 * service answers with its document escaped in "Mensagem". Cabecalho builds the fixed start of
 * each expected request, and Resposta builds the reply. Both rely on the credentials that Login
 * sets. Beyond the four operations, the tests cover refused consults, the version-to-class map,
 * the digest's absence from saved files, the checks made before sending, and the reader over a
 * note and an RPS.
 */
#include "nfse/providers/proprios/Smart4.h"

#include <gtest/gtest.h>

#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace proprios_Smart4_test {

using testnfse::TConsultaPrograma;

// No SOAP action and no client certificate. Both namespaces are given in the extra section.
const testnfse::TCasoDialeto kSmart4{
    .Pasta = "smart4",
    .Provedor = "Smart4",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSmart4",
    .Acao = "",
    .SecaoExtra = "ProNameSpace=https://nfse.smart4.teste\nHomNameSpace=https://nfse.smart4.teste\n",
    .CertificadoCliente = false,
};

// The reply of the service: the message's document escaped in "Mensagem".
std::string Resposta(const std::string& AMensagem) {
  // The message is escaped here, so callers pass a plain document.
  return "<ns1:ExecuteResponse xmlns:ns1=\"https://nfse.smart4.teste/webservices/nfse\"><Mensagem>" +
         EscaparTextoXml(AMensagem) + "</Mensagem></ns1:ExecuteResponse>";
}
// Reads the fixture again on every call.
std::string Nota() { return testsupport::ReadFileBytes(testsupport::Fixture("nfse/smart4/nota.xml")); }

void Login(TVORuNFSe& n) {
  // Cabecalho's expected user and digest match these credentials, so every operation test must
  // call Login first.
  n.Configuracoes().Geral().Emitente.WSUser = "usuario";
  n.Configuracoes().Geral().Emitente.WSSenha = "senha";
}

// The user, the MD5 of the password and the operation code before the
// escaped message.
std::string Cabecalho(const std::string& ACodigo) {
  // The codes in use are "1" for emission, "2" for cancellation and "3" for both the lot and the
  // RPS consults. The text stops right after the escaped opening of "IDENTIFICACAO", so each
  // operation's own fields follow it.
  return "<nfse:ExecuteRequest><nfse:Operacao>" + ACodigo +
         "</nfse:Operacao><nfse:Usuario>usuario</nfse:Usuario><nfse:Senha>e8d95a51f3af4a3b134bf6bb680a213a"
         "</nfse:Senha><nfse:Webxml>&lt;NFSE&gt;&lt;IDENTIFICACAO&gt;";
}

TEST(DialetoSmart4, ConsultasRecusadas) {
  testnfse::TestarConsultasRecusadas(kSmart4, {TConsultaPrograma::Periodo, TConsultaPrograma::PrestadoPorNumero,
                                               TConsultaPrograma::ServicoTomado, TConsultaPrograma::TomadoPorTomador});
}

TEST(DialetoSmart4, ClassePorVersao) {
  // Both versions resolve to the same class.
  testnfse::TestarClassesPorVersao(kSmart4, {{"1.00", "TVORuNFSeProviderSmart4"}, {"2.01", "TVORuNFSeProviderSmart4"}});
}

// The password's digest goes in every request but into no saved file.
TEST(DialetoSmart4, SenhaForaDosArquivosSalvos) {
  // Runs a logged-in lot consult and then requires that this digest appear in none of the files
  // saved along the way.
  testnfse::TestarSegredosForaDosArquivos(
      kSmart4,
      [](testnfse::AmbienteDialeto& a) {
        Login(a.nfse);
        a.nfse.ConsultarLoteRps("", "77");
      },
      {"e8d95a51f3af4a3b134bf6bb680a213a"});
}

TEST(DialetoSmart4, Operacoes) {
  using R = const TNFSeWebserviceResponse&;
  // Each entry gives the method, a name, fragments that must appear in the request, the action to
  // run, the reply and the checks on the result. The cancellation entry gives no method.
  testnfse::TestarOperacoes(
      kSmart4,
      {{.Metodo = nfse::TMetodo::tmRecepcionar,
        .Nome = "emissão",
        .Trechos = {Cabecalho("1") +
                    "&lt;MESCOMP&gt;03&lt;/MESCOMP&gt;&lt;ANOCOMP&gt;2024&lt;/ANOCOMP&gt;&lt;INSCRICAO&gt;12345"
                    "&lt;/INSCRICAO&gt;&lt;VERSAO&gt;1.00&lt;/VERSAO&gt;&lt;/IDENTIFICACAO&gt;&lt;NOTAS&gt;&lt;NOTA&gt;"
                    "&lt;LOTE&gt;77&lt;/LOTE&gt;&lt;SEQUENCIA&gt;15&lt;/SEQUENCIA&gt;&lt;DATAEMISSAO&gt;05/03/2024"},
        .Executar =
            [](TVORuNFSe& n) {
              Login(n);
              TNotaFiscal& nota = n.NotasFiscais().New();
              nota.NFSe().IdentificacaoRps.Numero = "15";
              // From this date the request takes "MESCOMP" 03, "ANOCOMP" 2024 and "DATAEMISSAO"
              // 05/03/2024.
              nota.NFSe().DataEmissao = platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(9, 0, 0);
              // Lot 77 sent synchronously; the lot number and the RPS number 15 appear as "LOTE"
              // and "SEQUENCIA".
              n.Emitir("77", TmodoEnvio::meLoteSincrono);
            },
        .Retorno = Resposta("  998877  "),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().Emite;
              EXPECT_TRUE(r.Sucesso);
              // The reply "  998877  " is trimmed before it becomes the protocol.
              EXPECT_EQ(r.Protocolo, "998877");
            }},
       {.Metodo = nfse::TMetodo::tmConsultarLote,
        .Nome = "lote",
        .Trechos = {Cabecalho("3") + "&lt;INSCRICAO&gt;12345&lt;/INSCRICAO&gt;&lt;LOTE&gt;77&lt;/LOTE&gt;"
                                     "&lt;/IDENTIFICACAO&gt;&lt;/NFSE&gt;</nfse:Webxml></nfse:ExecuteRequest>"},
        .Executar =
            [](TVORuNFSe& n) {
              Login(n);
              n.ConsultarLoteRps("", "77");
            },
        .Retorno = Resposta("<NFSE>" + Nota() + "</NFSE>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().ConsultaLoteRps;
              EXPECT_TRUE(r.Sucesso);
              ASSERT_EQ(n.NotasFiscais().Count(), 1);
              // The one note in the "NFSE" reply is read from the fixture.
              EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "901");
            }},
       {.Metodo = nfse::TMetodo::tmConsultarNFSePorRps,
        .Nome = "rps",
        .Trechos = {Cabecalho("3") + "&lt;INSCRICAO&gt;12345&lt;/INSCRICAO&gt;&lt;LOTE&gt;77&lt;/LOTE&gt;"
                                     "&lt;RPS&gt;15&lt;/RPS&gt;&lt;/IDENTIFICACAO&gt;"},
        .Executar =
            [](TVORuNFSe& n) {
              Login(n);
              // Only the RPS number and the lot are given; the request adds an "RPS" element after
              // "LOTE".
              n.ConsultarNFSePorRps("15", "", "", "", "", "77");
            },
        .Retorno = Resposta("<NFSE><NOTA><COD>5</COD></NOTA><NOTA><COD>6</COD></NOTA></NFSE>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().ConsultaNFSeporRps;
              EXPECT_TRUE(r.Sucesso);
              // Each "NOTA" in the reply becomes one note, so the two minimal notes give a count
              // of 2.
              EXPECT_EQ(n.NotasFiscais().Count(), 2);
            }},
       {.Nome = "cancelamento",
        .Trechos = {Cabecalho("2") + "&lt;INSCRICAO&gt;12345&lt;/INSCRICAO&gt;&lt;LOTE&gt;77&lt;/LOTE&gt;"
                                     "&lt;RPS&gt;15&lt;/RPS&gt;"},
        .Executar =
            [](TVORuNFSe& n) {
              Login(n);
              // Turned off so that the cancellation is the only request.
              n.Configuracoes().Geral().ConsultaAposCancelar = false;
              TInfCancelamento c;
              c.NumeroRps = 15;
              c.NumeroLote = "77";
              // Cancellation is identified by the lot and the RPS number, with no note number.
              n.CancelarNFSe(c);
            },
        .Retorno = Resposta("<NFSE><INCONSISTENCIA><ERRO>RPS já cancelado</ERRO></INCONSISTENCIA>"
                            "<INCONSISTENCIA><ERRO>Lote fechado</ERRO></INCONSISTENCIA></NFSE>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().CancelaNFSe;
              // Each "INCONSISTENCIA/ERRO" becomes one error, in reply order, and any of them
              // makes the cancellation fail.
              EXPECT_FALSE(r.Sucesso);
              ASSERT_EQ(r.Erros.Count(), 2);
              EXPECT_EQ(r.Erros.Items(0).Descricao, "RPS já cancelado");
              EXPECT_EQ(r.Erros.Items(1).Descricao, "Lote fechado");
            }}});
}

// The checks before anything is sent, first failure only.
TEST(DialetoSmart4, PedidosIncompletos) {
  testnfse::AmbienteDialeto a(kSmart4);
  // With no lot, the RPS consult stops at X111. With the lot but no RPS number, it stops at X102,
  // and so does the cancellation. The lot consult with an empty lot gives X111.
  a.nfse.ConsultarNFSePorRps("", "", "", "", "", "");
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSeporRps.Erros.Items(0).Codigo, "X111");
  a.nfse.ConsultarNFSePorRps("", "", "", "", "", "77");
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSeporRps.Erros.Items(0).Codigo, "X102");
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  TInfCancelamento c;
  c.NumeroLote = "77";
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Items(0).Codigo, "X102");
  a.nfse.ConsultarLoteRps("", "");
  EXPECT_EQ(a.nfse.WebService().ConsultaLoteRps.Erros.Items(0).Codigo, "X111");
  // None of these incomplete calls reaches the service.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// Every field of the note's table.
TEST(LeitorSmart4, NotaCampoACampo) {
  testnfse::AmbienteDialeto a(kSmart4);
  a.nfse.NotasFiscais().LoadFromString(Nota(), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  using testnfse::Dinheiro;
  // The time is kept in the format, so the issue time 14:30 can be checked.
  auto data = [](TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", d); };
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  const auto& item = n.Servico.ItemServico.Items(0);
  // A cancellation with no date leaves the date at zero, which formats as 1899-12-30. The federal
  // retentions 7.15 are the sum 0.65 + 3.00 + 1.00 + 1.50 + 1.00.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.Link, "https://nfse.exemplo/nota?cod=901&chave=AB&v=2"},
      {n.NumeroLote + "|" + n.Numero + "|" + std::to_string(n.Situacao) + "|" + n.InfID.ID, "77|901|1|901"},
      {n.IdentificacaoRps.Numero + "|" + n.CodigoVerificacao, "15|XK12"},
      {data(n.Competencia), "2024-07-01 00:00:00"},
      {data(n.DataEmissao), "2025-03-05 14:30:00"},
      {std::to_string(n.OptanteSimplesNacional == TnfseSimNao::snSim), "1"},
      {n.OutrasInformacoes, "Contrato 9"},
      {n.Servico.ItemListaServico + "|" + n.Servico.xItemListaServico, "0107|Suporte técnico"},
      {n.Servico.CodigoMunicipio + "|" + std::to_string(n.Servico.MunicipioIncidencia), "2924009|2924009"},
      {std::to_string(v.IssRetido == TnfseSituacaoTributaria::stRetencao), "1"},
      {Dinheiro(v.BaseCalculo) + "|" + Dinheiro(v.ValorServicos) + "|" + Dinheiro(v.ValorIss) + "|" +
           Dinheiro(v.ValorDeducoes),
       "90.00|100.00|4.50|10.00"},
      {Dinheiro(v.valorOutrasRetencoes) + "|" + Dinheiro(v.ValorIssRetido), "5.00|5.00"},
      {Dinheiro(v.ValorPis) + "|" + Dinheiro(v.ValorCofins) + "|" + Dinheiro(v.ValorInss) + "|" + Dinheiro(v.ValorIr) +
           "|" + Dinheiro(v.ValorCsll) + "|" + Dinheiro(v.RetencoesFederais),
       "0.65|3.00|1.00|1.50|1.00|7.15"},
      {Dinheiro(v.OutrasRetencoes), "2.10"},
      {Dinheiro(v.Aliquota), "4.50"},
      {n.Prestador.RazaoSocial + "|" + n.Prestador.NomeFantasia, "Empresa Teste Ltda|Empresa Teste Ltda"},
      {n.Prestador.IdentificacaoPrestador.CpfCnpj + "|" + n.Prestador.IdentificacaoPrestador.InscricaoMunicipal,
       "11222333000181|12345"},
      {n.Prestador.Endereco.Endereco + "|" + n.Prestador.Endereco.Numero + "|" + n.Prestador.Endereco.Bairro + "|" +
           n.Prestador.Endereco.CodigoMunicipio + "|" + n.Prestador.Endereco.xMunicipio + "|" +
           n.Prestador.Endereco.UF + "|" + n.Prestador.Endereco.CEP,
       " das Flores|100|Centro|2924009|Paulo Afonso|BA|48600000"},
      {n.Tomador.RazaoSocial + "|" + n.Tomador.IdentificacaoTomador.CpfCnpj + "|" +
           n.Tomador.IdentificacaoTomador.InscricaoMunicipal,
       "Cliente Smart|33444555000166|7788"},
      {n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.Numero + "|" + n.Tomador.Endereco.Bairro + "|" +
           n.Tomador.Endereco.CodigoMunicipio + "|" + n.Tomador.Endereco.xMunicipio + "|" + n.Tomador.Endereco.UF +
           "|" + n.Tomador.Endereco.CEP,
       "Avenida Getúlio Vargas|50|Tancredo|2924009|Paulo Afonso|BA|48601000"},
      {item.CodServ + "|" + item.Descricao + "|" + Dinheiro(item.Quantidade) + "|" + Dinheiro(item.ValorUnitario) +
           "|" + Dinheiro(item.DescontoIncondicionado) + "|" + Dinheiro(item.ValorTotal),
       "A1|Horas de suporte|4.00|25.00|0.00|100.00"},
      // Only the reason: cancelled, with no date.
      {std::to_string(n.SituacaoNfse == TStatusNFSe::snCancelado) + "|" + n.MotivoCancelamento + "|" +
           std::to_string(n.NfseCancelamento.Sucesso) + "|" + data(n.NfseCancelamento.DataHora),
       "1|Erro no valor|1|1899-12-30 00:00:00"},
      {Dinheiro(v.ValorLiquidoNfse) + "|" + Dinheiro(v.ValorTotalNotaFiscal), "85.00|100.00"},
  };
  // Each mismatch is reported with its field index.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

// An RPS (no "NOTA" in the text): its taker, values and items; a date that
// does not convert is no date.
TEST(LeitorSmart4, Rps) {
  testnfse::AmbienteDialeto a(kSmart4);
  // With no "NOTA" in the text, the document is read as an RPS. "31/02/2024" is not a real date,
  // and "X" is not a recognised retention value. The street is split between "PREFIXO" and
  // "LOGRADOURO". The item's total is 10.00 × 2.5 = 25.0.
  a.nfse.NotasFiscais().LoadFromString(
      "<rps><LOTE>7</LOTE><SEQUENCIA>3</SEQUENCIA><DATAEMISSAO>31/02/2024</DATAEMISSAO><SITUACAO>1</SITUACAO>"
      "<RETIDO>X</RETIDO><CPFCNPJ>12345678909</CPFCNPJ><NOMERAZAO>Ana</NOMERAZAO><PREFIXO>Rua</PREFIXO>"
      "<LOGRADOURO>A</LOGRADOURO><DATAVENCIMENTO>10/04/2024</DATAVENCIMENTO><SERVICOS><SERVICO><DESCRICAO>X"
      "</DESCRICAO><VALORUNIT>10.00</VALORUNIT><QUANTIDADE>2.5000</QUANTIDADE></SERVICO></SERVICOS></rps>",
      false);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
  // The date that does not convert leaves the issue date at zero.
  EXPECT_EQ(n.DataEmissao, 0);
  // The unrecognised retention value falls back to normal.
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_EQ(n.Tomador.Endereco.TipoLogradouro + " " + n.Tomador.Endereco.Endereco, "Rua A");
  // "DATAVENCIMENTO" fills the document's due date.
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.Vencimento), "2024-04-10");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0).ValorTotal, 25.0);
}

}  // namespace proprios_Smart4_test
}  // namespace
}  // namespace nfse
