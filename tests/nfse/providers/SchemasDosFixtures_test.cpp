// The dialect harness's fixtures against the schemas the providers publish
// and the program ships (resources/data/Schemas/NFSe/<provider>/<version>/):
// every request a consult sends (envio-*.xml) and every reply of the
// service (resposta-*.xml) holds a message the provider's schema takes.
// A fixture written from element names the schema refuses shows where a
// reader would follow one form and the service write another; the few that
// are kept so on purpose name their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/SchemasXml.h"

namespace schemas_dos_fixtures {

namespace fs = std::filesystem;

fs::path PastaSchemas() { return fs::path(TRELVANO_SOURCE_DIR) / "resources" / "data" / "Schemas" / "NFSe"; }

// A fixture folder and the schemas of its provider.
struct TConjunto {
  std::string Pasta;                 // below tests/fixtures/nfse/
  std::vector<std::string> Schemas;  // below Schemas/NFSe/ ("Tinus/1.00/nfsetinus.xsd")
  // The schemas of the service's replies where the provider publishes
  // them apart from those of its requests (one file per message): the
  // program ships only what it validates before sending, so these come
  // from the tests' copies (below tests/fixtures/nfse/schemas-provedores/).
  std::vector<std::string> Respostas;
  // An element whose content is a message of the schema under another name
  // (the result element of a SOAP operation that holds the answer, a root
  // the dialect renames after the validation), and the message's name.
  std::vector<std::pair<std::string, std::string>> Renomear;
  // Fixtures the schema refuses, kept so on purpose: the file and why.
  std::map<std::string, std::string> Recusados;
};
void PrintTo(const TConjunto& c, std::ostream* os) { *os << c.Pasta; }

// The signature of a request is compared as "<Signature/>"; for the schema
// it stands for a signature of the XML Signature layout.
std::string ComAssinaturaDeExemplo(std::string texto) {
  const std::string assinatura =
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"\"><Transforms>"
      "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
      "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
      "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>AAAA</DigestValue>"
      "</Reference></SignedInfo><SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data>"
      "<X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>";
  texto = platform::ReplaceAll(texto, "<Signature/>", assinatura);
  return platform::ReplaceAll(texto, "&lt;Signature/&gt;",
                              platform::ReplaceAll(platform::ReplaceAll(assinatura, "<", "&lt;"), ">", "&gt;"));
}

const std::vector<TConjunto>& Conjuntos() {
  // The empty list that the harness's resposta-vazia.xml holds (the reader
  // ends it in X203 alone); a schema that wants a note in every list sees
  // the service say so in a message (resposta-sem-notas.xml).
  const std::string listaVazia = "lista vazia, que o schema não admite (a lista tem ao menos uma nota)";
  // A message without text, which the ABRASF 1 reader leaves out.
  const std::string semTexto = "mensagem sem texto, que o schema não admite e o leitor ignora";
  // The cancellation's answer of the ABRASF 1 operations runner
  // (OperacoesABRASFv1): its "InfConfirmacaoCancelamento" gives the success
  // and the time the reply step reads; the published 1.00 schemas confirm
  // with "DataHoraCancelamento" (which the step reads too) and a signature.
  const std::string confirmacaoAbrasf1 =
      "confirmação com InfConfirmacaoCancelamento (sucesso e hora que a leitura também lê), que o schema publicado "
      "não tem";
  // FISSLex's service: the consults go as the content of the message, its
  // ABRASF root taken off, in the parameter of the service's operation,
  // and every answer but those of the batch and the cancellation comes in
  // the elements of the service's contract (namespace "FISS-LEX").
  const std::string contratoFissLex = "conteúdo da mensagem nos elementos do contrato do serviço (FISS-LEX)";
  // ISSCuritiba's service answers in the result element of its operation
  // ("...Result", in the service's namespace), not in the schema's answer.
  const std::string semSchemaDaResposta = "o schema publicado da resposta não compila";
  const std::string resultadoCuritiba = "resposta no elemento de resultado da operação, no namespace do serviço";
  static const std::vector<TConjunto> conjuntos{
      {.Pasta = "elotech",
       .Schemas = {"EloTech/2.03/nfse_v2_03.xsd"},
       .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "modernizacaopublica",
       .Schemas = {"ModernizacaoPublica/2.02/nfse_v202.xsd"},
       .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "tinus",
       .Schemas = {"Tinus/1.00/nfsetinus.xsd"},
       .Renomear = {{"ConsultarNfseResult", "ConsultarNfseResposta"}, {"Arg", "ConsultarNfseEnvio"}},
       .Recusados = {{"envio-periodo-102.xml", "a versão 1.02 manda a mensagem no namespace ABRASF 2, para a qual "
                                               "não há schema publicado"}}},
      // The 2.03 service names the answer of every consult
      // "ConsultarNfseResposta", which its schema does not declare; the
      // content is the schema's answer of the consult of services taken.
      {.Pasta = "smarapd",
       .Schemas = {"SmarAPD/2.03/nfse.xsd"},
       .Renomear = {{"ConsultarNfseResposta", "ConsultarNfseServicoTomadoResposta"}},
       .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "smarapd204", .Schemas = {"SmarAPD/2.04/nfse.xsd"}, .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "fiorilli", .Schemas = {"Fiorilli/2.01/nfse.xsd"}, .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "rlz203", .Schemas = {"RLZ/2.03/nfse.xsd"}, .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "tiplan", .Schemas = {"Tiplan/2.03/nfse.xsd"}, .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "govdigital",
       .Schemas = {"GovDigital/2.01/nfse.xsd"},
       .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "asten", .Schemas = {"Asten/2.02/nfse.xsd"}, .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "ereceita",
       .Schemas = {"eReceita/2.02/nfse.xsd"},
       .Recusados = {{"resposta-vazia.xml", listaVazia},
                     {"envio-periodo.xml", "a consulta por período vai como a de faixa, sem números, que o schema "
                                           "não admite (o provedor não oferece a de serviços prestados)"}}},
      {.Pasta = "sispmjp", .Schemas = {"SisPMJP/2.02/nfse.xsd"}, .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      {.Pasta = "isssalvador", .Schemas = {"ISSSalvador/1.00/nfse.xsd"}, .Recusados = {{"resposta-erro.xml", semTexto}}},
      {.Pasta = "lexsom", .Schemas = {"Lexsom/1.00/nfse.xsd"}, .Recusados = {{"resposta-erro.xml", semTexto}}},
      {.Pasta = "metropolisweb",
       .Schemas = {"MetropolisWeb/1.00/nfse.xsd"},
       .Recusados = {{"resposta-erro.xml", semTexto}}},
      {.Pasta = "betha", .Schemas = {"Betha/2.02/nfse_v202.xsd"}, .Recusados = {{"resposta-vazia.xml", listaVazia}}},
      // The answers' schemas Betha publishes for 1.00 do not compile (they
      // use types its TiposNFe_v01.xsd does not define).
      {.Pasta = "betha100",
       .Schemas = {"Betha/1.00/servico_consultar_nfse_envio_v01.xsd"},
       .Recusados = {{"resposta-erro.xml", semSchemaDaResposta},
                     {"resposta-periodo.xml", semSchemaDaResposta},
                     {"resposta-vazia.xml", semSchemaDaResposta}}},
      {.Pasta = "fisslex",
       .Schemas = {"FISSLex/1.00/nfse.xsd"},
       .Recusados = {{"envio-lote.xml", contratoFissLex},
                     {"envio-periodo.xml", contratoFissLex},
                     {"envio-rps.xml", contratoFissLex},
                     {"envio-situacao.xml", contratoFissLex},
                     {"resposta-cancelamento.xml", confirmacaoAbrasf1},
                     {"resposta-erro.xml", contratoFissLex},
                     {"resposta-lote.xml", contratoFissLex},
                     {"resposta-periodo.xml", contratoFissLex},
                     {"resposta-rps.xml", contratoFissLex},
                     {"resposta-situacao.xml", contratoFissLex},
                     {"resposta-vazia.xml", contratoFissLex}}},
      {.Pasta = "isscuritiba",
       .Schemas = {"ISSCuritiba/1.00/nfse.xsd"},
       .Recusados = {{"resposta-cancelamento.xml", resultadoCuritiba},
                     {"resposta-emissao.xml", resultadoCuritiba},
                     {"resposta-erro.xml", resultadoCuritiba},
                     {"resposta-lote.xml", resultadoCuritiba},
                     {"resposta-periodo.xml", resultadoCuritiba},
                     {"resposta-rps.xml", resultadoCuritiba},
                     {"resposta-situacao.xml", resultadoCuritiba},
                     {"resposta-vazia.xml", resultadoCuritiba}}},
      {.Pasta = "issnatal",
       .Schemas = {"ISSNatal/1.00/nfse.xsd"},
       .Recusados = {{"resposta-cancelamento.xml", confirmacaoAbrasf1}, {"resposta-erro.xml", semTexto}}},
      {.Pasta = "pronim100",
       .Schemas = {"Pronim/1.00/nfse.xsd"},
       .Recusados = {{"envio-periodo.xml", "a consulta vai sem o namespace ABRASF, que o provedor retira depois de "
                                           "validá-la no schema"},
                     {"resposta-erro.xml", semTexto}}},
      {.Pasta = "simpliss100",
       .Schemas = {"SimplISS/1.00/nfse_3.xsd"},
       .Recusados = {{"envio-periodo.xml", "a raiz da consulta vai no prefixo do serviço (sis:), que o provedor "
                                           "põe depois de validá-la no schema"},
                     {"resposta-erro.xml", semTexto},
                     {"resposta-vazia.xml", listaVazia}}},
      // The municipal messages (nfse.xsd) carry the ABRASF 1.00 ones of the
      // types file it imports, which the service uses for its consults.
      {.Pasta = "tiplan100",
       .Schemas = {"Tiplan/1.00/nfse.xsd", "Tiplan/1.00/tipos_nfse_v01.xsd"},
       .Recusados = {{"resposta-erro.xml", semTexto}}},
      {.Pasta = "webiss100",
       .Schemas = {"WebISS/1.00/servico_consultar_nfse_envio.xsd"},
       .Respostas = {"WEBISS/servico_consultar_nfse_resposta.xsd"},
       .Recusados = {{"resposta-erro.xml", semTexto}}},
      {.Pasta = "sh3", .Schemas = {"SH3/2.00/nfse.xsd"}, .Recusados = {{"resposta-vazia.xml", listaVazia}}},
  };
  return conjuntos;
}

class SchemasDosFixtures : public ::testing::TestWithParam<TConjunto> {};

TEST_P(SchemasDosFixtures, PedidosERespostasNoSchemaDoProvedor) {
  const TConjunto& c = GetParam();
  std::vector<std::string> schemas;
  for (const std::string& s : c.Schemas) schemas.push_back((PastaSchemas() / s).string());
  for (const std::string& s : c.Respostas) schemas.push_back(testsupport::Fixture("nfse/schemas-provedores/" + s));
  const fs::path pasta = testsupport::Fixture("nfse/" + c.Pasta);
  std::set<std::string> arquivos;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().extension() == ".xml") arquivos.insert(e.path().filename().string());
  ASSERT_FALSE(arquivos.empty());
  for (const auto& [arquivo, motivo] : c.Recusados) EXPECT_TRUE(arquivos.count(arquivo)) << "não existe: " << arquivo;
  for (const std::string& arquivo : arquivos) {
    SCOPED_TRACE(arquivo);
    const auto mensagens = testsupport::MensagensNosSchemas(
        ComAssinaturaDeExemplo(testsupport::ReadFileBytes(pasta / arquivo)), schemas, c.Renomear);
    std::string erros = mensagens.empty() ? "nenhuma mensagem do schema" : "";
    for (const auto& m : mensagens)
      if (!m.Erros.empty()) erros += m.Elemento + ": " + m.Erros + "\n";
    if (c.Recusados.count(arquivo))
      EXPECT_FALSE(erros.empty()) << "o schema aceita o que a linha diz recusado";
    else
      EXPECT_EQ(erros, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Provedores, SchemasDosFixtures, ::testing::ValuesIn(Conjuntos()),
                         [](const ::testing::TestParamInfo<TConjunto>& i) {
                           std::string nome = i.param.Pasta;
                           std::erase_if(nome, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                           return nome;
                         });

// Providers whose schema the program ships and whose tests keep no folder
// of fixtures of their own, and why.
const std::map<std::string, std::string> kSemPastaDeFixtures{
    {"BHISS", "seus testes usam os fixtures comuns do ABRASF 1 (tests/fixtures/nfse/abrasf1)"},
    {"ISSDSF", "seus pedidos e respostas estão no próprio teste (ISSDSF_test.cpp); a pasta dsf guarda as do DSF "
               "ABRASF e a nota do leitor"},
};

// Every provider whose schema the program ships has its fixtures in the
// table above.
TEST(SchemasDosFixturesTabela, CadaSchemaDeProvedorTemSeusFixtures) {
  std::set<std::string> naTabela;
  for (const auto& [provedor, motivo] : kSemPastaDeFixtures) naTabela.insert(provedor);
  for (const TConjunto& c : Conjuntos())
    for (const std::string& s : c.Schemas) naTabela.insert(s.substr(0, s.find('/')));
  for (const auto& e : fs::directory_iterator(PastaSchemas())) {
    const std::string provedor = e.path().filename().string();
    if (provedor == "PadraoNacional") continue;  // the national layout: tests/nfse/nacional
    EXPECT_TRUE(naTabela.count(provedor)) << "sem linha: " << provedor;
  }
}

}  // namespace schemas_dos_fixtures
