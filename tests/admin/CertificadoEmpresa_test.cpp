// The company certificate: from the certificate store folder or a PFX file
// with its password, and its columns on the company row.
#include "admin/CertificadoEmpresa.h"

#include <gtest/gtest.h>

#include <fstream>

#include "CadastrosTeste.h"
#include "admin/ValidadeCertificado.h"
#include "fakes/TestPki.h"
#include "platform/Base64.h"
#include "platform/CertStore.h"
#include "server/CNUtils.h"
#include "support/TempDir.h"

namespace {

using admin::TCertificadoEmpresa;
using admin::TDadosEmpresa;
using admin::TState;
using platform::TDateTime;

using cadastrosteste::EscolhaNoRepositorio;

// Each test gets a private application folder and one TCertificadoEmpresa whose state, such as
// CaminhoCertificado, carries over between its steps.
class CertificadoEmpresa : public ::testing::Test {
 protected:
  // A certificate with its key in the store folder of the application folder.
  fakes::TestCert NoRepositorio(const std::string& cn, int validadeDias) {
    // Issued by the shared test PKI for validadeDias days from now; a negative count gives one
    // already expired. It is stored with its key in the "My" store folder the picker searches.
    auto cert = fakes::SharedPki().IssueClient(cn, validadeDias);
    platform::CertStore::Add(platform::CertStore::FolderFor("My", false), cert.certificate, &cert.key);
    return cert;
  }
  // Writes a PFX protected by senha, valid 200 days, into the application folder and returns its
  // full path.
  std::string ArquivoPfx(const std::string& cn, const std::string& senha, const std::string& nome = "empresa.pfx") {
    const auto cert = fakes::SharedPki().IssueClient(cn, 200);
    const auto caminho = home.path() / nome;
    std::ofstream(caminho, std::ios::binary) << fakes::SharedPki().Pfx(cert, senha);
    return caminho.string();
  }

  testsupport::ScopedAppHome home;
  TCertificadoEmpresa certificado;
};

// An unknown date (0) never expires. A bare date expires at the start of that day, and a date with
// a time expires at that moment.
TEST(ValidadeDoCertificado, UmaDataValeAteODiaUmMomentoAteEle) {
  const TDateTime agora = platform::EncodeDateTime(2026, 5, 10, 14, 30, 0);
  const TDateTime hoje = platform::DateOf(agora);
  struct {
    TDateTime vencimento;
    bool vencido;
  } casos[] = {
      {0, false},                                                  // unknown
      {hoje, true},                                                // a date: expired from that day on
      {hoje + 1, false},                                           // a date: valid through today
      {hoje - 1, true},                                            // ended yesterday
      {platform::EncodeDateTime(2026, 5, 10, 14, 29, 59), true},   // ended a second ago
      {platform::EncodeDateTime(2026, 5, 10, 14, 30, 1), false},   // ends in a second
      {platform::EncodeDateTime(2026, 5, 10, 23, 59, 59), false},  // later today
  };
  // The failing case is printed as date and time.
  for (const auto& c : casos)
    EXPECT_EQ(admin::CertificadoVencido(c.vencimento, agora), c.vencido) << platform::DateTimeToStr(c.vencimento);
  // One second before the day starts, a bare date is still valid; at its first moment it expires.
  EXPECT_FALSE(admin::CertificadoVencido(hoje, platform::EncodeDateTime(2026, 5, 9, 23, 59, 59)));
  EXPECT_TRUE(admin::CertificadoVencido(hoje, platform::EncodeDateTime(2026, 5, 10, 0, 0, 0)));
}

TEST_F(CertificadoEmpresa, DoRepositorioPreencheEmpresaNova) {
  const auto cert = NoRepositorio("EMPRESA NOVA LTDA:11222333000181", 300);
  TDadosEmpresa d;
  d.ID = "7";
  d.Razao = "DIGITADA";
  d.CNPJ = "99.999.999/9999-99";
  d.ArquivoCertificado = "antigo.pfx";
  d.Senha = "antiga";
  d.UF = "SP";
  // A file path chosen before the store choice.
  certificado.CaminhoCertificado = "/tmp/antigo.pfx";
  // The picker answers with this certificate's serial.
  EscolhaNoRepositorio escolha(cert.certificate.SerialHex());
  int perguntas = 0;
  // The callback counts questions; a valid certificate must not ask.
  ASSERT_TRUE(certificado.SelecionaCertificado(d, TState::TInsert, [&] { return ++perguntas, true; }));
  EXPECT_EQ(perguntas, 0);
  // In insert state the choice empties the ID.
  EXPECT_EQ(d.ID, "");
  // Name and CNPJ come from the subject "NAME:CNPJ", with the digits 11222333000181 formatted as
  // 11.222.333/0001-81.
  EXPECT_EQ(d.Razao, "EMPRESA NOVA LTDA");
  EXPECT_EQ(d.CNPJ, "11.222.333/0001-81");
  EXPECT_EQ(d.SerieCertificado, cert.certificate.SerialHex());
  // The expiry is kept as a bare date, 300 days ahead.
  EXPECT_EQ(d.DataVencimento, platform::DateOf(platform::Now() + 300));
  // A store choice for a new company discards the file chosen before.
  EXPECT_EQ(d.ArquivoCertificado, "");
  EXPECT_EQ(d.Senha, "");
  EXPECT_EQ(certificado.CaminhoCertificado, "");
  // Fields the certificate does not carry, such as UF, stay.
  EXPECT_EQ(d.UF, "SP");
}

TEST_F(CertificadoEmpresa, VencidoPerguntaEResposta) {
  // Expired three days ago, so each choice asks once and the answer decides.
  const auto cert = NoRepositorio("EMPRESA VENCIDA LTDA:11444777000161", -3);
  EscolhaNoRepositorio escolha(cert.certificate.SerialHex());
  for (bool usar : {false, true}) {
    TDadosEmpresa d;
    d.Razao = "DIGITADA";
    d.CNPJ = "11.444.777/0001-61";
    int perguntas = 0;
    ASSERT_TRUE(certificado.SelecionaCertificado(d, TState::TInsert, [&] { return ++perguntas, usar; }));
    EXPECT_EQ(perguntas, 1);
    // Answering no fills nothing; the fields a new choice empties stay empty.
    EXPECT_EQ(d.Razao, usar ? "EMPRESA VENCIDA LTDA" : "");
    EXPECT_EQ(d.SerieCertificado, usar ? cert.certificate.SerialHex() : "");
    EXPECT_EQ(d.CNPJ, usar ? "11.444.777/0001-61" : "");
  }
}

TEST_F(CertificadoEmpresa, NaEdicaoAceitaFilialERecusaOutraEmpresa) {
  // The branch's CNPJ shares the company's first eight digits; the other certificate's does not.
  const auto filial = NoRepositorio("EMPRESA DEMONSTRACAO FILIAL:11222333000262", 100);
  const auto outra = NoRepositorio("OUTRA EMPRESA LTDA:19131243000197", 100);
  TDadosEmpresa d;
  d.ID = "1";
  d.Razao = "EMPRESA DEMONSTRACAO LTDA";
  d.CNPJ = "11.222.333/0001-81";
  d.SerieCertificado = "ANTIGO";
  {
    EscolhaNoRepositorio escolha(filial.certificate.SerialHex());
    // An empty callback: a valid certificate never calls it.
    ASSERT_TRUE(certificado.SelecionaCertificado(d, TState::TAlterando, {}));
    EXPECT_EQ(d.ID, "1");
    EXPECT_EQ(d.Razao, "EMPRESA DEMONSTRACAO FILIAL");
    EXPECT_EQ(d.CNPJ, "11.222.333/0001-81");  // the company's CNPJ stays
    EXPECT_EQ(d.SerieCertificado, filial.certificate.SerialHex());
  }
  {
    EscolhaNoRepositorio escolha(outra.certificate.SerialHex());
    TDadosEmpresa antes = d;
    try {
      // Another company's certificate throws and leaves the record as it was.
      certificado.SelecionaCertificado(d, TState::TAlterando, {});
      ADD_FAILURE() << "aceitou o certificado de outra empresa";
    } catch (const EVORuException& e) {
      EXPECT_STREQ(e.what(), "Erro.\rO certificado não pertence a empresa selecionada!");
    }
    EXPECT_EQ(d.Razao, antes.Razao);
    EXPECT_EQ(d.SerieCertificado, antes.SerieCertificado);
  }
  {
    EscolhaNoRepositorio escolha("");  // the user cancels
    TDadosEmpresa antes = d;
    // An empty serial means a cancelled choice: false, and nothing changes.
    EXPECT_FALSE(certificado.SelecionaCertificado(d, TState::TAlterando, {}));
    EXPECT_EQ(d.SerieCertificado, antes.SerieCertificado);
  }
}

TEST_F(CertificadoEmpresa, ArquivoPfxComSenhaCertaErradaOuSemSenha) {
  const std::string pfx = ArquivoPfx("EMPRESA PFX LTDA:11222333000181", "s3gredo");
  TDadosEmpresa d;
  d.Razao = "EMPRESA DEMONSTRACAO LTDA";
  d.SerieCertificado = "SERIE";
  d.Senha = "anterior";

  // No password: the file stays chosen, the password field is emptied.
  EXPECT_THROW(
      {
        try {
          // With no password the file is still recorded, its bare name in the record and full path
          // in CaminhoCertificado, before the throw.
          certificado.SelecionaArquivo(d, pfx, std::nullopt);
        } catch (const EVORuException& e) {
          EXPECT_STREQ(e.what(), "Senha não informada!");
          throw;
        }
      },
      EVORuException);
  EXPECT_EQ(d.ArquivoCertificado, "empresa.pfx");
  EXPECT_EQ(d.Senha, "");
  EXPECT_EQ(certificado.CaminhoCertificado, pfx);

  // A wrong password: the DF-e core's message; the password field keeps its text.
  d.Senha = "anterior";
  try {
    // The DF-e core's message for a wrong password comes through; the password field and the
    // expiry stay as they were.
    certificado.SelecionaArquivo(d, pfx, std::string("errada"));
    ADD_FAILURE() << "abriu com a senha errada";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Senha informada está errada"), std::string::npos) << e.what();
  }
  EXPECT_EQ(d.Senha, "anterior");
  EXPECT_EQ(d.DataVencimento, 0);
  // Saving would store the file with a password that does not open it: refused.
  EXPECT_THROW(certificado.ConfereArquivoNovo(d), EVORuException);

  // The right password: expiry and password shown; name, CNPJ and serial untouched.
  certificado.SelecionaArquivo(d, pfx, std::string("s3gredo"));
  // With the right password the record takes it, and the expiry becomes the file's, as a bare date
  // 200 days ahead.
  EXPECT_EQ(d.Senha, "s3gredo");
  EXPECT_EQ(d.DataVencimento, platform::DateOf(platform::Now() + 200));
  EXPECT_EQ(d.Razao, "EMPRESA DEMONSTRACAO LTDA");
  EXPECT_EQ(d.SerieCertificado, "SERIE");
  // A file was chosen in this session, and its password now opens it.
  EXPECT_TRUE(certificado.ArquivoNovo(d));
  EXPECT_NO_THROW(certificado.ConfereArquivoNovo(d));

  // A damaged file.
  const auto ruim = home.path() / "ruim.pfx";
  // Any text that is not a PFX makes the choice throw.
  std::ofstream(ruim) << "isto não é um PFX";
  EXPECT_THROW(certificado.SelecionaArquivo(d, ruim.string(), std::string("x")), std::exception);
}

TEST_F(CertificadoEmpresa, ColunasGravadasEMostradas) {
  const std::string pfx =
      ArquivoPfx("EMPRESA PFX LTDA:11222333000181", "1234", "certificado_da_empresa_2026.pfx");
  TDadosEmpresa d;
  // The blanks around the serial are trimmed on write.
  d.SerieCertificado = "  ABC123  ";
  // This preset expiry is replaced by the file's when it is chosen.
  d.DataVencimento = platform::EncodeDateTime(2027, 1, 31, 15, 0, 0);
  certificado.SelecionaArquivo(d, pfx, std::string("1234"));

  platform::TMemTable t;
  // A table with just the columns GravaColunas writes; the name column holds 20 characters.
  t.FieldDefs().Add("EMP_CERTIFICADO", platform::TFieldType::ftString, 100);
  t.FieldDefs().Add("EMP_DATA_VENC_CERT", platform::TFieldType::ftDateTime);
  t.FieldDefs().Add("EMP_SENHA_CERTIFICADO", platform::TFieldType::ftString);
  t.FieldDefs().Add("EMP_ARQ_CERTIFICADO", platform::TFieldType::ftBlob);
  t.FieldDefs().Add("EMP_NOME_ARQUIVO", platform::TFieldType::ftString, 20);
  t.Open();
  // GravaColunas writes into the current record only, so the test opens and posts it around the
  // call.
  t.Append();
  certificado.GravaColunas(t, d);
  t.Post();
  EXPECT_EQ(t.FieldByName("EMP_CERTIFICADO").AsString(), "ABC123");
  EXPECT_EQ(t.FieldByName("EMP_DATA_VENC_CERT").AsDateTime(), platform::DateOf(platform::Now() + 200));
  // The password is stored encrypted with ChaveCriptografia.
  EXPECT_EQ(TCNUtils::Criptografia("D", t.FieldByName("EMP_SENHA_CERTIFICADO").AsString(), ChaveCriptografia), "1234");
  std::ifstream in(pfx, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The column holds the file as Base64 text.
  EXPECT_EQ(platform::DecodeBase64(t.FieldByName("EMP_ARQ_CERTIFICADO").AsBytes()), bytes);
  // The row keeps at most 20 characters of the file name.
  EXPECT_EQ(t.FieldByName("EMP_NOME_ARQUIVO").AsString(), "certificado_da_empre");

  TDadosEmpresa mostrado;
  // MostraColunas reads the serial, the decrypted password and the stored name back into the
  // record.
  TCertificadoEmpresa::MostraColunas(t, mostrado);
  EXPECT_EQ(mostrado.SerieCertificado, "ABC123");
  EXPECT_EQ(mostrado.Senha, "1234");
  EXPECT_EQ(mostrado.ArquivoCertificado, "certificado_da_empre");

  // Without a new file and with an empty password field nothing of them is written.
  TCertificadoEmpresa outro;
  // A fresh controller with no file chosen, and a record with no password or expiry.
  TDadosEmpresa semArquivo;
  semArquivo.SerieCertificado = "XYZ";
  semArquivo.ArquivoCertificado = "certificado_da_empre";
  t.Edit();
  outro.GravaColunas(t, semArquivo);
  t.Post();
  // The stored file and password keep their earlier values.
  EXPECT_EQ(platform::DecodeBase64(t.FieldByName("EMP_ARQ_CERTIFICADO").AsBytes()), bytes);
  EXPECT_EQ(TCNUtils::Criptografia("D", t.FieldByName("EMP_SENHA_CERTIFICADO").AsString(), ChaveCriptografia), "1234");
  // The expiry column is still written, and a record with no expiry leaves it null.
  EXPECT_TRUE(t.FieldByName("EMP_DATA_VENC_CERT").IsNull());
}

}  // namespace
