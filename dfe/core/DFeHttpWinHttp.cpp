#include "dfe/core/DFeHttpWinHttp.h"

#include <iostream>
#include <mutex>

#include "dfe/core/DFeSSL.h"
#include "platform/Text.h"

namespace dfe {
namespace {

std::mutex gAvisoMutex;
TDFeHttpWinHttp::TAvisoLog gAviso;
std::once_flag gAvisoUnico;

void AvisarServidorNaoVerificado() {
  std::call_once(gAvisoUnico, [] {
    const std::string texto =
        "Aviso: o certificado dos servidores HTTPS não é verificado porque nenhum arquivo de "
        "autoridades certificadoras (ArquivoCA) foi configurado.";
    TDFeHttpWinHttp::TAvisoLog sink;
    {
      std::lock_guard lock(gAvisoMutex);
      sink = gAviso;
    }
    if (sink)
      sink(texto);
    else
      std::clog << texto << std::endl;
  });
}

}  // namespace

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& ADFeSSL)
    : TDFeSSLHttpClass(ADFeSSL), FReqResp(std::make_unique<TVORuWinReqResp>()) {}

TDFeHttpWinHttp::~TDFeHttpWinHttp() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpWinHttp::NovaInstancia() const {
  return std::make_unique<TDFeHttpWinHttp>(FpDFeSSL);
}

TDFeHttpWinHttp::TAvisoLog TDFeHttpWinHttp::SetAvisoLog(TAvisoLog sink) {
  std::lock_guard lock(gAvisoMutex);
  std::swap(gAviso, sink);
  return sink;
}

void TDFeHttpWinHttp::PrepararRequisicao() {
  TDFeSSLHttpClass::PrepararRequisicao();
  TVORuWinReqResp& r = *FReqResp;
  r.Clear();
  r.ProxyHost = FpDFeSSL.ProxyHost;
  r.ProxyPort = FpDFeSSL.ProxyPort;
  r.ProxyUser = FpDFeSSL.ProxyUser;
  r.ProxyPass = FpDFeSSL.ProxyPass;
  r.SetURL(URL);
  r.SetMethod(Method);
  r.MimeType = MimeType;
  r.SOAPAction = SoapAction;
  for (const auto& line : HeaderReq.Lines()) r.HeaderReq.AddLine(line);
  r.CertContext = FpDFeSSL.UseCertificateHTTP ? FpDFeSSL.CertContextWinApi() : nullptr;
  r.SSLType = FpDFeSSL.SSLType;
  r.SeguirTLSDoSistema = FpDFeSSL.SSLHttpLib() == TSSLHttpLib::httpWinINet;
  r.TimeOut = FpDFeSSL.TimeOut;
  r.ArquivoCA = FpDFeSSL.ArquivoCA;
  r.Interrupcao = FpDFeSSL.Interrupcao;
  if (!DataReq.empty()) r.Data = DataReq;
  if (r.ArquivoCA.empty() && r.UseSSL()) AvisarServidorNaoVerificado();
}

std::string TDFeHttpWinHttp::LastErrorDesc() {
  return TVORuWinReqResp::GetWinInetError(InternalErrorCode);
}

void TDFeHttpWinHttp::Execute() {
  PrepararRequisicao();
  try {
    FReqResp->Execute(DataResp);
  } catch (...) {
    HTTPResultCode = FReqResp->HttpResultCode();
    InternalErrorCode = FReqResp->InternalErrorCode();
    throw;
  }
  HTTPResultCode = FReqResp->HttpResultCode();
  InternalErrorCode = FReqResp->InternalErrorCode();
  HeaderResp.Clear();
  for (const auto& line : FReqResp->HeaderResp.Lines()) HeaderResp.AddLine(line);
}

void TDFeHttpWinHttp::Abortar() { FReqResp->Abortar(); }

}  // namespace dfe
