#include "dfe/nfe/DistribuicaoComum.h"

#include <gtest/gtest.h>

#include "fakes/FakeDistribuicao.h"

namespace {

using namespace dfe;

// The result is the trimmed content of the first element of the names given
// (in their order), found whatever its prefix or letter case.
TEST(DistribuicaoComum, ResultadoDoEnvelope) {
  struct Caso {
    const char* envelope;
    const char* esperado;
  };
  const Caso casos[] = {
      {"<s:Body><r:NFEDISTDFEINTERESSERESULT xmlns:r='x'>\n <a>1</a> </r:nfeDistDFeInteresseResult></s:Body>",
       "<a>1</a>"},
      {"<Body><nfeDistDFeInteresseResult/><nfeResultMsg><b/></nfeResultMsg></Body>", "<b/>"},
      {"<Body><nfeResultMsg><c/></nfeResultMsg><nfeDistDFeInteresseResult>d</nfeDistDFeInteresseResult></Body>", "d"},
      {"<Body><nfeDistDFeInteresseResultado>e</nfeDistDFeInteresseResultado></Body>", ""},
      {"<Body><nfeDistDFeInteresseResult>   </nfeDistDFeInteresseResult></Body>", ""},
      {"<Body><nfeDistDFeInteresseResult>sem fim</Body>", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ExtrairResultadoSoap(c.envelope, {"nfeDistDFeInteresseResult", "nfeResultMsg"}), c.esperado)
        << c.envelope;
}

// A result sent as escaped text is read like one sent as elements.
TEST(DistribuicaoComum, ResultadoEscapado) {
  fakes::RespostaDistribuicao r;
  r.cStat = 138;
  r.docs = {fakes::DocGzip("000000000000007", "resNFe_v1.01.xsd",
                           fakes::XmlResNFe("35240511222333000181550010000001231123456786", "11222333000181", "A"))};
  std::string escapado;
  for (char c : r.Xml(fakes::FamiliaDist::NFe)) {
    if (c == '<') escapado += "&lt;";
    else if (c == '>') escapado += "&gt;";
    else if (c == '"') escapado += "&quot;";
    else escapado += c;
  }
  TRetDistDFeInt ret("NFe");
  ASSERT_TRUE(LerResultadoDistribuicao(escapado, ret));
  EXPECT_EQ(ret.cStat, 138);
  ASSERT_EQ(ret.docZip.Count(), 1);
  EXPECT_EQ(ret.docZip.Items(0).NSU, "000000000000007");
  EXPECT_EQ(ret.docZip.Items(0).resDFe.xNome, "A");
}

}  // namespace
