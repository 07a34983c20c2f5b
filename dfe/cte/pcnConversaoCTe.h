#pragma once
// Code tables of the CT-e messages and web services: event codes, web-service
// layouts with their service and schema names, layout version, document model
// and the codes of event details (service taker, cash kind, delivery-failure
// motive). Lookup rules: dfe/core/pcnConversao.h.
//
// Loading this unit registers TextoToTpEventoCTe under the model name "CTe"
// in the core's event-code registry; RegistrarConversoresCTe does the same
// explicitly and may be called any number of times.
#include <string>
#include <string_view>

#include "dfe/core/pcnConversao.h"

namespace dfe::cte {

enum class TLayOutCTe {
  LayCTeRecepcao, LayCTeRetRecepcao, LayCTeCancelamento, LayCTeInutilizacao, LayCTeConsulta,
  LayCTeStatusServico, LayCTeCadastro, LayCTeEvento, LayCTeEventoAN, LayCTeDistDFeInt, LayCTeRecepcaoOS,
  LayCTeRecepcaoSinc, LayCTeRecepcaoGTVe, LayCTeURLQRCode, LayURLConsultaCTe, LayCTeRecepcaoSimp
};

enum class TSchemaCTe {
  schErro, schCTe, schCTeOS, schGTVe, schcancCTe, schInutCTe, schEventoCTe, schCTeSimp, schconsReciCTe,
  schconsSitCTe, schconsStatServCTe, schconsCad, schcteModalAereo, schcteModalAquaviario,
  schcteModalDutoviario, schcteModalFerroviario, schcteModalRodoviario, schcteMultiModal, schevEPECCTe,
  schevCancCTe, schevRegMultimodal, schevCCeCTe, schdistDFeInt, schcteModalRodoviarioOS,
  schevPrestDesacordo, schevGTV, schevCECTe, schevCancCECTe, schevCancPrestDesacordo, schevIECTe,
  schevCancIECTe
};

enum class TVersaoCTe { ve200, ve300, ve400 };
enum class TModeloCTe { moCTe, moGTVe, moCTeOS, moCTeSimp };
enum class TpcteTomador { tmRemetente, tmExpedidor, tmRecebedor, tmDestinatario, tmOutros };
enum class TEspecie { teNumerario, teCheque, teMoeda, teOutros };
enum class TtpMotivo { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };

// The service a CT-e component is running (shown while a web service runs).
enum class TStatusVORuCTe { stCTeIdle, stCTeStatusServico, stCTeConsulta, stCTeEvento, stCTeDistDFeInt };

// CT-e event code to event; value to code is the core's TpEventoToCodigo.
TpcnTpEvento TextoToTpEventoCTe(bool& ok, std::string_view s);

std::string LayOutCTeToNomeServico(TLayOutCTe valor);
TLayOutCTe NomeServicoToLayOutCTe(bool& ok, std::string_view s);
TSchemaCTe LayOutCTeToSchemaCTe(TLayOutCTe valor);
// The value's name without "sch" ("distDFeInt", "evPrestDesacordo").
std::string SchemaCTeToTexto(TSchemaCTe valor);

TVersaoCTe TextoToVersaoCTe(bool& ok, std::string_view s);
double VersaoCTeToNumero(TVersaoCTe valor);

std::string ModeloCTeToTexto(TModeloCTe valor);
// "57" always reads as moCTe.
TModeloCTe TextoToModeloCTe(bool& ok, std::string_view s);
// "GTVe", "CTeOS", "CTeSimp"; "CTe" for anything else.
std::string ModeloCTeToSigla(TModeloCTe valor);

std::string TomadorToTexto(TpcteTomador valor);
TpcteTomador TextoToTomador(bool& ok, std::string_view s);
std::string EspecieToTexto(TEspecie valor);
TEspecie TextoToEspecie(bool& ok, std::string_view s);
std::string MotivoInsucessoCTeToTexto(TtpMotivo valor);
TtpMotivo TextoToMotivoInsucessoCTe(bool& ok, std::string_view s);

// Registers TextoToTpEventoCTe under "CTe" (a repeated call changes nothing).
void RegistrarConversoresCTe();

}  // namespace dfe::cte
