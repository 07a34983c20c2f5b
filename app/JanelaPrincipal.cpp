/*
 * Keeps the program's single main window in a function-local QPointer, which clears itself when
 * the window is deleted so the next CriaJanelaPrincipal builds a new one. The window comes from
 * the registered factory or, when none is set, from the simple form defined here. TrocaUsuario
 * drops the session objects and opens a new login window. EncerraPrograma runs the callback stored
 * by SetEncerraPrograma.
 */
#include "app/JanelaPrincipal.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FormLogin.h"
#include "app/Sessao.h"
#include "app/Versao.h"

namespace app {

namespace {

// The simple main form: who is logged in and the user change.
class TfrmPrincipalSimples : public QWidget {
 public:
  TfrmPrincipalSimples() {
    setObjectName("frmPrincipal");
    // Closing deletes the form, which empties Principal() and lets the next login create the
    // window again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Trelvano");
    resize(900, 600);
    auto* v = new QVBoxLayout(this);
    auto* titulo = new QLabel("Trelvano", this);
    titulo->setStyleSheet("font-size: 24pt; font-weight: bold; color: #192845;");
    auto* usuario = new QLabel(this);
    usuario->setObjectName("lblUsuario");
    // With no login context the user label stays blank.
    if (DadosBasicos)
      usuario->setText(QString::fromUtf8("Usuário: %1 <%2>")
                           .arg(QString::fromStdString(DadosBasicos->UsuarioLogadoNome),
                                QString::fromStdString(DadosBasicos->UsuarioLogadoEmail)));
    usuario->setStyleSheet("font-size: 14pt;");
    auto* versao = new QLabel(QString("Versão %1").arg(VersaoSistema), this);
    auto* trocar = new QPushButton(QString::fromUtf8("Trocar Usuário"), this);
    trocar->setObjectName("btnTrocarUsuario");
    connect(trocar, &QPushButton::clicked, this, [this] {
      // The flag is set before close() so closeEvent sees a user change and does not end the
      // program.
      TrocaUsuario();
      trocandoUsuario_ = true;
      close();
    });
    auto* linha = new QHBoxLayout;
    linha->addWidget(trocar);
    linha->addStretch();
    v->addWidget(titulo);
    v->addWidget(usuario);
    v->addWidget(versao);
    v->addStretch();
    v->addLayout(linha);
  }

 protected:
  // As the program's main form its closing ends the program, unless a user
  // change closed it.
  void closeEvent(QCloseEvent* e) override {
    QWidget::closeEvent(e);
    if (!trocandoUsuario_) EncerraPrograma();
  }

 private:
  bool trocandoUsuario_ = false;
};

TFabricaJanelaPrincipal& Fabrica() {
  static TFabricaJanelaPrincipal f;
  return f;
}

QPointer<QWidget>& Principal() {
  static QPointer<QWidget> p;
  return p;
}

}  // namespace

QWidget* CriaJanelaPrincipal() {
  // Builds only when no window exists; an empty factory falls back to the simple form.
  if (!Principal()) Principal() = Fabrica() ? Fabrica()() : new TfrmPrincipalSimples();
  return Principal();
}

TFabricaJanelaPrincipal SetFabricaJanelaPrincipal(TFabricaJanelaPrincipal fabrica) {
  // The old factory is moved out before the new one is stored, so the caller gets it back.
  auto anterior = std::move(Fabrica());
  Fabrica() = std::move(fabrica);
  return anterior;
}

QWidget* frmPrincipal() { return Principal(); }

void TrocaUsuario() {
  // The login context and permissions are cleared before the new login window opens.
  PerfilUsuario.reset();
  DadosBasicos.reset();
  auto* login = new TfrmLogin();
  login->showMaximized();
}

namespace {
std::function<void()>& Encerramento() {
  static std::function<void()> f;
  return f;
}
}  // namespace

void EncerraPrograma() {
  // While no callback is set, nothing happens.
  if (Encerramento()) Encerramento()();
}

void SetEncerraPrograma(std::function<void()> encerra) { Encerramento() = std::move(encerra); }

}  // namespace app
