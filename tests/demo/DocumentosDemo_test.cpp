// The documents the demonstration services deliver to each demo company:
// every one valid against its official schema and, where the layout signs
// it, signed by its issuer; the NF-e and CT-e complete (the company as the
// note's recipient and as the CT-e's recipient and taker, items, totals)
// with an access key made of their own fields; a note asked by key is the
// note of that key, or none.
#include "demo/DocumentosDemo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/core/TextoFiscal.h"
#include "platform/DateTime.h"
#include "support/SchemaOficial.h"
#include "support/Xmlsec1.h"

namespace demo_DocumentosDemo_test {
namespace {

using testsupport::ErrosDeSchema;
using testsupport::SchemaOficial;

// The text of the first element `tag` at or after position `de`.
std::string Entre(const std::string& xml, const std::string& tag, std::size_t de = 0) {
  const auto a = xml.find("<" + tag + ">", de);
  if (a == std::string::npos) return {};
  const auto inicio = a + tag.size() + 2;
  return xml.substr(inicio, xml.find("</" + tag + ">", inicio) - inicio);
}

std::size_t Conta(const std::string& texto, const std::string& parte) {
  std::size_t n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

double Valor(const std::string& texto) { return texto.empty() ? -1 : std::stod(texto); }

// Every field the key is made of agrees with the document: state, year and
// month of issue, issuer, model, series, number, emission kind, numeric code
// and check digit.
void ConfereChave(const std::string& xml, bool nfe) {
  const std::string chave = Entre(xml, nfe ? "chNFe" : "chCTe");
  ASSERT_EQ(chave.size(), 44u) << xml;
  EXPECT_NE(xml.find(std::string("Id=\"") + (nfe ? "NFe" : "CTe") + chave + "\""), std::string::npos);
  const std::string dhEmi = Entre(xml, "dhEmi");
  EXPECT_EQ(chave.substr(0, 2), Entre(xml, "cUF"));
  EXPECT_EQ(chave.substr(2, 4), dhEmi.substr(2, 2) + dhEmi.substr(5, 2));
  EXPECT_EQ(chave.substr(6, 14), Entre(xml, "CNPJ", xml.find("<emit>")));
  EXPECT_EQ(chave.substr(20, 2), Entre(xml, "mod"));
  EXPECT_EQ(std::stoi(chave.substr(22, 3)), std::stoi(Entre(xml, "serie")));
  EXPECT_EQ(std::stoi(chave.substr(25, 9)), std::stoi(Entre(xml, nfe ? "nNF" : "nCT")));
  EXPECT_EQ(chave.substr(34, 1), Entre(xml, "tpEmis"));
  EXPECT_EQ(chave.substr(35, 8), Entre(xml, nfe ? "cNF" : "cCT"));
  EXPECT_EQ(chave.substr(43), Entre(xml, "cDV"));
  EXPECT_EQ(std::to_string(dfe::util::Modulo11(chave.substr(0, 43))), chave.substr(43));
}

// A complete note to the company: its recipient, items whose values add up
// to the totals, carrier, invoices and payment.
void ConfereNota(const std::string& xml, const demo::TEmpresaDemo& empresa) {
  EXPECT_EQ(ErrosDeSchema(xml, SchemaOficial("NFe", "procNFe_v4.00.xsd")), "");
  ConfereChave(xml, true);
  const auto dest = xml.find("<dest>");
  ASSERT_NE(dest, std::string::npos);
  EXPECT_EQ(Entre(xml, "CNPJ", dest), empresa.CNPJ);
  EXPECT_EQ(Entre(xml, "xNome", dest), empresa.Nome);
  EXPECT_EQ(Entre(xml, "cMun", dest), empresa.Endereco.codigoMunicipio);
  EXPECT_EQ(Entre(xml, "IE", dest), empresa.IE);
  EXPECT_GE(Conta(xml, "<det nItem="), 2u);
  double soma = 0;
  for (auto p = xml.find("<prod>"); p != std::string::npos; p = xml.find("<prod>", p + 1))
    soma += Valor(Entre(xml, "vProd", p));
  const auto total = xml.find("<ICMSTot>");
  EXPECT_NEAR(Valor(Entre(xml, "vProd", total)), soma, 0.005);
  EXPECT_NEAR(Valor(Entre(xml, "vNF", total)), soma + Valor(Entre(xml, "vIPI", total)), 0.005);
  for (const char* grupo : {"<transporta>", "<cobr>", "<dup>", "<pag>", "<infAdic>", "<protNFe"})
    EXPECT_NE(xml.find(grupo), std::string::npos) << grupo;
  // The operation's CFOP follows the two states.
  const bool interna = Entre(xml, "UF", xml.find("<enderEmit>")) == empresa.Endereco.uf;
  EXPECT_EQ(Entre(xml, "CFOP"), interna ? "5102" : "6102");
  EXPECT_EQ(Entre(xml, "idDest"), interna ? "1" : "2");
}

void ConfereAssinatura(const std::string& xml, const fakes::TestPki& pki, const char* elemento) {
  ASSERT_TRUE(testsupport::Xmlsec1Disponivel()) << testsupport::kXmlsec1Ausente;
  const auto r = testsupport::VerificarComXmlsec1(xml, pki.CaPem(), {elemento});
  EXPECT_EQ(r.veredicto, testsupport::VeredictoXmlsec1::Valida) << r.saida;
}

class DocumentosDemo : public ::testing::Test {
 protected:
  fakes::TestPki pki{"AC DEMONSTRACAO TRELVANO"};
  demo::TDocumentosDemo documentos{pki};
  const platform::TDateTime agora = platform::Now();
};

TEST_F(DocumentosDemo, EachCompanysNotesCTeSummaryAndEventsAreCompleteValidAndSigned) {
  for (const auto& empresa : demo::EmpresasDemo()) {
    SCOPED_TRACE(empresa.Nome);
    const auto alimentos = documentos.NFe(demo::FornecedorAlimentos(), empresa, agora - 2, 1001, 20251001);
    const auto metais = documentos.NFe(demo::FornecedorMetais(), empresa, agora - 1, 1002, 20251002);
    for (const auto* nota : {&alimentos, &metais}) {
      ConfereNota(nota->Xml, empresa);
      ConfereAssinatura(nota->Xml, pki, "infNFe");
    }

    const auto cte = documentos.CTe(demo::Transportadora(), demo::FornecedorAlimentos(), alimentos, empresa,
                                    agora - 1, 1003, 20251003);
    EXPECT_EQ(ErrosDeSchema(cte.Xml, SchemaOficial("CTe", "procCTe_v4.00.xsd")), "");
    ConfereChave(cte.Xml, false);
    ConfereAssinatura(cte.Xml, pki, "infCte");
    EXPECT_EQ(Entre(cte.Xml, "CNPJ", cte.Xml.find("<dest>")), empresa.CNPJ);
    EXPECT_EQ(Entre(cte.Xml, "toma", cte.Xml.find("<toma3>")), "3");  // the recipient takes the service
    EXPECT_EQ(Entre(cte.Xml, "chave", cte.Xml.find("<infDoc>")), alimentos.Chave);
    EXPECT_EQ(Entre(cte.Xml, "vCarga"), Entre(alimentos.Xml, "vNF"));

    const std::string resumo = demo::TDocumentosDemo::ResumoNFe(demo::FornecedorMetais(), metais);
    EXPECT_EQ(ErrosDeSchema(resumo, SchemaOficial("NFe", "resNFe_v1.01.xsd")), "");
    for (const char* campo : {"chNFe", "vNF", "nProt", "digVal", "dhEmi", "dhRecbto", "IE"})
      EXPECT_EQ(Entre(resumo, campo), Entre(metais.Xml, campo)) << campo;

    const std::string carta = documentos.CartaCorrecao(demo::FornecedorAlimentos(), alimentos, empresa, agora, 1);
    EXPECT_EQ(ErrosDeSchema(carta, SchemaOficial("NFe", "procEventoNFe_v1.00.xsd")), "");
    EXPECT_EQ(ErrosDeSchema(carta, SchemaOficial("NFe", "procCCeNFe_v1.00.xsd")), "");
    ConfereAssinatura(carta, pki, "infEvento");
    EXPECT_EQ(Entre(carta, "CNPJDest"), empresa.CNPJ);
    const std::string resumoCarta =
        demo::TDocumentosDemo::ResumoCartaCorrecao(demo::FornecedorMetais(), metais, agora, 1);
    EXPECT_EQ(ErrosDeSchema(resumoCarta, SchemaOficial("NFe", "resEvento_v1.01.xsd")), "");
    EXPECT_EQ(Entre(resumoCarta, "chNFe"), metais.Chave);
  }
}

// A note asked by key is built from the key's fields for the company asking
// (the demo's own issuer when the key names it, else a supplier of the
// key's state); a key that names no NF-e of the demo's states, or whose
// check digit does not add up, has none.
TEST_F(DocumentosDemo, ANoteAskedByKeyIsTheNoteOfThatKey) {
  const auto& empresa = demo::EmpresasDemo().back();
  const std::time_t ontem = platform::DateTimeToUnix(platform::LocalToUTC(agora - 1));
  auto chave = [&](const char* uf, const char* cnpj, int modelo, int numero, int tipoEmissao) {
    return central::demo::ChaveAcesso(uf, ontem, cnpj, modelo, 1, numero, 12345670 + numero, tipoEmissao);
  };
  std::string digitoErrado = chave("ES", "33000167000101", 55, 9003, 1);
  digitoErrado.back() = digitoErrado.back() == '9' ? '0' : static_cast<char>(digitoErrado.back() + 1);
  const struct {
    std::string chave;
    const char* emitente;  // empty: no note
  } casos[] = {
      {chave("ES", "61585865000151", 55, 9001, 1), "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA"},
      {chave("ES", "60746948000112", 55, 9002, 1), "METALURGICA VALE DO PARAIBA S/A"},  // a demo issuer of another state
      {chave("ES", "33000167000101", 55, 9003, 1), "FORNECEDOR DEMONSTRACAO LTDA"},
      {chave("SP", "60746948000112", 55, 9004, 6), "METALURGICA VALE DO PARAIBA S/A"},
      {digitoErrado, ""},
      {chave("ES", "61585865000151", 57, 9005, 1), ""},
      {chave("PR", "61585865000151", 55, 9006, 1), ""},
      {"3225", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    const auto nota = documentos.NFePorChave(c.chave, empresa, agora);
    if (!*c.emitente) {
      EXPECT_TRUE(nota.Xml.empty()) << nota.Xml;
      continue;
    }
    EXPECT_EQ(nota.Chave, c.chave);
    ConfereNota(nota.Xml, empresa);
    EXPECT_EQ(Entre(nota.Xml, "xNome", nota.Xml.find("<emit>")), c.emitente);
    ConfereAssinatura(nota.Xml, pki, "infNFe");
  }
}

}  // namespace
}  // namespace demo_DocumentosDemo_test
