/*
 * Runs the facade's HTTP exchanges through one TVORuWinReqResp request object that this class owns
 * and reuses. Execute first fills that object from the facade's settings and from this object's
 * URL, method, headers and body, then runs it into DataResp. It copies back the result codes and
 * response headers afterwards; Abortar and LastErrorDesc read the same request object.
 */
#include "dfe/core/DFeHttpWinHttp.h"

#include "dfe/core/DFeSSL.h"
#include "platform/Text.h"

namespace dfe {

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& ADFeSSL)
    : TDFeSSLHttpClass(ADFeSSL), FReqResp(std::make_unique<TVORuWinReqResp>()) {}

TDFeHttpWinHttp::~TDFeHttpWinHttp() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpWinHttp::NovaInstancia() const {
  // A fresh instance tied to the same facade, with its own request object, so a send on another
  // thread shares no request state with this one.
  return std::make_unique<TDFeHttpWinHttp>(FpDFeSSL);
}

void TDFeHttpWinHttp::PrepararRequisicao() {
  TDFeSSLHttpClass::PrepararRequisicao();
  TVORuWinReqResp& r = *FReqResp;
  // Clearing first keeps headers, body or proxy settings of the previous exchange from leaking
  // into this one, since the request object is reused.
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
  // With UseCertificateHTTP off (as when downloading a PFX) no client certificate is offered.
  r.CertContext = FpDFeSSL.UseCertificateHTTP ? FpDFeSSL.CertContextWinApi() : nullptr;
  r.SSLType = FpDFeSSL.SSLType;
  // Both httpWinINet and httpWinHttp map to this class; only httpWinINet follows the system's TLS
  // choice.
  r.SeguirTLSDoSistema = FpDFeSSL.SSLHttpLib() == TSSLHttpLib::httpWinINet;
  r.TimeOut = FpDFeSSL.TimeOut;
  r.LimiteResposta = FpDFeSSL.LimiteResposta;
  r.ArquivoCA = FpDFeSSL.ArquivoCA;
  r.Interrupcao = FpDFeSSL.Interrupcao;
  if (!DataReq.empty()) r.Data = DataReq;
}

std::string TDFeHttpWinHttp::LastErrorDesc() {
  // A refused server certificate also names the server.
  return TVORuWinReqResp::GetWinInetError(InternalErrorCode) + FReqResp->ComplementoDaFalha();
}

void TDFeHttpWinHttp::Execute() {
  PrepararRequisicao();
  try {
    FReqResp->Execute(DataResp);
  } catch (...) {
    // The codes are copied before rethrowing so that LastErrorDesc and HTTPResultCode describe the
    // failed exchange and not an older one.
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
