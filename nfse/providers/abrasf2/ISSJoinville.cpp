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

// The message itself as the body; the action the service and the message's
// element. The service URI of the environment in use (the default namespace
// of the envelope and base of the SOAP actions) is the municipality table's
// "NameSpace", the messages' namespace its "XMLNameSpace"; a section without
// them refuses the request with nothing sent.
TServicoNFSe OperacaoISSJoinville(const std::string& AEnvio, const std::string& AResposta) {
  return {.Acao = "{NameSpace}" + AEnvio,
          .Corpo = "{dados}",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {AResposta},
          .Namespaces = {"xmlns=\"{NameSpace}\""}};
}

TDialetoABRASFv2 DialetoJoinville() {
  using namespace limpeza;
  return TDialetoABRASFv2{
      .Configuracao = {.Schema = "nfse_v2-04.xsd",
                       .VersaoDados = "2.04",
                       .VersaoAtrib = "2.04",
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .ConsultarLote = true,
                                                                   .ConsultarRps = true,
                                                                   .CancelarNfse = true}},
      .Web = {.Servicos = {{TMetodo::tmRecepcionar, OperacaoISSJoinville("EnviarLoteRpsEnvio", "EnviarLoteRpsResposta")},
                           {TMetodo::tmConsultarLote,
                            OperacaoISSJoinville("ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta")},
                           {TMetodo::tmConsultarNFSePorRps,
                            OperacaoISSJoinville("ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta")},
                           {TMetodo::tmCancelarNFSe, OperacaoISSJoinville("CancelarNfseEnvio", "CancelarNfseResposta")}},
              .Limpezas = {&RetirarPrefixosPadrao}},
      .QuebradeLinha = "\\n",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
      .GerarPrestadorLoteRps = true,
      .ConsultaNFSe = false,
      .XMLNameSpaceDaTabela = true,
  };
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderISSJoinville204::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoJoinville();
  return d;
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
    int posicao = 0;
    for (TVORuXmlNode* comp : CompsDaLista(raiz, Response, false)) {
      TVORuXmlNode* inf = Filho(Filho(comp, "Nfse"), "InfNfse");
      if (!inf) throw dfe::EVORuDFeException("o retorno traz uma CompNfse sem Nfse/InfNfse.");
      // A note that names no RPS matches no note of the list: looked up by
      // an empty number it would take the place of the first note without
      // one (another note of this same reply).
      if (LerNotaDoRetorno(Response, {Texto(inf, "Numero"), Texto(inf, "NumeroRps"), ++posicao},
                           [&] { GuardarCompNfse(comp, NotaDoRps(Texto(inf, "NumeroRps"))); }))
        Response.Situacao = "4";
    }
  } catch (const std::exception& e) {
    Response.Erros.NovoCodigo("X999", e.what());
  }
}

}  // namespace nfse
