/*
 * Checks that the distribution reply reader, built for the CT-e family, unpacks gzip documents
 * from a fake reply. It fills each item's schema, XML, and summary or event record, and the file
 * name helpers then name the item. Each test builds the reply with the fakes, puts its text in
 * Leitor().Arquivo and calls LerXml.
 */
#include <gtest/gtest.h>

#include "dfe/cte/pcnConversaoCTe.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/RetDistDFeInt.h"
#include "fakes/FakeDistribuicao.h"

namespace cte_RetDistDFeIntCTe_test {

namespace {

using namespace dfe;

const std::string kChave = "35240611222333000181570010000004561123456780";
const std::string kCNPJ = "11222333000181";

// One parameter row holds the schema name the document is tagged with, the root element of the
// packed XML, and the TSchemaDFe value LerXml must map that name to.
struct CasoCTe {
  const char* schema;
  const char* raiz;
  TSchemaDFe esperado;
};

class DocumentoCTe : public ::testing::TestWithParam<CasoCTe> {};

// Every kind of CT-e document of the reply is read into the summary of the
// document and named by its key.
TEST_P(DocumentoCTe, LidoENomeado) {
  // CT-e converters are registered before reading; the event test below reads without calling
  // this.
  cte::RegistrarConversoresCTe();
  fakes::RespostaDistribuicao r;
  r.cStat = 138;
  r.docs = {fakes::DocGzip("000000000000001", GetParam().schema,
                           fakes::XmlCTeProc(kChave, kCNPJ, "TRANSP", GetParam().raiz))};
  TRetDistDFeInt ret("CTe");
  ret.Leitor().Arquivo = r.Xml(fakes::FamiliaDist::CTe);
  ASSERT_TRUE(ret.LerXml());
  // The reply holds one document, so item 0 is the only one.
  const auto& item = ret.docZip.Items(0);
  EXPECT_EQ(item.schema, GetParam().esperado);
  EXPECT_TRUE(item.XML.find(std::string("<") + GetParam().raiz) != std::string::npos);
  EXPECT_EQ(item.resDFe.chDFe, kChave);
  EXPECT_EQ(item.resDFe.CNPJCPF, kCNPJ);
  EXPECT_DOUBLE_EQ(item.resDFe.vNF, 830.15);
  EXPECT_EQ(item.resDFe.nProt, "135240000000005");
  // For each of the four kinds the name is the key plus "-cte.xml". The NF-e helper returns an
  // empty name for a CT-e item.
  EXPECT_EQ(NomeArquivoDocumentoCTe(item), kChave + "-cte.xml");
  EXPECT_EQ(NomeArquivoDocumentoNFe(item), "");
}

INSTANTIATE_TEST_SUITE_P(Tipos, DocumentoCTe,
                         ::testing::Values(CasoCTe{"procCTe_v4.00.xsd", "cteProc", TSchemaDFe::schprocCTe},
                                           CasoCTe{"procCTeOS_v4.00.xsd", "cteOSProc", TSchemaDFe::schprocCTeOS},
                                           CasoCTe{"procCTeSimp_v4.00.xsd", "cteSimpProc",
                                                   TSchemaDFe::schprocCTeSimp},
                                           CasoCTe{"procGTVe_v4.00.xsd", "GTVeProc", TSchemaDFe::schprocGTVe}));

// An event document fills procEvento instead of the summary. Its file name is type 610110 + key +
// sequence 001 + "-procEventoCTe.xml".
TEST(RetDistDFeIntCTe, EventoDeDesacordo) {
  fakes::RespostaDistribuicao r;
  r.cStat = 138;
  r.docs = {fakes::DocGzip("2", "procEventoCTe_v4.00.xsd", fakes::XmlProcEventoCTe(kChave, "610110", 1))};
  TRetDistDFeInt ret("CTe");
  ret.Leitor().Arquivo = r.Xml(fakes::FamiliaDist::CTe);
  ASSERT_TRUE(ret.LerXml());
  const auto& item = ret.docZip.Items(0);
  EXPECT_EQ(item.procEvento.tpEvento, TpcnTpEvento::tePrestDesacordo);
  EXPECT_EQ(item.procEvento.chDFe, kChave);
  EXPECT_EQ(item.procEvento.RetinfEvento().cStat, 135);
  EXPECT_EQ(item.procEvento.RetinfEvento().xMotivo, "Evento registrado e vinculado ao CT-e");
  EXPECT_EQ(NomeArquivoDocumentoCTe(item), "610110" + kChave + "001-procEventoCTe.xml");
}

}  // namespace

}  // namespace cte_RetDistDFeIntCTe_test
