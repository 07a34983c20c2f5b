#pragma once
// The main window's company side without any widget: which companies the
// logged user may use, the activation of one of them (login context,
// profile, configuration, version stamp, pending notice) and the small
// decisions the window shows (TLS choice, certificate warning, menu tiles).
// The window supplies the hand-off to the UI thread and the UI steps through
// IPrincipalVisao; everything here runs on any thread.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "app/MenuPrincipal.h"
#include "app/TarefaSegundoPlano.h"
#include "app/Versao.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"

namespace app {

// The product's one-line copyright notice, shown in the footer of the windows.
inline constexpr const char* Copyright = "© 2025 Trelvano Sistemas Fiscais. Todos os direitos reservados.";

// Runs a step on the UI thread and waits for it (a direct call in tests).
using TSincroniza = std::function<void(const std::function<void()>&)>;

// TLS version for the tax services from "configuração.ini" (section
// "CONEXAO"): the first of the keys LT_TLSv1_2, LT_TLSv1_1, LT_TLSv1_0
// (missing = "TRUE") and LT_all (missing = empty) that reads exactly "TRUE".
admin::TSSLType EscolheTLS(const platform::TMemIniFile& ini);
// The same, read from "configuração.ini" in the application folder.
admin::TSSLType EscolheTLS();

// The two certificate labels of the main window.
struct TAvisoCertificado {
  std::string Texto;  // lblCertificadoVencendo
  std::string Data;   // lblDataVencCertificado
};
// Warning for a certificate valid until `vencimento` (a date, 0 = unknown)
// seen at `agora`: expired once the last second of that day has passed
// (admin::CertificadoVencido), near expiry when the date is earlier than now
// plus 20 days; otherwise both texts empty.
TAvisoCertificado AvisoCertificado(platform::TDateTime vencimento, platform::TDateTime agora);

// The company list query for the logged user.
std::string SqlEmpresas(const admin::TDadosBasico& dados);

// The active company's header: "[ id ] razão" CR LF "cnpj  município - UF".
std::string TextoEmpresaAtiva(const admin::TDadosBasico& dados);
// "Empresa Ativa." or "Nenhuma Empresa Ativa !".
std::string TituloEmpresaAtiva(const admin::TDadosBasico& dados);

// One row of the company list, copied so an activation never reads the
// table while the user moves through the list.
struct TEmpresaLinha {
  int EMP_ID = 0;
  std::string EMP_RAZAO, EMP_CNPJ, MI_NOME, MI_CODIGO, UF_SIGLA, EMP_VERSAO;
  std::string EMP_ID_GO;
  platform::TDateTime EMP_DATA_VENC_CERT = 0;  // 0: none
};

// The UI steps of an activation; the controller calls each one through the
// hand-off to the UI thread.
class IPrincipalVisao {
 public:
  virtual ~IPrincipalVisao() = default;
  // Dashboard timer to 100 ms, pending list hidden, certificate labels emptied.
  virtual void PreparaAtivacao() = 0;
  // Menu tiles from the profile just loaded (or its absence).
  virtual void AtualizaPermissoes() = 0;
  // Empties the download window's log when that window exists.
  virtual void LimpaLogConsulta() = 0;
  // Shows the company's pending notice modally.
  virtual void MostraComunicado(const std::string& texto, int cmempId) = 0;
  // Says why the activation failed (no company is active afterwards).
  virtual void FalhaAtivacao(const std::string& mensagem) = 0;
};

// The message of an activation that failed: the company and the reason the
// server's client gave (its "ERRO" prefixes left out).
std::string MensagemFalhaAtivacao(const std::string& razao, const std::string& motivo);

class TPrincipalControle {
 public:
  // `dados` and `perfil` are the program's login context and permission
  // object; they outlive the controller.
  TPrincipalControle(std::unique_ptr<admin::TDadosBasico>& dados,
                     std::unique_ptr<admin::TPerfilUsuario>& perfil);
  ~TPrincipalControle();
  TPrincipalControle(const TPrincipalControle&) = delete;
  TPrincipalControle& operator=(const TPrincipalControle&) = delete;

  // Hand-off to the UI thread (default: a direct call).
  void SetSincroniza(TSincroniza s) { sincroniza_ = std::move(s); }

  // The company list: `tbEmpresas` and the ids in `ListaEmpresas`. A failed
  // read leaves the table and the ids empty and raises EFalhaLeitura.
  void CarregaEmpresas();
  platform::TMemTable tbEmpresas;
  std::vector<std::string> ListaEmpresas;
  // The row `linha` (0-based) of the list; false when there is none.
  bool Linha(int linha, TEmpresaLinha& out);

  // Activates the company of `empresa`. Nothing of the previous company
  // stays active meanwhile; when the server cannot give the company's
  // profile row or configuration (down, refusing, or no answer in time) no
  // company is active afterwards and the view is told why. False then.
  // Without a login context it does nothing.
  bool AtivaEmpresa(const TEmpresaLinha& empresa, IPrincipalVisao& visao);

  // A click-chosen activation on a thread of its own: `inicio` and `fim`
  // run on the UI thread before and after the activation. False (nothing
  // started) while another activation is still running.
  bool AtivaEmpresaEmSegundoPlano(const TEmpresaLinha& empresa, IPrincipalVisao& visao,
                                  std::function<void()> inicio, std::function<void()> fim);
  bool Ativando() const { return tarefa_.EmExecucao(); }
  // Waits for a running activation; `processa` keeps the UI thread serving
  // the activation's hand-offs meanwhile.
  void Aguarda(const std::function<void()>& processa);

  // The supplier XML copy is running: activations are refused.
  std::atomic<bool> CopiandoXML{false};

  // Read when starting the dashboard: keeps it from starting a refresh
  // during the first steps of an activation. Shared with the dashboard.
  void SetGuardaPainel(std::atomic<bool>* guarda, std::atomic<int>* contador) {
    guardaPainel_ = guarda;
    contadorPainel_ = contador;
  }

  // Steps of the activation, public for the tests. The reads raise
  // EVORuException with the server client's text when they fail.
  bool getPerfilEmpresa();
  void AtualizaVersaoEmpresa(const std::string& idEmpresa);
  bool getComunicado();
  platform::TMemTable TablePerfilUsuario;
  platform::TMemTable tableConfig;
  platform::TMemTable tableComunicadoEmp;
  platform::TMemTable tableEmpAtualiza;

 private:
  void Ui(const std::function<void()>& fn) const { sincroniza_ ? sincroniza_(fn) : fn(); }
  // The profile row of the logged user in that company; true when there is one.
  bool LePerfilEmpresa(const std::string& idEmpresa);
  // Reads the company's configuration row; true when there is one.
  bool LeConfiguracao(const std::string& idEmpresa);
  // Applies the configuration row read (or its absence) to the context.
  void AplicaConfiguracao(bool temConfig);
  // No company active: its fields of the context and the profile cleared.
  void LimpaEmpresaAtiva();

  std::unique_ptr<admin::TDadosBasico>& dados_;
  std::unique_ptr<admin::TPerfilUsuario>& perfil_;
  TSincroniza sincroniza_;
  std::atomic<bool>* guardaPainel_ = nullptr;
  std::atomic<int>* contadorPainel_ = nullptr;
  TTarefaSegundoPlano tarefa_;
};

}  // namespace app
