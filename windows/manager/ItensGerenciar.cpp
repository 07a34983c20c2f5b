/*
 * Wires the items page and the category feature into the management window. The constructor places
 * the page on its tab, adds a CATEGORIA button beside the category filter and a classify entry to
 * the NF-e grid's menu, and routes each click to the page, to the categories or back to the
 * window. Abertura passes both the open company's data once the window has some, and PodeFechar
 * keeps the window open while either one is busy.
 */
#include "windows/manager/ItensGerenciar.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "windows/items/CategoriasNFe.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/manager/GerenciarDFe.h"

namespace gerenciar {
namespace {

// The box layout below `raiz` that holds `w` (nullptr when none does).
QBoxLayout* CaixaDe(QLayout* raiz, QWidget* w) {
  // Searches depth-first through nested layouts. A widget item's layout() is null, and this first
  // check stops the recursion there.
  if (!raiz) return nullptr;
  if (auto* caixa = qobject_cast<QBoxLayout*>(raiz); caixa && caixa->indexOf(w) >= 0) return caixa;
  for (int i = 0; i < raiz->count(); ++i)
    if (QBoxLayout* achada = CaixaDe(raiz->itemAt(i)->layout(), w)) return achada;
  return nullptr;
}

}  // namespace

TItensGerenciar::TItensGerenciar(TfrmGerenciarDFe& janela) : janela_(janela) {
  // The items page.
  QWidget* tbItensNFe = janela.Pagina(TPagina::tbItensNFe);
  pagina_ = new itens::TPaginaItensNFe(&janela, tbItensNFe);
  pagina_->layout()->setContentsMargins(0, 0, 0, 0);  // the window's pages have their own margins
  tbItensNFe->layout()->addWidget(pagina_);
  pagina_->Voltar = [this] { janela_.Rectangle7Click(); };
  janela.LigaAcao(janela.btnItensNF, [this] { btnItensNFClick(); });

  // The categories of the NF-e page.
  categorias_ =
      std::make_unique<itens::TCategoriasNFe>(&janela, janela.Controle().tableViewCategoria, janela.lstCategoria);
  categorias_->PesquisaNFe = [this] { janela_.btnPesquisaNFeClick(); };
  btnCategoria = new QPushButton("CATEGORIA", janela.btnFiltraCategoria->parentWidget());
  btnCategoria->setObjectName("btnCategoria");
  // Copies the filter button's class property, so style rules keyed on it match both buttons.
  btnCategoria->setProperty("class", janela.btnFiltraCategoria->property("class"));
  btnCategoria->setCursor(Qt::PointingHandCursor);
  // Places the button just before the filter button, in whichever row holds it. If no box layout
  // holds the filter button, the new button stays a child of that parent but outside any layout.
  if (QBoxLayout* linha = CaixaDe(janela.btnFiltraCategoria->parentWidget()->layout(), janela.btnFiltraCategoria))
    linha->insertWidget(linha->indexOf(janela.btnFiltraCategoria), btnCategoria);
  janela.LigaAcao(btnCategoria, [this] { categorias_->btnCategoriaClick(); });
  janela.LigaAcao(janela.btnFiltraCategoria, [this] { categorias_->btnFiltraCategoriaClick(); });
  // The window's own handler empties the ticked list and searches again.
  janela.LigaAcao(janela.txtLimpaFiltro, [] {});
  acClassificaNota = janela.PopupMenuNFe->addAction(QString::fromUtf8("Classificar Nota [ Selecionar Categoria ]"));
  acClassificaNota->setObjectName("acClassificaNota");
  // With pagina_ as the context object, the connection ends when the page is destroyed. The id
  // passed is "0" when the list is empty.
  QObject::connect(acClassificaNota, &QAction::triggered, pagina_, [this] {
    categorias_->acClassificaNotaExecute(std::to_string(janela_.Controle().IdNotaAtual()));
  });
}

TItensGerenciar::~TItensGerenciar() = default;

void TItensGerenciar::Abertura(const TVisibilidadeGerenciar&) {
  if (const admin::TDadosBasico* d = janela_.Controle().Dados()) {
    pagina_->SetDadosBasicos(*d, janela_.Perfil());
    categorias_->SetDadosBasicos(*d);
  }
}

bool TItensGerenciar::PodeFechar() { return !pagina_->Trabalhando() && !categorias_->Trabalhando(); }

void TItensGerenciar::btnItensNFClick() {
  auto& c = janela_.Controle();
  itens::TNotaItens nota;
  nota.Id = std::to_string(c.IdNotaAtual());
  nota.Numero = c.CampoNotaAtual("NFE_NUMERO");
  nota.Serie = c.CampoNotaAtual("NFE_SERIE");
  nota.Chave = c.CampoNotaAtual("NFE_CHAVE");
  nota.CNPJEmitente = c.CampoNotaAtual("NFE_CNPJ_EMIT");
  nota.RazaoEmitente = c.CampoNotaAtual("NFE_RAZAO_EMIT");
  // Only a real note disables the menu and exit and hides the grid; with an empty list nothing is
  // locked.
  if (nota.Id != "0") {
    janela_.recMenu->setEnabled(false);
    janela_.btnSair->setEnabled(false);
    janela_.gridNFe->hide();
  }
  pagina_->btnItensNFClick(nota, [this](bool mostra) {
    janela_.gridNFe->show();
    // While the page is brought forward, the menu and exit stay disabled; this callback re-enables
    // them only when the page is not shown.
    if (mostra) {
      janela_.ChangeTab(TPagina::tbItensNFe);
      return;
    }
    janela_.recMenu->setEnabled(true);
    janela_.btnSair->setEnabled(true);
  });
}

std::unique_ptr<IExtensaoGerenciar> CriaItensGerenciar(TfrmGerenciarDFe& janela) {
  return std::make_unique<TItensGerenciar>(janela);
}

itens::TPaginaItensNFe* PaginaItensDe(const TfrmGerenciarDFe& janela) {
  return janela.Pagina(TPagina::tbItensNFe)->findChild<itens::TPaginaItensNFe*>();
}

}  // namespace gerenciar
