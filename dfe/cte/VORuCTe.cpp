/*
 * Implements the CT-e component. The constructor builds the event batch, then the web-service set
 * that refers to it. The two public operations fill a web-service object, run it and turn a
 * failure into GerarException with that object's message. The schema-name helpers are free
 * functions taking any TVORuDFe, and the member versions pass the component itself.
 */
#include "dfe/cte/VORuCTe.h"

#include "dfe/cte/EnvEventoCTe.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/EventoComum.h"

namespace dfe::cte {

std::string GerarNomeArqSchemaCTe(TVORuDFe& componente, TLayOutCTe ALayOut, double VersaoServico) {
  return LocalizarSchemaDoServico(componente, LayOutCTeToNomeServico(ALayOut), VersaoServico);
}

std::string GerarNomeArqSchemaEventoCTe(TVORuDFe& componente, TSchemaCTe ASchemaEventoCTe, double VersaoServico) {
  // Example: schevPrestDesacordo at 4.0 gives the schema folder joined with "evPrestDesacordo_v",
  // the formatted version and ".xsd". A version of exactly 0 short-circuits to an empty string.
  if (VersaoServico == 0) return {};
  return JuntarCaminho(componente.Configuracoes().Arquivos().PathSchemas(),
                       SchemaCTeToTexto(ASchemaEventoCTe) + "_v" + componente.FormatarVersaoSchema(VersaoServico) +
                           ".xsd");
}

TVORuCTe::TVORuCTe() {
  // Registration is repeated here; the conversion header allows any number of calls.
  RegistrarConversoresCTe();
  FEventoCTe = std::make_unique<TEventoCTe>();
  // FEventoCTe must be made first because TWebServices keeps a reference to it. FWebServices is
  // declared after FEventoCTe, so it is also destroyed first, before the batch it refers to.
  FWebServices = std::make_unique<TWebServices>(*this, *FEventoCTe);
}

TVORuCTe::~TVORuCTe() = default;

// The downcast holds because CriarConfiguracoes makes a TConfiguracoesCTe.
TConfiguracoesCTe& TVORuCTe::Configuracoes() { return static_cast<TConfiguracoesCTe&>(TVORuDFe::Configuracoes()); }

std::unique_ptr<TConfiguracoes> TVORuCTe::CriarConfiguracoes() { return std::make_unique<TConfiguracoesCTe>(this); }

std::string TVORuCTe::NomeServicoToSchema(std::string_view NomeServico) { return NomeServicoToSchemaCTe(NomeServico); }

std::string TVORuCTe::GetNomeModeloDFe() { return ModeloCTeToSigla(Configuracoes().Geral().ModeloDF()); }

std::string TVORuCTe::GetNameSpaceURI() { return std::string(kNameSpaceCTe); }

std::string TVORuCTe::LerVersaoDeParams(TLayOutCTe LayOutServico) { return LerVersaoServicoCTe(*this, LayOutServico); }

void TVORuCTe::SetStatus(TStatusVORuCTe stNewStatus) {
  // OnStatusChange fires only on a real change; setting the same status twice calls it once.
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

std::string TVORuCTe::GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico) {
  return GerarNomeArqSchemaCTe(*this, ALayOut, VersaoServico);
}

std::string TVORuCTe::GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico) {
  return GerarNomeArqSchemaEventoCTe(*this, ASchemaEventoCTe, VersaoServico);
}

bool TVORuCTe::DistribuicaoDFePorUltNSU(int32_t AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
  TDistribuicaoDFe& dist = WebServices().DistribuicaoDFe();
  dist.cUFAutor = AcUFAutor;
  dist.CNPJCPF = ACNPJCPF;
  dist.ultNSU = AultNSU;
  // NSU and chCTe left by an earlier call are cleared, so this request carries only the values set
  // above.
  dist.NSU.clear();
  dist.chCTe.clear();
  const bool resultado = dist.Executar();
  if (!resultado) GerarException(dist.Msg());
  return resultado;
}

bool TVORuCTe::EnviarEvento(int64_t idLote) {
  TInfEventoCollection& eventos = EventoCTe().Evento;
  const int n = eventos.Count();
  ConferirQuantidadeEventos(*this, n);
  // One eventoCTe per message: a larger batch would send only its first
  // event and report the whole batch as sent.
  if (n > 1) GerarException(MsgLoteComVariosEventosCTe(n));

  TCTeEnvEvento& env = WebServices().EnvEvento();
  env.idLote = idLote;
  // The events are prepared with the configured environment before Executar sends them;
  // EventoCTe().Evento stays filled afterwards.
  PrepararEventosDoLote(eventos, Configuracoes().WebServices().Ambiente());
  const bool resultado = env.Executar();
  if (!resultado) GerarException(env.Msg());
  return resultado;
}

}  // namespace dfe::cte
