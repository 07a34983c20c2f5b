/*
 * Holds the code tables of the fiscal enumerations and the conversions built on them, pairing each
 * enumerator with the text written in the XML. Each DFE_DEFINIR_CONVERSORES line takes a writing
 * table and a reading table for the two functions named beside it. Event types are looked up by
 * ordinal in a table whose order is checked at compile time. Free text becomes an event type
 * through converters that each document family registers under its name in a locked,
 * function-local registry. States, schemas, decimal places and ICMS groups are plain lookups and
 * switches.
 */
#include "dfe/core/pcnConversao.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "dfe/core/Exceptions.h"
#include "platform/Text.h"

namespace dfe {

// Case-insensitive equality. Identical bytes match at once; text with any non-ASCII byte is
// compared after AnsiUpperCase, so accented letters of different case also match.
bool MesmoTextoSemCaixa(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Plain ASCII on both sides (the code tables, nearly every input) needs no
  // code-point mapping: only its letters change case.
  const auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(a) && ascii(b)) return platform::SameText(a, b);
  return platform::AnsiUpperCase(a) == platform::AnsiUpperCase(b);
}

namespace {

// Shorthand for the (enumerator, code text) pair tables that the converters read.
template <typename E, std::size_t N>
using Tabela = TTabelaCodigo<E, N>;

using TI = TpcnTipoImpressao;
constexpr Tabela<TI, 6> kTipoImpressao{{{TI::tiSemGeracao, "0"},
                                        {TI::tiRetrato, "1"},
                                        {TI::tiPaisagem, "2"},
                                        {TI::tiSimplificado, "3"},
                                        {TI::tiNFCe, "4"},
                                        {TI::tiMsgEletronica, "5"}}};

using TE = TpcnTipoEmissao;
// Codes start at "1", so no emission type writes "0".
constexpr Tabela<TE, 9> kTipoEmissao{{{TE::teNormal, "1"},
                                      {TE::teContingencia, "2"},
                                      {TE::teSCAN, "3"},
                                      {TE::teDPEC, "4"},
                                      {TE::teFSDA, "5"},
                                      {TE::teSVCAN, "6"},
                                      {TE::teSVCRS, "7"},
                                      {TE::teSVCSP, "8"},
                                      {TE::teOffLine, "9"}}};

using TA = TpcnTipoAmbiente;
constexpr Tabela<TA, 2> kTipoAmbiente{{{TA::taProducao, "1"}, {TA::taHomologacao, "2"}}};

using PE = TpcnProcessoEmissao;
constexpr Tabela<PE, 4> kProcessoEmissao{{{PE::peAplicativoContribuinte, "0"},
                                          {PE::peAvulsaFisco, "1"},
                                          {PE::peAvulsaContribuinte, "2"},
                                          {PE::peContribuinteAplicativoFisco, "3"}}};

using OM = TpcnOrigemMercadoria;
// oeVazio writes empty text, so an absent origin becomes no text at all.
constexpr Tabela<OM, 11> kOrigemMercadoria{{{OM::oeNacional, "0"},
                                            {OM::oeEstrangeiraImportacaoDireta, "1"},
                                            {OM::oeEstrangeiraAdquiridaBrasil, "2"},
                                            {OM::oeNacionalConteudoImportacaoSuperior40, "3"},
                                            {OM::oeNacionalProcessosBasicos, "4"},
                                            {OM::oeNacionalConteudoImportacaoInferiorIgual40, "5"},
                                            {OM::oeEstrangeiraImportacaoDiretaSemSimilar, "6"},
                                            {OM::oeEstrangeiraAdquiridaBrasilSemSimilar, "7"},
                                            {OM::oeNacionalConteudoImportacaoSuperior70, "8"},
                                            {OM::oeReservadoParaUsoFuturo, "9"},
                                            {OM::oeVazio, ""}}};

using CS = TpcnCSOSNIcms;
// csosnVazio comes first, with empty text.
constexpr Tabela<CS, 11> kCSOSN{{{CS::csosnVazio, ""},
                                 {CS::csosn101, "101"},
                                 {CS::csosn102, "102"},
                                 {CS::csosn103, "103"},
                                 {CS::csosn201, "201"},
                                 {CS::csosn202, "202"},
                                 {CS::csosn203, "203"},
                                 {CS::csosn300, "300"},
                                 {CS::csosn400, "400"},
                                 {CS::csosn500, "500"},
                                 {CS::csosn900, "900"}}};

// The ICMS situation has one table per direction: writing maps the partition,
// repetition and other-state values onto the plain codes, reading tells them
// apart by their suffixed codes. Both start with cstVazio, so a text outside
// the reading table gives cstVazio.
using CI = TpcnCSTIcms;
// Several enumerators write the same code: cst90, cstICMSOutraUF and cstPart90 all give "90", so
// this table cannot serve for reading.
constexpr Tabela<CI, 25> kCSTIcmsEscrita{{{CI::cstVazio, ""},        {CI::cst00, "00"},
                                          {CI::cst10, "10"},         {CI::cst20, "20"},
                                          {CI::cst30, "30"},         {CI::cst40, "40"},
                                          {CI::cst41, "41"},         {CI::cst45, "45"},
                                          {CI::cst50, "50"},         {CI::cst51, "51"},
                                          {CI::cst60, "60"},         {CI::cst70, "70"},
                                          {CI::cst80, "80"},         {CI::cst81, "81"},
                                          {CI::cst90, "90"},         {CI::cstICMSOutraUF, "90"},
                                          {CI::cstICMSSN, "SN"},     {CI::cstPart10, "10"},
                                          {CI::cstPart90, "90"},     {CI::cstRep41, "41"},
                                          {CI::cstRep60, "60"},      {CI::cst02, "02"},
                                          {CI::cst15, "15"},         {CI::cst53, "53"},
                                          {CI::cst61, "61"}}};
// Same enumerators in the same order, but cstICMSOutraUF reads from "91" and the partition and
// repetition variants read from suffixed texts such as "10part" and "41rep".
constexpr Tabela<CI, 25> kCSTIcmsLeitura{{{CI::cstVazio, ""},         {CI::cst00, "00"},
                                          {CI::cst10, "10"},          {CI::cst20, "20"},
                                          {CI::cst30, "30"},          {CI::cst40, "40"},
                                          {CI::cst41, "41"},          {CI::cst45, "45"},
                                          {CI::cst50, "50"},          {CI::cst51, "51"},
                                          {CI::cst60, "60"},          {CI::cst70, "70"},
                                          {CI::cst80, "80"},          {CI::cst81, "81"},
                                          {CI::cst90, "90"},          {CI::cstICMSOutraUF, "91"},
                                          {CI::cstICMSSN, "SN"},      {CI::cstPart10, "10part"},
                                          {CI::cstPart90, "90part"},  {CI::cstRep41, "41rep"},
                                          {CI::cstRep60, "60rep"},    {CI::cst02, "02"},
                                          {CI::cst15, "15"},          {CI::cst53, "53"},
                                          {CI::cst61, "61"}}};

// PIS and COFINS share their situation numbers.
constexpr std::array<std::string_view, 33> kCstPisCofins{
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};

// Row i pairs the enumerator of ordinal i with the i-th code, so TpcnCstPis and TpcnCstCofins must
// list their values in kCstPisCofins order. For example, ordinal 9 writes "49".
template <typename E>
constexpr Tabela<E, 33> TabelaCstPisCofins() {
  Tabela<E, 33> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = {static_cast<E>(i), kCstPisCofins[i]};
  return t;
}
// Built at compile time, one table per enumeration, from the same code list.
constexpr auto kCstPis = TabelaCstPisCofins<TpcnCstPis>();
constexpr auto kCstCofins = TabelaCstPisCofins<TpcnCstCofins>();

using TR = TpcteTipoRodado;
// Two-digit codes, from "00" for trNaoAplicavel up to "06".
constexpr Tabela<TR, 7> kTipoRodado{{{TR::trNaoAplicavel, "00"},
                                     {TR::trTruck, "01"},
                                     {TR::trToco, "02"},
                                     {TR::trCavaloMecanico, "03"},
                                     {TR::trVAN, "04"},
                                     {TR::trUtilitario, "05"},
                                     {TR::trOutros, "06"}}};

using TC = TpcteTipoCarroceria;
constexpr Tabela<TC, 6> kTipoCarroceria{{{TC::tcNaoAplicavel, "00"},
                                         {TC::tcAberta, "01"},
                                         {TC::tcFechada, "02"},
                                         {TC::tcGraneleira, "03"},
                                         {TC::tcPortaContainer, "04"},
                                         {TC::tcSider, "05"}}};

// "None" comes first, so an unknown regime reads as RTISSNenhum.
using RT = TpcnRegTribISSQN;
constexpr Tabela<RT, 7> kRegTribISSQN{{{RT::RTISSNenhum, "0"},
                                       {RT::RTISSMicroempresaMunicipal, "1"},
                                       {RT::RTISSEstimativa, "2"},
                                       {RT::RTISSSociedadeProfissionais, "3"},
                                       {RT::RTISSCooperativa, "4"},
                                       {RT::RTISSMEI, "5"},
                                       {RT::RTISSMEEPP, "6"}}};

using UT = TpcnUnidTransp;
constexpr Tabela<UT, 7> kUnidTransp{{{UT::utRodoTracao, "1"},
                                     {UT::utRodoReboque, "2"},
                                     {UT::utNavio, "3"},
                                     {UT::utBalsa, "4"},
                                     {UT::utAeronave, "5"},
                                     {UT::utVagao, "6"},
                                     {UT::utOutros, "7"}}};

using UC = TpcnUnidCarga;
constexpr Tabela<UC, 4> kUnidCarga{
    {{UC::ucContainer, "1"}, {UC::ucULD, "2"}, {UC::ucPallet, "3"}, {UC::ucOutros, "4"}}};

using IE = TpcnindIEDest;
// The codes jump from "2" to "9", so text such as "3" matches no row.
constexpr Tabela<IE, 3> kIndIEDest{
    {{IE::inContribuinte, "1"}, {IE::inIsento, "2"}, {IE::inNaoContribuinte, "9"}}};

using II = TpcnindIncentivo;
constexpr Tabela<II, 2> kIndIncentivo{{{II::iiSim, "1"}, {II::iiNao, "2"}}};

using TP = TpcteProp;
// Codes start at "0" here, unlike the transport unit tables, which start at "1".
constexpr Tabela<TP, 3> kTipoProprietario{
    {{TP::tpTACAgregado, "0"}, {TP::tpTACIndependente, "1"}, {TP::tpOutros, "2"}}};

using UM = TUnidMed;
// Two-digit codes starting at "00".
constexpr Tabela<UM, 6> kUnidMed{{{UM::uM3, "00"},
                                  {UM::uKG, "01"},
                                  {UM::uTON, "02"},
                                  {UM::uUNIDADE, "03"},
                                  {UM::uLITROS, "04"},
                                  {UM::uMMBTU, "05"}}};

using SD = TSituacaoDFe;
constexpr Tabela<SD, 4> kSituacaoDFe{{{SD::snAutorizado, "1"},
                                      {SD::snDenegado, "2"},
                                      {SD::snCancelado, "3"},
                                      {SD::snEncerrado, "4"}}};

using MD = TpcteModal;
constexpr Tabela<MD, 6> kModal{{{MD::mdRodoviario, "01"},
                                {MD::mdAereo, "02"},
                                {MD::mdAquaviario, "03"},
                                {MD::mdFerroviario, "04"},
                                {MD::mdDutoviario, "05"},
                                {MD::mdMultimodal, "06"}}};

using TN = TTipoNavegacao;
constexpr Tabela<TN, 2> kTipoNavegacao{{{TN::tnInterior, "0"}, {TN::tnCabotagem, "1"}}};

using TG = TtpIntegra;
// tiNaoInformado writes empty text, leaving the element without content.
constexpr Tabela<TG, 3> kTpIntegra{
    {{TG::tiNaoInformado, ""}, {TG::tiPagIntegrado, "1"}, {TG::tiPagNaoIntegrado, "2"}}};

using ID = TIndicador;
// tiSim is listed first but writes "1", and tiNao writes "0", so table order is not code order.
constexpr Tabela<ID, 2> kIndicador{{{ID::tiSim, "1"}, {ID::tiNao, "0"}}};

using IX = TIndicadorEx;
// tieNenhum adds an empty-text third state to the two of kIndicador.
constexpr Tabela<IX, 3> kIndicadorEx{{{IX::tieNenhum, ""}, {IX::tieSim, "1"}, {IX::tieNao, "0"}}};

using NF = TpcnTipoNFe;
constexpr Tabela<NF, 2> kTipoNFe{{{NF::tnEntrada, "0"}, {NF::tnSaida, "1"}}};

// Each state's letter pair with its numeric code. The conversions below scan this table linearly
// and the first match wins.
constexpr std::array<TEstadoUF, 27> kUF{{{"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29},
                                         {"CE", 23}, {"DF", 53}, {"ES", 32}, {"GO", 52}, {"MA", 21},
                                         {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25},
                                         {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24},
                                         {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35},
                                         {"SE", 28}, {"TO", 17}}};

using EV = TpcnTpEvento;
// Each row holds the enumerator, event code and name. Some codes appear on more than one row, such
// as "110112" for teEncerramento and teCancSubst, so only the enumerator identifies a row. Rows
// with an empty name give empty text from TpEventoToNome.
constexpr std::array<TEventoDFe, 79> kEventos{{
    {EV::teNaoMapeado, "-99999", "NaoMapeado"},
    {EV::teCCe, "110110", "CCe"},
    {EV::teCancelamento, "110111", "Cancelamento"},
    {EV::teManifDestConfirmacao, "210200", "ManifDestConfirmacao"},
    {EV::teManifDestCiencia, "210210", "ManifDestCiencia"},
    {EV::teManifDestDesconhecimento, "210220", "ManifDestDesconhecimento"},
    {EV::teManifDestOperNaoRealizada, "210240", "ManifDestOperNaoRealizada"},
    {EV::teEncerramento, "110112", "Encerramento"},
    {EV::teEPEC, "110113", "EPEC"},
    {EV::teInclusaoCondutor, "110114", "InclusaoCondutor"},
    {EV::teMultiModal, "110160", "MultiModal"},
    {EV::teRegistroPassagem, "310620", "RegistroPassagem"},
    {EV::teRegistroPassagemBRId, "510620", "RegistroPassagemBRId"},
    {EV::teEPECNFe, "110140", "EPECNFe"},
    {EV::teRegistroCTe, "610600", "RegistroCTe"},
    {EV::teRegistroPassagemNFeCancelado, "610501", "RegistroPassagemNFeCancelado"},
    {EV::teRegistroPassagemNFeRFID, "610550", "RegistroPassagemNFeRFID"},
    {EV::teCTeCancelado, "610601", "CTeCancelado"},
    {EV::teMDFeCancelado, "610611", "MDFeCancelado"},
    {EV::teVistoriaSuframa, "990900", "VistoriaSuframa"},
    {EV::tePedProrrog1, "111500", "PedProrrog1"},
    {EV::tePedProrrog2, "111501", "PedProrrog2"},
    {EV::teCanPedProrrog1, "111502", "CanPedProrrog1"},
    {EV::teCanPedProrrog2, "111503", "CanPedProrrog2"},
    {EV::teEventoFiscoPP1, "411500", "EventoFiscoPP1"},
    {EV::teEventoFiscoPP2, "411501", "EventoFiscoPP2"},
    {EV::teEventoFiscoCPP1, "411502", "EventoFiscoCPP1"},
    {EV::teEventoFiscoCPP2, "411503", "EventoFiscoCPP2"},
    {EV::teRegistroPassagemNFe, "610500", "RegistroPassagemNFe"},
    {EV::teConfInternalizacao, "990910", "ConfInternalizacao"},
    {EV::teCTeAutorizado, "000000", "CTeAutorizado"},
    {EV::teMDFeAutorizado, "610610", "MDFeAutorizado"},
    {EV::tePrestDesacordo, "610110", "PrestDesacordo"},
    {EV::teGTV, "110170", "GTV"},
    {EV::teMDFeAutorizado2, "310610", "MDFeAutorizado2"},
    {EV::teNaoEmbarque, "110115", "NaoEmbarque"},
    {EV::teMDFeCancelado2, "310611", "MDFeCancelado2"},
    {EV::teMDFeAutorizadoComCTe, "610614", "MDFeAutorizadoComCTe"},
    {EV::teRegPasNfeProMDFe, "610510", "RegPasNfeProMDFe"},
    {EV::teRegPasNfeProMDFeCte, "610514", "RegPasNfeProMDFeCte"},
    {EV::teRegPasAutMDFeComCte, "610554", "RegPasAutMDFeComCte"},
    {EV::teCancelamentoMDFeAutComCTe, "610615", "CancelamentoMDFeAutComCTe"},
    {EV::teAverbacaoExportacao, "790700", "AverbacaoExportacao"},
    {EV::teAutCteComplementar, "240130", "AutCteComplementar"},
    {EV::teCancCteComplementar, "240131", "CancCteComplementar"},
    {EV::teCTeSubstituicao, "240140", "CTeSubstituicao"},
    {EV::teCTeAnulacao, "240150", "CTeAnulacao"},
    {EV::teLiberacaoEPEC, "240160", "LiberacaoEPEC"},
    {EV::teLiberacaoPrazoCanc, "240170", "LiberacaoPrazoCanc"},
    {EV::teAutorizadoRedespacho, "440130", "AutorizadoRedespacho"},
    {EV::teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
    {EV::teAutorizadoSubcontratacao, "440150", "AutorizadoSubcontratacao"},
    {EV::teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"},
    {EV::teCancSubst, "110112", "CancelamentoPorSubstituicao"},
    {EV::teAlteracaoPoltrona, "110116", "AlteracaoPoltrona"},
    {EV::teComprEntrega, "110180", ""},
    {EV::teCancComprEntrega, "110181", ""},
    {EV::teInclusaoDFe, "110115", ""},
    {EV::teAutorizadoSubstituicao, "240140", ""},
    {EV::teAutorizadoAjuste, "240150", ""},
    {EV::teLiberacaoPrazoCancelado, "240170", ""},
    {EV::tePagamentoOperacao, "110116", ""},
    {EV::teExcessoBagagem, "110117", "ExcessoBagagem"},
    {EV::teEncerramentoFisco, "310112", "EncerramentoFisco"},
    {EV::teComprEntregaNFe, "110130", "ComprEntregaNFe"},
    {EV::teCancComprEntregaNFe, "110131", "CancComprEntregaNFe"},
    {EV::teAtorInteressadoNFe, "110150", "AtorInteressadoNFe"},
    {EV::teComprEntregaCTe, "610130", "ComprEntregaCTe"},
    {EV::teCancComprEntregaCTe, "610131", "CancComprEntregaCTe"},
    {EV::teConfirmaServMDFe, "110117", ""},
    {EV::teAlteracaoPagtoServMDFe, "110118", ""},
    {EV::teCancPrestDesacordo, "610111", "CancPrestDesacordo"},
    {EV::teInsucessoEntregaCTe, "110190", "InsucessoEntregaCTe"},
    {EV::teCancInsucessoEntregaCTe, "110191", "CancInsucessoEntregaCTe"},
    {EV::teInsucessoEntregaNFe, "110192", ""},
    {EV::teCancInsucessoEntregaNFe, "110193", ""},
    {EV::teConcFinanceira, "110750", "ConcFinanceira"},
    {EV::teCancConcFinanceira, "110751", "CancConcFinanceira"},
    {EV::teRegistroPassagemMDFe, "510630", "RegistroPassagemMDFe"},
}};

// The event rows are read by ordinal: each must sit at its value's position.
constexpr bool EventosNaOrdem() {
  // Compares every row's enumerator with its index, so a row inserted out of place fails to
  // compile.
  for (std::size_t i = 0; i < kEventos.size(); ++i)
    if (static_cast<std::size_t>(kEventos[i].Valor) != i) return false;
  return true;
}
static_assert(EventosNaOrdem(), "event table out of enumeration order");
// Together with the order check, this ties the table length to teRegistroPassagemMDFe, the
// enumerator of the last row.
static_assert(kEventos.size() == static_cast<std::size_t>(EV::teRegistroPassagemMDFe) + 1);

using SC = TSchemaDFe;
// Texts equal the enumerator names, including the "sch" prefix that TextoToSchemaDFe restores.
constexpr Tabela<SC, 16> kSchemas{{{SC::schresNFe, "schresNFe"},
                                   {SC::schresEvento, "schresEvento"},
                                   {SC::schprocNFe, "schprocNFe"},
                                   {SC::schprocEventoNFe, "schprocEventoNFe"},
                                   {SC::schresCTe, "schresCTe"},
                                   {SC::schprocCTe, "schprocCTe"},
                                   {SC::schprocCTeOS, "schprocCTeOS"},
                                   {SC::schprocEventoCTe, "schprocEventoCTe"},
                                   {SC::schresMDFe, "schresMDFe"},
                                   {SC::schprocMDFe, "schprocMDFe"},
                                   {SC::schprocEventoMDFe, "schprocEventoMDFe"},
                                   {SC::schresBPe, "schresBPe"},
                                   {SC::schprocBPe, "schprocBPe"},
                                   {SC::schprocEventoBPe, "schprocEventoBPe"},
                                   {SC::schprocGTVe, "schprocGTVe"},
                                   {SC::schprocCTeSimp, "schprocCTeSimp"}}};

// The registry lives in a function so that modules may register from their
// static initialisers whatever the order of initialisation. It is filled at
// start-up and read afterwards; the lock makes a late registration harmless.
struct RegistroConversores {
  // Held while a registration appends and while a lookup copies the matching converters.
  std::mutex Trava;
  // Holds at most one entry per upper-cased document name, because RegistrarConversorTpEvento
  // ignores a second registration.
  std::vector<TStrToTpEventoDFe> Conversores;
};
RegistroConversores& ConversoresTpEvento() {
  static RegistroConversores registro;
  return registro;
}

}  // namespace


// The fourth argument is the table used for writing and the fifth the one used for reading. Only
// the ICMS situation passes two different tables.
DFE_DEFINIR_CONVERSORES(TpcnTipoImpressao, TipoImpressaoToTexto, TextoToTipoImpressao, kTipoImpressao,
                       kTipoImpressao)
DFE_DEFINIR_CONVERSORES(TpcnTipoEmissao, TipoEmissaoToTexto, TextoToTipoEmissao, kTipoEmissao, kTipoEmissao)
DFE_DEFINIR_CONVERSORES(TpcnTipoAmbiente, TipoAmbienteToTexto, TextoToTipoAmbiente, kTipoAmbiente,
                       kTipoAmbiente)
DFE_DEFINIR_CONVERSORES(TpcnProcessoEmissao, ProcessoEmissaoToTexto, TextoToProcessoEmissao, kProcessoEmissao,
                       kProcessoEmissao)
DFE_DEFINIR_CONVERSORES(TpcnOrigemMercadoria, OrigemMercadoriaToTexto, TextoToOrigemMercadoria,
                       kOrigemMercadoria, kOrigemMercadoria)
DFE_DEFINIR_CONVERSORES(TpcnCSOSNIcms, CSOSNIcmsToTexto, TextoToCSOSNIcms, kCSOSN, kCSOSN)
DFE_DEFINIR_CONVERSORES(TpcnCSTIcms, CSTIcmsToTexto, TextoToCSTIcms, kCSTIcmsEscrita, kCSTIcmsLeitura)
DFE_DEFINIR_CONVERSORES(TpcnCstPis, CSTPisToTexto, TextoToCSTPis, kCstPis, kCstPis)
DFE_DEFINIR_CONVERSORES(TpcnCstCofins, CSTCofinsToTexto, TextoToCSTCofins, kCstCofins, kCstCofins)
DFE_DEFINIR_CONVERSORES(TpcteTipoRodado, TipoRodadoToTexto, TextoToTipoRodado, kTipoRodado, kTipoRodado)
DFE_DEFINIR_CONVERSORES(TpcteTipoCarroceria, TipoCarroceriaToTexto, TextoToTipoCarroceria, kTipoCarroceria,
                       kTipoCarroceria)
DFE_DEFINIR_CONVERSORES(TpcnRegTribISSQN, RegTribISSQNToTexto, TextoToRegTribISSQN, kRegTribISSQN,
                       kRegTribISSQN)
DFE_DEFINIR_CONVERSORES(TpcnUnidTransp, UnidTranspToTexto, TextoToUnidTransp, kUnidTransp, kUnidTransp)
DFE_DEFINIR_CONVERSORES(TpcnUnidCarga, UnidCargaToTexto, TextoToUnidCarga, kUnidCarga, kUnidCarga)
DFE_DEFINIR_CONVERSORES(TpcnindIEDest, IndIEDestToTexto, TextoToIndIEDest, kIndIEDest, kIndIEDest)
DFE_DEFINIR_CONVERSORES(TpcnindIncentivo, IndIncentivoToTexto, TextoToIndIncentivo, kIndIncentivo,
                       kIndIncentivo)
DFE_DEFINIR_CONVERSORES(TpcteProp, TipoProprietarioToTexto, TextoToTipoProprietario, kTipoProprietario,
                       kTipoProprietario)
DFE_DEFINIR_CONVERSORES(TUnidMed, UnidMedToTexto, TextoToUnidMed, kUnidMed, kUnidMed)
DFE_DEFINIR_CONVERSORES(TpcteModal, ModalToTexto, TextoToModal, kModal, kModal)
DFE_DEFINIR_CONVERSORES(TTipoNavegacao, TipoNavegacaoToTexto, TextoToTipoNavegacao, kTipoNavegacao,
                       kTipoNavegacao)
DFE_DEFINIR_CONVERSORES(TtpIntegra, TpIntegraToTexto, TextoToTpIntegra, kTpIntegra, kTpIntegra)
DFE_DEFINIR_CONVERSORES(TIndicador, IndicadorToTexto, TextoToIndicador, kIndicador, kIndicador)
DFE_DEFINIR_CONVERSORES(TIndicadorEx, IndicadorExToTexto, TextoToIndicadorEx, kIndicadorEx, kIndicadorEx)
DFE_DEFINIR_CONVERSORES(TpcnTipoNFe, TipoNFeToTexto, TextoToTipoNFe, kTipoNFe, kTipoNFe)

int CasasDecimais(TpcnTipoCampo tipo) {
  using TC = TpcnTipoCampo;
  // Decimal places of the fixed-decimal kinds; -1 for any other kind, including kinds not listed
  // here.
  switch (tipo) {
    case TC::tcDe1: return 1;
    case TC::tcDe2: return 2;
    case TC::tcDe3: return 3;
    case TC::tcDe4: return 4;
    case TC::tcDe5: return 5;
    case TC::tcDe6: return 6;
    case TC::tcDe7: return 7;
    case TC::tcDe8: return 8;
    case TC::tcDe10: return 10;
    default: return -1;
  }
}

// Only the reading direction is defined for the situation, through the same table lookup the
// converters use.
TSituacaoDFe TextoToSituacaoDFe(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kSituacaoDFe); }

// Groups CSOSN codes: 102, 103, 300 and 400 share "102", 202 and 203 share "202", and csosnVazio
// gives empty text.
std::string CSOSNIcmsToGrupo(TpcnCSOSNIcms valor) {
  switch (valor) {
    case CS::csosn101: return "101";
    case CS::csosn102:
    case CS::csosn103:
    case CS::csosn300:
    case CS::csosn400: return "102";
    case CS::csosn201: return "201";
    case CS::csosn202:
    case CS::csosn203: return "202";
    case CS::csosn500: return "500";
    case CS::csosn900: return "900";
    case CS::csosnVazio: break;
  }
  return {};
}

// The span views the static table and stays valid for the program's whole run.
std::span<const TEstadoUF> TabelaUF() { return kUF; }

int UFToCodigoUF(std::string_view uf) {
  // Exact, case-sensitive match on the letter pair; -1 when no state matches.
  for (const auto& estado : kUF)
    if (estado.Sigla == uf) return estado.Codigo;
  return -1;
}

std::string CodigoUFToUF(int codigo) {
  // An unknown numeric code gives empty text.
  for (const auto& estado : kUF)
    if (estado.Codigo == codigo) return std::string(estado.Sigla);
  return {};
}

std::span<const TEventoDFe> TabelaTpEvento() { return kEventos; }

std::string TpEventoToCodigo(TpcnTpEvento valor) {
  const auto i = static_cast<std::size_t>(valor);
  // Indexing by ordinal relies on the order the static_asserts enforce; an ordinal beyond the
  // table gives empty text.
  return i < kEventos.size() ? std::string(kEventos[i].Codigo) : std::string();
}

std::string TpEventoToNome(TpcnTpEvento valor) {
  const auto i = static_cast<std::size_t>(valor);
  // Rows with an empty name, such as teComprEntrega, also return empty text.
  return i < kEventos.size() ? std::string(kEventos[i].Nome) : std::string();
}

std::string SchemaDFeToNome(TSchemaDFe valor) { return TextoPorEnumerado(valor, kSchemas); }

TSchemaDFe TextoToSchemaDFe(std::string_view s) {
  // Everything from the first underscore on is dropped, and "sch" is prepended when missing:
  // "procNFe_x" becomes "schprocNFe".
  std::string nome(s.substr(0, s.find('_')));
  if (nome.compare(0, 3, "sch") != 0) nome.insert(0, "sch");
  bool ok = false;
  const TSchemaDFe valor = EnumeradoPorTexto(ok, nome, kSchemas);
  // Unlike the other readers, this one has no ok flag: an unknown name throws, and the message
  // shows the normalised name.
  if (!ok) throw EVORuException("\"" + nome + "\" não é um valor TSchemaDFe válido.");
  return valor;
}

void RegistrarConversorTpEvento(TStrToTpEvento conversor, std::string_view nomeDFe) {
  // Names are stored upper-cased, so "nfe" and "NFe" register and look up the same entry.
  std::string nome = platform::UpperCase(nomeDFe);
  auto& registro = ConversoresTpEvento();
  std::lock_guard trava(registro.Trava);
  // A second registration under the same name is ignored, and the first converter stays.
  for (const auto& item : registro.Conversores)
    if (item.NomeDFe == nome) return;
  registro.Conversores.push_back({std::move(conversor), std::move(nome)});
}

TpcnTpEvento TextoToTpEventoDFe(bool& ok, std::string_view s, std::string_view nomeDFe) {
  const std::string nome = platform::UpperCase(nomeDFe);
  // Matching converters are copied under the lock and called after it is released. A converter can
  // therefore use the registry itself without deadlocking on the non-recursive mutex.
  std::vector<TStrToTpEvento> escolhidos;
  {
    auto& registro = ConversoresTpEvento();
    std::lock_guard trava(registro.Trava);
    for (const auto& item : registro.Conversores)
      if (item.NomeDFe == nome && item.StrToTpEventoMethod) escolhidos.push_back(item.StrToTpEventoMethod);
  }
  // With no converter for the name the result is teNaoMapeado, and ok keeps whatever value the
  // caller gave it.
  TpcnTpEvento resultado = TpcnTpEvento::teNaoMapeado;
  // Registration keeps one entry per name, so at most one converter runs here.
  for (const auto& conversor : escolhidos) resultado = conversor(ok, s);
  return resultado;
}

}  // namespace dfe
