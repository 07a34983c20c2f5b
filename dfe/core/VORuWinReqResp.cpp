#include "dfe/core/VORuWinReqResp.h"

#include <cstdlib>

#include "dfe/core/AutoridadesDosServicos.h"
#include "platform/FalhaHttp.h"
#include "platform/Text.h"

namespace dfe {
namespace {

// libcurl's failures are reported with the error codes and texts of the
// HTTP stack the rest of the DF-e layer expects (platform/FalhaHttp.h).
//
// Step texts: a failure before the request was wholly sent (name resolution,
// connection and TLS handshake included) is "Falha Enviando a Requisição",
// while waiting for the answer "Falha ao Receber Resposta", while reading its
// body "Falha ao Ler Dados da Resposta"; a client certificate the TLS layer
// refuses is "Falha ajustando certificado na Conexão"; an abort is "Conexão
// foi abortada".

platform::TlsVersion Versao(TSSLType t) {
  switch (t) {
    case TSSLType::LT_TLSv1: return platform::TlsVersion::Tls1_0;
    case TSSLType::LT_TLSv1_1: return platform::TlsVersion::Tls1_1;
    case TSSLType::LT_TLSv1_2: return platform::TlsVersion::Tls1_2;
    case TSSLType::LT_TLSv1_3: return platform::TlsVersion::Tls1_3;
    default: return platform::TlsVersion::Default;
  }
}

// An answer larger than the exchange's limit (WinHTTP's code of a response
// past its size limits).
constexpr int32_t kCodigoRespostaGrandeDemais = 12184;

// "64 MB", "512 KB" or "100 bytes": the largest unit that gives a whole
// number.
std::string TamanhoLegivel(std::size_t bytes) {
  if (bytes > 0 && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes > 0 && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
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
  FComplemento.clear();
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
  FComplemento.clear();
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
  if (ArquivoCA.empty()) req.extraRootsPem = AutoridadesDosServicos();
  if (!ProxyHost.empty()) {
    req.proxy = ProxyHostAndPort();
    req.proxyUser = ProxyUser;
    req.proxyPassword = ProxyPass;
  }
  req.timeoutMs = TimeOut > 0 ? TimeOut : 0;
  req.maxResponseBytes = LimiteResposta;
  req.cancel = Interrupcao;
  req.maxRedirects = 10;
  req.onRedirect = [this](platform::HttpsRequest& proximo, int status) {
    AdjustForRedirection(proximo, status);
  };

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
  if (res.responseTooLarge) {
    // Nothing of it is kept: it is no answer the program reads.
    resposta.clear();
    FInternalErrorCode = kCodigoRespostaGrandeDemais;
    FComplemento = " (servidor " + FHost + ", limite de " + TamanhoLegivel(LimiteResposta) + ")";
    throw EVORuWinReqResp("Falha ao Ler Dados da Resposta. " + GetWinInetError(FInternalErrorCode) +
                          ComplementoDaFalha());
  }
  if (res.redirectRefused) {
    // The redirect's own body is no answer of the service.
    resposta.clear();
    falhar("Falha ao Receber Resposta.", 12156);
  }
  if (res.certificateRefused) {
    // Nothing went out: the server did not prove to be the one addressed.
    FInternalErrorCode = platform::CodigoCertificadoRecusado(res.certificateChainError);
    FComplemento = " (servidor " + FHost + ")";
    throw EVORuWinReqResp("Falha Enviando a Requisição. " + GetWinInetError(FInternalErrorCode) +
                          ComplementoDaFalha());
  }
  int32_t codigo = res.timedOut ? 12002 : platform::CodigoFalhaCurl(res.curlCode);
  if (res.curlCode == 58) falhar("Falha ajustando certificado na Conexão.", codigo);
  switch (res.stage) {
    case platform::HttpsStage::Setup: falhar("Falha abrindo Sessão HTTP.", codigo); break;
    case platform::HttpsStage::Receive: falhar("Falha ao Receber Resposta.", codigo); break;
    case platform::HttpsStage::Read: falhar("Falha ao Ler Dados da Resposta.", codigo); break;
    default: falhar("Falha Enviando a Requisição.", codigo); break;
  }
}

void TVORuWinReqResp::AdjustForRedirection(platform::HttpsRequest& proximo, int status) {
  SetURL(proximo.url);
  Data.clear();
  HeaderReq.Clear();
  HeaderResp.Clear();
  MimeType = "text/html";
  if (status == 303 || ((status == 301 || status == 302) && FMethod == "POST")) SetMethod("GET");
  proximo.method = FMethod;
  proximo.body.clear();
  proximo.headers = MontarCabecalho().Lines();
  // The certificate goes to the new address when it is https.
  proximo.clientCertificate = UseCertificate() ? CertContext : nullptr;
}

void TVORuWinReqResp::Abortar() { FClient.Abort(); }

std::string TVORuWinReqResp::ComplementoDaFalha() const { return FComplemento; }

std::string TVORuWinReqResp::GetWinInetError(int32_t ErrorCode) {
  std::string texto = platform::TextoCodigoFalha(ErrorCode);
  if (ErrorCode != 0) texto = std::to_string(ErrorCode) + " - " + texto;
  if (!texto.empty()) texto = "Erro: " + texto;
  return texto;
}

}  // namespace dfe
