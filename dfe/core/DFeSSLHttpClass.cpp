/*
 * Stores request headers in a list where each name, compared without regard to case, appears once,
 * and runs the base HTTP exchange. Enviar picks GET or POST, fills the request fields and calls
 * HTTPMethod, which stores the method and URL and then calls the virtual Execute. The base Execute
 * only resets the response state. Subclasses do the real transfer and fill DataResp,
 * HTTPResultCode and InternalErrorCode. Any failure becomes one message holding the internal code,
 * the HTTP status, the URL, LastErrorDesc and the response body.
 */
#include "dfe/core/DFeSSLHttpClass.h"

#include <cstdio>

#include "dfe/core/DFeSSL.h"
#include "dfe/core/Exceptions.h"
#include "platform/Text.h"

namespace dfe {
namespace {

// The name is the trimmed text before the first colon, so " Content-Type : text/xml" gives
// "Content-Type". A line with no colon is its own name.
std::string NameOf(const std::string& line) {
  auto p = line.find(':');
  return platform::Trim(p == std::string::npos ? line : line.substr(0, p));
}

}  // namespace

void THeaderList::AddLine(const std::string& line) {
  std::string name = NameOf(line);
  // Only the first line with a matching name is replaced, and it keeps its place in the list.
  for (auto& l : FLines)
    if (platform::SameText(NameOf(l), name)) {
      l = line;
      return;
    }
  FLines.push_back(line);
}

void THeaderList::AddHeader(const std::string& name, const std::string& value) {
  AddLine(name + ": " + value);
}

std::string THeaderList::Value(const std::string& name) const {
  for (const auto& l : FLines)
    if (platform::SameText(NameOf(l), name)) {
      auto p = l.find(':');
      // A matching line with no colon gives an empty value.
      return p == std::string::npos ? std::string() : platform::Trim(l.substr(p + 1));
    }
  return {};
}

std::string THeaderList::Text() const {
  std::string out;
  for (const auto& l : FLines) out += l + "\r\n";
  return out;
}

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) { Clear(); }

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NovaInstancia() const {
  return std::make_unique<TDFeSSLHttpClass>(FpDFeSSL);
}

void TDFeSSLHttpClass::PrepararRequisicao() {
  // Only response fields are reset; the request body and headers are kept for Execute to send.
  DataResp.clear();
  HTTPResultCode = 0;
  InternalErrorCode = 0;
}

std::string TDFeSSLHttpClass::LastErrorDesc() { return {}; }

void TDFeSSLHttpClass::Execute() { PrepararRequisicao(); }

void TDFeSSLHttpClass::Abortar() {}

void TDFeSSLHttpClass::Clear() {
  DataReq.clear();
  DataResp.clear();
  HeaderReq.Clear();
  HeaderResp.Clear();
  HTTPResultCode = 0;
  InternalErrorCode = 0;
  URL.clear();
  Method.clear();
  SoapAction.clear();
  MimeType.clear();
}

void TDFeSSLHttpClass::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
  Method = AMethod;
  URL = AURL;
  Execute();
}

bool TDFeSSLHttpClass::CodigoDeTimeOut(int32_t code) {
  // 12002: the request's time-out; 10060: the socket's.
  return code == 12002 || code == 10060;
}

std::string TDFeSSLHttpClass::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType,
                                     const std::string& AAuthorizationHeader,
                                     bool AValidateReturnCode) {
  DataReq.clear();
  std::string method = "GET";
  // An empty body means GET with no request body.
  if (!ConteudoXML.empty()) {
    method = "POST";
    DataReq = ConteudoXML;
  }
  // The request headers are cleared on every call, so only Authorization survives into the
  // exchange.
  HeaderReq.Clear();
  if (!AAuthorizationHeader.empty()) HeaderReq.AddHeader("Authorization", AAuthorizationHeader);
  SoapAction = ASoapAction;
  MimeType = AMimeType;
  bool ok = true;
  try {
    HTTPMethod(method, AURL);
    // When validation is on, only 200, 201 and 202 count as success; a 204 or 404 falls through to
    // the error message.
    if (AValidateReturnCode && HTTPResultCode != 200 && HTTPResultCode != 201 &&
        HTTPResultCode != 202)
      ok = false;
  } catch (const std::exception&) {
    // The exception is not rethrown; its text is lost and the message is built from the codes
    // instead.
    ok = false;
  }
  if (ok) return DataResp;
  char head[64];
  std::snprintf(head, sizeof head, "Erro Interno: %d\r\nErro HTTP: %d\r\nURL: ", InternalErrorCode,
                HTTPResultCode);
  std::string msg = head + AURL + "\r\n" + LastErrorDesc() + "\r\n" + DataResp;
  // Only InternalErrorCode decides the time-out case, so 12002 throws the time-out subclass
  // whatever the HTTP status.
  if (CodigoDeTimeOut(InternalErrorCode)) throw EVORuDFeExceptionTimeOut(msg);
  throw EVORuDFeException(msg);
}

}  // namespace dfe
