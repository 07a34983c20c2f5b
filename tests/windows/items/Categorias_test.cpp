// Categories of received notes against the real stand-in: add, name,
// classify, delete and the server's clean-up.
#include <gtest/gtest.h>

#include "ItensTeste.h"
#include "platform/MemTable.h"
#include "windows/items/Categorias.h"

namespace {

using itens::TCategoriasControle;
using namespace itensteste;

class Categorias : public ItensFixture {
 protected:
  void SetUp() override {
    ItensFixture::SetUp();
    c.SetDadosBasicos(Cliente());
  }
  TCategoriasControle c;
};

TEST_F(Categorias, CriaNomeiaClassificaFiltraEExclui) {
  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaCategorias(t));
  EXPECT_EQ(TCategoriasControle::Nomes(t),
            (std::vector<std::string>{"MANUTENÇÃO E REPAROS", "MATERIAL DE ESCRITÓRIO", "MERCADORIAS PARA REVENDA"}));

  const int id = c.NovaCategoria();
  ASSERT_GT(id, 0);
  const std::string cat = "CATEGORIA WHERE CAT_ID = " + std::to_string(id);
  EXPECT_EQ(Conta(cat + " AND CAT_FK_EMPRESA = 2 AND CAT_DESCRICAO IS NULL"), 1);
  // An empty name is not saved; a name is saved in upper case, accents too.
  EXPECT_FALSE(c.GravaNomeCategoria(id, "   "));
  ASSERT_TRUE(c.GravaNomeCategoria(id, "compras de manutenção"));
  EXPECT_EQ(Conta(cat + " AND CAT_DESCRICAO = 'COMPRAS DE MANUTENÇÃO'"), 1);

  // Classify a note under the new category.
  ASSERT_TRUE(c.CarregaCategorias(t));
  ASSERT_TRUE(c.ClassificaNFe(std::to_string(ids::kNFeRetorno), "COMPRAS DE MANUTENÇÃO", t));
  EXPECT_EQ(Valor("SELECT * FROM NFE WHERE NFE_ID = 9004", "NFE_FK_CATEGORIA"), std::to_string(id));
  // No entry chosen, or one no longer in the list: nothing written.
  EXPECT_FALSE(c.ClassificaNFe(std::to_string(ids::kNFeHoje), "", t));
  EXPECT_FALSE(c.ClassificaNFe(std::to_string(ids::kNFeHoje), "OUTRA", t));
  EXPECT_EQ(Valor("SELECT * FROM NFE WHERE NFE_ID = 9001", "NFE_FK_CATEGORIA"), "9501");

  // Delete: the row goes.
  ASSERT_TRUE(c.ExcluiCategoria(std::to_string(id)));
  EXPECT_EQ(Conta(cat), 0);
  EXPECT_FALSE(c.ExcluiCategoria(std::to_string(id)));  // no longer there
}

TEST_F(Categorias, DuasComOMesmoNomeUsaAPrimeira) {
  Executa("INSERT INTO CATEGORIA (CAT_ID, CAT_FK_EMPRESA, CAT_DESCRICAO) VALUES (8500, 2, 'MANUTENÇÃO E REPAROS')");
  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaCategorias(t));
  ASSERT_TRUE(c.ClassificaNFe(std::to_string(ids::kNFeRetorno), "MANUTENÇÃO E REPAROS", t));
  // The first row of that name in the list's order.
  t.First();
  while (!t.Eof() && t.FieldByName("CAT_DESCRICAO").AsString() != "MANUTENÇÃO E REPAROS") t.Next();
  EXPECT_EQ(Valor("SELECT * FROM NFE WHERE NFE_ID = 9004", "NFE_FK_CATEGORIA"), t.FieldByName("CAT_ID").AsString());
}

TEST_F(Categorias, LimpezaAoFecharEGravacoesRecusadas) {
  const int semNome = c.NovaCategoria();
  ASSERT_GT(semNome, 0);
  // Closing the list: the server removes the company's categories left without a name.
  EXPECT_TRUE(c.ExcluiCategoria(""));
  EXPECT_EQ(Conta("CATEGORIA WHERE CAT_ID = " + std::to_string(semNome)), 0);
  EXPECT_EQ(Conta("CATEGORIA WHERE CAT_FK_EMPRESA = 2"), 3);

  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaCategorias(t));
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "NFE");
    EXPECT_FALSE(c.ClassificaNFe(std::to_string(ids::kNFeRetorno), "MATERIAL DE ESCRITÓRIO", t));
  }
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "CATEGORIA");
    EXPECT_FALSE(c.ExcluiCategoria("9503"));
  }
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "CATEGORIA");
    EXPECT_EQ(c.NovaCategoria(), 0);
  }
  EXPECT_EQ(Conta("CATEGORIA WHERE CAT_FK_EMPRESA = 2"), 3);
}

}  // namespace
