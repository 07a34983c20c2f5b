#pragma once
// Fiscal enumerations of the NF-e and CT-e messages and their code texts.
//
// Every code table is one constant array of (value, code text) rows, read by
// both conversion directions, so each code is written once. Text to value
// compares without regard to letter case (accented letters included) and
// without trimming; the last matching row wins. A text outside a table gives
// the value of the table's FIRST ROW with ok = false; for most tables that is
// the enumeration's first value, but the ICMS situation table starts with
// cstVazio and the ISSQN regime table with RTISSNenhum.
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace dfe {

// One row of a code table.
template <typename E>
struct TCodigoEnum {
  E Valor;
  std::string_view Texto;
};

// A code table of N rows.
template <typename E, std::size_t N>
using TTabelaCodigo = std::array<TCodigoEnum<E>, N>;

// Equality without regard to the letter case of ASCII, Latin-1 and Latin
// Extended-A letters ("AÇÃO" equals "ação"). No trimming.
bool MesmoTextoSemCaixa(std::string_view a, std::string_view b);

// Text to value over a code table (any range of TCodigoEnum rows).
template <typename Tabela>
auto EnumeradoPorTexto(bool& ok, std::string_view s, const Tabela& tabela)
    -> decltype(std::begin(tabela)->Valor) {
  using E = decltype(std::begin(tabela)->Valor);
  const E* achado = nullptr;
  for (const auto& linha : tabela)
    if (MesmoTextoSemCaixa(s, linha.Texto)) achado = &linha.Valor;
  ok = achado != nullptr;
  if (achado) return *achado;
  return std::begin(tabela) == std::end(tabela) ? E{} : std::begin(tabela)->Valor;
}

// Value to text over a code table: the text of the last row holding the
// value; the empty text when no row does.
template <typename Tabela, typename E>
std::string TextoPorEnumerado(E valor, const Tabela& tabela) {
  std::string_view texto;
  for (const auto& linha : tabela)
    if (linha.Valor == valor) texto = linha.Texto;
  return std::string(texto);
}

// The entry at the value's ordinal, for tables with one entry per value; the
// empty text for an ordinal outside the table.
template <typename E>
std::string TextoPorIndice(E valor, std::span<const std::string_view> textos) {
  const auto i = static_cast<std::size_t>(valor);
  return i < textos.size() ? std::string(textos[i]) : std::string();
}

// ---- Enumerations without code texts --------------------------------------

// Value kinds of the string XML writer and reader.
enum class TpcnTipoCampo {
  tcStr, tcInt, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8,
  tcDe10, tcHor, tcDatCFe, tcHorCFe, tcDatVcto, tcDatHorCFe, tcBoolStr, tcStrOrig, tcNumStr,
  tcInt64, tcDe1, tcDatBol
};
// Number of decimals of a decimal kind (tcDe1 .. tcDe10); -1 for the others.
int CasasDecimais(TpcnTipoCampo tipo);

enum class TpcnTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum class TPosRecibo { prCabecalho, prRodape, prEsquerda };
enum class TPosReciboLayout { prlPadrao, prlBarra };
enum class TpcnTamanhoPapel { tpA4, tpA4_2vias, tpA5 };

// ---- Enumerations with code texts ------------------------------------------

enum class TpcnTipoImpressao { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };
enum class TpcnTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };
enum class TpcnTipoAmbiente { taProducao, taHomologacao };
enum class TpcnProcessoEmissao {
  peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};
enum class TpcnOrigemMercadoria {
  oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
  oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
  oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
  oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70,
  oeReservadoParaUsoFuturo, oeVazio
};
enum class TpcnCSOSNIcms {
  csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400,
  csosn500, csosn900
};
enum class TpcnCSTIcms {
  cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
  cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN, cstRep60, cst02, cst15,
  cst53, cst61, cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74
};
enum class TpcnCstPis {
  pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52,
  pis53, pis54, pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70,
  pis71, pis72, pis73, pis74, pis75, pis98, pis99
};
enum class TpcnCstCofins {
  cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52,
  cof53, cof54, cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70,
  cof71, cof72, cof73, cof74, cof75, cof98, cof99
};
enum class TpcteTipoRodado { trNaoAplicavel, trTruck, trToco, trCavaloMecanico, trVAN, trUtilitario, trOutros };
enum class TpcteTipoCarroceria { tcNaoAplicavel, tcAberta, tcFechada, tcGraneleira, tcPortaContainer, tcSider };
enum class TpcnRegTribISSQN {
  RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa,
  RTISSMEI, RTISSMEEPP, RTISSNenhum
};
enum class TpcnUnidTransp { utRodoTracao, utRodoReboque, utNavio, utBalsa, utAeronave, utVagao, utOutros };
enum class TpcnUnidCarga { ucContainer, ucULD, ucPallet, ucOutros };
enum class TpcnindIEDest { inContribuinte, inIsento, inNaoContribuinte };
enum class TpcnindIncentivo { iiSim, iiNao };
enum class TpcteProp { tpTACAgregado, tpTACIndependente, tpOutros };
enum class TUnidMed { uM3, uKG, uTON, uUNIDADE, uLITROS, uMMBTU };
enum class TSituacaoDFe { snAutorizado, snDenegado, snCancelado, snEncerrado };
enum class TpcteModal { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };
enum class TTipoNavegacao { tnInterior, tnCabotagem };
enum class TtpIntegra { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
enum class TIndicador { tiSim, tiNao };
enum class TIndicadorEx { tieNenhum, tieSim, tieNao };
enum class TpcnTipoNFe { tnEntrada, tnSaida };

// Typed converters: value to code text (empty for a value outside the table)
// and code text to value (see the miss rule above). The two macros declare
// and define such a pair over code tables, for every module of code tables.
#define DFE_DECLARAR_CONVERSORES(Enum, ParaTexto, DeTexto) \
  std::string ParaTexto(Enum valor);                       \
  Enum DeTexto(bool& ok, std::string_view s);
#define DFE_DEFINIR_CONVERSORES(Enum, ParaTexto, DeTexto, TabParaTexto, TabDeTexto)                     \
  std::string ParaTexto(Enum valor) { return ::dfe::TextoPorEnumerado(valor, TabParaTexto); }           \
  Enum DeTexto(bool& ok, std::string_view s) { return ::dfe::EnumeradoPorTexto(ok, s, TabDeTexto); }

DFE_DECLARAR_CONVERSORES(TpcnTipoImpressao, TipoImpressaoToTexto, TextoToTipoImpressao)
DFE_DECLARAR_CONVERSORES(TpcnTipoEmissao, TipoEmissaoToTexto, TextoToTipoEmissao)
DFE_DECLARAR_CONVERSORES(TpcnTipoAmbiente, TipoAmbienteToTexto, TextoToTipoAmbiente)
DFE_DECLARAR_CONVERSORES(TpcnProcessoEmissao, ProcessoEmissaoToTexto, TextoToProcessoEmissao)
DFE_DECLARAR_CONVERSORES(TpcnOrigemMercadoria, OrigemMercadoriaToTexto, TextoToOrigemMercadoria)
DFE_DECLARAR_CONVERSORES(TpcnCSOSNIcms, CSOSNIcmsToTexto, TextoToCSOSNIcms)
DFE_DECLARAR_CONVERSORES(TpcnCSTIcms, CSTIcmsToTexto, TextoToCSTIcms)
DFE_DECLARAR_CONVERSORES(TpcnCstPis, CSTPisToTexto, TextoToCSTPis)
DFE_DECLARAR_CONVERSORES(TpcnCstCofins, CSTCofinsToTexto, TextoToCSTCofins)
DFE_DECLARAR_CONVERSORES(TpcteTipoRodado, TipoRodadoToTexto, TextoToTipoRodado)
DFE_DECLARAR_CONVERSORES(TpcteTipoCarroceria, TipoCarroceriaToTexto, TextoToTipoCarroceria)
DFE_DECLARAR_CONVERSORES(TpcnRegTribISSQN, RegTribISSQNToTexto, TextoToRegTribISSQN)
DFE_DECLARAR_CONVERSORES(TpcnUnidTransp, UnidTranspToTexto, TextoToUnidTransp)
DFE_DECLARAR_CONVERSORES(TpcnUnidCarga, UnidCargaToTexto, TextoToUnidCarga)
DFE_DECLARAR_CONVERSORES(TpcnindIEDest, IndIEDestToTexto, TextoToIndIEDest)
DFE_DECLARAR_CONVERSORES(TpcnindIncentivo, IndIncentivoToTexto, TextoToIndIncentivo)
DFE_DECLARAR_CONVERSORES(TpcteProp, TipoProprietarioToTexto, TextoToTipoProprietario)
DFE_DECLARAR_CONVERSORES(TUnidMed, UnidMedToTexto, TextoToUnidMed)
DFE_DECLARAR_CONVERSORES(TpcteModal, ModalToTexto, TextoToModal)
DFE_DECLARAR_CONVERSORES(TTipoNavegacao, TipoNavegacaoToTexto, TextoToTipoNavegacao)
DFE_DECLARAR_CONVERSORES(TtpIntegra, TpIntegraToTexto, TextoToTpIntegra)
DFE_DECLARAR_CONVERSORES(TIndicador, IndicadorToTexto, TextoToIndicador)
DFE_DECLARAR_CONVERSORES(TIndicadorEx, IndicadorExToTexto, TextoToIndicadorEx)
DFE_DECLARAR_CONVERSORES(TpcnTipoNFe, TipoNFeToTexto, TextoToTipoNFe)

// The situation of a summarised document is only ever read.
TSituacaoDFe TextoToSituacaoDFe(bool& ok, std::string_view s);

// The code of the ICMSSN group that carries a CSOSN ("ICMSSN" + code):
// 101; 102 for 102, 103, 300, 400; 201; 202 for 202, 203; 500; 900; empty for
// csosnVazio.
std::string CSOSNIcmsToGrupo(TpcnCSOSNIcms valor);

// ---- States ------------------------------------------------------------------

// The 27 states: abbreviation and two-digit IBGE code.
struct TEstadoUF {
  std::string_view Sigla;
  int Codigo;
};
std::span<const TEstadoUF> TabelaUF();

// IBGE code of an abbreviation (exact: upper case, no trimming); -1 when unknown.
int UFToCodigoUF(std::string_view uf);
// Abbreviation of an IBGE code; empty when unknown.
std::string CodigoUFToUF(int codigo);

// ---- Events --------------------------------------------------------------------

enum class TpcnTpEvento {
  teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia,
  teManifDestDesconhecimento, teManifDestOperNaoRealizada, teEncerramento, teEPEC,
  teInclusaoCondutor, teMultiModal, teRegistroPassagem, teRegistroPassagemBRId, teEPECNFe,
  teRegistroCTe, teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID, teCTeCancelado,
  teMDFeCancelado, teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1,
  teCanPedProrrog2, teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2,
  teRegistroPassagemNFe, teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado,
  tePrestDesacordo, teGTV, teMDFeAutorizado2, teNaoEmbarque, teMDFeCancelado2,
  teMDFeAutorizadoComCTe, teRegPasNfeProMDFe, teRegPasNfeProMDFeCte, teRegPasAutMDFeComCte,
  teCancelamentoMDFeAutComCTe, teAverbacaoExportacao, teAutCteComplementar,
  teCancCteComplementar, teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC,
  teLiberacaoPrazoCanc, teAutorizadoRedespacho, teautorizadoRedespIntermed,
  teAutorizadoSubcontratacao, teautorizadoServMultimodal, teCancSubst, teAlteracaoPoltrona,
  teComprEntrega, teCancComprEntrega, teInclusaoDFe, teAutorizadoSubstituicao,
  teAutorizadoAjuste, teLiberacaoPrazoCancelado, tePagamentoOperacao, teExcessoBagagem,
  teEncerramentoFisco, teComprEntregaNFe, teCancComprEntregaNFe, teAtorInteressadoNFe,
  teComprEntregaCTe, teCancComprEntregaCTe, teConfirmaServMDFe, teAlteracaoPagtoServMDFe,
  teCancPrestDesacordo, teInsucessoEntregaCTe, teCancInsucessoEntregaCTe,
  teInsucessoEntregaNFe, teCancInsucessoEntregaNFe, teConcFinanceira, teCancConcFinanceira,
  teRegistroPassagemMDFe
};

// One row per event value, in enumeration order: its code and its name (the
// name of the event folders; empty for the events that have none). Several
// codes serve two events (an NF-e one and a CT-e or MDF-e one).
struct TEventoDFe {
  TpcnTpEvento Valor;
  std::string_view Codigo;
  std::string_view Nome;
};
std::span<const TEventoDFe> TabelaTpEvento();

std::string TpEventoToCodigo(TpcnTpEvento valor);
std::string TpEventoToNome(TpcnTpEvento valor);

// ---- Schema of a distributed document -------------------------------------------

enum class TSchemaDFe {
  schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS,
  schprocEventoCTe, schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe,
  schprocEventoBPe, schprocGTVe, schprocCTeSimp
};

// The name of a TSchemaDFe value ("schresNFe").
std::string SchemaDFeToNome(TSchemaDFe valor);
// The schema of a distribution reply's schema attribute ("resNFe_v1.01.xsd"):
// the text before the first "_", with "sch" in front unless it starts with
// it, matched to the value names without regard to case. Throws
// EVORuException "\"<name>\" não é um valor TSchemaDFe válido." otherwise.
TSchemaDFe TextoToSchemaDFe(std::string_view s);

// ---- Event-code converters of the DF-e models --------------------------------

// Converts an event code text of one DF-e model; ok tells whether it was known.
using TStrToTpEvento = std::function<TpcnTpEvento(bool& ok, std::string_view s)>;

struct TStrToTpEventoDFe {
  TStrToTpEvento StrToTpEventoMethod;
  std::string NomeDFe;  // upper case
};

// Registers the converter of a model ("NFe", "CTe"); the name is kept in upper
// case and the first registration of a name stays. Meant to be called while
// the modules initialise; safe to call at static-initialisation time.
void RegistrarConversorTpEvento(TStrToTpEvento conversor, std::string_view nomeDFe);

// Converts with the converters registered for the model (name without regard
// to case); the last one's answer counts. teNaoMapeado, and ok untouched, when
// the model has none.
TpcnTpEvento TextoToTpEventoDFe(bool& ok, std::string_view s, std::string_view nomeDFe);

}  // namespace dfe
