/*
 * Checks the general enum/text conversions, the provider name lookup, the XML element extraction
 * and the long NFS-e file name. The table checks use the CONFERE_TABELA, ConfereTabela and
 * ConfereValor helpers of TabelaCodigos.h with the same argument order as the national-standard
 * tests. Lenient readers set ok to false and return a fallback value, so a caller must test ok.
 * The ExtrairTagXml cases fix how the element name is matched: whole names only, optional
 * prefixes, and content versus the whole element.
 */
#include "nfse/framework/Conversao.h"

#include <gtest/gtest.h>

#include <string>

#include "TabelaCodigos.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

using teste::ConfereTabela;
using teste::ConfereValor;

TEST(Conversao, TabelasDeIdaEVolta) {
  using VE = TVersaoNFSe;
  // Every version value has a "N.NN" text; the nine listed are all the values.
  CONFERE_TABELA(VE, 9, VersaoNFSeToTexto, TextoToVersaoNFSe, {VE::ve100, "1.00"}, {VE::ve101, "1.01"},
                 {VE::ve102, "1.02"}, {VE::ve103, "1.03"}, {VE::ve200, "2.00"}, {VE::ve201, "2.01"},
                 {VE::ve202, "2.02"}, {VE::ve203, "2.03"}, {VE::ve204, "2.04"});
  using SN = TStatusNFSe;
  CONFERE_TABELA(SN, 3, StatusNFSeToStr, StrToStatusNFSe, {SN::snNormal, "1"}, {SN::snCancelado, "2"},
                 {SN::snSubstituido, "3"});
  using TE = TTipoEmissao;
  CONFERE_TABELA(TE, 2, TipoEmissaoToStr, StrToTipoEmissao, {TE::teNormalNFSe, "N"}, {TE::teContigenciaNFSe, "C"});
  using EG = TEmpreitadaGlobal;
  CONFERE_TABELA(EG, 2, EmpreitadaGlobalToStr, StrToEmpreitadaGlobal, {EG::EgConstrucaoCivil, "1"},
                 {EG::EgOutros, "2"});
  using FR = TnfseFrete;
  CONFERE_TABELA(FR, 2, FreteToStr, StrToFrete, {FR::tfPrestador, "0"}, {FR::tfTomador, "1"});
  using CA = TnfseCanhoto;
  CONFERE_TABELA(CA, 3, CanhotoToStr, StrToCanhoto, {CA::tcNenhum, "0"}, {CA::tcCabecalho, "1"}, {CA::tcRodape, "2"});
  using RR = TRegRec;
  // regNenhum is empty text, and the other codes are two digits with gaps (01, 05, 06 and 10 are
  // absent).
  CONFERE_TABELA(RR, 10, RegRecToStr, StrToRegRec, {RR::regNenhum, ""}, {RR::regMovimento, "00"},
                 {RR::regCancelado, "02"}, {RR::regIsento, "03"}, {RR::regImune, "04"}, {RR::regNaoIncidencia, "07"},
                 {RR::regEstimativa, "08"}, {RR::regSocLiberal, "09"}, {RR::regSimplesNacional, "11"},
                 {RR::regMEI, "12"});
  using FM = TFrmRec;
  CONFERE_TABELA(FM, 8, FrmRecToStr, StrToFrmRec, {FM::frmNenhum, ""}, {FM::frmNormal, "00"},
                 {FM::frmRetidoNaFonte, "01"}, {FM::frmSimplesNacional, "03"}, {FM::frmFixoAnual, "04"},
                 {FM::frmSemRecolhimento, "05"}, {FM::frmDevidoOutroMunicipio, "06"}, {FM::frmFixoMensal, "07"});
  using OP = TOperacao;
  // The operation letters run A to D and then jump to J.
  CONFERE_TABELA(OP, 5, OperacaoToStr, StrToOperacao, {OP::toSemDeducao, "A"}, {OP::toComDeducaoMateriais, "B"},
                 {OP::toImuneIsenta, "C"}, {OP::toDevolucaoSimplesRemessa, "D"}, {OP::toIntermediacao, "J"});
  using UN = TUnidade;
  CONFERE_TABELA(UN, 7, UnidadeToStr, StrToUnidade, {UN::tuHora, "1"}, {UN::tuQtde, "2"}, {UN::tuMetroQuadrado, "3"},
                 {UN::tuMetro, "4"}, {UN::tuUnidadeMigrada5, "5"}, {UN::tuMetroCubico, "6"}, {UN::tuQuilo, "7"});
  using TL = TTipoLancamento;
  CONFERE_TABELA(TL, 5, TipoLancamentoToStr, StrToTipoLancamento, {TL::tlDevidoNoMunicPrestador, "N"},
                 {TL::tlDevidoNoMunicTomador, "T"}, {TL::tlSimplesNacional, "P"}, {TL::tlIsentoImune, "R"},
                 {TL::tlCancelado, "C"});
  using LP = TLocalPrestacao;
  CONFERE_TABELA(LP, 2, LocalPrestacaoToStr, StrToLocalPrestacao, {LP::lpMunicipio, "1"}, {LP::lpForaMunicipio, "2"});
  using TC = TtpConsulta;
  CONFERE_TABELA(TC, 7, tpConsultaToStr, StrTotpConsulta, {TC::tcPorNumero, "1"}, {TC::tcPorFaixa, "2"},
                 {TC::tcPorPeriodo, "3"}, {TC::tcServicoPrestado, "4"}, {TC::tcServicoTomado, "5"},
                 {TC::tcPorCodigoVerificacao, "6"}, {TC::tcPorChave, "7"});
  ConfereValor<TtpPeriodo>({{TtpPeriodo::tpEmissao, "1"}, {TtpPeriodo::tpCompetencia, "2"}},
                           [](bool& ok, const std::string& s) { return StrTotpPeriodo(ok, s); });
  // The return kinds are read from the words "XML" and "PDF".
  ConfereValor<TtpRetorno>({{TtpRetorno::trXml, "XML"}, {TtpRetorno::trPDF, "PDF"}},
                           [](bool& ok, const std::string& s) { return StrTotpRetorno(ok, s); });
}

TEST(Conversao, CasosDeBorda) {
  bool ok = false;
  // A lower-case "c" still reads as contingency, so letter case is ignored.
  EXPECT_EQ(StrToTipoEmissao(ok, "c"), TTipoEmissao::teContigenciaNFSe);
  EXPECT_TRUE(ok);
  // The leading space is not trimmed, so the text fails and the first value comes back with ok
  // false.
  EXPECT_EQ(StrToTipoEmissao(ok, " C"), TTipoEmissao::teNormalNFSe);  // no trimming
  EXPECT_FALSE(ok);
  EXPECT_EQ(StrToRegRec(ok, ""), TRegRec::regNenhum);
  EXPECT_TRUE(ok);
  // An unknown version falls back to ve100 with ok false. This is the same ve100 the table tests
  // expect when no Versao key is given.
  EXPECT_EQ(TextoToVersaoNFSe(ok, "2.05"), TVersaoNFSe::ve100);
  EXPECT_FALSE(ok);
  // The word is matched without regard to letter case.
  EXPECT_EQ(StrTotpRetorno(ok, "xml"), TtpRetorno::trXml);
  EXPECT_TRUE(ok);
}

TEST(Conversao, NaturezaDaOperacaoUsaONumeroDoNome) {
  // Every noN has the text of N; noNenhum has none.
  const struct {
    TnfseNaturezaOperacao valor;
    const char* texto;
  } amostra[] = {{TnfseNaturezaOperacao::no0, "0"},     {TnfseNaturezaOperacao::no15, "15"},
                 {TnfseNaturezaOperacao::no17, "17"},   {TnfseNaturezaOperacao::no72, "72"},
                 {TnfseNaturezaOperacao::no91, "91"},   {TnfseNaturezaOperacao::no119, "119"},
                 {TnfseNaturezaOperacao::no551, "551"}, {TnfseNaturezaOperacao::no991, "991"}};
  for (const auto& a : amostra) {
    EXPECT_EQ(NaturezaOperacaoToStr(a.valor), a.texto);
    bool ok = false;
    EXPECT_EQ(StrToNaturezaOperacao(ok, a.texto), a.valor);
    EXPECT_TRUE(ok);
  }
  EXPECT_EQ(NaturezaOperacaoToStr(TnfseNaturezaOperacao::noNenhum), "");
  // Every value but the last has its own text, and each reads back.
  for (int i = 0; i < static_cast<int>(TnfseNaturezaOperacao::noNenhum); ++i) {
    // The loop stops below noNenhum and casts every integer in between. It therefore assumes that
    // the values run unbroken from 0 and that noNenhum is the last one.
    const auto valor = static_cast<TnfseNaturezaOperacao>(i);
    bool ok = false;
    EXPECT_EQ(StrToNaturezaOperacao(ok, NaturezaOperacaoToStr(valor)), valor);
    EXPECT_TRUE(ok);
  }
  bool ok = true;
  // no0 is also the real value for "0", so only ok tells a failed read from a genuine "0".
  EXPECT_EQ(StrToNaturezaOperacao(ok, "16"), TnfseNaturezaOperacao::no0);  // no value for 16
  EXPECT_FALSE(ok);
  EXPECT_EQ(StrToNaturezaOperacao(ok, ""), TnfseNaturezaOperacao::no0);
  EXPECT_FALSE(ok);
}

// Names are matched without regard to letter case, and empty or unknown names give proNenhum. The
// closing loop drops the first three characters of each kNomesProvedores entry and expects the
// value at the same index, so that array must follow the enum's order.
TEST(Conversao, NomeToProvedor) {
  EXPECT_EQ(NomeToProvedor("betha"), TnfseProvedor::proBetha);
  EXPECT_EQ(NomeToProvedor("ISSNET"), TnfseProvedor::proISSNet);
  EXPECT_EQ(NomeToProvedor("PadraoNacional"), TnfseProvedor::proPadraoNacional);
  EXPECT_EQ(NomeToProvedor("XTRTecnologia"), TnfseProvedor::proXTRTecnologia);
  EXPECT_EQ(NomeToProvedor(""), TnfseProvedor::proNenhum);
  EXPECT_EQ(NomeToProvedor("NaoExiste"), TnfseProvedor::proNenhum);
  EXPECT_EQ(NomeToProvedor("proBetha"), TnfseProvedor::proNenhum);  // the name comes without "pro"
  // Every value's name finds the value.
  for (int i = 0; i < kQuantidadeProvedores; ++i)
    EXPECT_EQ(NomeToProvedor(kNomesProvedores[static_cast<std::size_t>(i)].substr(3)), static_cast<TnfseProvedor>(i));
}

TEST(Conversao, ExtrairTagXmlConteudoEElemento) {
  const std::string xml = "<raiz><a>1</a><b id=\"x\" tipo='2'>v</b><c/></raiz>";
  // With the third argument false, only the element's content is returned.
  EXPECT_EQ(ExtrairTagXml(xml, "b", false, true), "v");
  // With true, the whole element is returned, attributes in either quote style included.
  EXPECT_EQ(ExtrairTagXml(xml, "b", true, true), "<b id=\"x\" tipo='2'>v</b>");
  // The content of an outer element is its inner XML, kept as text.
  EXPECT_EQ(ExtrairTagXml(xml, "raiz", false, true), "<a>1</a><b id=\"x\" tipo='2'>v</b><c/>");
  EXPECT_EQ(ExtrairTagXml(xml, "c", false, true), "");
  // A self-closing element has empty content but is still returned whole.
  EXPECT_EQ(ExtrairTagXml(xml, "c", true, true), "<c/>");
  EXPECT_EQ(ExtrairTagXml(xml, "d", false, true), "");
  EXPECT_EQ(ExtrairTagXml(xml, "d", true, true), "");
  // An opening tag with no closing tag gives nothing.
  EXPECT_EQ(ExtrairTagXml("<b>sem fim", "b", false, true), "");
  EXPECT_EQ(ExtrairTagXml("", "b", false, true), "");
}

TEST(Conversao, ExtrairTagXmlSoONomeInteiro) {
  // A longer tag that begins with the name is another element.
  const std::string xml = "<Lote><NumeroLote>55</NumeroLote><Numero>123</Numero></Lote>";
  // "<NumeroLote>" is skipped because the name must end where the tag name ends.
  EXPECT_EQ(ExtrairTagXml(xml, "Numero", false, true), "123");
  EXPECT_EQ(ExtrairTagXml(xml, "Numero", true, true), "<Numero>123</Numero>");
  EXPECT_EQ(ExtrairTagXml(xml, "NumeroLote", false, true), "55");
  EXPECT_EQ(ExtrairTagXml("<NumeroLote>55</NumeroLote>", "Numero", false, true), "");
  // Whitespace, including a newline, after the name still ends the tag name.
  EXPECT_EQ(ExtrairTagXml("<Numero\n  versao=\"1\">7</Numero>", "Numero", false, true), "7");
  // The closing tag searched is the element's own, after its opening tag.
  EXPECT_EQ(ExtrairTagXml("<x></b><b>v</b></x>", "b", false, true), "v");
}

TEST(Conversao, ExtrairTagXmlComPrefixo) {
  const std::string xml = "<ns2:raiz xmlns:ns2=\"urn:x\"><ns2:b a=\"1\">v</ns2:b></ns2:raiz>";
  // With the last argument true, a prefixed element such as "ns2:b" matches the bare name.
  EXPECT_EQ(ExtrairTagXml(xml, "b", false, true), "v");
  EXPECT_EQ(ExtrairTagXml(xml, "b", true, true), "<ns2:b a=\"1\">v</ns2:b>");
  // With false, only the unprefixed name matches, so nothing is found.
  EXPECT_EQ(ExtrairTagXml(xml, "b", false, false), "");
  // The prefix is found from the element, not from a namespace declaration
  // that happens to end with the name.
  EXPECT_EQ(ExtrairTagXml("<r xmlns:b=\"urn:b\"><p:b>w</p:b></r>", "b", false, true), "w");
  // The prefixed element is matched without regard to letter case.
  EXPECT_EQ(ExtrairTagXml("<NS2:B>v</ns2:b>", "B", false, true), "v");
  EXPECT_EQ(ExtrairTagXml(":b>", "b", false, true), "");  // ":" + name at the start gives nothing
}

TEST(Conversao, GerarNomeLongoNFSe) {
  // March 2024 is written as "2403", the year's last two digits followed by the month.
  const platform::TDateTime marco2024 = platform::EncodeDate(2024, 3, 15);
  // The first argument is padded to two digits and the fourth to fifteen; the document text goes
  // in as given. 2 + 4 + 14 + 2 + 15 = 37 characters.
  const std::string nome = GerarNomeLongoNFSe(35, marco2024, "12345678000195", 123, 56);
  EXPECT_EQ(nome,
            "35"
            "2403"
            "12345678000195"
            "56"
            "000000000000123");
  EXPECT_EQ(nome.size(), 37u);
  // 5 becomes "05" and 1 becomes "01", while the document "1" is not padded. In the last check the
  // document is empty, so substr(8) skips 2 + 4 + 2 characters and leaves the number field, where
  // the 19-digit number is cut to its leftmost 15.
  EXPECT_EQ(GerarNomeLongoNFSe(5, marco2024, "1", 1, 1),
            "05"
            "2403"
            "1"
            "01"
            "000000000000001");
  // A number longer than its width keeps its leftmost characters.
  EXPECT_EQ(GerarNomeLongoNFSe(35, marco2024, "", 1234567890123456789, 56).substr(8), "123456789012345");
}

}  // namespace
}  // namespace nfse
