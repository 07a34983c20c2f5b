/*
 * Tests the converters between text codes and enumerations for the fiscal code tables, plus the
 * state and event tables, schema names and the per-model event-converter registry. Most checks go
 * through two helpers. EsperarLeitura runs one text-to-value read and checks both the value and
 * the found flag. VerificarTabela writes every value of a table, reads each code back, and checks
 * that an unknown text yields the given fallback with the flag false. Sequencia builds those
 * tables by pairing enumerators with codes by position, so each code list must follow the enum's
 * declaration order. The registry is reached through free functions, so its registrations are not
 * tied to any object.
 */
#include "dfe/core/pcnConversao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dfe/core/Exceptions.h"

using namespace dfe;

namespace {

// One read through a text-to-value converter: the value and the found flag.
template <typename DeTexto, typename E>
void EsperarLeitura(DeTexto deTexto, const std::string& texto, E esperado, bool okEsperado) {
  // The flag starts at the opposite of the expected result, so a converter that never writes it
  // fails the check.
  bool ok = !okEsperado;
  EXPECT_EQ(deTexto(ok, texto), esperado) << "\"" << texto << "\"";
  EXPECT_EQ(ok, okEsperado) << "\"" << texto << "\"";
}

// Checks a pair of converters against the published code table: every value
// writes its code and every code reads back as its value; a text outside the
// table reads as `falta` with ok false.
template <typename E, typename ParaTexto, typename DeTexto>
void VerificarTabela(const char* nome, ParaTexto paraTexto, DeTexto deTexto,
                     const std::vector<std::pair<E, std::string>>& linhas, E falta) {
  // The nested traces make any failure report both the table and the code involved.
  SCOPED_TRACE(nome);
  for (const auto& [valor, codigo] : linhas) {
    SCOPED_TRACE("código \"" + codigo + "\"");
    EXPECT_EQ(paraTexto(valor), codigo);
    EsperarLeitura(deTexto, codigo, valor, true);
  }
  // "X?" appears in none of the listed tables, so it exercises the miss path and its fallback
  // value.
  EsperarLeitura(deTexto, "X?", falta, false);
}

// Pairs the i-th code with the enumerator whose underlying value is i. This assumes the enum
// starts at 0, has no gaps and follows the order of the codes.
template <typename E>
std::vector<std::pair<E, std::string>> Sequencia(std::initializer_list<std::string> codigos) {
  std::vector<std::pair<E, std::string>> r;
  int i = 0;
  for (const auto& c : codigos) r.emplace_back(static_cast<E>(i++), c);
  return r;
}

}  // namespace

// Empty strings are real codes in several tables: OrigemMercadoria's last entry, CSOSN's first,
// and the first of TpIntegra and IndicadorEx. RegTribISSQN lists "0" last, for RTISSNenhum.
TEST(CodeTables, EveryConverterWritesAndReadsItsCodes) {
  VerificarTabela("TipoImpressao", TipoImpressaoToTexto, TextoToTipoImpressao,
                  Sequencia<TpcnTipoImpressao>({"0", "1", "2", "3", "4", "5"}), TpcnTipoImpressao::tiSemGeracao);
  VerificarTabela("TipoEmissao", TipoEmissaoToTexto, TextoToTipoEmissao,
                  Sequencia<TpcnTipoEmissao>({"1", "2", "3", "4", "5", "6", "7", "8", "9"}),
                  TpcnTipoEmissao::teNormal);
  VerificarTabela("TipoAmbiente", TipoAmbienteToTexto, TextoToTipoAmbiente,
                  Sequencia<TpcnTipoAmbiente>({"1", "2"}), TpcnTipoAmbiente::taProducao);
  VerificarTabela("ProcessoEmissao", ProcessoEmissaoToTexto, TextoToProcessoEmissao,
                  Sequencia<TpcnProcessoEmissao>({"0", "1", "2", "3"}),
                  TpcnProcessoEmissao::peAplicativoContribuinte);
  VerificarTabela("OrigemMercadoria", OrigemMercadoriaToTexto, TextoToOrigemMercadoria,
                  Sequencia<TpcnOrigemMercadoria>({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""}),
                  TpcnOrigemMercadoria::oeNacional);
  VerificarTabela("CSOSN", CSOSNIcmsToTexto, TextoToCSOSNIcms,
                  Sequencia<TpcnCSOSNIcms>({"", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"}),
                  TpcnCSOSNIcms::csosnVazio);
  // PIS and COFINS use the same 33 codes in the same order, so one list serves both tables.
  const std::initializer_list<std::string> cst = {"01", "02", "03", "04", "05", "06", "07", "08", "09",
                                                  "49", "50", "51", "52", "53", "54", "55", "56", "60",
                                                  "61", "62", "63", "64", "65", "66", "67", "70", "71",
                                                  "72", "73", "74", "75", "98", "99"};
  VerificarTabela("CSTPis", CSTPisToTexto, TextoToCSTPis, Sequencia<TpcnCstPis>(cst), TpcnCstPis::pis01);
  VerificarTabela("CSTCofins", CSTCofinsToTexto, TextoToCSTCofins, Sequencia<TpcnCstCofins>(cst),
                  TpcnCstCofins::cof01);
  // Spot checks that the last PIS enumerator and the tenth COFINS one map as the position-based
  // sequence implies.
  EXPECT_EQ(CSTPisToTexto(TpcnCstPis::pis99), "99");
  EXPECT_EQ(CSTCofinsToTexto(TpcnCstCofins::cof49), "49");
  VerificarTabela("TipoRodado", TipoRodadoToTexto, TextoToTipoRodado,
                  Sequencia<TpcteTipoRodado>({"00", "01", "02", "03", "04", "05", "06"}),
                  TpcteTipoRodado::trNaoAplicavel);
  VerificarTabela("TipoCarroceria", TipoCarroceriaToTexto, TextoToTipoCarroceria,
                  Sequencia<TpcteTipoCarroceria>({"00", "01", "02", "03", "04", "05"}),
                  TpcteTipoCarroceria::tcNaoAplicavel);
  VerificarTabela("RegTribISSQN", RegTribISSQNToTexto, TextoToRegTribISSQN,
                  Sequencia<TpcnRegTribISSQN>({"1", "2", "3", "4", "5", "6", "0"}), TpcnRegTribISSQN::RTISSNenhum);
  VerificarTabela("UnidTransp", UnidTranspToTexto, TextoToUnidTransp,
                  Sequencia<TpcnUnidTransp>({"1", "2", "3", "4", "5", "6", "7"}), TpcnUnidTransp::utRodoTracao);
  VerificarTabela("UnidCarga", UnidCargaToTexto, TextoToUnidCarga, Sequencia<TpcnUnidCarga>({"1", "2", "3", "4"}),
                  TpcnUnidCarga::ucContainer);
  VerificarTabela("IndIEDest", IndIEDestToTexto, TextoToIndIEDest, Sequencia<TpcnindIEDest>({"1", "2", "9"}),
                  TpcnindIEDest::inContribuinte);
  VerificarTabela("IndIncentivo", IndIncentivoToTexto, TextoToIndIncentivo, Sequencia<TpcnindIncentivo>({"1", "2"}),
                  TpcnindIncentivo::iiSim);
  VerificarTabela("TipoProprietario", TipoProprietarioToTexto, TextoToTipoProprietario,
                  Sequencia<TpcteProp>({"0", "1", "2"}), TpcteProp::tpTACAgregado);
  VerificarTabela("UnidMed", UnidMedToTexto, TextoToUnidMed,
                  Sequencia<TUnidMed>({"00", "01", "02", "03", "04", "05"}), TUnidMed::uM3);
  VerificarTabela("Modal", ModalToTexto, TextoToModal, Sequencia<TpcteModal>({"01", "02", "03", "04", "05", "06"}),
                  TpcteModal::mdRodoviario);
  VerificarTabela("TipoNavegacao", TipoNavegacaoToTexto, TextoToTipoNavegacao, Sequencia<TTipoNavegacao>({"0", "1"}),
                  TTipoNavegacao::tnInterior);
  VerificarTabela("TpIntegra", TpIntegraToTexto, TextoToTpIntegra, Sequencia<TtpIntegra>({"", "1", "2"}),
                  TtpIntegra::tiNaoInformado);
  VerificarTabela("Indicador", IndicadorToTexto, TextoToIndicador, Sequencia<TIndicador>({"1", "0"}),
                  TIndicador::tiSim);
  VerificarTabela("IndicadorEx", IndicadorExToTexto, TextoToIndicadorEx, Sequencia<TIndicadorEx>({"", "1", "0"}),
                  TIndicadorEx::tieNenhum);
  VerificarTabela("TipoNFe", TipoNFeToTexto, TextoToTipoNFe, Sequencia<TpcnTipoNFe>({"0", "1"}),
                  TpcnTipoNFe::tnEntrada);
}

// Situation has only a text-to-value converter. An unknown code returns snAutorizado, but with the
// flag false.
TEST(CodeTables, SituationIsReadOnly) {
  EsperarLeitura(TextoToSituacaoDFe, "1", TSituacaoDFe::snAutorizado, true);
  EsperarLeitura(TextoToSituacaoDFe, "2", TSituacaoDFe::snDenegado, true);
  EsperarLeitura(TextoToSituacaoDFe, "3", TSituacaoDFe::snCancelado, true);
  EsperarLeitura(TextoToSituacaoDFe, "4", TSituacaoDFe::snEncerrado, true);
  EsperarLeitura(TextoToSituacaoDFe, "5", TSituacaoDFe::snAutorizado, false);
}

// Numeric codes must match exactly, so neither "3" nor " 1" is found and both fall back to
// taProducao with the flag false.
TEST(CodeTables, TextIsComparedAsGivenWithoutCaseOrTrimming) {
  EsperarLeitura(TextoToTipoAmbiente, "2", TpcnTipoAmbiente::taHomologacao, true);
  EsperarLeitura(TextoToTipoAmbiente, "3", TpcnTipoAmbiente::taProducao, false);
  EsperarLeitura(TextoToTipoAmbiente, " 1", TpcnTipoAmbiente::taProducao, false);
  // Letter case does not matter.
  EsperarLeitura(TextoToCSTIcms, "sn", TpcnCSTIcms::cstICMSSN, true);
  // Mixed case "90PART" still reaches cstPart90.
  EsperarLeitura(TextoToCSTIcms, "90PART", TpcnCSTIcms::cstPart90, true);
  // An empty code is a code like any other where the table has one.
  EsperarLeitura(TextoToOrigemMercadoria, "", TpcnOrigemMercadoria::oeVazio, true);
  // A leading zero makes a different code: "0101" is not "101", so the miss returns csosnVazio.
  EsperarLeitura(TextoToCSOSNIcms, "0101", TpcnCSOSNIcms::csosnVazio, false);
}

// Case folding covers accented capitals (Ç with ç, Ã with ã, É with é). It does not drop accents
// or trailing blanks, so "acao" differs from "ação" and "a " from "a".
TEST(CodeTables, CaseInsensitiveComparisonCoversAccentedLetters) {
  EXPECT_TRUE(MesmoTextoSemCaixa("AÇÃO", "ação"));
  EXPECT_TRUE(MesmoTextoSemCaixa("Émile", "éMILE"));
  EXPECT_FALSE(MesmoTextoSemCaixa("acao", "ação"));
  EXPECT_FALSE(MesmoTextoSemCaixa("a ", "a"));
}

// CST ICMS cannot round-trip through one table. Writing maps several values to one code (cst90,
// cstICMSOutraUF and cstPart90 all give "90") and some to an empty code. Reading therefore tells
// the special values apart by distinct codes.
TEST(CodeTables, IcmsSituationUsesOneTablePerDirection) {
  using CI = TpcnCSTIcms;
  // Writing: several values share a code.
  const std::vector<std::pair<CI, std::string>> escrita = {
      {CI::cstVazio, ""},     {CI::cst00, "00"},   {CI::cst10, "10"},  {CI::cst20, "20"},    {CI::cst30, "30"},
      {CI::cst40, "40"},      {CI::cst41, "41"},   {CI::cst45, "45"},  {CI::cst50, "50"},    {CI::cst51, "51"},
      {CI::cst60, "60"},      {CI::cst70, "70"},   {CI::cst80, "80"},  {CI::cst81, "81"},    {CI::cst90, "90"},
      {CI::cstICMSOutraUF, "90"}, {CI::cstICMSSN, "SN"}, {CI::cstPart10, "10"}, {CI::cstPart90, "90"},
      {CI::cstRep41, "41"},   {CI::cstRep60, "60"}, {CI::cst02, "02"}, {CI::cst15, "15"},    {CI::cst53, "53"},
      {CI::cst61, "61"},      {CI::cst01, ""},     {CI::cst12, ""},    {CI::cst13, ""},      {CI::cst14, ""},
      {CI::cst21, ""},        {CI::cst72, ""},     {CI::cst73, ""},    {CI::cst74, ""}};
  // The cast in the message identifies a failing value by its number.
  for (const auto& [valor, codigo] : escrita) EXPECT_EQ(CSTIcmsToTexto(valor), codigo) << static_cast<int>(valor);

  // Reading: the suffixed codes tell the special values apart; "90" is always cst90.
  const std::vector<std::pair<std::string, CI>> leitura = {
      {"", CI::cstVazio},        {"00", CI::cst00},       {"90", CI::cst90},       {"91", CI::cstICMSOutraUF},
      {"SN", CI::cstICMSSN},     {"10part", CI::cstPart10}, {"90part", CI::cstPart90}, {"41rep", CI::cstRep41},
      {"60rep", CI::cstRep60},   {"02", CI::cst02},       {"15", CI::cst15},       {"53", CI::cst53},
      {"61", CI::cst61},         {"41", CI::cst41}};
  // Each reading row must return its value with the flag true. This includes "91" for
  // cstICMSOutraUF and the lower-case suffixed codes.
  for (const auto& [codigo, valor] : leitura) EsperarLeitura(TextoToCSTIcms, codigo, valor, true);
  // A text outside the table gives the table's first row, cstVazio (not cst00).
  EsperarLeitura(TextoToCSTIcms, "01", CI::cstVazio, false);
}

// Both a miss and the code "0" give RTISSNenhum, and only the flag tells them apart.
TEST(CodeTables, IssqnRegimeMissGivesNone) {
  EsperarLeitura(TextoToRegTribISSQN, "X", TpcnRegTribISSQN::RTISSNenhum, false);
  EsperarLeitura(TextoToRegTribISSQN, "0", TpcnRegTribISSQN::RTISSNenhum, true);
  EXPECT_EQ(RegTribISSQNToTexto(TpcnRegTribISSQN::RTISSNenhum), "0");
}

// 7 is cast into the enum without matching any row, and the writer returns an empty string.
TEST(CodeTables, ValueOutsideTableWritesEmptyText) {
  EXPECT_EQ(TipoAmbienteToTexto(static_cast<TpcnTipoAmbiente>(7)), "");
}

// CSOSNIcmsToGrupo maps each code to a group code: 103, 300 and 400 give "102", 203 gives "202",
// and the rest keep their own code.
TEST(CodeTables, CsosnGroup) {
  using CS = TpcnCSOSNIcms;
  const std::vector<std::pair<CS, std::string>> casos = {
      {CS::csosnVazio, ""},   {CS::csosn101, "101"}, {CS::csosn102, "102"}, {CS::csosn103, "102"},
      {CS::csosn201, "201"},  {CS::csosn202, "202"}, {CS::csosn203, "202"}, {CS::csosn300, "102"},
      {CS::csosn400, "102"},  {CS::csosn500, "500"}, {CS::csosn900, "900"}};
  for (const auto& [valor, grupo] : casos) EXPECT_EQ(CSOSNIcmsToGrupo(valor), grupo);
}

// The table order is fixed and checked by index. Lookups are exact: lower case, a leading blank or
// an unknown abbreviation give -1. A number with no state, such as 91 or 0, gives an empty
// abbreviation.
TEST(StateTable, AbbreviationsAndCodes) {
  const std::vector<std::pair<std::string, int>> estados = {
      {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53}, {"ES", 32}, {"GO", 52},
      {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22},
      {"RJ", 33}, {"RN", 24}, {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};
  ASSERT_EQ(TabelaUF().size(), estados.size());
  for (std::size_t i = 0; i < estados.size(); ++i) {
    EXPECT_EQ(TabelaUF()[i].Sigla, estados[i].first);
    EXPECT_EQ(UFToCodigoUF(estados[i].first), estados[i].second);
    EXPECT_EQ(CodigoUFToUF(estados[i].second), estados[i].first);
  }
  EXPECT_EQ(UFToCodigoUF("sp"), -1);
  EXPECT_EQ(UFToCodigoUF(" SP"), -1);
  EXPECT_EQ(UFToCodigoUF("EX"), -1);
  EXPECT_EQ(CodigoUFToUF(91), "");
  EXPECT_EQ(CodigoUFToUF(0), "");
}

// Spot checks codes and names, including two values sharing code 110112 and four values whose name
// is empty.
TEST(EventTable, CodesAndNames) {
  using EV = TpcnTpEvento;
  struct Caso {
    EV Valor;
    const char* Codigo;
    const char* Nome;
  };
  const Caso casos[] = {
      {EV::teNaoMapeado, "-99999", "NaoMapeado"},
      {EV::teCCe, "110110", "CCe"},
      {EV::teManifDestConfirmacao, "210200", "ManifDestConfirmacao"},
      {EV::teManifDestCiencia, "210210", "ManifDestCiencia"},
      {EV::teManifDestDesconhecimento, "210220", "ManifDestDesconhecimento"},
      {EV::teManifDestOperNaoRealizada, "210240", "ManifDestOperNaoRealizada"},
      {EV::tePrestDesacordo, "610110", "PrestDesacordo"},
      {EV::teCTeAutorizado, "000000", "CTeAutorizado"},
      {EV::teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
      {EV::teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"},
      {EV::teCancSubst, "110112", "CancelamentoPorSubstituicao"},
      {EV::teEncerramento, "110112", "Encerramento"},
      {EV::teComprEntrega, "110180", ""},
      {EV::teInclusaoDFe, "110115", ""},
      {EV::teAlteracaoPagtoServMDFe, "110118", ""},
      {EV::teCancInsucessoEntregaNFe, "110193", ""},
      {EV::teConcFinanceira, "110750", "ConcFinanceira"},
      {EV::teRegistroPassagemMDFe, "510630", "RegistroPassagemMDFe"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(TpEventoToCodigo(c.Valor), c.Codigo);
    EXPECT_EQ(TpEventoToNome(c.Valor), c.Nome);
  }
  // One row per value, 68 of them named, every code six characters (but the unmapped one).
  const auto tabela = TabelaTpEvento();
  // The count ties the table to the enum. Adding an enumerator without its row, or naming another
  // row, breaks this count or the 68 below.
  ASSERT_EQ(tabela.size(), 79u);
  int nomeados = 0;
  for (const auto& e : tabela) {
    if (!e.Nome.empty()) ++nomeados;
    if (e.Valor != EV::teNaoMapeado) {
      EXPECT_EQ(e.Codigo.size(), 6u) << e.Codigo;
    }
  }
  EXPECT_EQ(nomeados, 68);
}

// The schema text is cut at the first '_', prefixed with "sch" unless it already starts with
// lower-case "sch", and matched ignoring case. So "resNFe_v1.01.xsd" becomes schresNFe, and
// "schRESNFE" also finds schresNFe.
TEST(SchemaDFe, ReadFromSchemaAttribute) {
  const std::vector<std::pair<std::string, TSchemaDFe>> casos = {
      {"resNFe_v1.01.xsd", TSchemaDFe::schresNFe},
      {"procEventoNFe_v1.00.xsd", TSchemaDFe::schprocEventoNFe},
      {"procEventoCTe_v4.00.xsd", TSchemaDFe::schprocEventoCTe},
      {"procCTeOS_v4.00.xsd", TSchemaDFe::schprocCTeOS},
      {"resCTe", TSchemaDFe::schresCTe},
      {"schRESNFE", TSchemaDFe::schresNFe},
      {"procCTeSimp_v4.00.xsd", TSchemaDFe::schprocCTeSimp}};
  for (const auto& [texto, valor] : casos) EXPECT_EQ(TextoToSchemaDFe(texto), valor) << texto;
  // The name written back is the enumerator's own identifier.
  EXPECT_EQ(SchemaDFeToNome(TSchemaDFe::schprocGTVe), "schprocGTVe");

  // The "sch" test is case-sensitive: SCHresNFe becomes schSCHresNFe, unknown.
  EXPECT_THROW(TextoToSchemaDFe("SCHresNFe"), EVORuException);
  // The exception quotes the text after cutting and prefixing ("schabc"), not the input "abc_v1".
  try {
    TextoToSchemaDFe("abc_v1");
    FAIL() << "expected an exception";
  } catch (const EVORuException& e) {
    EXPECT_STREQ(e.what(), "\"schabc\" não é um valor TSchemaDFe válido.");
  }
}

namespace {

// Test converter that recognises only "1", as teCCe, and sets the flag to match.
TpcnTpEvento ConversorTesteA(bool& ok, std::string_view s) {
  ok = s == "1";
  return ok ? TpcnTpEvento::teCCe : TpcnTpEvento::teNaoMapeado;
}

// Accepts any text as teGTV. Had it replaced converter A, the reads below would return teGTV.
TpcnTpEvento ConversorTesteB(bool& ok, std::string_view) {
  ok = true;
  return TpcnTpEvento::teGTV;
}

}  // namespace

// Model names compare without case. The second registration therefore does not replace the first,
// and lookups with "MODTESTE" and "modTESTE" both reach converter A.
TEST(EventConverterRegistry, FirstRegistrationOfANameStays) {
  RegistrarConversorTpEvento(ConversorTesteA, "ModTeste");
  RegistrarConversorTpEvento(ConversorTesteB, "modteste");  // same name, ignored

  bool ok = false;
  EXPECT_EQ(TextoToTpEventoDFe(ok, "1", "MODTESTE"), TpcnTpEvento::teCCe);
  EXPECT_TRUE(ok);
  // The registered converter's own miss result and flag come back unchanged.
  EXPECT_EQ(TextoToTpEventoDFe(ok, "2", "modTESTE"), TpcnTpEvento::teNaoMapeado);
  EXPECT_FALSE(ok);

  // A model without a converter: teNaoMapeado, flag untouched.
  ok = true;
  EXPECT_EQ(TextoToTpEventoDFe(ok, "1", "SemConversor"), TpcnTpEvento::teNaoMapeado);
  EXPECT_TRUE(ok);
}
