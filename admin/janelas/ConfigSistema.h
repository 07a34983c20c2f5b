#pragma once
// TfrmConfigSistema: the settings of the active company (caption
// "Configuração do Sistema"). It shows the work of TConfigSistemaControle
// and of the folder lists and product-code rules: the settings panel, the
// tab strip with the NF-e and CT-e copy folders (three further lists stay
// on hidden tabs) and the rules, "Cancelar" and "Salvar". The main window
// makes it for one opening: ChamaForm shows it modally and returns when it
// closes. Loads and writes run on a worker thread under the wait overlay.
#include <array>
#include <functional>
#include <memory>

#include "admin/ConfigSistemaControle.h"
#include "admin/ListasConfiguracao.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "ui/Form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class QWidget;

namespace ui {
class MemTableModel;
class TDataOpcional;
class TEdicao;
}  // namespace ui

namespace admin {

// Closes the window that holds the sender.
class TCloseParentFormHelper {
 public:
  void OnClickClose(QObject* Sender);
};

class TfrmConfigSistema : public ui::TForm {
  Q_OBJECT

 public:
  // `perfil` gives the permission object of the active company (nullptr
  // when there is none).
  explicit TfrmConfigSistema(std::function<const TPerfilUsuario*()> perfil = {}, QWidget* parent = nullptr);
  ~TfrmConfigSistema() override;

  // Keeps the login context (a save refreshes it), shows the company in
  // the header and the window modally; returns when it closes. A failure
  // is raised as "Erro. " + its message.
  bool ChamaForm(TDadosBasico& pDadosBasicos);

  TConfigSistemaControle& Controle() { return *controle_; }
  // A load or write is running.
  bool Trabalhando() const { return trabalho_.EmExecucao(); }

  void btnSalvarClick();
  // The save, with the user's answer about the settings another workstation
  // changed meanwhile (none at the first try).
  void Salva(const TDecisaoConflitos& decisao);
  void btnCancelarClick();
  void cbkTrabalharComCentroCustoChange();
  void cbkGeraCodProdAutoChange();
  void EllipsesEditButton6Click();
  void AdicionaDiretorioClick(TListaDiretorio lista);
  void RemoveDiretorioClick(TListaDiretorio lista);
  void ProcuraDiretorioClick(TListaDiretorio lista);
  void GridRegaCodProdutoEditingDone(int ACol, int ARow);

  // The panel's values as shown, and their display.
  TCamposConfiguracao LeCampos() const;
  void MostraCampos(const TCamposConfiguracao& c);
  void LimpaCampos();

  // A folder list as the window shows it.
  struct TListaTela {
    QWidget* Aba = nullptr;
    QLineEdit* Diretorio = nullptr;
    QPushButton* Procura = nullptr;
    QPushButton* Adiciona = nullptr;
    QPushButton* Remove = nullptr;
    QTableView* Grade = nullptr;
    platform::TMemTable Tabela;
    std::unique_ptr<ui::MemTableModel> Modelo;
  };
  TListaTela& Lista(TListaDiretorio l) { return listas_[static_cast<std::size_t>(l)]; }
  // The rules as the grid shows them (the table of the last read).
  platform::TMemTable tableConfigCodProduto;

  QLabel* lblEmpresaAtiva;
  QLabel* lblCopyright;
  QPushButton* btnSair;
  QGroupBox* recPersonalizacao;
  QCheckBox* cbkAmbienteWebService;
  QCheckBox* cbkUsaCertificadoCadEmpresa;
  QCheckBox* cbkTrabalharComCentroCusto;
  QWidget* LayoutCentroCusto;
  QRadioButton* rbCentroCustoValor;
  QRadioButton* rbCentroCustoPercentual;
  QCheckBox* cbkRelacionarProdutoFornecedor;
  QCheckBox* cbkNaoExibeMaisTelaReelacaoItens;
  QCheckBox* cbkRelacionarProdFornecedor;
  QCheckBox* cbkGeraCodProdAuto;
  QLineEdit* edtNSUNFe;
  QLineEdit* edtUltimoNSUCte;
  QLineEdit* edtUltNSUServNacional;
  ui::TDataOpcional* edtDataInicio;
  QLineEdit* edtDirXMLPorFornecedor;
  QPushButton* EllipsesEditButton6;
  QTabWidget* tcConfiguracao;
  QWidget* tbRegrasCodigoProduto;
  QTableWidget* GridRegaCodProduto;
  QPushButton* btnCancelar;
  QPushButton* btnSalvar;
  QPushButton* btnExcluir;
  // Says why a user whose profile may not edit finds every field locked.
  QLabel* lblSomenteLeitura;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;

 private:
  void FormCreate();
  void MontaPainel(QWidget* pai);
  void MontaListas();
  void MontaRegras();
  void BuscaDadosConfiguracao();
  void CarregaCampos();
  void MostraRegras();
  void LeRegras(int manterCDA);
  void AplicaPermissao();
  // Runs `trabalho` on the worker with the list's grid hidden; then, on the
  // UI thread, the grid comes back and (unless the work failed, which is
  // reported) the rows read replace the list's and `depois` runs.
  void TrabalhoNaLista(TListaDiretorio lista, const std::string& aviso,
                       std::function<void(platform::TMemTable& lido)> trabalho, std::function<void()> depois);

  std::function<const TPerfilUsuario*()> perfil_;
  std::unique_ptr<TConfigSistemaControle> controle_;
  std::array<TListaTela, kQuantidadeListas> listas_;
  TTrabalhoJanela trabalho_;
  bool podeEditar_ = false;
  bool mostrandoRegras_ = false;
  TCloseParentFormHelper fechar_;
  ui::TEdicao* edicao_ = nullptr;
};

}  // namespace admin
