#include "nfse/providers/abrasf2/GovDigital.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kGovDigital{
    .Pasta = "govdigital",
    .Provedor = "GovDigital",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderGovDigital200",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(GovDigital, kGovDigital)
TEST(DialetoGovDigital, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kGovDigital); }

// Version 2.01 sends the same bytes as 2.00 and reads the same reply.
const testnfse::TCasoDialeto kGovDigital201 = [] {
  auto c = kGovDigital;
  c.Versao = "2.01";
  c.Classe = "TVORuNFSeProviderGovDigital201";
  return c;
}();

NFSE_TESTES_DIALETO(GovDigital201, kGovDigital201)

}  // namespace
}  // namespace nfse
