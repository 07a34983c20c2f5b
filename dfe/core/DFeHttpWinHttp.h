#pragma once
// The HTTP strategy of TDFeSSL (httpWinHttp, httpWinINet and httpOpenSSL):
// copies the facade's settings into a request object and runs it.
#include <memory>
#include <string>

#include "dfe/core/DFeSSLHttpClass.h"
#include "dfe/core/VORuWinReqResp.h"

namespace dfe {

class TDFeHttpWinHttp : public TDFeSSLHttpClass {
 public:
  explicit TDFeHttpWinHttp(TDFeSSL& ADFeSSL);
  ~TDFeHttpWinHttp() override;

  const char* ClassName() const override { return "TDFeHttpWinHttp"; }
  std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const override;

  void PrepararRequisicao() override;
  std::string LastErrorDesc() override;
  void Execute() override;
  void Abortar() override;

  TVORuWinReqResp& ReqResp() { return *FReqResp; }

 private:
  std::unique_ptr<TVORuWinReqResp> FReqResp;
};

}  // namespace dfe
