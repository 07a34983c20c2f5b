#include "nfse/providers/abrasf2/GovDigital.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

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

// A signed note, indented and with a description of two lines, inside the
// escaped answer of a reply that the dialect cleans (entities decoded, line
// breaks and prefixes removed) before reading it, is kept as sent.
TEST(DialetoGovDigital, NotaGuardadaComoOServicoEnviou) {
  testnfse::TestarNotaComoVeio(kGovDigital, [](const std::string& resposta) {
    const std::string escapada = platform::ReplaceAll(
        platform::ReplaceAll(platform::ReplaceAll(resposta, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<ns2:ConsultarNfseServicoTomadoResponse xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>" +
           escapada + "</outputXML></ns2:ConsultarNfseServicoTomadoResponse></soap:Body></soap:Envelope>";
  });
}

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
