// The factory builds each class of the second half of the second list of
// ABRASF 2 dialects (PublicSoft to Virtual) for every row of the class table
// that names it, and no provider for a version a dialect does not serve;
// the consult the component runs after a cancellation, when the dialect
// does not offer it, leaves the cancellation's success as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/providers/abrasf2/PublicSoft.h"
#include "nfse/providers/abrasf2/SH3.h"
#include "nfse/providers/abrasf2/SSInformatica.h"
#include "nfse/providers/abrasf2/Saatri.h"
#include "nfse/providers/abrasf2/SafeWeb.h"
#include "nfse/providers/abrasf2/Siam.h"
#include "nfse/providers/abrasf2/SiapNet.h"
#include "nfse/providers/abrasf2/SiapSistemas.h"
#include "nfse/providers/abrasf2/Sigep.h"
#include "nfse/providers/abrasf2/Sintese.h"
#include "nfse/providers/abrasf2/SisPMJP.h"
#include "nfse/providers/abrasf2/Sistemas4R.h"
#include "nfse/providers/abrasf2/Sudoeste.h"
#include "nfse/providers/abrasf2/SysISS.h"
#include "nfse/providers/abrasf2/SystemPro.h"
#include "nfse/providers/abrasf2/TcheInfo.h"
#include "nfse/providers/abrasf2/Tecnos.h"
#include "nfse/providers/abrasf2/Tributus.h"
#include "nfse/providers/abrasf2/VersaTecnologia.h"
#include "nfse/providers/abrasf2/Virtual.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

TEST(SegundaListaABRASFv2, CadaClasseParaSuasLinhas) {
  testnfse::TestarClassesDaFabrica({
      testnfse::ClasseFabrica<TVORuNFSeProviderPublicSoft203>("TVORuNFSeProviderPublicSoft203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSaatri201>("TVORuNFSeProviderSaatri201"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSaatri203>("TVORuNFSeProviderSaatri203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSafeWeb200>("TVORuNFSeProviderSafeWeb200"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSH3200>("TVORuNFSeProviderSH3200"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSiam200>("TVORuNFSeProviderSiam200"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSiapNet200>("TVORuNFSeProviderSiapNet200"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSiapSistemas203>("TVORuNFSeProviderSiapSistemas203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSigep200>("TVORuNFSeProviderSigep200"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSintese204>("TVORuNFSeProviderSintese204"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSisPMJP202>("TVORuNFSeProviderSisPMJP202"),
      testnfse::ClasseFabrica<TVORuNFSeProvider4R200>("TVORuNFSeProvider4R200"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSSInformatica203>("TVORuNFSeProviderSSInformatica203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSudoeste202>("TVORuNFSeProviderSudoeste202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSystemPro201>("TVORuNFSeProviderSystemPro201"),
      testnfse::ClasseFabrica<TVORuNFSeProviderSysISS202>("TVORuNFSeProviderSysISS202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderTcheInfo204>("TVORuNFSeProviderTcheInfo204"),
      testnfse::ClasseFabrica<TVORuNFSeProviderTecnos201>("TVORuNFSeProviderTecnos201"),
      testnfse::ClasseFabrica<TVORuNFSeProviderTributus204>("TVORuNFSeProviderTributus204"),
      testnfse::ClasseFabrica<TVORuNFSeProviderVersaTecnologia200>("TVORuNFSeProviderVersaTecnologia200"),
      testnfse::ClasseFabrica<TVORuNFSeProviderVersaTecnologia201>("TVORuNFSeProviderVersaTecnologia201"),
      testnfse::ClasseFabrica<TVORuNFSeProviderVersaTecnologia202>("TVORuNFSeProviderVersaTecnologia202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderVirtual202>("TVORuNFSeProviderVirtual202"),
  });
  EXPECT_FALSE(testnfse::ProvedorSelecionado("Saatri", "2.02"));
  EXPECT_FALSE(testnfse::ProvedorSelecionado("VersaTecnologia", "2.03"));
}

// A dialect whose service has no consult of a note by number (PublicSoft,
// Siam): the consult the component runs after a cancellation (on, as by
// default) ends in rows of its own response, nothing sent for it, and the
// cancellation stays a success.
TEST(SegundaListaABRASFv2, ConsultaSeguinteNaoOferecidaMantemOSucesso) {
  using enum TMetodo;
  struct TCaso {
    testnfse::TCasoDialeto Dialeto;
    TMetodo Metodo;
    std::string Caminho;
    testnfse::TEmbrulhoResposta Embrulho;
    const TNFSeWebserviceResponse& (*Seguinte)(TVORuNFSe&);
  };
  auto consultaNFSe = [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSe; };
  const TCaso casos[] = {
      {{.Pasta = "publicsoft", .Provedor = "PublicSoft", .Versao = "2.03", .Classe = "TVORuNFSeProviderPublicSoft203"},
       tmCancelarNFSe, "/ws/api/cancelar-nfse-envio",
       testnfse::EmbrulhoResposta({}, testnfse::TFormaResposta::Xml, false), consultaNFSe},
      {{.Pasta = "siam", .Provedor = "Siam", .Versao = "2.00", .Classe = "TVORuNFSeProviderSiam200",
        .SecaoExtra = "ProXMLNameSpace=http://www.siam.test/siam/nfse.xsd\n",
        .SchemaNameSpace = "http://www.siam.test/siam/nfse.xsd", .CertificadoCliente = false},
       tmCancelarNFSe, "/ws", testnfse::EmbrulhoResposta({"return", "outputXML"}, testnfse::TFormaResposta::Xml),
       consultaNFSe},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Dialeto.Provedor);
    testnfse::AmbienteDialeto a(c.Dialeto);
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = true;
    a.servico.Responder(c.Caminho, "", c.Embrulho(c.Metodo, testnfse::RespostaAbrasf2(c.Metodo)));
    ASSERT_NO_THROW(testnfse::PadraoNota101.Executar(a.nfse, c.Metodo));
    const TNFSeWebserviceResponse& r = testnfse::RespostaDaOperacao(a.nfse, c.Metodo);
    EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
    EXPECT_EQ(r.Erros.Count(), 0);
    EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_FALSE(c.Seguinte(a.nfse).Sucesso);
    EXPECT_GE(c.Seguinte(a.nfse).Erros.Count(), 1);
    EXPECT_EQ(a.nfse.Status(), TStatusVORuNFSe::stNFSeIdle);
  }
}

}  // namespace
}  // namespace nfse
