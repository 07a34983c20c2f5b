#include "app/JanelasDoMenu.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

#include "admin/janelas/CadEmpresa.h"
#include "admin/janelas/CadUsuario.h"
#include "admin/janelas/ConfigSistema.h"
#include "admin/janelas/Perfil.h"
#include "app/Principal.h"
#include "app/Sessao.h"
#include "windows/download/ConsultaDFe.h"

namespace app {

namespace {

// The main window the download window serves. That window lives until the
// program ends; it always reaches the main window that opened it last.
QPointer<TfrmPrincipal> principalDaConsulta;

download::TLigacaoPrincipal LigacaoConsultaDFe() {
  download::TLigacaoPrincipal l;
  l.SetConsultaNotas = [](bool valor) {
    if (principalDaConsulta) principalDaConsulta->SetConsultaNotas(valor);
  };
  l.ConsultaNotas = [] { return principalDaConsulta && principalDaConsulta->ConsultaNotas(); };
  l.JanelaFechada = [] {
    if (principalDaConsulta) principalDaConsulta->ConsultaDFeFechada();
  };
  l.PerfilUsuario = []() -> const admin::TPerfilUsuario* { return PerfilUsuario.get(); };
  return l;
}

// The download window keeps its own program-wide instance.
TJanelaDoMenu JanelaConsultaDFe(TfrmPrincipal& principal) {
  TJanelaDoMenu j;
  QPointer<TfrmPrincipal> p(&principal);
  j.Obtem = [p]() -> QWidget* {
    principalDaConsulta = p;
    auto& janela = download::frmConsultaDFe(LigacaoConsultaDFe());
    // The window may be freed and made anew: clear whichever one exists.
    if (p)
      p->LimpaMemoConsulta = [aberta = QPointer<download::TfrmConsultaDFe>(&janela)] {
        if (aberta) aberta->MemoConsulta->clear();
      };
    return &janela;
  };
  j.Libera = [p] {
    if (p) p->LimpaMemoConsulta = nullptr;
    download::LiberaFrmConsultaDFe();
  };
  j.ChamaForm = [](QWidget& janela, admin::TDadosBasico& dados) {
    auto& consulta = static_cast<download::TfrmConsultaDFe&>(janela);
    consulta.lblCopyright->setText(QString::fromUtf8(Copyright));
    consulta.ChamaForm(dados);
  };
  return j;
}

}  // namespace

TJanelasDoMenu JanelasDoMenu(TfrmPrincipal& principal) {
  const std::function<const admin::TPerfilUsuario*()> perfil = [] { return PerfilUsuario.get(); };
  // The registers hide the main window while they are shown.
  admin::TLigacaoCadastro cadastro;
  cadastro.PerfilUsuario = perfil;
  cadastro.MostraPrincipal = [p = QPointer<TfrmPrincipal>(&principal)](bool mostra) {
    if (p) p->setVisible(mostra);
  };
  TJanelasDoMenu j;
  j[Indice(TTela::ConsultaDFe)] = JanelaConsultaDFe(principal);
  j[Indice(TTela::GerenciarEmpresa)] = JanelaDoPrograma<admin::TfrmCadEmpresa>(
      [cadastro]() -> admin::TfrmCadEmpresa& { return admin::frmCadEmpresa(cadastro); }, admin::LiberaFrmCadEmpresa);
  j[Indice(TTela::GerenciarUsuario)] = JanelaDoPrograma<admin::TfrmCadUsuario>(
      [cadastro]() -> admin::TfrmCadUsuario& { return admin::frmCadUsuario(cadastro); }, admin::LiberaFrmCadUsuario);
  j[Indice(TTela::Perfil)] = JanelaDoMenu<admin::TfrmPerfil>(perfil);
  j[Indice(TTela::ConfiguracaoSistema)] = JanelaDoMenu<admin::TfrmConfigSistema>(perfil);
  return j;
}

}  // namespace app
