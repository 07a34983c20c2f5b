/*
 * Implements the NF-e component on top of TVORuDFe. Schema file names come from the layout and
 * event tables. Each service call fills the matching object from WebServices(), runs it, and turns
 * a failed run into GerarException with that object's message.
 */
#include "dfe/nfe/VORuNFe.h"

#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/EventoComum.h"

namespace dfe::nfe {

std::string GerarNomeArqSchemaNFe(TVORuDFe& componente, TLayOut ALayOut, double VersaoServico) {
  return LocalizarSchemaDoServico(componente, LayOutToNomeServico(ALayOut), VersaoServico);
}

std::string GerarNomeArqSchemaEventoNFe(TVORuDFe& componente, TSchemaNFe ASchemaEventoNFe, double VersaoServico) {
  // Version 0 means none. For example, schEnvEPEC under the NFC-e model gives e110140, then NFCe,
  // "_v", the formatted version and ".xsd".
  if (VersaoServico == 0) return {};
  std::string nome = SchemaEventoNFeToTexto(ASchemaEventoNFe);
  if (ASchemaEventoNFe == TSchemaNFe::schEnvEPEC) nome += componente.GetNomeModeloDFe();
  return JuntarCaminho(componente.Configuracoes().Arquivos().PathSchemas(),
                       nome + "_v" + FormatarVersaoServico(VersaoServico) + ".xsd");
}

// FEventoNFe must exist before TWebServices, which keeps a reference to it. Since it is declared
// first, it is also destroyed after FWebServices.
TVORuNFe::TVORuNFe() {
  RegistrarConversoresNFe();
  FEventoNFe = std::make_unique<TEventoNFe>();
  FWebServices = std::make_unique<TWebServices>(*this, *FEventoNFe);
}

TVORuNFe::~TVORuNFe() = default;

// Relies on the configuration object being the TConfiguracoesNFe that CriarConfiguracoes makes.
TConfiguracoesNFe& TVORuNFe::Configuracoes() { return static_cast<TConfiguracoesNFe&>(TVORuDFe::Configuracoes()); }

std::unique_ptr<TConfiguracoes> TVORuNFe::CriarConfiguracoes() { return std::make_unique<TConfiguracoesNFe>(this); }

std::string TVORuNFe::NomeServicoToSchema(std::string_view NomeServico) { return NomeServicoToSchemaNFe(NomeServico); }

std::string TVORuNFe::GetNomeModeloDFe() { return ModeloDFToSigla(Configuracoes().Geral().ModeloDF()); }

std::string TVORuNFe::GetNameSpaceURI() { return std::string(kNameSpaceNFe); }

std::string TVORuNFe::LerVersaoDeParams(TLayOut LayOutServico) { return LerVersaoServicoNFe(*this, LayOutServico); }

void TVORuNFe::SetStatus(TStatusVORuNFe stNewStatus) {
  // Setting the current status again does nothing, so listeners see only real changes.
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

std::string TVORuNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico) {
  return GerarNomeArqSchemaNFe(*this, ALayOut, VersaoServico);
}

std::string TVORuNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico) {
  return GerarNomeArqSchemaEventoNFe(*this, ASchemaEventoNFe, VersaoServico);
}

bool TVORuNFe::Distribuicao(int32_t AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                            const std::string& AchNFe) {
  TDistribuicaoDFe& dist = WebServices().DistribuicaoDFe();
  dist.cUFAutor = AcUFAutor;
  dist.CNPJCPF = ACNPJCPF;
  dist.ultNSU = AultNSU;
  // Clearing NSU leaves ultNSU or chNFe as the only query, and the callers pass an empty string
  // for the other one.
  dist.NSU.clear();
  dist.chNFe = AchNFe;
  const bool resultado = dist.Executar();
  if (!resultado) GerarException(dist.Msg());
  return resultado;
}

bool TVORuNFe::DistribuicaoDFePorUltNSU(int32_t AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
  return Distribuicao(AcUFAutor, ACNPJCPF, AultNSU, {});
}

bool TVORuNFe::DistribuicaoDFePorChaveNFe(int32_t AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe) {
  return Distribuicao(AcUFAutor, ACNPJCPF, {}, AchNFe);
}

bool TVORuNFe::EnviarEvento(int64_t idLote) {
  TInfEventoCollection& eventos = EventoNFe().Evento;
  // The count is checked before the events are prepared or the batch is sent.
  ConferirQuantidadeEventos(*this, eventos.Count());
  TNFeEnvEvento& env = WebServices().EnvEvento();
  env.idLote = idLote;
  // The sender already holds this batch through the reference given when WebServices was built, so
  // only the lot id and the event preparation are set here.
  PrepararEventosDoLote(eventos, Configuracoes().WebServices().Ambiente());
  const bool resultado = env.Executar();
  if (!resultado) GerarException(env.Msg());
  return resultado;
}

}  // namespace dfe::nfe
