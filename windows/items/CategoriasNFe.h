#pragma once
// The categories of the management window's NF-e page: the register of the
// active company's categories in a grid ("LISTA DE CATEGORIA": add, rename
// in the grid with Enter, delete), the classification of the current note
// ("CLASSIFICAR NOTA - SELECIONE UMA CATEGORIA") and the ticked categories
// by which the NF-e list is filtered. The panels open over the window given
// as host; server steps run on a worker under the wait overlay.
//
// The categories and the ticked list are the window's: its category table
// (the lookup of the NF-e list's filter) and its checkable list, which the
// filter panel shows. How the management window uses it:
//   TCategoriasNFe categorias(janela, tableViewCategoria, lstCategoria);
//   categorias.SetDadosBasicos(contexto);
//   categorias.PesquisaNFe = [&] { btnPesquisaNFeClick(); };
//   "CATEGORIA"                -> categorias.btnCategoriaClick();
//   "Classificar Nota [ ... ]" -> categorias.acClassificaNotaExecute(NFE_ID of the current note);
//   the filter icon            -> categorias.btnFiltraCategoriaClick();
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
  // `categorias` and `lstCategoria` belong to the window and must outlive
  // this object, which the window does not own (its owner frees it before
  // the window's tables); the list moves into the filter panel.
  TCategoriasNFe(QWidget* janela, platform::TMemTable& categorias, QListWidget* lstCategoria);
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
  // The ticked names of the filter list.
  std::vector<std::string> CategoriasMarcadas() const;

  platform::TMemTable& tableViewCategoria;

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
