#pragma once
// Base of the crypt strategies of TDFeSSL: certificate loading, certificate
// data, digests and RSA signatures. The base offers the loading order and
// the PFX-from-address logic; every other operation answers that it is not
// supported by the class.
#include <istream>
#include <memory>
#include <string>

#include "dfe/core/DFeSSLTypes.h"
#include "dfe/core/DadosCertificado.h"
#include "platform/Pkcs12.h"

namespace dfe {

class TDFeSSL;

class TDFeSSLCryptClass {
 public:
  explicit TDFeSSLCryptClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLCryptClass();
  TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
  TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

  virtual const char* ClassName() const { return "TDFeSSLCryptClass"; }

  // The loaded certificate with its key, as the HTTP transport presents it.
  // Base: none.
  virtual std::shared_ptr<const platform::CertificateAndKey> CertContextWinApi();
  // PFX bytes of the loaded certificate. Base: the facade's DadosPFX.
  virtual std::string CertPFXData();

  virtual void Clear();
  virtual std::string Versao();
  // Raw digest of the stream, or with Assina the raw RSA signature of it.
  virtual std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina);
  virtual bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                           bool Assinado);
  virtual void DescarregarCertificado();
  virtual std::string SelecionarCertificado();
  virtual void LerCertificadosStore();
  virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);

  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();

  std::string CertNumeroSerie();
  platform::TDateTime CertDataVenc();
  std::string CertSubjectName();
  std::string CertIssuerName();
  std::string CertCertificadora();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();

  bool CertificadoLido() const { return FpCertificadoLido; }
  TDadosCertificado& DadosCertificado() { return FpDadosCertificado; }
  TListaCertificados& ListaCertificados() { return FpListaCertificados; }

 protected:
  virtual void CarregarCertificadoDeArquivoPFX();
  virtual void CarregarCertificadoDeURLPFX();
  virtual void CarregarCertificadoDeDadosPFX();
  virtual void CarregarCertificadoDeNumeroSerie();
  virtual void LerDadosCertificadoCarregado();

  [[noreturn]] void NaoSuportado(const std::string& operacao) const;

  TDFeSSL& FpDFeSSL;
  TDadosCertificado FpDadosCertificado;
  TListaCertificados FpListaCertificados;
  bool FpCertificadoLido = false;

 private:
  void CarregarSeSemDados();
};

}  // namespace dfe
