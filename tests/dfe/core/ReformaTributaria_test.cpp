/*
 * Checks the two-way text conversions of the tax-reform code tables, the messages and base classes
 * of the exception types, and the values a freshly built TProcDFe holds.
 */
#include "dfe/core/ReformaTributaria.h"

#include <gtest/gtest.h>

#include "dfe/core/Exceptions.h"
#include "dfe/core/ProcDFe.h"

using namespace dfe;

namespace {

// Runs fn and reports what it threw. The DF-e handler comes first and returns a fixed marker, so a
// DF-e exception never passes for the utility message compared; other types escape and fail the
// test.
template <class Fn>
std::string Mensagem(Fn fn) {
  try {
    fn();
  } catch (const EVORuDFeException&) {
    return "EVORuDFeException";  // must not be the DF-e exception
  } catch (const EVORuException& e) {
    return e.what();
  }
  return "(no exception)";
}

}  // namespace

// Each table maps both ways, and the empty text stands for the Nenhum value where one exists.
TEST(ReformaTributaria, CodeTablesBothWays) {
  EXPECT_EQ(TextoToTtpEnteGov("3"), TtpEnteGov::tcgDistritoFederal);
  EXPECT_EQ(TtpEnteGovToTexto(TtpEnteGov::tcgMunicipios), "4");
  EXPECT_EQ(TextoToCSTIBSCBS("820"), TCSTIBSCBS::cst820);
  EXPECT_EQ(TextoToCSTIBSCBS(""), TCSTIBSCBS::cstNenhum);
  EXPECT_EQ(CSTIBSCBSToTexto(TCSTIBSCBS::cst011), "011");
  EXPECT_EQ(TextoTocClassTrib("200450"), TcClassTrib::ct200450);
  EXPECT_EQ(TextoTocClassTrib(""), TcClassTrib::ctNenhum);
  EXPECT_EQ(cClassTribToTexto(TcClassTrib::ct820005), "820005");
  EXPECT_EQ(cClassTribToTexto(TcClassTrib::ct000001), "000001");
  EXPECT_EQ(cCredPresToTexto(TcCredPres::cpNenhum), "");
  EXPECT_EQ(TextoTocCredPres(""), TcCredPres::cpNenhum);
  EXPECT_EQ(TextoTocCredPres("00"), TcCredPres::cp00);

  // Every classification code converts back to itself.
  for (int i = static_cast<int>(TcClassTrib::ctNenhum); i <= static_cast<int>(TcClassTrib::ct820005); ++i) {
    // Round trip over the whole enum range. The check below pins ct820005, the upper bound, at
    // 125.
    auto v = static_cast<TcClassTrib>(i);
    EXPECT_EQ(TextoTocClassTrib(cClassTribToTexto(v)), v) << i;
  }
  EXPECT_EQ(static_cast<int>(TcClassTrib::ct820005), 125);
}

TEST(ReformaTributaria, TextsOutsideTheTablesRaiseTheUtilityException) {
  // Messages name the enum type and repeat the input verbatim. "03" is not read as "3", and a
  // leading space is kept, leaving two spaces after the colon.
  EXPECT_EQ(Mensagem([] { TextoToTtpEnteGov("03"); }), "Valor string inválido para TtpEnteGov: 03");
  EXPECT_EQ(Mensagem([] { TextoToTtpEnteGov(""); }), "Valor string inválido para TtpEnteGov: ");
  EXPECT_EQ(Mensagem([] { TextoToCSTIBSCBS("00"); }), "Valor string inválido para TCSTIBSCBS: 00");
  EXPECT_EQ(Mensagem([] { TextoTocClassTrib("200050"); }), "Valor string inválido para TcClassTrib: 200050");
  EXPECT_EQ(Mensagem([] { TextoTocClassTrib(" 000001"); }), "Valor string inválido para TcClassTrib:  000001");
  EXPECT_EQ(Mensagem([] { TextoTocCredPres("0"); }), "Valor string inválido para TcCredPres: 0");
}

TEST(Exceptions, HierarchyAndMessages) {
  // A handler for the DF-e exception placed first also takes the time-out.
  std::string caught;
  try {
    throw EVORuDFeExceptionTimeOut("Connection Time Out");
  } catch (const EVORuDFeException& e) {
    caught = std::string("DFe:") + e.what();
  } catch (...) {
    caught = "other";
  }
  EXPECT_EQ(caught, "DFe:Connection Time Out");

  EXPECT_STREQ(EVORuDFeException("msg", 42).what(), "msg");
  EXPECT_THROW(throw EVORuDFeExceptionNoPrivateKey("k"), EVORuException);
  EXPECT_THROW(throw EVORuDFeException("x"), std::exception);
  // Failures of the XML model are not utility or DF-e exceptions.
  EXPECT_FALSE((std::is_base_of_v<EVORuException, EVORuXmlException>));
  EXPECT_TRUE((std::is_base_of_v<std::exception, EVORuXmlException>));
}

TEST(TProcDFe, ConstructionValuesAndEmptyProtocol) {
  // The namespace goes in as a bare URI and comes back as the full xmlns attribute text; the
  // protocol starts empty, zero and in production.
  TProcDFe proc("4.00", std::string(NAME_SPACE_PROC_NFE), "nfeProc", "NFe");
  EXPECT_EQ(proc.pVersao(), "4.00");
  EXPECT_EQ(proc.pNameSpace(), "xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
  EXPECT_EQ(proc.ptagGrupo(), "nfeProc");
  EXPECT_EQ(proc.ptagDFe(), "NFe");
  EXPECT_EQ(proc.nProt, "");
  EXPECT_EQ(proc.cStat, 0);
  EXPECT_EQ(proc.tpAmb, TVORuTipoAmbiente::taProducao);
}
