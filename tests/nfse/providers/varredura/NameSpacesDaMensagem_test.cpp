// Every provider class with the municipality table's message namespaces
// left empty: "XMLNameSpace", "NameSpace" and the municipality parameters a
// client builds its namespace of (VersaTecnologia's service host,
// "URLProducao" / "URLHomologacao"; Horus's and SiapSistemas's
// "AliasCidade"), the SOAP action and addresses given. The program's four
// consults and a batch issue either reach the service in the namespaces
// they have with the whole section, with no message or header whose root is
// put in no namespace (xmlns="") and no namespace the same operation takes
// from the table with the whole section gone missing, or end before anything
// is sent with the error row that names the missing table value and the
// municipality.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "nfse/framework/VORuNFSe.h"
#include "MensagemDoServico.h"
#include "nfse/support/VarreduraClasses.h"
#include "platform/NameSpacesXml.h"

namespace varredura_namespaces_da_mensagem {

using nfse::TMetodo;

// The sweep's table values (CasoDaVarredura): the namespace the messages of
// a dialect that takes them from the table are written in, and the service
// namespace.
const std::string kXmlNameSpace = "http://nfse.teste.gov.br/xsd";
const std::string kNameSpace = "http://nfse.teste.gov.br/ws";

// What a class does on the section without those values: the values its
// refusals name ("ProXMLNameSpace", "URLProducao", "AliasCidade", several
// separated by a blank; a class refusing with a text of its own: that text
// up to its first comma), empty when every operation it offers is sent.
const std::map<std::string, std::string> kRecusas = {
    // EL 1.00: its client refuses a section without "NameSpace" with its
    // service's own text, before its messages' "XMLNameSpace" is asked for.
    {"TVORuNFSeProviderEL", "Erro de Conexão: Não informado o NameSpace do serviço"},
    // Messages written in the table's "XMLNameSpace", requests in its
    // "NameSpace" (VersaTecnologia moves the messages into it, its header too).
    {"TVORuNFSeProviderActcon201", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderActcon202", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderVersaTecnologia201", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderVersaTecnologia202", "ProNameSpace ProXMLNameSpace"},
    // Messages (fintelISS 2.02: and header) in the table's "XMLNameSpace".
    {"TVORuNFSeProviderNFSeBrasil", "ProXMLNameSpace"},
    // Siam and ISSGoiania need theirs for the operations their clients bind
    // only, none of those run here: the others end in the client's refusal.
    {"TVORuNFSeProviderSiam200", ""},
    {"TVORuNFSeProviderfintelISS202", "ProXMLNameSpace"},
    // The envelope (Abaco: also the messages) in the table's "NameSpace".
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
    {"TVORuNFSeProviderLibre204", "ProNameSpace"},
    {"TVORuNFSeProviderNotaInteligente200", "ProNameSpace"},
    {"TVORuNFSeProviderSiat", "ProNameSpace"},
    {"TVORuNFSeProviderSigCorp204", "ProNameSpace"},
    {"TVORuNFSeProviderSilTecnologia", "ProNameSpace"},
    {"TVORuNFSeProviderSilTecnologia203", "ProNameSpace"},
    {"TVORuNFSeProviderSudoeste202", "ProNameSpace"},
    {"TVORuNFSeProviderSystemPro201", "ProNameSpace"},
    {"TVORuNFSeProviderBHISS", "ProNameSpace"},
    {"TVORuNFSeProviderDataSmart202", "ProNameSpace"},
    {"TVORuNFSeProviderEtherium203", "ProNameSpace"},
    {"TVORuNFSeProviderFisco203", "ProNameSpace"},
    {"TVORuNFSeProviderGinfes", "ProNameSpace"},
    {"TVORuNFSeProviderISSDigital200", "ProNameSpace"},
    {"TVORuNFSeProviderISSNatal", "ProNameSpace"},
    {"TVORuNFSeProviderKalana", "ProNameSpace"},
    {"TVORuNFSeProviderLink3200", "ProNameSpace"},
    // Their requests take no namespace from these two values (their own,
    // the ABRASF ones, the SOAP action), or none of the operations run here
    // reaches the exchange (GeisWeb, CTAConsult, Equiplano, Agili: their
    // program consults are not offered and their batch stops earlier).
    {"TVORuNFSeProvider4R200", ""},
    {"TVORuNFSeProviderABase201", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderADPM203", ""},
    {"TVORuNFSeProviderAEG202", ""},
    {"TVORuNFSeProviderAgili", ""},
    {"TVORuNFSeProviderAspec", ""},
    {"TVORuNFSeProviderAssessorPublico", ""},
    {"TVORuNFSeProviderAsten202", ""},
    {"TVORuNFSeProviderBauhaus", ""},
    {"TVORuNFSeProviderBetha", ""},
    {"TVORuNFSeProviderBetha202", ""},
    {"TVORuNFSeProviderCIGA", ""},
    {"TVORuNFSeProviderCTA200", ""},
    {"TVORuNFSeProviderCTAConsult", ""},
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
    // Its namespace and SOAP actions are made of the municipality's alias
    // in production.
    {"TVORuNFSeProviderHorus", "AliasCidade"},
    {"TVORuNFSeProviderIPM", ""},
    {"TVORuNFSeProviderIPM101", ""},
    {"TVORuNFSeProviderIPM204", ""},
    {"TVORuNFSeProviderISSBarueri", ""},
    {"TVORuNFSeProviderISSCamacari201", ""},
    {"TVORuNFSeProviderISSCambe", ""},
    {"TVORuNFSeProviderISSCampinas203", ""},
    {"TVORuNFSeProviderISSCuritiba", ""},
    {"TVORuNFSeProviderISSFortaleza", "ProNameSpace"},
    {"TVORuNFSeProviderISSGoiania200", ""},
    {"TVORuNFSeProviderISSJoinville204", "ProNameSpace ProXMLNameSpace"},
    {"TVORuNFSeProviderISSLegal203", ""},
    {"TVORuNFSeProviderISSLencois", ""},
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
    {"TVORuNFSeProviderISSe201", ""},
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
    // Its namespace and SOAP action are made of "AliasCidade" (the batch;
    // the program's consults are not offered).
    {"TVORuNFSeProviderSiapSistemas203", "AliasCidade"},
    {"TVORuNFSeProviderSiappa", ""},
    {"TVORuNFSeProviderSigCorp203", ""},
    {"TVORuNFSeProviderSigISS", ""},
    {"TVORuNFSeProviderSigISS101", ""},
    {"TVORuNFSeProviderSigISS103", ""},
    {"TVORuNFSeProviderSigISSWeb", ""},
    {"TVORuNFSeProviderSigep200", ""},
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
    // Its namespace and SOAP action are made of the environment's host.
    {"TVORuNFSeProviderVersaTecnologia200", "URLProducao"},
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

// The operations run on each section.
struct TOperacaoVarrida {
  std::string Nome;
  std::function<void(nfse::TVORuNFSe&)> Executar;
  std::function<const nfse::TNFSeWebserviceResponse&(nfse::TVORuNFSe&)> Resposta;
};
std::vector<TOperacaoVarrida> Operacoes() {
  std::vector<TOperacaoVarrida> r;
  for (testnfse::TConsultaPrograma c : testnfse::kConsultasPrograma)
    r.push_back({testnfse::NomeConsulta(c), [c](nfse::TVORuNFSe& n) { testnfse::ConsultarPrograma(n, c); },
                 [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSe; }});
  r.push_back({"lote",
               [](nfse::TVORuNFSe& n) {
                 n.NotasFiscais().Clear();
                 testnfse::ExecutarOperacao(n, TMetodo::tmRecepcionar);
               },
               [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
                 return testnfse::RespostaDaOperacao(n, TMetodo::tmRecepcionar);
               }});
  return r;
}

// What one operation did.
struct TFeito {
  bool Levantou = false;                  // raised: an operation the class does not offer
  std::size_t Enviados = 0;               // requests that reached the service
  std::set<std::string> Declarados;       // the namespaces its requests' documents declare
  std::vector<std::string> RaizesVazias;  // documents whose root is in no namespace by xmlns=""
  std::vector<std::string> Recusas;       // its namespace refusal rows
  // It came to the exchange: something was sent, or the client failed
  // ("X999"). An operation that did not, with the whole section, ends the
  // same way before the namespaces matter and is not run again.
  bool Trocou = false;
};

// The values of the namespace declarations of a document (xmlns="v",
// xmlns:p='v').
std::set<std::string> NameSpacesDeclarados(const std::string& ADocumento) {
  std::set<std::string> r;
  for (std::size_t p = ADocumento.find("xmlns"); p != std::string::npos; p = ADocumento.find("xmlns", p + 5)) {
    if (p == 0 || !std::isspace(static_cast<unsigned char>(ADocumento[p - 1]))) continue;
    std::size_t i = p + 5;
    if (i < ADocumento.size() && ADocumento[i] == ':')
      while (i < ADocumento.size() && ADocumento[i] != '=' && !std::isspace(static_cast<unsigned char>(ADocumento[i])))
        ++i;
    while (i < ADocumento.size() && std::isspace(static_cast<unsigned char>(ADocumento[i]))) ++i;
    if (i >= ADocumento.size() || ADocumento[i] != '=') continue;
    ++i;
    while (i < ADocumento.size() && std::isspace(static_cast<unsigned char>(ADocumento[i]))) ++i;
    if (i >= ADocumento.size() || (ADocumento[i] != '"' && ADocumento[i] != '\'')) continue;
    const std::size_t fim = ADocumento.find(ADocumento[i], i + 1);
    if (fim != std::string::npos) r.insert(ADocumento.substr(i + 1, fim - i - 1));
  }
  return r;
}

bool RecusaDeNameSpace(const std::string& ATexto) {
  return ATexto.find("namespace") != std::string::npos || ATexto.find("NameSpace") != std::string::npos;
}

// Runs the operations on the section; with AReferencia (the whole section's
// run) only those that came to the exchange there.
std::vector<TFeito> Executar(const testnfse::TCasoDialeto& ACaso, const std::vector<TOperacaoVarrida>& AOperacoes,
                             const std::vector<TFeito>* AReferencia = nullptr) {
  testnfse::AmbienteDialeto a(ACaso);
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11("<Resposta/>"));
  std::vector<TFeito> feitos;
  if (!a.nfse.Provider()) {
    ADD_FAILURE() << "a fábrica não criou a classe";
    return feitos;
  }
  for (std::size_t n = 0; n < AOperacoes.size(); ++n) {
    const TOperacaoVarrida& o = AOperacoes[n];
    TFeito f;
    if (AReferencia && !(*AReferencia)[n].Trocou) {
      feitos.push_back(std::move(f));
      continue;
    }
    const std::size_t inicio = a.servico.QuantasRequisicoes();
    try {
      o.Executar(a.nfse);
    } catch (const std::exception&) {
      f.Levantou = true;
    }
    for (const fakes::RequisicaoNFSe& q : a.servico.RequisicoesDesde(inicio)) {
      ++f.Enviados;
      for (const std::string& d : testnfse::MensagemDoServico(q).Documentos) {
        for (const std::string& ns : NameSpacesDeclarados(d)) f.Declarados.insert(ns);
        if (platform::RaizSemNameSpacePorDeclaracaoVazia(d)) f.RaizesVazias.push_back(d.substr(0, 120));
      }
    }
    if (!f.Levantou) {
      const nfse::TNFSeWebserviceResponse& r = o.Resposta(a.nfse);
      for (int i = 0; i < r.Erros.Count(); ++i) {
        if (RecusaDeNameSpace(r.Erros.Items(i).Descricao)) f.Recusas.push_back(r.Erros.Items(i).Descricao);
        if (r.Erros.Items(i).Codigo == "X999") f.Trocou = true;
      }
    }
    if (f.Enviados > 0) f.Trocou = true;
    feitos.push_back(std::move(f));
  }
  return feitos;
}

// The municipality parameters a client builds its namespace of.
const std::vector<std::string> kParametrosDeNameSpace = {"URLProducao", "URLHomologacao", "AliasCidade"};

// The "Params" line without the entries named.
std::string SemParametros(const std::string& ALinha, const std::vector<std::string>& AParametros) {
  if (ALinha.rfind("Params=", 0) != 0) return ALinha;
  const bool fimDeLinha = !ALinha.empty() && ALinha.back() == '\n';
  const std::string valor = ALinha.substr(7, ALinha.size() - 7 - (fimDeLinha ? 1 : 0));
  std::string r;
  std::size_t inicio = 0;
  while (inicio <= valor.size()) {
    std::size_t fim = valor.find('|', inicio);
    if (fim == std::string::npos) fim = valor.size();
    const std::string entrada = valor.substr(inicio, fim - inicio);
    const std::string nome = entrada.substr(0, entrada.find(':'));
    if (!entrada.empty() && std::find(AParametros.begin(), AParametros.end(), nome) == AParametros.end())
      r += (r.empty() ? "" : "|") + entrada;
    inicio = fim + 1;
  }
  return "Params=" + r + (fimDeLinha ? "\n" : "");
}

// The section without the keys whose names begin with one of APrefixos,
// and without the parameters the namespaces are made of.
testnfse::TCasoDialeto SemChaves(testnfse::TCasoDialeto ACaso, const std::vector<std::string>& AChaves) {
  std::string secao;
  std::size_t inicio = 0;
  const std::string& s = ACaso.SecaoExtra;
  while (inicio < s.size()) {
    std::size_t fim = s.find('\n', inicio);
    fim = fim == std::string::npos ? s.size() : fim + 1;
    const std::string linha = s.substr(inicio, fim - inicio);
    bool tirar = false;
    for (const std::string& c : AChaves)
      for (const char* ambiente : {"Pro", "Hom"})
        if (linha.rfind(ambiente + c + "=", 0) == 0) tirar = true;
    if (!tirar) secao += SemParametros(linha, kParametrosDeNameSpace);
    inicio = fim;
  }
  ACaso.SecaoExtra = secao;
  return ACaso;
}

std::string ValoresNomeados(const std::vector<TFeito>& AFeitos) {
  static const std::regex valor(
      "\"((Pro|Hom)(NameSpace|XMLNameSpace|SoapAction)|URLProducao|URLHomologacao|AliasCidade)\"");
  std::set<std::string> nomeados;
  std::string propria;
  for (const TFeito& f : AFeitos)
    for (const std::string& texto : f.Recusas) {
      bool algum = false;
      for (auto it = std::sregex_iterator(texto.begin(), texto.end(), valor); it != std::sregex_iterator(); ++it) {
        nomeados.insert((*it)[1]);
        algum = true;
      }
      if (!algum && propria.empty()) propria = texto.substr(0, texto.find(','));
    }
  if (nomeados.empty()) return propria;
  std::string r;
  for (const std::string& v : nomeados) r += (r.empty() ? "" : " ") + v;
  return r;
}

// The section without those values: each operation refused before
// sending (its refusal naming the municipality), or sent with no root in no
// namespace and with every table namespace it declares with the whole
// section.
void ConferirSecao(const std::vector<TOperacaoVarrida>& AOperacoes, const std::vector<TFeito>& ACompleta,
                   const std::vector<TFeito>& AFeitos, const std::string& AClasse, const std::string& AEsperado) {
  ASSERT_EQ(AFeitos.size(), ACompleta.size());
  for (std::size_t i = 0; i < AFeitos.size(); ++i) {
    const TFeito& f = AFeitos[i];
    SCOPED_TRACE(AOperacoes[i].Nome);
    if (!f.Recusas.empty()) {
      EXPECT_EQ(f.Enviados, 0u) << "recusou e enviou: " << f.Recusas.front();
      for (const std::string& r : f.Recusas)
        if (r.find("tabela de municípios") != std::string::npos) {
          EXPECT_NE(r.find("Cidade Teste/SP (IBGE 9999101)"), std::string::npos) << r;
        }
      continue;
    }
    for (const std::string& raiz : f.RaizesVazias) ADD_FAILURE() << "raiz em namespace nenhum (xmlns=\"\"): " << raiz;
    if (f.Enviados == 0) continue;
    for (const std::string& valor : {kXmlNameSpace, kNameSpace})
      EXPECT_FALSE(ACompleta[i].Declarados.count(valor) && !f.Declarados.count(valor))
          << "enviou sem o namespace " << valor << " que a tabela completa lhe dá";
  }
  const std::string observado = ValoresNomeados(AFeitos);
  EXPECT_EQ(observado, AEsperado) << "a linha da classe pelo que ela fez: {\"" << AClasse << "\", \"" << observado
                                  << "\"},";
}

TEST(VarreduraNameSpacesDaMensagem, TabelaTemUmaLinhaPorClasse) {
  std::vector<std::string> nomes;
  for (const auto& [classe, recusa] : kRecusas) nomes.push_back(classe);
  testnfse::ConferirTabelaDaVarredura(nomes);
}

NFSE_VARREDURA(NameSpacesDaMensagem, [](const testnfse::TClasseVarrida& c) {
  static const std::vector<TOperacaoVarrida> operacoes = Operacoes();
  const testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(c);
  const std::vector<TFeito> completa = Executar(caso, operacoes);
  // With the whole section nothing is refused for a namespace.
  for (std::size_t i = 0; i < completa.size(); ++i)
    for (const std::string& r : completa[i].Recusas) ADD_FAILURE() << operacoes[i].Nome << ": " << r;
  const auto linha = kRecusas.find(c.Classe);
  ConferirSecao(operacoes, completa, Executar(SemChaves(caso, {"XMLNameSpace", "NameSpace"}), operacoes, &completa),
                c.Classe, linha == kRecusas.end() ? "?" : linha->second);
});

}  // namespace varredura_namespaces_da_mensagem
