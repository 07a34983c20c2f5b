// The reading of a consult's reply hands each part it writes out as text
// (the answer, each note) on to the reading of that text, which takes it
// instead of parsing the text again. Nothing else shows whether it does: the
// notes read the same either way, only slower. For each kind of reply the
// NFS-e benchmark measures (ABRASF 2 as markup and escaped, ABRASF 1, São
// Paulo), the consult must take more parts than it has notes (the answer
// and each note), and every part offered.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dfe/core/DocumentoLido.h"
#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/providers/AmbienteProvedores.h"
#include "nfse/support/HarnessDialeto.h"
#include "support/Files.h"

namespace providers_OfertasDaLeitura_test {

namespace {

using testnfse::TCasoDialeto;
using testnfse::TConsultaDialeto;

const TCasoDialeto kWebISS{
    .Pasta = "webiss",
    .Provedor = "WebISS",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderWebISS202",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
};

const TCasoDialeto kGinfes{
    .Pasta = "ginfes",
    .Provedor = "Ginfes",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderGinfes",
    .SecaoExtra = "ProNameSpace=http://ns.teste/ginfes/producao\nHomNameSpace=http://ns.teste/ginfes/homologacao\n",
    .Assinado = true,
    .Consulta = TConsultaDialeto::Periodo,
};

// The fixture's reply (its answer escaped as the text of "outputXML") with
// the answer as markup instead.
std::string RespostaEmMarcacao(const std::string& arquivo) {
  const std::string r = testnfse::Fixture("webiss/" + arquivo);
  const std::string abre = "<outputXML>", fecha = "</outputXML>";
  const std::size_t i = r.find(abre), f = r.rfind(fecha);
  if (i == std::string::npos || f == std::string::npos) throw std::runtime_error("sem outputXML: " + arquivo);
  const std::size_t inicio = i + abre.size();
  std::string resposta = testnfse::Desescapado(r.substr(inicio, f - inicio));
  if (resposta.rfind("<?", 0) == 0) resposta.erase(0, resposta.find("?>") + 2);
  return r.substr(0, inicio) + resposta + r.substr(f);
}

struct TCaso {
  const char* nome;
  // Runs the consult; the number of notes it read.
  std::function<int()> consulta;
};

int ConsultaDoDialeto(const TCasoDialeto& caso, const std::function<void(testnfse::AmbienteDialeto&)>& responder) {
  testnfse::AmbienteDialeto a(caso);
  responder(a);
  a.Consultar();
  return a.nfse.NotasFiscais().Count();
}

}  // namespace

TEST(OfertasDaLeitura, CadaNotaLidaTomaASuaParteDaResposta) {
  const TCaso casos[] = {
      {"ABRASF 2, resposta em marcação",
       [] {
         return ConsultaDoDialeto(kWebISS,
                                  [](auto& a) { a.ResponderTexto(RespostaEmMarcacao("resposta-servico-tomado.xml")); });
       }},
      {"ABRASF 2, resposta escapada",
       [] {
         return ConsultaDoDialeto(kWebISS, [](auto& a) { a.Responder("resposta-servico-tomado.xml"); });
       }},
      {"ABRASF 1", [] { return ConsultaDoDialeto(kGinfes, [](auto& a) { a.Responder("resposta-periodo.xml"); }); }},
      {"São Paulo",
       [] {
         testnfse::AmbienteProvedores a{testnfse::kIbgeSaoPaulo};
         const std::string ns = testnfse::Ns(nfse::kNameSpaceSaoPaulo);
         a.servico.Responder(testnfse::kPathSaoPaulo, ns + "/ws/consultaNFeRecebidas",
                             fakes::FakeNFSe::Soap11(
                                 "<ConsultaNFeRecebidasResponse xmlns=\"" + ns + "\"><RetornoXML>" +
                                 nfse::EscaparTextoXml(testnfse::Fixture("saopaulo/retorno-pagina2.xml")) +
                                 "</RetornoXML></ConsultaNFeRecebidasResponse>"));
         a.nfse.ConsultarNFSeServicoTomadoPorTomador("11.222.333/0001-81", "", 1, platform::EncodeDate(2024, 3, 1),
                                                     platform::EncodeDate(2024, 3, 31));
         return a.nfse.NotasFiscais().Count();
       }},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    const dfe::TContagemDocumentoLido antes = dfe::ContagemDocumentoLido();
    const int notas = c.consulta();
    const dfe::TContagemDocumentoLido depois = dfe::ContagemDocumentoLido();
    const auto oferecidos = depois.Oferecidos - antes.Oferecidos, tomados = depois.Tomados - antes.Tomados;
    ASSERT_GT(notas, 0);
    // The answer and each note.
    EXPECT_GT(tomados, static_cast<std::uint64_t>(notas)) << "a resposta ou as notas foram lidas do texto outra vez";
    EXPECT_EQ(tomados, oferecidos) << "partes oferecidas não foram tomadas pela leitura do seu texto";
  }
}

}  // namespace providers_OfertasDaLeitura_test
