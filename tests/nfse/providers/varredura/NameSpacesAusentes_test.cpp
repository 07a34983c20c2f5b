// Every provider class on a municipality section without namespaces and
// SOAP action: no request carries an empty prefixed namespace declaration
// (xmlns:p=""), and a class whose requests take a namespace from the
// municipality table refuses them before sending, with an error row that
// names the missing value and the municipality.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "nfse/support/VarreduraClasses.h"

namespace varredura_namespaces_ausentes {

using nfse::TMetodo;

// The operations each class runs besides the program's four consults: the
// ABRASF operations of the standard input (PadraoNota1001), each on the
// same component (a class that cannot build one with that input sends
// nothing for it).
const TMetodo kOperacoes[] = {TMetodo::tmRecepcionar, TMetodo::tmGerar, TMetodo::tmConsultarLote,
                              TMetodo::tmConsultarNFSePorRps, TMetodo::tmCancelarNFSe};

// What a class does without the table's namespaces: the values its refusal
// names ("ProNameSpace", several separated by a blank), empty when its
// requests need none of them: the table values its service declares a
// namespace from ("xmlns:p=\"{NameSpace}\"", ISSe's and SigISS's from the
// SOAP action), or, for those that write the declaration themselves (CTAConsult,
// Lençóis Paulista), the value they take it from; and the values their
// messages take a namespace from.
const std::map<std::string, std::string> kRecusas = {
    // EL 1.00 refuses with its service's own text.
    {"TVORuNFSeProviderEL", "Erro de Conexão: Não informado o NameSpace do serviço"},
    {"TVORuNFSeProviderAbaco", "ProNameSpace"},
    {"TVORuNFSeProviderAbaco101", "ProNameSpace"},
    {"TVORuNFSeProviderAbaco204", "ProNameSpace"},
    {"TVORuNFSeProviderAdm201", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderDBSeller204", "ProNameSpace"},
    {"TVORuNFSeProviderDeISS203", "ProNameSpace"},
    {"TVORuNFSeProviderEtherium204", "ProNameSpace"},
    {"TVORuNFSeProviderISSCampinas", "ProNameSpace"},
    {"TVORuNFSeProviderISSDSF", "ProNameSpace"},
    {"TVORuNFSeProviderISSIntel", "ProNameSpace"},
    {"TVORuNFSeProviderISSLencois", "ProNameSpace"},
    {"TVORuNFSeProviderLibre204", "ProNameSpace"},
    {"TVORuNFSeProviderNotaInteligente200", "ProNameSpace"},
    {"TVORuNFSeProviderSiat", "ProNameSpace"},
    {"TVORuNFSeProviderSigCorp204", "ProNameSpace"},
    {"TVORuNFSeProviderSigep200", "ProNameSpace"},
    {"TVORuNFSeProviderSilTecnologia", "ProNameSpace"},
    {"TVORuNFSeProviderSilTecnologia203", "ProNameSpace"},
    {"TVORuNFSeProviderSudoeste202", "ProNameSpace"},
    {"TVORuNFSeProviderSystemPro201", "ProNameSpace"},
    // Their messages (or their header) take a namespace from the table too
    // (TVORuNFSeProvider::NameSpaceDaTabela): "XMLNameSpace", Agili's "NameSpace".
    {"TVORuNFSeProviderActcon201", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderActcon202", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderAgili", "ProNameSpace"},
    {"TVORuNFSeProviderCTAConsult", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderfintelISS202", "ProXMLNameSpace"},
    {"TVORuNFSeProviderNFSeBrasil", "ProXMLNameSpace"},
    {"TVORuNFSeProviderSiam200", "ProXMLNameSpace"},
    {"TVORuNFSeProviderVersaTecnologia201", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderVersaTecnologia202", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderGinfes", "ProNameSpace"},
    {"TVORuNFSeProviderISSNatal", "ProNameSpace"},
    {"TVORuNFSeProviderLink3200", "ProNameSpace"},
    {"TVORuNFSeProviderISSDigital200", "ProNameSpace"},
    {"TVORuNFSeProviderDataSmart202", "ProNameSpace"},
    {"TVORuNFSeProviderEtherium203", "ProNameSpace"},
    {"TVORuNFSeProviderKalana", "ProNameSpace"},
    {"TVORuNFSeProviderBHISS", "ProNameSpace"},
    {"TVORuNFSeProviderFisco203", "ProNameSpace"},
    {"TVORuNFSeProviderISSe201", "ProSoapAction"},
    {"TVORuNFSeProviderSigISS", "ProSoapAction"},
    {"TVORuNFSeProviderSigISS101", "ProSoapAction"},
    {"TVORuNFSeProviderSigISS103", "ProSoapAction"},
    // Their requests declare no namespace from the table, or fill it themselves.
    {"TVORuNFSeProvider4R200", ""},
    {"TVORuNFSeProviderABase201", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderADPM203", ""},
    {"TVORuNFSeProviderAEG202", ""},
    {"TVORuNFSeProviderAspec", ""},
    {"TVORuNFSeProviderAssessorPublico", ""},
    {"TVORuNFSeProviderAsten202", ""},
    {"TVORuNFSeProviderBauhaus", ""},
    {"TVORuNFSeProviderBetha", ""},
    {"TVORuNFSeProviderBetha202", ""},
    {"TVORuNFSeProviderCIGA", ""},
    {"TVORuNFSeProviderCTA200", ""},
    {"TVORuNFSeProviderCenti202", ""},
    {"TVORuNFSeProviderCitta203", ""},
    {"TVORuNFSeProviderConam", ""},
    {"TVORuNFSeProviderContass", ""},
    {"TVORuNFSeProviderCoplan201", ""},
    {"TVORuNFSeProviderDBSeller", ""},
    {"TVORuNFSeProviderDSF", ""},
    {"TVORuNFSeProviderDSF200", ""},
    {"TVORuNFSeProviderDSF203", ""},
    {"TVORuNFSeProviderDesenvolve203", ""},
    {"TVORuNFSeProviderDigifred200", ""},
    {"TVORuNFSeProviderEL204", ""},
    {"TVORuNFSeProviderElmar202", ""},
    {"TVORuNFSeProviderEloTech203", ""},
    {"TVORuNFSeProviderEquiplano", ""},
    {"TVORuNFSeProviderFGMaiss", ""},
    {"TVORuNFSeProviderFISSLex", ""},
    {"TVORuNFSeProviderFacundo", ""},
    {"TVORuNFSeProviderFiorilli200", ""},
    {"TVORuNFSeProviderFuturize202", ""},
    {"TVORuNFSeProviderGeisWeb", ""},
    {"TVORuNFSeProviderGestaoISS202", ""},
    {"TVORuNFSeProviderGiap", ""},
    {"TVORuNFSeProviderGiss204", ""},
    {"TVORuNFSeProviderGovBr", ""},
    {"TVORuNFSeProviderGovDigital200", ""},
    {"TVORuNFSeProviderGovDigital201", ""},
    {"TVORuNFSeProviderGoverna", ""},
    {"TVORuNFSeProviderHorus", ""},
    {"TVORuNFSeProviderIPM", ""},
    {"TVORuNFSeProviderIPM101", ""},
    {"TVORuNFSeProviderIPM204", ""},
    {"TVORuNFSeProviderISSBarueri", ""},
    {"TVORuNFSeProviderISSCamacari201", ""},
    {"TVORuNFSeProviderISSCambe", ""},
    {"TVORuNFSeProviderISSCampinas203", ""},
    {"TVORuNFSeProviderISSCuritiba", ""},
    {"TVORuNFSeProviderISSFortaleza", "ProNameSpace"},
    {"TVORuNFSeProviderISSGoiania200", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderISSJoinville204", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderISSLegal203", ""},
    {"TVORuNFSeProviderISSMap", ""},
    {"TVORuNFSeProviderISSNet", ""},
    {"TVORuNFSeProviderISSNet204", ""},
    {"TVORuNFSeProviderISSPortoVelho200", ""},
    {"TVORuNFSeProviderISSRecife", ""},
    {"TVORuNFSeProviderISSRio", ""},
    {"TVORuNFSeProviderISSSJP", ""},
    {"TVORuNFSeProviderISSSalvador", ""},
    {"TVORuNFSeProviderISSSaoPaulo", ""},
    {"TVORuNFSeProviderISSVitoria200", ""},
    {"TVORuNFSeProviderInfisc", ""},
    {"TVORuNFSeProviderInfisc101", ""},
    {"TVORuNFSeProviderInfisc201", ""},
    {"TVORuNFSeProviderInfisc203", ""},
    {"TVORuNFSeProviderIntertec", ""},
    {"TVORuNFSeProviderIsaneto203", ""},
    {"TVORuNFSeProviderLexsom", ""},
    {"TVORuNFSeProviderMegaSoft200", ""},
    {"TVORuNFSeProviderMetropolisWeb", ""},
    {"TVORuNFSeProviderMitra200", "ProXMLNameSpace"},
    {"TVORuNFSeProviderModernizacaoPublica202", ""},
    {"TVORuNFSeProviderNEAInformatica200", ""},
    {"TVORuNFSeProviderNFEletronica", ""},
    {"TVORuNFSeProviderPRODAUB204", ""},
    {"TVORuNFSeProviderPadraoNacional", ""},
    {"TVORuNFSeProviderPrescon", ""},
    {"TVORuNFSeProviderPriMax", ""},
    {"TVORuNFSeProviderProdata201", ""},
    {"TVORuNFSeProviderPronim", ""},
    {"TVORuNFSeProviderPronim202", ""},
    {"TVORuNFSeProviderPronim203", ""},
    {"TVORuNFSeProviderPublicSoft203", ""},
    {"TVORuNFSeProviderPublica", ""},
    {"TVORuNFSeProviderRLZ", ""},
    {"TVORuNFSeProviderRLZ203", ""},
    {"TVORuNFSeProviderSH3200", ""},
    {"TVORuNFSeProviderSSInformatica203", ""},
    {"TVORuNFSeProviderSaatri201", ""},
    {"TVORuNFSeProviderSaatri203", ""},
    {"TVORuNFSeProviderSafeWeb200", ""},
    {"TVORuNFSeProviderSam", ""},
    {"TVORuNFSeProviderSiapNet200", ""},
    {"TVORuNFSeProviderSiapSistemas203", ""},
    {"TVORuNFSeProviderSiappa", ""},
    {"TVORuNFSeProviderSigCorp203", ""},
    {"TVORuNFSeProviderSigISSWeb", ""},
    {"TVORuNFSeProviderSimplISS", ""},
    {"TVORuNFSeProviderSimplISS203", ""},
    {"TVORuNFSeProviderSimple", ""},
    {"TVORuNFSeProviderSintese204", ""},
    {"TVORuNFSeProviderSisPMJP202", ""},
    {"TVORuNFSeProviderSmarAPD", ""},
    {"TVORuNFSeProviderSmarAPD203", ""},
    {"TVORuNFSeProviderSmarAPD204", ""},
    {"TVORuNFSeProviderSmart4", ""},
    {"TVORuNFSeProviderSoftPlan", ""},
    {"TVORuNFSeProviderSpeedGov", ""},
    {"TVORuNFSeProviderSysISS202", ""},
    {"TVORuNFSeProviderTcheInfo204", ""},
    {"TVORuNFSeProviderTecnos201", ""},
    {"TVORuNFSeProviderThema", ""},
    {"TVORuNFSeProviderTinus", ""},
    {"TVORuNFSeProviderTinus102", ""},
    {"TVORuNFSeProviderTiplan", ""},
    {"TVORuNFSeProviderTiplan203", ""},
    {"TVORuNFSeProviderTributus204", ""},
    {"TVORuNFSeProviderVersaTecnologia200", ""},
    {"TVORuNFSeProviderVirtual202", ""},
    {"TVORuNFSeProviderWebFisco", ""},
    {"TVORuNFSeProviderWebISS", ""},
    {"TVORuNFSeProviderWebISS202", ""},
    {"TVORuNFSeProviderXTRTecnologia", ""},
    {"TVORuNFSeProvidereGoverneISS", ""},
    {"TVORuNFSeProvidereISS", ""},
    {"TVORuNFSeProvidereReceita202", ""},
    {"TVORuNFSeProviderfintelISS200", ""},
    {"TVORuNFSeProviderfintelISS204", ""},
    {"TVORuNFSeProvidergeNFe", ""},
    {"TVORuNFSeProvideriiBrasil204", ""},
};

// The table values a refusal row names.
std::set<std::string> ValoresNomeados(const std::string& texto) {
  std::set<std::string> r;
  static const std::regex valor("\"((Pro|Hom)(NameSpace|XMLNameSpace|SoapAction))\"");
  for (auto it = std::sregex_iterator(texto.begin(), texto.end(), valor); it != std::sregex_iterator(); ++it)
    r.insert((*it)[1]);
  return r;
}

std::string Juntar(const std::set<std::string>& valores) {
  std::string r;
  for (const std::string& v : valores) r += (r.empty() ? "" : " ") + v;
  return r;
}

TEST(VarreduraNameSpacesAusentes, TabelaTemUmaLinhaPorClasse) {
  std::vector<std::string> nomes;
  for (const auto& [classe, recusa] : kRecusas) nomes.push_back(classe);
  testnfse::ConferirTabelaDaVarredura(nomes);
}

NFSE_VARREDURA(NameSpacesAusentes, [](const testnfse::TClasseVarrida& c) {
  testnfse::AmbienteDialeto a(testnfse::CasoDaVarreduraSemNameSpaces(c));
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11("<Resposta/>"));
  ASSERT_TRUE(a.nfse.Provider());
  std::set<std::string> nomeados;
  std::vector<std::string> recusas;
  auto conferir = [&](const nfse::TNFSeWebserviceResponse& r) {
    for (int i = 0; i < r.Erros.Count(); ++i) {
      const std::string& d = r.Erros.Items(i).Descricao;
      if (d.find("namespace") == std::string::npos && d.find("NameSpace") == std::string::npos) continue;
      recusas.push_back(d);
      for (const std::string& v : ValoresNomeados(d)) nomeados.insert(v);
    }
  };
  for (testnfse::TConsultaPrograma consulta : testnfse::kConsultasPrograma) {
    try {
      testnfse::ConsultarPrograma(a.nfse, consulta);
    } catch (const std::exception&) {
      continue;  // a consult the dialect does not offer
    }
    conferir(a.nfse.WebService().ConsultaNFSe);
  }
  for (TMetodo m : kOperacoes) {
    a.nfse.NotasFiscais().Clear();  // each issue sends its own RPS only
    try {
      testnfse::ExecutarOperacao(a.nfse, m);
    } catch (const std::exception&) {
      continue;
    }
    conferir(testnfse::RespostaDaOperacao(a.nfse, m));
  }
  EXPECT_TRUE(a.servico.NameSpacesVazios().empty());
  const auto linha = kRecusas.find(c.Classe);
  const std::string esperado = linha == kRecusas.end() ? "?" : linha->second;
  // A class that refuses with a text of its own (its service's message)
  // is known by that text, up to its first comma.
  const std::string observado =
      !nomeados.empty() || recusas.empty() ? Juntar(nomeados) : recusas.front().substr(0, recusas.front().find(','));
  EXPECT_EQ(observado, esperado) << "a linha da classe pelo que ela fez: {\"" << c.Classe << "\", \"" << observado << "\"},";
  for (const std::string& r : recusas) {
    if (r.find("tabela de municípios") != std::string::npos) {
      EXPECT_NE(r.find("Cidade Teste/SP (IBGE 9999101)"), std::string::npos) << r;
    }
  }
});

}  // namespace varredura_namespaces_ausentes
