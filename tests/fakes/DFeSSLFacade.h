#pragma once
// A TDFeSSL ready for tests: the OpenSSL certificate strategy, the libcurl
// HTTP strategy and the libxml2 signer, holding a PFX of a test certificate;
// and a component configuration set up the same way.
// Header-only, so that only test executables linked with dfe_core use it.
#include <memory>
#include <string>

#include "dfe/core/Configuracoes.h"
#include "dfe/core/DFeSSL.h"
#include "fakes/TestPki.h"

namespace fakes {

inline std::unique_ptr<dfe::TDFeSSL> FacadeWithPfx(
    const TestCert& cert, const std::string& password = "1234",
    platform::Pkcs12Encryption encryption = platform::Pkcs12Encryption::Modern,
    TestPki& pki = SharedPki()) {
  auto ssl = std::make_unique<dfe::TDFeSSL>();
  ssl->SetSSLCryptLib(dfe::TSSLCryptLib::cryWinCrypt);
  ssl->SetSSLHttpLib(dfe::TSSLHttpLib::httpWinHttp);
  ssl->SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
  ssl->SetSenha(password);
  ssl->SetDadosPFX(pki.Pfx(cert, password, encryption));
  return ssl;
}

// A component's configuration with the OpenSSL strategy and the PFX of the
// shared authority's client certificate (password "1234").
inline void ConfigurarCertificadoDeTeste(dfe::TConfiguracoes& conf) {
  conf.Geral().SetSSLLib(dfe::TSSLLib::libWinCrypt);
  conf.Certificados().SetDadosPFX(SharedPki().Pfx(SharedPki().Client(), "1234"));
  conf.Certificados().SetSenha("1234");
}

}  // namespace fakes
