// The public NFS-e schemas that travel with the program, as the program uses
// them: written to the application folder at start-up, looked for by the
// provider in "Schemas/NFSe/<provider>/<version>/" (the download window's
// schema folder), and applied to the services-taken consult. A provider
// whose schema is public sends a valid message without alert and is stopped
// by "X800" when the schema refuses the message; a provider whose own schema
// does not travel sends both, with an alert that names the missing file.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "dfe/core/SchemasOficiais.h"
#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

struct TCasoSchema {
  const char* Provedor;
  const char* Versao;
  const char* Params;
  bool Publico;  // the program ships the schema of its messages
  const char* Schema = "nfse.xsd";
};
void PrintTo(const TCasoSchema& c, std::ostream* os) { *os << c.Provedor << " " << c.Versao << " " << c.Params; }

class SchemasPublicos : public ::testing::TestWithParam<TCasoSchema> {};

TEST_P(SchemasPublicos, ConsultaValidadaPeloSchemaGravadoNaPartida) {
  const TCasoSchema& c = GetParam();
  nfse::RegistrarProvedoresNFSe();
  testnfse::AmbienteNFSe a({.requireClientCertificate = false});
  ASSERT_TRUE(dfe::InstalarSchemasOficiais(a.home.path()).empty());
  testnfse::GravarTabelaMunicipios(a.home.path(), std::string("[9999101]\nNome=Cidade Teste\nUF=SP\nProvedor=") +
                                                      c.Provedor + "\nVersao=" + c.Versao + "\nParams=" + c.Params +
                                                      "\nProRecepcionar=" + a.servico.Url("/ws") + "\n");
  a.servico.Responder("/ws", "", testnfse::RespostaFixture("nfse/smarapd/resposta-vazia.xml"));
  TVORuNFSe nfse;
  a.Configurar(nfse);
  // EloTech's schema wants a web-service password of 6 to 30 characters.
  nfse.Configuracoes().Geral().Emitente.WSSenha = "senha-1";
  const std::string pasta = (a.home.path() / "Schemas" / "NFSe").string() + "/";
  nfse.Configuracoes().Arquivos().SetPathSchemas(pasta);
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  ASSERT_TRUE(nfse.Provider());
  const std::string schema = pasta + c.Provedor + "/" + c.Versao + "/" + c.Schema;
  const auto& r = nfse.WebService().ConsultaNFSe;
  const auto inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);

  nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim, 1);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  if (c.Publico) {
    EXPECT_EQ(r.Alertas.Count(), 0) << r.Alertas.Items(0).Descricao;
  } else {
    ASSERT_EQ(r.Alertas.Count(), 1);
    EXPECT_EQ(r.Alertas.Items(0).Codigo, "X802");
    EXPECT_EQ(r.Alertas.Items(0).Descricao, "Mensagem enviada sem validação: schema não encontrado: " + schema);
  }
  for (int i = 0; i < r.Erros.Count(); ++i) EXPECT_NE(r.Erros.Items(i).Codigo, "X800") << r.Erros.Items(i).Descricao;

  // Page 0 is below the layout's minimum.
  nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim, 0);
  if (c.Publico) {
    EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, "X800");
    EXPECT_NE(r.Erros.Items(0).Descricao.find("Pagina"), std::string::npos) << r.Erros.Items(0).Descricao;
  } else {
    EXPECT_EQ(a.servico.Requisicoes().size(), 2u);
    ASSERT_EQ(r.Alertas.Count(), 1);
    EXPECT_EQ(r.Alertas.Items(0).Codigo, "X802");
  }
}

INSTANTIATE_TEST_SUITE_P(Provedores, SchemasPublicos,
                         ::testing::Values(TCasoSchema{"SmarAPD", "2.03", "", true},
                                           TCasoSchema{"SmarAPD", "2.04", "", true},
                                           TCasoSchema{"SmarAPD", "2.04", "SubVersao:1", true},
                                           TCasoSchema{"Tiplan", "2.03", "", true},
                                           TCasoSchema{"EloTech", "2.03", "", true, "nfse_v2_03.xsd"},
                                           TCasoSchema{"ModernizacaoPublica", "2.02", "", true, "nfse_v202.xsd"},
                                           TCasoSchema{"Fiorilli", "2.01", "", true},
                                           TCasoSchema{"RLZ", "2.03", "", true},
                                           TCasoSchema{"GovDigital", "2.01", "", true},
                                           TCasoSchema{"Asten", "2.02", "", true},
                                           TCasoSchema{"SisPMJP", "2.02", "", true},
                                           TCasoSchema{"WebISS", "2.02", "", false},
                                           // The published 2.04 schema is ABRASF's, which refuses the
                                           // service's consult inside "Pedido": not shipped.
                                           TCasoSchema{"ISSNet", "2.04", "", false}),
                         [](const ::testing::TestParamInfo<TCasoSchema>& i) {
                           std::string nome = std::string(i.param.Provedor) + i.param.Versao + i.param.Params;
                           std::erase_if(nome, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                           return nome;
                         });

}  // namespace
}  // namespace nfse
