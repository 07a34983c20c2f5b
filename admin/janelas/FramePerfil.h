#pragma once
// TFramePerfil: one row of the profile editor's option list: the option's
// name and its two independent boxes "Acessar" and "Editar". The option
// number is kept as the tag of its background.
#include <QFrame>

class QCheckBox;
class QLabel;

namespace admin {

class TFramePerfil : public QFrame {
  Q_OBJECT

 public:
  explicit TFramePerfil(QWidget* parent = nullptr);

  // The option number (above 0 for every real option).
  int Tag() const;
  void SetTag(int opcao);

  QFrame* recFundo;
  QLabel* lblDescricaoPerfil;
  QCheckBox* cbkAcessa;
  QCheckBox* cbkEditar;
};

}  // namespace admin
