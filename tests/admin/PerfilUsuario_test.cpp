#include "admin/PerfilUsuario.h"

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "support/CentralFixture.h"
#include "support/TempDir.h"

namespace {

using admin::TPerfilUsuario;

// Every flag with its option, for table-driven checks.
struct TFlag {
  // Option number, matched against the row's OPP_ID.
  int opcao;
  // True selects the edit right of the option, false the access right.
  bool editar;
  // Member pointer read as p.*f.campo, so one loop checks any flag.
  bool TPerfilUsuario::*campo;
};
// Options 1 to 11 each have an access and an edit flag, while option 12 has only AcessoNFSe, so
// the table holds 23 entries.
const TFlag kFlags[] = {
    {1, false, &TPerfilUsuario::ConsultaDFeAcesso},
    {1, true, &TPerfilUsuario::ConsultaDFeEditar},
    {2, false, &TPerfilUsuario::GerenciarDFeAcessar},
    {2, true, &TPerfilUsuario::GerenciarDFeEditar},
    {3, false, &TPerfilUsuario::DFeEmitidosAcesso},
    {3, true, &TPerfilUsuario::DFeEmitidosEditar},
    {4, false, &TPerfilUsuario::RelacaoItensAcesso},
    {4, true, &TPerfilUsuario::RelacaoItensEditar},
    {5, false, &TPerfilUsuario::EDocumentosAcesso},
    {5, true, &TPerfilUsuario::EDocumentosEditar},
    {6, false, &TPerfilUsuario::EmpresaAcesso},
    {6, true, &TPerfilUsuario::EmpresaEditar},
    {7, false, &TPerfilUsuario::UsuarioAcesso},
    {7, true, &TPerfilUsuario::UsuarioEditar},
    {8, false, &TPerfilUsuario::ConfigSistemaAcesso},
    {8, true, &TPerfilUsuario::ConfigSistemaEditar},
    {9, false, &TPerfilUsuario::RelacionamentoProdutosAcesso},
    {9, true, &TPerfilUsuario::RelacionamentoProdutosEditar},
    {10, false, &TPerfilUsuario::PerfilAcesso},
    {10, true, &TPerfilUsuario::PerfilEditar},
    {11, false, &TPerfilUsuario::CentroCustoAcesso},
    {11, true, &TPerfilUsuario::CentroCustoEditar},
    {12, false, &TPerfilUsuario::AcessoNFSe},
};

// Rights rows as the server read returns them.
struct TDireito {
  int opcao;
  const char* acessar;
  const char* editar;
};
// Declares the table with the same layout the class reads, opens it and appends one row per right,
// all with description "PERFIL" and company 7; an empty vector leaves an open table with no rows.
void Preenche(platform::TMemTable& t, int perfil, const std::vector<TDireito>& direitos) {
  TPerfilUsuario::DeclaraTabelaDireitos(t);
  t.Open();
  for (const auto& d : direitos) {
    t.Append();
    t.FieldByName("PUD_PERMISSAO_ACESSAR").SetAsString(d.acessar);
    t.FieldByName("PUD_PERMISSAO_EDITAR").SetAsString(d.editar);
    t.FieldByName("OPP_ID").SetAsInteger(d.opcao);
    t.FieldByName("PERF_DESCRICAO").SetAsString("PERFIL");
    t.FieldByName("PERF_ID").SetAsInteger(perfil);
    t.FieldByName("PERF_FK_EMPRESA").SetAsInteger(7);
    t.Post();
  }
}

TEST(PerfilUsuario, SoSMaiusculoConcedeEOpcaoSemLinhaFicaFalsa) {
  platform::TMemTable t;
  std::vector<TDireito> direitos;
  // Access is "S" for odd n and lowercase "s" for even n, and edit is "S" only when n is a
  // multiple of 3: n=3 gives both rights, and n=4 gives neither, because only uppercase S grants.
  // Option 12 gets no row.
  for (int n = 1; n <= 11; ++n) direitos.push_back({n, n % 2 ? "S" : "s", n % 3 ? "N" : "S"});
  Preenche(t, 5, direitos);
  TPerfilUsuario p(t);
  EXPECT_EQ(p.ID, 5);
  EXPECT_EQ(p.IDEmpresa, 7);
  EXPECT_EQ(p.Descricao, "PERFIL");
  for (const auto& f : kFlags) {
    // For example, option 9 is expected to have access (odd) and edit (multiple of 3), and option
    // 12 is always expected false.
    const bool esperado = f.opcao <= 11 && (f.editar ? f.opcao % 3 == 0 : f.opcao % 2 == 1);
    EXPECT_EQ(p.*f.campo, esperado) << "opção " << f.opcao << (f.editar ? " editar" : " acesso");
  }
}

// With no rows every flag stays false; a table without a PERF_ID column makes the constructor
// throw EDatabaseError.
TEST(PerfilUsuario, SemLinhasTudoFalsoESemColunaPerfIdLevanta) {
  platform::TMemTable vazia;
  Preenche(vazia, 5, {});
  TPerfilUsuario p(vazia);
  for (const auto& f : kFlags) EXPECT_FALSE(p.*f.campo);

  platform::TMemTable semColuna;
  semColuna.FieldDefs().Add("OUTRA", platform::TFieldType::ftString, 1);
  semColuna.Open();
  EXPECT_THROW(TPerfilUsuario{semColuna}, platform::EDatabaseError);
}

TEST(PerfilUsuario, FuncionarioPelmAbreAsOpcoes1a10) {
  platform::TMemTable t;
  Preenche(t, 5, {{11, "N", "N"}});
  TPerfilUsuario p(t);
  // SetFuncionarioPelm opens both rights of options 1 to 10 whatever the rows say, while option 11
  // keeps its row's "N" and option 12 stays false.
  p.SetFuncionarioPelm();
  for (const auto& f : kFlags) EXPECT_EQ(p.*f.campo, f.opcao <= 10) << f.opcao;
}

using PerfilNoServidor = testsupport::CentralFixture;

TEST_F(PerfilNoServidor, CarregaOsDireitosDoPerfilDaEmpresa) {
  struct {
    const char* empresa;
    const char* perfil;
    int id;
    bool acesso, editar;
  } casos[] = {
      {"1", "1", 1, true, true},    // full profile
      {"1", "3", 3, true, false},   // read-only profile
      {"2", "1", 0, false, false},  // profile of another company
      {"1", "999", 0, false, false},
  };
  for (const auto& c : casos) {
    TPerfilUsuario p(c.empresa, c.perfil);
    EXPECT_EQ(p.ID, c.id) << c.empresa << "/" << c.perfil;
    EXPECT_EQ(p.IDPerfil(), c.perfil);
    EXPECT_EQ(p.Empresa(), c.empresa);
    for (const auto& f : kFlags)
      EXPECT_EQ(p.*f.campo, f.editar ? c.editar && f.opcao != 12 : c.acesso)
          << c.empresa << "/" << c.perfil << " opção " << f.opcao;
  }
  EXPECT_EQ(TPerfilUsuario("1", "1").Descricao, "ADMINISTRADOR");
}

// With the client settings pointing at a server that is absent, the constructor does not throw: it
// leaves ID at 0 and every flag false.
TEST(PerfilSemServidor, LeituraQueFalhaDeixaTudoFalso) {
  testsupport::ScopedAppHome home;
  testsupport::ApontaParaServidorAusente(home.path());
  TPerfilUsuario p("1", "1");
  EXPECT_EQ(p.ID, 0);
  for (const auto& f : kFlags) EXPECT_FALSE(p.*f.campo);
}

}  // namespace
