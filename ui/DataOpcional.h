#pragma once
// A date edit that may be left empty: the date with its calendar, and a
// small button beside it that empties it.
#include <QDate>
#include <QWidget>

class QDateEdit;
class QToolButton;

namespace ui {

class TDataOpcional : public QWidget {
  Q_OBJECT

 public:
  explicit TDataOpcional(QWidget* parent = nullptr);

  bool Vazia() const;
  // The date shown; a null date when empty.
  QDate Data() const;
  // Shows `data`; a null date empties the edit.
  void SetData(const QDate& data);
  void Limpa() { SetData(QDate()); }

  QDateEdit* Edicao() const { return edicao_; }
  QToolButton* BotaoLimpar() const { return limpar_; }

 private:
  QDateEdit* edicao_;
  QToolButton* limpar_;
};

}  // namespace ui
