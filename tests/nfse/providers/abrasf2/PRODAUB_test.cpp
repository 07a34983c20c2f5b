/*
 * Tests the PRODAUB 2.04 dialect with the shared harness, plus its reply in CDATA. A subclass
 * raises two protected identifier builders to public so the test can call them directly. The
 * harness is told to build that subclass through the case's creator.
 */
#include "nfse/providers/abrasf2/PRODAUB.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// "Acao" is the SOAP action expected for the services-taken consult.
const testnfse::TCasoDialeto kPRODAUB{
    .Pasta = "prodaub",
    .Provedor = "PRODAUB",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderPRODAUB204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(PRODAUB, kPRODAUB)
TEST(DialetoPRODAUB, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kPRODAUB); }

}  // namespace
}  // namespace nfse

namespace nfse {
namespace {

// The subclass adds no behaviour; it only inherits the constructors and exposes the two builders.
class ProvedorPRODAUBExposto : public TVORuNFSeProviderPRODAUB204 {
 public:
  using TVORuNFSeProviderPRODAUB204::TVORuNFSeProviderPRODAUB204;
  using TVORuNFSeProviderPRODAUB204::GerarIdAssinatura;
  using TVORuNFSeProviderPRODAUB204::GerarIdCancelamento;
};

// The signature takes the element's identifier after its first "_"; the
// cancellation request is identified by the note number alone.
TEST(PRODAUB, IdentificadoresProprios) {
  testnfse::TCasoDialeto caso = kPRODAUB;
  // Without this creator the harness builds the plain class, and the dynamic_cast below yields
  // null.
  caso.Criador = &CriadorDeProvedor<ProvedorPRODAUBExposto>;
  testnfse::AmbienteDialeto a(caso);
  auto* p = dynamic_cast<ProvedorPRODAUBExposto*>(a.nfse.Provider().get());
  ASSERT_TRUE(p);
  // "rps_15" has "_" after "rps", so only "15" is kept: " Id=\"ID_ASSINATURA_15\"".
  EXPECT_EQ(p->GerarIdAssinatura("<Rps><InfDeclaracaoPrestacaoServico Id=\"rps_15\">", "InfDeclaracaoPrestacaoServico",
                                 "Id"),
            " Id=\"ID_ASSINATURA_15\"");
  // "lote15" has no "_", so the whole identifier follows the prefix.
  EXPECT_EQ(p->GerarIdAssinatura("<LoteRps Id=\"lote15\">", "LoteRps", "Id"), " Id=\"ID_ASSINATURA_lote15\"");
  // Only the third argument, "123", reaches the identifier; the first two do not appear in it.
  EXPECT_EQ(p->GerarIdCancelamento("11222333000181", "12345", "123"), " Id=\"ID_PEDIDO_CANCELAMENTO_123\"");
  // The provider's message settings ask for the provider to be generated in the batch.
  EXPECT_TRUE(a.nfse.Provider()->ConfigMsgDados().GerarPrestadorLoteRps);
}

}  // namespace
}  // namespace nfse
