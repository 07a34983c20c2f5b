#pragma once
// Vocabulary of the NFS-e framework: the enumerations the document model,
// the provider configuration, the component status and the operation inputs
// are built from, and the free functions that turn each coded enumeration
// into the text that travels in XML, JSON and INI documents and back.
//
// Every code table is one constant array read by both directions. Text of a
// value: the text of the last row holding the value, the empty text when none
// does. Value of a text: the text is compared without regard to letter case
// and without trimming, the last matching row wins and `ok` is true; with no
// match `ok` is false and the value is that of the table's first row. A row
// with an empty text matches the empty text. Nothing here raises.
//
// The enumerations whose codes change from one provider to another are
// declared here too; their conversions are the provider's (ConversoesProvedor.h).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace nfse {

// ---- Framework enumerations (no code text) ----------------------------------

enum class TStatusVORuNFSe {
  stNFSeIdle,
  stNFSeRecepcao,
  stNFSeConsultaSituacao,
  stNFSeConsulta,
  stNFSeCancelamento,
  stNFSeSubstituicao,
  stNFSeImprimir,
  stNFSeEmail,
  stNFSeAbrirSessao,
  stNFSeFecharSessao,
  stNFSeAguardaProcesso,
  stNFSeEnvioWebService,
  stNFSeGerarToken,
  stNFSeConsultarEvento,
  stNFSeConsultarDFe,
  stNFSeConsultarParam,
  stNFSeConsultarSeqRps,
  stNFSeConsultarLinkNFSe,
};
enum class TLayout { loABRASF, loProprio };
enum class TLayoutNFSe { lnfsProvedor, lnfsPadraoNacionalv1 };
enum class TtpXML { txmlRPS, txmlNFSe, txmlEspelho };
enum class TFormatoArq { tfaXml, tfaJson, tfaTxt };
enum class TAssinaturas { taConfigProvedor, taAssinar, taNaoAssinar };
enum class TTipoDANFSE { tpPadrao, tpISSDSF, tpFiorilli };
enum class TmodoEnvio { meAutomatico, meLoteAssincrono, meLoteSincrono, meUnitario, meTeste };
enum class TFormatoDiscriminacao { fdNenhum, fdConsolidado, fdTabulado, fdJson };
enum class TFormatoItemListaServico {
  filsComFormatacao,
  filsSemFormatacao,
  filsComFormatacaoSemZeroEsquerda,
  filsSemFormatacaoSemZeroEsquerda,
  filsNaoSeAplica,
};
enum class TLogradouroLocalPrestacaoServico { llpTomador, llpPrestador };

// The web-service operation of one exchange.
enum class TMetodo {
  tmRecepcionar,
  tmConsultarSituacao,
  tmConsultarLote,
  tmConsultarNFSePorRps,
  tmConsultarNFSe,
  tmConsultarNFSePorFaixa,
  tmConsultarNFSeServicoPrestado,
  tmConsultarNFSeServicoTomado,
  tmCancelarNFSe,
  tmGerar,
  tmGerarLote,
  tmRecepcionarSincrono,
  tmSubstituirNFSe,
  tmAbrirSessao,
  tmFecharSessao,
  tmTeste,
  tmTodos,
  tmGerarToken,
  tmEnviarEvento,
  tmConsultarEvento,
  tmConsultarDFe,
  tmConsultarParam,
  tmConsultarSeqRps,
  tmConsultarLinkNFSe,
  tmConsultarNFSePorChave,
};

// The provider dialects. The municipality table names a provider by its value
// name without "pro".
enum class TnfseProvedor {
  proNenhum,
  proPadraoNacional,
  proAbaco,
  proABase,
  proActcon,
  proAdm,
  proADPM,
  proAEG,
  proAgili,
  proAspec,
  proAssessorPublico,
  proAsten,
  proBauhaus,
  proBetha,
  proBHISS,
  proCenti,
  proCIGA,
  proCitta,
  proConam,
  proContass,
  proCoplan,
  proCTA,
  proCTAConsult,
  proDataSmart,
  proDBSeller,
  proDeISS,
  proDesenvolve,
  proDigifred,
  proDSF,
  proeGoverneISS,
  proeISS,
  proEL,
  proElmar,
  proEloTech,
  proEquiplano,
  proeReceita,
  proEtherium,
  proFacundo,
  proFGMaiss,
  profintelISS,
  proFiorilli,
  proFisco,
  proFISSLex,
  proFuturize,
  proGeisWeb,
  progeNFe,
  proGestaoISS,
  proGiap,
  proGinfes,
  proGiss,
  proGovBR,
  proGovDigital,
  proGoverna,
  proHorus,
  proiiBrasil,
  proInfisc,
  proIntertec,
  proIPM,
  proIsaneto,
  proISSBarueri,
  proISSCamacari,
  proISSCambe,
  proISSCampinas,
  proISSCuritiba,
  proISSDigital,
  proISSDSF,
  proISSe,
  proISSFortaleza,
  proISSGoiania,
  proISSIntel,
  proISSJoinville,
  proISSLegal,
  proISSLencois,
  proISSMap,
  proISSNatal,
  proISSNet,
  proISSPortoVelho,
  proISSRecife,
  proISSRio,
  proISSSalvador,
  proISSSaoPaulo,
  proISSSJP,
  proISSVitoria,
  proKalana,
  proLexsom,
  proLibre,
  proLink3,
  proMegaSoft,
  proMetropolisWeb,
  proMitra,
  proModernizacaoPublica,
  proNEAInformatica,
  proNFEletronica,
  proNFSeBrasil,
  proNotaInteligente,
  proPrescon,
  proPriMax,
  proProdata,
  proPRODAUB,
  proPronim,
  proPublica,
  proPublicSoft,
  proRLZ,
  proSam,
  proSaatri,
  proSafeWeb,
  proSH3,
  proSiam,
  proSiapNet,
  proSiappa,
  proSiapSistemas,
  proSiat,
  proSigCorp,
  proSigep,
  proSigISS,
  proSigISSWeb,
  proSilTecnologia,
  proSimple,
  proSimplISS,
  proSintese,
  proSisPMJP,
  proSistemas4R,
  proSmarAPD,
  proSmart4,
  proSoftPlan,
  proSpeedGov,
  proSSInformatica,
  proSudoeste,
  proSysISS,
  proSystemPro,
  proTcheInfo,
  proTecnos,
  proThema,
  proTinus,
  proTiplan,
  proTributus,
  proVersaTecnologia,
  proVirtual,
  proWebFisco,
  proWebISS,
  proXTRTecnologia,
};
inline constexpr int kQuantidadeProvedores = 141;

// The value name of each provider ("proBetha"), in value order.
extern const std::array<std::string_view, kQuantidadeProvedores> kNomesProvedores;

// ---- Coded enumerations of the municipal layouts and operation inputs -------

enum class TVersaoNFSe { ve100, ve101, ve102, ve103, ve200, ve201, ve202, ve203, ve204 };
enum class TStatusNFSe { snNormal, snCancelado, snSubstituido };
enum class TTipoEmissao { teNormalNFSe, teContigenciaNFSe };
enum class TEmpreitadaGlobal { EgConstrucaoCivil, EgOutros };
enum class TnfseFrete { tfPrestador, tfTomador };
enum class TnfseCanhoto { tcNenhum, tcCabecalho, tcRodape };
enum class TRegRec {
  regNenhum,
  regMovimento,
  regCancelado,
  regIsento,
  regImune,
  regNaoIncidencia,
  regEstimativa,
  regSocLiberal,
  regSimplesNacional,
  regMEI,
};
enum class TFrmRec {
  frmNenhum,
  frmNormal,
  frmRetidoNaFonte,
  frmSimplesNacional,
  frmFixoAnual,
  frmSemRecolhimento,
  frmDevidoOutroMunicipio,
  frmFixoMensal,
};
// Operation kind of a note (some layouts).
enum class TOperacao {
  toSemDeducao,
  toComDeducaoMateriais,
  toImuneIsenta,
  toDevolucaoSimplesRemessa,
  toIntermediacao,
};
enum class TUnidade { tuHora, tuQtde, tuMetroQuadrado, tuMetro, tuUnidadeMigrada5, tuMetroCubico, tuQuilo };
enum class TTipoLancamento {
  tlDevidoNoMunicPrestador,
  tlDevidoNoMunicTomador,
  tlSimplesNacional,
  tlIsentoImune,
  tlCancelado,
};
enum class TLocalPrestacao { lpMunicipio, lpForaMunicipio };
enum class TtpConsulta {
  tcPorNumero,
  tcPorFaixa,
  tcPorPeriodo,
  tcServicoPrestado,
  tcServicoTomado,
  tcPorCodigoVerificacao,
  tcPorChave,
};
enum class TtpPeriodo { tpEmissao, tpCompetencia };
enum class TtpRetorno { trXml, trPDF };

// Nature of the operation: every noN has the decimal text of N; noNenhum has
// no text.
enum class TnfseNaturezaOperacao {
  no0,
  no1,
  no2,
  no3,
  no4,
  no5,
  no6,
  no7,
  no8,
  no9,
  no10,
  no11,
  no12,
  no13,
  no14,
  no15,
  no17,
  no18,
  no50,
  no51,
  no52,
  no53,
  no54,
  no55,
  no56,
  no57,
  no58,
  no59,
  no60,
  no61,
  no62,
  no63,
  no64,
  no65,
  no66,
  no67,
  no68,
  no69,
  no70,
  no71,
  no72,
  no78,
  no79,
  no81,
  no91,
  no101,
  no102,
  no103,
  no104,
  no105,
  no106,
  no107,
  no108,
  no109,
  no110,
  no111,
  no112,
  no113,
  no114,
  no115,
  no116,
  no117,
  no118,
  no119,
  no121,
  no200,
  no201,
  no300,
  no301,
  no400,
  no501,
  no511,
  no512,
  no515,
  no521,
  no522,
  no539,
  no541,
  no549,
  no551,
  no601,
  no611,
  no612,
  no613,
  no615,
  no616,
  no621,
  no622,
  no701,
  no711,
  no712,
  no901,
  no902,
  no911,
  no912,
  no921,
  no931,
  no951,
  no952,
  no971,
  no981,
  no991,
  noNenhum,
};

// ---- Enumerations whose codes the provider gives ----------------------------

enum class TSituacaoLoteRps {
  sLoteNaoRecibo,
  sLoteNaoProcessado,
  sLoteProcessadoErro,
  sLoteProcessadoSucesso,
  sLoteProcessadoAviso,
  sLoteEmProcessamento,
  sLoteValidado,
  sLoteImportado,
};
enum class TnfseSimNao { snSim, snNao };
enum class TnfseSimNaoOpc { snoSim, snoNao, snoNenhum };
enum class TnfseRegimeEspecialTributacao {
  retNenhum,
  retMicroempresaMunicipal,
  retEstimativa,
  retSociedadeProfissionais,
  retCooperativa,
  retMicroempresarioIndividual,
  retMicroempresarioEmpresaPP,
  retLucroReal,
  retLucroPresumido,
  retSimplesNacional,
  retImune,
  retEmpresaIndividualRELI,
  retEmpresaPP,
  retMicroEmpresario,
  retOutros,
  retMovimentoMensal,
  retISSQNAutonomos,
  retISSQNSociedade,
  retNotarioRegistrador,
  retTribFaturamentoVariavel,
  retFixo,
  retIsencao,
  retExigibSuspensaJudicial,
  retExigibSuspensaAdm,
};
enum class TnfseSituacaoTributaria {
  stRetencao,
  stNormal,
  stSubstituicao,
  stNenhum,
  stRetidoForaMunicipio,
  stDevidoForaMunicipioNaoRetido,
};
enum class TnfseResponsavelRetencao { rtTomador, rtPrestador, rtIntermediario, rtNenhum };
enum class TTipoPessoa { tpPFNaoIdentificada, tpPF, tpPJdoMunicipio, tpPJforaMunicipio, tpPJforaPais };
enum class TnfseExigibilidadeISS {
  exiExigivel,
  exiNaoIncidencia,
  exiIsencao,
  exiExportacao,
  exiImunidade,
  exiSuspensaDecisaoJudicial,
  exiSuspensaProcessoAdministrativo,
  exiISSFixo,
};
enum class TTipoRPS { trRPS, trNFConjugada, trCupom, trNone };
enum class TSituacaoTrib {
  tsTributadaNoPrestador,
  tsTibutadaNoTomador,
  tsIsenta,
  tsImune,
  tsNaoTributada,
  tsFixo,
  tsOutroMunicipio,
};
enum class TTributacao {
  ttIsentaISS,
  ttNaoIncidencianoMunic,
  ttImune,
  ttExigibilidadeSusp,
  ttNaoTributavel,
  ttTributavel,
  ttTributavelFixo,
  ttTributavelSN,
  ttMEI,
};
enum class TTipoDeducao {
  tdNenhum,
  tdMateriais,
  tdSubEmpreitada,
  tdValor,
  tdVeiculacao,
  tdPercentual,
  tdPercMateriais,
  tdIntermediacao,
  tdEquipamento,
};
enum class TDeducaoPor { dpNenhum, dpPercentual, dpValor };
enum class TTipoTributacaoRPS {
  ttTribnoMun,
  ttTribforaMun,
  ttTribnoMunIsento,
  ttTribforaMunIsento,
  ttTribnoMunImune,
  ttTribforaMunImune,
  ttTribnoMunSuspensa,
  ttTribforaMunSuspensa,
  ttExpServicos,
  ttSimplesNacional,
  ttRetidonoMun,
};
enum class TnfseCondicaoPagamento {
  cpAVista,
  cpNaApresentacao,
  cpAPrazo,
  cpCartaoCredito,
  cpCartaoDebito,
  cpDeposito,
  cpCheque,
  cpPIX,
};
enum class TStatusRPS { srNormal, srCancelado };

// ---- Conversions ---------------------------------------------------------------

std::string VersaoNFSeToTexto(TVersaoNFSe t);
TVersaoNFSe TextoToVersaoNFSe(bool& ok, std::string_view s);
std::string StatusNFSeToStr(TStatusNFSe t);
TStatusNFSe StrToStatusNFSe(bool& ok, std::string_view s);
std::string NaturezaOperacaoToStr(TnfseNaturezaOperacao t);
TnfseNaturezaOperacao StrToNaturezaOperacao(bool& ok, std::string_view s);
std::string TipoEmissaoToStr(TTipoEmissao t);
TTipoEmissao StrToTipoEmissao(bool& ok, std::string_view s);
std::string EmpreitadaGlobalToStr(TEmpreitadaGlobal t);
TEmpreitadaGlobal StrToEmpreitadaGlobal(bool& ok, std::string_view s);
std::string FreteToStr(TnfseFrete t);
TnfseFrete StrToFrete(bool& ok, std::string_view s);
std::string CanhotoToStr(TnfseCanhoto t);
TnfseCanhoto StrToCanhoto(bool& ok, std::string_view s);
std::string RegRecToStr(TRegRec t);
TRegRec StrToRegRec(bool& ok, std::string_view s);
std::string FrmRecToStr(TFrmRec t);
TFrmRec StrToFrmRec(bool& ok, std::string_view s);
std::string OperacaoToStr(TOperacao t);
TOperacao StrToOperacao(bool& ok, std::string_view s);
std::string UnidadeToStr(TUnidade t);
TUnidade StrToUnidade(bool& ok, std::string_view s);
std::string TipoLancamentoToStr(TTipoLancamento t);
TTipoLancamento StrToTipoLancamento(bool& ok, std::string_view s);
std::string LocalPrestacaoToStr(TLocalPrestacao t);
TLocalPrestacao StrToLocalPrestacao(bool& ok, std::string_view s);
std::string tpConsultaToStr(TtpConsulta t);
TtpConsulta StrTotpConsulta(bool& ok, std::string_view s);
TtpPeriodo StrTotpPeriodo(bool& ok, std::string_view s);
TtpRetorno StrTotpRetorno(bool& ok, std::string_view s);

// ---- Text utilities --------------------------------------------------------------

// "pro" + name looked up among the provider value names without regard to
// letter case; proNenhum when none matches.
TnfseProvedor NomeToProvedor(std::string_view nome);

// The first element `nome` of an XML text: its content, or with `manterTag`
// the whole element with its tags (attributes included). Only a whole tag
// name matches ("Numero" does not match NumeroLote), and an empty element
// written "<nome/>" gives the empty content. With `permitirPrefixo`, an
// element written with a namespace prefix ("<ns2:nome>") is found through the
// prefix the text uses (letter case then ignored). Empty when nothing is found.
std::string ExtrairTagXml(std::string_view texto, std::string_view nome, bool manterTag, bool permitirPrefixo);

// The long name of a note: the state code on 2 digits, the issue date as
// "YYMM", the CNPJ text unchanged, the model on 2 digits and the number on 15
// digits (zeros on the left; a longer number keeps its leftmost characters).
std::string GerarNomeLongoNFSe(int ufCode, platform::TDateTime issueDate, std::string_view cnpj, int64_t number,
                               int model);

}  // namespace nfse
