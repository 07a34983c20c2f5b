#include "nfse/providers/abrasf2/ISSJoinville.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using mensagem::Filho;
using mensagem::Texto;

// The provider's message namespace and its service URI (the default
// namespace of the envelope and base of the SOAP actions), per environment.
struct TServicoJoinville {
  const char* NameSpace;
  const char* Servico;
};
constexpr TServicoJoinville kProducao{"https://nfemws.joinville.sc.gov.br",
                                      "https://nfemws.joinville.sc.gov.br/"};
constexpr TServicoJoinville kHomologacao{"https://nfemwshomologacao.joinville.sc.gov.br",
                                         "https://nfemwshomologacao.joinville.sc.gov.br/"};

// The message itself as the body; the action the service and the message's
// element.
TServicoNFSe OperacaoISSJoinville(const std::string& AServico, const std::string& AEnvio, const std::string& AResposta) {
  return {.Acao = AServico + AEnvio,
          .Corpo = "{dados}",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {AResposta},
          .Namespaces = {"xmlns=\"" + AServico + "\""}};
}

TDialetoABRASFv2 DialetoJoinville(const TServicoJoinville& s) {
  using namespace limpeza;
  return TDialetoABRASFv2{
      .Configuracao = {.NameSpace = s.NameSpace,
                       .Schema = "nfse_v2-04.xsd",
                       .VersaoDados = "2.04",
                       .VersaoAtrib = "2.04",
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .ConsultarLote = true,
                                                                   .ConsultarRps = true,
                                                                   .CancelarNfse = true}},
      .Web = {.Servicos = {{TMetodo::tmRecepcionar, OperacaoISSJoinville(s.Servico, "EnviarLoteRpsEnvio", "EnviarLoteRpsResposta")},
                           {TMetodo::tmConsultarLote,
                            OperacaoISSJoinville(s.Servico, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta")},
                           {TMetodo::tmConsultarNFSePorRps,
                            OperacaoISSJoinville(s.Servico, "ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta")},
                           {TMetodo::tmCancelarNFSe, OperacaoISSJoinville(s.Servico, "CancelarNfseEnvio", "CancelarNfseResposta")}},
              .Limpezas = {&RetirarPrefixosPadrao}},
      .QuebradeLinha = "\\n",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
      .GerarPrestadorLoteRps = true,
      .ConsultaNFSe = false,
  };
}

}  // namespace

// The table of the environment in use: its namespace is taken when the
// provider is configured, its service for every client.
const TDialetoABRASFv2& TVORuNFSeProviderISSJoinville204::Dialeto() const {
  static const TDialetoABRASFv2 producao = DialetoJoinville(kProducao);
  static const TDialetoABRASFv2 homologacao = DialetoJoinville(kHomologacao);
  return Owner().Configuracoes().WebServices().AmbienteCodigo() == 1 ? producao : homologacao;
}

std::string TVORuNFSeProviderISSJoinville204::GetSchemaPath() {
  return util::ComSeparador(TVORuNFSeProviderComClasses::GetSchemaPath() +
                            (ConfigGeral().Ambiente == dfe::TpcnTipoAmbiente::taProducao ? "Producao" : "Homologacao"));
}

void TVORuNFSeProviderISSJoinville204::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.ArquivoRetorno.empty()) {
    Response.Erros.NovoCodigo("X201");
    return;
  }
  Response.Situacao = "3";
  try {
    dfe::TVORuXmlDocument documento;
    documento.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = documento.Root();
    LerMensagensRetorno(raiz, Response, "ListaMensagemRetornoLote", "MensagemRetornoLote");
    Response.Situacao = Texto(raiz, "Situacao");
    for (TVORuXmlNode* comp : CompsDaLista(raiz, Response, false)) {
      TVORuXmlNode* inf = Filho(Filho(comp, "Nfse"), "InfNfse");
      if (!inf) throw dfe::EVORuDFeException("o retorno traz uma CompNfse sem Nfse/InfNfse.");
      // A note that names no RPS matches no note of the list: looked up by
      // an empty number it would take the place of the first note without
      // one (another note of this same reply).
      GuardarCompNfse(comp, NotaDoRps(Texto(inf, "NumeroRps")));
      Response.Situacao = "4";
    }
  } catch (const std::exception& e) {
    Response.Erros.NovoCodigo("X999", e.what());
  }
}

}  // namespace nfse
