#pragma once
// The manifest features of the management window: the NF-e and CT-e
// manifest popups (the buttons "Manifestar"), the send page (tbManifesto)
// with its justification, grid of ticked notes, progress box and error
// popup, and the two entries of the NF-e grid's context menu ("Atualizar
// Evento por Arquivo Gerado" and the events consult in the sibling
// program). The work runs on the window's action threads over the logic of
// ManifestoEventos.h, EnvioManifesto.h, EventosPorArquivo.h and
// ProgramaIrmao.h; the grids only ever show the window's own table.
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "windows/manager/ComponentesGerenciar.h"
#include "windows/manager/EnvioManifesto.h"
#include "windows/manager/ExtensoesGerenciar.h"
#include "windows/manager/ManifestoEventos.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace ui {
class TEdicao;
}  // namespace ui

namespace gerenciar {

class TModeloGrade;
class TfrmGerenciarDFe;

class TManifestoGerenciar : public QObject, public IExtensaoGerenciar {
  Q_OBJECT

 public:
  explicit TManifestoGerenciar(TfrmGerenciarDFe& janela);
  ~TManifestoGerenciar() override;

  void Abertura(const TVisibilidadeGerenciar& visibilidade) override;

  // Popups and their entries.
  void btnManifestarClick();
  void btnManifestarCTeClick();
  // Arms an operation (its popup entry clicked).
  void Arma(TOperacao op);
  // The send page.
  void btnEnviarOPNFeClick();
  void btnCancelarClick();
  void GridManifestoCellDblClick(const QModelIndex& indice);
  void btnVoltaMensagemCancelarClick();
  // The NF-e grid's context menu.
  void acAtualizaEventoExecute();
  void acConsultaEventosExecute();

  // The run last sent (its error list); nullptr before the first.
  const TEnvioManifesto* UltimoEnvio() const;
  // The pause between two NF-e of a run (the service's pace); without one
  // the run waits the time given, cut short by a stop. Tests shorten it.
  std::function<void(int milissegundos)> Pausa;
  // "Parar" of the progress box: the run stops after the note being sent.
  void btnPararEnvioClick();

  QMenu* PopupManifestar;
  QAction* btnConfirmar;
  QAction* btnDesconhecer;
  QAction* btnOperacaoNaoRealizada;
  QMenu* PopupManifestarCTe;
  QAction* btnConfirmarCTe;
  QAction* btnDesacordo;
  QAction* acAtualizaEvento;
  QAction* acConsultaEventos;

  // Send page.
  QLabel* lblOperacao;
  QFrame* recJustificativa;
  QPlainTextEdit* edtJustificativaNFe;
  QTableView* GridManifesto;
  QPushButton* btnEnviarOPNFe;
  QPushButton* btnCancelar;
  // The window-wide shade behind the progress box and the error popup.
  QFrame* recFundo;
  QFrame* recCarregando;
  QProgressBar* ProgressBar;
  QLabel* lblInfoEvento;
  QPushButton* btnPararEnvio;
  QFrame* PopupMensagemErro;
  QPlainTextEdit* edtMensagemErro;
  QPushButton* btnVoltaMensagemCancelar;

 private:
  struct TExecucaoEnvio;
  class TAcompanhamentoJanela;

  void CriaPaginaEnvio();
  void CriaPainel();
  void MostraPainel(QFrame* painel);
  void EscondePainel();
  void Mostra(const std::vector<TAviso>& avisos);
  QTableView* GradeDaLista(bool cte) const;
  void PesquisaLista(bool cte);
  void Continua(const TDefinicaoOperacao& op, const TVerificacao& verificacao,
                const std::shared_ptr<platform::TMemTable>& marcadas);
  // The current NF-e row (id and key); false without one.
  bool NotaAtual(int& id, std::string& chave) const;

  TfrmGerenciarDFe& janela_;
  TModeloGrade* modeloManifesto_ = nullptr;
  std::unique_ptr<TComponentesGerenciar> componentes_;
  std::shared_ptr<TExecucaoEnvio> envio_;
  // A send ran since the operation was armed: "Voltar" reads the list again.
  bool enviado_ = false;
  ui::TEdicao* edicaoJustificativa_ = nullptr;
};

// Makes the feature for a new window (listed in ExtensoesGerenciar.cpp).
std::unique_ptr<IExtensaoGerenciar> CriaManifestoGerenciar(TfrmGerenciarDFe& janela);

}  // namespace gerenciar
