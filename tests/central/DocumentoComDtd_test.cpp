// A document that declares a document type (a DTD, entities), or whose
// element carries 100 000 attributes, reaches the stand-in as the download
// window queues it, through a PUT of the processing table: the integration
// refuses it as unreadable, with the reason recorded, at once and without
// reading its entities out or comparing its attributes; the other rows go
// in, and no write of another client waits while a queued row is read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "ServiceOnDemo.h"
#include "central/QueueIntegrator.h"
#include "central/report/XmlTree.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "support/DocumentosRecebidos.h"
#include "support/PicoDeMemoria.h"

namespace documento_com_dtd_test {

using nlohmann::json;

const char* const kEmpresa = "11444777000161";

std::string Chave(int numero) {
  const std::string n = std::to_string(numero);
  return "32250561585865000151550010" + std::string(8 - n.size(), '0') + n + "1" + "12345678" + "0";
}

// The NF-e of a key whose additional information is a 40 KB entity used
// 10 000 times: an 80 KB file that reads out as 400 MB.
std::string NFeComEntidades(const std::string& chave) {
  std::string usos;
  for (int i = 0; i < 10000; ++i) usos += "&e;";
  const std::string nfe = testsupport::NFeProcComItens(chave, kEmpresa, "2025-05-03T08:15:00-03:00");
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE nfeProc [<!ENTITY e \"" + std::string(40000, 'a') +
         "\">]>" + platform::ReplaceAll(nfe, "Pedido PC-77.", usos);
}

class DocumentoComDtd : public testcentral::ServiceOnDemo {
 protected:
  void Queue(int id, const std::string& chave, const std::string& xml) {
    const auto r = QueueNFe(id, chave, xml);
    ASSERT_TRUE(Success(r)) << r.body;
  }
  central::QueueIntegrator integrador{db_};
};

TEST_F(DocumentoComDtd, QueuedNFeIsRefusedWithItsReasonAndTheOthersGoIn) {
  const std::string ruim = Chave(4801), simples = Chave(4802), boa = Chave(4803);
  Queue(20801, ruim, NFeComEntidades(ruim));
  Queue(20802, simples,
        "<!DOCTYPE nfeProc>" + testsupport::NFeProcComItens(simples, kEmpresa, "2025-05-03T08:15:00-03:00"));
  Queue(20803, boa, testsupport::NFeProcComItens(boa, kEmpresa, "2025-05-03T08:15:00-03:00"));

  const auto s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 1);
  EXPECT_EQ(s.refused, 2);
  for (int id : {20801, 20802}) {
    SCOPED_TRACE(id);
    const auto f =
        Read("SELECT * FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFE_PROCESSAMENTO' AND INTF_ID = " + std::to_string(id));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]["INTF_SITUACAO"], "E");
    EXPECT_EQ(f[0]["INTF_ERRO"], "o XML da NF-e declara DTD ou entidades (<!DOCTYPE>), que não são aceitas");
  }
  EXPECT_EQ(Read("SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 2 AND NFE_CHAVE = '" + ruim + "'").size(), 0u);
  EXPECT_EQ(Read("SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 2 AND NFE_CHAVE = '" + boa + "'").size(), 1u);
}

TEST_F(DocumentoComDtd, QueuedNFeWithAHundredThousandAttributesIsRefusedAtOnce) {
  const std::string ruim = Chave(4805), boa = Chave(4806);
  std::string atributos;
  for (int i = 0; i < 100000; ++i) atributos += " a" + std::to_string(i) + "=\"1\"";
  const std::string hostil = platform::ReplaceAll(
      testsupport::NFeProcComItens(ruim, kEmpresa, "2025-05-03T08:15:00-03:00"), "<infNFe ", "<infNFe" + atributos + " ");
  ASSERT_GT(hostil.size(), 1000000u);
  Queue(20805, ruim, hostil);
  Queue(20806, boa, testsupport::NFeProcComItens(boa, kEmpresa, "2025-05-03T08:15:00-03:00"));

  const auto inicio = std::chrono::steady_clock::now();
  const auto s = integrador.RunPass();
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  EXPECT_EQ(s.integrated, 1);
  EXPECT_EQ(s.refused, 1);
  const auto f = Read("SELECT * FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFE_PROCESSAMENTO' AND INTF_ID = 20805");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0]["INTF_SITUACAO"], "E");
  EXPECT_EQ(f[0]["INTF_ERRO"], "o XML da NF-e tem um elemento com mais de 256 atributos (o máximo aceito)");
  EXPECT_EQ(Read("SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 2 AND NFE_CHAVE = '" + boa + "'").size(), 1u);
}

// The integration reads a queued row, and parses its XML, before it takes
// the write lock: a write of another client that comes while the row is
// read goes through at once (within the row's transaction it would wait).
TEST_F(DocumentoComDtd, AQueuedRowIsReadAndParsedBeforeItsWriteTransaction) {
  const std::string chave = Chave(4807);
  Queue(20807, chave, testsupport::NFeProcComItens(chave, kEmpresa, "2025-05-03T08:15:00-03:00"));
  std::atomic<int> leituras{0};
  std::atomic<bool> escreveu{false};
  db_.SetStatementObserver([&](const std::string& sql) {
    if (sql.find("FROM NFE_PROCESSAMENTO WHERE NFPROC_ID = ?1") == std::string::npos || leituras++ > 0) return;
    central::CentralDatabase::QueryLimit limite(std::chrono::seconds(2));
    try {
      db_.Insert("CATEGORIA", {{"CAT_ID", 9807}, {"CAT_FK_EMPRESA", 2}, {"CAT_DESCRICAO", "Durante a leitura"}});
      escreveu = true;
    } catch (const central::CentralError&) {
    }
  });
  const auto s = integrador.RunPass();
  db_.SetStatementObserver(nullptr);
  EXPECT_EQ(s.integrated, 1);
  EXPECT_GE(leituras.load(), 1);
  EXPECT_TRUE(escreveu);
  EXPECT_EQ(Read("SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 2 AND NFE_CHAVE = '" + chave + "'").size(), 1u);
}

// The stand-in's reader of stored documents (the integration's and the
// renderers') stops at the declaration: reading the 80 KB file costs about
// its own size.
TEST(DocumentoComDtdArvore, ReadingStopsAtTheDeclaration) {
  const std::string xml = NFeComEntidades(Chave(4804));
  const auto medida = testsupport::MedirPicoDeMemoria([&] {
    central::report::XmlTree arvore(xml);
    return arvore.Root().Text("NFe/infNFe/infAdic/infCpl");
  });
  EXPECT_EQ(medida.resultado,
            "exceção: o XML armazenado do documento declara DTD ou entidades (<!DOCTYPE>), que não são aceitas");
  EXPECT_LT(medida.crescimentoKB, 8 * 1024 + testsupport::FolgaDoSanitizadorKB());
}

}  // namespace documento_com_dtd_test
