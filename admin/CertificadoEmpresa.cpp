/*
 * Chooses and stores a company's digital certificate through the SSL object of an NF-e component
 * that TCertificadoEmpresa owns and creates with UF "SP", applying ConfiguraComponente before each
 * use of it. The data page is filled either from the certificate store by SelecionaCertificado or
 * from a PFX file by SelecionaArquivo, which keeps the full path in CaminhoCertificado. Before
 * saving, ConfereArquivoNovo checks that the file opens with the shown password. GravaColunas then
 * writes the EMPRESA columns, and MostraColunas reads them back, decrypting the stored password.
 */
#include "admin/CertificadoEmpresa.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/ValidadeCertificado.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/nfe/VORuNFe.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "server/CNUtils.h"

namespace admin {
namespace {

// Removes '.', '/' and '-': "12.345.678/0001-90" becomes "12345678000190", whose first 8 digits
// are the CNPJ root that SelecionaCertificado compares.
std::string SemMascara(const std::string& cnpj) { return TCNUtils::RemoveCaracter(cnpj, "./-"); }

// At most `n` characters (not bytes) of a UTF-8 text.
std::string Primeiros(const std::string& texto, std::size_t n) {
  // Counting code points keeps a multibyte character whole: with n equal to 3, "Ação" gives "Açã".
  const std::u32string cp = platform::Utf8ToCodePoints(texto);
  if (cp.size() <= n) return texto;
  std::string out;
  for (std::size_t i = 0; i < n; ++i) platform::AppendUtf8(out, cp[i]);
  return out;
}

// Reads the whole file as bytes; a file that cannot be opened, or a read error, raises with the
// path.
std::string LeArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw EVORuException("Não foi possível abrir o arquivo do certificado digital: " + caminho);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw EVORuException("Não foi possível ler o arquivo do certificado digital: " + caminho);
  return ss.str();
}

}  // namespace

TCertificadoEmpresa::TCertificadoEmpresa() : VORuNFe1(std::make_unique<dfe::nfe::TVORuNFe>()) {
  VORuNFe1->Configuracoes().WebServices().SetUF("SP");
}

TCertificadoEmpresa::~TCertificadoEmpresa() = default;

dfe::TDFeSSL& TCertificadoEmpresa::SSL() { return VORuNFe1->SSL(); }

void TCertificadoEmpresa::ConfiguraComponente() {
  SSL().SSLType = dfe::TSSLType::LT_TLSv1_2;
  auto& geral = VORuNFe1->Configuracoes().Geral();
  geral.SetSSLCryptLib(dfe::TSSLCryptLib::cryWinCrypt);
  geral.SetSSLHttpLib(dfe::TSSLHttpLib::httpWinHttp);
  geral.SetSSLLib(dfe::TSSLLib::libWinCrypt);
  geral.SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
}

void TCertificadoEmpresa::LimpaCampos(TDadosEmpresa& d) {
  d.ID.clear();
  d.Razao.clear();
  d.CNPJ.clear();
  d.SerieCertificado.clear();
  d.ArquivoCertificado.clear();
  d.Senha.clear();
  CaminhoCertificado.clear();
}

bool TCertificadoEmpresa::SelecionaCertificado(TDadosEmpresa& d, TState estado,
                                               const std::function<bool()>& confirmaVencido,
                                               platform::TDateTime agora) {
  ConfiguraComponente();
  // An empty selection means the picker was cancelled; nothing has been changed yet.
  if (SSL().SelecionarCertificado().empty()) return false;
  const dfe::TDadosCertificado& dc = SSL().DadosCertificado();

  bool usar = true;
  // Without a callback, an expired certificate is not used.
  if (CertificadoVencido(dc.DataVenc, agora)) usar = confirmaVencido && confirmaVencido();

  // The CNPJ root is checked even when an expired certificate was declined, and a mismatch raises
  // before any field changes. While creating, the fields are emptied even if the certificate's
  // data then go unused.
  if (estado == TState::TAlterando) {
    if (SemMascara(d.CNPJ).substr(0, 8) != dc.CNPJ.substr(0, 8))
      throw EVORuException("Erro.\rO certificado não pertence a empresa selecionada!");
  } else {
    LimpaCampos(d);
  }
  if (!usar) return true;
  d.Razao = dc.RazaoSocial;
  d.SerieCertificado = dc.NumeroSerie;
  // An edited company keeps its own masked CNPJ; after LimpaCampos a new company always takes the
  // certificate's.
  if (d.CNPJ.empty()) d.CNPJ = TCNUtils::MascaraCNPJ(dc.CNPJ, true);
  d.DataVencimento = platform::DateOf(dc.DataVenc);
  return true;
}

void TCertificadoEmpresa::SelecionaArquivo(TDadosEmpresa& d, const std::string& caminho,
                                           const std::optional<std::string>& senha) {
  // The name and path are recorded before the password check, so they stay set even when that
  // check raises.
  d.ArquivoCertificado = std::filesystem::path(caminho).filename().string();
  CaminhoCertificado = caminho;
  if (!senha || senha->empty()) {
    d.Senha.clear();
    throw EVORuException("Senha não informada!");
  }
  ConfiguraComponente();
  SSL().DescarregarCertificado();
  SSL().SetArquivoPFX(caminho);
  SSL().SetSenha(*senha);
  SSL().CarregarCertificadoSeNecessario();
  // When the certificate is not read, the expiry and password keep their earlier values.
  if (SSL().CertificadoLido()) {
    d.DataVencimento = platform::DateOf(SSL().DadosCertificado().DataVenc);
    d.Senha = *senha;
  }
}

bool TCertificadoEmpresa::ArquivoNovo(const TDadosEmpresa& d) const {
  std::error_code ec;
  // The error_code overload returns false instead of raising when the path cannot be inspected.
  return !CaminhoCertificado.empty() && !platform::Trim(d.ArquivoCertificado).empty() &&
         std::filesystem::is_regular_file(CaminhoCertificado, ec);
}

void TCertificadoEmpresa::ConfereArquivoNovo(const TDadosEmpresa& d) {
  if (!ArquivoNovo(d)) return;
  ConfiguraComponente();
  SSL().DescarregarCertificado();
  SSL().SetArquivoPFX(CaminhoCertificado);
  SSL().SetSenha(d.Senha);
  try {
    SSL().CarregarCertificado();
  } catch (const std::exception&) {
    // Any load failure becomes this one message, and the original reason is dropped.
    throw EVORuException(
        "Erro. O arquivo do certificado digital não abre com a senha informada.\rSelecione o arquivo "
        "novamente e informe a senha correta.");
  }
}

void TCertificadoEmpresa::GravaColunas(platform::TMemTable& empresa, const TDadosEmpresa& d) {
  empresa.FieldByName("EMP_CERTIFICADO").SetAsString(platform::Trim(d.SerieCertificado));
  auto& venc = empresa.FieldByName("EMP_DATA_VENC_CERT");
  // A zero expiry clears the column; otherwise only the date part is stored.
  if (d.DataVencimento == 0)
    venc.Clear();
  else
    venc.SetAsDateTime(platform::DateOf(d.DataVencimento));
  if (!platform::Trim(d.Senha).empty())
    empresa.FieldByName("EMP_SENHA_CERTIFICADO")
        .SetAsString(TCNUtils::Criptografia("E", d.Senha, ChaveCriptografia));
  if (ArquivoNovo(d)) {
    SSL().SetArquivoPFX(CaminhoCertificado);
    // The column keeps the file as Base64 text; the facade encodes it once
    // more on its way to the server.
    empresa.FieldByName("EMP_ARQ_CERTIFICADO").SetAsBytes(platform::EncodeBase64(LeArquivo(CaminhoCertificado)));
    // Trimmed and then cut by Primeiros to 20 characters, not bytes.
    empresa.FieldByName("EMP_NOME_ARQUIVO")
        .SetAsString(Primeiros(platform::Trim(d.ArquivoCertificado), TamanhoNomeArquivoCertificado));
  }
}

void TCertificadoEmpresa::MostraColunas(platform::TMemTable& linha, TDadosEmpresa& d) {
  d.SerieCertificado = linha.FieldByName("EMP_CERTIFICADO").AsString();
  d.ArquivoCertificado = linha.FieldByName("EMP_NOME_ARQUIVO").AsString();
  d.Senha.clear();
  const std::string senha = linha.FieldByName("EMP_SENHA_CERTIFICADO").AsString();
  if (!senha.empty()) {
    try {
      d.Senha = TCNUtils::Criptografia("D", senha, ChaveCriptografia);
    } catch (const std::exception&) {
      // A value that is not a scrambled text shows as no password.
    }
  }
  const auto& venc = linha.FieldByName("EMP_DATA_VENC_CERT");
  // A null expiry shows as 0.
  d.DataVencimento = venc.IsNull() ? 0 : platform::DateOf(venc.AsDateTime());
}

}  // namespace admin
