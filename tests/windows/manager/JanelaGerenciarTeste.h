#pragma once
// Shared set-up of the management-window tests: the suite's stand-in (see
// GerenciarFixture.h), the demo login contexts of company 2, a shell that
// records what the window opens, and helpers that drive the window offscreen.
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DadosEmpresa2.h"
#include "GerenciarFixture.h"
#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "app/QtTeste.h"
#include "platform/System.h"
#include "ui/Dialogs.h"
#include "ui/Loading.h"
#include "windows/manager/GerenciarDFe.h"

namespace gerenciarteste {

// Records the documents and addresses handed to the system's opener; with
// `Falha` the opener fails as a desktop without a viewer does.
class ShellGravador : public platform::IShell {
 public:
  bool OpenDocument(const std::string& pathOrUrl) override {
    std::lock_guard<std::mutex> l(m_);
    abertos_.push_back(pathOrUrl);
    return !Falha;
  }
  std::atomic<bool> Falha{false};
  bool StartProcess(const std::string&, const std::vector<std::string>&, const std::string&) override { return false; }
  std::vector<std::string> Abertos() const {
    std::lock_guard<std::mutex> l(m_);
    return abertos_;
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> abertos_;
};

class JanelaGerenciar : public ServidorGerenciar {
 protected:
  static void SetUpTestSuite() {
    apptest::Aplicacao();
    ServidorGerenciar::SetUpTestSuite();
  }

  void SetUp() override {
    ServidorGerenciar::SetUp();
    gerenciar::TGerenciarDFeControle::UltimaEmpresaAtiva().clear();
  }

  void TearDown() override {
    if (janela_) {
      apptest::EsperaAte([&] { return !janela_->EmExecucao(); });
      janela_.reset();
    }
    ui::TLoading::Hide();
  }

  // A window for company 2, opened (not modal) and shown.
  gerenciar::TfrmGerenciarDFe& Abre(bool funcionario = false) {
    dados_ = DadosEmpresa2(funcionario);
    if (!funcionario) perfil_ = std::make_unique<admin::TPerfilUsuario>("2", "2");
    janela_ = std::make_unique<gerenciar::TfrmGerenciarDFe>(perfil_.get(), &principal_);
    principal_.show();
    janela_->PreparaAbertura(dados_);
    janela_->show();
    return *janela_;
  }

  // Clicks a search button and waits for the list.
  static void Pesquisa(gerenciar::TfrmGerenciarDFe& j, QAbstractButton* botao, QTableView* grade) {
    botao->click();
    ASSERT_TRUE(apptest::EsperaAte([&] { return !j.EmExecucao() && grade->isVisible(); }));
  }

  // Moves the list's cursor to the row of `id` (NFE_ID or NFSTM_ID).
  static void Seleciona(platform::TMemTable& t, const char* campo, std::int64_t id) {
    ASSERT_TRUE(t.Locate(campo, platform::TFieldValue(id))) << id;
  }

  static std::string TextoDoToast() {
    QWidget* toast = ui::TLoading::Toast();
    auto* l = toast ? toast->findChild<QLabel*>("Mensagem") : nullptr;
    return l ? l->text().toStdString() : std::string();
  }

  admin::TDadosBasico dados_;
  std::unique_ptr<admin::TPerfilUsuario> perfil_;
  QWidget principal_;
  std::unique_ptr<gerenciar::TfrmGerenciarDFe> janela_;
  ui::TDialogRecorder dialogos_;
  std::shared_ptr<ShellGravador> shell_ = std::make_shared<ShellGravador>();
  platform::ScopedShell instalado_{shell_};
};

}  // namespace gerenciarteste
