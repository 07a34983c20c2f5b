// Free texts of the notes hold what people type: "<", ">", "&", quotes and
// accented letters, escaped once in the note's XML (and once more where the
// service carries the answer as escaped text). Every reader reads each free
// text as written and goes on to the next note: ABRASF 2, ABRASF 1, BHISS,
// CIGA, São Paulo and Barueri, each through the component against the fake
// service. (The national reader: tests/nfse/nacional/ConsultaDFe_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nfse/bases/TextoMensagem.h"
#include "nfse/providers/AmbienteProvedores.h"
#include "nfse/providers/AmbienteProvedoresAbrasf1.h"
#include "nfse/support/CamposDeTexto.h"
#include "nfse/support/HarnessDialeto.h"
#include "nfse/support/TextosLivres.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace providers_TextosLivres_test {

namespace {

using namespace testnfse;
using nfse::TNFSe;
using TCampo = TCampoTexto;

// The fixture document below tests/fixtures/nfse/textos with the free text
// in place of every "{texto}".
std::string Documento(const std::string& nome) {
  // Every "{texto}" in the fixture becomes kTextoLivreXml, so the note document carries the free
  // text already escaped. The readers must still give back kTextoLivre as written.
  return platform::ReplaceAll(Fixture("textos/" + nome), "{texto}", kTextoLivreXml);
}

// Every consult reads March 2024, and Dia(31) is the last day of that period.
platform::TDateTime Dia(int d) { return platform::EncodeDate(2024, 3, d); }

// What a consult read: the note numbers, the named fields of the first note
// and of the second, and the error rows.
struct TLeitura {
  // These are the note numbers in NotasFiscais order. The test compares the whole list, so a
  // skipped, extra or reordered note fails.
  std::vector<std::string> numeros;
  // Each pair holds a field name and the value read for it. Only the first two notes are read.
  std::vector<std::pair<std::string, std::string>> primeira, segunda;
  // Each error row adds "Codigo Descricao" and a newline, so an empty string means the consult
  // reported no error.
  std::string erros;
};

struct TCasoTextos {
  // This is the reader's name, used as the trace of its case.
  const char* leitor;
  // Sets up the component and the fake service, runs the consult, reads.
  std::function<TLeitura(const std::vector<TCampo>&, const std::vector<TCampo>&)> consultar;
  // These are the note numbers the reader must return, in order.
  std::vector<std::string> numeros;
  std::vector<TCampo> campos;         // free texts of the first note
  std::vector<TCampo> camposSegunda;  // free texts of the second note
};

// Collects the numbers of every note read and the error rows of the given response. It then
// applies each field getter to the first note and, if there is one, to the second.
TLeitura Ler(nfse::TVORuNFSe& n, const nfse::TNFSeWebserviceResponse& r, const std::vector<TCampo>& campos,
             const std::vector<TCampo>& camposSegunda) {
  TLeitura l;
  for (int i = 0; i < n.NotasFiscais().Count(); ++i) l.numeros.push_back(n.NotasFiscais().Items(i).NFSe().Numero);
  for (int i = 0; i < r.Erros.Count(); ++i)
    l.erros += r.Erros.Items(i).Codigo + " " + r.Erros.Items(i).Descricao + "\n";
  // The bound on Count stops at the notes actually read. If no note was read, primeira stays empty
  // and the test's size check fails. If the second note is missing, segunda stays empty, and only
  // the number check catches it.
  for (int nota = 0; nota < 2 && nota < n.NotasFiscais().Count(); ++nota)
    for (const auto& [nome, valor] : nota == 0 ? campos : camposSegunda)
      (nota == 0 ? l.primeira : l.segunda).emplace_back(nome, valor(n.NotasFiscais().Items(nota).NFSe()));
  return l;
}

// This list takes CamposDasPartes() and five ABRASF free-text fields, passed through Com. The four
// ABRASF-layout readers check it on their first note.
const std::vector<TCampo> kCamposAbrasf = Com(
    CamposDasPartes(), {
                           {"Discriminacao", [](const TNFSe& n) { return n.Servico.Discriminacao; }},
                           {"OutrasInformacoes", [](const TNFSe& n) { return n.OutrasInformacoes; }},
                           {"InformacoesComplementares", [](const TNFSe& n) { return n.InformacoesComplementares; }},
                           {"Prestador.NomeFantasia", [](const TNFSe& n) { return n.Prestador.NomeFantasia; }},
                           {"Intermediario.RazaoSocial", [](const TNFSe& n) { return n.Intermediario.RazaoSocial; }},
                       });

// The ABRASF 2 standard binding (PRODAUB 2.04): the answer escaped in
// "outputXML".
TLeitura LerAbrasf2(const std::vector<TCampo>& campos, const std::vector<TCampo>& segunda) {
  // The case gives the fixture folder, provider, version, class and SOAP action, and a.caso.Acao
  // registers the reply under that same action.
  AmbienteDialeto a(TCasoDialeto{.Pasta = "prodaub",
                                 .Provedor = "PRODAUB",
                                 .Versao = "2.04",
                                 .Classe = "TVORuNFSeProviderPRODAUB204",
                                 .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado"});
  a.servico.Responder("/ws", a.caso.Acao,
                      RespostaEscapada("ConsultarNfseServicoTomadoResponse", "http://nfse.abrasf.org.br",
                                       Documento("abrasf2.xml")));
  // Consultar runs the case's consult, and a.Resposta() is the response that consult filled.
  a.Consultar();
  return Ler(a.nfse, a.Resposta(), campos, segunda);
}

// ABRASF 1.00 (WebISS 1.00, the notes issued in a period): the answer
// escaped in "ConsultarNfseResult".
TLeitura LerAbrasf1(const std::vector<TCampo>& campos, const std::vector<TCampo>& segunda) {
  // Consulta = Periodo makes the case run the period consult of issued notes rather than the
  // services-taken one. Schema and SchemaNameSpace name the 1.00 message's schema file and
  // namespace.
  AmbienteDialeto a(TCasoDialeto{.Pasta = "webiss100",
                                 .Provedor = "WebISS",
                                 .Versao = "1.00",
                                 .Classe = "TVORuNFSeProviderWebISS",
                                 .Acao = "http://tempuri.org/INfseServices/ConsultarNfse",
                                 .Schema = "WebISS/1.00/servico_consultar_nfse_envio.xsd",
                                 .SchemaNameSpace = "http://www.abrasf.org.br/nfse",
                                 .Consulta = TConsultaDialeto::Periodo});
  // The note document is escaped again by nfse::mensagem::Escapar inside ConsultarNfseResult, so
  // the free text arrives escaped twice. It must be unescaped by the reply layer and then by the
  // note reader.
  a.servico.Responder("/ws", a.caso.Acao,
                      fakes::FakeNFSe::Soap11("<ConsultarNfseResponse xmlns=\"http://tempuri.org/\">"
                                              "<ConsultarNfseResult>" +
                                              nfse::mensagem::Escapar(Documento("abrasf1.xml")) +
                                              "</ConsultarNfseResult></ConsultarNfseResponse>"));
  a.Consultar();
  return Ler(a.nfse, a.Resposta(), campos, segunda);
}

// This reader uses municipality 9999102 of the ABRASF 1 environment and the same abrasf1.xml, with
// every "ConsultarNfseResposta" replaced by "ConsultarNfseFaixaResposta".
TLeitura LerBHISS(const std::vector<TCampo>& campos, const std::vector<TCampo>& segunda) {
  AmbienteProvedoresAbrasf1 a;
  a.Municipio(9999102);
  a.servico.Responder("/bhiss", "http://ns.teste/bhiss/ConsultarNfse",
                      RespostaEscapada("ConsultarNfseResponse", "http://ns.teste/bhiss",
                                       platform::ReplaceAll(Documento("abrasf1.xml"), "ConsultarNfseResposta",
                                                            "ConsultarNfseFaixaResposta")));
  // The consult is ConsultarNFSePorFaixa from "801" to "802", page 1, the same numbers the
  // fixture's notes must carry.
  a.nfse.ConsultarNFSePorFaixa("801", "802", 1);
  return Ler(a.nfse, a.nfse.WebService().ConsultaNFSe, campos, segunda);
}

// This reader uses municipality 9999101 with the ABRASF namespace and the unchanged abrasf1.xml,
// read by the period consult.
TLeitura LerCIGA(const std::vector<TCampo>& campos, const std::vector<TCampo>& segunda) {
  AmbienteProvedoresAbrasf1 a;
  a.Municipio(9999101);
  a.servico.Responder("/ciga", "http://nfse.abrasf.org.br/ConsultarNfse",
                      RespostaEscapada("ConsultarNfseResponse", "http://nfse.abrasf.org.br", Documento("abrasf1.xml")));
  a.nfse.ConsultarNFSePorPeriodo(Dia(1), Dia(31));
  return Ler(a.nfse, a.nfse.WebService().ConsultaNFSe, campos, segunda);
}

// São Paulo: the reply document escaped in "RetornoXML"; a page with the
// two notes, then a page without notes.
TLeitura LerSaoPaulo(const std::vector<TCampo>& campos, const std::vector<TCampo>& segunda) {
  // ResponderSequencia serves the two pages in order. The first holds notes 901 and 902, and the
  // second is the fixture without notes.
  AmbienteProvedores a(kIbgeSaoPaulo);
  const std::string ns(nfse::kNameSpaceSaoPaulo);
  auto pagina = [&ns](const std::string& documento) {
    // EscaparTextoXml escapes the whole reply document into RetornoXML, escaping the free text a
    // second time.
    return fakes::FakeNFSe::Soap11("<ConsultaNFeRecebidasResponse xmlns=\"" + ns + "\"><RetornoXML>" +
                                   nfse::EscaparTextoXml(documento) + "</RetornoXML></ConsultaNFeRecebidasResponse>");
  };
  a.servico.ResponderSequencia(kPathSaoPaulo, ns + "/ws/consultaNFeRecebidas",
                               {pagina(Documento("saopaulo.xml")), pagina(Fixture("saopaulo/retorno-sem-notas.xml"))});
  // This is the taker consult for CNPJ "11222333000181" with an empty second value, page 1, over
  // March.
  a.nfse.ConsultarNFSeServicoTomadoPorTomador("11222333000181", "", 1, Dia(1), Dia(31));
  return Ler(a.nfse, a.nfse.WebService().ConsultaNFSe, campos, segunda);
}

// Barueri: the reply document as the markup of the operation's result.
TLeitura LerBarueri(const std::vector<TCampo>& campos, const std::vector<TCampo>& segunda) {
  // This reader places the reply document unescaped as child markup of the SOAP 1.2 response, so
  // here the free text is escaped only once.
  AmbienteProvedores a(kIbgeBarueri);
  const std::string ns(nfse::kNameSpaceBarueri);
  a.servico.Responder(kPathBarueri, ns + "/ConsultaNFeRecebidaPeriodo",
                      fakes::FakeNFSe::Soap12("<ConsultaNFeRecebidaPeriodoResponse xmlns=\"" + ns + "\">" +
                                              Documento("barueri.xml") + "</ConsultaNFeRecebidaPeriodoResponse>"));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(Dia(1), Dia(31));
  return Ler(a.nfse, a.nfse.WebService().ConsultaNFSe, campos, segunda);
}

// For each reader, the test expects no error rows, exactly the listed note numbers, one read value
// for each first-note field, and every read value equal to kTextoLivre.
TEST(TextosLivres, CadaLeitorLeOTextoComoEscrito) {
  // Only Barueri checks a field of the second note (MotivoCancelamento). The other readers pass an
  // empty list, so their segunda stays empty.
  const std::vector<TCasoTextos> casos{
      {"ABRASF 2", &LerAbrasf2, {"7001", "7002"}, kCamposAbrasf, {}},
      {"ABRASF 1", &LerAbrasf1, {"801", "802"}, kCamposAbrasf, {}},
      {"BHISS", &LerBHISS, {"801", "802"}, kCamposAbrasf, {}},
      {"CIGA", &LerCIGA, {"801", "802"}, kCamposAbrasf, {}},
      {"São Paulo",
       &LerSaoPaulo,
       {"901", "902"},
       Com(CamposDasPartes(), {{"Discriminacao", [](const TNFSe& n) { return n.Servico.Discriminacao; }}}),
       {}},
      {"Barueri",
       &LerBarueri,
       {"5001", "5002"},
       {
           {"Prestador.RazaoSocial", [](const TNFSe& n) { return n.Prestador.RazaoSocial; }},
           {"Prestador.Endereco.Endereco", [](const TNFSe& n) { return n.Prestador.Endereco.Endereco; }},
           {"Prestador.Endereco.Bairro", [](const TNFSe& n) { return n.Prestador.Endereco.Bairro; }},
           {"Prestador.Endereco.xMunicipio", [](const TNFSe& n) { return n.Prestador.Endereco.xMunicipio; }},
           {"Servico.Descricao", [](const TNFSe& n) { return n.Servico.Descricao; }},
           {"Servico.Discriminacao", [](const TNFSe& n) { return n.Servico.Discriminacao; }},
           {"InformacoesComplementares", [](const TNFSe& n) { return n.InformacoesComplementares; }},
           {"Tomador.RazaoSocial", [](const TNFSe& n) { return n.Tomador.RazaoSocial; }},
           {"Tomador.Endereco.Endereco", [](const TNFSe& n) { return n.Tomador.Endereco.Endereco; }},
           {"Tomador.Endereco.Complemento", [](const TNFSe& n) { return n.Tomador.Endereco.Complemento; }},
           {"Tomador.Endereco.Bairro", [](const TNFSe& n) { return n.Tomador.Endereco.Bairro; }},
           {"Tomador.Endereco.xMunicipio", [](const TNFSe& n) { return n.Tomador.Endereco.xMunicipio; }},
           {"Tomador.Contato.Email", [](const TNFSe& n) { return n.Tomador.Contato.Email; }},
       },
       {{"MotivoCancelamento", [](const TNFSe& n) { return n.MotivoCancelamento; }}}},
  };
  for (const TCasoTextos& c : casos) {
    SCOPED_TRACE(c.leitor);
    // Each reader builds its own environment and fake service, so no case sees another's replies
    // or requests.
    const TLeitura l = c.consultar(c.campos, c.camposSegunda);
    EXPECT_EQ(l.erros, "");
    EXPECT_EQ(l.numeros, c.numeros);
    // This size check fails when no note was read, since the field loop below would then pass on
    // an empty list.
    EXPECT_EQ(l.primeira.size(), c.campos.size());
    for (const auto& [campo, valor] : l.primeira) EXPECT_EQ(valor, kTextoLivre) << campo;
    for (const auto& [campo, valor] : l.segunda) EXPECT_EQ(valor, kTextoLivre) << "segunda nota: " << campo;
  }
}

}  // namespace

}  // namespace providers_TextosLivres_test
