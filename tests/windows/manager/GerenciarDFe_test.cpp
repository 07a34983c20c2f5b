// The management window driven offscreen against the real stand-in with the
// demo data of company 2.
#include "windows/manager/GerenciarDFe.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <optional>
#include <set>

#include "JanelaGerenciarTeste.h"
#include "platform/AppFolder.h"
#include "platform/Errors.h"
#include "server/CNUtils.h"
#include "support/Ambiente.h"
#include "support/CentralComFalhas.h"
#include "support/FalhaLeitura.h"
#include "support/Files.h"
#include "support/ServidorParado.h"
#include "support/TempDir.h"
#include "windows/manager/GradesGerenciar.h"
#include "windows/manager/ModeloGrade.h"
#include "ui/Application.h"
#include "ui/Entradas.h"
#include "ui/Texto.h"

using namespace gerenciar;
using apptest::EsperaAte;
using gerenciarteste::JanelaGerenciar;

namespace {

using ui::S;

// Types into a line edit as a user does (key presses), or presses a key.
void Tecla(QWidget* w, int tecla, const QString& texto = {}) {
  QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
  QCoreApplication::sendEvent(w, &release);
}
void Digita(QWidget* w, const QString& texto) {
  for (QChar c : texto) Tecla(w, c.toUpper().unicode(), QString(c));
}

std::set<int> Ids(platform::TMemTable& t, const char* campo = "NFE_ID") {
  std::set<int> ids;
  for (int r = 0; r < t.RecordCount(); ++r)
    ids.insert(static_cast<int>(platform::ValueAsInt64(t.Cell(r, static_cast<std::size_t>(t.FieldByName(campo).Index())))));
  return ids;
}

TEST_F(JanelaGerenciar, AberturaParaClienteComCentroDeCusto) {
  auto& j = Abre();
  EXPECT_EQ(j.Caption(), "Gerenciar DF-e");
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_EQ(S(j.lblTitulo->text()), "Gerenciar DF-e [ NF-e ]");
  EXPECT_EQ(S(j.lblEmpresaAtiva->text()), "COMERCIO EXEMPLO DE VILA VELHA LTDA\n 11.444.777/0001-61 - VILA VELHA - ES");
  const QDate hoje = QDate::currentDate();
  EXPECT_EQ(j.edtDe->date(), QDate(hoje.year(), hoje.month(), 1).addMonths(-1));
  EXPECT_EQ(j.edtDeCTe->date(), j.edtDe->date());
  EXPECT_EQ(j.edtDeNFSe->date(), j.edtDe->date());
  for (auto* d : {j.edtAte, j.edtAteCTe, j.edtAteNFSe}) EXPECT_EQ(d->date(), hoje);
  EXPECT_EQ(j.edtSituacaoManifestoNfe->currentIndex(), 6);
  EXPECT_EQ(j.edtSituacaoNFe->currentIndex(), 1);
  EXPECT_EQ(j.edtOrdenaNFe->currentIndex(), 3);
  // The list waits for a search.
  EXPECT_EQ(j.Controle().tableNotaFiscal.RecordCount(), 0);
  // Client of the firm in a company with cost centres: every sign and legend.
  EXPECT_TRUE(j.Controle().UsaCentroCusto());
  for (QWidget* w : {static_cast<QWidget*>(j.lblCentroCustoOK), static_cast<QWidget*>(j.lblItensOK),
                     static_cast<QWidget*>(j.lblAlert)})
    EXPECT_TRUE(w->isVisible()) << S(w->objectName());
  for (int c : {kColunaRelProdNFe, kColunaCentroCustoNFe, kColunaPelmNFe}) EXPECT_FALSE(j.gridNFe->isColumnHidden(c));
  EXPECT_TRUE(j.gridNFe->isColumnHidden(kColunaCategoriaNFe));
  // Edit right and NFS-e access from the profile; features not built here
  // stay off, the item and category features are on.
  EXPECT_TRUE(j.Habilitacao().Manifestar);
  EXPECT_TRUE(j.btnNFSe->isEnabled());
  for (QPushButton* b : {j.btnManifestar, j.btnManifestarCTe, j.btnItensNF, j.btnFiltraCategoria, j.txtLimpaFiltro})
    EXPECT_TRUE(b->isEnabled()) << S(b->objectName());
  // The main window hides while this one is shown, and comes back after.
  EXPECT_FALSE(principal_.isVisible());
  j.close();
  EXPECT_TRUE(principal_.isVisible());
}

TEST_F(JanelaGerenciar, AberturaParaFuncionarioDaFirma) {
  auto& j = Abre(true);
  EXPECT_FALSE(j.Controle().UsaCentroCusto());
  for (QWidget* w : {static_cast<QWidget*>(j.lblCentroCustoOK), static_cast<QWidget*>(j.lblItensOK),
                     static_cast<QWidget*>(j.imgAlert)})
    EXPECT_FALSE(w->isVisible()) << S(w->objectName());
  for (int c : {kColunaRelProdNFe, kColunaCentroCustoNFe, kColunaPelmNFe, kColunaCategoriaNFe})
    EXPECT_TRUE(j.gridNFe->isColumnHidden(c));
  EXPECT_TRUE(j.btnNFSe->isEnabled());
  EXPECT_TRUE(j.Habilitacao().Manifestar);
}

TEST_F(JanelaGerenciar, PesquisaDeNFeOrdemEMarcarTodas) {
  auto& j = Abre();
  auto& t = j.Controle().tableNotaFiscal;
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  EXPECT_EQ(Ids(t), (std::set<int>{9001, 9003, 9004, 7201}));
  EXPECT_TRUE(j.gridNFe->alternatingRowColors());
  // Situation and manifest columns in bold colours, signs as pictures.
  auto* m = j.ModeloNFe();
  Seleciona(t, "NFE_ID", 9003);
  const int linha = t.RecNo() - 1;
  EXPECT_EQ(m->data(m->index(linha, kColunaManifestoNFe)).toString().toStdString(), "Ciência Operação");
  EXPECT_EQ(m->data(m->index(linha, kColunaManifestoNFe), Qt::ForegroundRole).value<QColor>(), QColor(0x21, 0xAC, 0x04));
  EXPECT_TRUE(m->data(m->index(linha, kColunaManifestoNFe), Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(m->data(m->index(linha, kColunaTipoItemNFe), Qt::DecorationRole).isNull());
  EXPECT_EQ(S(m->data(m->index(linha, kColunaTipoItemNFe), Qt::ToolTipRole).toString()), "Utilização Pendente");
  EXPECT_EQ(S(m->data(m->index(linha, 11)).toString()).find(','), S(m->data(m->index(linha, 11)).toString()).size() - 3);

  // A click on the issuer's title orders by issuer.
  j.gridNFe->horizontalHeader()->sectionClicked(10);
  EXPECT_EQ(t.IndexFieldNames(), "NFE_RAZAO_EMIT");
  std::string anterior;
  for (int r = 0; r < t.RecordCount(); ++r) {
    const std::string emitente = t.CellText(r, static_cast<std::size_t>(t.FieldByName("NFE_RAZAO_EMIT").Index()));
    EXPECT_LE(anterior, emitente);
    anterior = emitente;
  }
  // "Selecionar todos" ticks every row, and unticks them again.
  j.cbkTodos->click();
  for (int r = 0; r < t.RecordCount(); ++r) EXPECT_EQ(m->data(m->index(r, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(j.gridNFe->isVisible());
  j.cbkTodos->click();
  EXPECT_FALSE(j.FiltraNotasSelecionadas());
  j.Controle().RemoveFiltro();
  // A tick by hand goes through the model.
  EXPECT_TRUE(m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(j.FiltraNotasSelecionadas());
  EXPECT_EQ(t.RecordCount(), 1);

  // A new search turns the filter off and unticks the box.
  j.cbkTodos->setChecked(true);
  j.edtPesquisaNFe->setText("4521");
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  EXPECT_EQ(Ids(t), std::set<int>{9001});
  EXPECT_FALSE(j.cbkTodos->isChecked());
  EXPECT_FALSE(t.Filtered());
}

TEST_F(JanelaGerenciar, FiltrosAjustadosEPesquisaDeNumeroComPorcento) {
  auto& j = Abre();
  // Date kind "Data de Confirmação" turns the manifest choice to "Confirmadas".
  j.edtDataNFe->setCurrentIndex(1);
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  EXPECT_EQ(j.edtSituacaoManifestoNfe->currentIndex(), 5);
  EXPECT_EQ(Ids(j.Controle().tableNotaFiscal), std::set<int>{9002});
  // "Confirmadas" with the issue date turns the date kind.
  j.edtDataNFe->setCurrentIndex(0);
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  EXPECT_EQ(j.edtDataNFe->currentIndex(), 1);

  // A number search takes any text as its pattern: "%" reaches the server
  // intact and matches there.
  j.edtSituacaoManifestoNfe->setCurrentIndex(0);
  j.edtPesquisaNFe->setText("45%1");
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  EXPECT_EQ(Ids(j.Controle().tableNotaFiscal), std::set<int>{9001});
  // Typed text is kept in upper case; Enter searches.
  j.edtPesquisaNFe->clear();
  j.edtCampoPesquisaNFe->setCurrentIndex(2);
  j.edtSituacaoManifestoNfe->setCurrentIndex(0);
  j.edtDataNFe->setCurrentIndex(0);
  Digita(j.edtPesquisaNFe, "paulista");
  EXPECT_EQ(S(j.edtPesquisaNFe->text()), "PAULISTA");
  Tecla(j.edtPesquisaNFe, Qt::Key_Return);
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.gridNFe->isVisible(); }));
  EXPECT_EQ(Ids(j.Controle().tableNotaFiscal), std::set<int>{9002});
}

TEST_F(JanelaGerenciar, ListasDeCTeENFSe) {
  auto& j = Abre();
  j.btnCTe->click();
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbCTe);
  EXPECT_EQ(S(j.lblTitulo->text()), "Gerenciar DF-e [ CT-e ]");
  Pesquisa(j, j.btnPesquisaCTe, j.GridCTe);
  auto& t = j.Controle().tableNotaFiscal;
  EXPECT_EQ(Ids(t), (std::set<int>{9011, 9012, 9013}));
  auto* m = j.ModeloCTe();
  Seleciona(t, "NFE_ID", 9013);
  EXPECT_EQ(S(m->data(m->index(t.RecNo() - 1, 12)).toString()), "30/60 DIAS");
  EXPECT_FALSE(m->data(m->index(t.RecNo() - 1, kColunaTomadorCTe), Qt::DecorationRole).isNull());
  // The extra filters count while their panel is open; closing it searches without them.
  j.btnFiltroCT->click();
  EXPECT_FALSE(j.btnFiltroCT->isEnabled());
  j.edtSituacaoManifestoCTE->setCurrentIndex(3);
  Pesquisa(j, j.btnPesquisaCTe, j.GridCTe);
  EXPECT_EQ(Ids(t), std::set<int>{9012});
  j.btnFiltroMaisCT->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.GridCTe->isVisible(); }));
  EXPECT_EQ(Ids(t).size(), 3u);
  EXPECT_TRUE(j.btnFiltroCT->isEnabled());

  j.btnNFSe->click();
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFSe);
  EXPECT_FALSE(t.Active());  // a page change empties the NF-e/CT-e list
  Pesquisa(j, j.SearchEditButton1, j.GridNFSe);
  EXPECT_EQ(j.Controle().tableNFSe.RecordCount(), 3);
  EXPECT_EQ(Ids(j.Controle().tableNFSe, "NFSTM_ID"), (std::set<int>{9001, 9002, 9003}));
}

TEST_F(JanelaGerenciar, EventosDaNotaEVolta) {
  auto& j = Abre();
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  // A note without events: a toast, the list stays.
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", gerenciarteste::kNotaSemXML);
  j.btnEventos->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao(); }));
  EXPECT_EQ(TextoDoToast(), "Não há eventos para NF-e selecionada! ");
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_TRUE(j.recMenu->isEnabled());
  EXPECT_TRUE(j.btnSair->isEnabled());

  // A note with events: the events page, newest first, the menu locked.
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9003);
  j.btnEventos->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao(); }));
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbEventos);
  EXPECT_FALSE(j.recMenu->isEnabled());
  EXPECT_EQ(S(j.lblNumeroEvento->text()), "4398");
  EXPECT_EQ(S(j.lblChaveEvento->text()).size(), 44u);
  EXPECT_EQ(j.Controle().tableViewEvento.RecordCount(), 1);
  auto* m = j.ModeloEventos();
  EXPECT_EQ(S(m->data(m->index(0, 0)).toString()), "210210");
  EXPECT_EQ(j.gridEventosNFe->columnWidth(1), 500);
  j.btnVoltarEventosNFe->click();
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_TRUE(j.recMenu->isEnabled());
  EXPECT_EQ(j.Controle().tableNotaFiscal.RecordCount(), 4);  // the list is still there

  // From the CT-e list: the firm's confirmation, and back to the CT-e page.
  j.btnCTe->click();
  Pesquisa(j, j.btnPesquisaCTe, j.GridCTe);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9012);
  j.btnEventoCTe->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao(); }));
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbEventos);
  EXPECT_EQ(S(j.lblTituloEventos->text()), "EVENTOS CT-E");
  EXPECT_EQ(S(m->data(m->index(0, 0)).toString()), "999999");
  EXPECT_TRUE(j.recMenu->isEnabled());
  j.btnVoltarEventosNFe->click();
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbCTe);

  // An empty list: nothing is read.
  j.btnCTe->click();
  j.btnEventoCTe->click();
  EXPECT_FALSE(j.EmExecucao());
  EXPECT_EQ(TextoDoToast(), "Nenhuma CT-e selecionada! ");
}

// Each document the server renders into its folder is fetched into
// "Documents/Temp" of the application folder, under the name the program
// asked it by, and that file goes to the system's viewer.
TEST_F(JanelaGerenciar, DanfeDacteEDanfseAbremNoVisualizador) {
  auto& j = Abre();
  const std::filesystem::path servidor = Servidor().dataDir() / "Documents" / "Temp" / TCNUtils::geraMD5("2");
  const std::filesystem::path copias = home.path() / "Documents" / "Temp";
  const auto espera = [&](std::size_t n) { return EsperaAte([&] { return !j.EmExecucao() && shell_->Abertos().size() == n; }); };
  // The file given to the viewer: the copy of what the server rendered.
  const auto copia = [&](std::size_t i, const std::string& fim) {
    const std::filesystem::path arquivo = shell_->Abertos().at(i);
    EXPECT_EQ(arquivo.parent_path(), copias);
    const std::string nome = arquivo.filename().string();
    EXPECT_EQ(nome.size(), 32 + fim.size()) << nome;
    EXPECT_EQ(nome.substr(nome.size() - fim.size()), fim) << nome;
    const std::string bytes = testsupport::ReadFileBytes(arquivo);
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u) << nome;
    EXPECT_EQ(bytes, testsupport::ReadFileBytes(servidor / nome)) << nome;
  };
  // Without a list nothing is asked, and the toast says why.
  j.recImprimeDanfe->click();
  EXPECT_FALSE(j.EmExecucao());
  EXPECT_EQ(TextoDoToast(), "Nenhuma NF-e selecionada! ");

  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9001);
  j.recImprimeDanfe->click();
  ASSERT_TRUE(espera(1));
  copia(0, "-nfe.pdf");
  EXPECT_TRUE(dialogos_.Shown().empty());

  // A note whose XML the server lacks: the message with the server's reason.
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", gerenciarteste::kNotaSemXML);
  j.recImprimeDanfe->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && !dialogos_.Shown().empty(); }));
  const std::string falha = dialogos_.Shown().back().Text;
  EXPECT_EQ(falha.rfind("Não foi possível carregar o Danfe. Tenta novamente, mais tarde!\n\nMotivo: o XML da NF-e de id 7201", 0), 0u)
      << falha;
  EXPECT_EQ(shell_->Abertos().size(), 1u);

  // DACTE of a CT-e and DANFSE of an NFS-e.
  j.btnCTe->click();
  Pesquisa(j, j.btnPesquisaCTe, j.GridCTe);
  j.btnImprimeDacte->click();
  ASSERT_TRUE(espera(2));
  copia(1, "-cte.pdf");
  j.btnNFSe->click();
  j.btnDanfse->click();
  EXPECT_FALSE(j.EmExecucao());
  EXPECT_EQ(TextoDoToast(), "Nenhuma NFS-e selecionada! ");
  Pesquisa(j, j.SearchEditButton1, j.GridNFSe);
  j.btnDanfse->click();
  ASSERT_TRUE(espera(3));
  copia(2, "-nfse.pdf");
}

// The desktop's own opener with a PDF viewer and no web browser: the DANFE
// opens in the viewer. Without any program for PDF files the warning says
// that none was found and where the fetched file is.
TEST_F(JanelaGerenciar, DanfeNoVisualizadorDePDFDoDesktop) {
  ASSERT_TRUE(platform::FindOnPath("xdg-open")) << "o abridor do sistema (xdg-open, pacote xdg-utils) não está instalado";
  auto& j = Abre();
  const std::filesystem::path copias = home.path() / "Documents" / "Temp";
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9001);
  {
    testsupport::DesktopDeTeste desktop(true);
    j.recImprimeDanfe->click();
    ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && !desktop.Abertos().empty(); }, 60000));
    const std::filesystem::path arquivo = desktop.Abertos()[0];
    EXPECT_EQ(arquivo.parent_path(), copias);
    EXPECT_EQ(testsupport::ReadFileBytes(arquivo).rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(EsperaAte([&] { return !j.EmExecucao(); }));
    EXPECT_EQ(desktop.Abertos().size(), 1u);
    EXPECT_TRUE(dialogos_.Shown().empty());
  }
  {
    testsupport::DesktopDeTeste desktop(false);
    j.recImprimeDanfe->click();
    ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && !dialogos_.Shown().empty(); }, 60000));
    const std::string aviso =
        "Não foi possível abrir o documento no visualizador do sistema.\n\nMotivo: não foi encontrado neste "
        "computador nenhum programa para abrir arquivos PDF.\nO arquivo está em:\n";
    const std::string texto = dialogos_.Shown()[0].Text;
    ASSERT_EQ(texto.rfind(aviso, 0), 0u) << texto;
    const std::filesystem::path arquivo = texto.substr(aviso.size());
    EXPECT_EQ(arquivo.parent_path(), copias);
    EXPECT_EQ(testsupport::ReadFileBytes(arquivo).rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(desktop.Abertos().empty());
  }
}

// On a machine without a program for PDF files the server still renders
// the DANFE and the DACTE and the program fetches them; the warning says
// that no such program was found and where each file is.
TEST_F(JanelaGerenciar, DanfeEDacteSemProgramaParaPDF) {
  auto& j = Abre();
  const std::string md5 = TCNUtils::geraMD5("2");
  const std::string aviso =
      "Não foi possível abrir o documento no visualizador do sistema.\n\nMotivo: não foi encontrado neste computador "
      "nenhum programa para abrir arquivos PDF.\nO arquivo está em:\n" +
      (home.path() / "Documents" / "Temp").string() + "/";
  testsupport::SemProgramaParaDocumentos semPrograma;
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9001);
  j.recImprimeDanfe->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && dialogos_.Shown().size() == 1; }));
  j.btnCTe->click();
  Pesquisa(j, j.btnPesquisaCTe, j.GridCTe);
  j.btnImprimeDacte->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && dialogos_.Shown().size() == 2; }));
  for (const auto& [i, fim] : {std::pair<std::size_t, std::string>{0, "-nfe.pdf"}, {1, "-cte.pdf"}}) {
    const std::string texto = dialogos_.Shown()[i].Text;
    ASSERT_EQ(texto.rfind(aviso, 0), 0u) << texto;
    const std::string arquivo = texto.substr(aviso.size());
    EXPECT_EQ(arquivo.substr(arquivo.size() - fim.size()), fim) << arquivo;
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "Documents" / "Temp" / arquivo),
              testsupport::ReadFileBytes(Servidor().dataDir() / "Documents" / "Temp" / md5 / arquivo))
        << arquivo;
    EXPECT_EQ(dialogos_.Shown()[i].Type, ui::TMsgDlgType::mtWarning);
  }
  EXPECT_TRUE(shell_->Abertos().empty());
}

// The NFS-e list shows the provider's CNPJ with its mask, as the NF-e list
// shows the issuer's; a search that finds nothing says so over the empty
// list, and the line goes as soon as a search finds rows.
TEST_F(JanelaGerenciar, CNPJComMascaraEPesquisaSemRegistros) {
  auto& j = Abre();
  j.btnNFSe->click();
  Pesquisa(j, j.SearchEditButton1, j.GridNFSe);
  auto& t = j.Controle().tableNFSe;
  ASSERT_GT(t.RecordCount(), 0);
  auto* modelo = j.GridNFSe->model();
  int colunaCnpj = -1;
  for (int c = 0; c < modelo->columnCount(); ++c)
    if (modelo->headerData(c, Qt::Horizontal).toString() == "CNPJ Prestador") colunaCnpj = c;
  ASSERT_GE(colunaCnpj, 0);
  for (int r = 0; r < t.RecordCount(); ++r) {
    const std::string digitos = t.CellText(r, static_cast<std::size_t>(t.FieldByName("NFSTM_CNPJ_EMIT").Index()));
    const QString mostrado = modelo->data(modelo->index(r, colunaCnpj)).toString();
    if (digitos.size() == 14) {
      EXPECT_EQ(mostrado.toStdString(), TCNUtils::MascaraCNPJ(digitos, true)) << digitos;
    }
  }
  const auto aviso = [&] { return j.GridNFSe->viewport()->findChild<QLabel*>("lblSemRegistros"); };
  EXPECT_TRUE(!aviso() || aviso()->isHidden());

  j.edtCampoPesquisaNFSe->setCurrentIndex(0);
  j.edtPesquisaNFSe->setText("999999999");
  Pesquisa(j, j.SearchEditButton1, j.GridNFSe);
  EXPECT_EQ(t.RecordCount(), 0);
  ASSERT_NE(aviso(), nullptr);
  EXPECT_FALSE(aviso()->isHidden());
  EXPECT_EQ(aviso()->text().toStdString(), "Nenhum registro encontrado para a pesquisa.");
  j.edtPesquisaNFSe->clear();
  Pesquisa(j, j.SearchEditButton1, j.GridNFSe);
  EXPECT_GT(t.RecordCount(), 0);
  EXPECT_TRUE(aviso()->isHidden());
}

// A report the server takes long to make: the overlay counts the seconds
// and offers "Parar", which ends the wait at once; nothing is opened.
TEST_F(JanelaGerenciar, RelatorioDemoradoPodeSerInterrompido) {
  auto& j = Abre();
  j.edtSituacaoManifestoNfe->setCurrentIndex(0);
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  testsupport::ServidorParado parado;
  const std::string configuracao = testsupport::ReadFileBytes(home.path() / "servidor.ini");
  parado.WriteClientSettings(home.path(), 60000);
  dialogos_.Answer(ui::TModalResult::mrNo);  // PDF
  j.btnImpressao->click();
  ASSERT_TRUE(j.EmExecucao());
  ASSERT_NE(ui::TLoading::Overlay(), nullptr);
  auto* progresso = ui::TLoading::Overlay()->findChild<QLabel*>("Progresso");
  ASSERT_NE(progresso, nullptr);
  EXPECT_EQ(progresso->text().toStdString().rfind("Gerando o relatório no servidor: ", 0), 0u);
  auto* parar = ui::TLoading::Overlay()->findChild<QPushButton*>("btnPararEspera");
  ASSERT_NE(parar, nullptr);
  ASSERT_TRUE(parar->isVisible());
  const auto clique = std::chrono::steady_clock::now();
  parar->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - clique, std::chrono::seconds(5));
  std::ofstream(home.path() / "servidor.ini", std::ios::binary) << configuracao;
  EXPECT_EQ(TextoDoToast(), "Relatório interrompido pelo usuário. ");
  EXPECT_TRUE(shell_->Abertos().empty());
  EXPECT_EQ(dialogos_.Texts(), std::vector<std::string>{"DESEJA GERAR O RELATÓRIO EM EXCEL ?"});
}

TEST_F(JanelaGerenciar, RelatoriosEmExcelEPdf) {
  auto& j = Abre();
  j.edtSituacaoManifestoNfe->setCurrentIndex(0);
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  // Excel: saved in "Documents" of the application folder and opened there.
  dialogos_.Answer(ui::TModalResult::mrYes);
  j.btnImpressao->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && shell_->Abertos().size() == 1; }));
  EXPECT_EQ(dialogos_.Texts().at(0), "DESEJA GERAR O RELATÓRIO EM EXCEL ?");
  const std::filesystem::path planilha = shell_->Abertos()[0];
  EXPECT_EQ(planilha.parent_path(), home.path() / "Documents");
  EXPECT_EQ(planilha.extension(), ".xlsx");
  std::ifstream xlsx(planilha, std::ios::binary);
  std::string pk(2, '\0');
  xlsx.read(pk.data(), 2);
  EXPECT_EQ(pk, "PK");

  // PDF of the confirmed notes: fetched from the server's folder and opened.
  j.edtSituacaoManifestoNfe->setCurrentIndex(5);
  dialogos_.Answer(ui::TModalResult::mrNo);
  j.btnImpressao->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && shell_->Abertos().size() == 2; }));
  const std::filesystem::path pdf = shell_->Abertos()[1];
  EXPECT_EQ(pdf.parent_path(), home.path() / "Documents" / "Temp");
  EXPECT_EQ(pdf.extension(), ".pdf");
  EXPECT_EQ(testsupport::ReadFileBytes(pdf),
            testsupport::ReadFileBytes(Servidor().dataDir() / "Documents" / "Temp" / TCNUtils::geraMD5("2") /
                                       pdf.filename()));
  EXPECT_EQ(dialogos_.Shown().size(), 2u);  // only the two questions
}

// The program runs its event loop as it does for a user; the management
// window is up, the main window hidden behind it and no window active when
// the report's viewer fails. The real warning closes with OK and the program
// goes on: nothing asks the application to quit.
TEST_F(JanelaGerenciar, AvisoDoRelatorioNaoEncerraOPrograma) {
  ui::ConfiguraInterface(apptest::Aplicacao());
  auto& j = Abre();
  ASSERT_FALSE(principal_.isVisible());
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  shell_->Falha = true;

  struct PedidosDeSaida : QObject {
    int pedidos = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::Quit) return false;
      ++pedidos;
      return true;  // the test program itself goes on
    }
  } saida;
  QCoreApplication::instance()->installEventFilter(&saida);
  // Qt ends the program when the last window closes, unless told otherwise.
  int fechamentosQueEncerram = 0;
  const auto conexao = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] {
    if (QGuiApplication::quitOnLastWindowClosed()) ++fechamentosQueEncerram;
  });
  const ui::Dialogs::THook gancho = ui::Dialogs::SetHook(nullptr);

  // Answers each message box on screen as a user: "No" to the Excel
  // question, OK to the warning; after each answer no window is active.
  std::vector<std::string> vistos;
  QTimer usuario;
  QObject::connect(&usuario, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* caixa = qobject_cast<QMessageBox*>(w);
      if (!caixa || !caixa->isVisible()) continue;
      vistos.push_back(S(caixa->text()));
      QAbstractButton* botao = caixa->button(QMessageBox::No) ? caixa->button(QMessageBox::No)
                                                               : caixa->button(QMessageBox::Ok);
      if (botao) botao->click();
      QApplication::setActiveWindow(nullptr);
    }
  });
  usuario.start(20);
  bool terminou = false;
  QTimer::singleShot(0, [&] {
    QApplication::setActiveWindow(nullptr);
    j.btnImpressao->click();
    terminou = EsperaAte([&] {
      return !j.EmExecucao() && vistos.size() == 2 && !QApplication::activeModalWidget();
    });
    // Whatever the loop runs after the last window event, then back.
    EsperaAte([] { return false; }, 200);
    QCoreApplication::exit(0);
  });
  QCoreApplication::exec();
  usuario.stop();
  ui::Dialogs::SetHook(gancho);
  QCoreApplication::instance()->removeEventFilter(&saida);
  QObject::disconnect(conexao);

  ASSERT_TRUE(terminou);
  EXPECT_EQ(vistos.at(0), "DESEJA GERAR O RELATÓRIO EM EXCEL ?");
  EXPECT_EQ(vistos.at(1).rfind("Não foi possível abrir o relatório no visualizador do sistema.", 0), 0u) << vistos.at(1);
  EXPECT_EQ(saida.pedidos, 0);
  EXPECT_EQ(fechamentosQueEncerram, 0);
  EXPECT_TRUE(j.isVisible());
}

TEST_F(JanelaGerenciar, ExportacaoDoXMLDasNotasMarcadas) {
  auto& j = Abre();
  testsupport::TempDir pasta;
  std::string titulo;
  std::optional<std::string> escolhida = pasta.path().string();
  ui::SetGanchoPasta([&](const std::string& t) {
    titulo = t;
    return escolhida;
  });
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  auto& t = j.Controle().tableNotaFiscal;
  // Nothing ticked nor highlighted: said first (no folder asked for), and
  // the list keeps its rows.
  j.gridNFe->clearSelection();
  j.btnDownloadsXML->click();
  EXPECT_EQ(titulo, "");
  EXPECT_EQ(TextoDoToast(), "Selecione ao menos uma nota para download do xml! ");
  EXPECT_FALSE(j.EmExecucao());
  EXPECT_TRUE(j.gridNFe->isVisible());
  EXPECT_EQ(t.RecordCount(), 4);

  // Nothing ticked, one row highlighted: that note, as "Danfe" takes it.
  const auto chaveDe = [&](std::int64_t id) {
    Seleciona(t, "NFE_ID", id);
    return t.FieldByName("NFE_CHAVE").AsString();
  };
  const std::string chave9003 = chaveDe(9003);
  j.gridNFe->selectRow(t.RecNo() - 1);
  j.btnDownloadsXML->click();
  EXPECT_EQ(titulo, "Selecione a pasta onde será feito download do xml.");
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao(); }));
  EXPECT_EQ(TextoDoToast(), "Download realizado com sucesso!");
  EXPECT_TRUE(std::filesystem::exists(pasta.path() / (chave9003 + "-NFe.xml")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.path()), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove(pasta.path() / (chave9003 + "-NFe.xml"));
  j.gridNFe->clearSelection();

  const auto marca = [&](std::int64_t id) {
    Seleciona(t, "NFE_ID", id);
    t.Edit();
    t.FieldByName("selecionar").SetAsBoolean(true);
    t.Post();
  };
  marca(9001);
  marca(9003);
  j.btnDownloadsXML->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao(); }));
  EXPECT_EQ(TextoDoToast(), "Download realizado com sucesso!");
  EXPECT_TRUE(j.gridNFe->isVisible());
  EXPECT_EQ(t.RecordCount(), 4);  // the list shows what it showed
  for (std::int64_t id : {9001, 9003})
    EXPECT_TRUE(std::filesystem::exists(pasta.path() / (chaveDe(id) + "-NFe.xml"))) << id;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.path()), std::filesystem::directory_iterator()), 2);

  // A ticked note without XML is reported, not counted as done.
  marca(gerenciarteste::kNotaSemXML);
  j.btnDownloadsXML->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && !dialogos_.Shown().empty(); }));
  EXPECT_EQ(dialogos_.Shown().back().Text,
            "Download realizado para 2 de 3 nota(s).\n\nMotivo: sem XML armazenado no servidor: nota 7201.");
  // Only that one: nothing written, and said so.
  j.cbkTodos->setChecked(false);
  j.Controle().RemoveFiltro();
  j.Controle().MarcaTodos(false);
  marca(gerenciarteste::kNotaSemXML);
  j.btnDownloadsXML->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && dialogos_.Shown().size() == 2; }));
  EXPECT_EQ(dialogos_.Shown().back().Text.rfind("Nenhum arquivo xml foi gravado.", 0), 0u);

  // A folder that does not exist, and a cancelled choice.
  escolhida = "/nao/existe";
  j.btnDownloadsXML->click();
  EXPECT_EQ(TextoDoToast(), "Erro. Pasta informada não encontrada! ");
  escolhida.reset();
  j.btnDownloadsXML->click();
  EXPECT_EQ(TextoDoToast(), "Erro. Pasta informada não encontrada! ");
  ui::SetGanchoPasta(nullptr);
}

TEST_F(JanelaGerenciar, ChamaFormModalEscondeAPrincipal) {
  dados_ = gerenciarteste::DadosEmpresa2(true);
  principal_.show();
  auto j = std::make_unique<TfrmGerenciarDFe>(nullptr, &principal_);
  bool principalOculta = false, janelaVisivel = false;
  QTimer::singleShot(0, j.get(), [&] {
    principalOculta = !principal_.isVisible();
    janelaVisivel = j->isVisible();
    j->btnSair->click();
  });
  j->ChamaForm(dados_);
  EXPECT_TRUE(principalOculta);
  EXPECT_TRUE(janelaVisivel);
  EXPECT_TRUE(principal_.isVisible());
  EXPECT_TRUE(j->windowState() & Qt::WindowMaximized);
  // Opening again for the same company does not start the list anew: the
  // title shows the NF-e page all the same.
  auto outra = std::make_unique<TfrmGerenciarDFe>(nullptr, &principal_);
  outra->PreparaAbertura(dados_);
  EXPECT_EQ(S(outra->lblTitulo->text()), "Gerenciar DF-e [ NF-e ]");
}

// A feature of another file (the manifests) takes the placeholder buttons
// and a page; the window enables the buttons by the profile like its own
// and reports a feature's failing action.
TEST_F(JanelaGerenciar, AcaoDeOutroArquivoHabilitadaPeloPerfil) {
  for (const char* perfilId : {"2", "3"}) {  // ADMINISTRADOR of company 2; CONSULTA (read only) of company 1
    auto perfil = std::make_unique<admin::TPerfilUsuario>(perfilId == std::string("2") ? "2" : "1", perfilId);
    TfrmGerenciarDFe j(perfil.get(), &principal_);
    EXPECT_TRUE(j.AcaoDisponivel(j.btnManifestar));
    EXPECT_TRUE(j.AcaoDisponivel(j.btnManifestarCTe));
    auto* pagina = j.Pagina(TPagina::tbManifesto);
    EXPECT_NE(pagina->findChild<QTableView*>("GridManifesto"), nullptr);
    // A failing action of a feature is reported like the window's own.
    int chamadas = 0;
    auto* outra = new QPushButton("outra", pagina);
    j.LigaAcao(outra, [&] {
      ++chamadas;
      throw EVORuException("Erro. Falha da ação.");
    });
    EXPECT_FALSE(j.btnManifestar->isEnabled());
    const auto dados = gerenciarteste::DadosEmpresa2();  // kept by the window while it is open
    j.PreparaAbertura(dados);
    j.show();
    const bool edita = perfilId == std::string("2");
    EXPECT_EQ(j.btnManifestar->isEnabled(), edita);
    EXPECT_EQ(j.btnManifestarCTe->isEnabled(), edita);
    outra->click();
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(dialogos_.Texts().back(), "Erro. Falha da ação.");
    j.ChangeTab(TPagina::tbManifesto);
    EXPECT_EQ(j.tbcPrincipal->currentWidget(), pagina);
    j.close();
  }
}

// The three lists of the window, each with its page, search button, grid and table.
struct TListaDaJanela {
  const char* nome;
  TPagina pagina;
  QPushButton* TfrmGerenciarDFe::*menu;
  QPushButton* TfrmGerenciarDFe::*pesquisa;
  QTableView* TfrmGerenciarDFe::*grade;
  bool nfse;
};
const TListaDaJanela kListas[] = {
    {"NF-e", TPagina::tbNFe, &TfrmGerenciarDFe::btnNFe, &TfrmGerenciarDFe::btnPesquisaNFe, &TfrmGerenciarDFe::gridNFe,
     false},
    {"CT-e", TPagina::tbCTe, &TfrmGerenciarDFe::btnCTe, &TfrmGerenciarDFe::btnPesquisaCTe, &TfrmGerenciarDFe::GridCTe,
     false},
    {"NFS-e", TPagina::tbNFSe, &TfrmGerenciarDFe::btnNFSe, &TfrmGerenciarDFe::SearchEditButton1,
     &TfrmGerenciarDFe::GridNFSe, true},
};

// A search whose read fails is told with its cause on the page it was asked
// on, which stays; the rows the list showed stay too (never an empty list
// that reads as "no documents"). First the server refuses the reads, then it
// is stopped.
TEST_F(JanelaGerenciar, ListaQueNaoSeLeEhAvisadaNaPropriaPagina) {
  testsupport::CentralServer central;  // this test's own stand-in, stopped below
  testsupport::CentralComFalhas falhas(central);
  std::atomic<bool> recusa{false};
  falhas.Regra([&](const fakes::Request& r) {
    return recusa && r.method == "GET" ? testsupport::TFalhaCentral::Recusa : testsupport::TFalhaCentral::Nenhuma;
  });
  falhas.WriteClientSettings(home.path());
  auto& j = Abre();
  const auto falhaMostrada = [&](testsupport::TFalhaEsperada tipo, const std::string& motivo) {
    EXPECT_TRUE(EsperaAte([&] { return !j.EmExecucao() && !dialogos_.Shown().empty(); }));
    if (dialogos_.Shown().empty()) return;
    EXPECT_EQ(dialogos_.Shown().size(), 1u);
    EXPECT_TRUE(testsupport::EhFalhaDeLeitura(dialogos_.Shown().back().Text, tipo, motivo));
    dialogos_.Clear();
  };
  for (const auto& l : kListas) {
    SCOPED_TRACE(l.nome);
    (j.*l.menu)->click();
    Pesquisa(j, j.*l.pesquisa, j.*l.grade);
    auto& t = l.nfse ? j.Controle().tableNFSe : j.Controle().tableNotaFiscal;
    const auto lidos = Ids(t, l.nfse ? "NFSTM_ID" : "NFE_ID");
    ASSERT_FALSE(lidos.empty());
    recusa = true;
    (j.*l.pesquisa)->click();
    falhaMostrada(testsupport::TFalhaEsperada::Recusada, "HTTP 500");
    recusa = false;
    EXPECT_EQ(j.PaginaAtual(), l.pagina);
    EXPECT_TRUE((j.*l.grade)->isVisible());
    EXPECT_EQ(Ids(t, l.nfse ? "NFSTM_ID" : "NFE_ID"), lidos);
  }

  // The server stops while the CT-e page shows its list.
  central.WriteClientSettings(home.path());
  j.btnCTe->click();
  Pesquisa(j, j.btnPesquisaCTe, j.GridCTe);
  const auto cte = Ids(j.Controle().tableNotaFiscal);
  ASSERT_EQ(central.Stop(), 0);
  for (const auto& l : {kListas[1], kListas[0], kListas[2]}) {
    SCOPED_TRACE(l.nome);
    if (j.PaginaAtual() != l.pagina) (j.*l.menu)->click();
    (j.*l.pesquisa)->click();
    falhaMostrada(testsupport::TFalhaEsperada::SemComunicacao, "localhost:" + std::to_string(central.port()));
    EXPECT_EQ(j.PaginaAtual(), l.pagina);
    EXPECT_TRUE((j.*l.grade)->isVisible());
    if (l.pagina == TPagina::tbCTe) {
      EXPECT_EQ(Ids(j.Controle().tableNotaFiscal), cte);
    }
  }
}

}  // namespace
