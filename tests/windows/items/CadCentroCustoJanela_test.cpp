// The cost-centre register window, offscreen, against the real stand-in with
// the demo data: list and search, new, edit (creation moment kept), refused
// saves with their toasts at the top, the edit right of the profile, and the
// one window the program keeps.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "JanelasItensTeste.h"
#include "windows/items/CadCentroCusto.h"

namespace {

using itens::TfrmCadCentroCusto;
using namespace itensteste;

class JanelaCentroCusto : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    perfil = Perfil();
    admin::TLigacaoCadastro l;
    l.PerfilUsuario = [this]() -> const admin::TPerfilUsuario* { return perfil.get(); };
    j = std::make_unique<TfrmCadCentroCusto>(l);
  }
  void TearDown() override {
    j->Aguarda();
    j.reset();
    JanelaItensFixture::TearDown();
  }
  void Pesquisa() {
    j->btnSearchClick();
    ASSERT_TRUE(EsperaAte([&] { return !j->Trabalhando() && j->GridListaCentroCusto->isVisible(); }));
  }
  void Grava() {
    j->btnGravarClick();
    ASSERT_TRUE(EsperaAte([&] { return !j->Trabalhando(); }));
  }
  int Linhas() const { return j->GridListaCentroCusto->model()->rowCount(); }
  // The toast now shown is in the upper half of the window.
  bool AvisoNoTopo() const {
    QWidget* t = ui::TLoading::Toast();
    return t && t->mapTo(j.get(), QPoint(0, 0)).y() < j->height() / 2;
  }
  static std::string Campo(const std::string& codigo, const char* campo) {
    return Valor("SELECT * FROM CENTRO_CUSTO WHERE CC_CODIGO = '" + codigo + "'", campo);
  }

  std::unique_ptr<admin::TPerfilUsuario> perfil;
  std::unique_ptr<TfrmCadCentroCusto> j;
};

TEST_F(JanelaCentroCusto, ListaNovoEEdicao) {
  j->ChamaForm(Cliente());
  ASSERT_TRUE(EsperaAte([&] { return j->isVisible(); }));
  EXPECT_EQ(j->windowTitle(), "Cadastro de Centro de Custo");
  EXPECT_EQ(j->lblEmpresaAtiva->text().toStdString(),
            "COMERCIO EXEMPLO DE VILA VELHA LTDA\n11.444.777/0001-61 - VILA VELHA - ES");
  EXPECT_TRUE(j->btnNovo->isEnabled());
  EXPECT_TRUE(j->btnExcluir->isHidden());
  EXPECT_EQ(Linhas(), 0);
  EXPECT_EQ(j->edtSituacaoPesquisa->currentText(), "Ativo");
  Pesquisa();
  EXPECT_EQ(Linhas(), 4);
  EXPECT_EQ(j->GridListaCentroCusto->model()->headerData(2, Qt::Horizontal).toString().toStdString(),
            "Descrição Centro Custo");
  j->edtSituacaoPesquisa->setCurrentText("Todos");
  Pesquisa();
  EXPECT_EQ(Linhas(), 5);

  // "Editar" without a row, then "Novo" with a missing description.
  j->Controle().tableListaCentroCusto.EmptyDataSet();
  j->btnEditarClick();
  EXPECT_EQ(UltimoAviso(), "Selecione um centro de custo para editar. ");
  EXPECT_TRUE(AvisoNoTopo());
  j->btnNovoClick();
  ASSERT_EQ(j->tcCentroCusto->currentWidget(), j->tbDados);
  EXPECT_EQ(j->iState(), admin::TState::TInsert);
  EXPECT_FALSE(j->btnNovo->isEnabled());
  Q_EMIT j->edtCodigo->textEdited("qua");
  EXPECT_EQ(j->edtCodigo->text(), "QUA");
  j->btnGravarClick();
  EXPECT_EQ(UltimoAviso(), "Informe uma descrição para o centro de custo! ");
  EXPECT_EQ(Conta("CENTRO_CUSTO WHERE CC_CODIGO = 'QUA'"), 0);
  j->edtDescricao->setText(" QUALIDADE ");
  Grava();
  EXPECT_EQ(UltimoAviso(), "DADOS GRAVADO COM SUCESSO!");
  EXPECT_TRUE(AvisoNoTopo());
  EXPECT_EQ(j->tcCentroCusto->currentWidget(), j->tbListagem);
  EXPECT_TRUE(j->btnNovo->isEnabled());
  EXPECT_EQ(Campo("QUA", "CC_DESCRICAO"), "QUALIDADE");
  // The list is read again.
  ASSERT_TRUE(EsperaAte([&] { return !j->Trabalhando() && Linhas() == 6; }));

  // Edit the new one: inactive, another description; its date stays.
  Executa("UPDATE CENTRO_CUSTO SET CC_DATA_CADASTRO = '2024-03-05 08:30:00' WHERE CC_CODIGO = 'QUA'");
  auto& lista = j->Controle().tableListaCentroCusto;
  ASSERT_TRUE(lista.Locate("CC_CODIGO", platform::TFieldValue(std::string("QUA"))));
  j->btnEditarClick();
  ASSERT_EQ(j->tcCentroCusto->currentWidget(), j->tbDados);
  EXPECT_EQ(j->iState(), admin::TState::TAlterando);
  EXPECT_EQ(j->edtCodigo->text(), "QUA");
  EXPECT_EQ(j->edtDescricao->text(), "QUALIDADE");
  EXPECT_EQ(j->edtSituacao->currentText(), "Ativo");
  EXPECT_FALSE(j->edtID->text().isEmpty());
  j->edtDescricao->setText("QUALIDADE E SEGURANÇA");
  j->edtSituacao->setCurrentText("Inativo");
  {
    // A refused save keeps the typed data on the page.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "CENTRO_CUSTO");
    Grava();
    EXPECT_EQ(UltimoAviso(), "OCORREU EU ERRO AO GRAVAR OS DADOS. ");
    EXPECT_EQ(j->tcCentroCusto->currentWidget(), j->tbDados);
    EXPECT_EQ(j->edtDescricao->text().toStdString(), "QUALIDADE E SEGURANÇA");
  }
  Grava();
  EXPECT_EQ(UltimoAviso(), "DADOS GRAVADO COM SUCESSO!");
  EXPECT_EQ(Campo("QUA", "CC_DESCRICAO"), "QUALIDADE E SEGURANÇA");
  EXPECT_EQ(Campo("QUA", "CC_SITUACAO"), "I");
  EXPECT_EQ(Campo("QUA", "CC_DATA_CADASTRO"), "2024-03-05 08:30:00");
  EXPECT_EQ(Conta("CENTRO_CUSTO WHERE CC_CODIGO = 'QUA'"), 1);

  // "Voltar" from a new entry asks before it drops what was typed, and then
  // leaves the list as it was.
  ASSERT_TRUE(EsperaAte([&] { return !j->Trabalhando(); }));
  j->btnNovoClick();
  j->edtCodigo->setText("X");
  ui::TDialogRecorder dialogos;
  dialogos.Answer(ui::TModalResult::mrYes);
  j->btnVoltarClick();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{ui::TForm::kPerguntaDescarte});
  EXPECT_EQ(j->tcCentroCusto->currentWidget(), j->tbListagem);
  EXPECT_TRUE(j->edtCodigo->text().isEmpty());
  EXPECT_TRUE(j->btnEditar->isEnabled());
}

// Another workstation edits the same cost centre while this window's data
// page is open: the save writes only what the user changed here (an
// inactivation does not undo the other's new description), and a field both
// changed is written only with the user's word.
struct CasoOutraEstacao {
  const char* nome;
  const char* descricao;       // what the user types ("" leaves it)
  ui::TModalResult resposta;   // the answer to the question, when one is put
  bool pergunta;
  const char* descricaoFinal;  // on the server at the end
  bool gravou;                 // the save went through (else the page stays with what was typed)
};

class OutraEstacaoNoCentroCusto : public JanelaCentroCusto,
                                  public ::testing::WithParamInterface<CasoOutraEstacao> {
 protected:
  ui::TDialogRecorder dialogos;
};

TEST_P(OutraEstacaoNoCentroCusto, TheOthersChangeIsNotUndoneWithoutTheUsersWord) {
  const CasoOutraEstacao& c = GetParam();
  if (c.pergunta) dialogos.Answer(c.resposta);
  j->ChamaForm(Cliente());
  ASSERT_TRUE(EsperaAte([&] { return j->isVisible(); }));
  Pesquisa();
  ASSERT_TRUE(j->Controle().tableListaCentroCusto.Locate("CC_CODIGO", platform::TFieldValue(std::string("LOG"))));
  j->btnEditarClick();
  ASSERT_EQ(j->edtDescricao->text().toStdString(), "LOGÍSTICA E EXPEDIÇÃO");
  Executa("UPDATE CENTRO_CUSTO SET CC_DESCRICAO = 'LOGÍSTICA, EXPEDIÇÃO E FROTA' WHERE CC_CODIGO = 'LOG'");
  if (*c.descricao) j->edtDescricao->setText(QString::fromUtf8(c.descricao));
  j->edtSituacao->setCurrentText("Inativo");
  Grava();

  const auto d = dialogos.Shown();
  EXPECT_EQ(!d.empty() && d.front().Type == ui::TMsgDlgType::mtConfirmation, c.pergunta);
  if (c.pergunta && !d.empty()) {
    EXPECT_NE(d.front().Text.find("- Descrição: no servidor agora \"LOGÍSTICA, EXPEDIÇÃO E FROTA\" (era "
                                  "\"LOGÍSTICA E EXPEDIÇÃO\" ao abrir); o seu valor: \"" + std::string(c.descricao) + "\""),
              std::string::npos)
        << d.front().Text;
  }
  ASSERT_TRUE(EsperaAte([&] { return !j->Trabalhando(); }));
  EXPECT_EQ(Campo("LOG", "CC_DESCRICAO"), c.descricaoFinal);
  EXPECT_EQ(Campo("LOG", "CC_SITUACAO"), c.gravou ? "I" : "A");
  if (c.gravou) {
    EXPECT_EQ(UltimoAviso(), "DADOS GRAVADO COM SUCESSO!");
  } else {
    // Nothing typed is lost.
    EXPECT_EQ(j->tcCentroCusto->currentWidget(), j->tbDados);
    EXPECT_EQ(j->edtDescricao->text().toStdString(), c.descricao);
    EXPECT_EQ(j->edtSituacao->currentText(), "Inativo");
  }
  Executa("UPDATE CENTRO_CUSTO SET CC_DESCRICAO = 'LOGÍSTICA E EXPEDIÇÃO', CC_SITUACAO = 'A' WHERE CC_CODIGO = 'LOG'");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, OutraEstacaoNoCentroCusto,
    ::testing::Values(
        CasoOutraEstacao{"SoASituacao", "", ui::TModalResult::mrNone, false, "LOGÍSTICA, EXPEDIÇÃO E FROTA", true},
        CasoOutraEstacao{"DescricaoSim", "LOGÍSTICA", ui::TModalResult::mrYes, true, "LOGÍSTICA", true},
        CasoOutraEstacao{"DescricaoNao", "LOGÍSTICA", ui::TModalResult::mrNo, true, "LOGÍSTICA, EXPEDIÇÃO E FROTA",
                         true},
        CasoOutraEstacao{"DescricaoCancelar", "LOGÍSTICA", ui::TModalResult::mrCancel, true,
                         "LOGÍSTICA, EXPEDIÇÃO E FROTA", false}),
    [](const ::testing::TestParamInfo<CasoOutraEstacao>& i) { return i.param.nome; });

TEST_F(JanelaCentroCusto, OutraEmpresaEDireitoDeEditar) {
  j->ChamaForm(Cliente());
  Pesquisa();
  EXPECT_EQ(Linhas(), 4);
  j->close();
  // The same company again keeps the list; another one empties it.
  j->ChamaForm(Cliente());
  EXPECT_EQ(Linhas(), 4);
  auto outra = Cliente();
  outra.EmpresaAtivaID = "1";
  outra.EmpresaAtivaRazao = "EMPRESA DEMONSTRACAO LTDA";
  j->close();
  j->ChamaForm(outra);
  EXPECT_EQ(Linhas(), 0);
  EXPECT_EQ(j->lblEmpresaAtiva->text().left(25).toStdString(), "EMPRESA DEMONSTRACAO LTDA");
  j->close();

  // A profile without the cost-centre edit right: nothing to create or edit.
  perfil->CentroCustoEditar = false;
  perfil->UsuarioEditar = true;
  j->ChamaForm(Cliente());
  EXPECT_FALSE(j->btnNovo->isEnabled());
  EXPECT_FALSE(j->btnEditar->isEnabled());
  j->close();
  // Staff of the firm without a profile may edit.
  perfil.reset();
  auto staff = Cliente();
  staff.UsuarioFuncionarioPelm = "S";
  j->ChamaForm(staff);
  EXPECT_TRUE(j->btnNovo->isEnabled());
}

TEST_F(JanelaCentroCusto, JanelaUnicaDoPrograma) {
  admin::TLigacaoCadastro l;
  auto& a = itens::frmCadCentroCusto(l);
  auto& b = itens::frmCadCentroCusto(l);
  EXPECT_EQ(&a, &b);
  a.ChamaForm(Cliente());
  a.close();
  EXPECT_EQ(&itens::frmCadCentroCusto(l), &a);  // closing only hides it
  itens::LiberaFrmCadCentroCusto();
}

// Renders the register's list (every situation) and its data page with a
// cost centre being edited; with TRELVANO_CAPTURA=<prefix> they are kept as
// <prefix>-cadastro-lista.png and <prefix>-cadastro-dados.png.
TEST_F(JanelaCentroCusto, CapturaCentroCusto) {
  j->ChamaForm(Cliente());
  ASSERT_TRUE(EsperaAte([&] { return j->isVisible(); }));
  j->edtSituacaoPesquisa->setCurrentText("Todos");
  Pesquisa();
  ASSERT_EQ(Linhas(), 5);
  QCoreApplication::processEvents();
  EXPECT_EQ(apptest::GuardaCaptura(*j, "cadastro-lista").size(), j->size());
  j->GridListaCentroCusto->selectRow(1);
  j->btnEditarClick();
  ASSERT_EQ(j->tcCentroCusto->currentWidget(), j->tbDados);
  QCoreApplication::processEvents();
  EXPECT_EQ(apptest::GuardaCaptura(*j, "cadastro-dados").size(), j->size());
  j->btnVoltarClick();
}

}  // namespace
