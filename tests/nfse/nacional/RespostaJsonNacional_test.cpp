// The pieces every national reply shares: documents in gzip, zlib or ZIP
// inside Base64, the NSU, and the message lists.
#include "nfse/nacional/RespostaJsonNacional.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeDistribuicao.h"
#include "platform/Base64.h"
#include "platform/Zip.h"

namespace nfse::nacional {
namespace {

// The non-ASCII letters inside the document make each round trip check bytes beyond plain ASCII as
// well.
const std::string kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFSe><infNFSe Id=\"NFS1\">ção</infNFSe></NFSe>";

TEST(RespostaJsonNacional, DocumentoEmGzipZlibOuZip) {
  // The ZIP case carries a second entry, so a decoder that returned the other file would fail. The
  // "em linhas" case covers line-broken Base64, and the last case feeds back the module's own
  // compressor.
  const std::vector<std::pair<const char*, std::string>> validos{
      {"gzip", platform::EncodeBase64(fakes::Gzip(kXml))},
      {"zlib", platform::EncodeBase64(fakes::Zlib(kXml))},
      {"zip", platform::EncodeBase64(platform::ZipToBytes({{"nfse.xml", kXml}, {"outro.xml", "<x/>"}}))},
      {"gzip em linhas", platform::EncodeBase64(fakes::Gzip(kXml), true)},
      {"o nosso gzip", CompactarDocumento(kXml)},
  };
  for (const auto& [nome, b64] : validos) EXPECT_EQ(DecodificarDocumento(b64), kXml) << nome;

  const std::string gzip = fakes::Gzip(kXml);
  // Each case must throw. They are: nothing, a bare gzip magic header, uncompressed text, a stream
  // cut in half, and a gzip whose 8-byte trailer (CRC32 and size) is zeroed.
  const std::vector<std::pair<const char*, std::string>> invalidos{
      {"vazio", ""},
      {"três bytes", platform::EncodeBase64("\x1F\x8B\x08")},
      {"texto simples", platform::EncodeBase64("<NFSe/> sem compactar")},
      {"gzip cortado", platform::EncodeBase64(gzip.substr(0, gzip.size() / 2))},
      {"gzip com CRC errado", platform::EncodeBase64(gzip.substr(0, gzip.size() - 8) + std::string(8, '\0'))},
  };
  for (const auto& [nome, b64] : invalidos) EXPECT_ANY_THROW(DecodificarDocumento(b64)) << nome;
}

TEST(RespostaJsonNacional, NSU) {
  // NSU must be a non-negative whole number up to INT64_MAX, given as a JSON number or as a digit
  // string (spaces around it are tolerated). Letters, negatives, fractions, null, empty text,
  // 2^64−1 and a missing key all throw.
  const TJson j = TJson::parse(
      R"({"a":0,"b":9223372036854775807,"c":"5000000000","d":"12a","e":-1,"f":1.5,"g":null,"h":"",)"
      R"("i":18446744073709551615,"j":" 7 "})");
  EXPECT_EQ(LerNSU(j, "a"), 0);
  EXPECT_EQ(LerNSU(j, "b"), INT64_MAX);
  EXPECT_EQ(LerNSU(j, "c"), 5000000000);
  EXPECT_EQ(LerNSU(j, "j"), 7);
  for (const char* ruim : {"d", "e", "f", "g", "h", "i", "ausente"}) EXPECT_ANY_THROW(LerNSU(j, ruim)) << ruim;
}

TEST(RespostaJsonNacional, MensagensEData) {
  // Expected: "Erros" as one object and "erros" as an array both feed Erros. A numeric code
  // becomes text and Complemento lands in Correcao. The code-less item and the bare "erro" string
  // add no row, and a null "alertas" adds nothing.
  const TJson j = TJson::parse(R"({"Erros":{"Codigo":"E1","Descricao":"um","Complemento":"c1"},)"
                               R"("erros":[{"codigo":7,"descricao":"sete"},{"descricao":"sem código"}],)"
                               R"("erro":"texto solto","Alertas":[{"Codigo":"A1"}],"alertas":null,)"
                               R"("dataHoraProcessamento":"2026-03-12T10:20:30.5-03:00"})");
  TNFSeWebserviceResponse r;
  LerMensagensJson(j, r, "Erros");
  ASSERT_EQ(r.Erros.Count(), 2);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "E1");
  EXPECT_EQ(r.Erros.Items(0).Correcao, "c1");
  EXPECT_EQ(r.Erros.Items(1).Codigo, "7");
  EXPECT_EQ(r.Erros.Items(1).Descricao, "sete");
  ASSERT_EQ(r.Alertas.Count(), 1);
  // The clock time stays as written despite the -03:00 offset and the fraction of a second.
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", LerDataHoraJson(j, "dataHoraProcessamento")),
            "2026-03-12 10:20:30");
  EXPECT_EQ(LerDataHoraJson(j, "erro"), 0);

  // Both HTML and a top-level array must be rejected, since only an object is accepted.
  EXPECT_ANY_THROW(LerObjetoJson("<html>erro</html>"));
  EXPECT_ANY_THROW(LerObjetoJson("[1,2]"));
}

}  // namespace
}  // namespace nfse::nacional
