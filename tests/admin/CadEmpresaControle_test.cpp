// The company register's logic against the real central stand-in.
#include "admin/CadEmpresaControle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "CadastrosTeste.h"
#include "admin/BuscaCombo.h"
#include "admin/GravacaoCentral.h"
#include "fakes/TestPki.h"
#include "platform/Base64.h"
#include "server/CNUtils.h"
#include "support/BancoCentral.h"
#include "support/CentralFixture.h"
#include "support/CentralRows.h"

namespace {

using admin::TCadEmpresaControle;
using admin::TDadosEmpresa;
using admin::TGravacaoEmpresa;
using admin::TState;
using testsupport::LeValor;

// In these tests, id 1 is used as the staff user and id 3 as the master user.
admin::TDadosBasico Usuario(int id) { return cadastrosteste::Contexto(id); }

// The padded legal name, municipal registration and certificate serial let the tests check that
// saving trims them to "EMPRESA NOVA LTDA", "9988" and "0A1B2C". UFID 35 and CidadeID 2 are the
// values expected back in EMP_FK_UF and EMP_FK_CIDADE.
TDadosEmpresa NovaEmpresa(const std::string& cnpj) {
  TDadosEmpresa d;
  d.Razao = "  EMPRESA NOVA LTDA ";
  d.CNPJ = cnpj;
  d.UF = "SP";
  d.UFID = 35;
  d.Cidade = "CAMPINAS";
  d.CidadeID = 2;
  d.InscricaoMunicipal = " 9988 ";
  d.SerieCertificado = " 0A1B2C ";
  d.DataVencimento = platform::EncodeDate(2027, 3, 15);
  return d;
}

// The CNPJ must be given digits only, since the stored value has no punctuation. The result is
// empty when no row matches, and the last test relies on that.
std::string Empresa(const std::string& cnpj, const std::string& campo) {
  return LeValor("SELECT * FROM EMPRESA WHERE EMP_CNPJ = '" + cnpj + "'", campo);
}

class CadEmpresa : public testsupport::CentralFixture {};

TEST(CadEmpresaRegras, QuemEditaEValidacoes) {
  auto staff = Usuario(1), master = Usuario(3);
  admin::TDadosBasico comum = Usuario(1);
  // Same as the staff user except for the staff flag, so that flag alone decides the refusal.
  comum.UsuarioFuncionarioPelm = "N";
  EXPECT_TRUE(TCadEmpresaControle::PodeEditar(staff, nullptr));
  EXPECT_TRUE(TCadEmpresaControle::PodeEditar(master, nullptr));
  EXPECT_FALSE(TCadEmpresaControle::PodeEditar(comum, nullptr));
  platform::TMemTable vazio;
  admin::TPerfilUsuario::DeclaraTabelaDireitos(vazio);
  vazio.Open();
  admin::TPerfilUsuario perfil(vazio);
  perfil.EmpresaEditar = true;
  EXPECT_TRUE(TCadEmpresaControle::PodeEditar(master, &perfil));
  EXPECT_FALSE(TCadEmpresaControle::PodeEditar(staff, &perfil));  // the edit flag needs the master flag
  // A user who may not edit is told why; one who may, nothing.
  perfil.Descricao = "CONSULTA";
  // Each row sets the profile's edit right and whether a profile is passed, then checks the exact
  // refusal text; an empty text means editing is allowed.
  const struct {
    const char* caso;
    const admin::TDadosBasico* dados;
    bool comPerfil, editar;
    const char* motivo;
  } motivos[] = {
      {"equipe sem perfil", &staff, false, false, ""},
      {"master sem perfil", &master, false, false, ""},
      {"comum sem perfil", &comum, false, false,
       "Incluir e alterar empresas é permitido apenas à equipe da Pelm e a usuários master."},
      {"master com direito", &master, true, true, ""},
      {"equipe com direito, sem ser master", &staff, true, true,
       "Incluir e alterar empresas é permitido apenas a usuários master com o direito de editar no perfil."},
      {"perfil sem o direito", &master, true, false,
       "Incluir e alterar empresas não é permitido pelo perfil do usuário nesta empresa (\"CONSULTA\"): o perfil "
       "precisa do direito de editar o cadastro de empresas."},
  };
  for (const auto& m : motivos) {
    SCOPED_TRACE(m.caso);
    perfil.EmpresaEditar = m.editar;
    EXPECT_EQ(TCadEmpresaControle::MotivoSemEdicao(*m.dados, m.comPerfil ? &perfil : nullptr), m.motivo);
  }
  // Restored so the rest of the test sees a profile with the edit right.
  perfil.EmpresaEditar = true;

  TCadEmpresaControle c;
  // Applies mexe to a valid company and returns ValidaGravacao's exception text, or "" when it
  // passes. The focus flag is copied out only on failure.
  auto erro = [&](void (*mexe)(TDadosEmpresa&), bool* foco = nullptr) {
    TDadosEmpresa d = NovaEmpresa("11.222.333/0001-81");
    mexe(d);
    bool f = false;
    try {
      c.ValidaGravacao(d, f);
    } catch (const EVORuException& e) {
      if (foco) *foco = f;
      return std::string(e.what());
    }
    return std::string();
  };
  bool foco = false;
  // Legal name and CNPJ typed by hand do not make a company without a certificate.
  EXPECT_EQ(erro([](TDadosEmpresa& d) { d.SerieCertificado = " "; }, &foco),
            "Erro. Selecione um certificado digital para obter os dados da empresa.");
  // The missing-certificate error also sets the focus flag.
  EXPECT_TRUE(foco);
  EXPECT_EQ(erro([](TDadosEmpresa& d) { d.Razao = ""; }), "Erro. Selecione um certificado digital para obter os dados da empresa.");
  EXPECT_EQ(erro([](TDadosEmpresa& d) { d.ArquivoCertificado = "a.pfx"; }), "Informe a senha do certificado digital!");
  EXPECT_EQ(erro([](TDadosEmpresa& d) { d.UF = ""; }), "Selecione a UF da empresa.");
  EXPECT_EQ(erro([](TDadosEmpresa& d) { d.Cidade = ""; }), "Selecione o municipio da empresa.");
  // The unchanged company passes validation.
  EXPECT_EQ(erro([](TDadosEmpresa&) {}), "");
}

TEST(CadEmpresaRegras, DigitacaoNoComboSelecionaPeloPrefixo) {
  admin::TBuscaCombo b;
  const std::vector<std::string> ufs{"AC", "ES", "PR", "SC", "SE", "SP"};
  const platform::TDateTime t0 = platform::EncodeDateTime(2026, 1, 1, 10, 0, 0);
  // One millisecond as a fraction of a day, because TDateTime counts days.
  const platform::TDateTime ms = 1.0 / platform::MSecsPerDay;
  // 's' alone picks the first item starting with S in list order, which is index 3.
  EXPECT_EQ(b.Tecla('s', t0, ufs), 3);            // SC
  EXPECT_EQ(b.Tecla('p', t0 + 200 * ms, ufs), 5);  // SP
  EXPECT_EQ(b.Keys, "sp");
  // After a 600 ms gap, 'e' starts a new prefix instead of extending "sp".
  EXPECT_EQ(b.Tecla('e', t0 + 800 * ms, ufs), 1);  // a pause starts a new prefix: ES
  EXPECT_EQ(b.Tecla('x', t0 + 900 * ms, ufs), std::nullopt);  // "ex": no item, the combo's own handling
  EXPECT_EQ(b.Tecla('-', t0 + 950 * ms, ufs), std::nullopt);  // not a letter or digit
  // The failed 'x' stays in Keys; the '-' does not.
  EXPECT_EQ(b.Keys, "ex");
  const std::vector<std::string> cidades{"São Paulo", "SANTOS", "sorocaba"};
  // After a long pause 'S' matches "São Paulo" at index 0. Adding 'o' makes "so", which matches
  // "sorocaba" regardless of case but not "SANTOS".
  EXPECT_EQ(b.Tecla('S', t0 + 5000 * ms, cidades), 0);
  EXPECT_EQ(b.Tecla('o', t0 + 5100 * ms, cidades), 2);  // case ignored
}

TEST_F(CadEmpresa, ListaDoUsuarioComPesquisa) {
  TCadEmpresaControle c;
  c.SetDadosBasicos(Usuario(3));
  platform::TMemTable t;
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaEmpresa::Razao, "", 0));
  std::vector<std::string> razoes;
  for (t.First(); !t.Eof(); t.Next()) razoes.push_back(t.FieldByName("EMP_RAZAO").AsString());
  // The master user sees both demo companies, in this order.
  EXPECT_EQ(razoes, (std::vector<std::string>{"COMERCIO EXEMPLO DE VILA VELHA LTDA", "EMPRESA DEMONSTRACAO LTDA"}));
  // The typed CNPJ is trimmed before the search.
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaEmpresa::CNPJ, " 11.444.777/0001-61 ", 0));
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.FieldByName("EMP_RAZAO").AsString(), "COMERCIO EXEMPLO DE VILA VELHA LTDA");
  EXPECT_EQ(t.FieldByName("MI_NOME").AsString(), "VILA VELHA");
  EXPECT_EQ(t.FieldByName("UF_SIGLA").AsString(), "ES");
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaEmpresa::Razao, "DEMONSTRA", 1));
  EXPECT_EQ(t.RecordCount(), 1);
  // A search with no match still succeeds, with an empty table.
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaEmpresa::Razao, "NENHUMA", 0));
  EXPECT_EQ(t.RecordCount(), 0);
  // Staff sees only the companies linked to him (both demo companies).
  c.SetDadosBasicos(Usuario(1));
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaEmpresa::Razao, "", 0));
  EXPECT_EQ(t.RecordCount(), 2);
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaEmpresa::Razao, "EMPRESA DEMONSTRACAO", 0));
  EXPECT_EQ(t.RecordCount(), 1);

  // Copies the chosen row into the controller's view table, which CarregaCampos and the row
  // readers use.
  admin::CopiaTabela(t, c.tableViewEmpresa);
  const TDadosEmpresa d = c.CarregaCampos();
  EXPECT_EQ(d.ID, "1");
  EXPECT_EQ(d.CNPJ, "11.222.333/0001-81");
  EXPECT_EQ(d.Senha, "1234");
  EXPECT_EQ(d.ArquivoCertificado, "demonstracao.pfx");
  // The demo certificate expires one year from today; only the date is compared.
  EXPECT_EQ(d.DataVencimento, platform::DateOf(platform::Now() + 365));
  EXPECT_EQ(c.UFDaLinha(), "SP");
  ASSERT_TRUE(c.CarregaUF());
  ASSERT_TRUE(c.CarregaCidades("SP"));
  // Every municipality of the state, the company's own selected.
  const std::vector<std::string> cidades = c.NomesCidades();
  // All 645 municipalities of SP come back.
  EXPECT_EQ(cidades.size(), 645u);
  for (const char* nome : {"CAMPINAS", "GUARULHOS", "SÃO PAULO"})
    EXPECT_NE(std::find(cidades.begin(), cidades.end(), nome), cidades.end()) << nome;
  const int indice = c.IndiceCidade(c.CidadeDaLinha());
  ASSERT_GE(indice, 0);
  ASSERT_LT(indice, static_cast<int>(cidades.size()));
  EXPECT_EQ(cidades[static_cast<std::size_t>(indice)], "SÃO PAULO");
  // IndiceUF followed by IdUF turns "SP" into its id, 35.
  EXPECT_EQ(c.IdUF(c.IndiceUF("SP")), 35);

  // The user register opened for the row: the logged user with the row's company.
  const auto ctx = c.ContextoVinculo();
  EXPECT_EQ(ctx->UsuarioLogadoID, "1");
  EXPECT_EQ(ctx->UsuarioFuncionarioPelm, "S");
  EXPECT_EQ(ctx->EmpresaAtivaID, "1");
  EXPECT_EQ(ctx->EmpresaAtivaCNPJ, "11.222.333/0001-81");
  EXPECT_EQ(ctx->EmpresaAtivaMunicipio, "SÃO PAULO");
  EXPECT_EQ(ctx->EmpresaAtivaUF, "SP");
  // Once the view table is emptied, both row readers throw.
  c.tableViewEmpresa.EmptyDataSet();
  EXPECT_THROW(c.ContextoVinculo(), EVORuException);
  EXPECT_THROW(c.CarregaCampos(), EVORuException);
}

TEST_F(CadEmpresa, NovaEmpresaDeClienteDaFirmaComPerfilDireitosVinculoEIntegracao) {
  // The PFX file chosen for the company.
  const auto cert = fakes::SharedPki().IssueClient("EMPRESA NOVA LTDA:12345678000195", 200);
  const std::string pfx = fakes::SharedPki().Pfx(cert, "pfx-senha-de-trinta-caracteres");
  const auto caminho = home.path() / "nova.pfx";
  // Written to the test home folder so that SelecionaArquivo reads a real file.
  std::ofstream(caminho, std::ios::binary) << pfx;

  TCadEmpresaControle c;
  auto cliente = Usuario(3);
  cliente.EmpresaIDGO = "101";  // the active company's id in the firm's client system
  c.SetDadosBasicos(cliente);
  // Insert state makes Grava create a new row.
  c.iState = TState::TInsert;
  TDadosEmpresa d = NovaEmpresa("12.345.678/0001-95");
  c.Certificado.SelecionaArquivo(d, caminho.string(), std::string("pfx-senha-de-trinta-caracteres"));
  bool foco = false;
  // Throws if validation fails, which fails the test.
  c.ValidaGravacao(d, foco);
  ASSERT_EQ(c.Grava(d), TGravacaoEmpresa::Gravada);

  const std::string cnpj = "12345678000195";
  const std::string id = Empresa(cnpj, "EMP_ID");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(Empresa(cnpj, "EMP_RAZAO"), "EMPRESA NOVA LTDA");
  EXPECT_EQ(Empresa(cnpj, "EMP_SITUACAO"), "A");
  EXPECT_EQ(Empresa(cnpj, "EMP_FK_UF"), "35");
  EXPECT_EQ(Empresa(cnpj, "EMP_FK_CIDADE"), "2");
  EXPECT_EQ(Empresa(cnpj, "EMP_CERTIFICADO"), "0A1B2C");
  EXPECT_EQ(Empresa(cnpj, "EMP_INSC_MUNICIPAL"), "9988");
  EXPECT_EQ(Empresa(cnpj, "EMP_CLIENTE_PELM"), "S");
  // A new row gets fixed schema versions for both document kinds.
  EXPECT_EQ(Empresa(cnpj, "EMP_VERSAO_SCHEMA"), "4.00");
  EXPECT_EQ(Empresa(cnpj, "EMP_VERSAO_SHEMA_CTE"), "3.00");
  EXPECT_EQ(Empresa(cnpj, "EMP_FK_USUARIO"), "3");
  // Only the file name is stored, not its folder.
  EXPECT_EQ(Empresa(cnpj, "EMP_NOME_ARQUIVO"), "nova.pfx");
  EXPECT_EQ(Empresa(cnpj, "EMP_ID_GO"), "101");
  EXPECT_EQ(Empresa(cnpj, "EMP_DATA_VENC_CERT").substr(0, 10),
            platform::FormatDateTime("yyyy-mm-dd", platform::Now() + 200));
  // The certificate password is stored encrypted; decrypting with "D" and the shared key gives it
  // back.
  EXPECT_EQ(TCNUtils::Criptografia("D", Empresa(cnpj, "EMP_SENHA_CERTIFICADO"), ChaveCriptografia), "pfx-senha-de-trinta-caracteres");
  // The column holds the PFX as Base64 text; a reader decodes it twice.
  platform::TMemTable t;
  // The column is declared as a blob before the read so that the reply fills it with bytes.
  t.FieldDefs().Add("EMP_ARQ_CERTIFICADO", platform::TFieldType::ftBlob);
  // An entity with empty table and key names is enough for a plain read.
  TRestEntityTrelvano rest("", "", false);
  rest.get(t, "SELECT EMP_ARQ_CERTIFICADO FROM EMPRESA WHERE EMP_ID = " + id);
  EXPECT_EQ(platform::DecodeBase64(t.FieldByName("EMP_ARQ_CERTIFICADO").AsBytes()), pfx);

  const std::string perfil = LeValor("SELECT * FROM PERFIL_USUARIO WHERE PERF_FK_EMPRESA = " + id, "PERF_ID");
  EXPECT_EQ(LeValor("SELECT * FROM PERFIL_USUARIO WHERE PERF_ID = " + perfil, "PERF_DESCRICAO"), "ADMINISTRADOR");
  // The administrator profile gets 12 rights rows, each with both access and edit.
  EXPECT_EQ(LeValor("SELECT COUNT(*) AS N FROM PERFIL_USUARIO_DIREITO WHERE PUD_FK_PERFIL_USUARIO = " + perfil +
                        " AND PUD_PERMISSAO_ACESSAR = 'S' AND PUD_PERMISSAO_EDITAR = 'S'",
                    "N"),
            "12");
  const std::string vinculo = "SELECT * FROM USUARIO_EMPRESA WHERE USUEMP_FK_EMPRESA = " + id;
  EXPECT_EQ(LeValor(vinculo, "USUEMP_FK_USUARIO"), "3");
  EXPECT_EQ(LeValor(vinculo, "USUEMP_FK_PERFIL_USUARIO"), perfil);
  // The creating user is linked to the new company with access "T" and the new profile.
  EXPECT_EQ(LeValor(vinculo, "USUEMP_PERMISSAO_ACESSO"), "T");
  EXPECT_EQ(LeValor("SELECT * FROM INTEGRACAO WHERE INTEG_FK_EMPRESA = " + id, "INTEG_RELACAO"), "S");

  // The same CNPJ again: nothing written.
  TCadEmpresaControle outra;
  outra.SetDadosBasicos(Usuario(1));
  // A second controller in default state, with another user, still finds the CNPJ taken even
  // though it is typed with punctuation.
  EXPECT_EQ(outra.Grava(NovaEmpresa("12.345.678/0001-95")), TGravacaoEmpresa::JaCadastrada);
  // Exactly one row remains for that CNPJ.
  EXPECT_EQ(LeValor("SELECT COUNT(*) AS N FROM EMPRESA WHERE EMP_CNPJ = '" + cnpj + "'", "N"), "1");
}

TEST_F(CadEmpresa, NovaEmpresaDeFuncionarioSemIntegracao) {
  TCadEmpresaControle c;
  auto staff = Usuario(1);
  staff.EmpresaIDGO = "101";  // not a client of the firm: no id in the client system is written
  c.SetDadosBasicos(staff);
  // iState is never set, and the CNPJ is given without punctuation.
  ASSERT_EQ(c.Grava(NovaEmpresa("98765432000198")), TGravacaoEmpresa::Gravada);
  const std::string id = Empresa("98765432000198", "EMP_ID");
  EXPECT_EQ(Empresa("98765432000198", "EMP_CLIENTE_PELM"), "N");
  EXPECT_EQ(Empresa("98765432000198", "EMP_ID_GO"), "");
  // No INTEGRACAO row exists, so the read gives empty.
  EXPECT_EQ(LeValor("SELECT * FROM INTEGRACAO WHERE INTEG_FK_EMPRESA = " + id, "INTEG_FK_EMPRESA"), "");
  EXPECT_EQ(LeValor("SELECT * FROM USUARIO_EMPRESA WHERE USUEMP_FK_EMPRESA = " + id, "USUEMP_FK_USUARIO"), "1");
  // No certificate file was selected, so the blob column stays empty.
  EXPECT_TRUE(Empresa("98765432000198", "EMP_ARQ_CERTIFICADO").empty());
}

TEST_F(CadEmpresa, EdicaoMantemOQueNaoEdita) {
  // Staff edits the demo company created by a client of the firm.
  TCadEmpresaControle c;
  c.SetDadosBasicos(Usuario(1));
  platform::TMemTable lista;
  ASSERT_TRUE(c.getDados(lista, admin::TCampoPesquisaEmpresa::Razao, "EMPRESA DEMONSTRACAO", 0));
  admin::CopiaTabela(lista, c.tableViewEmpresa);
  // Edit state makes Grava update row 1 instead of inserting.
  c.iState = TState::TAlterando;
  TDadosEmpresa d = c.CarregaCampos();
  d.UFID = 35;
  d.CidadeID = 2;
  d.Razao = "EMPRESA DEMONSTRACAO EDITADA";
  d.InscricaoMunicipal = "777";
  d.Senha = "1234";
  // The stored PFX text before the edit, kept for comparison afterwards.
  const std::string arquivoAntes = LeValor("SELECT EMP_ARQ_CERTIFICADO FROM EMPRESA WHERE EMP_ID = 1", "EMP_ARQ_CERTIFICADO");
  ASSERT_FALSE(arquivoAntes.empty());

  // Taking another company's CNPJ is refused; keeping its own is not.
  TDadosEmpresa outraCnpj = d;
  outraCnpj.CNPJ = "11.444.777/0001-61";
  // Row 1 keeps its own CNPJ after the refusal.
  EXPECT_EQ(c.Grava(outraCnpj), TGravacaoEmpresa::JaCadastrada);
  EXPECT_EQ(LeValor("SELECT EMP_CNPJ FROM EMPRESA WHERE EMP_ID = 1", "EMP_CNPJ"), "11222333000181");
  ASSERT_EQ(c.Grava(d), TGravacaoEmpresa::Gravada);

  auto campo = [](const char* nome) { return LeValor(std::string("SELECT * FROM EMPRESA WHERE EMP_ID = 1"), nome); };
  EXPECT_EQ(campo("EMP_RAZAO"), "EMPRESA DEMONSTRACAO EDITADA");
  EXPECT_EQ(campo("EMP_INSC_MUNICIPAL"), "777");
  EXPECT_EQ(campo("EMP_FK_CIDADE"), "2");
  // The saving user's flag and id: staff turns the company created by a
  // client of the firm to "N".
  EXPECT_EQ(campo("EMP_FK_USUARIO"), "1");
  EXPECT_EQ(campo("EMP_CLIENTE_PELM"), "N");
  // Kept: the schema versions, the id in the firm's client system, the
  // version stamp and the stored PFX, byte for byte.
  EXPECT_EQ(campo("EMP_VERSAO_SCHEMA"), "4.00");
  EXPECT_EQ(campo("EMP_VERSAO_SHEMA_CTE"), "3.00");
  EXPECT_EQ(campo("EMP_ID_GO"), "101");
  EXPECT_EQ(campo("EMP_VERSAO"), "7.01 - 20250702");
  EXPECT_EQ(LeValor("SELECT EMP_ARQ_CERTIFICADO FROM EMPRESA WHERE EMP_ID = 1", "EMP_ARQ_CERTIFICADO"), arquivoAntes);
  EXPECT_EQ(TCNUtils::Criptografia("D", campo("EMP_SENHA_CERTIFICADO"), ChaveCriptografia), "1234");

  // A later edit by a client of the firm turns it back to "S"; the id in the
  // firm's client system stays as stored, whatever the saving user's.
  auto cliente = Usuario(3);
  cliente.EmpresaIDGO = "555";
  c.SetDadosBasicos(cliente);
  // The same d is saved again under the client user; only the user-dependent columns change.
  ASSERT_EQ(c.Grava(d), TGravacaoEmpresa::Gravada);
  EXPECT_EQ(campo("EMP_CLIENTE_PELM"), "S");
  EXPECT_EQ(campo("EMP_FK_USUARIO"), "3");
  EXPECT_EQ(campo("EMP_ID_GO"), "101");
}

TEST_F(CadEmpresa, PerfilRecusadoNaoViraVinculoESemNovoIdNadaEGravado) {
  TCadEmpresaControle c;
  c.SetDadosBasicos(Usuario(1));
  {
    // For the life of this block, the database refuses inserts into PERFIL_USUARIO.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "PERFIL_USUARIO");
    // 0 is the failure value of CriaPerfilAdministrador.
    EXPECT_EQ(c.CriaPerfilAdministrador("1"), 0);
    // Grava reports Erro, yet the company row below is still written.
    EXPECT_EQ(c.Grava(NovaEmpresa("55666777000190")), TGravacaoEmpresa::Erro);
  }
  const std::string id = Empresa("55666777000190", "EMP_ID");
  ASSERT_FALSE(id.empty());  // no rollback: the company row stays
  const std::string vinculo = "SELECT * FROM USUARIO_EMPRESA WHERE USUEMP_FK_EMPRESA = " + id;
  EXPECT_EQ(LeValor(vinculo, "USUEMP_FK_USUARIO"), "1");
  // Never the id of a profile that was not written.
  const std::string semPerfil = LeValor(vinculo, "USUEMP_FK_PERFIL_USUARIO");
  EXPECT_TRUE(semPerfil == "" || semPerfil == "0") << semPerfil;
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "PERFIL_USUARIO_DIREITO");
    // A refused rights insert also makes CriaPerfilAdministrador return 0.
    EXPECT_EQ(c.CriaPerfilAdministrador("1"), 0);
  }
  // Deleting the company id sequence makes getting a new id fail, so Grava writes no row at all.
  testsupport::ExecutaNoBanco(Servidor().dataDir(), "DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_EMPRESA'");
  EXPECT_EQ(c.Grava(NovaEmpresa("44555666000181")), TGravacaoEmpresa::Erro);
  EXPECT_EQ(Empresa("44555666000181", "EMP_ID"), "");
}

}  // namespace
