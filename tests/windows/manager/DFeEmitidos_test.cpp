// The issued-documents window, offscreen, against the real central stand-in
// with the demo data: its searches, selection, XML export, DANFE, upload and
// voided ranges as a user drives them.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/QtTeste.h"
#include "platform/DateTime.h"
#include "platform/System.h"
#include "server/CNUtils.h"
#include "support/Ambiente.h"
#include "support/CentralServer.h"
#include "support/EscDaJanela.h"
#include "support/FalhaLeitura.h"
#include "support/Files.h"
#include "support/ListasDaJanela.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/Entradas.h"
#include "ui/Loading.h"
#include "windows/manager/DFeEmitidos.h"
#include "ui/Texto.h"

using namespace manager;
using apptest::EsperaAte;
namespace fs = std::filesystem;

namespace {

using ui::S;

// The system's opener, recording what it is asked to open.
class ShellGravador : public platform::IShell {
 public:
  // Records the target under the mutex and returns true, so the window treats the open as done;
  // the test reads the list back through Abertos.
  bool OpenDocument(const std::string& alvo) override {
    std::lock_guard<std::mutex> l(m);
    abertos.push_back(alvo);
    return true;
  }
  // Always refuses, so no process is started during these tests.
  bool StartProcess(const std::string&, const std::vector<std::string>&, const std::string&) override {
    return false;
  }
  // Returns a copy taken under the lock, so the test can inspect it while OpenDocument may still
  // be appending.
  std::vector<std::string> Abertos() {
    std::lock_guard<std::mutex> l(m);
    return abertos;
  }

 private:
  std::mutex m;
  std::vector<std::string> abertos;
};

// Builds the login context as user "3", a client user and not staff. Company "2" gets its own name
// and CNPJ; any other id gets the demonstration company, e.g. Contexto("1") gives "EMPRESA
// DEMONSTRACAO LTDA" and 11.222.333/0001-81. Municipio and UF are the same for both, and the
// company label check reads these fields.
admin::TDadosBasico Contexto(const std::string& empresa) {
  admin::TDadosBasico d;
  d.UsuarioLogadoID = "3";
  d.UsuarioFuncionarioPelm = "N";
  d.UsuarioClientePelm = true;
  d.EmpresaAtivaID = empresa;
  d.EmpresaAtivaRazao = empresa == "2" ? "COMERCIO EXEMPLO DE VILA VELHA LTDA" : "EMPRESA DEMONSTRACAO LTDA";
  d.EmpresaAtivaCNPJ = empresa == "2" ? "11.444.777/0001-61" : "11.222.333/0001-81";
  d.EmpresaAtivaMunicipio = "Vila Velha";
  d.EmpresaAtivaUF = "ES";
  return d;
}

// Reads the toast's "Mensagem" label. Returns an empty string when no toast is up or it has no
// such label, so a comparison fails instead of dereferencing null.
std::string TextoDoAviso() {
  QWidget* t = ui::TLoading::Toast();
  if (!t) return {};
  auto* l = t->findChild<QLabel*>("Mensagem");
  return l ? S(l->text()) : std::string();
}

// Each test gets a fresh window from the shared server fixture, plus a recorder that captures
// dialogs instead of showing them modally.
class JanelaEmitidos : public apptest::JanelaComServidor {
 protected:
  void SetUp() override {
    JanelaComServidor::SetUp();
    // The last-company memory is kept on the class rather than the instance. Clearing it lets the
    // first Abre of every test count as a change of company.
    TDFeEmitidosControle::EsqueceUltimaEmpresa();
    janela_ = std::make_unique<TfrmDFeEmitidos>();
  }
  // The folder and file hooks capture test locals by reference, and those locals are gone after
  // the test body. They are unset here so nothing can call them later.
  void TearDown() override {
    janela_.reset();
    ui::SetGanchoPasta(nullptr);
    ui::SetGanchoArquivos(nullptr);
  }

  // Every call runs ChamaForm on the same window object. Opening the same company again is how the
  // tests check that lists are kept.
  TfrmDFeEmitidos& Abre(const std::string& empresa) {
    janela_->ChamaForm(Contexto(empresa));
    return *janela_;
  }
  // True once Ocupada() turns false within EsperaAte's wait; false if the window stays busy.
  bool Livre() { return EsperaAte([&] { return !janela_->Ocupada(); }); }
  // Searches the NF-e page and waits for the grid.
  void PesquisaNFe() {
    janela_->btnPesquisaNFe->click();
    ASSERT_TRUE(Livre());
    // The grid's visibility is awaited separately from the busy flag.
    ASSERT_TRUE(EsperaAte([&] { return janela_->GridNFe->isVisible(); }));
  }
  // Counts the model's rows, which reflect any filter applied to the table, for example after an
  // XML download.
  int LinhasNFe() { return janela_->GridNFe->model()->rowCount(); }

  std::unique_ptr<TfrmDFeEmitidos> janela_;
  // Records each dialog's text and type, and answers confirmations with whatever Answer set.
  ui::TDialogRecorder dialogos_;
};

// Lists that cannot be read because the stand-in has stopped are told with
// their cause; each page keeps the rows it showed. Every list is read-only
// and Esc inside one never closes the window.
TEST_F(JanelaEmitidos, ListasComOServidorParadoESomenteLeitura) {
  testsupport::CentralServer central;  // this test's own stand-in, stopped below
  central.WriteClientSettings(home.path());
  auto& j = Abre("2");
  PesquisaNFe();
  // Company "2" has three authorized NF-e in the demo data within the default date range.
  ASSERT_EQ(LinhasNFe(), 3);
  testsupport::VerificaListas(j);
  j.btnInutilizacaoClick();
  ASSERT_TRUE(Livre());
  testsupport::VerificaListas(j);
  j.btnNFeClick();
  // Nothing has been shown yet, so each failure check below can expect exactly one dialog.
  ASSERT_TRUE(dialogos_.Texts().empty());

  ASSERT_EQ(central.Stop(), 0);
  // Waits for the window to go idle with a dialog up. It expects a single "no communication"
  // message naming localhost and the stopped port, then clears the recorder so the next call
  // counts afresh.
  const auto falhaMostrada = [&] {
    ASSERT_TRUE(EsperaAte([&] { return !j.Ocupada() && !dialogos_.Texts().empty(); }));
    EXPECT_EQ(dialogos_.Texts().size(), 1u);
    EXPECT_TRUE(testsupport::EhFalhaDeLeitura(dialogos_.Texts().back(), testsupport::TFalhaEsperada::SemComunicacao,
                                              "localhost:" + std::to_string(central.port())));
    dialogos_.Clear();
  };
  j.btnPesquisaNFe->click();
  falhaMostrada();
  EXPECT_EQ(j.tbcPrincipal->currentWidget(), j.tbNFe);
  EXPECT_TRUE(j.GridNFe->isVisible());
  EXPECT_EQ(LinhasNFe(), 3);
  j.btnInutilizacaoClick();
  falhaMostrada();
  EXPECT_EQ(j.tbcPrincipal->currentWidget(), j.tbInutilizacao);
  EXPECT_TRUE(j.lstViewInut->isVisible());
}

TEST_F(JanelaEmitidos, AbrePesquisaETrocaDeEmpresa) {
  auto& j = Abre("2");
  EXPECT_TRUE(j.isVisible());
  EXPECT_EQ(S(j.windowTitle()), "DF-e Emitidos");
  EXPECT_EQ(S(j.lblTitulo->text()), "DF-e Emitidos [ NF-E ]");
  EXPECT_EQ(j.tbcPrincipal->currentWidget(), j.tbNFe);
  // The tab bar is hidden; pages are switched only through the buttons.
  EXPECT_FALSE(j.tbcPrincipal->tabBar()->isVisible());
  // The upload and voided-range buttons are never offered on the menu.
  EXPECT_TRUE(j.btnImportarXML->isHidden());
  EXPECT_TRUE(j.btnInutilizacao->isHidden());
  EXPECT_EQ(S(j.lblEmpresaAtiva->text()), "COMERCIO EXEMPLO DE VILA VELHA LTDA\n11.444.777/0001-61 - Vila Velha - ES");
  const QDate hoje = QDate::currentDate();
  EXPECT_EQ(j.edtAte->date(), hoje);
  // The default search range runs from 30 days before today up to today.
  EXPECT_EQ(j.edtDe->date(), hoje.addDays(-30));
  EXPECT_EQ(j.edtDeCTe->date(), hoje.addDays(-30));
  EXPECT_EQ(S(j.edtSituacaoNFe->currentText()), "Autorizado");
  EXPECT_EQ(S(j.edtOrdenaNFe->currentText()), "Data de Emissão");
  EXPECT_TRUE(j.layLegenda->isVisible());  // a client user of the firm

  PesquisaNFe();
  ASSERT_EQ(LinhasNFe(), 3);
  EXPECT_TRUE(j.GridNFe->alternatingRowColors());
  EXPECT_TRUE(j.GridNFe->showGrid());
  EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
  // Value with thousands separator, dates as dd/mm/yyyy, hidden columns kept in place.
  const QAbstractItemModel* m = j.GridNFe->model();
  // Brazilian number format: "1.234,56" matches; "1234,56" does not, because after "123" the
  // pattern needs ".ddd" or ",".
  EXPECT_TRUE(QRegularExpression("^\\d{1,3}(\\.\\d{3})*,\\d{2}$").match(m->index(0, 6).data().toString()).hasMatch())
      << S(m->index(0, 6).data().toString());
  // The third row's date column holds today's date.
  EXPECT_EQ(m->index(2, 10).data().toString(), hoje.toString("dd/MM/yyyy"));
  EXPECT_EQ(S(m->headerData(4, Qt::Horizontal).toString()), "Número NF-e");
  EXPECT_TRUE(j.GridNFe->isColumnHidden(1));
  EXPECT_TRUE(j.GridNFe->isColumnHidden(12));
  EXPECT_EQ(j.GridNFe->columnWidth(9), 250);
  EXPECT_EQ(j.GridNFe->verticalHeader()->defaultSectionSize(), 30);

  // A "Número" search with injected text is refused before any request.
  j.edtPesquisaNFe->setText("1 OR 1=1");
  j.btnPesquisaNFe->click();
  EXPECT_FALSE(j.Ocupada());
  EXPECT_EQ(TextoDoAviso(), kNumeroSoDigitos);
  EXPECT_EQ(LinhasNFe(), 3);
  j.edtPesquisaNFe->setText("1547");
  PesquisaNFe();
  EXPECT_EQ(LinhasNFe(), 1);

  // The CT-e page.
  j.btnCTe->click();
  EXPECT_EQ(j.tbcPrincipal->currentWidget(), j.tbCTe);
  EXPECT_EQ(S(j.lblTitulo->text()), "DF-e Emitidos [ CT-E ]");
  j.btnPesquisaCTe->click();
  ASSERT_TRUE(Livre());
  EXPECT_EQ(j.GridCTe->model()->rowCount(), 2);
  EXPECT_TRUE(j.GridCTe->showGrid());
  // CT-e values carry the currency prefix, unlike the bare NF-e values.
  EXPECT_TRUE(j.GridCTe->model()->index(0, 12).data().toString().startsWith("R$ "));

  // Another company: both lists empty on the NF-e page; the same one again keeps them.
  Abre("1");
  EXPECT_EQ(j.tbcPrincipal->currentWidget(), j.tbNFe);
  EXPECT_EQ(LinhasNFe(), 0);
  EXPECT_EQ(j.GridCTe->model()->rowCount(), 0);
  EXPECT_FALSE(j.Controle().tableNFe.Active());
  EXPECT_FALSE(j.GridNFe->showGrid());
  j.edtPesquisaNFe->clear();
  PesquisaNFe();
  EXPECT_EQ(LinhasNFe(), 0);
  EXPECT_FALSE(j.GridNFe->alternatingRowColors());
  j.btnCTe->click();
  j.btnPesquisaCTe->click();
  ASSERT_TRUE(Livre());
  EXPECT_FALSE(j.Controle().tableCTe.Active());
  EXPECT_FALSE(j.GridCTe->showGrid());

  // The search here, followed by reopening the same company, shows that the rows survive when the
  // company does not change.
  Abre("2");
  j.edtPesquisaNFe->clear();
  PesquisaNFe();
  Abre("2");
  EXPECT_EQ(LinhasNFe(), 3);

  // Closing only hides it; Esc is "Sair".
  j.btnSair->click();
  EXPECT_FALSE(j.isVisible());
  Abre("2");
  testsupport::EscFazOQueSairFaz(j, *j.btnSair);
  EXPECT_FALSE(j.isVisible());
}

TEST_F(JanelaEmitidos, DownloadDoXmlDasNotasMarcadas) {
  auto& j = Abre("2");
  PesquisaNFe();
  testsupport::TempDir pasta;
  std::string pastaEscolhida;
  // Stands in for the folder picker. An empty pastaEscolhida counts as a cancelled choice.
  ui::SetGanchoPasta([&](const std::string& titulo) -> std::optional<std::string> {
    EXPECT_EQ(titulo, "Selecione a pasta onde será feito download do xml.");
    if (pastaEscolhida.empty()) return std::nullopt;  // cancelled
    return pastaEscolhida;
  });

  // No folder (cancelled) and nothing ticked are refused.
  j.btnDownloadsXML->click();
  EXPECT_EQ(TextoDoAviso(), "Erro. Pasta informada não encontrada! ");
  pastaEscolhida = pasta.path().string();
  j.btnDownloadsXML->click();
  EXPECT_EQ(TextoDoAviso(), "Selecione ao menos uma nota para download do xml! ");
  ASSERT_TRUE(Livre());  // the list is searched again
  EXPECT_EQ(LinhasNFe(), 3);
  EXPECT_FALSE(j.Controle().tableNFe.Filtered());

  // One note ticked in the grid.
  QAbstractItemModel* m = j.GridNFe->model();
  EXPECT_TRUE(m->flags(m->index(1, 0)) & Qt::ItemIsUserCheckable);
  // Ticks the second row through the check-state role of column 0.
  ASSERT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  j.btnDownloadsXML->click();
  ASSERT_TRUE(Livre());
  ASSERT_FALSE(dialogos_.Texts().empty());
  EXPECT_EQ(dialogos_.Texts().back(), "Download concluído.");
  EXPECT_EQ(LinhasNFe(), 1);  // filtered to the ticked notes until the next search
  std::vector<std::string> arquivos;
  for (const auto& e : fs::directory_iterator(pasta.path())) arquivos.push_back(e.path().filename().string());
  ASSERT_EQ(arquivos.size(), 1u);
  // FieldByName reads the table's current row, which is the only row left by the filter.
  EXPECT_EQ(arquivos[0], j.Controle().tableNFe.FieldByName("NFSAIDA_CHAVE").AsString() + "-NFe.xml");

  // "Selecionar todos" ticks every row of a new search.
  PesquisaNFe();
  EXPECT_EQ(LinhasNFe(), 3);
  j.cbkTodos->click();
  EXPECT_TRUE(j.GridNFe->isVisible());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(m->index(r, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  j.btnDownloadsXML->click();
  ASSERT_TRUE(Livre());
  EXPECT_EQ(dialogos_.Texts().back(), "Download concluído.");
  // The first export wrote one file and this one writes three, one under the same key name. The
  // folder therefore ends with 3 files, not 4.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta.path()), fs::directory_iterator()), 3);
}

TEST_F(JanelaEmitidos, DanfeAbertaPeloEnderecoDoServidor) {
  // Installs the recorder as the system opener for this test's scope.
  auto shell = std::make_shared<ShellGravador>();
  platform::ScopedShell usa(shell);
  auto& j = Abre("2");
  // With no rows listed, the click starts no work.
  j.recImprimeDanfe->click();  // nothing listed yet: nothing happens
  EXPECT_FALSE(j.Ocupada());
  PesquisaNFe();
  // Moves the table's current row to note 9002, the one whose DANFE is requested.
  ASSERT_TRUE(j.Controle().tableNFe.Locate("NFSAIDA_ID", std::int64_t{9002}));
  j.recImprimeDanfe->click();
  ASSERT_TRUE(Livre());
  // The DANFE the server rendered, fetched into "Documents/Temp" of the
  // application folder under the name asked, goes to the viewer.
  const auto abertos = shell->Abertos();
  ASSERT_EQ(abertos.size(), 1u);
  const fs::path copia = abertos[0];
  EXPECT_EQ(copia.parent_path(), home.path() / "Documents" / "Temp");
  const std::string arquivo = copia.filename().string();
  // Digits followed by the note id, e.g. "123459002-nfe.pdf".
  EXPECT_TRUE(QRegularExpression("^\\d+9002-nfe\\.pdf$").match(QString::fromStdString(arquivo)).hasMatch()) << arquivo;
  const std::string bytes = testsupport::ReadFileBytes(copia);
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  // Byte for byte the same as the server's copy in the company folder, which is named by the MD5
  // of "2".
  EXPECT_EQ(bytes, testsupport::ReadFileBytes(Servidor().dataDir() / "Documents" / "Temp" / TCNUtils::geraMD5("2") /
                                              arquivo));
  EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
}

// On a machine without a program for PDF files: the warning says so and
// where the fetched DANFE is.
TEST_F(JanelaEmitidos, DanfeSemProgramaParaPDF) {
  // For this scope, the system finds no program for PDF files.
  testsupport::SemProgramaParaDocumentos semPrograma;
  auto& j = Abre("2");
  PesquisaNFe();
  ASSERT_TRUE(j.Controle().tableNFe.Locate("NFSAIDA_ID", std::int64_t{9002}));
  j.recImprimeDanfe->click();
  ASSERT_TRUE(Livre());
  ASSERT_EQ(dialogos_.Shown().size(), 1u);
  const std::string aviso =
      "Não foi possível abrir o DANFE no visualizador do sistema.\n\nMotivo: não foi encontrado neste computador "
      "nenhum programa para abrir arquivos PDF.\nO arquivo está em:\n" +
      (home.path() / "Documents" / "Temp").string() + "/";
  const std::string texto = dialogos_.Shown()[0].Text;
  // The message is the fixed prefix followed by the file name; substr takes that remainder.
  ASSERT_EQ(texto.rfind(aviso, 0), 0u) << texto;
  const std::string arquivo = texto.substr(aviso.size());
  EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "Documents" / "Temp" / arquivo),
            testsupport::ReadFileBytes(Servidor().dataDir() / "Documents" / "Temp" / TCNUtils::geraMD5("2") / arquivo))
      << texto;
  EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
}

TEST_F(JanelaEmitidos, UploadDeVariosArquivos) {
  auto& j = Abre("2");
  testsupport::TempDir pasta;
  std::vector<std::string> arquivos;
  // The middle name is 155 x's plus ".xml", 159 characters. The result expects 2 of 3 stored, and
  // the message names this file.
  for (const std::string& nome : {std::string("um.xml"), std::string(155, 'x') + ".xml", std::string("tres.xml")}) {
    arquivos.push_back((pasta.path() / nome).string());
    std::ofstream(arquivos.back()) << "<nota/>";
  }
  bool confirma = false;
  ui::SetGanchoArquivos([&](const std::string& titulo, const std::vector<ui::TFiltroArquivo>& filtros)
                            -> std::optional<std::vector<std::string>> {
    EXPECT_EQ(titulo, "Selecione os arquivos xml a serem importados");
    EXPECT_EQ(filtros.at(0).Padroes, "*.xml");
    // The shade is checked from inside the hook, while the file dialog is running.
    EXPECT_TRUE(j.recFundo->isVisible());  // the shade is up while the dialog runs
    if (!confirma) return std::nullopt;
    return arquivos;
  });
  // No pause between files, so the upload finishes quickly.
  j.SetPausaUpload(std::chrono::milliseconds(0));

  // Cancelled: nothing happens and the shade goes away.
  j.btnImportarXML->click();
  EXPECT_FALSE(j.Ocupada());
  EXPECT_FALSE(j.recFundo->isVisible());

  confirma = true;
  j.btnImportarXML->click();
  ASSERT_TRUE(Livre());
  EXPECT_FALSE(j.recFundo->isVisible());
  // The maximum is the number of files chosen, and the value is how many were stored.
  EXPECT_EQ(j.ProgressBar->maximum(), 3);
  EXPECT_EQ(j.ProgressBar->value(), 2);
  const auto mostrados = dialogos_.Shown();
  ASSERT_FALSE(mostrados.empty());
  // A partial upload is reported as a warning, not as information.
  EXPECT_EQ(mostrados.back().Type, ui::TMsgDlgType::mtWarning);
  const std::string& msg = mostrados.back().Text;
  EXPECT_EQ(msg.rfind("Upload concluído: 2 de 3 arquivo(s) armazenado(s) no repositório.", 0), 0u) << msg;
  EXPECT_NE(msg.find(arquivos[1]), std::string::npos) << msg;
}

TEST_F(JanelaEmitidos, FaixasDeNumeracaoInutilizada) {
  auto& j = Abre("2");
  j.btnInutilizacao->click();
  ASSERT_TRUE(Livre());
  EXPECT_EQ(j.tbcPrincipal->currentWidget(), j.tbInutilizacao);
  EXPECT_EQ(S(j.lblTitulo->text()), "Inutilização NF-e");
  QAbstractItemModel* lista = j.lstViewInut->model();
  ASSERT_EQ(lista->rowCount(), 3);
  // The demo's first range is 1530 to 1535 in series 1.
  EXPECT_EQ(S(lista->index(0, 0).data().toString()), "1530");
  EXPECT_EQ(S(lista->index(0, 1).data().toString()), "1535");
  EXPECT_EQ(S(lista->index(0, 2).data().toString()), "1");

  j.btnAddInutilizacao->click();
  EXPECT_TRUE(j.popNumInut->isVisible());
  // Fills From, To and Series, then clicks save.
  auto digita = [&](const char* de, const char* ate, const char* serie) {
    j.edtNumInutDe->setText(QString::fromUtf8(de));
    j.edtNumInutAte->setText(QString::fromUtf8(ate));
    j.edtNumInutSerie->setText(QString::fromUtf8(serie));
    j.saveNumInut->click();
  };

  // Refused by the checks: an error, the edits as typed, nothing written.
  digita("1", "51", "1");
  ASSERT_FALSE(dialogos_.Shown().empty());
  EXPECT_EQ(dialogos_.Shown().back().Type, ui::TMsgDlgType::mtError);
  EXPECT_EQ(dialogos_.Texts().back(), "A Faixa máxima de Inutilização deve ser de 50 registros.");
  EXPECT_EQ(S(j.edtNumInutAte->text()), "51");
  EXPECT_FALSE(j.Ocupada());
  // "1234" has four digits, one more than the series allows.
  digita("1", "2", "1234");
  EXPECT_EQ(dialogos_.Texts().back(), "A Série deve ter no máximo 3 dígitos.");

  // Written, then the same range again.
  digita("3001", "3010", "2");
  ASSERT_TRUE(Livre());
  EXPECT_EQ(dialogos_.Texts().back(), "Faixa de Numeração Inutilizada cadastrada com Sucesso!");
  EXPECT_EQ(lista->rowCount(), 4);
  EXPECT_TRUE(j.edtNumInutDe->text().isEmpty());
  EXPECT_TRUE(j.edtNumInutSerie->text().isEmpty());
  // The same range and series is refused as a duplicate, and the count stays 4.
  digita("3001", "3010", "2");
  ASSERT_TRUE(Livre());
  EXPECT_EQ(dialogos_.Texts().back(), "Faixa de Numeração Inutilizada já cadastrada.");
  EXPECT_EQ(lista->rowCount(), 4);
  j.cancelNumInut->click();
  EXPECT_FALSE(j.popNumInut->isVisible());

  // The integrated range stays; the new one goes after the confirmation.
  j.lstViewInut->selectRow(0);
  j.btnExcluirInutilizacao->click();
  EXPECT_EQ(dialogos_.Texts().back(),
            "Não é possível excluir este registro, pois a \nFaixa de Numeração Inutilizada já está Integrada na PELM!");
  // Selecting row 3 moves the table cursor to the new range, 3001.
  j.lstViewInut->selectRow(3);
  ASSERT_EQ(j.Inutilizacao().tblNumInut.FieldByName("NFENI_DE").AsString(), "3001");
  // Answers "no" to the next confirmation: the question is shown and nothing is deleted.
  dialogos_.Answer(ui::TModalResult::mrNo);
  j.btnExcluirInutilizacao->click();
  EXPECT_EQ(dialogos_.Texts().back(), "Deseja realmente excluir o registro selecionado?");
  EXPECT_FALSE(j.Ocupada());
  EXPECT_EQ(lista->rowCount(), 4);
  // With "yes", the new range is removed and the list is back to 3 rows.
  dialogos_.Answer(ui::TModalResult::mrYes);
  j.btnExcluirInutilizacao->click();
  ASSERT_TRUE(Livre());
  EXPECT_EQ(lista->rowCount(), 3);

  // A company without ranges: nothing to remove.
  Abre("1");
  j.btnInutilizacao->click();
  ASSERT_TRUE(Livre());
  EXPECT_EQ(lista->rowCount(), 0);
  j.btnExcluirInutilizacao->click();
  EXPECT_EQ(dialogos_.Texts().back(), "Não há registro para ser excluído!");
}

}  // namespace
