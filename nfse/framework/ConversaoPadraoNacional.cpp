/*
 * Maps each enumeration of the national NFS-e standard to the code text of its element and back,
 * using one constexpr row table per type. Each ToStr function passes its value and table to
 * dfe::TextoPorEnumerado, and each StrTo function passes its text to dfe::EnumeradoPorTexto, which
 * reports a miss through ok. The tables are only read, so the functions share no changing state
 * and can be called in any order. Events use a three-column table, so one list serves the code,
 * the reverse lookup and the description. TindCompGov and TmodoPrestServ use plain text arrays
 * read by position through ValorExato, which throws instead of setting a flag.
 */
#include "nfse/framework/ConversaoPadraoNacional.h"

#include <array>
#include <cstddef>

#include "dfe/core/pcnConversao.h"
#include "platform/Errors.h"

namespace nfse {

using dfe::EnumeradoPorTexto;
using dfe::TextoPorEnumerado;

namespace {

// Each table below pairs a value with its code text, and N is its row count. A member added to an
// enumeration gets no text until a row is added and N is raised to match.
template <typename E, std::size_t N>
using TabelaConversaoPadraoNacional = dfe::TTabelaCodigo<E, N>;

using EM = TtpEmit;
// Each code is the ordinal plus one, so tePrestador is "1" and teIntermediario is "3". Reading "4"
// matches no row, so under the Conversao.h rule it gives tePrestador with ok false. Callers must
// test ok instead of trusting the value.
constexpr TabelaConversaoPadraoNacional<EM, 3> kTpEmit{{{EM::tePrestador, "1"}, {EM::teTomador, "2"}, {EM::teIntermediario, "3"}}};

using OSN = TOptanteSN;
constexpr TabelaConversaoPadraoNacional<OSN, 3> kOptanteSN{
    {{OSN::osnNaoOptante, "1"}, {OSN::osnOptanteMEI, "2"}, {OSN::osnOptanteMEEPP, "3"}}};

using RA = TRegimeApuracaoSN;
constexpr TabelaConversaoPadraoNacional<RA, 3> kRegimeApuracaoSN{
    {{RA::raFederaisMunicipalpeloSN, "1"}, {RA::raFederaisSN, "2"}, {RA::raFederaisMunicipalforaSN, "3"}}};

using MO = TcMotivo;
// The codes have two digits and jump from "05" to "99" for cmOutros, so the ordinal (5) cannot
// stand in for the code. Reading "1" does not match "01": it gives cmDesenquadramento with ok
// false.
constexpr TabelaConversaoPadraoNacional<MO, 6> kcMotivo{{{MO::cmDesenquadramento, "01"},
                                  {MO::cmEnquadramento, "02"},
                                  {MO::cmInclusao, "03"},
                                  {MO::cmExclusao, "04"},
                                  {MO::cmRejeicao, "05"},
                                  {MO::cmOutros, "99"}}};

using MP = TmdPrestacao;
// Here each code equals the ordinal, starting with "0" for mpDesconhecido. A failed read therefore
// returns mpDesconhecido, the first row.
constexpr TabelaConversaoPadraoNacional<MP, 5> kmdPrestacao{{{MP::mpDesconhecido, "0"},
                                      {MP::mpTransfronteirico, "1"},
                                      {MP::mpConsumoBrasil, "2"},
                                      {MP::mpPresencaComercialExterior, "3"},
                                      {MP::mpMovimentoTempPessoasFisicas, "4"}}};

using VP = TvincPrest;
constexpr TabelaConversaoPadraoNacional<VP, 7> kvincPrest{{{VP::vpSemVinculo, "0"},
                                    {VP::vpControlada, "1"},
                                    {VP::vpControladora, "2"},
                                    {VP::vpColigada, "3"},
                                    {VP::vpMatriz, "4"},
                                    {VP::vpFilial, "5"},
                                    {VP::vpOutro, "6"}}};

using MAP = TmecAFComexP;
// Each two-digit code equals the ordinal, so mapsPROEXFinanc, the ninth member, writes "08".
constexpr TabelaConversaoPadraoNacional<MAP, 9> kmecAFComexP{{{MAP::mapsDesconhecido, "00"},
                                       {MAP::mapsNenhum, "01"},
                                       {MAP::mapsACC, "02"},
                                       {MAP::mapsACE, "03"},
                                       {MAP::mapsBNDESPos, "04"},
                                       {MAP::mapsBNDESPre, "05"},
                                       {MAP::mapsFGE, "06"},
                                       {MAP::mapsPROEXEqual, "07"},
                                       {MAP::mapsPROEXFinanc, "08"}}};

using MAT = TmecAFComexT;
// There are 27 rows, one for each member of TmecAFComexT, coded "00" to "26" by ordinal. For
// example, matsFretes is the tenth member and writes "09".
constexpr TabelaConversaoPadraoNacional<MAT, 27> kmecAFComexT{{{MAT::matsDesconhecido, "00"},
                                        {MAT::matsNenhum, "01"},
                                        {MAT::matsAdmPublica, "02"},
                                        {MAT::matsAlugueis, "03"},
                                        {MAT::matsArredondamento, "04"},
                                        {MAT::matsComissao, "05"},
                                        {MAT::matsDespesas, "06"},
                                        {MAT::matsEventosFIFASubsidiaria, "07"},
                                        {MAT::matsEventosFIFA, "08"},
                                        {MAT::matsFretes, "09"},
                                        {MAT::matsMaterialAeronautico, "10"},
                                        {MAT::matsPromocaoBens, "11"},
                                        {MAT::matsPromocaoTuristicos, "12"},
                                        {MAT::matsPromocaoBrasilExt, "13"},
                                        {MAT::matsPromocaoServicoExt, "14"},
                                        {MAT::matsRECINE, "15"},
                                        {MAT::matsRECOPA, "16"},
                                        {MAT::matsPatentes, "17"},
                                        {MAT::matsREICOMP, "18"},
                                        {MAT::matsREIDI, "19"},
                                        {MAT::matsREPENEC, "20"},
                                        {MAT::matsREPES, "21"},
                                        {MAT::matsRETAERO, "22"},
                                        {MAT::matsRETID, "23"},
                                        {MAT::matsRoyalties, "24"},
                                        {MAT::matsServicosAvaliacao, "25"},
                                        {MAT::matsZPE, "26"}}};

using MT = TMovTempBens;
constexpr TabelaConversaoPadraoNacional<MT, 4> kMovTempBens{
    {{MT::mtDesconhecido, "0"}, {MT::mtNao, "1"}, {MT::mtVincDeclImport, "2"}, {MT::mtVincDeclExport, "3"}}};

using CT = Tcateg;
constexpr TabelaConversaoPadraoNacional<CT, 5> kcateg{{{CT::cLocacao, "1"},
                                {CT::cSubLocacao, "2"},
                                {CT::cArrendamento, "3"},
                                {CT::cDireitoPassagem, "4"},
                                {CT::cPermissao, "5"}}};

using OB = Tobjeto;
constexpr TabelaConversaoPadraoNacional<OB, 6> kobjeto{{{OB::oFerrovia, "1"},
                                 {OB::oRodovia, "2"},
                                 {OB::oPostes, "3"},
                                 {OB::oCabos, "4"},
                                 {OB::oDutos, "5"},
                                 {OB::oCondutos, "6"}}};

using CV = TcategVeic;
// The eleven vehicle categories are coded "00" to "10". Because of the zero padding, "8" reads as
// cvDesconhecido with ok false, not as cvMotocicleta.
constexpr TabelaConversaoPadraoNacional<CV, 11> kcategVeic{{{CV::cvDesconhecido, "00"},
                                     {CV::cvAutomovel, "01"},
                                     {CV::cvCaminhao, "02"},
                                     {CV::cvAutomovelComSemiReboque, "03"},
                                     {CV::cvCaminhaoComSemiReboque, "04"},
                                     {CV::cvAutomovelComReboque, "05"},
                                     {CV::cvCaminhaoComReboque, "06"},
                                     {CV::cvCaminhaoTratorComSemiReboque, "07"},
                                     {CV::cvMotocicleta, "08"},
                                     {CV::cvVeiculoEspecial, "09"},
                                     {CV::cvVeiculoIsento, "10"}}};

using RO = Trodagem;
constexpr TabelaConversaoPadraoNacional<RO, 2> krodagem{{{RO::trSimples, "1"}, {RO::trDupla, "2"}}};

using DR = TtpDedRed;
// The codes run from "1" to "8" and then jump to "99" for drOutrasDeducoes, so the code cannot be
// derived from the ordinal.
constexpr TabelaConversaoPadraoNacional<DR, 9> ktpDedRed{{{DR::drAlimentacao, "1"},
                                   {DR::drMateriais, "2"},
                                   {DR::drProducaoExt, "3"},
                                   {DR::drReembolso, "4"},
                                   {DR::drRepasseConsorciado, "5"},
                                   {DR::drRepassePlanoSaude, "6"},
                                   {DR::drServicos, "7"},
                                   {DR::drSubEmpreitada, "8"},
                                   {DR::drOutrasDeducoes, "99"}}};

using TI = TtribISSQN;
constexpr TabelaConversaoPadraoNacional<TI, 4> ktribISSQN{
    {{TI::tiOperacaoTributavel, "1"}, {TI::tiImunidade, "2"}, {TI::tiExportacao, "3"}, {TI::tiNaoIncidencia, "4"}}};

using IM = TtpImunidade;
// timNenhum writes an empty text and is the first row, so it is also what a failed read returns.
// The numbered codes start at "0" with timImunidade, so "0" is a real code here and not an unset
// one.
constexpr TabelaConversaoPadraoNacional<IM, 7> ktpImunidade{{{IM::timNenhum, ""},
                                      {IM::timImunidade, "0"},
                                      {IM::timPatrimonio, "1"},
                                      {IM::timTemplos, "2"},
                                      {IM::timPatrimonioPartidos, "3"},
                                      {IM::timLivros, "4"},
                                      {IM::timFonogramas, "5"}}};

using RI = TtpRetISSQN;
constexpr TabelaConversaoPadraoNacional<RI, 3> ktpRetISSQN{
    {{RI::trNaoRetido, "1"}, {RI::trRetidoPeloTomador, "2"}, {RI::trRetidoPeloIntermediario, "3"}}};

using BM = TtpBM;
constexpr TabelaConversaoPadraoNacional<BM, 3> ktpBM{{{BM::tbAliquota, "1"}, {BM::tbReducaoBC, "2"}, {BM::tbIsencao, "3"}}};

using SU = TtpSusp;
// As in ktpImunidade, the empty-text row comes first. An empty text reads as tsNenhum with ok
// true, and an unknown text gives tsNenhum with ok false.
constexpr TabelaConversaoPadraoNacional<SU, 3> ktpSusp{{{SU::tsNenhum, ""}, {SU::tsDecisaoJudicial, "1"}, {SU::tsProcessoAdm, "2"}}};

using CS = TCST;
// cst00 to cst09 each write their two-digit number. A single digit such as "1" matches nothing and
// reads as cst00 with ok false.
constexpr TabelaConversaoPadraoNacional<CS, 10> kCST{{{CS::cst00, "00"},
                               {CS::cst01, "01"},
                               {CS::cst02, "02"},
                               {CS::cst03, "03"},
                               {CS::cst04, "04"},
                               {CS::cst05, "05"},
                               {CS::cst06, "06"},
                               {CS::cst07, "07"},
                               {CS::cst08, "08"},
                               {CS::cst09, "09"}}};

using RP = TtpRetPisCofins;
// The empty-text row is last here, so a failed read gives trpcRetido, not trpcNenhum. Code that
// treats a bad text as "none" must test ok.
constexpr TabelaConversaoPadraoNacional<RP, 3> ktpRetPisCofins{{{RP::trpcRetido, "1"}, {RP::trpcNaoRetido, "2"}, {RP::trpcNenhum, ""}}};

using IT = TindTotTrib;
// indNao is "0" and indSim is "1", the same as their ordinals.
constexpr TabelaConversaoPadraoNacional<IT, 2> kindTotTrib{{{IT::indNao, "0"}, {IT::indSim, "1"}}};

using AG = TambGer;
// This table and the next two are used only by StrTo functions. This file reads these three types
// but offers no text for writing them.
constexpr TabelaConversaoPadraoNacional<AG, 2> kambGer{{{AG::agPrefeitura, "1"}, {AG::agSistemaNacional, "2"}}};

using EMS = TtpEmis;
constexpr TabelaConversaoPadraoNacional<EMS, 2> ktpEmis{{{EMS::tePadraoNacional, "1"}, {EMS::teProprio, "2"}}};

using PE = TprocEmi;
constexpr TabelaConversaoPadraoNacional<PE, 3> kprocEmi{{{PE::peWebService, "1"}, {PE::peWebFisco, "2"}, {PE::peAppFisco, "3"}}};

using NN = TNaoNIF;
// The codes equal the ordinals, so tnnNaoInformado is "0" and is also the result of a failed read.
constexpr TabelaConversaoPadraoNacional<NN, 3> kNaoNIF{{{NN::tnnNaoInformado, "0"}, {NN::tnnDispensado, "1"}, {NN::tnnNaoExigencia, "2"}}};

// An event row: the code is also the name of the event group element.
struct TLinhaEvento {
  // The enumerator this row stands for. No row holds teNenhum, so that value has neither a code
  // nor a description.
  TtpEvento Valor;
  // The code text, with its leading "e", used by tpEventoToStr for writing and by StrTotpEvento
  // for matching.
  std::string_view Texto;
  // A readable label used only by tpEventoToDesc. It is never matched on reading.
  std::string_view Descricao;
};
using EV = TtpEvento;
// There are sixteen rows, one for each member of TtpEvento except teNenhum, in the enumerator's
// order. StrTotpEvento(ok, "e105102") gives teCancelamentoSubstituicao. A bare "105102" matches no
// row and gives teCancelamento with ok false.
constexpr std::array<TLinhaEvento, 16> kEventos{{
    {EV::teCancelamento, "e101101", "Cancelamento de NFS-e"},
    {EV::teCancelamentoSubstituicao, "e105102", "Cancelamento de NFS-e por Substituicao"},
    {EV::teAnaliseParaCancelamento, "e101103", "Solicitacao de Analise Fiscal para Cancelamento de NFS-e"},
    {EV::teCancelamentoDeferido, "e105104", "Cancelamento de NFS-e Deferido por Análise Fiscal"},
    {EV::teCancelamentoIndeferido, "e105105", "Cancelamento de NFS-e Indeferido por Análise Fiscal"},
    {EV::teConfirmacaoPrestador, "e202201", "Confirmação do Prestador"},
    {EV::teConfirmacaoTomador, "e203202", "Confirmação do Tomador"},
    {EV::teConfirmacaoIntermediario, "e204203", "Confirmação do Intermediário"},
    {EV::teConfirmacaoTacita, "e205204", "Confirmação Tácita"},
    {EV::teRejeicaoPrestador, "e202205", "Rejeição do Prestador"},
    {EV::teRejeicaoTomador, "e203206", "Rejeição do Tomador"},
    {EV::teRejeicaoIntermediario, "e204207", "Rejeição do Intermediário"},
    {EV::teAnulacaoRejeicao, "e205208", "Anulação da Rejeição"},
    {EV::teCancelamentoPorOficio, "e305101", "Cancelamento de NFS-e por Ofício"},
    {EV::teBloqueioPorOficio, "e305102", "Bloqueio de NFS-e por Ofício"},
    {EV::teDesbloqueioPorOficio, "e305103", "Desbloqueio de NFS-e por Ofício"},
}};

using PM = TParamMunic;
// Each text is the group name itself, spelled like its enumerator without the pm prefix. Only
// ParamMunicToStr reads this table; this file has no reverse conversion for TParamMunic.
constexpr TabelaConversaoPadraoNacional<PM, 6> kParamMunic{{{PM::pmAliquota, "Aliquota"},
                                     {PM::pmHistoricoAliquota, "HistoricoAliquota"},
                                     {PM::pmConvenio, "Convenio"},
                                     {PM::pmRegimesEspeciais, "RegimesEspeciais"},
                                     {PM::pmRetencoes, "Retencoes"},
                                     {PM::pmBeneficios, "Beneficios"}}};

// The two strict lists, indexed by the value's ordinal.
constexpr std::array<std::string_view, 3> kIndCompGov{"", "1", "0"};
// Both arrays are read by position, so their order must follow the enumerations. kIndCompGov gives
// icgNenhum "", icgSim "1" and icgNao "0". kModoPrestServ gives mpsPresencial "1" and
// mpsNaoPresencial "2". Reordering an array silently changes both directions.
constexpr std::array<std::string_view, 2> kModoPrestServ{"1", "2"};

// The position of the first text equal to `s` (letter case counts); raises
// "Valor string inválido para <tipo>: <s>" when there is none.
template <typename E, std::size_t N>
E ValorExato(std::string_view s, const std::array<std::string_view, N>& textos, std::string_view tipo) {
  // A linear scan from index 0 in which the first equal entry wins; each list here holds distinct
  // texts. For kIndCompGov, "0" stops at i = 2 and returns icgNao, while "00" or " 0" match
  // nothing.
  for (std::size_t i = 0; i < N; ++i)
    if (textos[i] == s) return static_cast<E>(i);
  // There is no flag or fallback value, so the caller either gets a listed value or must catch the
  // exception. For example, StrToindCompGov("2") throws with "Valor string inválido para
  // TindCompGov: 2".
  throw EVORuException("Valor string inválido para " + std::string(tipo) + ": " + std::string(s));
}

}  // namespace

// Each function from here to StrToNaoNIF only binds a type to its table. Matching, the letter-case
// rule and setting ok all happen inside dfe::TextoPorEnumerado and dfe::EnumeradoPorTexto.
std::string tpEmitToStr(TtpEmit t) { return TextoPorEnumerado(t, kTpEmit); }
// ok is set by the lookup, and the returned value means something only when ok is true.
TtpEmit StrTotpEmit(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTpEmit); }
std::string OptanteSNToStr(TOptanteSN t) { return TextoPorEnumerado(t, kOptanteSN); }
TOptanteSN StrToOptanteSN(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kOptanteSN); }
std::string RegimeApuracaoSNToStr(TRegimeApuracaoSN t) { return TextoPorEnumerado(t, kRegimeApuracaoSN); }
TRegimeApuracaoSN StrToRegimeApuracaoSN(bool& ok, std::string_view s) {
  return EnumeradoPorTexto(ok, s, kRegimeApuracaoSN);
}
std::string cMotivoToStr(TcMotivo t) { return TextoPorEnumerado(t, kcMotivo); }
TcMotivo StrTocMotivo(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kcMotivo); }
std::string mdPrestacaoToStr(TmdPrestacao t) { return TextoPorEnumerado(t, kmdPrestacao); }
TmdPrestacao StrTomdPrestacao(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kmdPrestacao); }
std::string vincPrestToStr(TvincPrest t) { return TextoPorEnumerado(t, kvincPrest); }
TvincPrest StrTovincPrest(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kvincPrest); }
std::string mecAFComexPToStr(TmecAFComexP t) { return TextoPorEnumerado(t, kmecAFComexP); }
TmecAFComexP StrTomecAFComexP(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kmecAFComexP); }
std::string mecAFComexTToStr(TmecAFComexT t) { return TextoPorEnumerado(t, kmecAFComexT); }
TmecAFComexT StrTomecAFComexT(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kmecAFComexT); }
std::string MovTempBensToStr(TMovTempBens t) { return TextoPorEnumerado(t, kMovTempBens); }
TMovTempBens StrToMovTempBens(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kMovTempBens); }
std::string categToStr(Tcateg t) { return TextoPorEnumerado(t, kcateg); }
Tcateg StrTocateg(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kcateg); }
std::string objetoToStr(Tobjeto t) { return TextoPorEnumerado(t, kobjeto); }
Tobjeto StrToobjeto(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kobjeto); }
std::string categVeicToStr(TcategVeic t) { return TextoPorEnumerado(t, kcategVeic); }
TcategVeic StrTocategVeic(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kcategVeic); }
std::string rodagemToStr(Trodagem t) { return TextoPorEnumerado(t, krodagem); }
Trodagem StrTorodagem(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, krodagem); }
std::string tpDedRedToStr(TtpDedRed t) { return TextoPorEnumerado(t, ktpDedRed); }
TtpDedRed StrTotpDedRed(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, ktpDedRed); }
std::string tribISSQNToStr(TtribISSQN t) { return TextoPorEnumerado(t, ktribISSQN); }
TtribISSQN StrTotribISSQN(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, ktribISSQN); }
std::string tpImunidadeToStr(TtpImunidade t) { return TextoPorEnumerado(t, ktpImunidade); }
// An empty text matches the timNenhum row with ok true.
TtpImunidade StrTotpImunidade(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, ktpImunidade); }
std::string tpRetISSQNToStr(TtpRetISSQN t) { return TextoPorEnumerado(t, ktpRetISSQN); }
TtpRetISSQN StrTotpRetISSQN(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, ktpRetISSQN); }
std::string tpBMToStr(TtpBM t) { return TextoPorEnumerado(t, ktpBM); }
TtpBM StrTotpBM(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, ktpBM); }
std::string tpSuspToStr(TtpSusp t) { return TextoPorEnumerado(t, ktpSusp); }
TtpSusp StrTotpSusp(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, ktpSusp); }
std::string CSTToStr(TCST t) { return TextoPorEnumerado(t, kCST); }
TCST StrToCST(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kCST); }
std::string tpRetPisCofinsToStr(TtpRetPisCofins t) { return TextoPorEnumerado(t, ktpRetPisCofins); }
TtpRetPisCofins StrTotpRetPisCofins(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, ktpRetPisCofins); }
std::string indTotTribToStr(TindTotTrib t) { return TextoPorEnumerado(t, kindTotTrib); }
TindTotTrib StrToindTotTrib(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kindTotTrib); }
// This file has no ToStr for TambGer, TtpEmis or TprocEmi; only the reading direction exists here.
TambGer StrToambGer(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kambGer); }
TtpEmis StrTotpEmis(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, ktpEmis); }
TprocEmi StrToprocEmi(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kprocEmi); }
std::string NaoNIFToStr(TNaoNIF t) { return TextoPorEnumerado(t, kNaoNIF); }
TNaoNIF StrToNaoNIF(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kNaoNIF); }

// Writes the Texto column of kEventos, with its leading "e". teNenhum has no row to match.
std::string tpEventoToStr(TtpEvento t) { return TextoPorEnumerado(t, kEventos); }
// The full code, including the "e", is matched. Letter case is ignored, so "E101101" also reads as
// teCancelamento.
TtpEvento StrTotpEvento(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kEventos); }
// Scans every row without stopping, so if two rows shared a value the last one's description would
// win. A value with no row, such as teNenhum, leaves descricao empty and returns "".
std::string tpEventoToDesc(TtpEvento t) {
  std::string_view descricao;
  for (const auto& linha : kEventos)
    if (linha.Valor == t) descricao = linha.Descricao;
  // Copies the text out of the view. The view points into the constexpr table's literals, which
  // live for the whole program.
  return std::string(descricao);
}

// Write-only: the group names are returned exactly as listed in kParamMunic.
std::string ParamMunicToStr(TParamMunic t) { return TextoPorEnumerado(t, kParamMunic); }

// dfe::TextoPorIndice takes the entry at the value's ordinal in kIndCompGov, so icgNenhum writes
// the first entry, "".
std::string indCompGovToStr(TindCompGov t) { return dfe::TextoPorIndice(t, kIndCompGov); }
// Reading is strict: there is no ok flag, letter case counts, and any text outside the three
// entries throws. The "TindCompGov" argument only fills the error message.
TindCompGov StrToindCompGov(std::string_view s) { return ValorExato<TindCompGov>(s, kIndCompGov, "TindCompGov"); }
std::string modoPrestServToStr(TmodoPrestServ t) { return dfe::TextoPorIndice(t, kModoPrestServ); }
// Works like StrToindCompGov: "1" gives mpsPresencial, "2" gives mpsNaoPresencial, and anything
// else throws.
TmodoPrestServ StrTomodoPrestServ(std::string_view s) {
  return ValorExato<TmodoPrestServ>(s, kModoPrestServ, "TmodoPrestServ");
}

}  // namespace nfse
