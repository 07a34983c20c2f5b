#pragma once
// TfrmControleEstoque: the stock-control window ("Controle de Estoque -
// Código Interno"). It lists the items of the company's authorised received
// NF-e that have no product yet; a click on a row's sign (for a profile with
// the edit right of the product relation) opens the product panel for that
// item, where the user relates an existing product (it must have a type),
// creates one with its type, or corrects one. Server steps run on a worker
// under the wait overlay. Made for each opening, shown modally:
//   itens::AbreControleEstoque(DadosBasicos.get(), [&] { return PerfilUsuario.get(); }, copyright);
#include <functional>
#include <memory>
#include <string>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "ui/Form.h"
#include "windows/items/ControleEstoqueControle.h"

class QLabel;
class QListView;
class QPushButton;

namespace ui {
class MemTableModel;
}

namespace itens {

class TPainelProdutos;

class TfrmControleEstoque : public ui::TForm {
  Q_OBJECT

 public:
  explicit TfrmControleEstoque(std::function<const admin::TPerfilUsuario*()> perfil = {}, QWidget* parent = nullptr);
  ~TfrmControleEstoque() override;

  // Keeps the context and shows the window modally until it closes. Raises
  // "Erro. " + the message on failure.
  bool ChamaForm(const admin::TDadosBasico& pDadosBasicos);
  // Keeps the context (ChamaForm's first step; tests then show the window).
  void Prepara(const admin::TDadosBasico& pDadosBasicos);

  TControleEstoqueControle& Controle() { return controle_; }
  bool Trabalhando() const;

  void btnAtualizaDadosClick();
  // A click on row `linha` (0-based); `noSinal`: on the row's sign.
  void ListViewItemClickEx(int linha, bool noSinal);
  void btnCancelarProdutoNovoClick();

  platform::TMemTable tableListaProdutos;

  QLabel* lblEmpresaAtiva;
  QLabel* lblCopyright;
  QPushButton* btnAtualizaDados;
  QListView* ListView;
  QPushButton* btnCancelarProdutoNovo;  // "Voltar": closes the window
  TPainelProdutos* PopupPesquisaItens;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;
  void FormClose() override;

 private:
  void FormCreate();

  std::function<const admin::TPerfilUsuario*()> perfil_;
  TControleEstoqueControle controle_;
  std::unique_ptr<ui::MemTableModel> modelo_;
  admin::TTrabalhoJanela trabalho_;
};

// The main window's opener: refuses without a login context ("Erro.") or
// an active company ("Ative uma empresa antes de continuar!"); makes the
// window, shows it modally and frees it when it closes.
void AbreControleEstoque(const admin::TDadosBasico* pDadosBasicos,
                         std::function<const admin::TPerfilUsuario*()> perfil, const std::string& copyright);

}  // namespace itens
