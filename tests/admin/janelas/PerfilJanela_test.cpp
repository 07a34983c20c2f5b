// The profile editor driven offscreen against the real central stand-in:
// search, a new profile, the edit of its rights, refused writes.
#include "admin/janelas/Perfil.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <QKeyEvent>

#include "AdministracaoTeste.h"
#include "support/PerfilDeTeste.h"
#include "admin/janelas/FramePerfil.h"
#include "ui/Texto.h"

namespace janelas_PerfilJanela_test {

using namespace admin;
using administracaoteste::Contexto;
using administracaoteste::DuranteModal;
using administracaoteste::EsperaAte;

namespace {

using ui::S;

// Types `texto` into `edit` key by key, as a user does.
void Digita(QLineEdit* edit, const QString& texto) {
  // Focus goes to the box first so the typed keys reach it as a user's would; each character is
  // then sent as a key press with key code 0 and the character as its text.
  edit->setFocus();
  for (const QChar c : texto) {
    // Sending real key events runs the box's handling of typed keys, which the direct setText
    // calls elsewhere skip: "  gerente " typed this way reads "  GERENTE ", upper-cased with its
    // spaces kept.
    QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &tecla);
  }
}

// A permission object whose option 10 may edit or not.
std::unique_ptr<TPerfilUsuario> Perfil(bool editar) { return testsupport::PerfilDeTeste({{10, true, editar}}); }

// Each test starts with a permission object whose option 10 may edit. The window reads it through
// a getter lambda on every call, so a test can replace or clear perfil_ before the next Abre.
class PerfilJanela : public administracaoteste::JanelaAdministracao {
 protected:
  void SetUp() override {
    JanelaAdministracao::SetUp();
    perfil_ = Perfil(true);
  }
  // The window exists only for this call; the result is DuranteModal's, so false means the modal
  // run itself failed.
  bool Abre(const TDadosBasico& dados, const std::function<void(TfrmPerfil&)>& acao) {
    TfrmPerfil j([this] { return perfil_.get(); });
    return DuranteModal<TfrmPerfil>(j, dados, acao);
  }
  // The result of EsperaAte is dropped here: a window still working shows up only in the checks
  // that follow.
  static void Espera(TfrmPerfil& j) { EsperaAte([&] { return !j.Trabalhando(); }); }
  // The tests pass index 0 to search by id and 1 to search by description; the search runs to its
  // end before the rows are read.
  static void Pesquisa(TfrmPerfil& j, int campo, const char* texto) {
    j.edtCampoPesquisa->setCurrentIndex(campo);
    j.edtPesquisa->setText(QString::fromUtf8(texto));
    j.btnSearch->click();
    Espera(j);
  }
  // Reads the table behind the grid in its current order, so a sort shows up in the order of the
  // returned descriptions.
  static std::vector<std::string> Descricoes(TfrmPerfil& j) {
    std::vector<std::string> out;
    auto& t = j.tableListaPerfil;
    for (int r = 0; r < t.RecordCount(); ++r) out.push_back(t.CellText(r, t.FieldByName("PERF_DESCRICAO").Index()));
    return out;
  }
  // Gives nullptr for an option the window does not offer, and callers dereference the result, so
  // pass only tags that Tags lists.
  static TFramePerfil* Opcao(TfrmPerfil& j, int opcao) {
    for (auto* f : j.Opcoes())
      if (f->Tag() == opcao) return f;
    return nullptr;
  }
  static std::vector<int> Tags(TfrmPerfil& j) {
    std::vector<int> out;
    for (auto* f : j.Opcoes()) out.push_back(f->Tag());
    return out;
  }
  // The rights of profile `id` as "option:access edit;..." in option order.
  std::string Direitos(const std::string& id) const {
    // GROUP_CONCAT runs over an inner query ordered by option, so rows (80,1,'S','N') and
    // (80,2,'N','N') read "1:SN;2:NN". The id is pasted into the SQL, so callers pass numeric ids
    // taken from the database.
    return Banco("SELECT GROUP_CONCAT(PUD_FK_OPCAO_PROGRAMA || ':' || PUD_PERMISSAO_ACESSAR || PUD_PERMISSAO_EDITAR, "
                 "';') FROM (SELECT * FROM PERFIL_USUARIO_DIREITO WHERE PUD_FK_PERFIL_USUARIO = " +
                 id + " ORDER BY PUD_FK_OPCAO_PROGRAMA)");
  }

  std::unique_ptr<TPerfilUsuario> perfil_;
};

// Context 3 sees only company 1. A description search matches any part of the text regardless of
// case ("sulT" finds CONSULTA), while an id search matches a whole id.
TEST_F(PerfilJanela, PesquisaPorDescricaoEPorID) {
  ASSERT_TRUE(Abre(Contexto(3), [&](TfrmPerfil& j) {
    EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
    EXPECT_EQ(S(j.edtCampoPesquisa->currentText()), "Descrição");
    EXPECT_EQ(j.tableListaPerfil.RecordCount(), 0);  // filled by the search
    Pesquisa(j, 1, "");
    EXPECT_EQ(Descricoes(j), (std::vector<std::string>{"ADMINISTRADOR", "CONSULTA"}));  // company 1 only
    Pesquisa(j, 1, "sulT");
    EXPECT_EQ(Descricoes(j), (std::vector<std::string>{"CONSULTA"}));
    Pesquisa(j, 1, "it's");  // a quote in the text is only text
    EXPECT_TRUE(Descricoes(j).empty());
    Pesquisa(j, 0, "3");
    EXPECT_EQ(Descricoes(j), (std::vector<std::string>{"CONSULTA"}));
    Pesquisa(j, 0, "2");  // the profile of another company
    EXPECT_TRUE(Descricoes(j).empty());
    Pesquisa(j, 0, "1 OR 1=1");  // not an id: nothing, never another company's rows
    EXPECT_TRUE(Descricoes(j).empty());
    Pesquisa(j, 1, "");
    // A click on a column's header sorts the list by that column.
    j.tableListaPerfil.SetIndexFieldNames("PERF_DESCRICAO:D");
    EXPECT_EQ(Descricoes(j).front(), "CONSULTA");
    Q_EMIT j.GridLista->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Descricoes(j).front(), "ADMINISTRADOR");
  }));
  EXPECT_TRUE(dialogos.Texts().empty());
}

// The tags exclude 4 and 5 for this user, and the rights written mirror exactly the tags shown.
TEST_F(PerfilJanela, NovoPerfilGravaUmDireitoPorOpcaoOferecida) {
  ASSERT_TRUE(Abre(Contexto(3), [&](TfrmPerfil& j) {
    EXPECT_TRUE(j.btnNovo->isVisible());
    j.btnNovo->click();
    Espera(j);
    EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbDados);
    EXPECT_FALSE(j.btnNovo->isEnabled());
    EXPECT_FALSE(j.btnEditar->isEnabled());
    // A client of the firm: every option but 4 and 5, all unticked.
    EXPECT_EQ(Tags(j), (std::vector<int>{1, 2, 3, 6, 7, 8, 9, 10, 11, 12}));
    for (auto* f : j.Opcoes()) EXPECT_FALSE(f->cbkAcessa->isChecked() || f->cbkEditar->isChecked());
    EXPECT_EQ(S(Opcao(j, 8)->lblDescricaoPerfil->text()), "CONFIGURAÇÃO");
    // Blank description: refused before anything is written.
    j.btnGravar->click();
    EXPECT_EQ(dialogos.Texts().back(), "Informe uma descrição para o Perfil.");
    // The description is stored without the surrounding spaces: the list and the table hold
    // "GERENTE".
    Digita(j.edtDescricao, "  gerente ");
    EXPECT_EQ(S(j.edtDescricao->text()), "  GERENTE ");
    j.btnGravar->click();
    Espera(j);
    EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
    EXPECT_TRUE(j.btnNovo->isEnabled());
    // Returning to the list empties the option frames.
    EXPECT_TRUE(j.ListBoxPerfil->count() == 0);
    EXPECT_NE(std::find(Descricoes(j).begin(), Descricoes(j).end(), "GERENTE"), Descricoes(j).end());
  }));
  EXPECT_EQ(dialogos.Texts().back(), "Dados gravado com sucesso!");
  const std::string id = Banco("SELECT PERF_ID FROM PERFIL_USUARIO WHERE PERF_DESCRICAO = 'GERENTE'");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(Banco("SELECT PERF_FK_EMPRESA FROM PERFIL_USUARIO WHERE PERF_ID = " + id), "1");
  // One "NN" row for each of the ten offered options, in option order, and none for 4 or 5.
  EXPECT_EQ(Direitos(id), "1:NN;2:NN;3:NN;6:NN;7:NN;8:NN;9:NN;10:NN;11:NN;12:NN");
}

TEST_F(PerfilJanela, EditarDireitosAtualizaEAcrescenta) {
  // Profile 80 is rebuilt from scratch, including rows for 4, 8, 9 and 11, which context 2 is not
  // offered.
  Executa("INSERT OR REPLACE INTO PERFIL_USUARIO VALUES (80, 'EDICAO', 1);"
          "DELETE FROM PERFIL_USUARIO_DIREITO WHERE PUD_FK_PERFIL_USUARIO = 80;"
          "INSERT INTO PERFIL_USUARIO_DIREITO VALUES (80, 1, 'S', 'N'), (80, 2, 'N', 'N'), (80, 4, 'S', 'S'), "
          "(80, 8, 'S', 'S'), (80, 9, 'S', 'N'), (80, 11, 'N', 'S');");
  // A user who is not a client of the firm: no rows for 8, 9 and 11.
  ASSERT_TRUE(Abre(Contexto(2), [&](TfrmPerfil& j) {
    Pesquisa(j, 0, "80");
    ASSERT_EQ(j.tableListaPerfil.RecordCount(), 1);
    j.btnEditar->click();
    Espera(j);
    EXPECT_EQ(j.iState(), TState::TAlterando);
    EXPECT_EQ(S(j.edtDescricao->text()), "EDICAO");
    EXPECT_EQ(Tags(j), (std::vector<int>{1, 2, 3, 6, 7, 10, 12}));
    EXPECT_TRUE(Opcao(j, 1)->cbkAcessa->isChecked());
    EXPECT_FALSE(Opcao(j, 1)->cbkEditar->isChecked());
    EXPECT_FALSE(Opcao(j, 3)->cbkAcessa->isChecked());  // no row yet
    Opcao(j, 1)->cbkEditar->setChecked(true);
    Opcao(j, 2)->cbkAcessa->setChecked(true);
    Opcao(j, 3)->cbkAcessa->setChecked(true);
    j.edtDescricao->setText("EDICAO NOVA");
    j.btnGravar->click();
    Espera(j);
  }));
  EXPECT_EQ(dialogos.Texts().back(), "Dados gravado com sucesso!");
  EXPECT_EQ(Banco("SELECT PERF_DESCRICAO FROM PERFIL_USUARIO WHERE PERF_ID = 80"), "EDICAO NOVA");
  // Updated in place, the missing offered rows added, 4, 8, 9 and 11 untouched.
  EXPECT_EQ(Direitos("80"), "1:SS;2:SN;3:SN;4:SS;6:NN;7:NN;8:SS;9:SN;10:NN;11:NS;12:NN");
}

TEST_F(PerfilJanela, GravacoesRecusadasSaoInformadas) {
  Executa("INSERT OR REPLACE INTO PERFIL_USUARIO VALUES (81, 'RECUSA', 1);"
          "DELETE FROM PERFIL_USUARIO_DIREITO WHERE PUD_FK_PERFIL_USUARIO = 81;"
          "INSERT INTO PERFIL_USUARIO_DIREITO VALUES (81, 1, 'N', 'N');");
  ASSERT_TRUE(Abre(Contexto(3), [&](TfrmPerfil& j) {
    {
      // A profile the server refuses: nothing written, the page stays as typed.
      testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "PERFIL_USUARIO");
      j.btnNovo->click();
      Espera(j);
      j.edtDescricao->setText("RECUSADO");
      Opcao(j, 1)->cbkAcessa->setChecked(true);
      j.btnGravar->click();
      Espera(j);
      EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbDados);
      EXPECT_EQ(S(j.edtDescricao->text()), "RECUSADO");
      EXPECT_TRUE(Opcao(j, 1)->cbkAcessa->isChecked());
    }
    // Back to the list: what was typed goes on the user's word.
    dialogos.Answer(ui::TModalResult::mrYes);
    j.btnVoltarClick();
    // No new id from the server: nothing written.
    Executa("DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'S_PERFIL_USUARIO';");
    j.btnNovo->click();
    Espera(j);
    j.edtDescricao->setText("SEM CODIGO");
    j.btnGravar->click();
    Espera(j);
    Executa("INSERT OR IGNORE INTO SEQUENCIA_ID (SEQ_NOME, SEQ_PROXIMO) VALUES ('S_PERFIL_USUARIO', 500);");
    dialogos.Answer(ui::TModalResult::mrYes);
    j.btnVoltarClick();
    // The profile is written but its rights are refused: said so.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "PERFIL_USUARIO_DIREITO");
    Pesquisa(j, 0, "81");
    j.btnEditar->click();
    Espera(j);
    Opcao(j, 1)->cbkAcessa->setChecked(true);
    j.btnGravar->click();
    Espera(j);
    EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
  }));
  // The dialogs are expected in this order: failure, discard question, failure, discard question,
  // partial failure. Index 3 is erased before 1 so that 1 still points at the first question,
  // leaving the three errors at 0, 1 and 2.
  auto d = dialogos.Shown();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[1].Text, ui::TForm::kPerguntaDescarte);
  EXPECT_EQ(d[3].Text, ui::TForm::kPerguntaDescarte);
  d.erase(d.begin() + 3);
  d.erase(d.begin() + 1);
  EXPECT_EQ(d[0].Text.rfind("Não foi possivel gravar os dados!\rNão foi possível gravar o perfil.", 0), 0u) << d[0].Text;
  EXPECT_EQ(d[1].Text,
            "Não foi possivel gravar os dados!\rNão foi possível obter um novo código do servidor. Nada foi gravado.");
  EXPECT_EQ(d[2].Text.rfind("O perfil foi gravado, mas nem todos os direitos:\rNão foi possível gravar os direitos da "
                            "opção CONSULTA DF-E.",
                            0),
            0u)
      << d[2].Text;
  for (const auto& m : d) EXPECT_EQ(m.Type, ui::TMsgDlgType::mtError);
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM PERFIL_USUARIO WHERE PERF_DESCRICAO IN ('RECUSADO', 'SEM CODIGO')"), "0");
  // No profile with an id below 1 shows that no made-up id was written when the server gave none.
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM PERFIL_USUARIO WHERE PERF_ID < 1"), "0");
  // Option 1 stays NN although it was ticked, because its update was refused; option 2 is present,
  // added as a new row.
  EXPECT_EQ(Direitos("81").substr(0, 6), "1:NN;2");  // the refused row kept, the missing ones added
}

TEST_F(PerfilJanela, NovoEEditarSoComDireitoDeEditarPerfis) {
  struct Caso {
    const char* nome;
    bool temPerfil, editar;
    int usuario;
  } casos[] = {{"edita perfis", true, true, 3},
               {"so acessa", true, false, 3},
               {"sem objeto de perfil", false, false, 3},
               {"funcionario sem perfil", false, false, 1}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Null perfil_ makes the window's getter return nullptr, the "sem objeto de perfil" case.
    perfil_ = c.temPerfil ? Perfil(c.editar) : nullptr;
    ASSERT_TRUE(Abre(Contexto(c.usuario), [&](TfrmPerfil& j) {
      EXPECT_EQ(j.btnNovo->isVisible(), c.editar);
      EXPECT_EQ(j.btnEditar->isVisible(), c.editar);
    }));
  }
  // Editing with an empty list is refused.
  perfil_ = Perfil(true);
  ASSERT_TRUE(Abre(Contexto(3), [&](TfrmPerfil& j) {
    // No search has run yet, so the list is empty and the click stays on the listing page with one
    // message.
    j.btnEditar->click();
    EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
  }));
  EXPECT_EQ(dialogos.Texts(), (std::vector<std::string>{"Não há dados para serem editados!"}));
}

}  // namespace

}  // namespace janelas_PerfilJanela_test
