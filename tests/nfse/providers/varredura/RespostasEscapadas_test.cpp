// A reply whose answer comes escaped, as the text of the SOAP body, reads
// as the same answer sent as markup: the same notes and, for the ABRASF
// answers, a message of the service in an answer of its own. Every class is
// named: a class whose reply clean-up decodes the entities of the whole
// reply runs one operation of the returned-notes table (NotasDevolvidas.h)
// with its answer escaped, and with a text typed in its note ("<", ">" and
// "&", escaped once in the answer's markup) that reads as typed in both
// forms; DataSmart also with the notes of its range reply escaped in
// "return" without a root around them (three notes, and its error element
// beside a note, which gives its messages only); the other classes with the
// reason.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "NotasDevolvidas.h"
#include "RespostasDaVarredura.h"
#include "TextoNaResposta.h"

namespace varredura_respostas_escapadas {

using namespace notas_devolvidas;

// A text typed in a note, with the characters markup escapes.
const std::string kDigitado = "Obra <Bloco A> & anexos";

// The class's reply clean-up decodes the whole reply: its answers are read
// escaped as they are as markup.
const std::string kDecodifica = "decodifica";

// What the table says of each class: kDecodifica, or why the row does not
// apply.
const std::map<std::string, std::string>& Tabela() {
  static const std::map<std::string, std::string> linhas = [] {
    std::map<std::string, std::string> t;
    for (const TLinha& l : notas_devolvidas::Tabela())
      t[l.Classe] = l.NaoSeAplica.empty()
                        ? kDecodifica
                        : "não se aplica, porque a tabela das notas devolvidas não tem resposta desta classe (" +
                              l.NaoSeAplica + ")";
    // Replies that are not decoded whole: the answer is read as it comes.
    for (const char* classe :
         {"TVORuNFSeProviderAEG202", "TVORuNFSeProviderAdm201", "TVORuNFSeProviderCitta203",
          "TVORuNFSeProviderCoplan201", "TVORuNFSeProviderFuturize202", "TVORuNFSeProviderGovBr",
          "TVORuNFSeProviderISSCuritiba", "TVORuNFSeProviderISSJoinville204", "TVORuNFSeProviderLexsom",
          "TVORuNFSeProviderLink3200", "TVORuNFSeProviderMitra200", "TVORuNFSeProviderNEAInformatica200",
          "TVORuNFSeProviderNotaInteligente200", "TVORuNFSeProviderSH3200", "TVORuNFSeProviderSiam200",
          "TVORuNFSeProviderSiapSistemas203", "TVORuNFSeProviderSimplISS", "TVORuNFSeProviderTinus",
          "TVORuNFSeProviderTinus102", "TVORuNFSeProviderTributus204", "TVORuNFSeProviderVirtual202",
          "TVORuNFSeProvidergeNFe", "TVORuNFSeProviderISSCampinas203", "TVORuNFSeProviderIPM204",
          "TVORuNFSeProviderWebFisco", "TVORuNFSeProviderFacundo", "TVORuNFSeProviderFGMaiss",
          "TVORuNFSeProviderPriMax", "TVORuNFSeProviderSam"})
      t[classe] = "não se aplica, porque a limpeza do seu retorno não decodifica as entidades do retorno inteiro: o "
                  "serviço responde em XML";
    t["TVORuNFSeProviderSigep200"] =
        "não se aplica, porque a limpeza do seu retorno só restaura \"<\", \">\" e as aspas, sem decodificar o "
        "retorno inteiro";
    // Services that answer in the body itself, where a body without markup
    // is a text message of the service.
    for (const char* classe :
         {"TVORuNFSeProviderAgili", "TVORuNFSeProviderCTA200", "TVORuNFSeProviderCenti202",
          "TVORuNFSeProviderGiap", "TVORuNFSeProviderIntertec", "TVORuNFSeProviderIPM", "TVORuNFSeProviderIPM101",
          "TVORuNFSeProviderPublicSoft203", "TVORuNFSeProviderSigISSWeb", "TVORuNFSeProviderSoftPlan",
          "TVORuNFSeProviderElmar202"})
      t[classe] = "não se aplica, porque o serviço responde o XML como o corpo da resposta, sem envelope, e um corpo "
                  "sem marcação é lido como texto de mensagem";
    t["TVORuNFSeProvideriiBrasil204"] =
        "não se aplica, porque a limpeza do seu retorno lê um corpo SOAP sem marcação como mensagem de texto, e a "
        "resposta escapada desta linha é o texto do corpo";
    for (const char* classe : {"TVORuNFSeProviderBauhaus", "TVORuNFSeProviderXTRTecnologia"})
      t[classe] = "não se aplica, porque o serviço responde em JSON, que a limpeza do retorno não decodifica";
    t["TVORuNFSeProviderISSBarueri"] =
        "não se aplica, porque a nota vem num arquivo de posições fixas em Base64, que não tem entidades a decodificar";
    return t;
  }();
  return linhas;
}

TEST(VarreduraRespostasEscapadas, TabelaNomeiaCadaClasse) { testnfse::ConferirTabelaDaVarredura(Tabela()); }

// What an operation leaves: the numbers of the notes in the list and the
// rows of the response.
std::vector<std::string> Resultado(testnfse::AmbienteDialeto& a, TMetodo AMetodo, const std::string& ACorpo,
                                   bool AEnvelope, const std::function<void(nfse::TVORuNFSe&)>& AExecutar) {
  respostas_da_varredura::Responder(a, ACorpo, AEnvelope);
  if (AExecutar)
    AExecutar(a.nfse);
  else
    testnfse::ExecutarOperacao(a.nfse, AMetodo);
  std::vector<std::string> r;
  for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i) r.push_back("nota " + a.nfse.NotasFiscais().Items(i).NFSe().Numero);
  const auto& resposta = testnfse::RespostaDaOperacao(a.nfse, AMetodo);
  for (int i = 0; i < resposta.Erros.Count(); ++i)
    r.push_back(resposta.Erros.Items(i).Codigo + " " + resposta.Erros.Items(i).Descricao);
  for (int i = 0; i < resposta.Alertas.Count(); ++i)
    r.push_back(resposta.Alertas.Items(i).Codigo + " " + resposta.Alertas.Items(i).Descricao);
  return r;
}

// The answer sent escaped, as the text of the reply's body, leaves what it
// leaves sent as markup.
void ConferirEscapada(testnfse::AmbienteDialeto& a, TMetodo AMetodo, const std::string& AResposta, bool AEnvelope,
                      const std::function<void(nfse::TVORuNFSe&)>& AExecutar = {}) {
  const auto marcacao = Resultado(a, AMetodo, AResposta, AEnvelope, AExecutar);
  ASSERT_FALSE(marcacao.empty());
  EXPECT_EQ(Resultado(a, AMetodo, testnfse::Escapado(AResposta), AEnvelope, AExecutar), marcacao);
}

// An ABRASF answer of the operation that holds only a message of the
// service.
std::string SoMensagem(TMetodo AMetodo) {
  const std::string resposta = RespostaAbrasf(AMetodo, "http://www.abrasf.org.br/nfse.xsd", {}, {});
  const std::string raiz = resposta.substr(1, resposta.find(' ') - 1);
  return resposta.substr(0, resposta.find('>') + 1) +
         "<ListaMensagemRetorno><MensagemRetorno><Codigo>E55</Codigo><Mensagem>Aviso &amp; alerta</Mensagem>"
         "</MensagemRetorno></ListaMensagemRetorno></" + raiz + ">";
}

// DataSmart's range reply, its answer escaped in "return": several notes
// in a row, and its error element beside a note (which gives its messages
// only).
void ConferirDataSmart(testnfse::AmbienteDialeto& a) {
  const std::string erro =
      "<gerarNfseResponse><GerarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E55</Codigo><Mensagem>"
      "Falhou</Mensagem></MensagemRetorno></ListaMensagemRetorno></GerarNfseResposta></gerarNfseResponse>";
  auto faixa = [](const std::string& conteudo) {
    return "<ns1:ConsultarNfseFaixaResponse xmlns:ns1=\"http://ns.teste/datasmart/\"><return>" +
           testnfse::Escapado(conteudo) + "</return></ns1:ConsultarNfseFaixaResponse>";
  };
  auto consultar = [](nfse::TVORuNFSe& n) { n.ConsultarNFSePorFaixa("5551", "5553"); };
  ConferirOperacao(a, TMetodo::tmConsultarNFSe,
                   faixa(NotaAbrasf2("5551", "999") + NotaAbrasf2("5552", "") + NotaAbrasf2("5553", "998")), true,
                   consultar, {"5551", "5552", "5553"});
  respostas_da_varredura::Responder(a, faixa(erro + NotaAbrasf2("5551", "999")), true);
  consultar(a.nfse);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "E55");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

NFSE_VARREDURA(RespostasEscapadas, [](const testnfse::TClasseVarrida& c) {
  const auto linha = Tabela().find(c.Classe);
  ASSERT_NE(linha, Tabela().end()) << "classe sem linha na tabela";
  if (linha->second != kDecodifica) return;
  const TLinha& notas = *LinhaDe(c.Classe);
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(c);
  caso.CertificadoCliente = false;
  testnfse::AmbienteDialeto a(caso);
  ASSERT_TRUE(a.nfse.Provider());
  // One operation of the class is enough: the clean-up is the same for
  // every reply (a list one when the class has it).
  if (!notas.Operacoes.empty()) {
    const char letra = notas.Operacoes.find('L') != std::string::npos ? 'L' : notas.Operacoes.front();
    SCOPED_TRACE(std::string("operação ") + letra);
    const TMetodo metodo = Operacao(letra);
    ConferirEscapada(a, metodo, notas.Resposta(metodo), notas.Envelope);
    ConferirEscapada(a, metodo, SoMensagem(metodo), notas.Envelope);
  } else {
    const TOperacaoPropria& o = notas.Proprias.front();
    SCOPED_TRACE("operação " + std::to_string(static_cast<int>(o.Metodo)));
    ConferirEscapada(a, o.Metodo, o.Resposta, o.Envelope, o.Executar);
  }
  // The typed text in the note of the answer escaped reads as typed.
  const texto_na_resposta::TLugar* lugar = texto_na_resposta::LugarDoTexto(c.Classe);
  ASSERT_TRUE(lugar) << "classe sem lugar de texto livre na resposta";
  const texto_na_resposta::TOperacaoDaClasse operacao = texto_na_resposta::OperacaoDaClasse(notas);
  const std::string resposta = texto_na_resposta::ComTexto(operacao.Resposta, *lugar, testnfse::Escapado(kDigitado));
  EXPECT_EQ(texto_na_resposta::LerDaResposta(a, operacao, testnfse::Escapado(resposta), lugar->Campo), kDigitado);
  if (c.Classe == "TVORuNFSeProviderDataSmart202") ConferirDataSmart(a);
});

}  // namespace varredura_respostas_escapadas
