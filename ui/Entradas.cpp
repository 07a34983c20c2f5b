/*
 * Wraps the input box and the file and folder choosers. Each one first copies its hook under one
 * shared mutex and calls it when set; otherwise it opens a Qt dialog over JanelaDosDialogos(). The
 * file and folder choosers share EscolheNaCaixa, which installs a proxy model for the date column,
 * sizes the dialog and runs it. Filtros turns TFiltroArquivo entries into Qt's filter string.
 */
#include "ui/Entradas.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QInputDialog>
#include <QLineEdit>
#include <QTreeView>
#include <mutex>

#include "ui/Application.h"
#include "ui/JanelaNaTela.h"

namespace ui {
namespace {

// One mutex serves all four hooks.
std::mutex ganchoMutex;
TGanchoEntrada ganchoEntrada;
TGanchoArquivo ganchoArquivo;
TGanchoArquivos ganchoArquivos;
TGanchoPasta ganchoPasta;

// Returns a copy so the hook is called outside the lock and may install another hook.
template <class T>
T Copia(const T& gancho) {
  std::lock_guard lock(ganchoMutex);
  return gancho;
}

// Swaps under the lock and returns the hook that was there before.
template <class T>
T Troca(T& gancho, T novo) {
  std::lock_guard lock(ganchoMutex);
  std::swap(gancho, novo);
  return novo;
}

// The type list of a file dialog: "Nome (*.a *.b)" entries separated by ";;".
QString Filtros(const std::vector<TFiltroArquivo>& filtros) {
  QStringList lista;
  for (const auto& f : filtros) {
    QString padroes = QString::fromStdString(f.Padroes);
    // "*.jpg;*.jpeg" becomes "*.jpg *.jpeg"; "*.*" becomes "*", so names without a dot also match.
    padroes.replace(';', ' ');
    if (padroes == "*.*") padroes = "*";
    // For example {"Imagens", "*.jpg;*.jpeg"} becomes "Imagens (*.jpg *.jpeg)".
    lista << QString::fromStdString(f.Nome) + " (" + padroes + ")";
  }
  return lista.join(";;");
}

}  // namespace

TGanchoEntrada SetGanchoEntrada(TGanchoEntrada gancho) { return Troca(ganchoEntrada, std::move(gancho)); }

TGanchoArquivo SetGanchoArquivo(TGanchoArquivo gancho) { return Troca(ganchoArquivo, std::move(gancho)); }

TGanchoArquivos SetGanchoArquivos(TGanchoArquivos gancho) { return Troca(ganchoArquivos, std::move(gancho)); }

TGanchoPasta SetGanchoPasta(TGanchoPasta gancho) { return Troca(ganchoPasta, std::move(gancho)); }

std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                      const std::string& valor, bool oculto) {
  // The hook's answer is returned as it is, cancel included.
  if (auto gancho = Copia(ganchoEntrada)) return gancho({caption, prompt, valor, oculto});
  bool ok = false;
  const QString texto = QInputDialog::getText(JanelaDosDialogos(), QString::fromStdString(caption),
                                              QString::fromStdString(prompt),
                                              oculto ? QLineEdit::Password : QLineEdit::Normal,
                                              QString::fromStdString(valor), &ok);
  // Cancel gives nothing, while OK with an empty field gives an empty string.
  if (!ok) return std::nullopt;
  return texto.toStdString();
}

namespace {

// The file chooser's list with its dates in the program's locale
// (Portuguese, Brazil); Qt's own model writes them in the session's.
class TArquivosEmPortugues : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Column 3 of QFileSystemModel is the modification date; QLocale() is the default locale, not
  // the system one.
  QVariant data(const QModelIndex& indice, int papel) const override {
    if (papel == Qt::DisplayRole && indice.column() == 3)
      if (auto* arquivos = qobject_cast<QFileSystemModel*>(sourceModel()))
        return QLocale().toString(arquivos->lastModified(mapToSource(indice)), QLocale::ShortFormat);
    return QIdentityProxyModel::data(indice, papel);
  }
};

// Qt's own chooser opens as a detailed list large enough for it (within the
// screen), the name taking the room the other columns leave, each of those
// as wide as its title and contents ("Tamanho", "Data de modificação").
void DimensionaCaixa(QFileDialog& caixa) {
  caixa.setViewMode(QFileDialog::Detail);
  TamanhoInicial(caixa, QSize(900, 560));
  // Found by object name; when it is absent, as in a native dialog, the columns keep their own
  // sizing.
  if (auto* lista = caixa.findChild<QTreeView*>("treeView")) {
    QHeaderView* titulos = lista->header();
    // Without this the last column would take the spare width instead of the name column.
    titulos->setStretchLastSection(false);
    titulos->setSectionResizeMode(QHeaderView::ResizeToContents);
    titulos->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

// Runs a chooser (Qt's own one, or the desktop's when it offers one);
// empty when cancelled.
QStringList EscolheNaCaixa(QFileDialog& caixa) {
  // The proxy is a child of caixa and goes with it.
  caixa.setProxyModel(new TArquivosEmPortugues(&caixa));
  DimensionaCaixa(caixa);
  // Any result other than Accepted gives an empty list, which callers read as cancel.
  if (caixa.exec() != QDialog::Accepted) return {};
  return caixa.selectedFiles();
}

}  // namespace

std::optional<std::string> EscolheArquivo(const std::string& titulo, const std::vector<TFiltroArquivo>& filtros) {
  if (auto gancho = Copia(ganchoArquivo)) return gancho(titulo, filtros);
  QFileDialog caixa(JanelaDosDialogos(), QString::fromStdString(titulo), QString(), Filtros(filtros));
  caixa.setFileMode(QFileDialog::ExistingFile);
  const QStringList escolhido = EscolheNaCaixa(caixa);
  // An empty first entry is also treated as cancel.
  if (escolhido.isEmpty() || escolhido.front().isEmpty()) return std::nullopt;
  return escolhido.front().toStdString();
}

std::optional<std::vector<std::string>> EscolheArquivos(const std::string& titulo,
                                                        const std::vector<TFiltroArquivo>& filtros) {
  if (auto gancho = Copia(ganchoArquivos)) return gancho(titulo, filtros);
  QFileDialog caixa(JanelaDosDialogos(), QString::fromStdString(titulo), QString(), Filtros(filtros));
  caixa.setFileMode(QFileDialog::ExistingFiles);
  const QStringList escolhidos = EscolheNaCaixa(caixa);
  if (escolhidos.isEmpty()) return std::nullopt;
  std::vector<std::string> arquivos;
  for (const QString& a : escolhidos) arquivos.push_back(a.toStdString());
  return arquivos;
}

std::optional<std::string> EscolhePasta(const std::string& titulo) {
  if (auto gancho = Copia(ganchoPasta)) return gancho(titulo);
  QFileDialog caixa(JanelaDosDialogos(), QString::fromStdString(titulo));
  caixa.setFileMode(QFileDialog::Directory);
  // Only folders are listed, not files.
  caixa.setOption(QFileDialog::ShowDirsOnly);
  const QStringList pasta = EscolheNaCaixa(caixa);
  if (pasta.isEmpty() || pasta.front().isEmpty()) return std::nullopt;
  return pasta.front().toStdString();
}

}  // namespace ui
