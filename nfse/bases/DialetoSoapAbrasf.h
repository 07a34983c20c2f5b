#pragma once
// The SOAP binding that ABRASF services publish for their operations: one
// operation element per request, with the message header and the message
// each inside a CDATA section ("nfseCabecMsg", "nfseDadosMsg"), the SOAP
// action made of the service namespace and the operation name, and the
// answer in "outputXML" under the operation's response element.
#include <string>
#include <vector>

#include "nfse/framework/WebserviceNFSe.h"

namespace nfse {

struct TOperacaoSoapAbrasf {
  TMetodo Metodo;
  std::string Requisicao;  // the operation element ("ConsultarNfseRequest")
  std::string Resposta;    // the answer element below "outputXML"
  std::string Acao;        // appended to the namespace and "/"
};

// The web side of a service in that binding: APrefixo binds ANameSpace in
// the envelope and prefixes every operation element.
TDialetoWebNFSe DialetoSoapAbrasf(const std::string& APrefixo, const std::string& ANameSpace,
                                  const std::vector<TOperacaoSoapAbrasf>& AOperacoes,
                                  std::vector<TLimpezaRetorno> ALimpezas = {});

}  // namespace nfse
