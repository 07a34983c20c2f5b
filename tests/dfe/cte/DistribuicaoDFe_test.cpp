/*
 * Tests for the CT-e distribution service TDistribuicaoDFe against a fake environment. A test
 * component supplies the CT-e model, namespace, schema names and version lookup, and the fixture
 * wires it and the service to the fakes. Each test queues responses, runs Executar, then checks
 * the request sent, the parsed retDistDFeInt, the files saved and the statuses reported. A last
 * test checks the default CT-e configuration.
 */
#include <gtest/gtest.h>

#include "dfe/core/Exceptions.h"
#include "dfe/cte/ConfiguracoesCTe.h"
#include "dfe/cte/CTeWebService.h"
#include "dfe/cte/DistribuicaoDFe.h"
#include "dfe/nfe/AmbienteDistribuicao.h"
#include "platform/DateTime.h"

namespace {

using namespace dfe;
using namespace dfe::cte;

const std::string kChave = "35240611222333000181570010000004561123456780";
const std::string kChaveSimp = "35240611222333000181570010000004571123456785";
const std::string kCNPJ = "11222333000181";
constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The CT-e side of a component, as the distribution service needs it.
class TComponenteCTeTeste : public TVORuDFe, public TComponenteCTe {
 public:
  // The result must be a TConfiguracoesCTe, because Conf() below static_casts Configuracoes() to
  // that type.
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override { return std::make_unique<TConfiguracoesCTe>(this); }
  std::string GetNomeModeloDFe() override { return ModeloCTeToSigla(Conf().Geral().ModeloDF()); }
  std::string GetNameSpaceURI() override { return std::string(kNameSpaceCTe); }
  std::string NomeServicoToSchema(std::string_view nome) override { return NomeServicoToSchemaCTe(nome); }
  void SetStatus(TStatusVORuCTe s) override { Status.push_back(s); }
  using TVORuDFe::LerVersaoDeParams;
  std::string LerVersaoDeParams(TLayOutCTe layout) override { return LerVersaoServicoCTe(*this, layout); }

  TConfiguracoesCTe& Conf() { return static_cast<TConfiguracoesCTe&>(Configuracoes()); }
  // Every status the service sets is appended in order, for the checks at the end of a test.
  std::vector<TStatusVORuCTe> Status;
};

class DistribuicaoCTe : public ::testing::Test {
 protected:
  DistribuicaoCTe() {
    amb.Configurar(comp, comp.Conf());
    servico.cUFAutor = 35;
    servico.CNPJCPF = kCNPJ;
  }

  // Members are built in declaration order; servico takes comp by reference, so comp must come
  // before it. amb is wired to comp in the constructor body, after all three exist.
  testdist::AmbienteDistribuicao amb{fakes::FamiliaDist::CTe, "VORuCTeServicos", "CTe_AN_H",
                                     "CTeDistribuicaoDFe_1.00", "distDFeInt_v1.00.xsd"};
  TComponenteCTeTeste comp;
  TDistribuicaoDFe servico{comp};
};

TEST_F(DistribuicaoCTe, DocumentosPorUltimoNSU) {
  fakes::RespostaDistribuicao r;
  r.cStat = 138;
  r.xMotivo = "Documento(s) localizado(s)";
  r.ultNSU = "000002147483650";
  r.maxNSU = "000002147483699";
  r.docs = {fakes::DocGzip("000002147483648", "procCTe_v4.00.xsd", fakes::XmlCTeProc(kChave, kCNPJ, "TRANSPORTES X")),
            fakes::DocGzip("000002147483649", "procEventoCTe_v4.00.xsd", fakes::XmlProcEventoCTe(kChave, "610110", 1)),
            fakes::DocGzip("000002147483650", "procCTeSimp_v4.00.xsd",
                           fakes::XmlCTeProc(kChaveSimp, kCNPJ, "TRANSPORTES Y", "cteSimpProc"))};
  amb.dist.Responder(r);
  // The trailing space is dropped and the number is left-padded to 15 digits, as the request's
  // ultNSU 000002147483647 shows.
  servico.ultNSU = "2147483647 ";
  ASSERT_TRUE(servico.Executar());

  const auto pedidos = amb.dist.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].erros.empty()) << pedidos[0].erros.front();
  EXPECT_EQ(pedidos[0].versao, "1.00");
  EXPECT_EQ(pedidos[0].forma, "distNSU");
  EXPECT_EQ(pedidos[0].ultNSU, "000002147483647");
  // Layout 4.00: no SOAP header.
  EXPECT_EQ(amb.srv.Requests()[0].body.find("cteCabecMsg"), std::string::npos);

  auto& ret = servico.retDistDFeInt();
  // NSUs past 2147483647 do not fit a 32-bit int, so 2147483650 is returned as a 64-bit value.
  EXPECT_EQ(ret.ultNSUNumero(), 2147483650LL);
  ASSERT_EQ(ret.docZip.Count(), 3);
  const auto& cte = ret.docZip.Items(0).resDFe;
  EXPECT_EQ(cte.chDFe, kChave);
  EXPECT_EQ(cte.xNome, "TRANSPORTES X");
  EXPECT_DOUBLE_EQ(cte.vNF, 830.15);
  EXPECT_EQ(cte.dhEmi, platform::EncodeDate(2024, 6, 1) + platform::EncodeTime(7, 30, 0, 0));
  const auto& ev = ret.docZip.Items(1).procEvento;
  EXPECT_EQ(ev.tpEvento, TpcnTpEvento::tePrestDesacordo);
  EXPECT_EQ(ev.RetinfEvento().cStat, 135);
  EXPECT_EQ(ev.RetinfEvento().tpEvento, TpcnTpEvento::tePrestDesacordo);

  // A CT-e or simplified CT-e is saved as its key plus -cte.xml. An event is saved as event type,
  // key and three-digit sequence plus -procEventoCTe.xml. NomeArq is the full path of the last
  // file saved.
  const std::vector<std::string> nomes{kChave + "-cte.xml", "610110" + kChave + "001-procEventoCTe.xml",
                                       kChaveSimp + "-cte.xml"};
  EXPECT_EQ(servico.ListaArqs(), nomes);
  EXPECT_EQ(servico.NomeArq(), (amb.pastaDownload / nomes.back()).string());
  std::vector<std::string> ordenados = nomes;
  std::sort(ordenados.begin(), ordenados.end());
  EXPECT_EQ(testdist::ArquivosAbaixo(amb.pastaDownload), ordenados);
  // A saved file holds the XML declaration followed by the unpacked document.
  EXPECT_EQ(testsupport::ReadFileBytes(amb.pastaDownload / nomes[0]),
            std::string(kDeclaracao) + fakes::XmlCTeProc(kChave, kCNPJ, "TRANSPORTES X"));
  EXPECT_EQ(comp.Status,
            (std::vector<TStatusVORuCTe>{TStatusVORuCTe::stCTeDistDFeInt, TStatusVORuCTe::stCTeIdle}));
}

TEST_F(DistribuicaoCTe, Versao300EnviaCabecalho) {
  // Under version 3.00 a cteCabecMsg header carries cUF, taken from cUFAutor, and versaoDados.
  comp.Conf().Geral().SetVersaoDF(TVersaoCTe::ve300);
  amb.dist.Responder(fakes::RespostaDistribuicao{});
  ASSERT_TRUE(servico.Executar());
  const std::string corpo = amb.srv.Requests()[0].body;
  EXPECT_NE(corpo.find("<soap12:Header><cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/"
                       "CTeDistribuicaoDFe\"><cUF>35</cUF><versaoDados>1.00</versaoDados></cteCabecMsg>"),
            std::string::npos)
      << corpo;
  EXPECT_TRUE(amb.dist.Pedidos()[0].erros.empty());
}

TEST_F(DistribuicaoCTe, RespostaSemResultadoEUsoIndevido) {
  // The first queued response has its 25-character result element name replaced, so no result is
  // found: Executar fails with an empty Msg. The second call gets the 656 response, and Msg takes
  // its xMotivo.
  amb.dist.ResponderBruto(fakes::EnvelopeResposta(fakes::FamiliaDist::CTe, "").replace(
      fakes::EnvelopeResposta(fakes::FamiliaDist::CTe, "").find("cteDistDFeInteresseResult"), 25, "outroElemento"));
  fakes::RespostaDistribuicao r;
  r.cStat = 656;
  r.xMotivo = "Rejeicao: Consumo Indevido";
  amb.dist.Responder(r);
  EXPECT_FALSE(servico.Executar());
  EXPECT_EQ(servico.Msg(), "");
  EXPECT_FALSE(servico.Executar());
  EXPECT_EQ(servico.Msg(), "Rejeicao: Consumo Indevido");
}

// A fresh configuration defaults to moCTe, code 57 and version 4.00. moCTeOS changes the code to
// 67, while moCTeSimp keeps 57.
TEST(ConfiguracoesCTe, Padroes) {
  TConfiguracoesCTe conf;
  EXPECT_EQ(conf.Geral().ModeloDF(), TModeloCTe::moCTe);
  EXPECT_EQ(conf.Geral().ModeloDFCodigo(), 57);
  EXPECT_EQ(conf.Geral().VersaoDF(), TVersaoCTe::ve400);
  EXPECT_EQ(conf.WebServices().ResourceName(), "VORuCTeServicos");
  conf.Geral().SetModeloDF(TModeloCTe::moCTeOS);
  EXPECT_EQ(conf.Geral().ModeloDFCodigo(), 67);
  conf.Geral().SetModeloDF(TModeloCTe::moCTeSimp);
  EXPECT_EQ(conf.Geral().ModeloDFCodigo(), 57);
}

}  // namespace
