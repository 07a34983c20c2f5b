#pragma once
// The categories of the management window's NF-e page: the register of the
// active company's categories in a grid ("LISTA DE CATEGORIA": add, rename
// in the grid with Enter, delete), the classification of the current note
// ("CLASSIFICAR NOTA - SELECIONE UMA CATEGORIA") and the ticked categories
// by which the NF-e list is filtered. The panels open over the window given
// as host; server steps run on a worker under the wait overlay.
//
// How the management window uses it:
//   categorias.SetDadosBasicos(contexto);
//   categorias.PesquisaNFe = [&] { btnPesquisaNFeClick(); };
//   "CATEGORIA"                     -> categorias.btnCategoriaClick();
//   "Classificar Nota [ ... ]"       -> categorias.acClassificaNotaExecute(NFE_ID of the current note);
//   the filter icon                 -> categorias.btnFiltraCategoriaClick();
//   "Limpar Filtro"                 -> categorias.LimpaFiltro(); then the search
//   the NF-e select, step of the categories -> sql += categorias.CondicaoFiltro();
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "windows/items/Categorias.h"
#include "windows/items/ElementosItens.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTableView;

namespace itens {

class TCategoriasNFe : public QObject {
  Q_OBJECT

 public:
  explicit TCategoriasNFe(QWidget* janela);
  ~TCategoriasNFe() override;

  void SetDadosBasicos(const admin::TDadosBasico& d) { controle_.SetDadosBasicos(d); }
  TCategoriasControle& Controle() { return controle_; }
  bool Trabalhando() const { return trabalho_.EmExecucao(); }
  void Aguarda() { trabalho_.Aguarda(); }

  // The note page's NF-e search, run after a classification and by the
  // filter's "Confirmar".
  std::function<void()> PesquisaNFe;

  // The register.
  void btnCategoriaClick();
  void btnNovaCategoriaClick();
  void btnExcluirCategoriaClick();
  // A name typed in the grid and confirmed (Enter).
  void gridCategoriaEditingDone();

  // The classification of note `idNota`.
  void acClassificaNotaExecute(const std::string& idNota);
  void btnConfirmaSelCategoriaClick();

  // The filter.
  void btnFiltraCategoriaClick();
  void btnConfirmaFiltroSelCategoriaClick();
  void btnCancelaFiltroCategoriaClick();
  // "Limpar Filtro": no category filters the list any more.
  void LimpaFiltro();
  std::vector<std::string> CategoriasMarcadas() const;
  // The condition of the NF-e select for the ticked categories (empty when
  // none of them is in the company's list).
  std::string CondicaoFiltro() const;

  platform::TMemTable tableViewCategoria;

  TPainelModal* PopupCategoria;
  QTableView* gridCategoria;
  QPushButton* btnNovaCategoria;
  QPushButton* btnExcluirCategoria;
  TPainelModal* PopupSelCategoria;
  QComboBox* edtComboSelCategoria;
  QPushButton* btnConfirmaSelCategoria;
  QPushButton* Rectangle57;  // "Cancelar"
  TPainelModal* PopupFiltraCategoria;
  QListWidget* lstCategoria;
  QPushButton* btnConfirmaFiltroSelCategoria;
  QPushButton* btnCancelaFiltroCategoria;

 private:
  // Reads the categories on the worker and puts them in the table on the
  // UI thread; `depois(achou)` then.
  void Carrega(QWidget* sobre, const std::string& aviso, std::function<void(bool)> depois);

  QWidget* janela_;
  TCategoriasControle controle_;
  std::string notaClassificada_;
  std::unique_ptr<TModeloEditavel> modelo_;
  admin::TTrabalhoJanela trabalho_;
};

}  // namespace itens
