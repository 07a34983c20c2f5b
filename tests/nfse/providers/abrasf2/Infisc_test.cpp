#include "nfse/providers/abrasf2/Infisc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kInfisc{
    .Pasta = "infisc",
    .Provedor = "Infisc",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderInfisc203",
    .Acao = "",
    .NameSpace = "xmlns=\"http://nfse.abrasf.org.br\"",
    .SchemaNameSpace = "http://nfse.abrasf.org.br",
    .Assinado = true,
};

NFSE_TESTES_DIALETO(Infisc, kInfisc)

// 2.01 sends its messages without a namespace, under a fixed 2.01 header.
const testnfse::TCasoDialeto kInfisc201{
    .Pasta = "infisc",
    .Provedor = "Infisc",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderInfisc201",
    .Acao = "",
    .NameSpace = "xmlns=\"http://nfse.abrasf.org.br\"",
    .SchemaNameSpace = "",
    .Assinado = true,
    .Envio = "envio-servico-tomado-201.xml",
};

NFSE_TESTES_DIALETO(Infisc201, kInfisc201)

// The service's replies break in two known ways, and it sends its answer
// both escaped in the response element and as markup: an answer closed by
// its opening tag (with or without a line break before the response's end)
// still gives its notes, and a message text holding "<Signature>)" still
// gives the service's error row, its fragment written "[Signature])".
TEST(Infisc, RespostasQuebradasEscapadasOuEmMarcacao) {
  auto fixture = [](const std::string& nome) {
    return testsupport::ReadFileBytes(testsupport::Fixture("nfse/infisc/" + nome));
  };
  auto emMarcacao = [](const std::string& escapada) {
    return platform::ReplaceAll(testnfse::Desescapado(escapada), "&amp;", "&amp;amp;");
  };
  // The answer's end tag written as its opening tag.
  auto fechadaPelaAbertura = [](std::string resposta, const std::string& quebra) {
    for (const auto& [fim, aberta] : {std::pair<std::string, std::string>{"&lt;/ConsultarNfseServicoTomadoResposta&gt;",
                                                                         "&lt;ConsultarNfseServicoTomadoResposta&gt;"},
                                      {"</ConsultarNfseServicoTomadoResposta>", "<ConsultarNfseServicoTomadoResposta>"}})
      resposta = platform::ReplaceAll(resposta, fim + "</ConsultarNfseServicoTomadoResponse>",
                                      aberta + quebra + "</ConsultarNfseServicoTomadoResponse>");
    return resposta;
  };
  const std::string notas = fixture("resposta-servico-tomado.xml");
  const std::string erro = platform::ReplaceAll(fixture("resposta-erro.xml"), "autorizado &amp;amp; sem",
                                                "autorizado &lt;Signature&gt;) sem");
  const std::vector<std::string> mensagens{"Erros|E160|Consulente não autorizado [Signature]) sem vínculo",
                                           "Erros|X203|Não foi retornado nenhuma NFSe.",
                                           "Alertas|L000|Consulta limitada a 50 notas"};
  struct TCaso {
    const char* nome;
    std::string resposta;
    std::vector<std::string> notas;  // numbers; none: the rows of "mensagens"
  } casos[] = {
      {"escapada fechada pela abertura", fechadaPelaAbertura(notas, ""), {"1001", "1002"}},
      {"escapada fechada pela abertura, com quebra", fechadaPelaAbertura(notas, "\r\n"), {"1001", "1002"}},
      {"em marcação fechada pela abertura", fechadaPelaAbertura(emMarcacao(notas), ""), {"1001", "1002"}},
      {"em marcação fechada pela abertura, com quebra", fechadaPelaAbertura(emMarcacao(notas), "\n"), {"1001", "1002"}},
      {"escapada com <Signature>)", erro, {}},
      {"em marcação com <Signature>)", emMarcacao(erro), {}},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kInfisc);
    a.ResponderTexto(c.resposta);
    a.Consultar();
    std::vector<std::string> numeros;
    for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i) numeros.push_back(a.nfse.NotasFiscais().Items(i).NFSe().Numero);
    EXPECT_EQ(numeros, c.notas);
    if (c.notas.empty()) {
      EXPECT_EQ(testnfse::Resultado(a.nfse, a.RespostaDaConsulta()), mensagens);
    } else {
      for (int i = 0; i < a.RespostaDaConsulta().Erros.Count(); ++i)
        ADD_FAILURE() << a.RespostaDaConsulta().Erros.Items(i).Codigo << " " << a.RespostaDaConsulta().Erros.Items(i).Descricao;
    }
  }
}

}  // namespace
}  // namespace nfse
