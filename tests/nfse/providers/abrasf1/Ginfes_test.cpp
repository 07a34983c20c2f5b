#include "nfse/providers/abrasf1/Ginfes.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The consult, signed, in the version-3 consult namespace with the "ns3" and
// "ns4" prefixes; the fixed header and the message escaped in "arg0" and
// "arg1" of "ns1:ConsultarNfseV3" in the production namespace. "\n" (two
// characters) stands for a line break in the notes.
const testnfse::TCasoDialeto kGinfes{
    .Pasta = "ginfes",
    .Provedor = "Ginfes",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderGinfes",
    .Acao = "",
    .NameSpace = "<ns1:ConsultarNfseV3 xmlns:ns1=\"http://producao.ginfes.com.br\">",
    .Assinado = true,
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(Ginfes, kGinfes)
NFSE_TESTES_FALHAS(Ginfes, kGinfes)
// Every request signed; the cancellation without prefixes, identifier or
// its element's namespace (declared on the envelope), the code in four
// digits; the reply of the consult by RPS answered in "ConsultarNfseResposta".
NFSE_TESTES_OPERACOES(Ginfes, kGinfes, testnfse::OperacoesABRASFv1())

}  // namespace
}  // namespace nfse
