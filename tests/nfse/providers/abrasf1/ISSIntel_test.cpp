#include "nfse/providers/abrasf1/ISSIntel.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using enum TMetodo;

constexpr const char* kServico = "http://nfse.cidadeteste.sp.gov.br/ws";

std::string Acao(const char* operacao) { return std::string(kServico) + "/" + operacao; }

// The municipality publishes the namespace and the SOAP actions' prefix in
// the table; the message goes as plain XML inside "urn:ConsultarNfse", the
// answer escaped right inside the operation's response.
const testnfse::TCasoDialeto kISSIntel{
    .Pasta = "issintel",
    .Provedor = "ISSIntel",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSIntel",
    .Acao = Acao("ConsultarNfse"),
    .NameSpace = "xmlns:urn=\"" + std::string(kServico) + "\"",
    .SecaoExtra = "ProNameSpace=" + std::string(kServico) + "\nProSoapAction=" + kServico + "/\n",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(ISSIntel, kISSIntel)
NFSE_TESTES_FALHAS(ISSIntel, kISSIntel)
NFSE_TESTES_OPERACOES(ISSIntel, kISSIntel,
                      testnfse::OperacoesABRASFv1({
                          {tmRecepcionar, Acao("RecepcionarLoteRps")},
                          {tmConsultarSituacao, Acao("ConsultarSituacaoLoteRps")},
                          {tmConsultarLote, Acao("ConsultarLoteRps")},
                          {tmConsultarNFSePorRps, Acao("ConsultarNfsePorRps")},
                          {tmCancelarNFSe, Acao("CancelarNfse")},
                      }))

}  // namespace
}  // namespace nfse
