#pragma once
// A place of a window where the user edits a record: a register's data
// page, a panel over a list, the settings of a window that saves them. It
// knows where its fields are and whether it is open now; Inicio marks what
// the program put in the fields (a record loaded, a page opened), and from
// then on Alterada tells whether the user changed any of them.
//
// The window (ui::TForm) finds its edits as children and asks before a way
// out throws away what they hold:
//
//   auto* edicao = new ui::TEdicao(tbDados, [=] { return paginas->currentWidget() == tbDados; });
//   ...  // fields filled, page shown
//   edicao->Inicio();
//   ...
//   if (!DescartaEdicao()) return;  // "Voltar": asks when something was typed
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QWidget;

namespace ui {

// What the fields under `area` hold, by field: edits and texts, choice
// lists (index and text), check boxes and radio buttons, dates and numbers.
// Buttons that only act and the lists of records (grids) are no fields.
std::map<const QObject*, QString> RetratoDosCampos(const QWidget& area);

class TEdicao : public QObject {
  Q_OBJECT

 public:
  // `campos`: the widget under which the fields lie (the edit is its child
  // and goes with it); `aberta`: whether the edit is open now (empty: while
  // `campos` is shown).
  TEdicao(QWidget* campos, std::function<bool()> aberta = {});

  bool Aberta() const;
  // What the fields hold now is where the edit starts.
  void Inicio();
  // Nothing to lose until the next Inicio (the record was saved, or the
  // user chose to discard it).
  void Fim();
  // The edit is open and one of its fields differs from where it started.
  // A field that appeared or went away since (a row of options rebuilt)
  // does not count by itself.
  bool Alterada() const;

 private:
  QPointer<QWidget> campos_;
  std::function<bool()> aberta_;
  std::optional<std::map<const QObject*, QString>> inicio_;
};

// The edits under `raiz` (a window, a panel): whether one holds changes;
// and, before a way out of them, the question (TForm::kPerguntaDescarte)
// when one does: true when nothing would be lost or the user agreed (they
// are then forgotten).
bool EdicoesAlteradasEm(const QObject& raiz);
bool DescartaEdicoesEm(QObject& raiz);
bool DescartaEdicoesEm(QObject& raiz, const std::string& pergunta);
void EncerraEdicoesEm(QObject& raiz);

}  // namespace ui
