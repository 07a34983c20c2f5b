// The user register's logic against the real central stand-in (demo data:
// staff user 1, client user 2 and master user 3; companies 1 and 2).
#include "admin/CadUsuarioControle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "admin/GravacaoCentral.h"

#include "CadastrosTeste.h"
#include "server/CNUtils.h"
#include "support/BancoCentral.h"
#include "support/CentralFixture.h"
#include "support/CentralRows.h"
#include "support/SmtpServer.h"

namespace {

using admin::TCadUsuarioControle;
using admin::TDadosUsuario;
using admin::TEmailNovo;
using admin::TState;
using testsupport::LeValor;

using cadastrosteste::Contexto;

// Builds a record that passes ValidaGravacao: the address as NovoEndereco sets it up, a fixed
// name, equal password and confirmation, and the profile given (ADMINISTRADOR by default). Each
// check then changes one field to reach one message.
TDadosUsuario Novo(const std::string& email, const std::string& perfil = "ADMINISTRADOR") {
  TDadosUsuario d = TCadUsuarioControle::NovoEndereco(email);
  d.Nome = "USUARIO DE TESTE";
  d.Senha = d.ConfirmaSenha = "senha-1";
  d.Perfil = perfil;
  return d;
}

// Reads one column of the account row with exactly this address, so callers pass the stored
// lower-case form. The tests of refused saves rely on an empty answer when no row exists.
std::string Usuario(const std::string& email, const std::string& campo) {
  return LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_EMAIL = '" + email + "'", campo);
}

// Reads one column of the link between an account id and a company. An empty answer means the
// account has no link to that company.
std::string Vinculo(const std::string& idUsuario, int empresa, const std::string& campo) {
  return LeValor("SELECT * FROM USUARIO_EMPRESA WHERE USUEMP_FK_USUARIO = " + idUsuario +
                     " AND USUEMP_FK_EMPRESA = " + std::to_string(empresa),
                 campo);
}

// Fixture over the central database with the demo users and companies; Cria runs the steps a new
// address goes through before its save.
class CadUsuario : public testsupport::CentralFixture {
 protected:
  // A new account written through the register for company `empresa`.
  admin::TGravacaoUsuario Cria(TCadUsuarioControle& c, const std::string& email) {
    // GravaUsuario chooses between creating and editing from iState, so insert is set before the
    // save.
    c.iState = TState::TInsert;
    // Novo means no account in the central database has this address yet; Vinculado and Existente
    // are the other answers the tests below reach.
    EXPECT_EQ(c.VerificaEmail(email), TEmailNovo::Novo);
    // Each call gets a fresh activation hash. The result carries Gravado, ContaNova, IDConta and
    // Hash, which the tests check.
    return c.GravaUsuario(Novo(email), TCadUsuarioControle::GeraHashAtivacao());
  }
};

// Each case breaks rules of an otherwise valid record and expects the message of the first rule
// checked.
TEST(CadUsuarioRegras, ValidacoesNaOrdemComAsMensagens) {
  // Returns the message ValidaGravacao throws, or an empty string when the record passes.
  auto comErro = [](void (*mexe)(TDadosUsuario&)) {
    TDadosUsuario d = Novo("a@b.test");
    mexe(d);
    try {
      TCadUsuarioControle::ValidaGravacao(d);
    } catch (const EVORuException& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // Both name and e-mail are blank, yet the name message comes out, so the name is checked before
  // the e-mail.
  EXPECT_EQ(comErro([](TDadosUsuario& d) { d.Nome = "  "; d.Email = ""; }), "Informe nome do usuário.");
  // Blanks alone count as no e-mail; the same trimming holds for the password.
  EXPECT_EQ(comErro([](TDadosUsuario& d) { d.Email = " "; }), "Informe e-mail do usuário.");
  EXPECT_EQ(comErro([](TDadosUsuario& d) { d.Senha = " "; }), "Informe uma senha para usuário.");
  EXPECT_EQ(comErro([](TDadosUsuario& d) { d.ConfirmaSenha = ""; }), "Confirme a senha do usuário.");
  EXPECT_EQ(comErro([](TDadosUsuario& d) { d.ConfirmaSenha = "outra"; }), "As senhas informadas não são iguais.");
  EXPECT_EQ(comErro([](TDadosUsuario& d) { d.Perfil = ""; }), "Selecione um perfil de usuário.");
  // Blanks around count as equal.
  EXPECT_EQ(comErro([](TDadosUsuario& d) { d.ConfirmaSenha = "  senha-1 "; }), "");
  // A password the scrambler could not store is refused before anything is written.
  EXPECT_NE(comErro([](TDadosUsuario& d) { d.Senha = d.ConfirmaSenha = "senha€"; }), "");

  // The address is trimmed and lower-cased before it is returned, which is the form later stored
  // and searched.
  EXPECT_EQ(TCadUsuarioControle::ValidaEmailNovo("  Maria@Cliente.TEST "), "maria@cliente.test");
  // Empty and blank text share the short message; text without an at sign gets the longer one
  // asking to check it.
  for (auto [digitado, msg] : {std::pair{"", "Erro. E-Mail inválido."}, std::pair{"   ", "Erro. E-Mail inválido."},
                               std::pair{"maria.cliente.test", "Erro. E-Mail inválido. Verifique!"}}) {
    try {
      TCadUsuarioControle::ValidaEmailNovo(digitado);
      // Reaching this line means nothing was thrown, which fails the test naming the input.
      ADD_FAILURE() << digitado;
    } catch (const EVORuException& e) {
      EXPECT_STREQ(e.what(), msg);
    }
  }
}

TEST(CadUsuarioRegras, HashDeAtivacaoAleatorioDe128Bits) {
  std::set<std::string> vistos;
  for (int i = 0; i < 2000; ++i) {
    const std::string h = TCadUsuarioControle::GeraHashAtivacao();
    // 32 upper-case hex characters, that is 128 bits.
    ASSERT_EQ(h.size(), 32u);
    ASSERT_EQ(h.find_first_not_of("0123456789ABCDEF"), std::string::npos) << h;
    vistos.insert(h);
  }
  // All 2000 values differ.
  EXPECT_EQ(vistos.size(), 2000u);
  // Not the digest of a small number any more: none of the 15255 candidates.
  std::set<std::string> md5Pequenos;
  for (int n = 0; n <= 15254; ++n) md5Pequenos.insert(TCNUtils::geraMD5(std::to_string(n)));
  for (const auto& h : vistos) EXPECT_EQ(md5Pequenos.count(h), 0u);
}

TEST(CadUsuarioRegras, QuemEditaEQuemVeASenha) {
  // Staff user 1 and client user 2, both in company 1.
  auto staff = Contexto(1, 1), cliente = Contexto(2, 1);
  // Without a profile only staff may edit.
  EXPECT_TRUE(TCadUsuarioControle::PodeEditar(staff, nullptr));
  EXPECT_FALSE(TCadUsuarioControle::PodeEditar(cliente, nullptr));
  platform::TMemTable vazio;
  // An empty rights table is enough to build a profile whose flags start off.
  admin::TPerfilUsuario::DeclaraTabelaDireitos(vazio);
  vazio.Open();
  admin::TPerfilUsuario perfil(vazio);
  EXPECT_FALSE(TCadUsuarioControle::PodeEditar(staff, &perfil));  // the profile decides when there is one
  // With UsuarioEditar set on the profile, even the client user may edit.
  perfil.UsuarioEditar = true;
  EXPECT_TRUE(TCadUsuarioControle::PodeEditar(cliente, &perfil));

  // A private application folder, so the cadastro.ini written below is read only here.
  testsupport::ScopedAppHome home;
  TCadUsuarioControle c;
  c.SetDadosBasicos(cliente);
  // The address is compared without regard to case.
  EXPECT_TRUE(c.SenhaVisivel("Cliente@Demonstracao.com.br", false));  // his own record
  EXPECT_FALSE(c.SenhaVisivel("master@demonstracao.com.br", false));
  EXPECT_TRUE(c.SenhaVisivel("qualquer@x.test", true));  // a new address
  // Naming the client user as MANTENEDOR in the USUARIOS section lets him see others' passwords.
  // The same controller now answers true, so the file is read on each call.
  std::ofstream(home.path() / "cadastro.ini") << "[USUARIOS]\nMANTENEDOR=cliente@demonstracao.com.br\n";
  EXPECT_TRUE(c.SenhaVisivel("master@demonstracao.com.br", false));
}

TEST_F(CadUsuario, ListaDaEmpresaComPesquisaEOrdem) {
  TCadUsuarioControle c;
  // Staff user in company 1.
  c.SetDadosBasicos(Contexto(1, 1));
  // The first call after SetDadosBasicos reports a company change; the second, with nothing
  // changed, reports none.
  EXPECT_TRUE(c.TrocaEmpresa());
  EXPECT_FALSE(c.TrocaEmpresa());
  // Company name on the first line, then CNPJ, city and state joined by " - ".
  EXPECT_EQ(c.Cabecalho(), "EMPRESA DEMONSTRACAO LTDA\n11.222.333/0001-81 - SÃO PAULO - SP");
  platform::TMemTable t;
  // Empty search text lists every user linked to company 1, here the three demo users in ascending
  // order.
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaUsuario::Nome, "", 1));
  std::vector<std::string> emails;
  for (t.First(); !t.Eof(); t.Next()) emails.push_back(t.FieldByName("CTUSU_EMAIL").AsString());
  EXPECT_EQ(emails, (std::vector<std::string>{"cliente@demonstracao.com.br", "funcionario@pelm.com.br",
                                              "master@demonstracao.com.br"}));
  t.First();
  // Each row also carries the profile description and the link's digital-document access.
  EXPECT_EQ(t.FieldByName("PERF_DESCRICAO").AsString(), "CONSULTA");
  EXPECT_EQ(t.FieldByName("USUEMP_DOC_DIGITAIS_ACESSO").AsString(), "R");

  // Lower-case search text still finds the stored upper-case name.
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaUsuario::Nome, "master", 0));
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.FieldByName("CTUSU_NOME").AsString(), "MASTER DEMONSTRACAO");
  // The e-mail search matches a part anywhere in the address.
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaUsuario::Email, "pelm.com", 0));
  EXPECT_EQ(t.RecordCount(), 1);
  // The search text keeps its blanks inside the pattern.
  EXPECT_NE(c.SqlLista(admin::TCampoPesquisaUsuario::Nome, " MASTER", 0).find("LIKE '% MASTER%'"), std::string::npos);
  ASSERT_TRUE(c.getDados(t, admin::TCampoPesquisaUsuario::Nome, "o'brien", 0));  // a quote is no SQL
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(CadUsuario, NovoPorEmailVinculadoExistenteOuNovo) {
  TCadUsuarioControle c;
  // Master user 3 with company 2 active.
  c.SetDadosBasicos(Contexto(3, 2));
  // His own address is already linked to company 2.
  EXPECT_EQ(c.VerificaEmail("master@demonstracao.com.br"), TEmailNovo::Vinculado);
  EXPECT_EQ(c.CarregaComboPerfil(), std::vector<std::string>{"ADMINISTRADOR"});
  // The client user has an account but no link to company 2. CarregaUsuarioExistente then reads
  // that account for the form.
  ASSERT_EQ(c.VerificaEmail("cliente@demonstracao.com.br"), TEmailNovo::Existente);
  const TDadosUsuario existente = c.CarregaUsuarioExistente();
  EXPECT_EQ(existente.ID, "2");
  EXPECT_EQ(existente.Nome, "CLIENTE DEMONSTRACAO");
  // The password comes back decrypted, as typed.
  EXPECT_EQ(existente.Senha, "cliente123");
  EXPECT_TRUE(existente.EmailHabilitado);
  EXPECT_EQ(c.VerificaEmail("ninguem@x.test"), TEmailNovo::Novo);

  // An existing account of another company is linked: no new account, no e-mail.
  TDadosUsuario d = existente;
  d.Perfil = "ADMINISTRADOR";
  d.ArquivosDigitais = true;
  c.iState = TState::TInsert;
  const std::string senhaAntes = Usuario("cliente@demonstracao.com.br", "CTUSU_SENHA");
  // The record keeps the existing account's ID, so the save adds only a link to company 2.
  const auto r = c.GravaUsuario(d, TCadUsuarioControle::GeraHashAtivacao());
  EXPECT_TRUE(r.Gravado);
  EXPECT_FALSE(r.ContaNova);
  // Profiles are stored by id per company: ADMINISTRADOR is 2 here, while it is 1 in company 1.
  EXPECT_EQ(Vinculo("2", 2, "USUEMP_FK_PERFIL_USUARIO"), "2");
  EXPECT_EQ(Vinculo("2", 2, "USUEMP_DOC_DIGITAIS_ACESSO"), "R");
  // Still a single account with that address.
  EXPECT_EQ(LeValor("SELECT COUNT(*) AS N FROM CT_USUARIO WHERE CTUSU_EMAIL = 'cliente@demonstracao.com.br'", "N"), "1");
  EXPECT_EQ(Usuario("cliente@demonstracao.com.br", "CTUSU_SENHA"), senhaAntes);  // the account is not written
}

TEST_F(CadUsuario, ContaNovaDeClienteDaFirmaESuaEdicaoPorFuncionario) {
  TCadUsuarioControle porCliente;
  // Master user 3 with company 1 active.
  porCliente.SetDadosBasicos(Contexto(3, 1));
  // Cria passes the raw text with blanks and capitals; the row below is stored under the trimmed
  // lower-case address.
  const auto r = Cria(porCliente, "  Nova.Conta@Cliente.TEST ");
  ASSERT_TRUE(r.Gravado);
  EXPECT_TRUE(r.ContaNova);
  const std::string email = "nova.conta@cliente.test";
  EXPECT_EQ(Usuario(email, "CTUSU_ID"), r.IDConta);
  // A new account starts not released, as admin, active, and holding the same hash returned for
  // its activation e-mail.
  EXPECT_EQ(Usuario(email, "CTUSU_LIBERADO"), "N");
  EXPECT_EQ(Usuario(email, "CTUSU_ADMIN"), "S");
  EXPECT_EQ(Usuario(email, "CTUSU_SITUACAO"), "A");
  EXPECT_EQ(Usuario(email, "CTUSU_HASH"), r.Hash);
  EXPECT_EQ(r.Hash.size(), 32u);
  // Because a master user created it, it is marked client of the firm and master, and
  // CTUSU_FK_USUARIO points at creator 3.
  EXPECT_EQ(Usuario(email, "CTUSU_CLIENTE_PELM"), "S");
  EXPECT_EQ(Usuario(email, "CTUSU_MASTER"), "S");
  EXPECT_EQ(Usuario(email, "CTUSU_FK_USUARIO"), "3");
  // The password is stored encrypted with ChaveCriptografia; decrypting with "D" gives back the
  // typed text.
  EXPECT_EQ(TCNUtils::Criptografia("D", Usuario(email, "CTUSU_SENHA"), ChaveCriptografia), "senha-1");
  // ADMINISTRADOR is profile 1 in company 1. Without the digital-documents flag the link gets
  // access T and no limit.
  EXPECT_EQ(Vinculo(r.IDConta, 1, "USUEMP_FK_PERFIL_USUARIO"), "1");
  EXPECT_EQ(Vinculo(r.IDConta, 1, "USUEMP_DOC_DIGITAIS_ACESSO"), "T");
  EXPECT_EQ(Vinculo(r.IDConta, 1, "USUEMP_DATA_LIMITE"), "");

  // A limit set elsewhere on the link.
  testsupport::ExecutaNoBanco(Servidor().dataDir(),
                              ("UPDATE USUARIO_EMPRESA SET USUEMP_DATA_LIMITE = '2031-12-31 00:00:00' WHERE "
                               "USUEMP_FK_USUARIO = " + r.IDConta).c_str());

  // Staff edits the user: name, password, situation, profile and access change;
  // the client-of-the-firm flags, the limit, e-mail, admin, release and hash stay.
  TCadUsuarioControle porStaff;
  // Staff user 1 edits in company 1.
  porStaff.SetDadosBasicos(Contexto(1, 1));
  platform::TMemTable lista;
  ASSERT_TRUE(porStaff.getDados(lista, admin::TCampoPesquisaUsuario::Email, email, 0));
  // CarregaCampos reads the selected row of tbListaUsuario and needs the profiles loaded, so the
  // list row is copied there and CarregaPerfis runs first.
  admin::CopiaTabela(lista, porStaff.tbListaUsuario);
  ASSERT_TRUE(porStaff.CarregaPerfis());
  TDadosUsuario d = porStaff.CarregaCampos();
  EXPECT_EQ(d.ID, r.IDConta);
  EXPECT_EQ(d.Senha, "senha-1");
  EXPECT_EQ(d.Perfil, "ADMINISTRADOR");
  // The last-access moment comes from the row.
  EXPECT_NE(d.DataAcesso, 0);
  d.Nome = "NOME NOVO";
  const std::string senhaLonga = std::string(36, 's') + "-2Ab";  // the longest the edit takes: 40
  d.Senha = d.ConfirmaSenha = senhaLonga;
  d.Ativo = false;
  d.Perfil = "CONSULTA";
  d.ArquivosDigitais = true;
  d.Email = "outro@x.test";  // the e-mail is written once, at insert
  // Edit state: the save updates the account named by d.ID instead of inserting.
  porStaff.iState = TState::TAlterando;
  const std::string senhaAntes = Usuario(email, "CTUSU_SENHA");
  // An edit passes no hash; the stored one must stay.
  const auto e = porStaff.GravaUsuario(d, "");
  ASSERT_TRUE(e.Gravado);
  EXPECT_FALSE(e.ContaNova);
  EXPECT_EQ(Usuario(email, "CTUSU_NOME"), "NOME NOVO");
  // Ativo false is written as situation I.
  EXPECT_EQ(Usuario(email, "CTUSU_SITUACAO"), "I");
  // CTUSU_FK_USUARIO now names staff user 1, who saved last.
  EXPECT_EQ(Usuario(email, "CTUSU_FK_USUARIO"), "1");
  EXPECT_NE(Usuario(email, "CTUSU_SENHA"), senhaAntes);
  EXPECT_EQ(TCNUtils::Criptografia("D", Usuario(email, "CTUSU_SENHA"), ChaveCriptografia), senhaLonga);
  EXPECT_EQ(Usuario(email, "CTUSU_CLIENTE_PELM"), "S");
  EXPECT_EQ(Usuario(email, "CTUSU_MASTER"), "S");
  EXPECT_EQ(Usuario(email, "CTUSU_LIBERADO"), "N");
  EXPECT_EQ(Usuario(email, "CTUSU_ADMIN"), "S");
  EXPECT_EQ(Usuario(email, "CTUSU_HASH"), r.Hash);
  // CONSULTA is profile 3 in company 1, and the set flag gives access R.
  EXPECT_EQ(Vinculo(r.IDConta, 1, "USUEMP_FK_PERFIL_USUARIO"), "3");
  EXPECT_EQ(Vinculo(r.IDConta, 1, "USUEMP_DOC_DIGITAIS_ACESSO"), "R");
  // Only the date part is compared, since the column comes back with its time.
  EXPECT_EQ(Vinculo(r.IDConta, 1, "USUEMP_DATA_LIMITE").substr(0, 10), "2031-12-31");
}

// Created by staff, the account is neither client of the firm nor master, unlike one created by a
// master user.
TEST_F(CadUsuario, ContaCriadaPorFuncionarioNaoEClienteDaFirma) {
  TCadUsuarioControle c;
  c.SetDadosBasicos(Contexto(1, 1));
  ASSERT_TRUE(Cria(c, "criada.por.staff@x.test").Gravado);
  EXPECT_EQ(Usuario("criada.por.staff@x.test", "CTUSU_CLIENTE_PELM"), "N");
  EXPECT_EQ(Usuario("criada.por.staff@x.test", "CTUSU_MASTER"), "N");
}

TEST_F(CadUsuario, VinculoRecusadoNaoDuplicaAContaNaNovaTentativa) {
  TCadUsuarioControle c;
  // Staff user with company 2 active.
  c.SetDadosBasicos(Contexto(1, 2));
  const std::string email = "vinculo.falhou@x.test";
  admin::TGravacaoUsuario primeira;
  {
    // While this object lives, the database refuses inserts into USUARIO_EMPRESA; the braces end
    // the refusal before the retry.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "USUARIO_EMPRESA");
    primeira = Cria(c, email);
  }
  // The account row was written and its id returned, but without the link the save counts as
  // failed.
  EXPECT_FALSE(primeira.Gravado);
  ASSERT_FALSE(primeira.IDConta.empty());
  EXPECT_EQ(Usuario(email, "CTUSU_ID"), primeira.IDConta);
  EXPECT_EQ(Vinculo(primeira.IDConta, 2, "USUEMP_ID"), "");

  // The window keeps the account's id on the data page; the second save links it.
  TDadosUsuario d = Novo(email);
  // Carrying that id makes the second save reuse the account instead of inserting another.
  d.ID = primeira.IDConta;
  // A new hash is passed, yet the result reports the one already stored on the account.
  const auto segunda = c.GravaUsuario(d, TCadUsuarioControle::GeraHashAtivacao());
  EXPECT_TRUE(segunda.Gravado);
  EXPECT_TRUE(segunda.ContaNova);              // it still gets its activation e-mail
  EXPECT_EQ(segunda.Hash, primeira.Hash);      // with the hash stored on the account
  EXPECT_EQ(LeValor("SELECT COUNT(*) AS N FROM CT_USUARIO WHERE CTUSU_EMAIL = '" + email + "'", "N"), "1");
  EXPECT_NE(Vinculo(primeira.IDConta, 2, "USUEMP_ID"), "");
}

TEST_F(CadUsuario, EscritaRecusadaOuSemNovoIdNaoGrava) {
  TCadUsuarioControle c;
  c.SetDadosBasicos(Contexto(1, 1));
  {
    // With inserts into CT_USUARIO refused there is no account id and no save.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "CT_USUARIO");
    const auto r = Cria(c, "recusada@x.test");
    EXPECT_FALSE(r.Gravado);
    EXPECT_TRUE(r.IDConta.empty());
  }
  // Without a sequence the server answers no id: nothing is written.
  testsupport::ExecutaNoBanco(Servidor().dataDir(), "DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_USUARIO'");
  // The GERA_ID_USUARIO sequence was deleted just before, so the server gives no id for this
  // attempt.
  const auto r = Cria(c, "sem.id@x.test");
  // The sequence is put back straight after the attempt, with next value 5000.
  testsupport::ExecutaNoBanco(Servidor().dataDir(),
                              "INSERT INTO SEQUENCIA_ID (SEQ_NOME, SEQ_PROXIMO) VALUES ('GERA_ID_USUARIO', 5000)");
  EXPECT_FALSE(r.Gravado);
  EXPECT_EQ(Usuario("sem.id@x.test", "CTUSU_ID"), "");
  EXPECT_EQ(Usuario("recusada@x.test", "CTUSU_ID"), "");

  // An edit of an account that is not there is a failed save.
  TDadosUsuario d = Novo("x@x.test");
  // An id with no account row, saved in edit state.
  d.ID = "987654";
  c.iState = TState::TAlterando;
  EXPECT_FALSE(c.GravaUsuario(d, "").Gravado);
}

TEST_F(CadUsuario, EmailDeAtivacaoChegaOuFalhaComOMotivo) {
  TCadUsuarioControle c;
  // Staff user in company 1.
  c.SetDadosBasicos(Contexto(1, 1));
  TDadosUsuario d = Novo("ativar@x.test");
  std::string erro;
  // With no email.ini in the application folder the send fails, and erro holds the reason shown
  // below.
  EXPECT_FALSE(c.EnviaEmailAtivacao(d, "AB", erro));
  EXPECT_EQ(erro, "O envio de e-mail não está configurado: falta o arquivo email.ini na pasta do programa.");

  // A local SMTP server writes its settings, with its password, into email.ini in the application
  // folder.
  testsupport::SmtpServer smtp;
  smtp.EscreveConfiguracao(home.path(), smtp.senha());
  const std::string hash = TCadUsuarioControle::GeraHashAtivacao();
  // Name and address arrive with blanks and capitals.
  d.Nome = "  ANA  ";
  d.Email = " Ativar@X.test ";
  ASSERT_TRUE(c.EnviaEmailAtivacao(d, hash, erro)) << erro;
  const auto m = smtp.Mensagens().at(0);
  // The only recipient is the trimmed lower-case address.
  EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({"ativar@x.test"}));
  EXPECT_EQ(m["headers"]["subject"], "Trelvano - Brudeck.");
  // The part at index 3 of the captured message holds the HTML body.
  const std::string html = m["parts"][3]["text"];
  // The verification link carries the address URL-encoded, with the at sign as %40, the ampersand
  // escaped as &amp; and the hash as passed.
  EXPECT_NE(html.find("verify.php?email=ativar%40x.test&amp;hash=" + hash + "\""), std::string::npos);
  // The name appears trimmed.
  EXPECT_NE(html.find("Nome: ANA.<br>"), std::string::npos);
}

}  // namespace
