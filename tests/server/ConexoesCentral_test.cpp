// The central client's connections: a thread keeps its connection (and TLS
// session) from one call to the next, never another thread's; a read whose
// connection broke is sent again, a write whose connection broke is not
// (the caller learns that its answer may have been lost); several reads go
// out at once. Against the real stand-in behind a relay of the test that
// counts the connections and cuts chosen exchanges.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/RestConexaoTrelvano.h"
#include "server/RestEntityTrelvano.h"
#include "support/RelayAtrasado.h"
#include "tests/server/CentralClientFixture.h"

namespace conexoes_central_test {
namespace {

using platform::TFieldType;
using platform::TMemTable;
using testsupport::RelayAtrasado;
using testsupport::TQueda;

class ConexoesCentral : public CentralClientTest {
 protected:
  void SetUp() override {
    CentralClientTest::SetUp();
    relay.WriteClientSettings(*server_, home_.path());
  }

  static bool Le() {
    TMemTable t;
    return TRestEntityTrelvano("", "", false).get(t, "SELECT UF_SIGLA FROM UF WHERE UF_ID = 35").find("SP") !=
           std::string::npos;
  }

  // Cuts the next exchange as `queda` says.
  void CortaAProxima(TQueda queda) {
    const int alvo = relay.Trocas() + 1;
    relay.Regra([alvo, queda](int troca) { return troca == alvo ? queda : TQueda::Nenhuma; });
  }

  RelayAtrasado relay{server_->port(), std::chrono::milliseconds(0)};
};

// Twenty calls of one thread go over one connection; another thread's calls
// over one of its own, also while the first thread is still working.
TEST_F(ConexoesCentral, EachThreadKeepsItsOwnConnection) {
  const auto antes = TRestConexaoTrelvano::Contagem();
  auto vinte = [] {
    int lidas = 0;
    for (int i = 0; i < 20; ++i) lidas += Le() ? 1 : 0;
    return lidas;
  };
  int a = 0, b = 0;
  std::thread ta([&] { a = vinte(); });
  std::thread tb([&] { b = vinte(); });
  ta.join();
  tb.join();
  EXPECT_EQ(a, 20);
  EXPECT_EQ(b, 20);
  EXPECT_EQ(relay.Conexoes(), 2);
  const auto depois = TRestConexaoTrelvano::Contagem();
  EXPECT_EQ(depois.Pedidos - antes.Pedidos, 40u);
  EXPECT_EQ(depois.Conexoes - antes.Conexoes, 2u);

  // This thread's first call opens its own connection.
  EXPECT_TRUE(Le());
  EXPECT_EQ(relay.Conexoes(), 3);
}

// Reads go again when their connection broke; a write is sent once, and its
// caller is told that its answer may have been lost: the server did it, or
// never saw it, and it is there once or not at all.
TEST_F(ConexoesCentral, AReadIsSentAgainAWriteIsNot) {
  struct Caso {
    const char* oQue;
    bool escrita;
    TQueda queda;
    int linhas;  // rows of the write on the server after it
  } casos[] = {
      {"leitura cortada antes do servidor", false, TQueda::AntesDoServidor, 0},
      {"leitura cortada depois do servidor", false, TQueda::DepoisDoServidor, 0},
      {"gravação cortada antes do servidor", true, TQueda::AntesDoServidor, 0},
      {"gravação cortada depois do servidor", true, TQueda::DepoisDoServidor, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oQue);
    ASSERT_TRUE(Le());  // the connection stands
    const int quedas = relay.Quedas();
    if (!c.escrita) {
      CortaAProxima(c.queda);
      EXPECT_TRUE(Le());
      EXPECT_EQ(relay.Quedas(), quedas + 1);
      continue;
    }
    TRestEntityTrelvano e("CATEGORIA", "CAT_ID", false);
    const int id = e.getID("GERA_ID_CATEGORIA");
    ASSERT_GT(id, 0);
    TMemTable t;
    Declare(t, {{"CAT_ID", TFieldType::ftInteger},
                {"CAT_FK_EMPRESA", TFieldType::ftInteger},
                {"CAT_DESCRICAO", TFieldType::ftString}});
    t.Append();
    t.FieldByName("CAT_ID").SetAsInteger(id);
    t.FieldByName("CAT_FK_EMPRESA").SetAsInteger(2);
    t.FieldByName("CAT_DESCRICAO").SetAsString("CORTADA");
    t.Post();
    CortaAProxima(c.queda);
    const std::string resposta = e.put(t);
    EXPECT_EQ(relay.Quedas(), quedas + 1);
    EXPECT_EQ(resposta.find("Sucess:"), std::string::npos) << resposta;
    ASSERT_NE(e.rest(), nullptr);
    EXPECT_TRUE(e.rest()->UltimaInterrompida()) << resposta;
    TMemTable n;
    TRestEntityTrelvano("", "", false).get(n, "SELECT COUNT(*) AS N FROM CATEGORIA WHERE CAT_ID = " + std::to_string(id));
    EXPECT_EQ(n.FieldByName("N").AsInteger(), c.linhas);
  }
  relay.Regra({});
  // A refused write is no broken connection.
  TRestEntityTrelvano e("CATEGORIA", "CAT_ID", false);
  TMemTable t;
  Declare(t, {{"CAT_NAO_EXISTE", TFieldType::ftString}});
  t.Append();
  t.FieldByName("CAT_NAO_EXISTE").SetAsString("x");
  t.Post();
  EXPECT_EQ(e.put(t).find("Sucess:"), std::string::npos);
  EXPECT_FALSE(e.rest()->UltimaInterrompida());
}

// Eight ids of a sequence asked at once: eight different values, over at most
// eight connections of this thread, kept for its next calls.
TEST_F(ConexoesCentral, SeveralIdsAtOnce) {
  TRestEntityTrelvano e("", "", false);
  const int antes = e.getID("GERA_ID_SERVICOS");
  ASSERT_GT(antes, 0);
  const auto ids = e.getIDs("gera_id_servicos", 8);
  ASSERT_EQ(ids.size(), 8u);
  const std::set<int> distintos(ids.begin(), ids.end());
  EXPECT_EQ(distintos.size(), 8u);
  EXPECT_GT(*distintos.begin(), antes);
  EXPECT_LE(relay.Conexoes(), 8);
  const int conexoes = relay.Conexoes();
  EXPECT_EQ(e.getIDs("GERA_ID_SERVICOS", 8).size(), 8u);
  EXPECT_EQ(relay.Conexoes(), conexoes) << "the connections are kept";
  EXPECT_TRUE(e.getIDs("GERA_ID_NAO_EXISTE", 3).empty());
}

// Eight inserts at once, one of them a record the server refuses: each
// reply in its place, the seven others on the server once.
TEST_F(ConexoesCentral, SeveralInsertsAtOnce) {
  TRestEntityTrelvano e("CATEGORIA", "CAT_ID", false);
  const auto ids = e.getIDs("GERA_ID_CATEGORIA", 8);
  ASSERT_EQ(ids.size(), 8u);
  std::vector<std::unique_ptr<TMemTable>> tabelas;
  std::vector<TMemTable*> registros;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    tabelas.push_back(std::make_unique<TMemTable>());
    TMemTable& t = *tabelas.back();
    Declare(t, {{"CAT_ID", TFieldType::ftInteger},
                {"CAT_FK_EMPRESA", TFieldType::ftInteger},
                {i == 3 ? "CAT_NAO_EXISTE" : "CAT_DESCRICAO", TFieldType::ftString}});
    t.Append();
    t.FieldByName("CAT_ID").SetAsInteger(ids[i]);
    t.FieldByName("CAT_FK_EMPRESA").SetAsInteger(2);
    t.Fields(2).SetAsString("VARIAS");
    t.Post();
    registros.push_back(&t);
  }
  const auto respostas = e.putVarios(registros);
  ASSERT_EQ(respostas.size(), 8u);
  for (std::size_t i = 0; i < respostas.size(); ++i) {
    EXPECT_EQ(respostas[i].find("Sucess:") != std::string::npos, i != 3) << i << ": " << respostas[i];
    TMemTable n;
    TRestEntityTrelvano("", "", false).get(n, "SELECT COUNT(*) AS N FROM CATEGORIA WHERE CAT_ID = " +
                                                  std::to_string(ids[i]));
    EXPECT_EQ(n.FieldByName("N").AsInteger(), i != 3 ? 1 : 0) << i;
  }
  EXPECT_LE(relay.Conexoes(), 8);
}

}  // namespace
}  // namespace conexoes_central_test
