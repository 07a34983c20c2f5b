#pragma once
// What the register windows share: their look, the side-menu buttons that
// fade while the mouse is over them, the list grid (status images in the
// first column, a click on a header sorts, columns resized and moved) and
// the password field with its reveal button.
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/MemTableModel.h"

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace ui {
class TForm;
}  // namespace ui

namespace admin {

// The style sheet of the register windows.
extern const char* const kEstiloCadastro;

// The button turns to opacity 0.2 while the mouse is over it and back to 1
// when it leaves.
void TransparenciaAoPassar(QAbstractButton* botao);

// The frame of a register window: the top bar (a title label and "Sair"),
// the side menu, the two pages switched by the program (the list with its
// search bar and grid; the data page with "Gravar" and "Voltar") and the
// footer with the copyright label.
struct TMolduraCadastro {
  QLabel* Titulo = nullptr;
  QPushButton* btnSair = nullptr;
  std::vector<QPushButton*> Menu;
  // Under the side menu: why its buttons are disabled, when the window says
  // so (hidden otherwise).
  QLabel* lblMotivoMenu = nullptr;
  QTabWidget* Paginas = nullptr;
  QWidget* tbListagem = nullptr;
  QWidget* tbDados = nullptr;
  QComboBox* edtCampoPesquisa = nullptr;
  QLineEdit* edtPesquisa = nullptr;
  QPushButton* btnSearch = nullptr;
  QLabel* lblOrdenar = nullptr;
  QComboBox* edtOrdenar = nullptr;
  QTableView* Grade = nullptr;
  QPushButton* btnGravar = nullptr;
  QPushButton* btnVoltar = nullptr;
  QVBoxLayout* Dados = nullptr;  // where the data page's groups go
  QLabel* lblCopyright = nullptr;
};
// The top bar (a title label and the button "Sair", the window's way out
// that Esc takes) and the footer (the copyright label), added to `raiz`;
// every administration window shows them.
struct TBarraTopo {
  QLabel* Titulo = nullptr;
  QPushButton* btnSair = nullptr;
};
TBarraTopo MontaBarraTopo(ui::TForm* janela, QVBoxLayout* raiz);
QLabel* MontaRodape(QWidget* janela, QVBoxLayout* raiz);

// Makes the combo boxes of the window.
using TFabricaCombo = std::function<QComboBox*(QWidget* pai)>;
// Builds the frame on `janela`: menu buttons given as (object name, text),
// the items of both search combo boxes, the grid's object name. While the
// data page is shown a record is being edited: Esc does nothing then, and
// the other ways out ask before they discard what was changed.
TMolduraCadastro MontaMoldura(ui::TForm* janela, int larguraMenu,
                              const std::vector<std::pair<const char*, const char*>>& menu,
                              const QStringList& camposPesquisa, const char* nomeGrade, const TFabricaCombo& combo);

// No push button of the window is its default one: Enter in a field never
// clicks "Sair" or any other button.
void SemBotaoPadrao(QWidget* janela);

// Shows `motivo` under the side menu and as the tip of its buttons (empty:
// hides it and clears the tips).
void MostraMotivoMenu(QLabel* rotulo, const std::vector<QPushButton*>& botoes, const std::string& motivo);

// A group of labelled fields on the data page, one per line.
class TGrupoCampos {
 public:
  TGrupoCampos(QWidget* pagina, QVBoxLayout* onde, const char* titulo);
  // Adds the field with its label (returned).
  QLabel* Campo(const char* rotulo, QWidget* campo);
  QGroupBox* Grupo() const { return grupo_; }
  QGridLayout* Grade() const { return grade_; }
  int Linha() const { return linha_; }

 private:
  QGroupBox* grupo_;
  QGridLayout* grade_;
  int linha_ = 0;
};

// A password edit with a button at its end that shows or hides the text.
void BotaoRevelarSenha(QLineEdit* edit);

// Opens a window kept by the program without blocking: `prepara` (the login
// context taken, the list reset for another company, ...), then the window
// shown in front. A failure on the way is raised again as "Erro. " followed
// by its message. True once shown.
bool AbreJanelaMantida(QWidget* janela, const std::function<void()>& prepara);

// An edit whose typed text turns to upper case as it is typed, the cursor
// staying where it was.
void EmMaiusculas(QLineEdit* edit);

// The grid over the list table: the columns given (field, title, width),
// alternating rows, resizable and movable columns, a header click sorting
// the table by that column's field, and the first column drawn as the
// status image ("check-circle" for "A", "close-circle" for "I").
struct TColunaGrade {
  std::string Campo;
  std::string Titulo;
  int Largura = 0;  // 0: as wide as needed
};
void PreparaGrade(QTableView* grade, ui::MemTableModel* modelo, const std::vector<TColunaGrade>& colunas);

// Draws the status images of the first column and shows the CNPJ column
// (when given) with its mask.
class TDelegateGrade : public QStyledItemDelegate {
 public:
  TDelegateGrade(ui::MemTableModel* modelo, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  ui::MemTableModel* modelo_;
};

}  // namespace admin
