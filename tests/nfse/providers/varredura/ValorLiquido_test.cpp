// A note's net value is the one the note states: a reader keeps the value its
// layout gives and computes one (the services value less the retentions and
// discounts) only where the note gives none or 0. The list and SERV_VALOR
// show Servico.Valores.ValorLiquidoNfse, the legal document's figure, never
// a recomputed one. Every class is named:
// - a class of the ABRASF layouts whose reply steps load the notes they
//   return (NotasDevolvidas.h) gets an answer whose note states its values:
//   a net value above the computed one, one below it, none and 0;
// - a class whose reader reads a net value of a layout of its own has a note
//   of its layout, loaded by the component, its net value replaced;
// - the other classes with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NotasDevolvidas.h"
#include "TextoNaResposta.h"
#include "platform/Text.h"

namespace varredura_valor_liquido {

using namespace notas_devolvidas;
using namespace texto_na_resposta;
using nfse::TNFSe;

struct TLinhaLiquido {
  // The ABRASF answers of the returned-notes table.
  bool Respostas = false;
  // A note of the layout loaded by the component, and what states its net
  // value: the content of every element of that name, or replacements
  // ("{valor}" where the value goes).
  std::string Nota;
  std::string Elemento;
  std::vector<std::pair<std::string, std::string>> Trocas;
  // The net value as the layout writes it, and as it reads.
  std::string Valor = "987.65";
  // Why no row applies.
  std::string NaoSeAplica;
};

TLinhaLiquido Respostas() { return {.Respostas = true}; }
TLinhaLiquido NoElemento(const std::string& ANota, const std::string& AElemento, const std::string& AValor = "987.65") {
  return {.Nota = ANota, .Elemento = AElemento, .Valor = AValor};
}
TLinhaLiquido ComTrocas(const std::string& ANota, std::vector<std::pair<std::string, std::string>> ATrocas) {
  return {.Nota = ANota, .Trocas = std::move(ATrocas)};
}
TLinhaLiquido NaoSeAplica(const std::string& APorque) { return {.NaoSeAplica = "não se aplica, porque " + APorque}; }

// The ABRASF note's values (its "Servico" after the competence, in the
// declaration of the 2.0x layouts and in "InfNfse" of 1.00) and the net
// value the note ends with.
struct TValoresAbrasf {
  std::string Valores;
  std::string Liquido;
};
const std::vector<TValoresAbrasf>& ValoresAbrasf() {
  static const std::vector<TValoresAbrasf> casos{
      // stated above the computed 920.00: the note's (the greater value the
      // ABRASF 2 reading took for a mistake)
      {"<ValorServicos>1000.00</ValorServicos><ValorIr>80.00</ValorIr><ValorLiquidoNfse>990.00</ValorLiquidoNfse>",
       "990.00"},
      // stated below the services value with nothing withheld: the note's
      {"<ValorServicos>120.00</ValorServicos><ValorLiquidoNfse>100.00</ValorLiquidoNfse>", "100.00"},
      // none, and 0: computed
      {"<ValorServicos>1000.00</ValorServicos><ValorIr>80.00</ValorIr>", "920.00"},
      {"<ValorServicos>1000.00</ValorServicos><ValorIr>80.00</ValorIr><ValorLiquidoNfse>0.00</ValorLiquidoNfse>",
       "920.00"},
  };
  return casos;
}

std::string Liquido(const TNFSe& n) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.2f", n.Servico.Valores.ValorLiquidoNfse);
  return texto;
}

// The row's note with its net value stated.
std::string ComValor(const TLinhaLiquido& ALinha) {
  std::string nota = ALinha.Nota;
  if (!ALinha.Elemento.empty()) {
    const std::string abre = "<" + ALinha.Elemento + ">", fecha = "</" + ALinha.Elemento + ">";
    std::size_t p = nota.find(abre);
    EXPECT_NE(p, std::string::npos) << "nota sem " << abre;
    for (; p != std::string::npos; p = nota.find(abre, p + 1)) {
      const std::size_t conteudo = p + abre.size();
      nota.replace(conteudo, nota.find(fecha, conteudo) - conteudo, ALinha.Valor);
    }
  }
  for (const auto& [de, para] : ALinha.Trocas) {
    const std::string r = platform::ReplaceAll(nota, de, platform::ReplaceAll(para, "{valor}", ALinha.Valor));
    EXPECT_NE(r, nota) << "nota sem \"" << de << "\"";
    nota = r;
  }
  return nota;
}

const std::map<std::string, TLinhaLiquido>& Tabela() {
  static const std::map<std::string, TLinhaLiquido> linhas = [] {
    std::map<std::string, TLinhaLiquido> t;
    // The ABRASF layouts: the answers of the returned-notes table.
    for (const TLinha& l : notas_devolvidas::Tabela())
      if (!l.Operacoes.empty()) t[l.Classe] = Respostas();
    // Readers of their own, of ABRASF notes or of their own layouts, that
    // read a net value.
    t["TVORuNFSeProviderCenti202"] = NoElemento(Arquivo("centi/nota-completa.xml"), "ValorLiquidoNfse");
    t["TVORuNFSeProviderNFSeBrasil"] = NoElemento(Arquivo("nfsebrasil/nfse.xml"), "ValorLiquidoNFSe", "987,65");
    t["TVORuNFSeProviderPadraoNacional"] = NoElemento(Arquivo("nacional/nfse.xml"), "vLiq");
    t["TVORuNFSeProviderAgili"] = NoElemento(Arquivo("agili/nota.xml"), "ValorLiquido");
    t["TVORuNFSeProviderEL"] = NoElemento(Arquivo("el/nota.xml"), "ValorLiquidoNfse");
    for (const char* classe : {"TVORuNFSeProviderInfisc", "TVORuNFSeProviderInfisc101"})
      t[classe] = NoElemento(Arquivo("infisc1/nota.xml"), "vtLiq");
    t["TVORuNFSeProviderEquiplano"] = ComTrocas(
        Arquivo("equiplano/nota.xml"),
        {{"<vlTotalRps>999.00</vlTotalRps>", "<vlTotalRps>999.00</vlTotalRps><vlLiquidoRps>{valor}</vlLiquidoRps>"}});
    t["TVORuNFSeProviderISSCambe"] = NoElemento(CorpoSoap(Arquivo("cambe/resposta-periodo.xml")), "valorLiquidoNFSe");
    t["TVORuNFSeProviderSigISS103"] =
        NoElemento(Elemento(Arquivo("sigiss/resposta-consulta103.xml"), "EspelhoNfse"), "ValorLiquidoNfse");
    const std::string barueri = platform::ReplaceAll(Arquivo("textos/barueri.xml"), "{texto}", "Texto");
    t["TVORuNFSeProviderISSBarueri"] = NoElemento(Elemento(barueri, "CompNfe"), "ValorLiquidoNfe");
    t["TVORuNFSeProviderPrescon"] = NoElemento(Arquivo("prescon/nota.xml"), "valorLiquidoNota");
    // Readers that read no net value: the note's is computed.
    for (const char* classe :
         {"TVORuNFSeProviderAspec", "TVORuNFSeProviderAssessorPublico", "TVORuNFSeProviderBauhaus",
          "TVORuNFSeProviderCTA200", "TVORuNFSeProviderCTAConsult", "TVORuNFSeProviderConam",
          "TVORuNFSeProviderFGMaiss", "TVORuNFSeProviderFacundo", "TVORuNFSeProviderGeisWeb", "TVORuNFSeProviderGiap",
          "TVORuNFSeProviderGoverna", "TVORuNFSeProviderIPM", "TVORuNFSeProviderIPM101",
          "TVORuNFSeProviderISSCampinas", "TVORuNFSeProviderISSDSF", "TVORuNFSeProviderISSLencois",
          "TVORuNFSeProviderISSMap", "TVORuNFSeProviderISSSaoPaulo", "TVORuNFSeProviderIntertec",
          "TVORuNFSeProviderNFEletronica", "TVORuNFSeProviderPriMax", "TVORuNFSeProviderRLZ",
          "TVORuNFSeProviderSam", "TVORuNFSeProviderSiappa", "TVORuNFSeProviderSiat", "TVORuNFSeProviderSigISS",
          "TVORuNFSeProviderSigISS101", "TVORuNFSeProviderSigISSWeb", "TVORuNFSeProviderSimple",
          "TVORuNFSeProviderSmarAPD", "TVORuNFSeProviderSmart4", "TVORuNFSeProviderSoftPlan",
          "TVORuNFSeProviderWebFisco", "TVORuNFSeProviderXTRTecnologia", "TVORuNFSeProvidereGoverneISS",
          "TVORuNFSeProvidereISS"})
      t[classe] = NaoSeAplica("o seu leitor não lê um valor líquido da nota: calcula-o dos outros valores");
    return t;
  }();
  return linhas;
}

TEST(VarreduraValorLiquido, TabelaNomeiaCadaClasse) { testnfse::ConferirTabelaDaVarredura(Tabela()); }

NFSE_VARREDURA(ValorLiquido, [](const testnfse::TClasseVarrida& c) {
  const TLinhaLiquido* linha = testnfse::LinhaDaVarredura(Tabela(), c.Classe);
  if (!linha || !linha->NaoSeAplica.empty()) return;
  const TLinha* notas = LinhaDe(c.Classe);
  testnfse::AmbienteDialeto a(CasoDaLinha(c));
  ASSERT_TRUE(a.nfse.Provider());
  if (!linha->Respostas) {
    a.nfse.NotasFiscais().LoadFromString(ComValor(*linha));
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(Liquido(a.nfse.NotasFiscais().Items(0).NFSe()), platform::ReplaceAll(linha->Valor, ",", "."));
    return;
  }
  ASSERT_TRUE(notas && !notas->Operacoes.empty()) << "classe sem resposta na tabela das notas devolvidas";
  const TOperacaoDaClasse operacao = OperacaoDaClasse(*notas);
  for (const TValoresAbrasf& v : ValoresAbrasf()) {
    SCOPED_TRACE(v.Valores);
    const TLugar valores{"</Competencia>", "<Servico><Valores>{texto}</Valores></Servico>"};
    const std::string resposta = ComTexto(operacao.Resposta, valores, v.Valores);
    EXPECT_EQ(LerDaResposta(a, operacao, resposta, &Liquido), v.Liquido);
  }
});

}  // namespace varredura_valor_liquido
