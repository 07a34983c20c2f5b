#include "dfe/cte/CTeWebService.h"

#include "dfe/core/DFeSSL.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/VORuDFe.h"
#include "dfe/nfe/NFeWebService.h"

namespace dfe::cte {

namespace {

TConfiguracoesCTe& ConfiguracaoCTe(TVORuDFe& componente) {
  auto* c = dynamic_cast<TConfiguracoesCTe*>(&componente.Configuracoes());
  if (c == nullptr) throw EVORuDFeException("O componente não tem configuração de CT-e.");
  return *c;
}

}  // namespace

std::string NomeServicoToSchemaCTe(std::string_view NomeServico) {
  bool ok = false;
  const TLayOutCTe layout = NomeServicoToLayOutCTe(ok, NomeServico);
  return ok ? SchemaCTeToTexto(LayOutCTeToSchemaCTe(layout)) : std::string();
}

std::string LerVersaoServicoCTe(TVORuDFe& componente, TLayOutCTe layout) {
  TConfiguracoesCTe& c = ConfiguracaoCTe(componente);
  const double v = componente.LerVersaoDeParams(componente.GetNomeModeloDFe(), c.WebServices().UF(),
                                                c.WebServices().Ambiente(), LayOutCTeToNomeServico(layout),
                                                VersaoCTeToNumero(c.Geral().VersaoDF()));
  return nfe::FormatarVersaoServico(v);
}

TCTeWebService::TCTeWebService(TVORuDFe& AOwner)
    : TDFeWebService(AOwner), FPConfiguracoesCTe(&ConfiguracaoCTe(AOwner)) {
  FPHeaderElement = "cteCabecMsg";
  FPBodyElement = "cteDadosMsg";
  TCTeWebService::Clear();
}

void TCTeWebService::Clear() {
  TDFeWebService::Clear();
  FPStatus = TStatusVORuCTe::stCTeIdle;
  FPDFeOwner->SSL().UseCertificateHTTP = true;
}

void TCTeWebService::SetStatusComponente(TStatusVORuCTe status) {
  if (auto* componente = dynamic_cast<TComponenteCTe*>(FPDFeOwner)) componente->SetStatus(status);
}

void TCTeWebService::IniciarServico() {
  TDFeWebService::IniciarServico();
  SetStatusComponente(FPStatus);
}

void TCTeWebService::EncerrarServico() { SetStatusComponente(TStatusVORuCTe::stCTeIdle); }

void TCTeWebService::DefinirURL() {
  double versao = VersaoCTeToNumero(FPConfiguracoesCTe->Geral().VersaoDF());
  FPDFeOwner->LerServicoDeParams(FPDFeOwner->GetNomeModeloDFe(), FPConfiguracoesCTe->WebServices().UF(),
                                 FPConfiguracoesCTe->WebServices().Ambiente(), LayOutCTeToNomeServico(FPLayout),
                                 versao, FPURL);
  FPVersaoServico = nfe::FormatarVersaoServico(versao);
}

std::string TCTeWebService::GerarVersaoDadosSoap() {
  if (FPVersaoServico.empty()) {
    auto* componente = dynamic_cast<TComponenteCTe*>(FPDFeOwner);
    FPVersaoServico =
        componente ? componente->LerVersaoDeParams(FPLayout) : LerVersaoServicoCTe(*FPDFeOwner, FPLayout);
  }
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

}  // namespace dfe::cte
