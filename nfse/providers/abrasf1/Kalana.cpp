#include "nfse/providers/abrasf1/Kalana.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// The first shape: the key, then the message's children inside the
// request element of the provider's namespace.
TServicoNFSe ComChave(const std::string& elemento, TLimpezaRetorno conteudo, const std::string& resposta) {
  return {.Corpo = "<wsn:" + elemento + "><Chave>{WSChaveAcessoTexto}</Chave>{dados}</wsn:" + elemento + ">",
          .CaminhoResposta = {resposta},
          .AjusteMensagem = conteudo};
}

// The second shape: header and message escaped in the ABRASF parameters.
TServicoNFSe ComCabecalho(const std::string& elemento, const std::string& resposta) {
  return {.Corpo = "<wsn:" + elemento +
                   "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></wsn:" + elemento +
                   ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"outputXML", resposta}};
}

TDialetoWebNFSe WebKalana() {
  TDialetoWebNFSe web{
      .Servicos =
          {
              {TMetodo::tmRecepcionar,
               ComChave("EnviarLoteRpsEnvio", &limpeza::ConteudoDoElementoOuVazio<"EnviarLoteRpsEnvio">, "EnviarLoteRpsResposta")},
              {TMetodo::tmConsultarLote,
               ComChave("ConsultarLoteRpsEnvio", &limpeza::ConteudoDoElementoOuVazio<"ConsultarLoteRpsEnvio">, "ConsultarLoteRpsResposta")},
              {TMetodo::tmConsultarSituacao,
               ComChave("ConsultarSituacaoLoteRpsEnvio", &limpeza::ConteudoDoElementoOuVazio<"ConsultarSituacaoLoteRpsEnvio">,
                        "ConsultarSituacaoLoteRpsResposta")},
              // The reply of the consult by RPS is named after its request.
              {TMetodo::tmConsultarNFSePorRps,
               ComChave("ConsultarNfsePorRpsEnvio", &limpeza::ConteudoDoElementoOuVazio<"ConsultarNfseRpsEnvio">,
                        "ConsultarNfsePorRpsResposta")},
              {TMetodo::tmConsultarNFSe, ComCabecalho("ConsultarNfseRequest", "ConsultarNfseResposta")},
              {TMetodo::tmCancelarNFSe, ComCabecalho("CancelarNfseRequest", "CancelarNfseResposta")},
          },
      .Limpezas = {&limpeza::DecodificarEntidadesXml},
  };
  // The service namespace ("wsn") is the municipality table's "NameSpace".
  for (auto& [metodo, servico] : web.Servicos)
    servico.Namespaces = {"xmlns:wsn=\"{NameSpace}\""};
  return web;
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderKalana::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.UseCertificateHTTP = false},
      .Web = WebKalana(),
      .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAcesso = true},
  };
  return d;
}

}  // namespace nfse
