/*
 * Lets the user pick a folder: the hook is copied under its mutex and called outside it when set;
 * otherwise QFileDialog's static folder dialog opens over the active window, and an empty answer
 * means cancel.
 */
#include "ui/EscolheDiretorio.h"

#include <QApplication>
#include <QFileDialog>
#include <mutex>

namespace ui {

namespace {

std::mutex ganchoMutex;
TGanchoDiretorio gancho;

}  // namespace

TGanchoDiretorio SetGanchoDiretorio(TGanchoDiretorio novo) {
  std::lock_guard lock(ganchoMutex);
  std::swap(gancho, novo);
  return novo;
}

std::optional<std::string> EscolheDiretorio(const std::string& titulo) {
  TGanchoDiretorio atual;
  {
    std::lock_guard lock(ganchoMutex);
    atual = gancho;
  }
  if (atual) return atual(titulo);
  const QString pasta = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(titulo));
  if (pasta.isEmpty()) return std::nullopt;
  return pasta.toStdString();
}

}  // namespace ui
