#pragma once
// One card of the pending-download list: the recording date, the supplier
// and the access key, with a coloured bar along its left edge. Clicks on the
// card, on the key and on the bar are reported through the three callbacks.
#include <QFrame>
#include <functional>
#include <string>

class QLabel;

namespace app {

class TFrameNotasPendentes : public QFrame {
  Q_OBJECT

 public:
  static constexpr const char* CorFundo = "#FFFFFF";
  static constexpr const char* CorSelecionado = "#E6F1FB";
  static constexpr const char* CorComFornecedor = "#0BC22A";
  static constexpr const char* CorSemFornecedor = "#F79113";

  explicit TFrameNotasPendentes(QWidget* parent = nullptr);

  // Fills the card: company id (the card's tag), position (the bar's tag),
  // key, supplier name (empty: typed in by hand) and recording date text.
  void Preenche(int idEmpresa, int posicao, const std::string& chave, const std::string& fornecedor,
                const std::string& data);

  // The card is the control named "recFundo"; its tag holds the company id.
  QFrame* recFundo() { return this; }
  QFrame* recBarraLateral;  // tag: the item's position
  QLabel* lblDataDownload;
  QLabel* lblNomeFornecedor;
  QLabel* lblChave;

  std::string Chave() const;
  int IdEmpresa() const;
  int Posicao() const;
  // The bar's colour as "#RRGGBB".
  QString CorBarra() const { return corBarra_; }
  // Background: white or the highlight.
  void Destaca(bool destacado);
  bool Destacado() const { return destacado_; }

  std::function<void(TFrameNotasPendentes*)> OnClick;       // the card
  std::function<void(TFrameNotasPendentes*)> OnChaveClick;  // the key
  std::function<void(TFrameNotasPendentes*)> OnBarraClick;  // the side bar

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void AplicaEstilo();
  QString corBarra_;
  bool destacado_ = false;
};

}  // namespace app
