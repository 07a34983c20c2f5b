/*
 * Binds the SiapSistemas provider: each operation is a procedure element ending in ".Execute"
 * whose action and namespace carry markers that MarcasDoCliente fills from the municipality's
 * AliasCidade parameter, and ParametrosAusentes names that parameter when it is blank. Dialeto
 * builds one shared table of services, header and document elements on first use, and
 * GerarMsgDadosEmitir lays out the batch with its identifier and version as child elements.
 */
#include "nfse/providers/abrasf2/SiapSistemas.h"

#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// Header and data go inside one element named after the operation plus ".Execute" (for
// "GerarNfse", "nfse:GerarNfse.Execute"); the action and namespace stay as markers until the
// client's values replace them, and the answer is taken from the single element AResposta names.
TServicoNFSe OperacaoSiapSistemas(const std::string& AOperacao, const std::string& AAcao, const std::string& AResposta) {
  const std::string elemento = "nfse:" + AOperacao + ".Execute";
  return {.Acao = "{SoapActionSiap}" + AAcao,
          .Corpo = "<" + elemento + ">{cabecalho}{dados}</" + elemento + ">",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {AResposta},
          .Namespaces = {"{NamespaceSiap}"}};
}

}  // namespace

std::string TVORuNFSeWebserviceSiapSistemas203::AliasCidade() const {
  const TConfigGeral* g = ConfigProvedor();
  // Without a provider configuration the alias is empty, which ParametrosAusentes then reports.
  return g ? g->Params.ValorParametro("AliasCidade") : std::string();
}

std::string TVORuNFSeWebserviceSiapSistemas203::Namespace() const {
  // With AliasCidade "xyz" this gives xmlns:nfse="xyzRPS", and SoapAction gives "xyzRPSaction/",
  // so the issue action becomes "xyzRPSaction/AGERARNFSE.Execute".
  return "xmlns:nfse=\"" + mensagem::Escapar(AliasCidade()) + "RPS\"";
}

std::string TVORuNFSeWebserviceSiapSistemas203::SoapAction() const { return AliasCidade() + "RPSaction/"; }

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceSiapSistemas203::MarcasDoCliente() const {
  return {{"{SoapActionSiap}", SoapAction()}, {"{NamespaceSiap}", Namespace()}};
}

std::vector<std::string> TVORuNFSeWebserviceSiapSistemas203::ParametrosAusentes() const {
  // The alias is trimmed only for this test: a value of spaces counts as missing, while Namespace
  // and SoapAction use it untrimmed.
  if (!platform::Trim(AliasCidade()).empty()) return {};
  return {"AliasCidade"};
}

const TDialetoABRASFv2& TVORuNFSeProviderSiapSistemas203::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  using enum TMetodo;
  // Built once on first call and shared by every instance; the fixed header declares data version
  // 2.03, and only the five operations listed in Web.Servicos have a binding.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.AtribVerLote = "",
                       .Servicos = ServicosABRASFv2Sem({&S::ConsultarRps, &S::ConsultarFaixaNfse,
                                                        &S::ConsultarServicoPrestado, &S::ConsultarServicoTomado,
                                                        &S::SubstituirNfse}),
                       .Cabecalho = std::string("<nfse:Cabecalho xmlns=\"") + kNameSpaceABRASFv2 +
                                    "\"><Versao>1.0</Versao><versaoDados>2.03</versaoDados></nfse:Cabecalho>",
                       .IncluirURI = false},
      .Web = {.Servicos = {{tmRecepcionar, OperacaoSiapSistemas("RecepcionarLoteRps", "ARECEPCIONARLOTERPS.Execute",
                                                    "Enviarloterpsresposta")},
                           {tmConsultarLote, OperacaoSiapSistemas("ConsultarLoteRps", "ACONSULTARLOTERPS.Execute",
                                                      "Consultarloterpsresposta")},
                           {tmCancelarNFSe, OperacaoSiapSistemas("CancelarNfse", "ACANCELARNFSE.Execute", "Cancelarnfseresposta")},
                           {tmGerar, OperacaoSiapSistemas("GerarNfse", "AGERARNFSE.Execute", "Gerarnfseresposta")},
                           {tmRecepcionarSincrono, OperacaoSiapSistemas("RecepcionarLoteRpsSincrono",
                                                            "ARECEPCIONARLOTERPSSINCRONO.Execute",
                                                            "Enviarloterpssincronoresposta")}}},
      .ConsultaNFSe = false,
      .SemValidarSchema = true,
      .DocElementos = {{&TConfigMsgDados::LoteRps, "nfse:Enviarloterpsenvio"},
                       {&TConfigMsgDados::ConsultarLote, "nfse:Consultarloterpsenvio"},
                       {&TConfigMsgDados::CancelarNFSe, "nfse:Cancelarnfseenvio"},
                       {&TConfigMsgDados::GerarNFSe, "nfse:Gerarnfseenvio"},
                       {&TConfigMsgDados::LoteRpsSincrono, "nfse:Enviarloterpssincronoenvio"}},
  };
  return d;
}

void TVORuNFSeProviderSiapSistemas203::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& P) {
  // When EmitirSemLote returns true, the batch is not built here.
  if (EmitirSemLote(Response, P)) return;
  using mensagem::Elemento;
  using mensagem::Escapar;
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  const std::string& p = P.Prefixo;
  const std::string& q = P.Prefixo2;
  // QuantidadeRps counts every note held by the owner, not the RPS inside P.Xml; the identifier
  // follows the batch number, so batch 15 gives "Lote_15", and the version comes from the
  // web-service configuration's VersaoDados.
  Response.ArquivoEnvio =
      "<" + p + P.TagEnvio + P.NameSpace + "><" + p + "LoteRps" + P.NameSpace2 + ">" +
      Elemento(q + "NumeroLote", Escapar(Response.NumeroLote)) +
      Elemento(q + "Cnpj", GerarTagCpfCnpj(emitente.CNPJ, q)) + GerarTagInscMunicipal(Escapar(emitente.InscMun), q) +
      Elemento(q + "QuantidadeRps", std::to_string(Owner().NotasFiscais().Count())) + Elemento(q + "ListaRps", P.Xml) +
      Elemento(q + "Id", "Lote_" + Escapar(Response.NumeroLote)) +
      Elemento(q + "Versao", ConfigWebServices().VersaoDados) + "</" + p + "LoteRps></" + p + P.TagEnvio + ">";
}

}  // namespace nfse
