/*
 * Builds three modal panels over the host window: the category grid, the choice of a category for
 * one note, and the checkable filter list. Every server step goes through trabalho_.Inicia as a
 * pair of steps. The worker step fills results held in shared pointers. The UI-thread step copies
 * the read rows into tableViewCategoria and reports. The grid edits tableViewCategoria directly
 * through TModeloEditavel, and each finished edit triggers the rename save. Between opening the
 * classification panel and confirming it, the note id is kept in notaClassificada_.
 */
#include "windows/items/CategoriasNFe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "windows/items/TiposItem.h"
#include "ui/Texto.h"

namespace itens {
namespace {

using ui::Q;

}  // namespace

TCategoriasNFe::TCategoriasNFe(QWidget* janela, platform::TMemTable& categorias, QListWidget* lista)
    : tableViewCategoria(categorias), lstCategoria(lista), janela_(janela), trabalho_(janela) {

  // The register.
  PopupCategoria = new TPainelModal(janela_, "LISTA DE CATEGORIA", QSize(620, 520));
  PopupCategoria->setObjectName("PopupCategoria");
  PopupCategoria->btnFechar()->setObjectName("Rectangle48");
  QWidget* p = PopupCategoria;
  gridCategoria = new QTableView(p);
  gridCategoria->setObjectName("gridCategoria");
  // Only CAT_DESCRICAO can be edited; the id column stays read-only.
  modelo_ = std::make_unique<TModeloEditavel>(tableViewCategoria, std::set<std::string>{"CAT_DESCRICAO"});
  modelo_->SetColumns({{"CAT_ID", "Identificação"}, {"CAT_DESCRICAO", "Descrição"}});
  // The field name is ignored: every finished edit calls gridCategoriaEditingDone, which reads the
  // table's current row.
  modelo_->AoEditar = [this](const std::string&) { gridCategoriaEditingDone(); };
  ui::BindTableView(*gridCategoria, *modelo_);
  // AnyKeyPressed lets typing alone start the editor, besides a double click or the edit key.
  gridCategoria->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
  gridCategoria->setAlternatingRowColors(true);
  gridCategoria->verticalHeader()->hide();
  gridCategoria->horizontalHeader()->setStretchLastSection(true);
  gridCategoria->setColumnWidth(0, 110);
  PopupCategoria->Corpo()->addWidget(gridCategoria, 1);
  auto* dica = Rotulo("* Para confirmar os dados basta pressionar a tecla enter após editar o registro.", p);
  dica->setWordWrap(true);
  PopupCategoria->Corpo()->addWidget(dica);
  auto* b1 = new QHBoxLayout;
  btnNovaCategoria = Botao("btnNovaCategoria", "Adicionar", p);
  btnExcluirCategoria = Botao("btnExcluirCategoria", "Excluir", p, "voltar");
  b1->addWidget(btnNovaCategoria);
  b1->addWidget(btnExcluirCategoria);
  b1->addStretch();
  PopupCategoria->Corpo()->addLayout(b1);
  // Closing the list: the server's clean-up of the company's categories
  // (those left without a name), off the UI thread and without waiting.
  PopupCategoria->AoFechar = [this] {
    // With no overlay, no message and no after step, the clean-up runs unseen and its result is
    // dropped.
    trabalho_.Inicia(nullptr, "", [this] { controle_.ExcluiCategoria(""); }, {});
  };

  // The classification.
  PopupSelCategoria =
      new TPainelModal(janela_, QString::fromUtf8("CLASSIFICAR NOTA - SELECIONE UMA CATEGORIA"), QSize(560, 220));
  PopupSelCategoria->setObjectName("PopupSelCategoria");
  PopupSelCategoria->btnFechar()->setObjectName("Rectangle54");
  p = PopupSelCategoria;
  PopupSelCategoria->Corpo()->addWidget(Rotulo("Lista de Categoria", p));
  edtComboSelCategoria = new QComboBox(p);
  edtComboSelCategoria->setObjectName("edtComboSelCategoria");
  PopupSelCategoria->Corpo()->addWidget(edtComboSelCategoria);
  PopupSelCategoria->Corpo()->addStretch();
  auto* b2 = new QHBoxLayout;
  b2->addStretch();
  btnConfirmaSelCategoria = Botao("btnConfirmaSelCategoria", "Confirmar", p);
  Rectangle57 = Botao("Rectangle57", "Cancelar", p, "voltar");
  b2->addWidget(btnConfirmaSelCategoria);
  b2->addWidget(Rectangle57);
  PopupSelCategoria->Corpo()->addLayout(b2);

  // The filter.
  PopupFiltraCategoria = new TPainelModal(janela_, "FILTRAR NOTAS POR CATEGORIA", QSize(460, 420), false);
  PopupFiltraCategoria->setObjectName("PopupFiltraCategoria");
  p = PopupFiltraCategoria;
  // The window's list is moved into the filter panel; CategoriasMarcadas later reads the ticks
  // from this same widget.
  lstCategoria->setParent(p);
  PopupFiltraCategoria->Corpo()->addWidget(lstCategoria, 1);
  lstCategoria->show();
  auto* b3 = new QHBoxLayout;
  b3->addStretch();
  btnConfirmaFiltroSelCategoria = Botao("btnConfirmaFiltroSelCategoria", "Confirmar", p);
  btnCancelaFiltroCategoria = Botao("btnCancelaFiltroCategoria", "Cancelar", p, "voltar");
  b3->addWidget(btnConfirmaFiltroSelCategoria);
  b3->addWidget(btnCancelaFiltroCategoria);
  PopupFiltraCategoria->Corpo()->addLayout(b3);

  connect(btnNovaCategoria, &QPushButton::clicked, this, [this] { btnNovaCategoriaClick(); });
  connect(btnExcluirCategoria, &QPushButton::clicked, this, [this] { btnExcluirCategoriaClick(); });
  connect(btnConfirmaSelCategoria, &QPushButton::clicked, this, [this] { btnConfirmaSelCategoriaClick(); });
  connect(Rectangle57, &QPushButton::clicked, this, [this] { PopupSelCategoria->Fecha(); });
  connect(btnConfirmaFiltroSelCategoria, &QPushButton::clicked, this, [this] { btnConfirmaFiltroSelCategoriaClick(); });
  connect(btnCancelaFiltroCategoria, &QPushButton::clicked, this, [this] { btnCancelaFiltroCategoriaClick(); });
}

// Waiting here keeps a running step from touching controle_ or the window's table after this
// object is gone.
TCategoriasNFe::~TCategoriasNFe() { trabalho_.Aguarda(); }

void TCategoriasNFe::Carrega(QWidget* sobre, const std::string& aviso, std::function<void(bool)> depois) {
  // The worker reads into its own table; tableViewCategoria, which the grid shows, is only changed
  // in the UI-thread step.
  auto lido = std::make_shared<platform::TMemTable>();
  auto achou = std::make_shared<bool>(false);
  trabalho_.Inicia(
      sobre, aviso, [this, lido, achou] { *achou = controle_.CarregaCategorias(*lido); },
      [this, lido, achou, depois] {
        admin::CopiaTabela(*lido, tableViewCategoria);
        if (depois) depois(*achou);
      });
}

void TCategoriasNFe::btnCategoriaClick() {
  // The result is ignored, so the register opens even with no categories, letting the user add the
  // first one.
  Carrega(janela_, "aguarde. carregando categorias...", [this](bool) { PopupCategoria->Abre(); });
}

void TCategoriasNFe::btnNovaCategoriaClick() {
  auto id = std::make_shared<int>(0);
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Oculta(gridCategoria);
  trabalho_.Inicia(
      PopupCategoria, "aguarde...",
      [this, id, lido] {
        *id = controle_.NovaCategoria();
        // The list is reread even when creation failed, so the grid matches the server before any
        // warning.
        controle_.CarregaCategorias(*lido);
      },
      [this, id, lido] {
        admin::CopiaTabela(*lido, tableViewCategoria);
        if (*id <= 0) {
          Aviso(janela_, "Ocorreu um erro ao incluir a categoria. ");
          return;
        }
        // The new row in edit: the user types its name and confirms with Enter.
        if (tableViewCategoria.Locate("CAT_ID", platform::TFieldValue(static_cast<std::int64_t>(*id)))) {
          // RecNo counts from 1 while model rows count from 0, hence the minus one; column 1 is
          // the description.
          const QModelIndex celula = modelo_->index(tableViewCategoria.RecNo() - 1, 1);
          gridCategoria->setCurrentIndex(celula);
          gridCategoria->edit(celula);
        }
      });
}

void TCategoriasNFe::gridCategoriaEditingDone() {
  auto& t = tableViewCategoria;
  // Relies on the table's current row being the one just edited.
  if (t.IsEmpty()) return;
  const int id = t.FieldByName("CAT_ID").AsInteger();
  const std::string nome = t.FieldByName("CAT_DESCRICAO").AsString();
  // The row stays unnamed on the server until a name is confirmed.
  if (platform::Trim(nome).empty()) return;  // an empty name is not saved
  auto ok = std::make_shared<bool>(false);
  // No overlay and no reread: on failure the grid still shows the typed name and only the warning
  // tells the user.
  trabalho_.Inicia(
      nullptr, "", [this, ok, id, nome] { *ok = controle_.GravaNomeCategoria(id, nome); },
      [this, ok] {
        if (!*ok) Aviso(janela_, "Ocorreu um erro ao gravar a categoria. ");
      });
}

void TCategoriasNFe::btnExcluirCategoriaClick() {
  auto& t = tableViewCategoria;
  // With no row, or an id of 0 or below, the click does nothing and shows no message.
  if (t.IsEmpty() || t.FieldByName("CAT_ID").AsInteger() <= 0) return;
  // Passed as text; an empty id would trigger the clean-up instead, and the check above keeps that
  // from happening.
  const std::string id = t.FieldByName("CAT_ID").AsString();
  auto ok = std::make_shared<bool>(false);
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Inicia(
      PopupCategoria, "aguarde... apagando registro.",
      [this, ok, lido, id] {
        *ok = controle_.ExcluiCategoria(id);
        // Reread whether or not the removal succeeded.
        controle_.CarregaCategorias(*lido);
      },
      [this, ok, lido] {
        admin::CopiaTabela(*lido, tableViewCategoria);
        if (*ok)
          Aviso(janela_, "Registro excluído com sucesso!", true);
        else
          Aviso(janela_, "Ocorreu um erro ao excluir registro. ");
      });
}

void TCategoriasNFe::acClassificaNotaExecute(const std::string& idNota) {
  // "0" is refused here as well as an invalid id.
  if (!admin::IdValido(idNota) || idNota == "0") return;
  // Stored before loading, so the later confirmation classifies this note.
  notaClassificada_ = idNota;
  Carrega(janela_, "aguarde. carregando dados...", [this](bool achou) {
    if (!achou) {
      Aviso(janela_, "Nenhuma categoria cadastrada. ");
      return;
    }
    edtComboSelCategoria->clear();
    for (const auto& nome : TCategoriasControle::Nomes(tableViewCategoria)) edtComboSelCategoria->addItem(Q(nome));
    // Nothing is preselected; confirming without a choice sends an empty name, which ClassificaNFe
    // rejects, so the error message appears.
    edtComboSelCategoria->setCurrentIndex(-1);
    PopupSelCategoria->Abre();
  });
}

void TCategoriasNFe::btnConfirmaSelCategoriaClick() {
  const std::string nome = edtComboSelCategoria->currentIndex() < 0 ? "" : edtComboSelCategoria->currentText().toStdString();
  auto categorias = std::make_shared<platform::TMemTable>();
  // A copy goes to the worker so it never reads the grid's table while the UI thread may change
  // it.
  admin::CopiaTabela(tableViewCategoria, *categorias);
  auto ok = std::make_shared<bool>(false);
  trabalho_.Inicia(
      PopupSelCategoria, "aguarde. gravando dados...",
      [this, ok, nome, categorias, nota = notaClassificada_] { *ok = controle_.ClassificaNFe(nota, nome, *categorias); },
      [this, ok] {
        // The panel closes on both outcomes, and the note search then runs.
        PopupSelCategoria->Fecha();
        if (*ok)
          Aviso(janela_, "Classificação da NF-e efetuada com sucesso.", true);
        else
          Aviso(janela_, "Ocorreu um erro ao classificar a NF-e. ");
        if (PesquisaNFe) PesquisaNFe();
      });
}

void TCategoriasNFe::btnFiltraCategoriaClick() {
  // Clearing first means earlier ticks are lost each time the filter opens.
  lstCategoria->clear();
  Carrega(janela_, "aguarde. carregando categorias...", [this](bool achou) {
    for (const auto& nome : TCategoriasControle::Nomes(tableViewCategoria)) {
      auto* item = new QListWidgetItem(Q(nome), lstCategoria);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    // With no categories, only the warning shows and the panel stays closed.
    if (!achou) {
      Aviso(janela_, "Nenhuma categoria foi criada! ");
      return;
    }
    PopupFiltraCategoria->Abre();
  });
}

void TCategoriasNFe::btnConfirmaFiltroSelCategoriaClick() {
  // The panel is not closed here; only the search runs.
  if (PesquisaNFe) PesquisaNFe();
}

void TCategoriasNFe::btnCancelaFiltroCategoriaClick() { PopupFiltraCategoria->Fecha(); }

std::vector<std::string> TCategoriasNFe::CategoriasMarcadas() const {
  std::vector<std::string> out;
  for (int i = 0; i < lstCategoria->count(); ++i)
    if (lstCategoria->item(i)->checkState() == Qt::Checked) out.push_back(lstCategoria->item(i)->text().toStdString());
  return out;
}

}  // namespace itens
