/*
 * Checks the CT-e conversions between texts and enumerations: event codes, the CT-e table inside
 * the family-neutral event lookup, service names to layouts and schemas, and version, model,
 * payer, species and failure-reason codes. Each text-to-value function takes a bool that it sets
 * to say whether the text was recognised. The tests also pin the fallback value these functions
 * return when the text is unknown.
 */
#include <gtest/gtest.h>

#include "dfe/cte/pcnConversaoCTe.h"

namespace {

using namespace dfe;
using namespace dfe::cte;

TEST(ConversaoCTe, CodigosDeEvento) {
  bool ok = false;
  EXPECT_EQ(TextoToTpEventoCTe(ok, "610110"), TpcnTpEvento::tePrestDesacordo);
  EXPECT_TRUE(ok);
  // 210210 is an NF-e event code, so the CT-e lookup returns teNaoMapeado and clears ok.
  EXPECT_EQ(TextoToTpEventoCTe(ok, "210210"), TpcnTpEvento::teNaoMapeado);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TextoToTpEventoCTe(ok, "110191"), TpcnTpEvento::teCancInsucessoEntregaCTe);
  EXPECT_TRUE(ok);
}

TEST(ConversaoCTe, RegistroDoConversor) {
  // The converter is registered twice, and the lookups below must still work after the repeated
  // call.
  RegistrarConversoresCTe();
  RegistrarConversoresCTe();
  bool ok = false;
  // The family is given here as "cte" and below as "CTe".
  EXPECT_EQ(TextoToTpEventoDFe(ok, "610110", "cte"), TpcnTpEvento::tePrestDesacordo);
  EXPECT_TRUE(ok);
  // The NF-e table is registered apart: an NF-e code is unknown to CT-e.
  ok = true;
  EXPECT_EQ(TextoToTpEventoDFe(ok, "210210", "CTe"), TpcnTpEvento::teNaoMapeado);
  EXPECT_FALSE(ok);
}

TEST(ConversaoCTe, LayOutsESchemas) {
  bool ok = false;
  EXPECT_EQ(NomeServicoToLayOutCTe(ok, "RecepcaoEventoAN"), TLayOutCTe::LayCTeEventoAN);
  EXPECT_EQ(NomeServicoToLayOutCTe(ok, "RecepcaoEvento"), TLayOutCTe::LayCTeEvento);
  EXPECT_EQ(SchemaCTeToTexto(LayOutCTeToSchemaCTe(TLayOutCTe::LayCTeEventoAN)), "EventoCTe");
  // The QR-code URL layout has no service name and no schema: it gives an empty text here and
  // schErro below.
  EXPECT_EQ(LayOutCTeToNomeServico(TLayOutCTe::LayCTeURLQRCode), "");
  EXPECT_EQ(LayOutCTeToSchemaCTe(TLayOutCTe::LayCTeURLQRCode), TSchemaCTe::schErro);
  // The chain runs from service name to layout, then to schema, then to text, so
  // "CTeDistribuicaoDFe" ends as "distDFeInt".
  EXPECT_EQ(SchemaCTeToTexto(LayOutCTeToSchemaCTe(NomeServicoToLayOutCTe(ok, "CTeDistribuicaoDFe"))), "distDFeInt");
  EXPECT_TRUE(ok);
  EXPECT_EQ(SchemaCTeToTexto(TSchemaCTe::schevCancIECTe), "evCancIECTe");
  EXPECT_EQ(SchemaCTeToTexto(TSchemaCTe::schcteModalRodoviarioOS), "cteModalRodoviarioOS");
}

TEST(ConversaoCTe, VersaoModeloEDetalhes) {
  bool ok = true;
  // "3.10" is not recognised, so the call falls back to ve200 and clears ok, which started as
  // true.
  EXPECT_EQ(TextoToVersaoCTe(ok, "3.10"), TVersaoCTe::ve200);
  EXPECT_FALSE(ok);
  EXPECT_DOUBLE_EQ(VersaoCTeToNumero(TVersaoCTe::ve300), 3.0);
  // moCTeSimp also writes "57", so reading "57" back gives moCTe and not moCTeSimp.
  EXPECT_EQ(ModeloCTeToTexto(TModeloCTe::moCTeSimp), "57");
  EXPECT_EQ(TextoToModeloCTe(ok, "57"), TModeloCTe::moCTe);
  EXPECT_TRUE(ok);
  // "55" is unknown here: the call still returns moCTe, but ok turns false.
  EXPECT_EQ(TextoToModeloCTe(ok, "55"), TModeloCTe::moCTe);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ModeloCTeToSigla(TModeloCTe::moCTeOS), "CTeOS");
  EXPECT_EQ(ModeloCTeToSigla(TModeloCTe::moCTe), "CTe");
  // An unknown payer code "5" falls back to tmRemetente.
  EXPECT_EQ(TextoToTomador(ok, "5"), TpcteTomador::tmRemetente);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TextoToEspecie(ok, "4"), TEspecie::teOutros);
  EXPECT_EQ(TomadorToTexto(TpcteTomador::tmOutros), "4");
  EXPECT_EQ(MotivoInsucessoCTeToTexto(TtpMotivo::tmInexistente), "3");
}

}  // namespace
