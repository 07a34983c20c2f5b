#pragma once
// What the item screens share on the screen: their style, the toasts in the
// colours of the management windows, the modal panels that open over a
// window behind a dark rectangle, a grid model with editable columns, and
// the choice lists of item types.
#include <QFrame>
#include <QPointer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/MemTable.h"
#include "ui/MemTableGridModel.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace itens {

// The style sheet of the item pages, panels and windows.
extern const char* const kEstiloItens;

// A toast at the bottom of `janela` for 5 seconds, in the success colours
// (text 0xFFF9F9F9 on 0xFF06BE58) or the failure colours (on 0xFFF83939).
void Aviso(QWidget* janela, const std::string& msg, bool sucesso = false);

// A panel that opens over a window: while it is open a window-wide rectangle
// (`recFundo`, colour 0xC8202020) dims the window and takes every click
// below it. Closing it by any way hides both and runs `AoFechar`.
class TPainelModal : public QFrame {
  Q_OBJECT

 public:
  // `fechar`: a close icon in the title bar.
  TPainelModal(QWidget* janela, const QString& titulo, QSize tamanho, bool fechar = true);
  ~TPainelModal() override;

  QVBoxLayout* Corpo() const { return corpo_; }
  QWidget* recFundo() const { return fundo_; }
  QPushButton* btnFechar() const { return fechar_; }
  QLabel* Titulo() const { return titulo_; }

  void Abre();
  void Fecha();
  // The panel's size over a large enough window (a feature that adds to a
  // panel may need more room).
  void SetTamanho(QSize tamanho) { tamanho_ = tamanho; }
  bool Aberto() const { return isVisible(); }

  // Run each time the panel closes.
  std::function<void()> AoFechar;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Posiciona();

  QPointer<QWidget> janela_;
  QWidget* fundo_;
  QLabel* titulo_;
  QPushButton* fechar_ = nullptr;
  QVBoxLayout* corpo_;
  QSize tamanho_;
};

// A grid model whose Boolean fields take the user's tick and whose listed
// text fields are edited in the grid. An edit is posted to the table at once
// and then `AoEditar` runs with the field's name (the table's cursor on the
// edited row).
class TModeloEditavel : public ui::MemTableGridModel {
  Q_OBJECT

 public:
  TModeloEditavel(platform::TMemTable& table, std::set<std::string> textos, QObject* parent = nullptr);

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  std::function<void(const std::string& campo)> AoEditar;

 private:
  std::set<std::string> textos_;
};

// Fills a choice list with type descriptions. `vazia`: a first entry that
// stands for "no type", shown as kSemTipo (never a blank line); a list
// without it shows the prompt kEscolhaTipo while nothing is chosen. The
// chosen description is then read by TipoEscolhido (empty for none).
inline constexpr const char* kSemTipo = "Não informado";
inline constexpr const char* kEscolhaTipo = "Selecione o tipo do item";
void PreencheTipos(QComboBox* lista, const std::vector<std::string>& descricoes, bool vazia);
std::string TipoEscolhido(const QComboBox* lista);
// Chooses the entry with the description; none (the empty entry when there
// is one, else no entry) when it is not there.
void EscolheTipo(QComboBox* lista, const std::string& descricao);

// A button with its object name; `papel` "acao" (blue) or "voltar" (grey)
// picks its look.
QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, const char* papel = "acao");
// A label; `papel` "rotulo" (a field's name) or "valor" (its value).
QLabel* Rotulo(const char* texto, QWidget* pai, const char* papel = "rotulo");

}  // namespace itens
