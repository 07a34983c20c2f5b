/*
 * The shared context of one consult run. The constructor copies the login data, builds the
 * repository for the active company and user, and falls back to platform::Now when no clock is
 * given. The stop reason and the list of step failures share one mutex, so any thread may register
 * a failure. Set-up failures, their causes and the services' no-answer flags sit in fixed arrays
 * indexed by the enum value of the kind or the service.
 */
#include "windows/download/ContextoConsulta.h"

#include <algorithm>
#include <utility>

#include "dfe/core/pcnConversao.h"
#include "platform/Text.h"
#include "windows/download/PastasXML.h"

namespace download {

// Repositorio is built from the member Dados, not from the moved-from parameter. This works
// because Dados is declared before Repositorio. An empty clock becomes platform::Now.
TContextoConsulta::TContextoConsulta(admin::TDadosBasico dados, TLogConsulta& log,
                                     const std::atomic<bool>& interrompe, IVisaoConsultaDFe& visao,
                                     TComponentesDFe& componentes, TOrcamentoDownload& orcamento, TRelogio agora)
    : Dados(std::move(dados)),
      Log(log),
      Visao(visao),
      Componentes(componentes),
      Orcamento(orcamento),
      Repositorio(Dados.EmpresaAtivaID, Dados.UsuarioLogadoID, true),
      interrompe_(interrompe),
      agora_(agora ? std::move(agora) : TRelogio(platform::Now)) {}

std::string TContextoConsulta::CNPJ() const { return DigitosCNPJ(Dados.EmpresaAtivaCNPJ); }

int TContextoConsulta::CodigoUF() const { return dfe::UFToCodigoUF(Dados.EmpresaAtivaUF); }

std::filesystem::path TContextoConsulta::PastaEmpresa() const { return download::PastaEmpresa(Dados.EmpresaAtivaCNPJ); }

// A reason of the run's own wins over the user's. It is logged on the first call only, and later
// calls log nothing. Without one, the user line is logged at every call.
void TContextoConsulta::LogaInterrupcao(const std::string& complemento) {
  {
    std::lock_guard<std::mutex> l(motivoMutex_);
    if (!motivoParada_.empty()) {
      if (motivoDito_) return;
      motivoDito_ = true;
      AdicionaLog(motivoParada_);
      return;
    }
  }
  AdicionaLog("Processo interrompido pelo usuário: " + Dados.UsuarioLogadoNome + complemento);
}

void TContextoConsulta::DefineMotivoParada(const std::string& motivo) {
  std::lock_guard<std::mutex> l(motivoMutex_);
  motivoParada_ = motivo;
}

const std::string* TContextoConsulta::FalhaConfiguracao(TTipoConsulta tipo) const {
  // An empty optional means no failure; a present one may still hold an empty cause.
  const auto& falha = falhasConfiguracao_[static_cast<std::size_t>(tipo)];
  return falha ? &*falha : nullptr;
}

void TContextoConsulta::RegistraFalhaConfiguracao(TTipoConsulta tipo, const std::string& causa, bool dita) {
  // A later failure of the same kind replaces the earlier cause and flag.
  falhasConfiguracao_[static_cast<std::size_t>(tipo)] = causa;
  falhasDitas_[static_cast<std::size_t>(tipo)] = dita;
}

std::string TContextoConsulta::LinhaConsultaCancelada(TTipoConsulta tipo) const {
  const std::string* causa = FalhaConfiguracao(tipo);
  // With no failure registered, the line ends in ": " and carries no cause.
  return Etapa(tipo) + " cancelada para a empresa " + Dados.EmpresaAtivaRazao + " (cnpj " + CNPJ() +
         "): " + (causa ? *causa : std::string());
}

std::string TContextoConsulta::LinhaConfiguracaoNaoLida(TTipoConsulta tipo, const std::string& causa) const {
  return "erro. a configuração da empresa " + Dados.EmpresaAtivaRazao + " (cnpj " + CNPJ() +
         ") não pôde ser lida do servidor para a " + Etapa(tipo) + "; será lida de novo na próxima etapa. motivo: " +
         causa;
}

std::string TContextoConsulta::Etapa(TTipoConsulta tipo) {
  static constexpr const char* kEtapas[] = {"consulta NF-e", "consulta CT-e", "consulta NFS-e de serviços prestados",
                                            "consulta NFS-e de serviços tomados"};
  // The table order must follow TTipoConsulta's order; index 0 is NFe.
  return kEtapas[static_cast<std::size_t>(tipo)];
}

void TContextoConsulta::RegistraFalhaEtapa(const std::string& etapa, const std::string& causa) {
  // The run's end says each cause on one line.
  const std::string umaLinha = platform::Trim(platform::ReplaceAll(platform::ReplaceAll(causa, "\r", ""), "\n", " "));
  std::lock_guard<std::mutex> l(motivoMutex_);
  falhasEtapas_.push_back({etapa, umaLinha});
}

bool TContextoConsulta::NFeConsultada() const {
  // False until MarcaNFeConsultada is called, and false again if any of the three services did not
  // answer.
  return nfeConsultada_ && std::none_of(semResposta_.begin(), semResposta_.end(), [](bool s) { return s; });
}

std::string TContextoConsulta::Etapa(TServicoNFe servico) {
  static constexpr const char* kEtapas[] = {"consulta da situação da NF-e", "manifesto do destinatário",
                                            "download da NF-e por chave"};
  return kEtapas[static_cast<std::size_t>(servico)];
}

void TContextoConsulta::RegistraSemResposta(TServicoNFe servico, const std::exception& e) {
  bool& sem = semResposta_[static_cast<std::size_t>(servico)];
  // Only a service's first failure is registered; later ones add no second line.
  if (sem) return;
  sem = true;
  RegistraFalhaEtapa(Etapa(servico), CausaFalhaServico(e, "SEFAZ"));
}

std::vector<TFalhaEtapa> TContextoConsulta::FalhasEtapas() const {
  std::lock_guard<std::mutex> l(motivoMutex_);
  return falhasEtapas_;
}

// A key shorter than 20 characters gives an empty string. For a 44-digit key, the 14 characters
// from index 6 are returned.
std::string CNPJDaChave(const std::string& chave) { return chave.size() >= 20 ? chave.substr(6, 14) : std::string(); }

}  // namespace download
