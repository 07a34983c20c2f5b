/*
 * Tests the TDFeSSL facade with its TDFeWinCrypt strategy: data read from generated certificates,
 * PFX loading and its error messages, facade settings and strategy switching, digests, HMAC and
 * RSA signatures, a folder-based certificate store, and A3 keys on a PKCS#11 software token.
 * Certificates come from the shared test PKI, and FacadeWithPfx builds facades that already hold a
 * PFX. DFeSSLStore adds two certificates to a store folder before each test; DFeSSLToken extends
 * it by importing a key into the token and registering a certificate that refers to it.
 */
#include "dfe/core/DFeSSL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "dfe/core/DFeWinCrypt.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/SoftToken.h"
#include "fakes/TestPki.h"
#include "platform/Base64.h"
#include "platform/CertStore.h"
#include "platform/Hash.h"
#include "platform/Text.h"
#include "support/Messages.h"
#include "support/TempDir.h"

namespace {

using namespace dfe;
namespace fs = std::filesystem;

using fakes::FacadeWithPfx;
using fakes::SharedPki;

using testsupport::MessageOf;

// --- Certificate data -----------------------------------------------------

TEST(DFeSSLCertificado, DataFromGeneratedCertificates) {
  // One certificate per row: its subject options, and the company name and document the facade
  // must read from it.
  struct Case {
    const char* nome;
    fakes::CertOptions options;
    const char* razao;
    const char* documento;
  };
  // The CN is always the last subject entry, which the check on SubjectName relies on.
  auto opts = [](std::string cn, std::string sanCnpj = {}, std::string sanPf = {}) {
    fakes::CertOptions o;
    o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"OU", "Certificado PJ A1"}, {"CN", cn}};
    o.otherNameCnpj = sanCnpj;
    o.otherNamePessoaFisica = sanPf;
    return o;
  };
  // A CN of the form "name:digits" is split into name and document. The SAN otherName fields are
  // read only when the CN has no document, as the "CN prevalece" row shows.
  Case cases[] = {
      {"cnpj no CN", opts("EMPRESA TESTE LTDA:11222333000181"), "EMPRESA TESTE LTDA", "11222333000181"},
      {"cpf no CN", opts("FULANO DE TAL:12345678909"), "FULANO DE TAL", "12345678909"},
      {"cnpj no SAN", opts("EMPRESA SAN LTDA", "11222333000181"), "EMPRESA SAN LTDA", "11222333000181"},
      {"cpf no SAN", opts("FULANO SAN", {}, "0101198012345678909000000000000"), "FULANO SAN", "12345678909"},
      {"CN prevalece", opts("EMPRESA:11222333000181", "99888777000160"), "EMPRESA", "11222333000181"},
      {"sem documento", opts("SEM DOCUMENTO"), "SEM DOCUMENTO", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nome);
    fakes::TestCert cert = SharedPki().Issue(c.options);
    auto ssl = FacadeWithPfx(cert);
    ssl->CarregarCertificado();
    const TDadosCertificado& d = ssl->DadosCertificado();
    EXPECT_EQ(d.RazaoSocial, c.razao);
    EXPECT_EQ(d.CNPJ, c.documento);
    EXPECT_EQ(d.NumeroSerie, cert.certificate.SerialHex());
    EXPECT_EQ(d.NumeroSerie.substr(0, 2), "00");  // the top bit is set: DER adds a zero byte
    EXPECT_EQ(d.ThumbPrint, platform::Sha1Hex(cert.certificate.Der(), true));
    EXPECT_EQ(d.Certificadora, "AC TRELVANO TESTE");
    EXPECT_EQ(d.Tipo, TSSLTipoCertificado::tpcA1);
    EXPECT_EQ(platform::DecodeBase64(d.DERBase64), cert.certificate.Der());
    EXPECT_NE(d.SubjectName().find("CN=" + std::string(c.options.subject.back().second)), std::string::npos);
    // The certificate must be valid now, so expiry lies ahead and the start date behind.
    EXPECT_GT(d.DataVenc, platform::Now() + 300);
    EXPECT_LT(d.DataInicioValidade, platform::Now());
  }
}

TEST(DFeSSLCertificado, ExpiredCertificateLoadsWithItsDate) {
  auto ssl = FacadeWithPfx(SharedPki().IssueClient("VENCIDA LTDA:11222333000181", -10));
  // The expiry must be within one unit of the -10 offset given to IssueClient, measured in the
  // units of platform::Now().
  EXPECT_LT(ssl->CertDataVenc(), platform::Now() - 9);
  EXPECT_GT(ssl->CertDataVenc(), platform::Now() - 11);
  // An expired certificate still loads; only its date tells that it has expired.
  EXPECT_TRUE(ssl->CertificadoLido());
}

TEST(DFeSSLCertificado, PfxFailuresGiveTheirMessages) {
  const auto& cert = SharedPki().Client();
  struct Case {
    const char* nome;
    std::string pfx;
    std::string senha;
    std::string mensagem;
  } cases[] = {
      {"senha errada", SharedPki().Pfx(cert, "certa"), "errada",
       "PFXDataToCertContextWinApi: Senha informada está errada"},
      {"não é PFX", "isto nao e um pfx", "x",
       "PFXDataToCertContextWinApi: DadosPFX informado não são válidos"},
      {"sem chave", SharedPki().Pfx(cert, "1234", platform::Pkcs12Encryption::Modern, false), "1234",
       "PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nome);
    // A fresh facade per row, with the crypt library chosen before any certificate source is set.
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    ssl.SetSenha(c.senha);
    ssl.SetDadosPFX(c.pfx);
    EXPECT_EQ(MessageOf([&] { ssl.CarregarCertificado(); }), c.mensagem);
    // A failed load leaves the facade without a certificate.
    EXPECT_FALSE(ssl.CertificadoLido());
  }
}

TEST(DFeSSLCertificado, LegacyEncryptedPfxLoads) {
  auto ssl = FacadeWithPfx(SharedPki().Client(), "s3nh@", platform::Pkcs12Encryption::Legacy);
  EXPECT_EQ(ssl->CertCNPJ(), "11222333000181");
}

// Loading from a file moves its bytes into DadosPFX and clears ArquivoPFX, so later loads read the
// bytes.
TEST(DFeSSLCertificado, LoadingFromFileKeepsBytesInDadosPFX) {
  testsupport::TempDir dir;
  std::string path = (dir.path() / "empresa.pfx").string();
  std::string pfx = SharedPki().Pfx(SharedPki().Client(), "1234");
  std::ofstream(path, std::ios::binary) << pfx;
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetSenha("1234");
  ssl.SetArquivoPFX(path);
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.DadosPFX(), pfx);
  EXPECT_EQ(ssl.ArquivoPFX(), "");

  // A path that names no file fails with a message that contains the path.
  ssl.SetArquivoPFX((dir.path() / "falta.pfx").string());
  EXPECT_EQ(MessageOf([&] { ssl.CarregarCertificado(); }),
            "Arquivo: " + (dir.path() / "falta.pfx").string() + " não encontrado");
}

TEST(DFeSSLCertificado, PublicCertificateLoadsWithoutKey) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  // An empty string loads nothing and returns false instead of throwing.
  EXPECT_FALSE(ssl.CarregarCertificadoPublico(""));
  std::string b64 = platform::EncodeBase64(SharedPki().Client().certificate.Der());
  EXPECT_TRUE(ssl.CarregarCertificadoPublico(b64));
  EXPECT_EQ(ssl.DadosCertificado().CNPJ, "11222333000181");
  // Without a private key the type is unknown rather than A1.
  EXPECT_EQ(ssl.DadosCertificado().Tipo, TSSLTipoCertificado::tpcDesconhecido);
}

// --- Facade settings and strategies ---------------------------------------

TEST(DFeSSLFacade, SerialNumberIsNormalisedAndClearsOtherSources) {
  // A serial of blanks only is stored as empty and leaves the PFX path alone. A real serial has
  // its spaces removed and is upper-cased (" 0a 1b  ff " becomes "0A1BFF"), and it clears the
  // path. Setting PFX data clears the serial in turn.
  TDFeSSL ssl;
  ssl.SetArquivoPFX("/tmp/x.pfx");
  ssl.SetNumeroSerie("   ");
  EXPECT_EQ(ssl.NumeroSerie(), "");
  EXPECT_EQ(ssl.ArquivoPFX(), "/tmp/x.pfx");
  ssl.SetNumeroSerie(" 0a 1b  ff ");
  EXPECT_EQ(ssl.NumeroSerie(), "0A1BFF");
  EXPECT_EQ(ssl.ArquivoPFX(), "");
  ssl.SetDadosPFX("bytes");
  EXPECT_EQ(ssl.NumeroSerie(), "");
}

// Setting the same password again keeps the loaded certificate; a different one unloads it.
TEST(DFeSSLFacade, PasswordIsScrambledAndSameValueKeepsCertificate) {
  auto ssl = FacadeWithPfx(SharedPki().Client(), "minha senha");
  EXPECT_EQ(ssl->Senha(), "minha senha");
  ssl->CarregarCertificado();
  ssl->SetSenha("minha senha");
  EXPECT_TRUE(ssl->CertificadoLido());
  ssl->SetSenha("outra");
  EXPECT_FALSE(ssl->CertificadoLido());
  EXPECT_EQ(ssl->Senha(), "outra");
}

TEST(DFeSSLFacade, NoSourceAndBaseStrategiesFailClearly) {
  // A default facade runs the base strategy classes, whose operations throw messages naming the
  // missing operation.
  TDFeSSL ssl;
  EXPECT_FALSE(ssl.CertificadoLido());
  EXPECT_EQ(MessageOf([&] { ssl.CarregarCertificado(); }),
            "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  ssl.SetDadosPFX("x");
  EXPECT_EQ(MessageOf([&] { ssl.CarregarCertificado(); }),
            "\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass");
  EXPECT_EQ(MessageOf([&] { ssl.CalcHash("abc", TSSLDgst::dgstSHA1); }),
            "\"CalcHash\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(MessageOf([&] { ssl.LerCertificadosStore(); }),
            "\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(MessageOf([&] { ssl.Assinar("<a/>", "a", "a"); }),
            "TDFeSSLXmlSignClass.Assinar, não implementado");
  std::string msg;
  EXPECT_EQ(MessageOf([&] { ssl.VerificarAssinatura("<a/>", msg); }),
            "\"ValidarAssinatura\" não suportado em: TDFeSSLXmlSignClass");
}

TEST(DFeSSLFacade, RefusedLibrariesKeepTheCurrentStrategy) {
  // Refused libraries throw and leave both the strategy and the loaded certificate as they were.
  auto ssl = FacadeWithPfx(SharedPki().Client());
  EXPECT_EQ(MessageOf([&] { ssl->SetSSLCryptLib(TSSLCryptLib::cryCapicom); }),
            "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
  EXPECT_EQ(ssl->SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(ssl->CertCNPJ(), "11222333000181");
  EXPECT_EQ(MessageOf([&] { ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXml); }),
            "Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}");
  EXPECT_EQ(MessageOf([&] { ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsXmlSec); }),
            "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou "
            "{$DEFINE DFE_SEM_XMLSEC}");
  EXPECT_EQ(ssl->SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
  EXPECT_STREQ(ssl->SSLXmlSignClass().ClassName(), "TDFeSSLXmlSignLibXml2");
  ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);  // the same OpenSSL strategy, certificate unloaded
  EXPECT_FALSE(ssl->CertificadoLido());
  EXPECT_STREQ(ssl->SSLCryptClass().ClassName(), "TDFeWinCrypt");
}

TEST(DFeSSLFacade, ValidarCNPJCertificado) {
  // Only the first eight digits are compared: another branch of the same root passes, and a value
  // that is not 14 digits is ignored. A different root throws. A value that differs from the
  // certificate's only in its last digit gets a message that starts with "Erro CNPJ Documento: ".
  auto pj = FacadeWithPfx(SharedPki().Client());  // 11222333000181
  EXPECT_NO_THROW(pj->ValidarCNPJCertificado("11.222.333/0002-62"));  // other branch, same root
  EXPECT_NO_THROW(pj->ValidarCNPJCertificado("123"));                 // not 14 digits: nothing
  EXPECT_EQ(MessageOf([&] { pj->ValidarCNPJCertificado("11444777000161"); }),
            "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  EXPECT_EQ(MessageOf([&] { pj->ValidarCNPJCertificado("11222333000182"); }).rfind("Erro CNPJ Documento: ", 0),
            0u);
  // A certificate that holds a CPF skips the check entirely.
  auto pf = FacadeWithPfx(SharedPki().IssueClient("FULANO:12345678909"));
  EXPECT_NO_THROW(pf->ValidarCNPJCertificado("11444777000161"));
}

// --- Digests and signatures -----------------------------------------------

TEST(DFeSSLHash, DigestOutputForms) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  // Hex output is upper case.
  EXPECT_EQ(ssl.CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa),
            "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(ssl.CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64),
            "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
  EXPECT_EQ(ssl.CalcHash("abc", TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary).size(), 32u);
  // The list overload hashes each line followed by "\r\n", so {"abc"} gives the digest of
  // "abc\r\n".
  EXPECT_EQ(ssl.CalcHash(std::vector<std::string>{"abc"}, TSSLDgst::dgstMD5),
            platform::Md5Hex("abc\r\n", true));
  // Empty input and a null stream throw instead of returning a digest.
  EXPECT_EQ(MessageOf([&] { ssl.CalcHash("", TSSLDgst::dgstSHA1); }), "Stream vazio");
  EXPECT_EQ(MessageOf([&] { ssl.CalcHash(static_cast<std::istream*>(nullptr), TSSLDgst::dgstSHA1); }),
            "Stream inválido");
  EXPECT_EQ(MessageOf([&] { ssl.CalcHash("abc", TSSLDgst::dgstRMD160); }),
            "Digest dgstRMD160 não suportado em TDFeWinCrypt");
  EXPECT_EQ(MessageOf([&] { ssl.CalcHash("abc", TSSLDgst::dgstMD2); })
                .rfind("O Provedor de Criptografia não suporta o algoritmo: dgstMD2 , erro: $", 0),
            0u);
  // An empty expected value throws rather than returning false.
  EXPECT_EQ(MessageOf([&] { ssl.ValidarHash("abc", TSSLDgst::dgstSHA1, ""); }), "Hash vazio");
  std::string raw = ssl.CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary);
  EXPECT_TRUE(ssl.ValidarHash("abc", TSSLDgst::dgstSHA1, raw));
  EXPECT_FALSE(ssl.ValidarHash("abd", TSSLDgst::dgstSHA1, raw));
  // A value that merely holds the digest is another value.
  EXPECT_FALSE(ssl.ValidarHash("abc", TSSLDgst::dgstSHA1, "xx" + raw + "yy"));
  // Trailing bytes also make the comparison fail, so only an exact match validates.
  EXPECT_FALSE(ssl.ValidarHash("abc", TSSLDgst::dgstSHA1, raw + "y"));
}

TEST(DFeSSLHash, HmacMatchesRfc4231) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  std::string mac = ssl.CalcHMAC("what do ya want for nothing?", "Jefe", TSSLDgst::dgstSHA256);
  EXPECT_EQ(platform::ToHex(mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  std::string longKey(131, '\xaa');
  // The 131-byte key is longer than SHA-512's 128-byte block, so HMAC hashes the key first; only
  // the first 32 hex characters are compared.
  mac = ssl.CalcHMAC("Test Using Larger Than Block-Size Key - Hash Key First", longKey,
                     TSSLDgst::dgstSHA512);
  EXPECT_EQ(platform::ToHex(mac).substr(0, 32), "80b24263c7c1a3ebb71493c1dd7be8b4");
}

TEST(DFeSSLHash, SignAndVerifyWithEachDigest) {
  auto ssl = FacadeWithPfx(SharedPki().Client());
  const std::string data = "<SignedInfo>conteúdo a assinar</SignedInfo>";
  for (TSSLDgst d : {TSSLDgst::dgstSHA1, TSSLDgst::dgstSHA256, TSSLDgst::dgstSHA512, TSSLDgst::dgstMD5}) {
    SCOPED_TRACE(NomeDgst(d));
    // With the last argument true, CalcHash signs with the certificate's private key instead of
    // returning a plain digest.
    std::string sig = ssl->CalcHash(data, d, TSSLHashOutput::outBinary, true);
    EXPECT_EQ(sig.size(), 256u);  // always the modulus' length
    EXPECT_TRUE(ssl->ValidarHash(data, d, sig, true));
    std::string tampered = data;
    // Flips one bit of the data and, below, of the signature; each change alone must make
    // verification fail.
    tampered[3] ^= 1;
    EXPECT_FALSE(ssl->ValidarHash(tampered, d, sig, true));
    std::string badSig = sig;
    badSig[100] ^= 1;
    EXPECT_FALSE(ssl->ValidarHash(data, d, badSig, true));
  }
  std::string b64 = ssl->CalcHash(data, TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64, true);
  // Base64 of a 256-byte signature is 4 × ceil(256/3) = 344 characters, written with no line
  // breaks.
  EXPECT_EQ(b64.size(), 344u);
  EXPECT_EQ(b64.find('\n'), std::string::npos);
}

TEST(DFeSSLHash, SigningWithoutKeyFails) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  // Only the public certificate is loaded, so signing must fail for lack of a key.
  ASSERT_TRUE(ssl.CarregarCertificadoPublico(platform::EncodeBase64(SharedPki().Client().certificate.Der())));
  EXPECT_EQ(MessageOf([&] { ssl.CalcHash("x", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true); }),
            "Falha em obter Provedor de Criptografia do Certificado. Erro: 8009200B , erro: $8009200B");
}

TEST(DFeSSLHash, PfxExportRoundTrip) {
  auto ssl = FacadeWithPfx(SharedPki().Client(), "abc");
  // A certificate loaded from a PFX exports the same bytes, which read back with the same
  // password.
  EXPECT_EQ(ssl->SSLCryptClass().CertPFXData(), ssl->DadosPFX());
  auto again = platform::ReadPkcs12(ssl->SSLCryptClass().CertPFXData(), "abc");
  EXPECT_EQ(again.certificate.SerialHex(), SharedPki().Client().certificate.SerialHex());
}

// --- Certificate store stand-in ------------------------------------------

class DFeSSLStore : public ::testing::Test {
 protected:
  // The client certificate goes into the "My" folder with its key, and a second company's
  // certificate without one, so the tests can tell the two apart.
  void SetUp() override {
    folder = platform::CertStore::FolderFor("My", false);
    platform::CertStore::Add(folder, SharedPki().Client().certificate, &SharedPki().Client().key);
    outro = SharedPki().IssueClient("OUTRA EMPRESA:11444777000161");
    platform::CertStore::Add(folder, outro.certificate);  // without key
    ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  }
  testsupport::ScopedAppHome home;
  fs::path folder;
  fakes::TestCert outro;
  TDFeSSL ssl;
};

TEST_F(DFeSSLStore, LoadsBySerialWrittenAnyWay) {
  std::string serial = SharedPki().Client().certificate.SerialHex();
  std::string spaced;
  // Writes the serial as lower-case byte pairs separated by spaces, which the facade must
  // normalise back.
  for (size_t i = 0; i < serial.size(); i += 2) spaced += platform::LowerCase(serial.substr(i, 2)) + " ";
  ssl.SetNumeroSerie(spaced);
  // No explicit CarregarCertificado: reading CertCNPJ loads the certificate named by the serial.
  EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
  EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);
  std::string sig = ssl.CalcHash("dados", TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary, true);
  EXPECT_TRUE(ssl.ValidarHash("dados", TSSLDgst::dgstSHA256, sig, true));
  // Exported with the facade's password when it came from the store.
  ssl.SetSenha("exportar");
  auto pfx = platform::ReadPkcs12(ssl.SSLCryptClass().CertPFXData(), "exportar");
  EXPECT_EQ(pfx.certificate.SerialHex(), serial);
}

TEST_F(DFeSSLStore, MissingSerialAndKeylessCertificate) {
  ssl.SetNumeroSerie("0123");
  // An unknown serial throws a message that quotes it.
  EXPECT_EQ(MessageOf([&] { ssl.CarregarCertificado(); }), "Certificado Série: \"0123\", não encontrado!");
  ssl.SetNumeroSerie(outro.certificate.SerialHex());
  ssl.CarregarCertificado();
  // A certificate without a key still loads, but its type is unknown and exporting it throws.
  EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcDesconhecido);
  EXPECT_THROW(ssl.SSLCryptClass().CertPFXData(), EVORuDFeExceptionNoPrivateKey);
}

TEST_F(DFeSSLStore, ListsAndPicksCertificates) {
  ssl.LerCertificadosStore();
  ASSERT_EQ(ssl.ListaCertificados().Count(), 2);
  std::set<std::string> cnpjs;
  for (int i = 0; i < 2; ++i) cnpjs.insert(ssl.ListaCertificados()[i].CNPJ);
  EXPECT_EQ(cnpjs, (std::set<std::string>{"11222333000181", "11444777000161"}));

  std::string titulo;
  // The picker is a static setting shared by every facade. SetSeletorCertificado returns the one
  // it replaces, which is restored at the end.
  auto previous = TDFeWinCrypt::SetSeletorCertificado(
      [&](const TListaCertificados& lista, const std::string& t, const std::string&) {
        titulo = t;
        for (int i = 0; i < lista.Count(); ++i)
          if (lista[i].CNPJ == "11222333000181") return lista[i].NumeroSerie;
        return std::string();
      });
  // Picking a certificate loads it and stores its serial on the facade.
  EXPECT_EQ(ssl.SelecionarCertificado(), SharedPki().Client().certificate.SerialHex());
  EXPECT_EQ(titulo, "Selecione um Certificado");
  EXPECT_TRUE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.NumeroSerie(), SharedPki().Client().certificate.SerialHex());
  TDFeWinCrypt::SetSeletorCertificado(nullptr);
  // With no picker set, selection returns an empty serial.
  EXPECT_EQ(ssl.SelecionarCertificado(), "");  // no picker: cancelled
  TDFeWinCrypt::SetSeletorCertificado(previous);
}

}  // namespace

// --- Hardware (A3) keys on a PKCS#11 token ---------------------------------

namespace {

// Adds an A3 certificate whose key lives on the software token, and points the facade at it by
// serial.
class DFeSSLToken : public DFeSSLStore {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp stops gtest from running the test body when the token is missing.
    ASSERT_TRUE(fakes::SoftToken::Available()) << "SoftHSM2 não está instalado (scripts/install-deps)";
    DFeSSLStore::SetUp();
    auto& token = fakes::SoftToken::Instance();
    a3 = SharedPki().IssueClient("EMPRESA A3 LTDA:11444777000161");
    // The token is a single shared instance, so a static counter gives each test a new two-digit
    // hex object id starting at 10 and keeps imports from colliding.
    static int next = 0x10;
    char id[8];
    std::snprintf(id, sizeof id, "%02X", next++);
    std::string ref = token.Import(a3.key, id);
    // The certificate is stored with no key file and a reference to the token object instead.
    platform::CertStore::Add(folder, a3.certificate, nullptr, ref, "token");
    ssl.SetNumeroSerie(a3.certificate.SerialHex());
  }
  fakes::TestCert a3;
};

TEST_F(DFeSSLToken, RightPinSignsOnTheToken) {
  ssl.SetSenha(fakes::SoftToken::Instance().Pin());
  ssl.CarregarCertificado();
  // A key on the token makes the certificate type A3.
  EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA3);
  // While loaded, the serial is listed, followed by a comma, among the certificates whose PIN has
  // been given.
  EXPECT_NE(TDFeWinCrypt::CertificadosComPIN().find(a3.certificate.SerialHex() + ","), std::string::npos);
  std::string sig = ssl.CalcHash("evento", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true);
  EXPECT_EQ(sig.size(), 256u);
  EXPECT_TRUE(ssl.ValidarHash("evento", TSSLDgst::dgstSHA1, sig, true));
  // A token key cannot be exported, so building a PFX throws.
  EXPECT_THROW(ssl.SSLCryptClass().CertPFXData(), EVORuDFeExceptionNoPrivateKey);
  ssl.DescarregarCertificado();
  // Unloading removes the serial from the list of certificates with a given PIN.
  EXPECT_EQ(TDFeWinCrypt::CertificadosComPIN().find(a3.certificate.SerialHex()), std::string::npos);
}

TEST_F(DFeSSLToken, WrongPinFailsAndForgetsThePassword) {
  ssl.SetSenha("0000");
  EXPECT_EQ(MessageOf([&] { ssl.CarregarCertificado(); }),
            "O cartão não pode ser acessado porque o PIN errado foi apresentado.");
  // A wrong PIN also clears the stored password, so later loads do not repeat it.
  EXPECT_EQ(ssl.Senha(), "");
  EXPECT_FALSE(ssl.CertificadoLido());
}

}  // namespace
