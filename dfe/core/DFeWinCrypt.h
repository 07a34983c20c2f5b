#pragma once
// The crypt strategy of TDFeSSL chosen for cryWinCrypt (and cryOpenSSL): the
// company certificate from PFX bytes or from the certificate store (a folder
// of certificates with their keys, see platform/CertStore.h), its data,
// digests and RSA signatures with its key, and PFX export, all over OpenSSL.
// Keys on a token (A3) are reached through PKCS#11 with the facade's Senha as
// PIN.
#include <functional>
#include <memory>
#include <string>

#include "dfe/core/DFeSSLCryptClass.h"
#include "platform/CertStore.h"

namespace dfe {

class TDFeWinCrypt : public TDFeSSLCryptClass {
 public:
  explicit TDFeWinCrypt(TDFeSSL& ADFeSSL);
  ~TDFeWinCrypt() override;

  const char* ClassName() const override { return "TDFeWinCrypt"; }

  std::shared_ptr<const platform::CertificateAndKey> CertContextWinApi() override;
  std::string CertPFXData() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) override;
  bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado) override;
  void DescarregarCertificado() override;
  std::string SelecionarCertificado() override;
  void LerCertificadosStore() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;

  // The certificate picker: shows the store's certificates with the title
  // and the text given and returns the chosen serial number (empty when the
  // user cancels). The user interface installs one; without it the choice is
  // taken as cancelled. Returns the previous picker.
  using TSeletorCertificado = std::function<std::string(
      const TListaCertificados& lista, const std::string& titulo, const std::string& texto)>;
  static TSeletorCertificado SetSeletorCertificado(TSeletorCertificado seletor);

  // Serial numbers of the token certificates whose PIN this process gave,
  // each followed by ",".
  static std::string CertificadosComPIN();

  // The folder of the store the facade's StoreName and StoreLocation name.
  std::string PastaDoRepositorio() const;

 protected:
  void CarregarCertificadoDeDadosPFX() override;
  void CarregarCertificadoDeNumeroSerie() override;
  void LerDadosCertificadoCarregado() override;

 private:
  void AbrirRepositorio();
  void PreencherDados(TDadosCertificado& dados, const platform::X509Certificate& cert,
                      const platform::PrivateKey* chave);

  std::unique_ptr<platform::CertStore> FStore;
  std::shared_ptr<platform::CertificateAndKey> FContext;
  std::string FTokenReference;  // PKCS#11 reference of a token key
  std::string FPFXData;
};

}  // namespace dfe
