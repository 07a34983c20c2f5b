/*
 * Checks the national standard's conversions between enum values and their text codes. Each
 * CONFERE_TABELA names an enum, its value count, its to-text and from-text functions and the
 * expected pairs, and hands them to the helpers of TabelaCodigos.h. ConfereTabela takes the same
 * pieces as callables, and ConfereValor checks the reading direction only. Lenient readers report
 * through a bool& ok flag and, in the cases shown, return a default value on unknown text. The
 * strict readers for indCompGov and modoPrestServ take no flag and raise EVORuException instead.
 */
#include "nfse/framework/ConversaoPadraoNacional.h"

#include <gtest/gtest.h>

#include <string>

#include "TabelaCodigos.h"
#include "platform/Errors.h"

namespace nfse {
namespace {

using teste::ConfereTabela;
using teste::ConfereValor;
using teste::Linha;

// Rows whose texts are the two-digit position of each value.
template <typename E>
std::vector<Linha<E>> PorPosicao(int quantidade) {
  std::vector<Linha<E>> linhas;
  for (int i = 0; i < quantidade; ++i)
    linhas.push_back(
        {static_cast<E>(i), std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10)});
  return linhas;
}

TEST(ConversaoPadraoNacional, TabelasDeIdaEVolta) {
  using EM = TtpEmit;
  // Each call gives the enum, how many values it has, the two conversions, then the {value, text}
  // pairs.
  CONFERE_TABELA(EM, 3, tpEmitToStr, StrTotpEmit, {EM::tePrestador, "1"}, {EM::teTomador, "2"},
                 {EM::teIntermediario, "3"});
  using OS = TOptanteSN;
  CONFERE_TABELA(OS, 3, OptanteSNToStr, StrToOptanteSN, {OS::osnNaoOptante, "1"}, {OS::osnOptanteMEI, "2"},
                 {OS::osnOptanteMEEPP, "3"});
  using RA = TRegimeApuracaoSN;
  CONFERE_TABELA(RA, 3, RegimeApuracaoSNToStr, StrToRegimeApuracaoSN, {RA::raFederaisMunicipalpeloSN, "1"},
                 {RA::raFederaisSN, "2"}, {RA::raFederaisMunicipalforaSN, "3"});
  using MO = TcMotivo;
  // The texts are zero-padded codes with a gap: the last value is "99", not "06".
  CONFERE_TABELA(MO, 6, cMotivoToStr, StrTocMotivo, {MO::cmDesenquadramento, "01"}, {MO::cmEnquadramento, "02"},
                 {MO::cmInclusao, "03"}, {MO::cmExclusao, "04"}, {MO::cmRejeicao, "05"}, {MO::cmOutros, "99"});
  using MP = TmdPrestacao;
  CONFERE_TABELA(MP, 5, mdPrestacaoToStr, StrTomdPrestacao, {MP::mpDesconhecido, "0"}, {MP::mpTransfronteirico, "1"},
                 {MP::mpConsumoBrasil, "2"}, {MP::mpPresencaComercialExterior, "3"},
                 {MP::mpMovimentoTempPessoasFisicas, "4"});
  using VP = TvincPrest;
  CONFERE_TABELA(VP, 7, vincPrestToStr, StrTovincPrest, {VP::vpSemVinculo, "0"}, {VP::vpControlada, "1"},
                 {VP::vpControladora, "2"}, {VP::vpColigada, "3"}, {VP::vpMatriz, "4"}, {VP::vpFilial, "5"},
                 {VP::vpOutro, "6"});
  // The lambdas adapt the conversions to the two shapes ConfereTabela takes: value to text, and
  // (ok, text) to value.
  ConfereTabela<TmecAFComexP>(
      PorPosicao<TmecAFComexP>(9), 9, [](TmecAFComexP v) { return mecAFComexPToStr(v); },
      [](bool& ok, const std::string& s) { return StrTomecAFComexP(ok, s); });
  ConfereTabela<TmecAFComexT>(
      PorPosicao<TmecAFComexT>(27), 27, [](TmecAFComexT v) { return mecAFComexTToStr(v); },
      [](bool& ok, const std::string& s) { return StrTomecAFComexT(ok, s); });
  ConfereTabela<TcategVeic>(
      PorPosicao<TcategVeic>(11), 11, [](TcategVeic v) { return categVeicToStr(v); },
      [](bool& ok, const std::string& s) { return StrTocategVeic(ok, s); });
  // Ten CST values give the texts "00" to "09".
  ConfereTabela<TCST>(
      PorPosicao<TCST>(10), 10, [](TCST v) { return CSTToStr(v); },
      [](bool& ok, const std::string& s) { return StrToCST(ok, s); });
  using MT = TMovTempBens;
  CONFERE_TABELA(MT, 4, MovTempBensToStr, StrToMovTempBens, {MT::mtDesconhecido, "0"}, {MT::mtNao, "1"},
                 {MT::mtVincDeclImport, "2"}, {MT::mtVincDeclExport, "3"});
  using CT = Tcateg;
  CONFERE_TABELA(CT, 5, categToStr, StrTocateg, {CT::cLocacao, "1"}, {CT::cSubLocacao, "2"}, {CT::cArrendamento, "3"},
                 {CT::cDireitoPassagem, "4"}, {CT::cPermissao, "5"});
  using OB = Tobjeto;
  CONFERE_TABELA(OB, 6, objetoToStr, StrToobjeto, {OB::oFerrovia, "1"}, {OB::oRodovia, "2"}, {OB::oPostes, "3"},
                 {OB::oCabos, "4"}, {OB::oDutos, "5"}, {OB::oCondutos, "6"});
  using RO = Trodagem;
  CONFERE_TABELA(RO, 2, rodagemToStr, StrTorodagem, {RO::trSimples, "1"}, {RO::trDupla, "2"});
  using DR = TtpDedRed;
  CONFERE_TABELA(DR, 9, tpDedRedToStr, StrTotpDedRed, {DR::drAlimentacao, "1"}, {DR::drMateriais, "2"},
                 {DR::drProducaoExt, "3"}, {DR::drReembolso, "4"}, {DR::drRepasseConsorciado, "5"},
                 {DR::drRepassePlanoSaude, "6"}, {DR::drServicos, "7"}, {DR::drSubEmpreitada, "8"},
                 {DR::drOutrasDeducoes, "99"});
  using TI = TtribISSQN;
  CONFERE_TABELA(TI, 4, tribISSQNToStr, StrTotribISSQN, {TI::tiOperacaoTributavel, "1"}, {TI::tiImunidade, "2"},
                 {TI::tiExportacao, "3"}, {TI::tiNaoIncidencia, "4"});
  using IM = TtpImunidade;
  // timNenhum is written as empty text, and the coded values start at "0".
  CONFERE_TABELA(IM, 7, tpImunidadeToStr, StrTotpImunidade, {IM::timNenhum, ""}, {IM::timImunidade, "0"},
                 {IM::timPatrimonio, "1"}, {IM::timTemplos, "2"}, {IM::timPatrimonioPartidos, "3"},
                 {IM::timLivros, "4"}, {IM::timFonogramas, "5"});
  using RI = TtpRetISSQN;
  CONFERE_TABELA(RI, 3, tpRetISSQNToStr, StrTotpRetISSQN, {RI::trNaoRetido, "1"}, {RI::trRetidoPeloTomador, "2"},
                 {RI::trRetidoPeloIntermediario, "3"});
  using BM = TtpBM;
  CONFERE_TABELA(BM, 3, tpBMToStr, StrTotpBM, {BM::tbAliquota, "1"}, {BM::tbReducaoBC, "2"}, {BM::tbIsencao, "3"});
  using SU = TtpSusp;
  // An empty text stands for tsNenhum, alongside the two coded suspensions.
  CONFERE_TABELA(SU, 3, tpSuspToStr, StrTotpSusp, {SU::tsNenhum, ""}, {SU::tsDecisaoJudicial, "1"},
                 {SU::tsProcessoAdm, "2"});
  using RP = TtpRetPisCofins;
  // trpcNenhum, written as empty text, is listed last here.
  CONFERE_TABELA(RP, 3, tpRetPisCofinsToStr, StrTotpRetPisCofins, {RP::trpcRetido, "1"}, {RP::trpcNaoRetido, "2"},
                 {RP::trpcNenhum, ""});
  using IT = TindTotTrib;
  CONFERE_TABELA(IT, 2, indTotTribToStr, StrToindTotTrib, {IT::indNao, "0"}, {IT::indSim, "1"});
  using NN = TNaoNIF;
  CONFERE_TABELA(NN, 3, NaoNIFToStr, StrToNaoNIF, {NN::tnnNaoInformado, "0"}, {NN::tnnDispensado, "1"},
                 {NN::tnnNaoExigencia, "2"});
  // ConfereValor is given no to-text function, so only the reading of each text is checked.
  ConfereValor<TambGer>({{TambGer::agPrefeitura, "1"}, {TambGer::agSistemaNacional, "2"}},
                        [](bool& ok, const std::string& s) { return StrToambGer(ok, s); });
  ConfereValor<TtpEmis>({{TtpEmis::tePadraoNacional, "1"}, {TtpEmis::teProprio, "2"}},
                        [](bool& ok, const std::string& s) { return StrTotpEmis(ok, s); });
  ConfereValor<TprocEmi>({{TprocEmi::peWebService, "1"}, {TprocEmi::peWebFisco, "2"}, {TprocEmi::peAppFisco, "3"}},
                         [](bool& ok, const std::string& s) { return StrToprocEmi(ok, s); });
}

TEST(ConversaoPadraoNacional, Eventos) {
  using EV = TtpEvento;
  // Each event code is "e" followed by six digits.
  CONFERE_TABELA(EV, 17, tpEventoToStr, StrTotpEvento, {EV::teCancelamento, "e101101"},
                 {EV::teCancelamentoSubstituicao, "e105102"}, {EV::teAnaliseParaCancelamento, "e101103"},
                 {EV::teCancelamentoDeferido, "e105104"}, {EV::teCancelamentoIndeferido, "e105105"},
                 {EV::teConfirmacaoPrestador, "e202201"}, {EV::teConfirmacaoTomador, "e203202"},
                 {EV::teConfirmacaoIntermediario, "e204203"}, {EV::teConfirmacaoTacita, "e205204"},
                 {EV::teRejeicaoPrestador, "e202205"}, {EV::teRejeicaoTomador, "e203206"},
                 {EV::teRejeicaoIntermediario, "e204207"}, {EV::teAnulacaoRejeicao, "e205208"},
                 {EV::teCancelamentoPorOficio, "e305101"}, {EV::teBloqueioPorOficio, "e305102"},
                 {EV::teDesbloqueioPorOficio, "e305103"});
  bool ok = false;
  // The leading letter is accepted in upper case too.
  EXPECT_EQ(StrTotpEvento(ok, "E101101"), EV::teCancelamento);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrTotpEvento(ok, "101101"), EV::teCancelamento);  // the bare digits need the "e"
  EXPECT_FALSE(ok);
  EXPECT_EQ(tpEventoToDesc(EV::teCancelamentoDeferido), "Cancelamento de NFS-e Deferido por Análise Fiscal");
  EXPECT_EQ(tpEventoToDesc(EV::teDesbloqueioPorOficio), "Desbloqueio de NFS-e por Ofício");
  // teNenhum has neither a description nor a code.
  EXPECT_EQ(tpEventoToDesc(EV::teNenhum), "");
  EXPECT_EQ(tpEventoToStr(EV::teNenhum), "");
  // ParamMunicToStr gives the enum name without its "pm" prefix.
  EXPECT_EQ(ParamMunicToStr(TParamMunic::pmRegimesEspeciais), "RegimesEspeciais");
  EXPECT_EQ(ParamMunicToStr(TParamMunic::pmHistoricoAliquota), "HistoricoAliquota");
}

TEST(ConversaoPadraoNacional, CasosDeBorda) {
  bool ok = false;
  // Empty text is a valid code here and reads as timNenhum, with ok true.
  EXPECT_EQ(StrTotpImunidade(ok, ""), TtpImunidade::timNenhum);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrTotpImunidade(ok, "0"), TtpImunidade::timImunidade);
  // "9" is not one of the codes 1 to 8 or 99, so the reader returns drAlimentacao with ok false.
  // Callers must check ok, not the value.
  EXPECT_EQ(StrTotpDedRed(ok, "9"), TtpDedRed::drAlimentacao);
  EXPECT_FALSE(ok);
  // Unknown text gives trpcRetido with ok false, while empty text is the valid code for
  // trpcNenhum.
  EXPECT_EQ(StrTotpRetPisCofins(ok, "x"), TtpRetPisCofins::trpcRetido);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StrTotpRetPisCofins(ok, ""), TtpRetPisCofins::trpcNenhum);
  EXPECT_TRUE(ok);
}

TEST(ConversaoPadraoNacional, ConversoesEstritasLevantam) {
  EXPECT_EQ(indCompGovToStr(TindCompGov::icgNenhum), "");
  EXPECT_EQ(indCompGovToStr(TindCompGov::icgSim), "1");
  EXPECT_EQ(indCompGovToStr(TindCompGov::icgNao), "0");
  EXPECT_EQ(StrToindCompGov(""), TindCompGov::icgNenhum);
  EXPECT_EQ(StrToindCompGov("1"), TindCompGov::icgSim);
  EXPECT_EQ(StrToindCompGov("0"), TindCompGov::icgNao);
  EXPECT_EQ(modoPrestServToStr(TmodoPrestServ::mpsNaoPresencial), "2");
  EXPECT_EQ(StrTomodoPrestServ("1"), TmodoPrestServ::mpsPresencial);
  EXPECT_EQ(StrTomodoPrestServ("2"), TmodoPrestServ::mpsNaoPresencial);

  // A generic lambda, so one helper serves both strict readers. It returns the exception text, or
  // "nada levantado" when the call returns normally.
  const auto mensagem = [](auto funcao, const char* texto) {
    try {
      funcao(texto);
    } catch (const EVORuException& e) {
      return std::string(e.what());
    }
    return std::string("nada levantado");
  };
  EXPECT_EQ(mensagem(StrToindCompGov, "2"), "Valor string inválido para TindCompGov: 2");
  EXPECT_EQ(mensagem(StrToindCompGov, " 1"), "Valor string inválido para TindCompGov:  1");  // exact comparison
  // Empty text is invalid for TmodoPrestServ, though StrToindCompGov reads "" as icgNenhum.
  EXPECT_EQ(mensagem(StrTomodoPrestServ, ""), "Valor string inválido para TmodoPrestServ: ");
  EXPECT_EQ(mensagem(StrTomodoPrestServ, "3"), "Valor string inválido para TmodoPrestServ: 3");
}

}  // namespace
}  // namespace nfse
