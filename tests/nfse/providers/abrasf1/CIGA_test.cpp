/*
 * Tests the CIGA provider on municipality 9999101. It runs a period consult end to end against an
 * escaped fixture, checking the request, the notes read back and the files saved, and confirms
 * that the services-taken consult sends nothing. It also checks how HTML error pages from the
 * service become message rows, including control characters and a truncated Windows-1252 page. It
 * then checks which cancellation reply shapes fill `RetCancelamento` and which fail, and that
 * escaped and CDATA replies read the same. Replies are registered per path and action on the fake
 * service before each call.
 */
#include "nfse/providers/abrasf1/CIGA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/providers/AmbienteProvedoresAbrasf1.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {
namespace abrasf1_CIGA_test {

using testnfse::Linhas;
using fakes::FakeNFSe;
using testnfse::AmbienteProvedoresAbrasf1;
using testnfse::FixtureAbrasf1;
using testnfse::RespostaEscapada;
using namespace std::string_literals;

// The SOAP actions the fake service matches for consult and cancellation.
constexpr const char* kAcaoConsultar = "http://nfse.abrasf.org.br/ConsultarNfse";
constexpr const char* kAcaoCancelar = "http://nfse.abrasf.org.br/CancelarNfse";

// The road of the download window on an ABRASF 1.00 municipality: the
// consult of issued notes by period goes out as "ConsultarNfseEnvio" in the
// CIGA binding, and the notes of the escaped answer fill the notes list.
TEST(ProvedorCIGA, ConsultaPorPeriodoDePontaAPonta) {
  AmbienteProvedoresAbrasf1 a;
  a.servico.Responder("/ciga", kAcaoConsultar,
                      RespostaEscapada("ConsultarNfseResponse", "http://nfse.abrasf.org.br", FixtureAbrasf1("consultar-nfse.xml")));
  a.Municipio(9999101);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderCIGA");

  // These dates reappear as `DataInicial` 2024-03-01 and `DataFinal` 2024-03-31 in the request
  // checked below.
  a.nfse.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? Linhas(r.Erros).front() : "");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 3);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.Numero, "301");
  EXPECT_EQ(n.Servico.Discriminacao, "Medição: 3 < 5 & 5 > 3");  // "&lt;" in the note text, escaped twice on the wire
  EXPECT_EQ(n.Tomador.RazaoSocial, "Cliente Beta & Gama");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(2).NFSe().Numero, "303");
  // One summary per note read.
  EXPECT_EQ(r.Resumos.Count(), 3);
  EXPECT_TRUE(a.nfse.NotasFiscais().Items(0).Confirmada);
  // One file per note is saved under the NFS-e folder, named `<number>-nfse.xml`.
  EXPECT_EQ(testnfse::ArquivosAbaixo(a.pastaNFSe),
            (std::vector<std::string>{"301-nfse.xml", "302-nfse.xml", "303-nfse.xml"}));

  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].acao, kAcaoConsultar);
  // The whole request is checked: header and message each sit in their own CDATA section inside
  // `nfse:ConsultarNfseRequest`.
  EXPECT_NE(reqs[0].body.find("<nfse:ConsultarNfseRequest><nfseCabecMsg><![CDATA[<cabecalho versao=\"1.00\" "
                              "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><versaoDados>1.00</versaoDados></cabecalho>]]>"
                              "</nfseCabecMsg><nfseDadosMsg><![CDATA[<ConsultarNfseEnvio "
                              "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Prestador><Cnpj>11222333000181</Cnpj>"
                              "<InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><PeriodoEmissao><DataInicial>"
                              "2024-03-01</DataInicial><DataFinal>2024-03-31</DataFinal></PeriodoEmissao>"
                              "</ConsultarNfseEnvio>]]></nfseDadosMsg></nfse:ConsultarNfseRequest>"),
            std::string::npos)
      << reqs[0].body;

  // The consults of services provided and taken are not served.
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  EXPECT_EQ(Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
            std::vector<std::string>{"X001: Serviço não implementado pelo Provedor."});
  // The count is still one, so the refused consult sent nothing.
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
}

// Concatenates `texto` `vezes` times; a count of zero or less gives an empty string.
std::string Repetido(const std::string& texto, int vezes) {
  std::string r;
  for (int i = 0; i < vezes; ++i) r += texto;
  return r;
}

TEST(ProvedorCIGA, PaginaHtmlDeErroViraMensagem) {
  AmbienteProvedoresAbrasf1 a;
  a.Municipio(9999101);
  // Each case holds a label, the HTML body, the HTTP status it is served with, and the expected
  // rows.
  struct Caso {
    const char* nome;
    std::string pagina;
    int status;
    std::vector<std::string> linhas;
  } casos[] = {
      {"bloco de erro",
       "<!DOCTYPE html>\n<html><body><div class=\"error\">O CNPJ &lt;11.222&gt; & a inscri&ccedil;&atilde;o n&atilde;o "
       "conferem.\n\t</div></body></html>",
       500,
       {": O CNPJ <11.222> & a inscrição não conferem.", "X202: Lista de NFSe não encontrada! (ListaNfse)"}},
      {"bloco vazio", "<!DOCTYPE html><html><body><div class=\"error\"></div></body></html>", 200,
       {"X202: Lista de NFSe não encontrada! (ListaNfse)"}},
      {"sem bloco de erro",
       "<!DOCTYPE html>\n<html><head><title>503</title></head><body><h1>Servi&ccedil;o indispon&iacute;vel</h1><p>Tente "
       "mais tarde.</p></body></html>",
       503,
       {": O serviço da prefeitura respondeu com uma página de erro: Serviço indisponível Tente mais tarde.",
        "X202: Lista de NFSe não encontrada! (ListaNfse)"}},
      // Control characters, which no XML text may hold, once made the
      // message list unreadable.
      {"caracteres de controle",
       "<!DOCTYPE html><html><body><div class=\"error\">Inscri\x01\x00\x05o inv\xC3\xA1lida</div></body></html>"s,
       500,
       {": Inscri   o inválida", "X202: Lista de NFSe não encontrada! (ListaNfse)"}},
      // A page in Windows-1252 whose text is cut inside a letter: the
      // message stayed in bytes no XML reader takes.
      {"página em Windows-1252 cortada",
       "<!DOCTYPE html>\n<html><body><p>Erro: " + Repetido("Servi\xE7o ", 40) + "</p></body></html>",
       500,
       {": O serviço da prefeitura respondeu com uma página de erro: Erro: " + Repetido("Serviço ", 32) + "Servi...",
        "X202: Lista de NFSe não encontrada! (ListaNfse)"}},
  };
  // Every page is followed by X202, because none holds a `ListaNfse`. Text from an error `div`
  // becomes a row with an empty code; a page without one gives the generic page-error row built
  // from its body text, leaving out the title. In the control-character case, the `s` suffix keeps
  // the embedded `\x00` inside the string, and each of the three control bytes becomes a space. In
  // the Windows-1252 case, each `\xE7` becomes "ç" and the long text is cut and ends in "...".
  for (const auto& c : casos) {
    fakes::Reply resposta = fakes::Reply::Ok(c.pagina, "text/html");
    resposta.status = c.status;
    a.servico.Responder("/ciga", kAcaoConsultar, resposta);
    // The dates are irrelevant; only the reply matters.
    a.nfse.ConsultarNFSePorPeriodo(1, 2);
    EXPECT_EQ(Linhas(a.nfse.WebService().ConsultaNFSe.Erros), c.linhas) << c.nome;
  }
  // The doctype in another letter case is no error page: the reply is read
  // as a SOAP reply, which this one is not.
  a.servico.Responder("/ciga", kAcaoConsultar,
                      fakes::Reply::Ok("<!doctype html><html><body><div class=\"error\">x</div><br></body></html>", "text/html"));
  // A lowercase doctype is not taken as an error page, so the reply goes to the SOAP reader and
  // fails as one X999 row.
  a.nfse.ConsultarNFSePorPeriodo(1, 2);
  const auto linhas = Linhas(a.nfse.WebService().ConsultaNFSe.Erros);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].rfind("X999: ", 0), 0u) << linhas[0];
}

TEST(ProvedorCIGA, RetornoDoCancelamento) {
  AmbienteProvedoresAbrasf1 a;
  a.Municipio(9999101);
  // Returns a pointer rather than a reference so that `r` can be reseated to the response after
  // each call.
  auto cancelar = [&a](const std::string& resposta) {
    a.servico.Responder("/ciga", kAcaoCancelar,
                        RespostaEscapada("CancelarNfseResponse", "http://nfse.abrasf.org.br", resposta));
    TInfCancelamento inf;
    inf.NumeroNFSe = "50";
    inf.CodCancelamento = "1";
    a.nfse.CancelarNFSe(inf);
    return &a.nfse.WebService().CancelaNFSe;
  };
  // The `Id` is padded with spaces, and the response below reads it back trimmed as "p1".
  const std::string pedido =
      "<Pedido><InfPedidoCancelamento Id=\" p1 \"><IdentificacaoNfse><Numero>50</Numero><Cnpj>11222333000181</Cnpj>"
      "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio></IdentificacaoNfse>"
      "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>";
  // The first shape nests the request under `RetCancelamento/NfseCancelamento` and takes its time
  // from `DataHoraCancelamento`.
  const auto* r = cancelar("<CancelarNfseResposta><RetCancelamento><NfseCancelamento>" + pedido +
                           "<DataHoraCancelamento>2024-04-02T11:00:00</DataHoraCancelamento></NfseCancelamento>"
                           "</RetCancelamento></CancelarNfseResposta>");
  EXPECT_TRUE(r->Sucesso) << (r->Erros.Count() ? Linhas(r->Erros).front() : "");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r->RetCancelamento.DataHora), "2024-04-02 11:00");
  EXPECT_EQ(r->RetCancelamento.Pedido.InfID.ID, "p1");
  EXPECT_EQ(r->RetCancelamento.Pedido.IdentificacaoNfse.CodigoMunicipio, "9999101");

  // The second shape, `Cancelamento` with `InfConfirmacaoCancelamento`, keeps the confirmation's
  // `Sucesso` as the text "true".
  r = cancelar("<CancelarNfseResposta><Cancelamento>" + pedido +
               "<DataHora>2024-04-02T11:00:00</DataHora><InfConfirmacaoCancelamento><Sucesso>true</Sucesso>"
               "</InfConfirmacaoCancelamento></Cancelamento></CancelarNfseResposta>");
  EXPECT_EQ(r->RetCancelamento.Sucesso, "true");
  EXPECT_EQ(r->RetCancelamento.DataHora, 0);

  // With no request inside, reading fails with one X999 row, though the date read earlier in the
  // element stays set.
  r = cancelar("<CancelarNfseResposta><Cancelamento><DataHora>2024-04-02</DataHora></Cancelamento></CancelarNfseResposta>");
  const auto linhas = Linhas(r->Erros);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].rfind("X999: Erro de Conexão: ", 0), 0u) << linhas[0];
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", r->RetCancelamento.DataHora), "2024-04-02");  // read before the failure

  // An empty response root gives X209 alone.
  r = cancelar("<CancelarNfseResposta/>");
  EXPECT_EQ(Linhas(r->Erros), std::vector<std::string>{"X209: Retorno do Cancelamento não encontrado."});
}

// The answer escaped or in a CDATA section inside "outputXML" gives the same
// notes and the same messages.
TEST(ProvedorCIGA, RespostaEscapadaOuEmCDATA) {
  // The fixture already has the consult's root name, so the transform returns it unchanged.
  testnfse::ConferirRespostaEscapadaOuEmCDATA(
      9999101, "/ciga", kAcaoConsultar, "ConsultarNfseResponse", "http://nfse.abrasf.org.br",
      [](const std::string& r) { return r; },
      [](TVORuNFSe& n) {
        n.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
      });
}

}  // namespace abrasf1_CIGA_test
}  // namespace
}  // namespace nfse
