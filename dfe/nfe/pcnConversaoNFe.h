#pragma once
// Code tables of the NF-e messages and web services: event author, event
// codes, web-service layouts with their service and schema names, document
// model, layout version, event-detail schema names and two codes of event
// details. Each pair of conversions reads one table (see dfe/core/pcnConversao.h
// for the lookup rules).
//
// Loading this unit registers TextoToTpEventoNFe under the model name "NFe"
// in the core's event-code registry; RegistrarConversoresNFe does the same
// explicitly and may be called any number of times.
#include <string>
#include <string_view>

#include "dfe/core/pcnConversao.h"

namespace dfe::nfe {

enum class TpcnTipoAutor { taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros };

enum class TLayOut {
  LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
  LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest,
  LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe, LayDistDFeInt,
  LayNFCeEPEC, LayNFeURLQRCode, LayURLConsultaNFe, LayURLConsultaNFCe
};

enum class TSchemaNFe {
  schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto, schEnvEPEC,
  schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento, schconsNFeDest, schdownloadNFe,
  schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC, schCancSubst, schPedProrrog1, schPedProrrog2,
  schCanPedProrrog1, schCanPedProrrog2, schManifDestConfirmacao, schManifDestCiencia,
  schManifDestDesconhecimento, schManifDestOperNaoRealizada, schCompEntrega, schCancCompEntrega,
  schAtorInteressadoNFe, schInsucessoEntregaNFe, schCancInsucessoEntregaNFe, schConcFinanceira,
  schCancConcFinanceira
};

enum class TpcnModeloDF { moNFe, moNFCe };
enum class TpcnVersaoDF { ve200, ve300, ve310, ve400 };
enum class TAutorizacao { taNaoPermite, taPermite, taNaoInformar };
enum class TtpMotivo { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };

// The service an NF-e component is running (shown while a web service runs).
enum class TStatusVORuNFe { stIdle, stNFeStatusServico, stNFeConsulta, stNFeEvento, stDistDFeInt };

std::string TipoAutorToTexto(TpcnTipoAutor valor);
TpcnTipoAutor TextoToTipoAutor(bool& ok, std::string_view s);

// NF-e event code to event; value to code is the core's TpEventoToCodigo.
TpcnTpEvento TextoToTpEventoNFe(bool& ok, std::string_view s);

std::string LayOutToNomeServico(TLayOut valor);
TLayOut NomeServicoToLayOut(bool& ok, std::string_view s);
TSchemaNFe LayOutToSchemaNFe(TLayOut valor);
// The value's name without "sch" ("distDFeInt").
std::string SchemaNFeToTexto(TSchemaNFe valor);
// The schema of an event detail ("e210210"); empty for other schemas.
std::string SchemaEventoNFeToTexto(TSchemaNFe valor);

std::string ModeloDFToTexto(TpcnModeloDF valor);
TpcnModeloDF TextoToModeloDF(bool& ok, std::string_view s);
// "NFCe" for moNFCe, "NFe" for anything else.
std::string ModeloDFToSigla(TpcnModeloDF valor);

TpcnVersaoDF TextoToVersaoDF(bool& ok, std::string_view s);
std::string VersaoDFToTexto(TpcnVersaoDF valor);
double VersaoDFToNumero(TpcnVersaoDF valor);

std::string AutorizacaoToTexto(TAutorizacao valor);
TAutorizacao TextoToAutorizacao(bool& ok, std::string_view s);
std::string MotivoInsucessoToTexto(TtpMotivo valor);
TtpMotivo TextoToMotivoInsucesso(bool& ok, std::string_view s);

// Registers TextoToTpEventoNFe under "NFe" (a repeated call changes nothing).
void RegistrarConversoresNFe();

}  // namespace dfe::nfe
