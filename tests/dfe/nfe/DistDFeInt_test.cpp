/*
 * Checks how the distDFeInt request is built for the NF-e and CT-e families, and the NSU helpers.
 * The tests show three cases: the consNSU group when NSU is set, otherwise the key group when a
 * key is set, and otherwise distNSU with ultNSU. NSUs are written as 15 digits. Content that fails
 * a check is written as given, gets an entry in ListaDeAlertas, and makes GerarXML return false.
 * The builder's constructor takes the version, the namespace attribute, the outer wrapper element
 * (empty for none), the names of the key group and key element, and a flag.
 */
#include <gtest/gtest.h>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/Exceptions.h"
#include "dfe/nfe/DistDFeInt.h"
#include "dfe/nfe/NSU.h"
#include "platform/DateTime.h"

namespace {

using dfe::TDistDFeInt;

constexpr const char* kNsNFe = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
constexpr const char* kCNPJ = "11222333000181";

std::string ChaveValida() {
  // Built with the library's own generator, so the check digit is valid.
  return dfe::util::GerarChaveAcesso(35, platform::EncodeDate(2024, 5, 2), kCNPJ, 1, 123, 1, 12345678, 55);
}

TDistDFeInt NovoNFe() {
  TDistDFeInt d("1.01", kNsNFe, "nfeDadosMsg", "consChNFe", "chNFe", true);
  d.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  d.cUFAutor = 35;
  d.CNPJCPF = kCNPJ;
  return d;
}

// The common start of every NF-e request below: tpAmb 2 is homologation, and cUFAutor 35 comes
// from NovoNFe.
const std::string kInicio =
    "<nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
    "<cUFAutor>35</cUFAutor><CNPJ>11222333000181</CNPJ>";
const std::string kFim = "</distDFeInt></nfeDadosMsg>";

TEST(DistDFeInt, PorUltimoNSU) {
  auto d = NovoNFe();
  // The NSU "123" is left-padded with zeros to 15 digits.
  d.ultNSU = "123";
  EXPECT_TRUE(d.GerarXML());
  EXPECT_EQ(d.Gerador().ArquivoFormatoXML,
            kInicio + "<distNSU><ultNSU>000000000000123</ultNSU></distNSU>" + kFim);
}

// NSU wins over both the key and ultNSU.
TEST(DistDFeInt, NSUEspecificoTemPrecedencia) {
  auto d = NovoNFe();
  d.NSU = "5";
  d.ultNSU = "100";
  d.Chave = ChaveValida();
  EXPECT_TRUE(d.GerarXML());
  EXPECT_EQ(d.Gerador().ArquivoFormatoXML, kInicio + "<consNSU><NSU>000000000000005</NSU></consNSU>" + kFim);
}

// The key wins over ultNSU.
TEST(DistDFeInt, PorChave) {
  auto d = NovoNFe();
  d.Chave = ChaveValida();
  d.ultNSU = "100";
  EXPECT_TRUE(d.GerarXML());
  EXPECT_EQ(d.Gerador().ArquivoFormatoXML, kInicio + "<consChNFe><chNFe>" + ChaveValida() + "</chNFe></consChNFe>" + kFim);
}

TEST(DistDFeInt, FamiliaCTeSemGrupoExterno) {
  TDistDFeInt d("1.00", "xmlns=\"http://www.portalfiscal.inf.br/cte\"", "", "consChCTe", "chCTe", false);
  d.tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  // The punctuation in the CNPJ is stripped, and an unset ultNSU is written as 15 zeros.
  d.CNPJCPF = "11.222.333/0001-81";
  EXPECT_TRUE(d.GerarXML());
  EXPECT_EQ(d.Gerador().ArquivoFormatoXML,
            "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.00\"><tpAmb>1</tpAmb>"
            "<CNPJ>11222333000181</CNPJ><distNSU><ultNSU>000000000000000</ultNSU></distNSU></distDFeInt>");
}

// NSUs keep their value above the 32-bit range; blanks around are ignored.
TEST(DistDFeInt, NSUDe64Bits) {
  struct Caso {
    const char* entrada;
    const char* escrito;
  };
  // 2147483648 is one above the largest 32-bit signed value; outer blanks are dropped, empty text
  // becomes zeros, and text already padded stays the same.
  for (const Caso& c : {Caso{"2147483648", "000002147483648"}, Caso{"999999999999999", "999999999999999"},
                        Caso{" 77 ", "000000000000077"}, Caso{"", "000000000000000"},
                        Caso{"000000000004321", "000000000004321"}}) {
    auto d = NovoNFe();
    d.ultNSU = c.entrada;
    EXPECT_TRUE(d.GerarXML()) << c.entrada;
    EXPECT_NE(d.Gerador().ArquivoFormatoXML.find(std::string("<ultNSU>") + c.escrito + "</ultNSU>"),
              std::string::npos)
        << c.entrada;
  }
}

// A text that is not an NSU is never written as zeros: it goes as given and
// the writer records it.
TEST(DistDFeInt, NSUInvalidoViraAlerta) {
  // "1000000000000000" has 16 digits, one more than the 15-digit field holds.
  for (const char* invalido : {"12a", "-5", "1000000000000000"}) {
    auto d = NovoNFe();
    d.ultNSU = invalido;
    EXPECT_FALSE(d.GerarXML()) << invalido;
    EXPECT_NE(d.Gerador().ArquivoFormatoXML.find(std::string("<ultNSU>") + invalido + "</ultNSU>"), std::string::npos);
    const auto& alertas = d.Gerador().ListaDeAlertas;
    ASSERT_FALSE(alertas.empty());
    EXPECT_NE(alertas.back().find(std::string("Conteúdo inválido [") + invalido + "]"), std::string::npos);
  }
}

TEST(DistDFeInt, AlertasDeConteudo) {
  {
    auto d = NovoNFe();
    // A cUFAutor of 0 leaves out the element, and the build still succeeds.
    d.cUFAutor = 0;
    d.ultNSU = "1";
    EXPECT_TRUE(d.GerarXML());
    EXPECT_EQ(d.Gerador().ArquivoFormatoXML.find("cUFAutor"), std::string::npos);
  }
  {
    auto d = NovoNFe();
    d.cUFAutor = 5;
    // The state 5 is padded to "05", and the 3-digit document goes out as a CPF padded to 11
    // digits, yet it still raises a content alert.
    d.CNPJCPF = "123";
    EXPECT_FALSE(d.GerarXML());
    EXPECT_NE(d.Gerador().ArquivoFormatoXML.find("<cUFAutor>05</cUFAutor><CPF>00000000123</CPF>"), std::string::npos);
    ASSERT_FALSE(d.Gerador().ListaDeAlertas.empty());
    EXPECT_NE(d.Gerador().ListaDeAlertas[0].find("Conteúdo inválido"), std::string::npos);
  }
  {
    auto d = NovoNFe();
    // A key one character short gives exactly two alerts: one for the length and one (A12) for the
    // invalid key.
    d.Chave = ChaveValida().substr(0, 43);
    EXPECT_FALSE(d.GerarXML());
    EXPECT_NE(d.Gerador().ArquivoFormatoXML.find("<chNFe>" + d.Chave + "</chNFe>"), std::string::npos);
    const auto& alertas = d.Gerador().ListaDeAlertas;
    ASSERT_EQ(alertas.size(), 2u);
    EXPECT_NE(alertas[0].find("Tamanho menor que o mínimo permitido"), std::string::npos);
    EXPECT_NE(alertas[1].find("A12"), std::string::npos);
    EXPECT_NE(alertas[1].find("Chave do DFe inválida"), std::string::npos);
  }
}

TEST(NSU, LeituraEFormato) {
  // NSUParaInteiro reads values beyond 32 bits and throws on letters or inner blanks, and
  // FormatarNSU throws on negatives.
  EXPECT_EQ(dfe::NSUParaInteiro("2147483648"), 2147483648LL);
  EXPECT_EQ(dfe::NSUParaInteiro("000000000000000"), 0);
  EXPECT_EQ(dfe::FormatarNSU(4294967296LL), "000004294967296");
  EXPECT_THROW(dfe::NSUParaInteiro("abc"), dfe::EVORuDFeException);
  EXPECT_THROW(dfe::NSUParaInteiro("1 2"), dfe::EVORuDFeException);
  EXPECT_THROW(dfe::FormatarNSU(-1), dfe::EVORuDFeException);
  // LerNSU reports a 16-digit value as an empty optional instead of throwing.
  EXPECT_FALSE(dfe::LerNSU("1000000000000000").has_value());
}

}  // namespace
