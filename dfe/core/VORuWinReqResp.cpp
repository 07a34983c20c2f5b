#include "dfe/core/VORuWinReqResp.h"

#include <cstdlib>

#include "platform/Text.h"

namespace dfe {
namespace {

// libcurl's failures, reported with the error codes and texts of the HTTP
// stack the rest of the DF-e layer expects:
//
// | libcurl result                                   | code  | text                                    |
// |--------------------------------------------------|-------|-----------------------------------------|
// | CURLE_OPERATION_TIMEDOUT (28), pause > TimeOut   | 12002 | TimeOut de Requisição                   |
// | CURLE_COULDNT_RESOLVE_PROXY (5), _HOST (6)       | 12007 | O nome do servidor não pode ser ...     |
// | CURLE_COULDNT_CONNECT (7)                        | 12029 | Conexão com o Servidor falhou           |
// | CURLE_SEND_ERROR (55), CURLE_GOT_NOTHING (52)    | 12030 | A conexão ... redefinida ou encerrada...|
// | CURLE_RECV_ERROR (56)                            | 12031 | A conexão com o servidor foi redefinida |
// | CURLE_PEER_FAILED_VERIFICATION (60)              | 12045 | Certificado raiz não é confiável ...    |
// | CURLE_SSL_INVALIDCERTSTATUS (91)                 | 12057 | Revogação do Certificado não pode ...   |
// | CURLE_SSL_CONNECT_ERROR (35), CACERT_BADFILE (77)| 12157 | Erro relacionado ao Canal Seguro        |
// | CURLE_SSL_PINNEDPUBKEYNOTMATCH (90)              | 12175 | Um ou mais erros ... certificado ...    |
// | CURLE_SSL_CERTPROBLEM (58)                       | 12185 | O contexto para o certificado de ...    |
// | CURLE_SSL_ENGINE_* (53, 54, 66)                  | 12186 | Falha ao obter a Chave Privada ...      |
// | CURLE_UNSUPPORTED_PROTOCOL (1)                   | 12006 | O protocolo do endereço não é suportado |
// | CURLE_URL_MALFORMAT (3)                          | 12005 | O endereço é inválido                   |
// | CURLE_WEIRD_SERVER_REPLY (8)                     | 12152 | O servidor enviou uma resposta inválida |
// | aborted by Abortar (another thread)              | 12017 | A operação foi cancelada                |
// | any other                                        | 12004 | Erro interno na comunicação             |
//
// Step texts: a failure before the request was wholly sent (name resolution,
// connection and TLS handshake included) is "Falha Enviando a Requisição",
// while waiting for the answer "Falha ao Receber Resposta", while reading its
// body "Falha ao Ler Dados da Resposta"; a client certificate the TLS layer
// refuses is "Falha ajustando certificado na Conexão"; an abort is "Conexão
// foi abortada".
struct CurlParaCodigo {
  int curl;
  int32_t codigo;
};
constexpr CurlParaCodigo kCurlParaCodigo[] = {
    {28, 12002}, {5, 12007},  {6, 12007},  {7, 12029},  {55, 12030}, {52, 12030},
    {56, 12031}, {60, 12045}, {91, 12057}, {35, 12157}, {77, 12157}, {90, 12175},
    {58, 12185}, {53, 12186}, {54, 12186}, {66, 12186}, {1, 12006},  {3, 12005},
    {8, 12152},  {42, 12017},
};

int32_t CodigoDoCurl(int curl) {
  for (const auto& m : kCurlParaCodigo)
    if (m.curl == curl) return m.codigo;
  return 12004;
}

struct TextoDoCodigo {
  int32_t codigo;
  const char* texto;
};
// Texts of the codes this transport produces beyond the fixed list below,
// in place of the operating system's message table.
constexpr TextoDoCodigo kTextosDoSistema[] = {
    {12004, "Erro interno na comunicação"},
    {12005, "O endereço é inválido"},
    {12006, "O protocolo do endereço não é suportado"},
    {12017, "A operação foi cancelada"},
    {12152, "O servidor enviou uma resposta inválida"},
};
constexpr TextoDoCodigo kTextosFixos[] = {
    {12002, "TimeOut de Requisição"},
    {12007, "O nome do servidor não pode ser resolvido"},
    {12029, "Conexão com o Servidor falhou"},
    {12030,
     "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi "
     "encontrado"},
    {12031, "A conexão com o servidor foi redefinida"},
    {12045, "Certificado raiz não é confiável pelo provedor de confiança"},
    {12057,
     "Revogação do Certificado não pode ser verificada porque o servidor de revogação está offline"},
    {12157, "Erro relacionado ao Canal Seguro"},
    {12175,
     "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo "
     "servidor"},
    {12185,
     "O contexto para o certificado de cliente SSL não tem uma chave privada associada a ele. O "
     "certificado de cliente pode ter sido importado para o computador sem a chave privada"},
    {12186, "Falha ao obter a Chave Privada do Certificado para comunicação segura"},
};

platform::TlsVersion Versao(TSSLType t) {
  switch (t) {
    case TSSLType::LT_TLSv1: return platform::TlsVersion::Tls1_0;
    case TSSLType::LT_TLSv1_1: return platform::TlsVersion::Tls1_1;
    case TSSLType::LT_TLSv1_2: return platform::TlsVersion::Tls1_2;
    case TSSLType::LT_TLSv1_3: return platform::TlsVersion::Tls1_3;
    default: return platform::TlsVersion::Default;
  }
}

}  // namespace

TVORuWinReqResp::TVORuWinReqResp() { Clear(); }

TVORuWinReqResp::~TVORuWinReqResp() { Abortar(); }

void TVORuWinReqResp::SetURL(const std::string& value) {
  if (value == FURL) return;
  FProt.clear();
  FHost.clear();
  FPort.clear();
  FURL = value;
  std::string rest = value;
  auto sep = rest.find("://");
  if (sep != std::string::npos) {
    FProt = rest.substr(0, sep);
    rest = rest.substr(sep + 3);
  } else {
    FProt = "http";
  }
  auto slash = rest.find_first_of("/?");
  std::string autoridade = rest.substr(0, slash);
  FURI = slash == std::string::npos ? "/" : rest.substr(slash);
  if (FURI.empty() || FURI[0] != '/') FURI = "/" + FURI;
  auto at = autoridade.rfind('@');
  if (at != std::string::npos) autoridade = autoridade.substr(at + 1);
  if (!autoridade.empty() && autoridade[0] == '[') {
    auto close = autoridade.find(']');
    FHost = autoridade.substr(0, close == std::string::npos ? std::string::npos : close + 1);
    if (close != std::string::npos && close + 1 < autoridade.size() && autoridade[close + 1] == ':')
      FPort = autoridade.substr(close + 2);
  } else {
    auto colon = autoridade.find(':');
    FHost = autoridade.substr(0, colon);
    if (colon != std::string::npos) FPort = autoridade.substr(colon + 1);
  }
  if (FHost.empty()) FHost = "localhost";
  if (FPort.empty()) {
    std::string p = platform::LowerCase(FProt);
    FPort = p == "https" ? "443" : (p == "ftp" ? "21" : "80");
  }
}

uint16_t TVORuWinReqResp::PortNumber() const {
  long n = std::strtol(FPort.c_str(), nullptr, 10);
  if (n <= 0 || n > 65535) return UseSSL() ? 443 : 80;
  return static_cast<uint16_t>(n);
}

void TVORuWinReqResp::SetMethod(const std::string& value) { FMethod = platform::UpperCase(value); }

std::string TVORuWinReqResp::ProxyHostAndPort() const {
  std::string out = ProxyHost;
  if (std::strtol(ProxyPort.c_str(), nullptr, 10) != 0) out += ":" + ProxyPort;
  return out;
}

bool TVORuWinReqResp::UseSSL() const { return platform::UpperCase(FProt) == "HTTPS"; }

bool TVORuWinReqResp::UseCertificate() const { return UseSSL() && CertContext != nullptr; }

void TVORuWinReqResp::Clear() {
  FMethod = "GET";
  MimeType = "text/html";
  Charsets = "utf-8";
  SOAPAction.clear();
  Data.clear();
  EncodeDataToUTF8 = false;
  HeaderReq.Clear();
  HeaderResp.Clear();
  CertContext.reset();
  TimeOut = 10000;
  SSLType = TSSLType::LT_all;
  SeguirTLSDoSistema = false;
  FHttpResultCode = 0;
  FInternalErrorCode = 0;
  FDetalhe.clear();
}

THeaderList TVORuWinReqResp::MontarCabecalho() const {
  THeaderList h = HeaderReq;
  std::string host = "Host: " + FHost;
  bool padrao = (UseSSL() && PortNumber() == 443) ||
                (platform::UpperCase(FProt) == "HTTP" && PortNumber() == 80);
  if (!padrao) host += ":" + FPort;
  h.Insert(0, host);
  if (!MimeType.empty())
    h.AddHeader("Content-Type", MimeType + (Charsets.empty() ? "" : "; charset=" + Charsets));
  if (!Charsets.empty()) h.AddHeader("Accept-Charset", Charsets);
  if (!SOAPAction.empty())
    h.AddHeader("SOAPAction", "\"" + platform::ReplaceAll(SOAPAction, "\"", "\"\"") + "\"");
  return h;
}

void TVORuWinReqResp::Execute(const std::string& DataToPost, std::string& resposta) {
  Data = DataToPost;
  SetMethod("POST");
  Execute(resposta);
}

void TVORuWinReqResp::Execute(std::string& resposta) {
  HeaderResp.Clear();
  resposta.clear();
  FDetalhe.clear();
  auto falhar = [&](const char* passo, int32_t codigo) {
    FInternalErrorCode = codigo;
    throw EVORuWinReqResp(std::string(passo) + " " + GetWinInetError(codigo));
  };

  platform::HttpsRequest req;
  req.url = FURL;
  req.method = FMethod;
  req.body = Data;
  req.userAgent = "WinHTTP VORu/1.0";
  const THeaderList cabecalho = MontarCabecalho();
  req.headers = cabecalho.Lines();
  if (UseSSL() && !SeguirTLSDoSistema) {
    switch (SSLType) {
      case TSSLType::LT_SSLv2:
      case TSSLType::LT_SSLv3:
        // Not offered by the TLS library at all.
        falhar("Falha ajustando SSL.", 12157);
        break;
      case TSSLType::LT_all:
      case TSSLType::LT_SSHv2:
        req.tlsMin = platform::TlsVersion::Tls1_0;
        req.tlsMax = platform::TlsVersion::Tls1_2;
        break;
      default:
        req.tlsMin = req.tlsMax = Versao(SSLType);
        break;
    }
  }
  if (UseCertificate()) req.clientCertificate = CertContext;
  req.caBundle = ArquivoCA;
  if (!ProxyHost.empty()) {
    req.proxy = ProxyHostAndPort();
    req.proxyUser = ProxyUser;
    req.proxyPassword = ProxyPass;
  }
  req.timeoutMs = TimeOut > 0 ? TimeOut : 0;
  req.maxRedirects = 10;

  platform::HttpsResult res = FClient.Execute(std::move(req));
  HeaderReq.Clear();
  FHttpResultCode = res.status;
  if (res.ok) {
    FInternalErrorCode = 0;
    for (const auto& line : res.headerLines) HeaderResp.AddLine(line);
    resposta = std::move(res.body);
    return;
  }
  FDetalhe = res.errorText;
  resposta = std::move(res.body);
  if (res.aborted) {
    FInternalErrorCode = 12017;
    throw EVORuWinReqResp("Conexão foi abortada");
  }
  int32_t codigo = res.timedOut ? 12002 : CodigoDoCurl(res.curlCode);
  if (res.curlCode == 58) falhar("Falha ajustando certificado na Conexão.", codigo);
  switch (res.stage) {
    case platform::HttpsStage::Setup: falhar("Falha abrindo Sessão HTTP.", codigo); break;
    case platform::HttpsStage::Receive: falhar("Falha ao Receber Resposta.", codigo); break;
    case platform::HttpsStage::Read: falhar("Falha ao Ler Dados da Resposta.", codigo); break;
    default: falhar("Falha Enviando a Requisição.", codigo); break;
  }
}

void TVORuWinReqResp::Abortar() { FClient.Abort(); }

std::string TVORuWinReqResp::GetWinInetError(int32_t ErrorCode) {
  std::string texto;
  for (const auto& t : kTextosDoSistema)
    if (t.codigo == ErrorCode) texto = t.texto;
  if (texto.empty())
    for (const auto& t : kTextosFixos)
      if (t.codigo == ErrorCode) texto = t.texto;
  if (ErrorCode != 0) texto = std::to_string(ErrorCode) + " - " + texto;
  if (!texto.empty()) texto = "Erro: " + texto;
  return texto;
}

}  // namespace dfe
