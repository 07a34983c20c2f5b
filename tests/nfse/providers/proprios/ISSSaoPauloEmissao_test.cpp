// São Paulo's issuing through the component against the fake service: the
// exact batch, single and test requests for fixed notes (each RPS's
// signature checked against the company's certificate, the request's XML
// signature by xmlsec1), the header totals, the refusals before sending, the
// reading of the replies, the batch consult the component makes after a
// batch, and the RPS writer read back by the reader of the same layout.
#include <gtest/gtest.h>

#include <sstream>

#include "nfse/providers/AmbienteProvedores.h"
#include "dfe/core/pcnAuxiliar.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/RsaSign.h"
#include "platform/Text.h"
#include "support/Xmlsec1.h"

namespace proprios_ISSSaoPauloEmissao_test {

namespace {

using namespace testnfse;
using nfse::TNFSe;

const std::string kNsSP = Ns(nfse::kNameSpaceSaoPaulo);

fakes::Reply Resposta(const std::string& operacao, const std::string& documento) {
  // Puts the reply document, escaped, into RetornoXML inside an <operacao>Response element of a
  // SOAP 1.1 envelope. The component therefore has to unescape RetornoXML before it can read the
  // document.
  return fakes::FakeNFSe::Soap11("<" + operacao + "Response xmlns=\"" + kNsSP + "\"><RetornoXML>" +
                                 nfse::EscaparTextoXml(documento) + "</RetornoXML></" + operacao + "Response>");
}

// A note as a company fills it to issue: provider, RPS, taker and values.
void PreencherNota(TNFSe& n, const std::string& numero, int dia, double valor, double deducoes) {
  // A fixed provider IM and CNPJ. The IM "39616924" opens each expected RPS signature text, and
  // the CNPJ is the CPFCNPJRemetente of every request.
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "39616924";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.IdentificacaoRps.Serie = "A";
  n.IdentificacaoRps.Numero = numero;
  n.DataEmissao = platform::EncodeDate(2024, 3, dia);
  n.TipoTributacaoRPS = nfse::TTipoTributacaoRPS::ttTribnoMun;
  n.Servico.ItemListaServico = "7.02";
  // The "&", the CRLF and the accented letters test escaping on the way out, and that the reader
  // gives back the same text.
  n.Servico.Discriminacao = "Manutenção & reparo\r\nPeças";
  n.Servico.Valores.ValorServicos = valor;
  n.Servico.Valores.ValorDeducoes = deducoes;
  n.Servico.Valores.Aliquota = 0.05;
  // A punctuated CPF: both the signature text and the read-back carry only its 11 digits,
  // 12345678909.
  n.Tomador.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  n.Tomador.RazaoSocial = "João Tomador";
}

// The request with each RPS's signature value as "*": they are made with
// the test certificate, generated anew on each run.
std::string SemValoresDasAssinaturas(std::string xml) {
  std::size_t p = 0;
  const std::string abre = "<Assinatura>", fecha = "</Assinatura>";
  while ((p = xml.find(abre, p)) != std::string::npos) {
    const std::size_t f = xml.find(fecha, p);
    // Keeps both tags and replaces only what lies between them. p then moves past the opening tag,
    // so the next search finds the following RPS.
    xml.replace(p + abre.size(), f - p - abre.size(), "*");
    p += abre.size();
  }
  return SemAssinatura(xml);
}

// Two decimals, so values read back compare as text: 9.75 gives "9.75" and 1500 gives "1500.00".
std::string Dinheiro(double v) { return dfe::FormatarDecimal(v, 2); }

// The notes of the list, one by one: RPS 15, 16 ... of the 10th, 6th ... of
// March, with these service values and deductions.
void AdicionarNotas(nfse::TVORuNFSe& c, const std::vector<std::pair<double, double>>& valores) {
  // Note i gets RPS 15+i and day 10-4i. With two notes that is RPS 15 of 10 March and RPS 16 of 6
  // March, so a two-note batch spans the 6th to the 10th.
  for (std::size_t i = 0; i < valores.size(); ++i)
    PreencherNota(c.NotasFiscais().New().NFSe(), std::to_string(15 + i), 10 - static_cast<int>(i) * 4,
                  valores[i].first, valores[i].second);
}

struct SaoPauloEmissao : ::testing::Test {
  // Each test gets a component set up for the São Paulo IBGE code, with its own fake service.
  AmbienteProvedores a{kIbgeSaoPaulo};
  const nfse::TNFSeEmiteResponse& R() { return a.nfse.WebService().Emite; }
};

TEST_F(SaoPauloEmissao, LoteComPedidoExatoAssinadoRetornoEConsultaDoLote) {
  // Two replies: one for the batch send, and one for the batch consult the component makes
  // afterwards with the same batch number.
  a.servico.Responder(kPathSaoPaulo, kNsSP + "/ws/envioLoteRPS",
                      Resposta("EnvioLoteRPS", Fixture("saopaulo/retorno-envio-lote.xml")));
  a.servico.Responder(kPathSaoPaulo, kNsSP + "/ws/consultaLote",
                      Resposta("ConsultaLote", Fixture("saopaulo/retorno-consulta-lote.xml")));
  // Two notes: 1500 with 20 deducted, and 250.50 with nothing deducted.
  AdicionarNotas(a.nfse, {{1500, 20}, {250.5, 0}});
  a.nfse.Emitir("991");

  // On failure, prints the first error description to show why.
  ASSERT_TRUE(R().Sucesso) << (R().Erros.Count() ? R().Erros.Items(0).Descricao : "");
  EXPECT_EQ(R().Situacao, "true");
  EXPECT_EQ(R().NumeroLote, "991");
  EXPECT_EQ(R().SerieRps, "A");
  EXPECT_EQ(R().NumeroRps, "15");
  EXPECT_EQ(R().NumeroNota, "4105");
  EXPECT_EQ(R().CodigoVerificacao, "QW7R8T2Y");
  // Alert "203" of the send reply is kept in Alertas, apart from Erros, and does not stop success.
  ASSERT_EQ(R().Alertas.Count(), 1);
  EXPECT_EQ(R().Alertas.Items(0).Codigo, "203");

  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].acao, kNsSP + "/ws/envioLoteRPS");
  EXPECT_NE(reqs[0].body.find("<nfe:EnvioLoteRPSRequest><nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>"
                              "&lt;PedidoEnvioLoteRPS xmlns=\""),
            std::string::npos);
  const std::string pedido = MensagemEnviada(reqs[0].body);
  // Compared with the fixture after the RPS signature values are masked and the XML signature is
  // removed, since both change with each run's certificate.
  EXPECT_EQ(SemValoresDasAssinaturas(pedido), Fixture("saopaulo/pedido-envio-lote.xml"));
  // Each RPS carries the signature of its own text, the request one XML
  // signature over the whole.
  const std::vector<std::string> textos{
      "39616924A    00000000001520240310TNN00000000015000000000000000200000702100012345678909",
      "39616924A    00000000001620240306TNN00000000002505000000000000000000702100012345678909"};
  // p walks forward through the request. Each search starts where the previous value began, and
  // adding 12 (the length of "<Assinatura>") reaches the value, so the texts are checked in RPS
  // order.
  std::size_t p = 0;
  for (const std::string& esperado : textos) {
    SCOPED_TRACE(esperado);
    p = pedido.find("<Assinatura>", p) + 12;
    const std::string assinatura = pedido.substr(p, pedido.find('<', p) - p);
    std::istringstream texto(esperado);
    // Each value must verify with SHA-1, under the public key of the client certificate of the
    // shared PKI, over the plain RPS text.
    EXPECT_TRUE(platform::Verify(fakes::SharedPki().Client().certificate.PublicKey(), platform::DigestKind::SHA1,
                                 texto, platform::DecodeBase64(assinatura)));
  }
  // A missing xmlsec1 fails the test instead of skipping it, so the request's XML signature is
  // never left unchecked.
  if (!testsupport::Xmlsec1Disponivel()) FAIL() << testsupport::kXmlsec1Ausente;
  EXPECT_EQ(testsupport::VerificarComXmlsec1(pedido, fakes::SharedPki().CaPem(), {}).veredicto,
            testsupport::VeredictoXmlsec1::Valida);

  // After a batch the component consults it by its number.
  EXPECT_EQ(reqs[1].acao, kNsSP + "/ws/consultaLote");
  // The consult header carries only the remitter CNPJ and batch 991, the number given to Emitir.
  EXPECT_EQ(SemAssinatura(MensagemEnviada(reqs[1].body)),
            "<PedidoConsultaLote xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
            "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente><NumeroLote>991</NumeroLote>"
            "</Cabecalho></PedidoConsultaLote>");
  const auto& lote = a.nfse.WebService().ConsultaLoteRps;
  // The batch consult has its own response, ConsultaLoteRps, checked apart from Emite.
  EXPECT_TRUE(lote.Sucesso) << (lote.Erros.Count() ? lote.Erros.Items(0).Descricao : "");
  // The notes of the batch reply are the two RPS sent, found by their RPS numbers.
  EXPECT_EQ(a.Numeros(), (std::vector<std::string>{"4105", "4106"}));
}

TEST_F(SaoPauloEmissao, ConsultaDoLoteSemNumeroNadaEnvia) {
  // No batch number: refused with X111 before anything reaches the service.
  a.nfse.ConsultarLoteRps("", "");
  const auto& r = a.nfse.WebService().ConsultaLoteRps;
  EXPECT_EQ(Codigos(r.Erros), (std::vector<std::string>{"X111"}));
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Número do Lote não informado.");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST_F(SaoPauloEmissao, ModosDeEnvioETotaisDoCabecalho) {
  struct Caso {
    const char* nome;
    nfse::TmodoEnvio modo;
    std::vector<std::pair<double, double>> valores;
    const char* acao;
    const char* inicio;  // the request up to the first RPS
  };
  // Totals: 100+50 gives 150 with deductions 0, written without decimals; 100.50+0.25 gives 100.75
  // with deductions 0.10, written with two. dtInicio and dtFim are the earliest and latest
  // emission dates, the 6th and the 10th. The single RPS request has a header with only the
  // remitter.
  const std::vector<Caso> casos{
      {"lote de valores inteiros", nfse::TmodoEnvio::meLoteAssincrono, {{100, 0}, {50, 0}}, "/ws/envioLoteRPS",
       "<PedidoEnvioLoteRPS xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
       "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente><transacao>false</transacao>"
       "<dtInicio>2024-03-06</dtInicio><dtFim>2024-03-10</dtFim><QtdRPS>2</QtdRPS>"
       "<ValorTotalServicos>150</ValorTotalServicos><ValorTotalDeducoes>0</ValorTotalDeducoes></Cabecalho><RPS "},
      {"teste com centavos", nfse::TmodoEnvio::meTeste, {{100.5, 0.1}, {0.25, 0}}, "/ws/testeenvio",
       "<PedidoEnvioLoteRPS xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
       "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente><transacao>false</transacao>"
       "<dtInicio>2024-03-06</dtInicio><dtFim>2024-03-10</dtFim><QtdRPS>2</QtdRPS>"
       "<ValorTotalServicos>100.75</ValorTotalServicos><ValorTotalDeducoes>0.10</ValorTotalDeducoes></Cabecalho>"
       "<RPS "},
      {"RPS único", nfse::TmodoEnvio::meUnitario, {{100, 0}}, "/ws/envioRPS",
       "<PedidoEnvioRPS xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
       "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente></Cabecalho><RPS xmlns=\"\"><Assinatura>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    AmbienteProvedores b{kIbgeSaoPaulo};
    // With the consult after sending switched off, each case makes exactly one request.
    b.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    // Every mode gets the same EnvioLoteRPS reply and only the action differs, so each case checks
    // that the component picks the action for its mode.
    b.servico.Responder(kPathSaoPaulo, kNsSP + c.acao,
                        Resposta("EnvioLoteRPS", "<RetornoEnvioLoteRPS><Cabecalho><Sucesso>true</Sucesso>"
                                                 "</Cabecalho></RetornoEnvioLoteRPS>"));
    AdicionarNotas(b.nfse, c.valores);
    b.nfse.Emitir("992", c.modo);
    const auto& r = b.nfse.WebService().Emite;
    ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    const auto reqs = b.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    const std::string pedido = MensagemEnviada(reqs[0].body);
    // rfind at position 0 is a prefix test: the request must start with the expected header text.
    EXPECT_EQ(pedido.rfind(c.inicio, 0), 0u) << pedido;
    // Only the presence of the XML signature is checked here, not its content.
    EXPECT_NE(pedido.find("<Signature"), std::string::npos);
  }
}

TEST_F(SaoPauloEmissao, RecusasAntesDeEnviar) {
  struct Caso {
    const char* nome;
    nfse::TmodoEnvio modo;
    int notas;
    std::vector<std::string> erros;  // "code|text"
  };
  // meLoteSincrono is refused as not implemented, and zero RPS adds X002 as well. The batch limit
  // is 50 RPS and the single send 1, with the current count in the message.
  const std::vector<Caso> casos{
      {"lote síncrono sem RPS", nfse::TmodoEnvio::meLoteSincrono, 0,
       {"X001|Serviço não implementado pelo Provedor.", "X002|Nenhum RPS adicionado ao componente."}},
      {"51 RPS num lote", nfse::TmodoEnvio::meLoteAssincrono, 51,
       {"X003|Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51"}},
      {"dois RPS no envio unitário", nfse::TmodoEnvio::meUnitario, 2,
       {"X003|Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    AmbienteProvedores b{kIbgeSaoPaulo};
    // All notes share day 1 and value 10; only how many there are matters.
    for (int i = 0; i < c.notas; ++i) PreencherNota(b.nfse.NotasFiscais().New().NFSe(), std::to_string(i + 1), 1, 10, 0);
    b.nfse.Emitir("993", c.modo);
    const auto& r = b.nfse.WebService().Emite;
    EXPECT_FALSE(r.Sucesso);
    std::vector<std::string> erros;
    for (int i = 0; i < r.Erros.Count(); ++i) erros.push_back(r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao);
    EXPECT_EQ(erros, c.erros);
    // A refusal leaves no request file, sends no request, and writes no RPS XML into any note.
    EXPECT_TRUE(r.ArquivoEnvio.empty());
    EXPECT_TRUE(b.servico.Requisicoes().empty());
    for (int i = 0; i < b.nfse.NotasFiscais().Count(); ++i) EXPECT_TRUE(b.nfse.NotasFiscais().Items(i).XmlRps.empty());
  }
}

TEST_F(SaoPauloEmissao, RetornosDoEnvioComErrosOuIlegiveis) {
  struct Caso {
    const char* nome;
    std::string documento;
    std::vector<std::string> erros;
    const char* situacao;
  };
  // The first reply is a service error with its ChaveRPS, giving Situacao "false". The second is
  // cut-off XML, which gives X999 and leaves Situacao empty.
  const std::vector<Caso> casos{
      {"erro do serviço",
       "<RetornoEnvioLoteRPS xmlns=\"" + kNsSP + "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>false</Sucesso>"
       "</Cabecalho><Erro xmlns=\"\"><Codigo>1206</Codigo><Descricao>Assinatura do RPS incorreta.</Descricao>"
       "<ChaveRPS><InscricaoPrestador>39616924</InscricaoPrestador><SerieRPS>A</SerieRPS><NumeroRPS>15</NumeroRPS>"
       "</ChaveRPS></Erro></RetornoEnvioLoteRPS>",
       {"1206"}, "false"},
      {"documento que não é XML", "<RetornoEnvioLoteRPS><Cabecalho>", {"X999"}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    AmbienteProvedores b{kIbgeSaoPaulo};
    b.servico.Responder(kPathSaoPaulo, kNsSP + "/ws/envioLoteRPS", Resposta("EnvioLoteRPS", c.documento));
    PreencherNota(b.nfse.NotasFiscais().New().NFSe(), "15", 1, 10, 0);
    b.nfse.Emitir("994");
    const auto& r = b.nfse.WebService().Emite;
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Codigos(r.Erros), c.erros);
    EXPECT_EQ(r.Situacao, c.situacao);
    // A failed batch is not consulted.
    EXPECT_EQ(b.servico.Requisicoes().size(), 1u);
  }
  // A separate run of the error case checks Correcao, built from the error's ChaveRPS as
  // number/series.
  AmbienteProvedores b{kIbgeSaoPaulo};
  b.servico.Responder(kPathSaoPaulo, kNsSP + "/ws/envioLoteRPS", Resposta("EnvioLoteRPS", casos[0].documento));
  PreencherNota(b.nfse.NotasFiscais().New().NFSe(), "15", 1, 10, 0);
  b.nfse.Emitir("994");
  EXPECT_EQ(b.nfse.WebService().Emite.Erros.Items(0).Correcao, "Numero/Série Rps: 15/A");
}

// The RPS written for a fixed note (its signature given, not computed), and
// the same RPS read back by the reader of the layout.
TEST_F(SaoPauloEmissao, RpsEscritoExatoELidoDeVolta) {
  // A note with fixed values and a signature set by hand, so the written RPS matches the fixture
  // on every run.
  nfse::TNotaFiscal& nota = a.nfse.NotasFiscais().New();
  TNFSe& n = nota.NFSe();
  PreencherNota(n, "15", 10, 1500, 20);
  n.Assinatura = "QVNTSU5BVFVSQQ==";
  n.Servico.Valores.ValorPis = 9.75;
  n.Servico.Valores.IssRetido = nfse::TnfseSituacaoTributaria::stRetencao;
  n.Tomador.IdentificacaoTomador.InscricaoMunicipal = "1234567";
  n.Tomador.Endereco.TipoLogradouro = "R";
  n.Tomador.Endereco.Endereco = "Rua Sete";
  n.Tomador.Endereco.Numero = "70";
  n.Tomador.Endereco.CodigoMunicipio = "3550308";
  n.Tomador.Endereco.UF = "SP";
  n.Tomador.Endereco.CEP = "01001-000";
  n.Tomador.Contato.Email = "joao@exemplo.com.br";
  n.Intermediario.Identificacao.CpfCnpj = "44.555.666/0001-77";
  n.Intermediario.IssRetido = nfse::TnfseSituacaoTributaria::stNormal;
  n.ValorCargaTributaria = 75.5;
  n.Servico.FonteCargaTributaria = "IBPT";
  n.Servico.MunicipioIncidencia = 3550308;
  // GerarXML fills XmlRps, which is compared whole with the fixture.
  nota.GerarXML();
  EXPECT_EQ(nota.XmlRps, Fixture("saopaulo/rps-escrito.xml"));

  // Reading back appends a second note, so the read note is Items(1) while the written one stays
  // Items(0).
  a.nfse.NotasFiscais().LoadFromString(nota.XmlRps, false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  const TNFSe& lido = a.nfse.NotasFiscais().Items(1).NFSe();
  const auto& v = lido.Servico.Valores;
  // Each field becomes text, so a failing check names the field; each comparison becomes "1" or
  // "0" through std::to_string.
  struct Campo {
    const char* nome;
    std::string obtido, esperado;
  };
  // Reading normalises values. Item "7.02" comes back as "702", and CPF, CNPJ and CEP come back as
  // digits only. The rate stays a fraction: 0.05, which shows as 5.00 after ×100.
  const std::vector<Campo> campos{
      {"Assinatura", lido.Assinatura, "QVNTSU5BVFVSQQ=="},
      {"RPS", lido.IdentificacaoRps.Numero + "/" + lido.IdentificacaoRps.Serie, "15/A"},
      {"IM do prestador", lido.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "39616924"},
      {"DataEmissao", platform::FormatDateTime("yyyy-mm-dd", lido.DataEmissao), "2024-03-10"},
      {"StatusRps normal", std::to_string(lido.StatusRps == nfse::TStatusRPS::srNormal), "1"},
      {"Tributação T", std::to_string(lido.TipoTributacaoRPS == nfse::TTipoTributacaoRPS::ttTribnoMun), "1"},
      {"ItemListaServico", lido.Servico.ItemListaServico, "702"},
      {"Discriminacao", lido.Servico.Discriminacao, "Manutenção & reparo\r\nPeças"},
      {"Valores", Dinheiro(v.ValorServicos) + " " + Dinheiro(v.ValorDeducoes) + " " + Dinheiro(v.ValorPis),
       "1500.00 20.00 9.75"},
      {"Aliquota", Dinheiro(v.Aliquota * 100), "5.00"},
      {"ISS retido", std::to_string(v.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao), "1"},
      {"Tomador", lido.Tomador.IdentificacaoTomador.CpfCnpj + " " + lido.Tomador.RazaoSocial,
       "12345678909 João Tomador"},
      {"IM do tomador", lido.Tomador.IdentificacaoTomador.InscricaoMunicipal, "1234567"},
      {"Endereço do tomador", lido.Tomador.Endereco.Endereco + "|" + lido.Tomador.Endereco.CEP, "Rua Sete|01001000"},
      {"Email do tomador", lido.Tomador.Contato.Email, "joao@exemplo.com.br"},
      {"Intermediário", lido.Intermediario.Identificacao.CpfCnpj, "44555666000177"},
      {"Intermediário não retém",
       std::to_string(lido.Intermediario.IssRetido == nfse::TnfseSituacaoTributaria::stNormal), "1"},
      {"Carga tributária", Dinheiro(lido.ValorCargaTributaria) + " " + lido.Servico.FonteCargaTributaria, "75.50 IBPT"},
      {"Município da prestação", std::to_string(lido.Servico.MunicipioIncidencia), "3550308"},
  };
  for (const Campo& c : campos) EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

}  // namespace

}  // namespace proprios_ISSSaoPauloEmissao_test
