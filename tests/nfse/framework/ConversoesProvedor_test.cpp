/*
 * Checks the TConversoesProvedorNFSe tables that turn each NFS-e enum into its provider text and
 * back. TabelasPadrao runs every table through ConfereTabela in both directions on one shared
 * default instance. CasosDeBorda pins what a reading returns for text that is unknown, empty or in
 * another letter case, and what it leaves in the ok flag. Descricoes checks the "code - name"
 * descriptions, including values that have none. The last test shows a subclass replacing one
 * reading while writing and the other texts still come from the base.
 */
#include "nfse/framework/ConversoesProvedor.h"

#include <gtest/gtest.h>

#include <string>

#include "TabelaCodigos.h"

namespace nfse {
namespace {

using teste::ConfereTabela;
using teste::ConfereTexto;
using teste::ConfereValor;
using teste::Linha;

// One const default instance serves every test, so each conversion it exposes is callable as a
// const method.
const TConversoesProvedorNFSe kBase;

// The macro pastes the two method names into lambdas around kBase, so each table needs only its
// enum, a number, the method names and its rows of value and text.
#define TABELA(E, quantidade, paraTexto, paraValor, ...)                                      \
  ConfereTabela<E>(                                                                           \
      std::vector<Linha<E>>{__VA_ARGS__}, quantidade, [](E v) { return kBase.paraTexto(v); }, \
      [](bool& ok, const std::string& s) { return kBase.paraValor(ok, s); })

// Each row pairs an enum value with its text, and the same rows serve both writing and reading.
TEST(ConversoesProvedor, TabelasPadrao) {
  using SL = TSituacaoLoteRps;
  // The number is passed apart from the rows and does not count them: 8 here with four rows
  // listed.
  TABELA(SL, 8, SituacaoLoteRpsToStr, StrToSituacaoLoteRps, {SL::sLoteNaoRecibo, "1"}, {SL::sLoteNaoProcessado, "2"},
         {SL::sLoteProcessadoErro, "3"}, {SL::sLoteProcessadoSucesso, "4"});
  using SO = TnfseSimNaoOpc;
  // snoNenhum has a row of its own with the empty text.
  TABELA(SO, 3, SimNaoOpcToStr, StrToSimNaoOpc, {SO::snoSim, "1"}, {SO::snoNao, "2"}, {SO::snoNenhum, ""});
  using RE = TnfseRegimeEspecialTributacao;
  // Codes 10 to 14 are two-digit strings. retFixo has no row here, and its description is empty as
  // well (see Descricoes).
  TABELA(RE, 24, RegimeEspecialTributacaoToStr, StrToRegimeEspecialTributacao, {RE::retNenhum, ""},
         {RE::retMicroempresaMunicipal, "1"}, {RE::retEstimativa, "2"}, {RE::retSociedadeProfissionais, "3"},
         {RE::retCooperativa, "4"}, {RE::retMicroempresarioIndividual, "5"}, {RE::retMicroempresarioEmpresaPP, "6"},
         {RE::retLucroReal, "7"}, {RE::retLucroPresumido, "8"}, {RE::retSimplesNacional, "9"}, {RE::retImune, "10"},
         {RE::retEmpresaIndividualRELI, "11"}, {RE::retEmpresaPP, "12"}, {RE::retMicroEmpresario, "13"},
         {RE::retOutros, "14"});
  using ST = TnfseSituacaoTributaria;
  TABELA(ST, 6, SituacaoTributariaToStr, StrToSituacaoTributaria, {ST::stRetencao, "1"}, {ST::stNormal, "2"},
         {ST::stSubstituicao, "3"}, {ST::stNenhum, ""});
  using RR = TnfseResponsavelRetencao;
  // rtPrestador and rtNenhum both write the empty text; reading "" gives rtNenhum (see
  // CasosDeBorda), not rtPrestador.
  TABELA(RR, 4, ResponsavelRetencaoToStr, StrToResponsavelRetencao, {RR::rtTomador, "1"}, {RR::rtPrestador, ""},
         {RR::rtIntermediario, "2"}, {RR::rtNenhum, ""});
  using TP = TTipoPessoa;
  TABELA(TP, 5, TipoPessoaToStr, StrToTipoPessoa, {TP::tpPFNaoIdentificada, "1"}, {TP::tpPF, "2"},
         {TP::tpPJdoMunicipio, "3"}, {TP::tpPJforaMunicipio, "4"}, {TP::tpPJforaPais, "5"});
  using EX = TnfseExigibilidadeISS;
  TABELA(EX, 8, ExigibilidadeISSToStr, StrToExigibilidadeISS, {EX::exiExigivel, "1"}, {EX::exiNaoIncidencia, "2"},
         {EX::exiIsencao, "3"}, {EX::exiExportacao, "4"}, {EX::exiImunidade, "5"},
         {EX::exiSuspensaDecisaoJudicial, "6"}, {EX::exiSuspensaProcessoAdministrativo, "7"}, {EX::exiISSFixo, "8"});
  using TR = TTipoRPS;
  // trNone writes "0" rather than the empty text.
  TABELA(TR, 4, TipoRPSToStr, StrToTipoRPS, {TR::trRPS, "1"}, {TR::trNFConjugada, "2"}, {TR::trCupom, "3"},
         {TR::trNone, "0"});
  using STr = TSituacaoTrib;
  // Codes are two lowercase letters.
  TABELA(STr, 7, SituacaoTribToStr, StrToSituacaoTrib, {STr::tsTributadaNoPrestador, "tp"},
         {STr::tsTibutadaNoTomador, "tt"}, {STr::tsIsenta, "is"}, {STr::tsImune, "im"}, {STr::tsNaoTributada, "nt"});
  using TT = TTributacao;
  // The letters are not in alphabetical order. An unknown letter reads as this table's first row,
  // ttIsentaISS.
  TABELA(TT, 9, TributacaoToStr, StrToTributacao, {TT::ttIsentaISS, "C"}, {TT::ttNaoIncidencianoMunic, "E"},
         {TT::ttImune, "F"}, {TT::ttExigibilidadeSusp, "K"}, {TT::ttNaoTributavel, "N"}, {TT::ttTributavel, "T"},
         {TT::ttTributavelFixo, "G"}, {TT::ttTributavelSN, "H"}, {TT::ttMEI, "M"});
  using TD = TTipoDeducao;
  // Here the number is 9 with seven rows listed.
  TABELA(TD, 9, TipoDeducaoToStr, StrToTipoDeducao, {TD::tdNenhum, "1"}, {TD::tdMateriais, "2"},
         {TD::tdPercentual, "3"}, {TD::tdValor, "4"}, {TD::tdPercMateriais, "5"}, {TD::tdVeiculacao, "6"},
         {TD::tdIntermediacao, "7"});
  using DP = TDeducaoPor;
  // Texts are whole words, and reading them ignores letter case (see "percentual" in
  // CasosDeBorda).
  TABELA(DP, 3, DeducaoPorToStr, StrToDeducaoPor, {DP::dpNenhum, ""}, {DP::dpPercentual, "Percentual"},
         {DP::dpValor, "Valor"});
  using TTR = TTipoTributacaoRPS;
  TABELA(TTR, 11, TipoTributacaoRPSToStr, StrToTipoTributacaoRPS, {TTR::ttTribnoMun, "T"}, {TTR::ttTribforaMun, "F"},
         {TTR::ttTribnoMunIsento, "A"}, {TTR::ttTribforaMunIsento, "B"}, {TTR::ttTribnoMunImune, "M"},
         {TTR::ttTribforaMunImune, "N"}, {TTR::ttTribnoMunSuspensa, "X"}, {TTR::ttTribforaMunSuspensa, "V"},
         {TTR::ttExpServicos, "P"});
  using CP = TnfseCondicaoPagamento;
  TABELA(CP, 8, CondicaoPagToStr, StrToCondicaoPag, {CP::cpAVista, "1"}, {CP::cpNaApresentacao, "2"},
         {CP::cpAPrazo, "3"}, {CP::cpCartaoDebito, "4"}, {CP::cpCartaoCredito, "5"});
  using SR = TStatusRPS;
  TABELA(SR, 2, StatusRPSToStr, StrToStatusRPS, {SR::srNormal, "1"}, {SR::srCancelado, "2"});

  // Yes/no: writing has two rows, reading a third that takes the empty text as no.
  using SN = TnfseSimNao;
  ConfereTexto<SN>({{SN::snSim, "1"}, {SN::snNao, "2"}}, 2, [](SN v) { return kBase.SimNaoToStr(v); });
  // The third row makes "" read as snNao, so empty text does not fall back to the first row,
  // snSim.
  ConfereValor<SN>({{SN::snSim, "1"}, {SN::snNao, "2"}, {SN::snNao, ""}},
                   [](bool& ok, const std::string& s) { return kBase.StrToSimNao(ok, s); });
}

// An unknown text reads as the table's first row and sets ok to false; every call writes ok, so it
// never carries over from an earlier call.
TEST(ConversoesProvedor, CasosDeBorda) {
  bool ok = false;
  // "S" is in no default row, so the result is snSim, the first row, with ok false.
  EXPECT_EQ(kBase.StrToSimNao(ok, "S"), TnfseSimNao::snSim);
  EXPECT_FALSE(ok);
  // The same flag turns true again here, so a call sets ok whether it matches or not.
  EXPECT_EQ(kBase.StrToResponsavelRetencao(ok, ""), TnfseResponsavelRetencao::rtNenhum);
  EXPECT_TRUE(ok);
  EXPECT_EQ(kBase.ResponsavelRetencaoToStr(TnfseResponsavelRetencao::rtPrestador), "");
  // The description still carries code 3 even though the written text is empty.
  EXPECT_EQ(kBase.ResponsavelRetencaoDescricao(TnfseResponsavelRetencao::rtPrestador), "3 - Prestador");
  EXPECT_EQ(kBase.StrToTipoDeducao(ok, "1"), TTipoDeducao::tdNenhum);
  // tdNenhum is the first row ("1"), so "9" falls back to it.
  EXPECT_EQ(kBase.StrToTipoDeducao(ok, "9"), TTipoDeducao::tdNenhum);  // the first row, not the first value
  EXPECT_FALSE(ok);
  // ok is not checked after this call; "zz" gives cpAVista, the first row.
  EXPECT_EQ(kBase.StrToCondicaoPag(ok, "zz"), TnfseCondicaoPagamento::cpAVista);
  EXPECT_EQ(kBase.StrToDeducaoPor(ok, "percentual"), TDeducaoPor::dpPercentual);
  EXPECT_TRUE(ok);
  // "t" matches the row "T", so letter case does not matter here either.
  EXPECT_EQ(kBase.StrToTributacao(ok, "t"), TTributacao::ttTributavel);
  EXPECT_EQ(kBase.StrToTributacao(ok, "Z"), TTributacao::ttIsentaISS);
  EXPECT_FALSE(ok);
  // Empty text is a real row of this table, so ok is true.
  EXPECT_EQ(kBase.StrToRegimeEspecialTributacao(ok, ""), TnfseRegimeEspecialTributacao::retNenhum);
  EXPECT_TRUE(ok);
}

// Descriptions take the form "code - name"; values with no description give the empty string.
TEST(ConversoesProvedor, Descricoes) {
  EXPECT_EQ(kBase.SituacaoLoteRpsToDescr(TSituacaoLoteRps::sLoteProcessadoErro), "Lote Processado com Erro");
  // sLoteImportado has no row in the status table checked above and has no description.
  EXPECT_EQ(kBase.SituacaoLoteRpsToDescr(TSituacaoLoteRps::sLoteImportado), "");
  EXPECT_EQ(kBase.SimNaoDescricao(TnfseSimNao::snSim), "Sim");
  EXPECT_EQ(kBase.SimNaoDescricao(TnfseSimNao::snNao), "Não");
  EXPECT_EQ(kBase.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retMicroempresarioIndividual),
            "5 - Microempresário Individual (MEI)");
  EXPECT_EQ(kBase.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retOutros),
            "14 - Outros/Sem Vinculo");
  EXPECT_EQ(kBase.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retFixo), "");
  EXPECT_EQ(kBase.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retNenhum), "");
  EXPECT_EQ(kBase.SituacaoTributariaDescricao(TnfseSituacaoTributaria::stNormal), "2 - Nao");
  EXPECT_EQ(kBase.SituacaoTributariaDescricao(TnfseSituacaoTributaria::stNenhum), "");
  EXPECT_EQ(kBase.ExigibilidadeISSDescricao(TnfseExigibilidadeISS::exiISSFixo), "8 - ISS Fixo");
  EXPECT_EQ(kBase.TributacaoDescricao(TTributacao::ttExigibilidadeSusp), "K - Exigibilidade Susp.Dec.J/Proc.A");
  EXPECT_EQ(kBase.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no0), "");
  EXPECT_EQ(kBase.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::noNenhum), "");
  EXPECT_EQ(kBase.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no1), "1 - Tributação no município");
  // The enum name and the printed code differ: no52 is described with code 9, and no114 with code
  // 104.
  EXPECT_EQ(kBase.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no52).substr(0, 4), "9 - ");
  EXPECT_EQ(kBase.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no114).substr(0, 6), "104 - ");
  // no104 gives no description at all, even though the code 104 is printed for no114.
  EXPECT_EQ(kBase.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no104), "");
  EXPECT_EQ(kBase.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no991),
            "991 - Nota Fiscal de Serviços Avulsa (ISS pago antecipadamente pelo prestador)");
  int comTexto = 0;
  // The loop casts every int from 0 up to noNenhum to the enum. Of those values, 62 have a
  // non-empty description.
  for (int i = 0; i <= static_cast<int>(TnfseNaturezaOperacao::noNenhum); ++i)
    if (!kBase.NaturezaOperacaoDescricao(static_cast<TnfseNaturezaOperacao>(i)).empty()) ++comTexto;
  EXPECT_EQ(comTexto, 62);
}

// A dialect overrides one value and hands the others to the defaults.
class TConversoesDialeto : public TConversoesProvedorNFSe {
 public:
  // "S" is tested before delegating, so it reads as snSim with ok true; every other text gets the
  // base behaviour, fallback included.
  TnfseSimNao StrToSimNao(bool& ok, std::string_view s) const override {
    if (s == "S") {
      ok = true;
      return TnfseSimNao::snSim;
    }
    return TConversoesProvedorNFSe::StrToSimNao(ok, s);
  }
};

TEST(ConversoesProvedor, DialetoSobrepoeUmValor) {
  const TConversoesDialeto dialeto;
  // The calls go through a base reference and still reach the override, so StrToSimNao dispatches
  // virtually.
  const TConversoesProvedorNFSe& conversoes = dialeto;
  bool ok = false;
  EXPECT_EQ(conversoes.StrToSimNao(ok, "S"), TnfseSimNao::snSim);
  EXPECT_TRUE(ok);
  // "2" is not "S", so it passes to the base table and reads as snNao.
  EXPECT_EQ(conversoes.StrToSimNao(ok, "2"), TnfseSimNao::snNao);
  EXPECT_TRUE(ok);
  // Only reading was overridden, so snSim still writes "1", not "S".
  EXPECT_EQ(conversoes.SimNaoToStr(TnfseSimNao::snSim), "1");
}

}  // namespace
}  // namespace nfse
