/*
 * Builds one option row: a white rounded background holding the option name, which takes the spare
 * width, and the Acessar and Editar boxes. The profile window sets and reads back the boxes and
 * the option number kept as the tag.
 */
#include "admin/janelas/FramePerfil.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>

namespace admin {

TFramePerfil::TFramePerfil(QWidget* parent) : QFrame(parent) {
  setObjectName("TFramePerfil");
  auto* fora = new QHBoxLayout(this);
  fora->setContentsMargins(0, 2, 0, 2);
  recFundo = new QFrame(this);
  recFundo->setObjectName("recFundo");
  recFundo->setStyleSheet("QFrame#recFundo { background: #FFFFFF; border: 1px solid #D5DCE8; border-radius: 6px; }");
  fora->addWidget(recFundo);
  auto* h = new QHBoxLayout(recFundo);
  h->setContentsMargins(12, 4, 12, 4);
  lblDescricaoPerfil = new QLabel(recFundo);
  lblDescricaoPerfil->setObjectName("lblDescricaoPerfil");
  lblDescricaoPerfil->setStyleSheet("color: #192845; font-weight: bold;");
  cbkAcessa = new QCheckBox("Acessar", recFundo);
  cbkAcessa->setObjectName("cbkAcessa");
  cbkEditar = new QCheckBox("Editar", recFundo);
  cbkEditar->setObjectName("cbkEditar");
  h->addWidget(lblDescricaoPerfil, 1);
  h->addWidget(cbkAcessa);
  h->addSpacing(16);
  h->addWidget(cbkEditar);
  // Starts at 0, so a row whose option number was never set reads 0, and the profile save skips
  // it.
  SetTag(0);
}

// Stored as the dynamic property "Tag" of recFundo; toInt gives 0 if the property is missing.
int TFramePerfil::Tag() const { return recFundo->property("Tag").toInt(); }

void TFramePerfil::SetTag(int opcao) { recFundo->setProperty("Tag", opcao); }

}  // namespace admin
