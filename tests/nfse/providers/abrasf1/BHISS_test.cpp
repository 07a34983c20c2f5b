/*
 * Tests the BHISS provider on municipality 9999102, selected through `AmbienteProvedoresAbrasf1`.
 * It covers the consults the provider refuses before sending anything, and how the range consult
 * builds its request and reads an escaped answer. It also exercises `LimparRetornoBHISS` on its
 * own, then the unitary issue: its three-RPS limit and how returned notes are matched to their RPS
 * by number. Each exchange registers a canned reply with `Responder` under a path and SOAP action
 * before the call, and then checks the recorded requests.
 */
#include "nfse/providers/abrasf1/BHISS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/providers/AmbienteProvedoresAbrasf1.h"
#include "platform/Text.h"

namespace nfse {
namespace {

using testnfse::Linhas;
using testnfse::AmbienteProvedoresAbrasf1;
using testnfse::FixtureAbrasf1;
using testnfse::RespostaEscapada;

// The fake service answers consults only under this action, and the recorded request must carry
// it.
constexpr const char* kAcaoConsultar = "http://ns.teste/bhiss/ConsultarNfse";

// A period consult yields X001, and a range with no initial number yields X105; neither reaches
// the fake service.
TEST(ProvedorBHISS, SoConsultaPorNumeroOuFaixa) {
  AmbienteProvedoresAbrasf1 a;
  a.Municipio(9999102);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderBHISS");
  // The dates are irrelevant here, because the provider rejects period consults outright.
  a.nfse.ConsultarNFSePorPeriodo(1, 2);
  EXPECT_EQ(Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
            std::vector<std::string>{"X001: Serviço não implementado pelo Provedor."});
  a.nfse.ConsultarNFSePorFaixa("", "9");
  EXPECT_EQ(Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
            std::vector<std::string>{"X105: Número Inicial da NFSe não informado."});
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// The answer arrives escaped in "outputXML" with line breaks, a declaration
// and a note text holding an escaped "<" and "&"; the clean-up decodes it
// once, so the text reads as written.
TEST(ProvedorBHISS, ConsultaPorFaixaLeARespostaEscapada) {
  AmbienteProvedoresAbrasf1 a;
  a.Municipio(9999102);
  std::string resposta = FixtureAbrasf1("consultar-nfse.xml");
  // The shared fixture's root is renamed, so that it reads as a range answer.
  resposta = platform::ReplaceAll(resposta, "ConsultarNfseResposta", "ConsultarNfseFaixaResposta");
  // The `|` stands for a line break in the note text: the discrimination is expected back with
  // `\r\n` in its place.
  resposta = platform::ReplaceAll(resposta, "Medição: 3", "Medição|3");
  a.servico.Responder("/bhiss", kAcaoConsultar,
                      RespostaEscapada("ConsultarNfseResponse", "http://ns.teste/bhiss", resposta));
  // The initial number "1.234 5" is sent as 12345, since non-digits are dropped. The empty final
  // number is left out of `Faixa`, and page 0 is still written as `<Pagina>0</Pagina>`.
  a.nfse.ConsultarNFSePorFaixa("1.234 5", "", 0);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? Linhas(r.Erros).front() : "");
  EXPECT_EQ(r.ArquivoEnvio,
            "<ConsultarNfseFaixaEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Prestador><Cnpj>11222333000181</Cnpj>"
            "<InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><Faixa><NumeroNfseInicial>12345"
            "</NumeroNfseInicial></Faixa><Pagina>0</Pagina></ConsultarNfseFaixaEnvio>");
  // The fixture holds three notes.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 3);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Servico.Discriminacao, "Medição\r\n3 < 5 & 5 > 3");
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].acao, kAcaoConsultar);
  // The header travels in a CDATA section inside `ws:ConsultarNfsePorFaixaRequest`.
  EXPECT_NE(reqs[0].body.find("<ws:ConsultarNfsePorFaixaRequest><nfseCabecMsg><![CDATA[<cabecalho versao=\"1.00\""),
            std::string::npos);
  EXPECT_NE(reqs[0].body.find("xmlns:ws=\"http://ns.teste/bhiss\""), std::string::npos);

  // A range with its final number, digits only.
  a.nfse.ConsultarNFSePorFaixa("10", "2.0", 3);
  // "2.0" becomes 20 and page 3 is written out.
  EXPECT_NE(a.nfse.WebService().ConsultaNFSe.ArquivoEnvio.find(
                "<Faixa><NumeroNfseInicial>10</NumeroNfseInicial><NumeroNfseFinal>20</NumeroNfseFinal></Faixa>"
                "<Pagina>3</Pagina>"),
            std::string::npos);
}

TEST(ProvedorBHISS, LimpezaDoRetorno) {
  // The note text is escaped twice, including a named entity for "ã", and sits behind an escaped
  // XML declaration. The expected content shows each layer ends as plain characters, so after
  // cleanup the XML reader yields "João & <Cia>".
  const std::string limpo = LimparRetornoBHISS(
      "<ns2:R xmlns:ns2=\"http://ws\">\r\n<outputXML>&lt;?xml version=\"1.0\" encoding=\"UTF-8\"?&gt;&lt;X&gt;"
      "&lt;T&gt;Jo&amp;atilde;o &amp;amp; &amp;lt;Cia&amp;gt;&lt;/T&gt;&lt;/X&gt;</outputXML>\n</ns2:R>");
  dfe::TVORuXmlDocument doc;
  doc.LoadFromXml(limpo);
  const dfe::TVORuXmlNode* t = doc.Root();
  // Walks down `outputXML`, then `X`, then `T`, ignoring namespaces; `t` ends on `T`.
  for (const char* nome : {"outputXML", "X", "T"}) {
    t = t->Childrens().FindAnyNs(nome);
    ASSERT_TRUE(t) << nome << " em " << limpo;
  }
  EXPECT_EQ(t->Content(), "João & <Cia>");
  // A leading XML declaration is stripped even when there is no `outputXML` wrapper.
  EXPECT_EQ(LimparRetornoBHISS("<?xml version=\"1.0\"?><R/>"), "<R/>");
}

TEST(ProvedorBHISS, EmissaoUnitariaDeNoMaximoTresRps) {
  AmbienteProvedoresAbrasf1 a;
  a.Municipio(9999102);
  // The RPS are left empty, because the count check fails before any field is read.
  for (int i = 0; i < 4; ++i) a.nfse.NotasFiscais().New();
  a.nfse.Emitir("1", TmodoEnvio::meUnitario);
  EXPECT_EQ(Linhas(a.nfse.WebService().Emite.Erros),
            std::vector<std::string>{"X003: Conjunto de RPS transmitidos (máximo de 3 RPS) excedido. Quantidade atual: 4"});
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// The unitary issue: the RPS signed inside "GerarNfseEnvio", the returned
// NFS-e given to the notes of the same RPS numbers.
TEST(ProvedorBHISS, EmissaoUnitariaDevolveAsNotasAosSeusRps) {
  AmbienteProvedoresAbrasf1 a;
  a.Municipio(9999102);
  // Two RPS, numbered 10 and 11, for the same provider CNPJ.
  for (const char* numero : {"10", "11"}) {
    TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
    n.IdentificacaoRps.Numero = numero;
    n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  }
  // Builds one `CompNfse` that pairs an NFS-e number with the RPS number it answers.
  auto comp = [](const char* nfse, const char* rps) {
    return std::string("<CompNfse><Nfse><InfNfse><Numero>") + nfse + "</Numero><IdentificacaoRps><Numero>" + rps +
           "</Numero></IdentificacaoRps></InfNfse></Nfse></CompNfse>";
  };
  // The reply lists the notes in reverse order (901 for RPS 11 first), so they must be matched by
  // RPS number rather than by position.
  a.servico.Responder("/bhiss", "http://ns.teste/bhiss/GerarNfse",
                      RespostaEscapada("GerarNfseResponse", "http://ns.teste/bhiss",
                                       "<GerarNfseResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Protocolo>P9"
                                       "</Protocolo><ListaNfse>" +
                                           comp("901", "11") + comp("900", "10") + "</ListaNfse></GerarNfseResposta>"));
  // Batch "77" yields `Id="Lote_77"`, and `QuantidadeRps` counts the two RPS.
  a.nfse.Emitir("77", TmodoEnvio::meUnitario);
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? Linhas(r.Erros).front() : "");
  EXPECT_EQ(r.Protocolo, "P9");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(a.nfse.NotasFiscais().FindByRps("10")->NFSe().Numero, "900");
  EXPECT_EQ(a.nfse.NotasFiscais().FindByRps("11")->NFSe().Numero, "901");
  const std::string& envio = r.ArquivoEnvio;
  // `rfind` with position 0 checks that the request starts with this prefix.
  EXPECT_EQ(envio.rfind("<GerarNfseEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><LoteRps Id=\"Lote_77\" "
                        "versao=\"1.00\"><NumeroLote>77</NumeroLote><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>"
                        "12345</InscricaoMunicipal><QuantidadeRps>2</QuantidadeRps><ListaRps><Rps>",
                        0),
            0u)
      << envio;
  EXPECT_NE(envio.find("Signature"), std::string::npos);

  // A returned NFS-e without its RPS number is a reading failure.
  a.servico.Responder("/bhiss", "http://ns.teste/bhiss/GerarNfse",
                      RespostaEscapada("GerarNfseResponse", "http://ns.teste/bhiss",
                                       "<GerarNfseResposta><ListaNfse><CompNfse><Nfse/></CompNfse></ListaNfse>"
                                       "</GerarNfseResposta>"));
  // The reply now holds an NFS-e with no RPS number, which must fail with a single X999 row.
  a.nfse.Emitir("78", TmodoEnvio::meUnitario);
  const auto linhas = Linhas(a.nfse.WebService().Emite.Erros);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].rfind("X999: Erro de Conexão: ", 0), 0u) << linhas[0];
}

// The answer escaped or in a CDATA section inside "outputXML" gives the same
// notes and the same messages.
TEST(ProvedorBHISS, RespostaEscapadaOuEmCDATA) {
  // Checks with the range consult; the lambda renames the fixture's root the same way as above.
  testnfse::ConferirRespostaEscapadaOuEmCDATA(
      9999102, "/bhiss", kAcaoConsultar, "ConsultarNfseResponse", "http://ns.teste/bhiss",
      [](const std::string& r) {
        return platform::ReplaceAll(r, "ConsultarNfseResposta", "ConsultarNfseFaixaResposta");
      },
      [](TVORuNFSe& n) { n.ConsultarNFSePorFaixa("1", "", 0); });
}

}  // namespace
}  // namespace nfse
