/*
 * Builds the web dialect of an ABRASF SOAP 1.1 service. Transport, MIME type and HTTP method are
 * fixed, and each listed operation gets a service entry keyed by its method, whose body, action,
 * answer path and namespace declaration come from the shared prefix and namespace.
 */
#include "nfse/bases/DialetoSoapAbrasf.h"

namespace nfse {

TDialetoWebNFSe DialetoSoapAbrasf(const std::string& APrefixo, const std::string& ANameSpace,
                                  const std::vector<TOperacaoSoapAbrasf>& AOperacoes,
                                  std::vector<TLimpezaRetorno> ALimpezas) {
  TDialetoWebNFSe web{.Transporte = TTransporteNFSe::Soap11,
                      .MimeType = "text/xml",
                      .MetodoHttp = "POST",
                      .UseOuterXml = true,
                      .Servicos = {},
                      .Limpezas = std::move(ALimpezas)};
  for (const TOperacaoSoapAbrasf& op : AOperacoes) {
    const std::string elemento = APrefixo + ":" + op.Requisicao;
    // With prefix "nfse" and request "RecepcionarLoteRps" the body element is
    // "nfse:RecepcionarLoteRps", and its two children keep {cabecalho} and {dados} as written.
    web.Servicos[op.Metodo] = {
        .Acao = ANameSpace + "/" + op.Acao,
        .Corpo = "<" + elemento + "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></" +
                 elemento + ">",
        .Embutir = TEmbutirMensagem::emCDATA,
        .CaminhoResposta = {"outputXML", op.Resposta},
        .Namespaces = {"xmlns:" + APrefixo + "=\"" + ANameSpace + "\""}};
  }
  return web;
}

}  // namespace nfse
