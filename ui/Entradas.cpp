#include "ui/Entradas.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <mutex>

namespace ui {
namespace {

std::mutex ganchoMutex;
TGanchoEntrada ganchoEntrada;
TGanchoArquivo ganchoArquivo;

template <class T>
T Copia(const T& gancho) {
  std::lock_guard lock(ganchoMutex);
  return gancho;
}

}  // namespace

TGanchoEntrada SetGanchoEntrada(TGanchoEntrada gancho) {
  std::lock_guard lock(ganchoMutex);
  std::swap(ganchoEntrada, gancho);
  return gancho;
}

TGanchoArquivo SetGanchoArquivo(TGanchoArquivo gancho) {
  std::lock_guard lock(ganchoMutex);
  std::swap(ganchoArquivo, gancho);
  return gancho;
}

std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                      const std::string& valor, bool oculto) {
  if (auto gancho = Copia(ganchoEntrada)) return gancho({caption, prompt, valor, oculto});
  bool ok = false;
  const QString texto = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(caption),
                                              QString::fromStdString(prompt),
                                              oculto ? QLineEdit::Password : QLineEdit::Normal,
                                              QString::fromStdString(valor), &ok);
  if (!ok) return std::nullopt;
  return texto.toStdString();
}

std::optional<std::string> EscolheArquivo(const std::string& titulo, const std::vector<TFiltroArquivo>& filtros) {
  if (auto gancho = Copia(ganchoArquivo)) return gancho(titulo, filtros);
  QStringList lista;
  for (const auto& f : filtros) {
    QString padroes = QString::fromStdString(f.Padroes);
    padroes.replace(';', ' ');
    if (padroes == "*.*") padroes = "*";
    lista << QString::fromStdString(f.Nome) + " (" + padroes + ")";
  }
  const QString arquivo = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(titulo),
                                                       QString(), lista.join(";;"));
  if (arquivo.isEmpty()) return std::nullopt;
  return arquivo.toStdString();
}

}  // namespace ui
