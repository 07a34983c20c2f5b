#pragma once
// The main window: the companies the logged user may use and their
// activation, the dashboard of the active company (six counters and the
// pending downloads) and the menu tiles. The work lives in
// TPrincipalControle and TPainelControle; this class only shows it.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CopiaXMLFornecedor.h"
#include "app/JanelasDoMenu.h"
#include "app/PainelControle.h"
#include "app/PrincipalControle.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
class QToolButton;

namespace ui {
class TLoadingPanel;
}

namespace app {

class TFrameNotasPendentes;

class TfrmPrincipal : public QWidget, public IPrincipalVisao, public IPainelVisao {
  Q_OBJECT

 public:
  explicit TfrmPrincipal(QWidget* parent = nullptr);
  ~TfrmPrincipal() override;

  TPrincipalControle& Controle() { return controle_; }
  TPainelControle& Painel() { return painel_; }

  // What the download window uses of this window.
  bool ConsultaNotas() const { return FConsultaNotas; }
  void SetConsultaNotas(bool valor) { FConsultaNotas = valor; }
  std::atomic<int>& ContadorAtualizacaoPainel() { return painel_.ContadorAtualizacaoPainel; }
  // The download window closed: a stopped dashboard timer restarts at
  // 100 ms with a reload of the pending list.
  void ConsultaDFeFechada();
  // Something the dashboard counts changed (a run that ended in the
  // background, a manifest sent): a running dashboard timer refreshes it now,
  // with the pending list.
  void AtualizaPainelEmBreve();
  // Empties the download window's log; set by that window while it exists.
  std::function<void()> LimpaMemoConsulta;
  // A consult found this computer's clock away from the authority's: the
  // text is shown under the certificate lines, and the certificate warning
  // is measured again by the authority's time.
  void AvisoRelogio(const std::string& texto);
  // A consult left running with the download window closed: its progress,
  // then how it ended (empty: nothing to show).
  void SituacaoConsultaDFe(const std::string& texto);

  // How the company's notice is shown (default: the notice window, modal).
  using TAbreComunicado = std::function<void(const std::string& texto, int cmempId)>;
  void SetAbreComunicado(TAbreComunicado abre) { abreComunicado_ = std::move(abre); }

  // Company list and activation.
  void CarregaEmpresas();
  // A click on item `ItemIndex` of the list; only a click on its arrow
  // (`acessorio`) activates the company, elsewhere it only selects it.
  void ListViewEmpresaItemClickEx(int ItemIndex, bool acessorio);
  void AbreMenuEmpresa();
  void MultiView1Shown();
  void TimerAtivaUmaEmpresaTimer();
  void LimpaEmpresaAtiva();

  // Dashboard.
  void TimerDadosEmpresaTimer();
  void LimpaPainel();
  void NotasPendentesOnClick(TFrameNotasPendentes* card);
  void lblChaveNFeOnClick(TFrameNotasPendentes* card);
  void ExcluiNotaPendenteOnClick(TFrameNotasPendentes* barra);
  // The cards of the pending list, in order.
  std::vector<TFrameNotasPendentes*> Cartoes() const;
  // The height of a card's row for the list's width (a long name wraps).
  void AjustaAlturaCartao(QListWidgetItem* item);

  // A menu tile: refuses with the first of its checks that holds, or opens
  // its window as the menu table says (MenuPrincipal.h). A refusal, and a
  // failed opening of a window whose failures are reported, is raised as
  // EVORuException. A tile without a registered window does nothing.
  void AbreTela(TTela tela);
  void btnConsultaDFeClick() { AbreTela(TTela::ConsultaDFe); }
  void btnGerenciaDFeClick() { AbreTela(TTela::GerenciaDFe); }
  void btnDFeEmitidosClick() { AbreTela(TTela::DFeEmitidos); }
  // The tile's control.
  QPushButton* Botao(TTela tela) const;
  // Replaces the window a tile opens (an empty one disables the tile).
  void SetJanelaDoMenu(TTela tela, TJanelaDoMenu janela);
  const TJanelaDoMenu& JanelaDoMenu(TTela tela) const { return janelas_[Indice(tela)]; }

  // "Sair": the program ends (EncerraPrograma of JanelaPrincipal.h).
  void btnSairClick();
  // "Trocar Usuário": the context goes, the login window opens, and this
  // window is hidden and kept for the next login.
  void Text2Click();
  // The user manual, opened with its associated program.
  void imgAjudaClick();
  // The remote-support tool, when one is installed.
  void imgTeamviewerClick();

  // The copy of the received NF-e's XML into the company's supplier
  // folder, started after each activation when the company has one.
  void CopiaXMLFornecedor();
  TCopiaXMLFornecedor& CopiaXML() { return copiaXML_; }

  // Controls, named as the window's design names them.
  QLabel* lblUsuario;
  QLabel* Text2;
  QToolButton* btnSair;
  QLabel* lblSair;
  QLabel* lblTituloEmpresaAtiva;
  QLabel* lblEmpresaAtiva;
  QToolButton* btnMenuEmpresa;
  QLabel* lblCertificadoVencendo;
  QLabel* lblDataVencCertificado;
  QLabel* lblRelogio;
  // The consult running (or ended) in the background, while the download
  // window is closed.
  QLabel* lblSituacaoConsulta;
  QLabel* imgAjuda;
  QLabel* imgTeamviewer;
  QLabel* lblVersao;
  QLabel* lblCopyright;
  QPushButton* btnConsultaDFe;
  QPushButton* btnGerenciaDFe;
  QPushButton* btnDFeEmitidos;
  QPushButton* btnGerenciarEmpresa;
  QPushButton* btnGerenciarUsuario;
  QPushButton* btnPerfil;
  QPushButton* btnConfiguracaoSistema;
  QPushButton* btnCentroCusto;
  // Dims the whole window while the configuration window is open.
  QWidget* recExibeFundo;
  QFrame* recDataUltimaConsulta;
  QFrame* recNotasSemManifestar;
  QFrame* recQuantidadeNFeEntradaMes;
  QFrame* recQtdeCTeEntrada;
  QFrame* recQtdeNFsaidas;
  QFrame* recUltimaNotaSaida;
  QLabel* lblDataUltimaConsulta;
  QLabel* lblNumSemManifestacao;
  QLabel* lblQtdeNFeEntradaMes;
  QLabel* lblQtdeCTeEntradaMes;
  QLabel* lblQtdeNFeSaidaMes;
  QLabel* lblUltimaNFSaidaIntegrada;
  QListWidget* ListBoxNotasPendentes;
  QLabel* lblInfoDownload;
  QFrame* MultiView1;
  QLineEdit* edtBuscaEmpresa;
  QListWidget* ListViewEmpresa;
  QTimer* TimerDadosEmpresa;
  QTimer* TimerAtivaUmaEmpresa;

  // The activation's UI steps.
  void PreparaAtivacao() override;
  void AtualizaPermissoes() override;
  void LimpaLogConsulta() override;
  void MostraComunicado(const std::string& texto, int cmempId) override;
  void FalhaAtivacao(const std::string& mensagem) override;

  // The dashboard run's UI steps.
  void InicioAtualizacao(bool ocultaLista) override;
  void MostraValores(const TValoresPainel& valores) override;
  void InicioListaPendentes() override;
  void AdicionaNotaPendente(int posicao, const std::string& idEmpresa, const std::string& chave,
                            const std::string& fornecedor, platform::TDateTime gravacao) override;
  void FimListaPendentes(const std::string& falha) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void FormCreate();
  // What each login resets: the menu tiles and the cost-centre tile's
  // visibility follow the user who logged in.
  void PreparaUsuario();
  void FormShow();
  void FormClose();
  void MontaTela();
  void PreencheListaEmpresas();
  void FiltraEmpresas(const QString& texto);
  void CabecalhoECertificado();
  // The active company's certificate warning, by the program's clock.
  void MostraAvisoCertificado();
  void AplicaPermissoes(const TPermissoesMenu& p);
  void MostraFundo(bool visivel);
  void EncerraTrabalhos();
  std::string EmpresaAtiva() const;
  QLabel* ValorDoTile(QFrame* tile) const;
  std::vector<QFrame*> Tiles() const;

  TPrincipalControle controle_;
  TPainelControle painel_;
  TCopiaXMLFornecedor copiaXML_{controle_.CopiandoXML};
  TJanelasDoMenu janelas_;
  TPermissoesMenu permissoes_;  // the tiles' rights as last set
  bool FConsultaNotas = false;
  bool encerrado_ = false;
  bool trocandoUsuario_ = false;
  bool saidaConfirmada_ = false;  // "Sair" has asked the other windows
  TEmpresaLinha empresaAtiva_;
  std::string empresaDaExecucao_;
  std::vector<std::unique_ptr<ui::TLoadingPanel>> paineisCarregando_;
  TAbreComunicado abreComunicado_;
};

}  // namespace app
