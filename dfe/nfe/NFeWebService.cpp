#include "dfe/nfe/NFeWebService.h"

#include <cstdio>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/VORuDFe.h"
#include "platform/Text.h"

namespace dfe::nfe {

namespace {

TConfiguracoesNFe& ConfiguracaoNFe(TVORuDFe& componente) {
  auto* c = dynamic_cast<TConfiguracoesNFe*>(&componente.Configuracoes());
  if (c == nullptr) throw EVORuDFeException("O componente não tem configuração de NF-e.");
  return *c;
}

}  // namespace

std::string NomeServicoToSchemaNFe(std::string_view NomeServico) {
  bool ok = false;
  const TLayOut layout = NomeServicoToLayOut(ok, NomeServico);
  return ok ? SchemaNFeToTexto(LayOutToSchemaNFe(layout)) : std::string();
}

std::string FormatarVersaoServico(double versao) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.2f", versao);
  return texto;
}

std::string LerVersaoServicoNFe(TVORuDFe& componente, TLayOut layout) {
  TConfiguracoesNFe& c = ConfiguracaoNFe(componente);
  const double v = componente.LerVersaoDeParams(componente.GetNomeModeloDFe(), c.WebServices().UF(),
                                                c.WebServices().Ambiente(), LayOutToNomeServico(layout),
                                                VersaoDFToNumero(c.Geral().VersaoDF()));
  return FormatarVersaoServico(v);
}

TNFeWebService::TNFeWebService(TVORuDFe& AOwner)
    : TDFeWebService(AOwner), FPConfiguracoesNFe(&ConfiguracaoNFe(AOwner)) {
  TNFeWebService::Clear();
}

void TNFeWebService::Clear() {
  TDFeWebService::Clear();
  FPStatus = TStatusVORuNFe::stIdle;
  FPDFeOwner->SSL().UseCertificateHTTP = true;
}

void TNFeWebService::SetStatusComponente(TStatusVORuNFe status) {
  if (auto* componente = dynamic_cast<TComponenteNFe*>(FPDFeOwner)) componente->SetStatus(status);
}

void TNFeWebService::IniciarServico() {
  TDFeWebService::IniciarServico();
  FOldSSLType = FPDFeOwner->SSL().SSLType;
  FOldHeaderElement = FPHeaderElement;
  if (FPConfiguracoesNFe->Geral().VersaoDF() >= TpcnVersaoDF::ve400) FPHeaderElement.clear();
  SetStatusComponente(FPStatus);
}

void TNFeWebService::EncerrarServico() {
  FPDFeOwner->SSL().SSLType = FOldSSLType;
  FPHeaderElement = FOldHeaderElement;
  SetStatusComponente(TStatusVORuNFe::stIdle);
}

void TNFeWebService::DefinirURL() {
  double versao = VersaoDFToNumero(FPConfiguracoesNFe->Geral().VersaoDF());
  FPDFeOwner->LerServicoDeParams(FPDFeOwner->GetNomeModeloDFe(), FPConfiguracoesNFe->WebServices().UF(),
                                 FPConfiguracoesNFe->WebServices().Ambiente(), LayOutToNomeServico(FPLayout),
                                 versao, FPURL);
  FPVersaoServico = FormatarVersaoServico(versao);
}

std::string TNFeWebService::GerarVersaoDadosSoap() {
  if (FPVersaoServico.empty()) {
    auto* componente = dynamic_cast<TComponenteNFe*>(FPDFeOwner);
    FPVersaoServico =
        componente ? componente->LerVersaoDeParams(FPLayout) : LerVersaoServicoNFe(*FPDFeOwner, FPLayout);
  }
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

TpcnModeloDF TNFeWebService::ModeloDFPorChave(const std::string& AChave) const {
  const std::string chave = platform::Trim(AChave);
  if (chave.empty()) return FPConfiguracoesNFe->Geral().ModeloDF();
  bool ok = false;
  const TpcnModeloDF modelo = TextoToModeloDF(ok, util::ModeloDaChave(chave));
  return ok ? modelo : FPConfiguracoesNFe->Geral().ModeloDF();
}

}  // namespace dfe::nfe
