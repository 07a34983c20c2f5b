/*
 * Gives every crypt strategy the shared behaviour: choosing the certificate source, downloading a
 * PFX from a URL, and reading certificate details with a load on first use. Operations that need a
 * real library throw through NaoSuportado, and a derived class overrides them. CarregarCertificado
 * picks one source in a fixed order, calls the matching loader, then LerDadosCertificadoCarregado,
 * and only then marks the certificate loaded. The loaders write the PFX bytes back into the facade
 * with SetDadosPFX, which clears the other sources there.
 */
#include "dfe/core/DFeSSLCryptClass.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dfe/core/DFeSSL.h"
#include "dfe/core/Exceptions.h"
#include "platform/ArquivoSecreto.h"

namespace dfe {
namespace fs = std::filesystem;

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

void TDFeSSLCryptClass::NaoSuportado(const std::string& operacao) const {
  // Every unsupported call fails with the operation's name and the concrete class, so the user
  // sees which library lacks it.
  throw EVORuDFeException("\"" + operacao + "\" não suportado em: " + ClassName());
}

std::shared_ptr<const platform::CertificateAndKey> TDFeSSLCryptClass::CertContextWinApi() {
  return nullptr;
}

std::string TDFeSSLCryptClass::CertPFXData() { return FpDFeSSL.DadosPFX(); }

void TDFeSSLCryptClass::Clear() {
  FpDadosCertificado.Clear();
  FpListaCertificados.Clear();
}

std::string TDFeSSLCryptClass::Versao() { return {}; }

std::string TDFeSSLCryptClass::CalcHash(std::istream&, TSSLDgst, bool) { NaoSuportado("CalcHash"); }

bool TDFeSSLCryptClass::ValidarHash(std::istream&, TSSLDgst, const std::string&, bool) {
  NaoSuportado("ValidarHash");
}

void TDFeSSLCryptClass::DescarregarCertificado() {
  Clear();
  FpCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado("SelecionarCertificado"); }

void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado("LerCertificadosStore"); }

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) {
  NaoSuportado("CarregarCertificadoPublico");
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
  throw EVORuDFeException(std::string("\"CarregarCertificadoDeDadosPFX\" não implementado em: ") +
                          ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() {
  NaoSuportado("CarregarCertificadoDeNumeroSerie");
}

void TDFeSSLCryptClass::LerDadosCertificadoCarregado() {}

void TDFeSSLCryptClass::CarregarCertificado() {
  // Unloading first means a failure below leaves no certificate marked as loaded.
  DescarregarCertificado();
  Clear();
  // Source priority is URLPFX, then DadosPFX, then ArquivoPFX, then NumeroSerie.
  if (!FpDFeSSL.URLPFX().empty())
    CarregarCertificadoDeURLPFX();
  else if (!FpDFeSSL.DadosPFX().empty())
    CarregarCertificadoDeDadosPFX();
  else if (!FpDFeSSL.ArquivoPFX().empty())
    CarregarCertificadoDeArquivoPFX();
  else if (!FpDFeSSL.NumeroSerie().empty())
    CarregarCertificadoDeNumeroSerie();
  else
    throw EVORuDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  LerDadosCertificadoCarregado();
  // Set only after the details are read, so a throwing loader leaves FpCertificadoLido false and
  // the next call tries again.
  FpCertificadoLido = true;
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario() {
  if (!FpCertificadoLido) CarregarCertificado();
}

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX() {
  std::string path = FpDFeSSL.ArquivoPFX();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw EVORuDFeException("Arquivo: " + path + " não encontrado");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  // SetDadosPFX clears ArquivoPFX in the facade, so later loads use the stored bytes and do not
  // read the file again.
  FpDFeSSL.SetDadosPFX(ss.str());
  CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX() {
  // Both are copied now because SetDadosPFX below empties them in the facade; afterwards the
  // facade keeps only DadosPFX, so the next load skips the URL.
  const std::string url = FpDFeSSL.URLPFX();
  const std::string path = FpDFeSSL.ArquivoPFX();
  std::string cnpjAnterior;
  std::error_code ec;

  // 1. A local copy serves while its certificate is valid for more than 15
  //    days, or when it was written today.
  if (!path.empty() && fs::is_regular_file(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    FpDFeSSL.SetDadosPFX(bytes);  // empties URLPFX and ArquivoPFX
    try {
      CarregarCertificadoDeDadosPFX();
      LerDadosCertificadoCarregado();
      cnpjAnterior = FpDadosCertificado.CNPJ;
      // Whole days until expiry: a certificate expiring 20 days from today gives 20, which keeps
      // the copy.
      double dias = std::floor(FpDadosCertificado.DataVenc) - std::floor(platform::Date());
      auto written = fs::last_write_time(path, ec);
      bool escritoHoje = false;
      if (!ec) {
        // Converts the file clock to the system clock by taking the distance between the two
        // clocks' current times.
        auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            written - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
        std::time_t t = std::chrono::system_clock::to_time_t(sys);
        double dia = std::floor(platform::UTCToLocal(platform::UnixToDateTime(t)));
        escritoHoje = dia >= std::floor(platform::Date());
      }
      if (dias > 15 || escritoHoje) return;
    } catch (const EVORuDFeException&) {
      // An unreadable local copy is replaced by the download.
    }
    // A local copy that is near expiry or unreadable is unloaded before the download.
    DescarregarCertificado();
  }

  // 2. Download without presenting a certificate.
  std::string body;
  bool usaCert = FpDFeSSL.UseCertificateHTTP;
  // The PFX is downloaded without a client certificate; the old setting is put back on both
  // success and failure.
  FpDFeSSL.UseCertificateHTTP = false;
  try {
    body = FpDFeSSL.HTTPGet(url);
  } catch (...) {
    FpDFeSSL.UseCertificateHTTP = usaCert;
    throw;
  }
  FpDFeSSL.UseCertificateHTTP = usaCert;
  int status = FpDFeSSL.HTTPResultCode();
  // Only 200, 201 and 202 are accepted; any other status throws with its number and the URL.
  if (status != 200 && status != 201 && status != 202) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", status);
    throw EVORuDFeException(std::string("Http erro ") + buf + ", baixando Certificado de " + url);
  }
  if (body.empty()) throw EVORuDFeException("Certificado obtido de " + url + " é inválido");

  // 3. Load the downloaded PFX.
  FpDFeSSL.SetDadosPFX(body);
  try {
    DescarregarCertificado();
    CarregarCertificadoDeDadosPFX();
    LerDadosCertificadoCarregado();
  } catch (const std::exception&) {
    // Any load failure, whatever its type, is reported as an invalid certificate from that URL.
    throw EVORuDFeException("Certificado obtido de " + url + " é inválido");
  }

  // 4. The new certificate must belong to the same holder.
  if (!cnpjAnterior.empty() && FpDadosCertificado.CNPJ != cnpjAnterior)
    throw EVORuDFeException("CNPJ do Certificado obtido de " + url + " é diferente do CNPJ atual");

  // 5. Replace the local copy, readable by its owner alone (a PFX). A copy
  // that cannot be written is no failure of the load.
  if (!path.empty()) {
    try {
      platform::GravarArquivoSecreto(path, body);
    } catch (const EVORuException&) {
    }
  }
}

void TDFeSSLCryptClass::CarregarSeSemDados() {
  // Loads lazily, only when no serial number was read and no certificate is loaded, so each getter
  // below can be called first.
  if (FpDadosCertificado.NumeroSerie.empty() && !FpCertificadoLido) CarregarCertificado();
}

std::string TDFeSSLCryptClass::CertNumeroSerie() {
  CarregarSeSemDados();
  return FpDadosCertificado.NumeroSerie;
}
platform::TDateTime TDFeSSLCryptClass::CertDataVenc() {
  CarregarSeSemDados();
  return FpDadosCertificado.DataVenc;
}
std::string TDFeSSLCryptClass::CertSubjectName() {
  CarregarSeSemDados();
  return FpDadosCertificado.SubjectName();
}
std::string TDFeSSLCryptClass::CertIssuerName() {
  CarregarSeSemDados();
  return FpDadosCertificado.IssuerName();
}
std::string TDFeSSLCryptClass::CertCertificadora() {
  CarregarSeSemDados();
  return FpDadosCertificado.Certificadora;
}
std::string TDFeSSLCryptClass::CertRazaoSocial() {
  CarregarSeSemDados();
  return FpDadosCertificado.RazaoSocial;
}
std::string TDFeSSLCryptClass::CertCNPJ() {
  CarregarSeSemDados();
  return FpDadosCertificado.CNPJ;
}
TSSLTipoCertificado TDFeSSLCryptClass::CertTipo() {
  CarregarSeSemDados();
  return FpDadosCertificado.Tipo;
}

}  // namespace dfe
