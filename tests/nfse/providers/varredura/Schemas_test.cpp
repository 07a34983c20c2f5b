// Every provider class against the schemas the program ships
// (resources/data/Schemas/NFSe/<provider>/<version>/), written to an
// application folder as at start-up, on São Paulo's code (a real
// municipality: the layouts that write TOM codes find one): every message
// the program writes, the program's consults (the notes the company issued
// in a period and by number, the services it took), the batch situation,
// the batch consult, the consult by RPS, the cancellation and the issue of
// a complete note in each send mode, of a class whose provider and version
// have a shipped schema finds it (no "X802"), and no shipped schema stops
// an operation ("X800") unless the row names that operation (the message
// the class writes differs from the schema). A class without a shipped
// schema keeps the alert "X802" where it validates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "NotaCompleta.h"
#include "dfe/core/SchemasOficiais.h"
#include "nfse/support/VarreduraClasses.h"
#include "platform/DateTime.h"
#include "support/TempDir.h"

namespace varredura_schemas {

using testnfse::TConsultaPrograma;

struct TEsperado {
  // A schema file (below Schemas/NFSe/) the class's messages are validated
  // against; empty: the program ships none for the class.
  std::string Schema;
  // Operations (named as kOperacoes names them) whose message the schema
  // refuses ("X800", nothing sent).
  std::set<std::string> Recusadas;
};

// SmarAPD 2.04: the consult of an issued note by number also sends the
// period, which the 2.04 schema offers only in place of the number; the
// batch consult and the consult by RPS go signed, and the 2.04 schema has
// no signature in them.
// eReceita 2.02: the notes issued in a period go as the range consult
// without numbers (it binds no consult of services provided), which its
// schema refuses.
// Asten 2.02: the dialect puts its access token in the cancellation and in
// the batch, which the published schema does not know; the test send goes
// as a bare RPS.
// EloTech 2.03: the issue is the ABRASF 2.03 writer's, whose declaration
// the published schema orders otherwise, and the schema declares no direct
// issue ("GerarNfseEnvio") and no test send.
// GovDigital 2.01: the test send goes unsigned, and the schema wants the
// batch signed.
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
    {"TVORuNFSeProviderAsten202",
     {"Asten/2.02/nfse.xsd",
      {"cancelamento", "emissao-automatico", "emissao-lote-assincrono", "emissao-lote-sincrono", "emissao-teste"}}},
    {"TVORuNFSeProviderBHISS", {"BHISS/1.00/nfse.xsd"}},
    {"TVORuNFSeProviderBauhaus", {}},
    {"TVORuNFSeProviderBetha", {"Betha/1.00/servico_consultar_nfse_envio_v01.xsd"}},
    {"TVORuNFSeProviderBetha202", {"Betha/2.02/nfse_v202.xsd"}},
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
    {"TVORuNFSeProviderEloTech203",
     {"EloTech/2.03/nfse_v2_03.xsd",
      {"emissao-automatico", "emissao-lote-assincrono", "emissao-lote-sincrono", "emissao-unitario", "emissao-teste"}}},
    {"TVORuNFSeProviderEquiplano", {}},
    {"TVORuNFSeProviderEtherium203", {}},
    {"TVORuNFSeProviderEtherium204", {}},
    {"TVORuNFSeProviderFGMaiss", {}},
    {"TVORuNFSeProviderFISSLex", {"FISSLex/1.00/nfse.xsd"}},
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
    {"TVORuNFSeProviderGovDigital201", {"GovDigital/2.01/nfse.xsd", {"emissao-teste"}}},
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
    {"TVORuNFSeProviderISSCuritiba", {"ISSCuritiba/1.00/nfse.xsd"}},
    {"TVORuNFSeProviderISSDSF", {"ISSDSF/1.00/ReqEnvioLoteRPS.xsd"}},
    {"TVORuNFSeProviderISSDigital200", {}},
    {"TVORuNFSeProviderISSFortaleza", {}},
    {"TVORuNFSeProviderISSGoiania200", {}},
    {"TVORuNFSeProviderISSIntel", {}},
    {"TVORuNFSeProviderISSJoinville204", {}},
    {"TVORuNFSeProviderISSLegal203", {}},
    {"TVORuNFSeProviderISSLencois", {}},
    {"TVORuNFSeProviderISSMap", {}},
    {"TVORuNFSeProviderISSNatal", {"ISSNatal/1.00/nfse.xsd"}},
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
    {"TVORuNFSeProviderPronim", {"Pronim/1.00/nfse.xsd"}},
    {"TVORuNFSeProviderPronim202", {}},
    {"TVORuNFSeProviderPronim203", {}},
    {"TVORuNFSeProviderPublicSoft203", {}},
    {"TVORuNFSeProviderPublica", {}},
    {"TVORuNFSeProviderRLZ", {}},
    {"TVORuNFSeProviderRLZ203", {"RLZ/2.03/nfse.xsd"}},
    {"TVORuNFSeProviderSH3200", {"SH3/2.00/nfse.xsd"}},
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
    {"TVORuNFSeProviderSimplISS", {"SimplISS/1.00/nfse_3.xsd"}},
    {"TVORuNFSeProviderSimplISS203", {}},
    {"TVORuNFSeProviderSimple", {}},
    {"TVORuNFSeProviderSintese204", {}},
    {"TVORuNFSeProviderSisPMJP202", {"SisPMJP/2.02/nfse.xsd"}},
    {"TVORuNFSeProviderSmarAPD", {}},
    {"TVORuNFSeProviderSmarAPD203", {"SmarAPD/2.03/nfse.xsd"}},
    {"TVORuNFSeProviderSmarAPD204", {"SmarAPD/2.04/nfse.xsd", {"prestado-numero", "lote", "rps"}}},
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
    {"TVORuNFSeProviderTiplan", {"Tiplan/1.00/nfse.xsd"}},
    {"TVORuNFSeProviderTiplan203", {"Tiplan/2.03/nfse.xsd"}},
    {"TVORuNFSeProviderTributus204", {}},
    {"TVORuNFSeProviderVersaTecnologia200", {}},
    {"TVORuNFSeProviderVersaTecnologia201", {}},
    {"TVORuNFSeProviderVersaTecnologia202", {}},
    {"TVORuNFSeProviderVirtual202", {}},
    {"TVORuNFSeProviderWebFisco", {}},
    {"TVORuNFSeProviderWebISS", {"WebISS/1.00/servico_consultar_nfse_envio.xsd"}},
    {"TVORuNFSeProviderWebISS202", {}},
    {"TVORuNFSeProviderXTRTecnologia", {}},
    {"TVORuNFSeProvidereGoverneISS", {}},
    {"TVORuNFSeProvidereISS", {}},
    {"TVORuNFSeProvidereReceita202", {"eReceita/2.02/nfse.xsd", {"periodo"}}},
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

// The operations of the program's component, each with the method whose
// response it leaves (testnfse::RespostaDaOperacao); the consults of the
// download window by their harness names.
struct TOperacaoValidada {
  std::string Nome;
  std::function<void(nfse::TVORuNFSe&)> Executar;
  nfse::TMetodo Metodo;
};
const std::vector<TOperacaoValidada>& Operacoes(const std::string& AClasse) {
  using nfse::TMetodo;
  using nfse::TmodoEnvio;
  using nfse::TVORuNFSe;
  static std::map<std::string, std::vector<TOperacaoValidada>> porClasse;
  auto& ops = porClasse[AClasse];
  if (!ops.empty()) return ops;
  for (TConsultaPrograma c : testnfse::kConsultasPrograma) {
    if (c == TConsultaPrograma::TomadoPorTomador) continue;  // the same message as the services taken
    ops.push_back({testnfse::NomeConsulta(c), [c](TVORuNFSe& n) { testnfse::ConsultarPrograma(n, c); },
                   TMetodo::tmConsultarNFSe});
  }
  ops.push_back({"situacao", [](TVORuNFSe& n) { n.ConsultarSituacao("123", "1"); }, TMetodo::tmConsultarSituacao});
  ops.push_back({"lote", [](TVORuNFSe& n) { n.ConsultarLoteRps("123", "1"); }, TMetodo::tmConsultarLote});
  ops.push_back({"rps", [](TVORuNFSe& n) { n.ConsultarNFSePorRps("7", "1", "1"); }, TMetodo::tmConsultarNFSePorRps});
  ops.push_back({"cancelamento",
                 [](TVORuNFSe& n) {
                   nfse::TInfCancelamento c;
                   c.NumeroNFSe = "101";
                   c.SerieNFSe = "1";
                   c.CodCancelamento = "1";
                   c.MotCancelamento = "Erro na emissão";
                   c.CodVerificacao = "ABC123";
                   c.ChaveNFSe = "0123456789abcdef0123456789abcdef";
                   c.NumeroRps = 7;
                   c.SerieRps = "1";
                   c.DataEmissaoNFSe = platform::EncodeDate(2024, 3, 5);
                   n.CancelarNFSe(c);
                 },
                 TMetodo::tmCancelarNFSe});
  const std::pair<const char*, TmodoEnvio> modos[] = {{"emissao-automatico", TmodoEnvio::meAutomatico},
                                                      {"emissao-lote-assincrono", TmodoEnvio::meLoteAssincrono},
                                                      {"emissao-lote-sincrono", TmodoEnvio::meLoteSincrono},
                                                      {"emissao-unitario", TmodoEnvio::meUnitario},
                                                      {"emissao-teste", TmodoEnvio::meTeste}};
  for (const auto& [nome, modo] : modos)
    ops.push_back({nome,
                   [modo, AClasse](TVORuNFSe& n) {
                     n.NotasFiscais().Clear();
                     testnfse::NotaCompleta(n, 0, AClasse);
                     n.Emitir("1", modo, false);
                   },
                   TMetodo::tmGerar});
  return ops;
}

NFSE_VARREDURA(Schemas, [](const testnfse::TClasseVarrida& c) {
  const auto linha = kEsperados.find(c.Classe);
  ASSERT_NE(linha, kEsperados.end());
  const TEsperado& esperado = linha->second;
  const std::filesystem::path schemas = PastaAplicacao() / "Schemas" / "NFSe";
  if (!esperado.Schema.empty()) {
    EXPECT_TRUE(std::filesystem::is_regular_file(schemas / esperado.Schema));
  }
  for (const std::string& nome : esperado.Recusadas) {
    const auto& ops = Operacoes(c.Classe);
    EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [&](const auto& o) { return o.Nome == nome; })) << nome;
  }
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(c);
  caso.CertificadoCliente = false;
  testnfse::AmbienteDialeto a(caso);
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11(""));
  const std::string ws = a.servico.Url("/ws");
  testnfse::GravarTabelaMunicipios(a.home.path(), "[3550308]\nNome=São Paulo\nUF=SP\nProvedor=" + caso.Provedor +
                                                      "\nVersao=" + caso.Versao + "\nProRecepcionar=" + ws +
                                                      "\nHomRecepcionar=" + ws + "\n" + caso.SecaoExtra + "\n");
  for (const TOperacaoValidada& op : Operacoes(c.Classe)) {
    SCOPED_TRACE(op.Nome);
    nfse::TVORuNFSe n;
    a.Configurar(n);
    if (caso.Preparar) caso.Preparar(n);
    auto& g = n.Configuracoes().Geral();
    // The values as long and in the form the schemas that ask for them want.
    g.Emitente.WSSenha = "senha-1";
    g.Emitente.InscMun = "12345678";
    g.ConsultaLoteAposEnvio = false;
    g.ConsultaAposCancelar = false;
    n.Configuracoes().Arquivos().SetPathSchemas(schemas.string() + "/");
    g.SetCodigoMunicipio(3550308);
    ASSERT_TRUE(n.Provider());
    try {
      op.Executar(n);
    } catch (const std::exception&) {
      continue;  // an operation the class does not offer
    }
    const nfse::TNFSeWebserviceResponse& r = testnfse::RespostaDaOperacao(n, op.Metodo);
    bool x800 = false;
    for (int i = 0; i < r.Erros.Count(); ++i) x800 = x800 || r.Erros.Items(i).Codigo == "X800";
    EXPECT_EQ(x800, esperado.Recusadas.count(op.Nome) > 0) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    if (esperado.Schema.empty()) continue;
    for (int i = 0; i < r.Alertas.Count(); ++i)
      EXPECT_NE(r.Alertas.Items(i).Codigo, "X802") << r.Alertas.Items(i).Descricao;
  }
});

}  // namespace varredura_schemas
