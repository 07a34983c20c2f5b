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
#include "windows/items/CadCentroCusto.h"
#include "windows/manager/DFeEmitidos.h"
#include "windows/manager/GerenciarDFe.h"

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
  l.ConsultaTerminada = [] {
    if (principalDaConsulta) principalDaConsulta->AtualizaPainelEmBreve();
  };
  l.AvisoRelogio = [](const std::string& texto) {
    if (principalDaConsulta) principalDaConsulta->AvisoRelogio(texto);
  };
  l.SituacaoConsulta = [](const std::string& texto) {
    if (principalDaConsulta) principalDaConsulta->SituacaoConsultaDFe(texto);
  };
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

// A new management window for each opening: it takes the profile of the
// moment and hides the main window while it is shown.
TJanelaDoMenu JanelaGerenciarDFe(TfrmPrincipal& principal) {
  auto instancia = std::make_shared<std::unique_ptr<gerenciar::TfrmGerenciarDFe>>();
  TJanelaDoMenu j;
  j.Obtem = [instancia, p = QPointer<TfrmPrincipal>(&principal)]() -> QWidget* {
    if (!*instancia) *instancia = std::make_unique<gerenciar::TfrmGerenciarDFe>(PerfilUsuario.get(), p.data());
    return instancia->get();
  };
  j.Libera = [instancia] { instancia->reset(); };
  j.ChamaForm = [](QWidget& janela, admin::TDadosBasico& dados) {
    static_cast<gerenciar::TfrmGerenciarDFe&>(janela).ChamaForm(dados);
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
  // The issued-documents window hides the main window while it is active.
  manager::TLigacaoPrincipalEmitidos emitidos;
  emitidos.OcultaPrincipal = [p = QPointer<TfrmPrincipal>(&principal)] {
    if (p) p->hide();
  };
  emitidos.MostraPrincipal = [p = QPointer<TfrmPrincipal>(&principal)] {
    if (p) p->show();
  };
  TJanelasDoMenu j;
  j[Indice(TTela::ConsultaDFe)] = JanelaConsultaDFe(principal);
  j[Indice(TTela::GerenciaDFe)] = JanelaGerenciarDFe(principal);
  j[Indice(TTela::DFeEmitidos)] = JanelaDoPrograma<manager::TfrmDFeEmitidos>(
      [emitidos]() -> manager::TfrmDFeEmitidos& { return manager::frmDFeEmitidos(emitidos); },
      manager::LiberaFrmDFeEmitidos);
  j[Indice(TTela::GerenciarEmpresa)] = JanelaDoPrograma<admin::TfrmCadEmpresa>(
      [cadastro]() -> admin::TfrmCadEmpresa& { return admin::frmCadEmpresa(cadastro); }, admin::LiberaFrmCadEmpresa);
  j[Indice(TTela::GerenciarUsuario)] = JanelaDoPrograma<admin::TfrmCadUsuario>(
      [cadastro]() -> admin::TfrmCadUsuario& { return admin::frmCadUsuario(cadastro); }, admin::LiberaFrmCadUsuario);
  j[Indice(TTela::Perfil)] = JanelaDoMenu<admin::TfrmPerfil>(perfil);
  j[Indice(TTela::ConfiguracaoSistema)] = JanelaDoMenu<admin::TfrmConfigSistema>(perfil);
  j[Indice(TTela::CentroCusto)] = JanelaDoPrograma<itens::TfrmCadCentroCusto>(
      [cadastro]() -> itens::TfrmCadCentroCusto& { return itens::frmCadCentroCusto(cadastro); },
      itens::LiberaFrmCadCentroCusto);
  return j;
}

}  // namespace app
