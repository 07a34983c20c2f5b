/*
 * Tests the NF-e conversions between text codes and enumerations, and the chain from service name
 * to layout to schema text. Each text-to-enum function returns a fallback value and reports
 * through a bool reference whether the text was recognized, so every check looks at both the value
 * and the flag.
 */
#include <gtest/gtest.h>

#include "dfe/nfe/pcnConversaoNFe.h"

namespace {

using namespace dfe;
using namespace dfe::nfe;

// One table row: the event code text, the enumeration expected back, and the expected value of the
// found flag.
struct CasoEvento {
  const char* codigo;
  TpcnTpEvento esperado;
  bool achado;
};

class TpEventoNFe : public ::testing::TestWithParam<CasoEvento> {};

TEST_P(TpEventoNFe, ConverteCodigo) {
  // The flag starts as the opposite of the expected result, so a function that left it untouched
  // would fail. For "210211" the flag starts true and must come back false with teNaoMapeado,
  // while "-99999" also gives teNaoMapeado but is reported as found.
  bool ok = !GetParam().achado;
  EXPECT_EQ(TextoToTpEventoNFe(ok, GetParam().codigo), GetParam().esperado);
  EXPECT_EQ(ok, GetParam().achado);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, TpEventoNFe,
    ::testing::Values(CasoEvento{"210210", TpcnTpEvento::teManifDestCiencia, true},
                      CasoEvento{"210211", TpcnTpEvento::teNaoMapeado, false},
                      CasoEvento{"-99999", TpcnTpEvento::teNaoMapeado, true},
                      CasoEvento{"110111", TpcnTpEvento::teCancelamento, true},
                      CasoEvento{"510630", TpcnTpEvento::teRegistroPassagemMDFe, true},
                      CasoEvento{"610110", TpcnTpEvento::teNaoMapeado, false}));

// The model name passed to TextoToTpEventoDFe matches as both "nfe" and "NFE". Calling
// RegistrarConversoresNFe again must not break the lookup.
TEST(ConversaoNFe, RegistroDoConversorDeEventos) {
  bool ok = false;
  EXPECT_EQ(TextoToTpEventoDFe(ok, "210200", "nfe"), TpcnTpEvento::teManifDestConfirmacao);
  EXPECT_TRUE(ok);
  RegistrarConversoresNFe();  // a second registration changes nothing
  ok = false;
  EXPECT_EQ(TextoToTpEventoDFe(ok, "110110", "NFE"), TpcnTpEvento::teCCe);
  EXPECT_TRUE(ok);
}

// Service names match without regard to case ("recepcaoevento"), but a leading space makes the
// lookup fail. On failure the function returns LayNfeRecepcao and clears the flag that the
// previous call had set.
TEST(ConversaoNFe, LayOutENomeDoServico) {
  bool ok = false;
  EXPECT_EQ(NomeServicoToLayOut(ok, "recepcaoevento"), TLayOut::LayNFeEventoAN);
  EXPECT_TRUE(ok);
  EXPECT_EQ(NomeServicoToLayOut(ok, " RecepcaoEvento"), TLayOut::LayNfeRecepcao);
  EXPECT_FALSE(ok);
  EXPECT_EQ(LayOutToNomeServico(TLayOut::LayURLConsultaNFe), "");
  EXPECT_EQ(LayOutToSchemaNFe(TLayOut::LayURLConsultaNFe), TSchemaNFe::schErro);
  EXPECT_EQ(LayOutToNomeServico(TLayOut::LayDistDFeInt), "NFeDistribuicaoDFe");

  // Chains name to layout to schema to text, and yields an empty string when the name is unknown
  // instead of passing the fallback layout on.
  auto cadeia = [](const char* servico) {
    bool achou = false;
    const TLayOut l = NomeServicoToLayOut(achou, servico);
    return achou ? SchemaNFeToTexto(LayOutToSchemaNFe(l)) : std::string();
  };
  EXPECT_EQ(cadeia("NFeDistribuicaoDFe"), "distDFeInt");
  EXPECT_EQ(cadeia("NfeConsultaProtocolo"), "consSitNFe");
  EXPECT_EQ(cadeia("ServicoInexistente"), "");
  // The schema text is the enumerator's name without its "sch" prefix, with the case kept.
  EXPECT_EQ(SchemaNFeToTexto(TSchemaNFe::schNfe), "Nfe");
  EXPECT_EQ(SchemaNFeToTexto(TSchemaNFe::schCancConcFinanceira), "CancConcFinanceira");
}

// Fallbacks on failure: "4.0" gives ve200 and "57" gives moNFe, each with the flag cleared. An
// empty authorization text is valid and maps to taNaoInformar. A schema that is not an event
// schema, such as schenvEvento, has an empty event text.
TEST(ConversaoNFe, ModeloVersaoEDetalhes) {
  bool ok = true;
  EXPECT_EQ(TextoToVersaoDF(ok, "4.0"), TpcnVersaoDF::ve200);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TextoToVersaoDF(ok, "3.10"), TpcnVersaoDF::ve310);
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(VersaoDFToNumero(TpcnVersaoDF::ve310), 3.10);
  EXPECT_EQ(VersaoDFToTexto(TpcnVersaoDF::ve400), "4.00");

  EXPECT_EQ(ModeloDFToSigla(TpcnModeloDF::moNFe), "NFe");
  EXPECT_EQ(ModeloDFToSigla(TpcnModeloDF::moNFCe), "NFCe");
  EXPECT_EQ(ModeloDFToTexto(TpcnModeloDF::moNFCe), "65");
  EXPECT_EQ(TextoToModeloDF(ok, "57"), TpcnModeloDF::moNFe);
  EXPECT_FALSE(ok);

  EXPECT_EQ(SchemaEventoNFeToTexto(TSchemaNFe::schenvEvento), "");
  EXPECT_EQ(SchemaEventoNFeToTexto(TSchemaNFe::schManifDestCiencia), "e210210");

  EXPECT_EQ(TextoToTipoAutor(ok, "4"), TpcnTipoAutor::taEmpresaEmitente);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TipoAutorToTexto(TpcnTipoAutor::taRFB), "6");

  EXPECT_EQ(TextoToAutorizacao(ok, ""), TAutorizacao::taNaoInformar);
  EXPECT_TRUE(ok);
  EXPECT_EQ(MotivoInsucessoToTexto(TtpMotivo::tmOutro), "4");
  EXPECT_EQ(TextoToMotivoInsucesso(ok, "2"), TtpMotivo::tmRecusa);
}

}  // namespace
