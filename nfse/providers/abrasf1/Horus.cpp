/*
 * Resolves the Horus service per municipality at each request. The client reads the alias from the
 * environment and the table, turns it into the service URI, and hands the action prefix and the
 * namespace declaration to the base as the marks "{AcaoHorus}" and "{NameSpaceHorus}", which the
 * dialect's binding writes into every request. The dialect, built once, declares ABRASF 1.00 data
 * in the ABRASF 2 namespace with the batch attribute "versao". It decodes entities, removes spaces
 * between tags and drops the XML declaration of each reply.
 */
#include "nfse/providers/abrasf1/Horus.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/ProvedorABRASFv2.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "platform/Text.h"

namespace nfse {

std::string TVORuNFSeProviderHorus::ServicoDoAlias(const std::string& AAlias) {
  return "https://" + AAlias + ".horusnfse.com.br/service?wsdl";
}

// ---- Client ----------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceHorus::AliasCidade() const {
  // Homologation takes precedence over the table, so a test request never depends on the
  // "AliasCidade" parameter.
  if (FPConfiguracoes->WebServices().AmbienteCodigo() == 2) return "teste";
  const TConfigGeral* cg = ConfigProvedor();
  // Without a provider configuration the alias is empty, which ParametrosAusentes then reports.
  return cg ? cg->Params.ValorParametro("AliasCidade") : std::string();
}

std::string TVORuNFSeWebserviceHorus::Namespace() const {
  return "xmlns:ser=\"" + TVORuNFSeProviderHorus::ServicoDoAlias(AliasCidade()) + "\"";
}

std::string TVORuNFSeWebserviceHorus::SoapAction() const {
  return TVORuNFSeProviderHorus::ServicoDoAlias(AliasCidade()) + "#";
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceHorus::MarcasDoCliente() const {
  return {{"{AcaoHorus}", SoapAction()}, {"{NameSpaceHorus}", Namespace()}};
}

std::vector<std::string> TVORuNFSeWebserviceHorus::ParametrosAusentes() const {
  // Trimming first means an alias made only of blanks counts as missing too.
  if (!platform::Trim(AliasCidade()).empty()) return {};
  return {"AliasCidade"};
}

// ---- Provider --------------------------------------------------------------------------------------

const TDialetoABRASFv1& TVORuNFSeProviderHorus::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpaceABRASFv2,
                       .VersaoDados = "1.00",
                       .VersaoAtrib = "1.00",
                       .AtribVerLote = "versao"},
      .Web = {.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                const std::string elemento = "ser:" + MensagemEnvio(o);
                return TServicoNFSe{.Acao = "{AcaoHorus}" + MensagemEnvio(o),
                                    .Corpo = "<" + elemento + "><xml>{dados}</xml></" + elemento + ">",
                                    .Embutir = TEmbutirMensagem::emTexto,
                                    .CaminhoResposta = {"return", o.Resposta},
                                    .Namespaces = {"{NameSpaceHorus}"}};
              }),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RetirarEspacosEntreTags,
                           &limpeza::RemoverDeclaracaoXml}},
  };
  return d;
}

}  // namespace nfse
