// Every page of the download window's municipal consults, on every provider
// class: each consult is asked as the window asks a page of it
// (download::PedePaginaPrestados, PedePaginaTomados) against a reply whose
// list holds note 5551 and announces page 2 as the class's layout writes it
// (ABRASF 2.01 to 2.03 "ProximaPagina", 2.04 "Pagina", right in the list);
// page 2's reply holds note 5552 and announces nothing. The reading of the
// paging element lives in one place for the ABRASF 2 base (its list of a
// consult's reply, CompsDaLista); a layout without paging announces nothing,
// and its consult stays at one request, whatever the reply holds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ConsultasDaJanela.h"
#include "NotasDaLista.h"
#include "fakes/FakeNFSe.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "windows/download/ConsultaNFSe.h"

namespace varredura_paginas {

using namespace notas_da_lista;

// What a consult did with a reply that announces page 2:
//   kPaginas: its reading gave page 2 as the next page; asked, page 2 went
//     in its message and its note was read, and the last page announced
//     none;
//   kUma: it reached the service and its reading announced no page (its
//     layout has no paging);
//   kNao: nothing was sent (the provider refuses the consult);
//   anything else: what went wrong.
const std::string kPaginas = "páginas";
const std::string kUma = "uma";
const std::string kNao = "-";

// The expected outcome of a class's consults, from its layout: the notes
// issued, the services taken by period and, for the classes the window asks
// so, by taker.
struct TPaginasDaClasse {
  std::string Classe;
  std::string Prestados;
  std::string Tomados;
  std::string PorTomador = {};
};

// One row per class. The ABRASF 2 classes whose consults reach the service
// read their list through the base, and their layouts (2.01 to 2.04, and
// every provider schema of the data on them) announce the next page: both
// consults page. ABRASF 1.00 and the own layouts the program's consults
// reach (Barueri, Cambé, Infisc, IPM, NFSeBrasil, NFEletronica, Simple, São
// Paulo) have no paging element in their answers.
const std::vector<TPaginasDaClasse> kPaginasDasClasses{
    {"TVORuNFSeProvider4R200", kNao, kNao},
    {"TVORuNFSeProviderABase201", kNao, kNao},
    {"TVORuNFSeProviderADPM203", kPaginas, kPaginas},
    {"TVORuNFSeProviderAEG202", kPaginas, kPaginas},
    {"TVORuNFSeProviderAbaco", kUma, kNao},
    {"TVORuNFSeProviderAbaco101", kUma, kNao},
    {"TVORuNFSeProviderAbaco204", kPaginas, kPaginas},
    {"TVORuNFSeProviderActcon201", kPaginas, kPaginas},
    {"TVORuNFSeProviderActcon202", kPaginas, kPaginas},
    {"TVORuNFSeProviderAdm201", kNao, kNao},
    {"TVORuNFSeProviderAgili", kNao, kNao},
    {"TVORuNFSeProviderAspec", kNao, kNao},
    {"TVORuNFSeProviderAssessorPublico", kNao, kNao},
    {"TVORuNFSeProviderAsten202", kPaginas, kPaginas},
    {"TVORuNFSeProviderBHISS", kNao, kNao},
    {"TVORuNFSeProviderBauhaus", kNao, kNao},
    {"TVORuNFSeProviderBetha", kUma, kNao},
    {"TVORuNFSeProviderBetha202", kPaginas, kPaginas},
    {"TVORuNFSeProviderCIGA", kUma, kNao},
    {"TVORuNFSeProviderCTA200", kNao, kNao},
    {"TVORuNFSeProviderCTAConsult", kNao, kNao},
    {"TVORuNFSeProviderCenti202", kNao, kNao},
    {"TVORuNFSeProviderCitta203", kPaginas, kPaginas},
    {"TVORuNFSeProviderConam", kNao, kNao},
    {"TVORuNFSeProviderContass", kUma, kNao},
    {"TVORuNFSeProviderCoplan201", kPaginas, kPaginas},
    {"TVORuNFSeProviderDBSeller", kUma, kNao},
    // Its consult of services provided asks no page (an ABRASF 1 style
    // "ConsultarNfseEnvio" inside): one request.
    {"TVORuNFSeProviderDBSeller204", kUma, kPaginas},
    {"TVORuNFSeProviderDSF", kUma, kNao},
    {"TVORuNFSeProviderDSF200", kPaginas, kPaginas},
    {"TVORuNFSeProviderDSF203", kPaginas, kPaginas},
    // The notes of its range consult come right under the answer's root,
    // with no list to announce a page.
    {"TVORuNFSeProviderDataSmart202", kUma, kNao},
    {"TVORuNFSeProviderDeISS203", kPaginas, kPaginas},
    {"TVORuNFSeProviderDesenvolve203", kNao, kNao},
    {"TVORuNFSeProviderDigifred200", kPaginas, kPaginas},
    {"TVORuNFSeProviderEL", kNao, kNao},
    {"TVORuNFSeProviderEL204", kPaginas, kPaginas},
    {"TVORuNFSeProviderElmar202", kPaginas, kPaginas},
    {"TVORuNFSeProviderEloTech203", kPaginas, kPaginas},
    {"TVORuNFSeProviderEquiplano", kNao, kNao},
    {"TVORuNFSeProviderEtherium203", kPaginas, kNao},
    {"TVORuNFSeProviderEtherium204", kPaginas, kPaginas},
    {"TVORuNFSeProviderFGMaiss", kNao, kNao},
    {"TVORuNFSeProviderFISSLex", kUma, kNao},
    {"TVORuNFSeProviderFacundo", kNao, kNao},
    {"TVORuNFSeProviderFiorilli200", kPaginas, kPaginas},
    {"TVORuNFSeProviderFisco203", kPaginas, kPaginas},
    {"TVORuNFSeProviderFuturize202", kPaginas, kPaginas},
    {"TVORuNFSeProviderGeisWeb", kNao, kNao},
    {"TVORuNFSeProviderGestaoISS202", kPaginas, kPaginas},
    {"TVORuNFSeProviderGiap", kNao, kNao},
    {"TVORuNFSeProviderGinfes", kUma, kNao},
    {"TVORuNFSeProviderGiss204", kPaginas, kPaginas},
    {"TVORuNFSeProviderGovBr", kUma, kNao},
    {"TVORuNFSeProviderGovDigital200", kPaginas, kPaginas},
    {"TVORuNFSeProviderGovDigital201", kPaginas, kPaginas},
    {"TVORuNFSeProviderGoverna", kNao, kNao},
    {"TVORuNFSeProviderHorus", kUma, kNao},
    {"TVORuNFSeProviderIPM", kNao, kNao},
    {"TVORuNFSeProviderIPM101", kUma, kUma},
    {"TVORuNFSeProviderIPM204", kPaginas, kNao},
    {"TVORuNFSeProviderISSBarueri", kNao, kUma},
    {"TVORuNFSeProviderISSCamacari201", kPaginas, kPaginas},
    {"TVORuNFSeProviderISSCambe", kUma, kNao},
    {"TVORuNFSeProviderISSCampinas", kNao, kNao},
    {"TVORuNFSeProviderISSCampinas203", kPaginas, kPaginas},
    {"TVORuNFSeProviderISSCuritiba", kUma, kNao},
    {"TVORuNFSeProviderISSDSF", kNao, kNao},
    {"TVORuNFSeProviderISSDigital200", kPaginas, kPaginas},
    {"TVORuNFSeProviderISSFortaleza", kUma, kNao},
    {"TVORuNFSeProviderISSGoiania200", kNao, kNao},
    {"TVORuNFSeProviderISSIntel", kUma, kNao},
    {"TVORuNFSeProviderISSJoinville204", kNao, kNao},
    {"TVORuNFSeProviderISSLegal203", kPaginas, kPaginas},
    {"TVORuNFSeProviderISSLencois", kNao, kNao},
    {"TVORuNFSeProviderISSMap", kNao, kNao},
    {"TVORuNFSeProviderISSNatal", kUma, kNao},
    {"TVORuNFSeProviderISSNet", kUma, kNao},
    {"TVORuNFSeProviderISSNet204", kPaginas, kPaginas},
    {"TVORuNFSeProviderISSPortoVelho200", kPaginas, kPaginas},
    {"TVORuNFSeProviderISSRecife", kUma, kNao},
    {"TVORuNFSeProviderISSRio", kUma, kNao},
    {"TVORuNFSeProviderISSSJP", kUma, kNao},
    {"TVORuNFSeProviderISSSalvador", kUma, kNao},
    // São Paulo reads its further pages inside its own consult (until a
    // page brings no new note); its answer announces none.
    {"TVORuNFSeProviderISSSaoPaulo", kUma, kNao, kUma},
    {"TVORuNFSeProviderISSVitoria200", kPaginas, kPaginas},
    {"TVORuNFSeProviderISSe201", kPaginas, kPaginas},
    {"TVORuNFSeProviderInfisc", kUma, kNao},
    {"TVORuNFSeProviderInfisc101", kUma, kNao},
    {"TVORuNFSeProviderInfisc201", kPaginas, kPaginas},
    {"TVORuNFSeProviderInfisc203", kPaginas, kPaginas},
    {"TVORuNFSeProviderIntertec", kNao, kNao},
    {"TVORuNFSeProviderIsaneto203", kPaginas, kPaginas},
    {"TVORuNFSeProviderKalana", kUma, kNao},
    {"TVORuNFSeProviderLexsom", kUma, kNao},
    {"TVORuNFSeProviderLibre204", kPaginas, kPaginas},
    {"TVORuNFSeProviderLink3200", kPaginas, kPaginas},
    {"TVORuNFSeProviderMegaSoft200", kNao, kNao},
    {"TVORuNFSeProviderMetropolisWeb", kUma, kNao},
    {"TVORuNFSeProviderMitra200", kPaginas, kPaginas},
    {"TVORuNFSeProviderModernizacaoPublica202", kPaginas, kPaginas},
    {"TVORuNFSeProviderNEAInformatica200", kPaginas, kPaginas},
    {"TVORuNFSeProviderNFEletronica", kUma, kNao},
    {"TVORuNFSeProviderNFSeBrasil", kUma, kUma},
    {"TVORuNFSeProviderNotaInteligente200", kNao, kNao},
    {"TVORuNFSeProviderPRODAUB204", kPaginas, kPaginas},
    {"TVORuNFSeProviderPadraoNacional", kNao, kNao},
    {"TVORuNFSeProviderPrescon", kNao, kNao},
    {"TVORuNFSeProviderPriMax", kNao, kNao},
    {"TVORuNFSeProviderProdata201", kPaginas, kPaginas},
    {"TVORuNFSeProviderPronim", kUma, kNao},
    {"TVORuNFSeProviderPronim202", kPaginas, kPaginas},
    {"TVORuNFSeProviderPronim203", kPaginas, kPaginas, kPaginas},
    {"TVORuNFSeProviderPublicSoft203", kNao, kPaginas},
    {"TVORuNFSeProviderPublica", kUma, kNao},
    {"TVORuNFSeProviderRLZ", kNao, kNao},
    {"TVORuNFSeProviderRLZ203", kPaginas, kPaginas},
    {"TVORuNFSeProviderSH3200", kPaginas, kPaginas},
    {"TVORuNFSeProviderSSInformatica203", kPaginas, kPaginas},
    {"TVORuNFSeProviderSaatri201", kPaginas, kPaginas},
    {"TVORuNFSeProviderSaatri203", kPaginas, kPaginas},
    {"TVORuNFSeProviderSafeWeb200", kPaginas, kNao},
    {"TVORuNFSeProviderSam", kNao, kNao},
    {"TVORuNFSeProviderSiam200", kNao, kNao},
    {"TVORuNFSeProviderSiapNet200", kPaginas, kPaginas},
    {"TVORuNFSeProviderSiapSistemas203", kNao, kNao},
    {"TVORuNFSeProviderSiappa", kNao, kNao},
    {"TVORuNFSeProviderSiat", kNao, kNao},
    {"TVORuNFSeProviderSigCorp203", kPaginas, kPaginas},
    {"TVORuNFSeProviderSigCorp204", kPaginas, kPaginas},
    {"TVORuNFSeProviderSigISS", kNao, kNao},
    {"TVORuNFSeProviderSigISS101", kNao, kNao},
    {"TVORuNFSeProviderSigISS103", kNao, kNao},
    {"TVORuNFSeProviderSigISSWeb", kNao, kNao},
    {"TVORuNFSeProviderSigep200", kNao, kNao},
    {"TVORuNFSeProviderSilTecnologia", kUma, kNao},
    {"TVORuNFSeProviderSilTecnologia203", kPaginas, kPaginas},
    {"TVORuNFSeProviderSimplISS", kUma, kNao},
    {"TVORuNFSeProviderSimplISS203", kPaginas, kPaginas},
    {"TVORuNFSeProviderSimple", kUma, kNao},
    {"TVORuNFSeProviderSintese204", kPaginas, kPaginas},
    {"TVORuNFSeProviderSisPMJP202", kPaginas, kPaginas},
    {"TVORuNFSeProviderSmarAPD", kNao, kNao},
    {"TVORuNFSeProviderSmarAPD203", kPaginas, kPaginas},
    {"TVORuNFSeProviderSmarAPD204", kPaginas, kPaginas},
    {"TVORuNFSeProviderSmart4", kNao, kNao},
    {"TVORuNFSeProviderSoftPlan", kNao, kNao},
    {"TVORuNFSeProviderSpeedGov", kUma, kNao},
    {"TVORuNFSeProviderSudoeste202", kPaginas, kPaginas},
    {"TVORuNFSeProviderSysISS202", kPaginas, kPaginas},
    {"TVORuNFSeProviderSystemPro201", kPaginas, kNao},
    {"TVORuNFSeProviderTcheInfo204", kNao, kNao},
    {"TVORuNFSeProviderTecnos201", kPaginas, kNao},
    {"TVORuNFSeProviderThema", kUma, kNao},
    {"TVORuNFSeProviderTinus", kUma, kNao},
    {"TVORuNFSeProviderTinus102", kUma, kNao},
    {"TVORuNFSeProviderTiplan", kUma, kNao},
    {"TVORuNFSeProviderTiplan203", kPaginas, kPaginas},
    {"TVORuNFSeProviderTributus204", kPaginas, kPaginas},
    {"TVORuNFSeProviderVersaTecnologia200", kPaginas, kPaginas},
    {"TVORuNFSeProviderVersaTecnologia201", kPaginas, kPaginas},
    {"TVORuNFSeProviderVersaTecnologia202", kPaginas, kPaginas},
    {"TVORuNFSeProviderVirtual202", kPaginas, kPaginas},
    {"TVORuNFSeProviderWebFisco", kNao, kNao},
    {"TVORuNFSeProviderWebISS", kUma, kNao},
    {"TVORuNFSeProviderWebISS202", kPaginas, kPaginas},
    {"TVORuNFSeProviderXTRTecnologia", kNao, kNao},
    {"TVORuNFSeProvidereGoverneISS", kNao, kNao},
    {"TVORuNFSeProvidereISS", kNao, kNao},
    {"TVORuNFSeProvidereReceita202", kPaginas, kNao},
    {"TVORuNFSeProviderfintelISS200", kPaginas, kPaginas},
    {"TVORuNFSeProviderfintelISS202", kPaginas, kPaginas},
    {"TVORuNFSeProviderfintelISS204", kPaginas, kPaginas},
    {"TVORuNFSeProvidergeNFe", kUma, kNao},
    {"TVORuNFSeProvideriiBrasil204", kPaginas, kPaginas},
};

// ---- Running the consults ----

// A reply's list announcing page 2 as the layout of that version writes it.
std::string ComPagina2(const std::string& AResposta, const std::string& AVersao) {
  const std::string elemento = AVersao == "2.04" ? "Pagina" : "ProximaPagina";
  return platform::ReplaceAll(AResposta, "</ListaNfse>", "<" + elemento + ">2</" + elemento + "></ListaNfse>");
}

std::string Paginas(testnfse::AmbienteDialeto& a, const testnfse::TClasseVarrida& c, const TLinha* ALinha,
                    char ALetra, const std::function<void(int)>& APedir) {
  const bool daLinha = ALinha && ALinha->NaoSeAplica.empty() && ALinha->Operacoes.find(ALetra) != std::string::npos;
  const TResposta resposta = daLinha ? ALinha->Resposta : &Abrasf2;
  const bool envelope = daLinha ? ALinha->Envelope : true;
  const TDatas datas = daLinha ? ALinha->Datas : kDatasAbrasf;
  const TNotasLista pagina1{{"5551", "", "", "11222333000181", "1001"}};
  const TNotasLista pagina2{{"5552", "", "", "11222333000181", "1001"}};
  const nfse::TNFSeConsultaNFSeResponse& r = a.nfse.WebService().ConsultaNFSe;

  respostas_da_varredura::Responder(a, ComPagina2(resposta(ALetra, pagina1, datas), c.Versao), envelope);
  const std::size_t antes = a.servico.Requisicoes().size();
  try {
    APedir(1);
  } catch (const std::exception& e) {
    if (a.servico.Requisicoes().size() == antes) return kNao;
    return std::string("levantou: ") + e.what();
  }
  if (a.servico.Requisicoes().size() == antes) return kNao;
  if (r.ProximaPagina == 0) return kUma;
  if (r.ProximaPagina != 2) return "anunciou a página " + std::to_string(r.ProximaPagina);
  if (!NotaDeNumero(a.nfse, "5551")) return "a nota da página 1 não foi lida";

  respostas_da_varredura::Responder(a, resposta(ALetra, pagina2, datas), envelope);
  try {
    APedir(2);
  } catch (const std::exception& e) {
    return std::string("a página 2 levantou: ") + e.what();
  }
  const std::string pedida = fakes::ValorNoPedido(r.ArquivoEnvio, "Pagina");
  if (pedida != "2") return "a página 2 foi pedida como \"" + pedida + "\"";
  if (!NotaDeNumero(a.nfse, "5552")) return "a nota da página 2 não foi lida";
  if (NotaDeNumero(a.nfse, "5551")) return "a lista da página 2 guarda a nota da página 1";
  if (r.ProximaPagina != 0) return "a última página anunciou a página " + std::to_string(r.ProximaPagina);
  return kPaginas;
}

const std::map<std::string, TPaginasDaClasse>& Tabela() {
  static const std::map<std::string, TPaginasDaClasse> tabela = consultas_da_janela::PorClasse(kPaginasDasClasses);
  return tabela;
}

TEST(VarreduraPaginas, UmaLinhaPorClasse) {
  testnfse::ConferirTabelaDaVarredura(Tabela());
  for (const TPaginasDaClasse& c : kPaginasDasClasses)
    EXPECT_EQ(!c.PorTomador.empty(), consultas_da_janela::ClassesPorTomador().count(c.Classe) > 0) << c.Classe;
}

NFSE_VARREDURA(Paginas, [](const testnfse::TClasseVarrida& c) {
  const TPaginasDaClasse* esperado = testnfse::LinhaDaVarredura(Tabela(), c.Classe);
  const TLinha* linha = LinhaDe(c.Classe);
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(c);
  caso.CertificadoCliente = false;
  if (linha) caso.Criador = linha->Criador;
  caso.Preparar = [](nfse::TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.RazSocial = "Empresa Teste Ltda"; };
  testnfse::AmbienteDialeto a(caso);
  ASSERT_TRUE(a.nfse.Provider());
  const platform::TDateTime inicio = platform::EncodeDate(2024, 4, 1), fim = platform::EncodeDate(2024, 4, 30);
  const std::string cnpj = a.nfse.Configuracoes().Geral().Emitente.CNPJ;
  const std::string prestados = Paginas(a, c, linha, 'P', [&](int pagina) {
    download::PedePaginaPrestados(a.nfse, inicio, fim, pagina);
  });
  const std::string tomados = Paginas(a, c, linha, 'T', [&](int pagina) {
    download::PedePaginaTomados(a.nfse, false, cnpj, inicio, fim, pagina);
  });
  const std::string porTomador = consultas_da_janela::ClassesPorTomador().count(c.Classe) == 0
                                     ? std::string()
                                     : Paginas(a, c, linha, 'T', [&](int pagina) {
                                         download::PedePaginaTomados(a.nfse, true, cnpj, inicio, fim, pagina);
                                       });
  if (!esperado) return;
  EXPECT_EQ(prestados, esperado->Prestados) << "notas emitidas";
  EXPECT_EQ(tomados, esperado->Tomados) << "serviços tomados por período";
  EXPECT_EQ(porTomador, esperado->PorTomador) << "serviços tomados por tomador";
});

}  // namespace varredura_paginas
