// The text of a CDATA section reads exactly as written, for every reader:
// its "&" is not escaped, its blanks around "<" and ">" stay, and neither
// ";" nor the provider's own line-break text turns into a line break. Every
// class is named:
// - a class whose reply steps load the notes they return (the table of the
//   returned notes, NotasDevolvidas.h) gets one answer of that table whose
//   note carries a "Discriminacao" in CDATA, sent as markup and, where its
//   reply clean-up reads those forms, escaped as the text of the body and
//   wrapped whole in a CDATA section (the note's section then written as a
//   section inside a section, "]]]]><![CDATA[>");
// - a class of a layout of its own has a note of its layout, a free text in
//   CDATA, loaded by the component with the class's reader;
// - the other classes with the reason.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "NotasDevolvidas.h"
#include "TextoNaResposta.h"

namespace varredura_textos_cdata {

using namespace notas_devolvidas;
using namespace texto_na_resposta;
using nfse::TNFSe;

// What the readers and the reply clean-ups must leave as written in a
// section: an ampersand, an entity's text, blanks around "<" and ">", the
// line-break text ";"; a text that looks like markup (a note's HTML), whole
// or with text between its elements; a line feed; accented letters, a tab
// and a character of private use.
const std::vector<std::string>& Textos() {
  static const std::vector<std::string> textos{
      "Obra <Bloco A> & anexos; item 2 &amp; 3", "<p>A &amp; B</p>", "<b>negrito</b> e <i>italico</i>",
      "linha 1\nlinha 2", "Instalação\télétrica \xEE\x80\x81"};
  return textos;
}

// The forms of an answer: as markup, escaped as the text of the body,
// wrapped in a CDATA section.
constexpr char kMarcacao = 'M', kEscapada = 'E', kEmCDATA = 'C';

struct TLinhaCDATA {
  // The forms of the class's answers that its reply steps read ("MEC" or
  // less); empty for a note loaded by the component.
  std::string Formas;
  // The note loaded by the component and the element whose content becomes
  // the CDATA section: the first of that name, or the element written
  // whole as the note has it ("<Descricao>...</Descricao>").
  std::string Nota;
  std::string Elemento;
  TCampo Campo = &Discriminacao;
  // Why no row applies.
  std::string NaoSeAplica;
};

TLinhaCDATA Respostas(const std::string& AFormas) { return {.Formas = AFormas}; }
TLinhaCDATA Nota(const std::string& ANota, const std::string& AElemento, TCampo ACampo) {
  return {.Nota = ANota, .Elemento = AElemento, .Campo = ACampo};
}
TLinhaCDATA NaoSeAplica(const std::string& APorque) { return {.NaoSeAplica = "não se aplica, porque " + APorque}; }

const std::map<std::string, TLinhaCDATA>& Tabela() {
  static const std::map<std::string, TLinhaCDATA> linhas = [] {
    std::map<std::string, TLinhaCDATA> t;
    // The ABRASF layouts: the answers of the returned-notes table, in the
    // three forms unless said below.
    for (const TLinha& l : notas_devolvidas::Tabela())
      if (!l.Operacoes.empty()) t[l.Classe] = Respostas("MEC");
    // Replies read as the service sends them, in XML: no decoding of the
    // whole reply, no answer taken out of a CDATA section.
    for (const char* classe :
         {"TVORuNFSeProviderAEG202", "TVORuNFSeProviderAdm201", "TVORuNFSeProviderCitta203",
          "TVORuNFSeProviderGovBr", "TVORuNFSeProviderISSCampinas203", "TVORuNFSeProviderISSCuritiba",
          "TVORuNFSeProviderISSJoinville204", "TVORuNFSeProviderLexsom", "TVORuNFSeProviderLink3200",
          "TVORuNFSeProviderMitra200", "TVORuNFSeProviderNEAInformatica200", "TVORuNFSeProviderNotaInteligente200",
          "TVORuNFSeProviderSiam200", "TVORuNFSeProviderSiapSistemas203", "TVORuNFSeProviderSimplISS",
          "TVORuNFSeProviderTinus", "TVORuNFSeProviderTinus102", "TVORuNFSeProviderTributus204",
          "TVORuNFSeProviderVirtual202", "TVORuNFSeProvidergeNFe", "TVORuNFSeProviderSigep200"})
      t[classe] = Respostas("M");
    // Replies whose clean-up takes an answer out of a CDATA section but
    // does not decode an escaped one.
    for (const char* classe : {"TVORuNFSeProviderCoplan201", "TVORuNFSeProviderFuturize202", "TVORuNFSeProviderSH3200",
                               "TVORuNFSeProviderIPM204"})
      t[classe] = Respostas("MC");
    // Services that answer in the body itself, where a body without markup
    // is a text message of the service.
    for (const char* classe : {"TVORuNFSeProviderPublicSoft203", "TVORuNFSeProvideriiBrasil204"})
      t[classe] = Respostas("MC");
    // Decodes every entity of the reply, which takes no answer out of a
    // CDATA section.
    t["TVORuNFSeProviderSysISS202"] = Respostas("ME");
    // The layouts of their own whose answers the returned-notes table has,
    // decoded whole by their reply steps.
    for (const char* classe :
         {"TVORuNFSeProviderConam", "TVORuNFSeProviderGeisWeb", "TVORuNFSeProviderRLZ", "TVORuNFSeProviderSigISS",
          "TVORuNFSeProviderSigISS101", "TVORuNFSeProviderSigISS103", "TVORuNFSeProviderSmarAPD",
          "TVORuNFSeProviderPrescon", "TVORuNFSeProviderISSDSF", "TVORuNFSeProviderISSCampinas",
          "TVORuNFSeProviderSiat", "TVORuNFSeProviderEquiplano"})
      t[classe] = Respostas("MEC");
    // São Paulo's reply is its document escaped in "RetornoXML", never one
    // in CDATA.
    t["TVORuNFSeProviderISSSaoPaulo"] = Respostas("ME");
    // The layouts of their own, and the ABRASF readers whose notes a reply
    // of the returned-notes table does not carry: a note of the layout.
    t["TVORuNFSeProviderNFEletronica"] = Nota(Arquivo("nfeletronica/nfse.xml"), "descricao", &DescricaoDoItem);
    t["TVORuNFSeProviderCenti202"] = Nota(Arquivo("centi/nota-completa.xml"), "Discriminacao", &Discriminacao);
    t["TVORuNFSeProviderPadraoNacional"] = Nota(Arquivo("nacional/nfse.xml"), "xDescServ", &Discriminacao);
    t["TVORuNFSeProviderAgili"] = Nota(Arquivo("agili/nota.xml"), "Observacao", &OutrasInformacoes);
    t["TVORuNFSeProviderAssessorPublico"] = Nota(Arquivo("assessorpublico/nota.xml"), "OBSSERVICO", &OutrasInformacoes);
    t["TVORuNFSeProviderEL"] = Nota(Arquivo("el/nota.xml"), "Observacao", &OutrasInformacoes);
    for (const char* classe : {"TVORuNFSeProviderGiap", "TVORuNFSeProviderIntertec"})
      t[classe] = Nota(Arquivo("giap/nota.xml"), "obs", &OutrasInformacoes);
    t["TVORuNFSeProviderGoverna"] = Nota(Arquivo("governa/nota.xml"), "Obs", &OutrasInformacoes);
    // The note's additional texts, one after the other, are its other information.
    for (const char* classe : {"TVORuNFSeProviderInfisc", "TVORuNFSeProviderInfisc101"})
      t[classe] = Nota(platform::ReplaceAll(Arquivo("infisc1/nota.xml"), "<infAdic>c</infAdic>", ""), "infAdic",
                       &OutrasInformacoes);
    for (const char* classe : {"TVORuNFSeProviderIPM", "TVORuNFSeProviderIPM101"})
      t[classe] = Nota(Arquivo("ipm/nota-completa.xml"), "observacao", &OutrasInformacoes);
    t["TVORuNFSeProviderISSMap"] = Nota(Arquivo("issmap/nota.xml"), "OBSSERVICO", &OutrasInformacoes);
    t["TVORuNFSeProviderISSLencois"] =
        Nota(Arquivo("lencois/nota.xml"), "<Descricao>Assessoria;mensal</Descricao>", &Discriminacao);
    t["TVORuNFSeProviderSiappa"] = Nota(Arquivo("siappa/nota.xml"), "NFS_E_DES_DET", &Discriminacao);
    t["TVORuNFSeProviderSigISSWeb"] = Nota(Arquivo("sigissweb/nota.xml"), "descricao", &Discriminacao);
    t["TVORuNFSeProviderSmart4"] = Nota(Arquivo("smart4/nota.xml"), "OBSSERVICO", &OutrasInformacoes);
    t["TVORuNFSeProviderSoftPlan"] = Nota(Arquivo("softplan/nota.xml"), "dadosAdicionais", &OutrasInformacoes);
    for (const char* classe : {"TVORuNFSeProviderWebFisco", "TVORuNFSeProviderFacundo", "TVORuNFSeProviderFGMaiss",
                               "TVORuNFSeProviderPriMax", "TVORuNFSeProviderSam"})
      t[classe] = Nota(Arquivo("webfisco/nota.xml"), "nfedescricaoservicos", &DescricaoDoItem);
    t["TVORuNFSeProvidereGoverneISS"] =
        Nota(Arquivo("egoverneiss/rps.xml"), "eis1:InformacoesAdicionais", &OutrasInformacoes);
    t["TVORuNFSeProviderISSCambe"] =
        Nota(CorpoSoap(Arquivo("cambe/resposta-periodo.xml")), "servicoDiscriminacao", &Discriminacao);
    t["TVORuNFSeProviderSimple"] =
        Nota(Elemento(Arquivo("simple/resposta-periodo.xml"), "Nota"), "sDescricao", &DescricaoDoItem);
    t["TVORuNFSeProviderISSBarueri"] =
        Nota(Elemento(platform::ReplaceAll(Arquivo("textos/barueri.xml"), "{texto}", "Texto"), "CompNfe"),
             "Discriminacao", &Discriminacao);
    for (const char* classe : {"TVORuNFSeProviderCTA200", "TVORuNFSeProviderCTAConsult"})
      t[classe] = NaoSeAplica("o serviço não devolve a nota: o leitor só lê o seu link, nenhum texto livre");
    for (const char* classe : {"TVORuNFSeProviderAspec", "TVORuNFSeProviderBauhaus", "TVORuNFSeProviderXTRTecnologia",
                               "TVORuNFSeProvidereISS"})
      t[classe] = NaoSeAplica("a nota vem em JSON, que não tem seções CDATA");
    return t;
  }();
  return linhas;
}

TEST(VarreduraTextosCDATA, TabelaNomeiaCadaClasse) { testnfse::ConferirTabelaDaVarredura(Tabela()); }

// The texts of the sweep: the first with the provider's line-break text
// after it (one of real line breaks, which the XML parser writes "\n", left
// out), the others as they are, so that the markup ones stay markup whole.
std::vector<std::string> TextosDaClasse(nfse::TVORuNFSe& n) {
  const std::string quebra = n.Provider()->ConfigGeral().QuebradeLinha;
  std::vector<std::string> textos = Textos();
  if (quebra.find_first_of("\r\n") == std::string::npos) textos.front() += quebra + "fim";
  return textos;
}

std::string SecaoCDATA(const std::string& ATexto) { return "<![CDATA[" + ATexto + "]]>"; }

// The content of the element given (the first of that name, or the one
// written whole) as the text given.
std::string ComTextoNoElemento(std::string AXml, const std::string& AElemento, const std::string& ATexto) {
  const bool inteiro = AElemento.starts_with("<");
  const std::string nome =
      inteiro ? AElemento.substr(1, AElemento.find_first_of(" >") - 1) : AElemento;
  const std::string novo = "<" + nome + ">" + ATexto + "</" + nome + ">";
  const std::size_t inicio = AXml.find(inteiro ? AElemento : "<" + nome + ">");
  const std::size_t fim =
      inicio == std::string::npos ? inicio : AXml.find("</" + nome + ">", inicio) + nome.size() + 3;
  if (inicio == std::string::npos || fim < inicio) {
    ADD_FAILURE() << "sem o elemento " << AElemento;
    return AXml;
  }
  return AXml.replace(inicio, fim - inicio, novo);
}

// The body of the reply in a form: the answer as markup, escaped, or
// wrapped whole in a CDATA section (a section of it written as a section
// inside a section).
std::string NaForma(char AForma, const std::string& AResposta) {
  switch (AForma) {
    case kMarcacao: return AResposta;
    case kEscapada: return testnfse::Escapado(AResposta);
    case kEmCDATA: return SecaoCDATA(platform::ReplaceAll(AResposta, "]]>", "]]]]><![CDATA[>"));
  }
  ADD_FAILURE() << "forma desconhecida: " << AForma;
  return AResposta;
}

NFSE_VARREDURA(TextosCDATA, [](const testnfse::TClasseVarrida& c) {
  const TLinhaCDATA* linha = testnfse::LinhaDaVarredura(Tabela(), c.Classe);
  if (!linha || !linha->NaoSeAplica.empty()) return;
  const TLinha* notas = LinhaDe(c.Classe);
  testnfse::AmbienteDialeto a(CasoDaLinha(c));
  ASSERT_TRUE(a.nfse.Provider());
  const TLugar* lugar = linha->Formas.empty() ? nullptr : LugarDoTexto(c.Classe);
  ASSERT_TRUE(linha->Formas.empty() || (notas && lugar)) << "classe sem resposta na tabela das notas devolvidas";
  for (const std::string& texto : TextosDaClasse(a.nfse)) {
    SCOPED_TRACE("texto " + ::testing::PrintToString(texto));
    if (linha->Formas.empty()) {
      a.nfse.NotasFiscais().Clear();
      a.nfse.NotasFiscais().LoadFromString(ComTextoNoElemento(linha->Nota, linha->Elemento, SecaoCDATA(texto)));
      ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
      EXPECT_EQ(linha->Campo(a.nfse.NotasFiscais().Items(0).NFSe()), texto);
      continue;
    }
    const TOperacaoDaClasse operacao = OperacaoDaClasse(*notas);
    const std::string resposta = ComTexto(operacao.Resposta, *lugar, SecaoCDATA(texto));
    for (char forma : linha->Formas) {
      SCOPED_TRACE(std::string("resposta ") + forma);
      EXPECT_EQ(LerDaResposta(a, operacao, NaForma(forma, resposta), lugar->Campo), texto);
    }
  }
});

}  // namespace varredura_textos_cdata
