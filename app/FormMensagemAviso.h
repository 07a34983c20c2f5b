#pragma once
// The notice window: shows a notice the firm published for the active
// company; "NÃO EXIBIR MAIS" turns the company's link to the notice off.
#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace platform {
class TMemTable;
}

namespace app {

class TfrmMensagemAviso : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmMensagemAviso(QWidget* parent = nullptr);
  ~TfrmMensagemAviso() override;

  // What the opener does: the notice text and the id of its link row.
  void Prepara(const std::string& texto, int cmempId);

  QTextEdit* edtComunicado;
  QPushButton* btnNaoExibeMais;  // its tag (property "Tag") holds CMEMP_ID
  QToolButton* btnSair;
  QLabel* lblSair;

  void btnNaoExibeMaisClick();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  std::unique_ptr<platform::TMemTable> tableAtualizaComunciado;
};

}  // namespace app
