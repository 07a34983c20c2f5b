#pragma once
// Enumerations of the national NFS-e standard (the DPS declaration, the NFS-e
// it produces, its events and the municipal parameters) with their code
// texts, the sixteen event codes and the names of the municipal parameter
// groups.
//
// The conversions follow the rules of Conversao.h (last matching row, letter
// case ignored, first row's value with ok false), except StrToindCompGov and
// StrTomodoPrestServ: they compare exactly and raise EVORuException
// "Valor string inválido para <type>: <text>" on a text outside their list.
#include <string>
#include <string_view>

namespace nfse {

enum class TtpEmit { tePrestador, teTomador, teIntermediario };
enum class TOptanteSN { osnNaoOptante, osnOptanteMEI, osnOptanteMEEPP };
enum class TRegimeApuracaoSN { raFederaisMunicipalpeloSN, raFederaisSN, raFederaisMunicipalforaSN };
enum class TcMotivo { cmDesenquadramento, cmEnquadramento, cmInclusao, cmExclusao, cmRejeicao, cmOutros };
enum class TmdPrestacao {
  mpDesconhecido,
  mpTransfronteirico,
  mpConsumoBrasil,
  mpPresencaComercialExterior,
  mpMovimentoTempPessoasFisicas,
};
enum class TvincPrest { vpSemVinculo, vpControlada, vpControladora, vpColigada, vpMatriz, vpFilial, vpOutro };
enum class TmecAFComexP {
  mapsDesconhecido,
  mapsNenhum,
  mapsACC,
  mapsACE,
  mapsBNDESPos,
  mapsBNDESPre,
  mapsFGE,
  mapsPROEXEqual,
  mapsPROEXFinanc,
};
enum class TmecAFComexT {
  matsDesconhecido,
  matsNenhum,
  matsAdmPublica,
  matsAlugueis,
  matsArredondamento,
  matsComissao,
  matsDespesas,
  matsEventosFIFASubsidiaria,
  matsEventosFIFA,
  matsFretes,
  matsMaterialAeronautico,
  matsPromocaoBens,
  matsPromocaoTuristicos,
  matsPromocaoBrasilExt,
  matsPromocaoServicoExt,
  matsRECINE,
  matsRECOPA,
  matsPatentes,
  matsREICOMP,
  matsREIDI,
  matsREPENEC,
  matsREPES,
  matsRETAERO,
  matsRETID,
  matsRoyalties,
  matsServicosAvaliacao,
  matsZPE,
};
enum class TMovTempBens { mtDesconhecido, mtNao, mtVincDeclImport, mtVincDeclExport };
enum class Tcateg { cLocacao, cSubLocacao, cArrendamento, cDireitoPassagem, cPermissao };
enum class Tobjeto { oFerrovia, oRodovia, oPostes, oCabos, oDutos, oCondutos };
enum class TcategVeic {
  cvDesconhecido,
  cvAutomovel,
  cvCaminhao,
  cvAutomovelComSemiReboque,
  cvCaminhaoComSemiReboque,
  cvAutomovelComReboque,
  cvCaminhaoComReboque,
  cvCaminhaoTratorComSemiReboque,
  cvMotocicleta,
  cvVeiculoEspecial,
  cvVeiculoIsento,
};
enum class Trodagem { trSimples, trDupla };
enum class TtpDedRed {
  drAlimentacao,
  drMateriais,
  drProducaoExt,
  drReembolso,
  drRepasseConsorciado,
  drRepassePlanoSaude,
  drServicos,
  drSubEmpreitada,
  drOutrasDeducoes,
};
enum class TtribISSQN { tiOperacaoTributavel, tiImunidade, tiExportacao, tiNaoIncidencia };
enum class TtpImunidade {
  timNenhum,
  timImunidade,
  timPatrimonio,
  timTemplos,
  timPatrimonioPartidos,
  timLivros,
  timFonogramas,
};
enum class TtpRetISSQN { trNaoRetido, trRetidoPeloTomador, trRetidoPeloIntermediario };
enum class TtpBM { tbAliquota, tbReducaoBC, tbIsencao };
enum class TtpSusp { tsNenhum, tsDecisaoJudicial, tsProcessoAdm };
enum class TCST { cst00, cst01, cst02, cst03, cst04, cst05, cst06, cst07, cst08, cst09 };
enum class TtpRetPisCofins { trpcRetido, trpcNaoRetido, trpcNenhum };
enum class TindTotTrib { indNao, indSim };
enum class TambGer { agPrefeitura, agSistemaNacional };
enum class TtpEmis { tePadraoNacional, teProprio };
enum class TprocEmi { peWebService, peWebFisco, peAppFisco };
enum class TNaoNIF { tnnNaoInformado, tnnDispensado, tnnNaoExigencia };
enum class TindCompGov { icgNenhum, icgSim, icgNao };
enum class TmodoPrestServ { mpsPresencial, mpsNaoPresencial };

// The events of the national standard; the code ("e" and the six digits of
// the event type) is also the name of the event group element.
enum class TtpEvento {
  teCancelamento,
  teCancelamentoSubstituicao,
  teAnaliseParaCancelamento,
  teCancelamentoDeferido,
  teCancelamentoIndeferido,
  teConfirmacaoPrestador,
  teConfirmacaoTomador,
  teConfirmacaoIntermediario,
  teConfirmacaoTacita,
  teRejeicaoPrestador,
  teRejeicaoTomador,
  teRejeicaoIntermediario,
  teAnulacaoRejeicao,
  teCancelamentoPorOficio,
  teBloqueioPorOficio,
  teDesbloqueioPorOficio,
  teNenhum,
};

// The groups of the municipal parameters service.
enum class TParamMunic { pmAliquota, pmHistoricoAliquota, pmConvenio, pmRegimesEspeciais, pmRetencoes, pmBeneficios };

std::string tpEmitToStr(TtpEmit t);
TtpEmit StrTotpEmit(bool& ok, std::string_view s);
std::string OptanteSNToStr(TOptanteSN t);
TOptanteSN StrToOptanteSN(bool& ok, std::string_view s);
std::string RegimeApuracaoSNToStr(TRegimeApuracaoSN t);
TRegimeApuracaoSN StrToRegimeApuracaoSN(bool& ok, std::string_view s);
std::string cMotivoToStr(TcMotivo t);
TcMotivo StrTocMotivo(bool& ok, std::string_view s);
std::string mdPrestacaoToStr(TmdPrestacao t);
TmdPrestacao StrTomdPrestacao(bool& ok, std::string_view s);
std::string vincPrestToStr(TvincPrest t);
TvincPrest StrTovincPrest(bool& ok, std::string_view s);
std::string mecAFComexPToStr(TmecAFComexP t);
TmecAFComexP StrTomecAFComexP(bool& ok, std::string_view s);
std::string mecAFComexTToStr(TmecAFComexT t);
TmecAFComexT StrTomecAFComexT(bool& ok, std::string_view s);
std::string MovTempBensToStr(TMovTempBens t);
TMovTempBens StrToMovTempBens(bool& ok, std::string_view s);
std::string categToStr(Tcateg t);
Tcateg StrTocateg(bool& ok, std::string_view s);
std::string objetoToStr(Tobjeto t);
Tobjeto StrToobjeto(bool& ok, std::string_view s);
std::string categVeicToStr(TcategVeic t);
TcategVeic StrTocategVeic(bool& ok, std::string_view s);
std::string rodagemToStr(Trodagem t);
Trodagem StrTorodagem(bool& ok, std::string_view s);
std::string tpDedRedToStr(TtpDedRed t);
TtpDedRed StrTotpDedRed(bool& ok, std::string_view s);
std::string tribISSQNToStr(TtribISSQN t);
TtribISSQN StrTotribISSQN(bool& ok, std::string_view s);
std::string tpImunidadeToStr(TtpImunidade t);
TtpImunidade StrTotpImunidade(bool& ok, std::string_view s);
std::string tpRetISSQNToStr(TtpRetISSQN t);
TtpRetISSQN StrTotpRetISSQN(bool& ok, std::string_view s);
std::string tpBMToStr(TtpBM t);
TtpBM StrTotpBM(bool& ok, std::string_view s);
std::string tpSuspToStr(TtpSusp t);
TtpSusp StrTotpSusp(bool& ok, std::string_view s);
std::string CSTToStr(TCST t);
TCST StrToCST(bool& ok, std::string_view s);
std::string tpRetPisCofinsToStr(TtpRetPisCofins t);
TtpRetPisCofins StrTotpRetPisCofins(bool& ok, std::string_view s);
std::string indTotTribToStr(TindTotTrib t);
TindTotTrib StrToindTotTrib(bool& ok, std::string_view s);
TambGer StrToambGer(bool& ok, std::string_view s);
TtpEmis StrTotpEmis(bool& ok, std::string_view s);
TprocEmi StrToprocEmi(bool& ok, std::string_view s);
std::string NaoNIFToStr(TNaoNIF t);
TNaoNIF StrToNaoNIF(bool& ok, std::string_view s);

// Event code ("e101101") and description; teNenhum has neither. A caller
// holding the bare six digits puts "e" in front before converting.
std::string tpEventoToStr(TtpEvento t);
std::string tpEventoToDesc(TtpEvento t);
TtpEvento StrTotpEvento(bool& ok, std::string_view s);

std::string ParamMunicToStr(TParamMunic t);

std::string indCompGovToStr(TindCompGov t);
TindCompGov StrToindCompGov(std::string_view s);
std::string modoPrestServToStr(TmodoPrestServ t);
TmodoPrestServ StrTomodoPrestServ(std::string_view s);

}  // namespace nfse
