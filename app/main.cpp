// The program body: starts the graphical interface, creates the login
// window as the first window and runs the message loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/FormLogin.h"
#include "app/JanelaPrincipal.h"
#include "app/Principal.h"
#include "dfe/core/SchemasOficiais.h"
#include "nfse/providers/RegistroProvedores.h"
#include "nfse/nacional/RegistroNacional.h"
#include "platform/AppFolder.h"
#include "platform/System.h"
#include "ui/Application.h"
#include "ui/CertificatePicker.h"

namespace {

bool iniciandoInterface = false;
QtMessageHandler tratadorAnterior = nullptr;

// A fatal message while the application object is built means the Qt
// platform plugin could not be loaded: say so plainly and stop.
void TrataMensagemQt(QtMsgType tipo, const QMessageLogContext& contexto, const QString& msg) {
  if (tipo == QtFatalMsg && iniciandoInterface) {
    std::fprintf(stderr,
                 "Trelvano: não foi possível iniciar a interface gráfica: o plugin de plataforma do Qt "
                 "não foi carregado.\n%s\n",
                 msg.toLocal8Bit().constData());
    std::_Exit(1);
  }
  if (tratadorAnterior) tratadorAnterior(tipo, contexto, msg);
}

}  // namespace

int main(int argc, char** argv) {
  platform::AjustarAlocadorDeMemoria();
  tratadorAnterior = qInstallMessageHandler(TrataMensagemQt);
  iniciandoInterface = true;
  ui::TApplication application(argc, argv);
  iniciandoInterface = false;
  if (QGuiApplication::platformName().isEmpty()) {
    std::fprintf(stderr,
                 "Trelvano: não foi possível iniciar a interface gráfica: o plugin de plataforma do Qt "
                 "não foi carregado.\n");
    return 1;
  }
  application.setApplicationName("Trelvano");

  // The official NF-e and CT-e schemas and the public NFS-e ones the
  // consults validate against go to the application folder when missing (or
  // left empty or broken by a power cut during an earlier start); a
  // failure shows later as the consult's own "schema folder not found" error
  // (NF-e, CT-e) or as the alert of an NFS-e message sent unvalidated.
  for (const std::string& falha : dfe::InstalarSchemasOficiais(platform::AppFolder()))
    std::fprintf(stderr, "Trelvano: %s\n", falha.c_str());

  // The NFS-e provider classes (and their bases) the municipality table names.
  nfse::RegistrarProvedoresNFSe();
  // The national NFS-e provider joins the provider factory before any
  // municipality is selected.
  nfse::RegistrarPadraoNacionalNFSe();

  // Choosing a certificate from the store opens the picker dialog.
  ui::InstalarSeletorCertificado();
  app::SetFabricaJanelaPrincipal([] { return new app::TfrmPrincipal(); });
  // Closing the main window ends the program even while the download window
  // is open (its consult is stopped and awaited on the way out).
  app::SetEncerraPrograma([] { QCoreApplication::quit(); });
  auto* frmLogin = new app::TfrmLogin();
  frmLogin->showMaximized();
  return application.exec();
}
