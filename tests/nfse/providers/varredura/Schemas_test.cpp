// Every provider class against the schemas the program ships
// (resources/data/Schemas/NFSe/<provider>/<version>/), written to an
// application folder as at start-up: the program's consults (the notes the
// company issued in a period and by number, the services it took) of a
// class whose provider and version have a shipped schema find it (no
// "X802"), and no shipped schema stops a consult ("X800") unless the row
// names that consult (the message the class writes differs from the
// schema). A class without a shipped schema keeps the alert "X802" where it
// validates.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dfe/core/SchemasOficiais.h"
#include "nfse/support/VarreduraClasses.h"
#include "platform/DateTime.h"
#include "support/TempDir.h"

namespace varredura_schemas {

using testnfse::TConsultaPrograma;

struct TEsperado {
  // The schema file (below Schemas/NFSe/) the class's consults are
  // validated against; empty: the program ships none for the class.
  std::string Schema;
  // Consults whose message the schema refuses ("X800", nothing sent).
  std::set<TConsultaPrograma> Recusadas;
};

// SmarAPD 2.04: the consult of an issued note by number also sends the
// period, which the 2.04 schema offers only in place of the number.
// eReceita 2.02: the notes issued in a period go as the range consult
// without numbers (it binds no consult of services provided), which its
// schema refuses.
const std::map<std::string, TEsperado> kEsperados{
    {"TVORuNFSeProvider4R200", {}},
    {"TVORuNFSeProviderABase201", {}},
    {"TVORuNFSeProviderADPM203", {}},
    {"TVORuNFSeProviderAEG202", {}},
    {"TVORuNFSeProviderAbaco", {}},
    {"TVORuNFSeProviderAbaco101", {}},
    {"TVORuNFSeProviderAbaco204", {}},
    {"TVORuNFSeProviderActcon201", {}},
    {"TVORuNFSeProviderActcon202", {}},
    {"TVORuNFSeProviderAdm201", {}},
    {"TVORuNFSeProviderAgili", {}},
    {"TVORuNFSeProviderAspec", {}},
    {"TVORuNFSeProviderAssessorPublico", {}},
    {"TVORuNFSeProviderAsten202", {"Asten/2.02/nfse.xsd"}},
    {"TVORuNFSeProviderBHISS", {}},
    {"TVORuNFSeProviderBauhaus", {}},
    {"TVORuNFSeProviderBetha", {}},
    {"TVORuNFSeProviderBetha202", {}},
    {"TVORuNFSeProviderCIGA", {}},
    {"TVORuNFSeProviderCTA200", {}},
    {"TVORuNFSeProviderCTAConsult", {}},
    {"TVORuNFSeProviderCenti202", {}},
    {"TVORuNFSeProviderCitta203", {}},
    {"TVORuNFSeProviderConam", {}},
    {"TVORuNFSeProviderContass", {}},
    {"TVORuNFSeProviderCoplan201", {}},
    {"TVORuNFSeProviderDBSeller", {}},
    {"TVORuNFSeProviderDBSeller204", {}},
    {"TVORuNFSeProviderDSF", {}},
    {"TVORuNFSeProviderDSF200", {}},
    {"TVORuNFSeProviderDSF203", {}},
    {"TVORuNFSeProviderDataSmart202", {}},
    {"TVORuNFSeProviderDeISS203", {}},
    {"TVORuNFSeProviderDesenvolve203", {}},
    {"TVORuNFSeProviderDigifred200", {}},
    {"TVORuNFSeProviderEL", {}},
    {"TVORuNFSeProviderEL204", {}},
    {"TVORuNFSeProviderElmar202", {}},
    {"TVORuNFSeProviderEloTech203", {"EloTech/2.03/nfse_v2_03.xsd"}},
    {"TVORuNFSeProviderEquiplano", {}},
    {"TVORuNFSeProviderEtherium203", {}},
    {"TVORuNFSeProviderEtherium204", {}},
    {"TVORuNFSeProviderFGMaiss", {}},
    {"TVORuNFSeProviderFISSLex", {}},
    {"TVORuNFSeProviderFacundo", {}},
    {"TVORuNFSeProviderFiorilli200", {}},
    {"TVORuNFSeProviderFisco203", {}},
    {"TVORuNFSeProviderFuturize202", {}},
    {"TVORuNFSeProviderGeisWeb", {}},
    {"TVORuNFSeProviderGestaoISS202", {}},
    {"TVORuNFSeProviderGiap", {}},
    {"TVORuNFSeProviderGinfes", {}},
    {"TVORuNFSeProviderGiss204", {}},
    {"TVORuNFSeProviderGovBr", {}},
    {"TVORuNFSeProviderGovDigital200", {}},
    {"TVORuNFSeProviderGovDigital201", {"GovDigital/2.01/nfse.xsd"}},
    {"TVORuNFSeProviderGoverna", {}},
    {"TVORuNFSeProviderHorus", {}},
    {"TVORuNFSeProviderIPM", {}},
    {"TVORuNFSeProviderIPM101", {}},
    {"TVORuNFSeProviderIPM204", {}},
    {"TVORuNFSeProviderISSBarueri", {}},
    {"TVORuNFSeProviderISSCamacari201", {}},
    {"TVORuNFSeProviderISSCambe", {}},
    {"TVORuNFSeProviderISSCampinas", {}},
    {"TVORuNFSeProviderISSCampinas203", {}},
    {"TVORuNFSeProviderISSCuritiba", {}},
    {"TVORuNFSeProviderISSDSF", {}},
    {"TVORuNFSeProviderISSDigital200", {}},
    {"TVORuNFSeProviderISSFortaleza", {}},
    {"TVORuNFSeProviderISSGoiania200", {}},
    {"TVORuNFSeProviderISSIntel", {}},
    {"TVORuNFSeProviderISSJoinville204", {}},
    {"TVORuNFSeProviderISSLegal203", {}},
    {"TVORuNFSeProviderISSLencois", {}},
    {"TVORuNFSeProviderISSMap", {}},
    {"TVORuNFSeProviderISSNatal", {}},
    {"TVORuNFSeProviderISSNet", {}},
    {"TVORuNFSeProviderISSNet204", {}},
    {"TVORuNFSeProviderISSPortoVelho200", {}},
    {"TVORuNFSeProviderISSRecife", {}},
    {"TVORuNFSeProviderISSRio", {}},
    {"TVORuNFSeProviderISSSJP", {}},
    {"TVORuNFSeProviderISSSalvador", {"ISSSalvador/1.00/nfse.xsd"}},
    {"TVORuNFSeProviderISSSaoPaulo", {}},
    {"TVORuNFSeProviderISSVitoria200", {}},
    {"TVORuNFSeProviderISSe201", {}},
    {"TVORuNFSeProviderInfisc", {}},
    {"TVORuNFSeProviderInfisc101", {}},
    {"TVORuNFSeProviderInfisc201", {}},
    {"TVORuNFSeProviderInfisc203", {}},
    {"TVORuNFSeProviderIntertec", {}},
    {"TVORuNFSeProviderIsaneto203", {}},
    {"TVORuNFSeProviderKalana", {}},
    {"TVORuNFSeProviderLexsom", {"Lexsom/1.00/nfse.xsd"}},
    {"TVORuNFSeProviderLibre204", {}},
    {"TVORuNFSeProviderLink3200", {}},
    {"TVORuNFSeProviderMegaSoft200", {}},
    {"TVORuNFSeProviderMetropolisWeb", {"MetropolisWeb/1.00/nfse.xsd"}},
    {"TVORuNFSeProviderMitra200", {}},
    {"TVORuNFSeProviderModernizacaoPublica202", {"ModernizacaoPublica/2.02/nfse_v202.xsd"}},
    {"TVORuNFSeProviderNEAInformatica200", {}},
    {"TVORuNFSeProviderNFEletronica", {}},
    {"TVORuNFSeProviderNFSeBrasil", {}},
    {"TVORuNFSeProviderNotaInteligente200", {}},
    {"TVORuNFSeProviderPRODAUB204", {}},
    {"TVORuNFSeProviderPadraoNacional", {}},
    {"TVORuNFSeProviderPrescon", {}},
    {"TVORuNFSeProviderPriMax", {}},
    {"TVORuNFSeProviderProdata201", {}},
    {"TVORuNFSeProviderPronim", {}},
    {"TVORuNFSeProviderPronim202", {}},
    {"TVORuNFSeProviderPronim203", {}},
    {"TVORuNFSeProviderPublicSoft203", {}},
    {"TVORuNFSeProviderPublica", {}},
    {"TVORuNFSeProviderRLZ", {}},
    {"TVORuNFSeProviderRLZ203", {"RLZ/2.03/nfse.xsd"}},
    {"TVORuNFSeProviderSH3200", {}},
    {"TVORuNFSeProviderSSInformatica203", {}},
    {"TVORuNFSeProviderSaatri201", {}},
    {"TVORuNFSeProviderSaatri203", {}},
    {"TVORuNFSeProviderSafeWeb200", {}},
    {"TVORuNFSeProviderSam", {}},
    {"TVORuNFSeProviderSiam200", {}},
    {"TVORuNFSeProviderSiapNet200", {}},
    {"TVORuNFSeProviderSiapSistemas203", {}},
    {"TVORuNFSeProviderSiappa", {}},
    {"TVORuNFSeProviderSiat", {}},
    {"TVORuNFSeProviderSigCorp203", {}},
    {"TVORuNFSeProviderSigCorp204", {}},
    {"TVORuNFSeProviderSigISS", {}},
    {"TVORuNFSeProviderSigISS101", {}},
    {"TVORuNFSeProviderSigISS103", {}},
    {"TVORuNFSeProviderSigISSWeb", {}},
    {"TVORuNFSeProviderSigep200", {}},
    {"TVORuNFSeProviderSilTecnologia", {}},
    {"TVORuNFSeProviderSilTecnologia203", {}},
    {"TVORuNFSeProviderSimplISS", {}},
    {"TVORuNFSeProviderSimplISS203", {}},
    {"TVORuNFSeProviderSimple", {}},
    {"TVORuNFSeProviderSintese204", {}},
    {"TVORuNFSeProviderSisPMJP202", {"SisPMJP/2.02/nfse.xsd"}},
    {"TVORuNFSeProviderSmarAPD", {}},
    {"TVORuNFSeProviderSmarAPD203", {"SmarAPD/2.03/nfse.xsd"}},
    {"TVORuNFSeProviderSmarAPD204", {"SmarAPD/2.04/nfse.xsd", {TConsultaPrograma::PrestadoPorNumero}}},
    {"TVORuNFSeProviderSmart4", {}},
    {"TVORuNFSeProviderSoftPlan", {}},
    {"TVORuNFSeProviderSpeedGov", {}},
    {"TVORuNFSeProviderSudoeste202", {}},
    {"TVORuNFSeProviderSysISS202", {}},
    {"TVORuNFSeProviderSystemPro201", {}},
    {"TVORuNFSeProviderTcheInfo204", {}},
    {"TVORuNFSeProviderTecnos201", {}},
    {"TVORuNFSeProviderThema", {}},
    {"TVORuNFSeProviderTinus", {"Tinus/1.00/nfsetinus.xsd"}},
    {"TVORuNFSeProviderTinus102", {}},
    {"TVORuNFSeProviderTiplan", {}},
    {"TVORuNFSeProviderTiplan203", {"Tiplan/2.03/nfse.xsd"}},
    {"TVORuNFSeProviderTributus204", {}},
    {"TVORuNFSeProviderVersaTecnologia200", {}},
    {"TVORuNFSeProviderVersaTecnologia201", {}},
    {"TVORuNFSeProviderVersaTecnologia202", {}},
    {"TVORuNFSeProviderVirtual202", {}},
    {"TVORuNFSeProviderWebFisco", {}},
    {"TVORuNFSeProviderWebISS", {}},
    {"TVORuNFSeProviderWebISS202", {}},
    {"TVORuNFSeProviderXTRTecnologia", {}},
    {"TVORuNFSeProvidereGoverneISS", {}},
    {"TVORuNFSeProvidereISS", {}},
    {"TVORuNFSeProvidereReceita202", {"eReceita/2.02/nfse.xsd", {TConsultaPrograma::Periodo}}},
    {"TVORuNFSeProviderfintelISS200", {}},
    {"TVORuNFSeProviderfintelISS202", {}},
    {"TVORuNFSeProviderfintelISS204", {}},
    {"TVORuNFSeProvidergeNFe", {}},
    {"TVORuNFSeProvideriiBrasil204", {}},
};

// The shipped schemas, written once for the whole sweep.
const std::filesystem::path& PastaAplicacao() {
  static testsupport::TempDir pasta;
  static const bool instalados = dfe::InstalarSchemasOficiais(pasta.path()).empty();
  EXPECT_TRUE(instalados);
  return pasta.path();
}

TEST(VarreduraSchemasTabela, UmaLinhaPorClasse) {
  std::vector<std::string> nomes;
  for (const auto& [classe, esperado] : kEsperados) nomes.push_back(classe);
  testnfse::ConferirTabelaDaVarredura(nomes);
}

NFSE_VARREDURA(Schemas, [](const testnfse::TClasseVarrida& c) {
  const auto linha = kEsperados.find(c.Classe);
  ASSERT_NE(linha, kEsperados.end());
  const TEsperado& esperado = linha->second;
  const std::filesystem::path schemas = PastaAplicacao() / "Schemas" / "NFSe";
  if (!esperado.Schema.empty()) EXPECT_TRUE(std::filesystem::is_regular_file(schemas / esperado.Schema));
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(c);
  // A web-service password as long as the schemas that ask for one want.
  caso.Preparar = [preparar = caso.Preparar](nfse::TVORuNFSe& n) {
    preparar(n);
    n.Configuracoes().Geral().Emitente.WSSenha = "senha-1";
  };
  testnfse::AmbienteDialeto a(caso);
  a.nfse.Configuracoes().Arquivos().SetPathSchemas(schemas.string() + "/");
  for (TConsultaPrograma consulta : testnfse::kConsultasPrograma) {
    if (consulta == TConsultaPrograma::TomadoPorTomador) continue;  // the same message as the services taken
    SCOPED_TRACE(testnfse::NomeConsulta(consulta));
    try {
      testnfse::ConsultarPrograma(a.nfse, consulta);
    } catch (const std::exception&) {
      continue;  // a consult the class does not offer
    }
    const auto& r = a.nfse.WebService().ConsultaNFSe;
    bool x800 = false;
    for (int i = 0; i < r.Erros.Count(); ++i) x800 = x800 || r.Erros.Items(i).Codigo == "X800";
    EXPECT_EQ(x800, esperado.Recusadas.count(consulta) > 0) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    if (esperado.Schema.empty()) continue;
    for (int i = 0; i < r.Alertas.Count(); ++i)
      EXPECT_NE(r.Alertas.Items(i).Codigo, "X802") << r.Alertas.Items(i).Descricao;
  }
});

}  // namespace varredura_schemas
