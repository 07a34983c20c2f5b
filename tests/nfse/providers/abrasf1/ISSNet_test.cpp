#include "nfse/providers/abrasf1/ISSNet.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// 2.04 asks the services taken: the signed message inside "Pedido", header
// and message as XML in "nfse:ConsultarNfseServicoTomado".
const testnfse::TCasoDialeto kISSNet{
    .Pasta = "issnet",
    .Provedor = "ISSNet",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderISSNet204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .Assinado = true,
};
NFSE_TESTES_DIALETO(ISSNet, kISSNet)

// 1.00 asks the notes issued in a period: the issuer's CNPJ inside
// "tc:CpfCnpj", the message escaped behind its declaration in "xml".
const testnfse::TCasoDialeto kISSNet100{
    .Pasta = "issnet100",
    .Provedor = "ISSNet",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSNet",
    .Acao = "http://www.issnetonline.com.br/webservice/nfd/ConsultarNfse",
    .NameSpace = "<ConsultarNfse xmlns=\"http://www.issnetonline.com.br/webservice/nfd\">",
    .Schema = "ISSNet/1.00/servico_consultar_nfse_envio.xsd",
    .SchemaNameSpace = "http://www.issnetonline.com.br/webserviceabrasf/vsd/servico_consultar_nfse_envio.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(ISSNet100, kISSNet100)

}  // namespace
}  // namespace nfse
