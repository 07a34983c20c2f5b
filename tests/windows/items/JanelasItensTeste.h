#pragma once
// Shared pieces of the item window tests: the application object, a host
// window for the items page and the category panels, the text of the last
// toast, and the demo's client company with its ADMINISTRADOR profile.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "ItensTeste.h"
#include "admin/PerfilUsuario.h"
#include "admin/janelas/JanelasTeste.h"
#include "app/QtTeste.h"
#include "ui/Dialogs.h"
#include "ui/Loading.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/ItensNFe.h"

namespace itensteste {

using apptest::EsperaAte;

// The text of the toast now shown (empty when none).
inline std::string UltimoAviso() {
  QWidget* t = ui::TLoading::Toast();
  if (!t) return {};
  auto* l = t->findChild<QLabel*>("Mensagem");
  return l ? l->text().toStdString() : std::string();
}

// Today's demo note (9001) as the NF-e list hands it to the items page.
inline itens::TNotaItens NotaHoje() {
  itens::TNotaItens n;
  n.Id = std::to_string(ids::kNFeHoje);
  n.Numero = "4521";
  n.Serie = "1";
  n.Chave = "32250727345678000162550010000045211520045217";
  n.CNPJEmitente = "27.345.678/0001-62";
  n.RazaoEmitente = "ATACADISTA SERRANA DE ALIMENTOS LTDA";
  return n;
}

class JanelaItensFixture : public ItensFixture {
 protected:
  void SetUp() override {
    apptest::Aplicacao();
    ItensFixture::SetUp();
    janela = std::make_unique<QWidget>();
    janela->resize(1280, 800);
  }
  void TearDown() override { janela.reset(); }
  // The profile of the master user in company 2 (every right).
  static std::unique_ptr<admin::TPerfilUsuario> Perfil() { return std::make_unique<admin::TPerfilUsuario>("2", "2"); }

  std::unique_ptr<QWidget> janela;
};

// The items page of a demo note in the host window, for the panels plugged
// into it: the master user's profile, the dialogs recorded, and a wait for
// the page and the panel under test (Trabalhando) to be idle.
class PaginaItensFixture : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    perfil = Perfil();
    pagina = new itens::TPaginaItensNFe(janela.get(), janela.get());
    pagina->resize(1280, 800);
  }
  void TearDown() override {
    Espera();
    JanelaItensFixture::TearDown();
  }
  virtual bool Trabalhando() const { return pagina->Trabalhando(); }
  void Espera() { ASSERT_TRUE(EsperaAte([&] { return !Trabalhando(); })); }
  // Opens the items of `nota` and waits until they are shown.
  void Abre(const itens::TNotaItens& nota) {
    bool pronto = false;
    pagina->btnItensNFClick(nota, [&](bool ok) { pronto = ok; });
    ASSERT_TRUE(EsperaAte([&] { return pronto && !Trabalhando(); }));
  }

  ui::TDialogRecorder dialogos;
  std::unique_ptr<admin::TPerfilUsuario> perfil;
  itens::TPaginaItensNFe* pagina = nullptr;
};

}  // namespace itensteste
