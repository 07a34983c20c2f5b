/*
 * Parses and checks incoming HTTP/1.x request heads, and builds the bytes of replies. FindHeadEnd
 * finds the blank line in the received bytes, and ParseRequestHead then splits that head into the
 * request line and header fields, filling HttpRequest. A refusal comes back as a HeadInfo carrying
 * a status and message rather than as an exception. ResponseHead, StreamedResponseHead and Chunk
 * produce what is written to the socket, and the first two share one head builder.
 */
#include "central/HttpMessage.h"

#include <cctype>

namespace central {
namespace {

// Each byte is cast to unsigned char before tolower, since passing tolower a negative char value
// is undefined.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A name character is a letter, a digit or one of the listed symbols; method names and header
// names must consist only of these.
bool IsTokenChar(char c) {
  static const std::string_view extra = "!#$%&'*+-.^_`|~";
  return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
}

// A trailing '\r' is stripped along with spaces and tabs, so a value never keeps the CR of its
// line.
std::string_view TrimOws(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Does the comma-separated list `value` hold `token` (without letter case)?
bool HasToken(std::string_view value, std::string_view token) {
  // Each comma-separated element is trimmed before comparing; for example "keep-alive, Close"
  // matches "close" at its second element.
  while (!value.empty()) {
    auto comma = value.find(',');
    if (EqualNoCase(TrimOws(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// Returns -1 for a character that is not a hex digit, and callers treat any negative result as a
// decoding failure.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "64 MB", "128 KB" or "300 bytes".
std::string SizeText(std::size_t bytes) {
  // A unit is used only for exact multiples: 67108864 gives "64 MB" and 65536 gives "64 KB", but
  // 1536 gives "1536 bytes".
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
  return std::to_string(bytes) + " bytes";
}

// Every refusal sets keepAlive to false, so the connection ends after the error reply.
HeadInfo Refused(int status, std::string text) {
  HeadInfo h;
  h.errorStatus = status;
  h.errorText = std::move(text);
  h.keepAlive = false;
  return h;
}

}  // namespace

const std::string* HttpRequest::Header(std::string_view name) const {
  for (const auto& h : headers)
    if (EqualNoCase(h.first, name)) return &h.second;
  return nullptr;
}

HttpResponse TextResponse(int status, std::string text) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(text);
  return r;
}

// Returns the offset just past the terminator; for "GET / HTTP/1.1\r\n\r\n", the '\n' at 15 is
// followed by "\r\n", giving 18.
std::size_t FindHeadEnd(std::string_view buffer, std::size_t from) {
  // The head ends with an empty line: "\n\r\n" or "\n\n".
  for (std::size_t i = from; i < buffer.size(); ++i) {
    if (buffer[i] != '\n') continue;
    if (i + 1 < buffer.size() && buffer[i + 1] == '\n') return i + 2;
    if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n') return i + 3;
  }
  return std::string_view::npos;
}

HeadInfo ParseRequestHead(std::string_view head, const HttpLimits& limits, HttpRequest& request) {
  // The request is reset first, so a refused head leaves no fields from an earlier request on the
  // same connection.
  request = HttpRequest();
  auto eol = head.find('\n');
  if (eol == std::string_view::npos) return Refused(400, "ERRO: pedido HTTP malformado");
  std::string_view line = head.substr(0, eol);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The second operand counts the bytes after the request line; the +2 leaves room for the final
  // blank line's CRLF, so fields exactly at maxHeaderBytes still pass.
  if (line.size() > limits.maxRequestLine || head.size() - eol - 1 > limits.maxHeaderBytes + 2) {
    auto r = HeadTooLarge(line.size() > limits.maxRequestLine, limits);
    return Refused(r.status, r.body);
  }

  // Request line: METHOD SP target SP HTTP/1.x
  auto sp1 = line.find(' ');
  // If there is no first space, sp2 stays npos. A third space is rejected, so neither the method
  // nor the target can contain spaces.
  auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
    return Refused(400, "ERRO: linha de pedido HTTP malformada");
  std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                   version = line.substr(sp2 + 1);
  if (method.empty() || target.empty() || target[0] != '/')
    return Refused(400, "ERRO: linha de pedido HTTP malformada");
  for (char c : method)
    if (!IsTokenChar(c)) return Refused(400, "ERRO: método HTTP malformado");
  if (version == "HTTP/1.1")
    request.minorVersion = 1;
  else if (version == "HTTP/1.0")
    request.minorVersion = 0;
  else
    return Refused(505, "ERRO: versão do protocolo HTTP não suportada");
  // Space, control bytes and DEL are rejected in the target, while bytes of 0x80 and above pass
  // through.
  for (char c : target)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return Refused(400, "ERRO: endereço do pedido malformado");
  request.method = std::string(method);
  request.target = std::string(target);
  // Only the part before '?' is decoded into path; the query stays as sent, inside target.
  if (!PercentDecode(target.substr(0, target.find('?')), request.path))
    return Refused(400, "ERRO: endereço do pedido com codificação % inválida");

  HeadInfo info;
  // HTTP/1.1 keeps the connection open by default and HTTP/1.0 does not, unless a Connection field
  // changes it.
  info.keepAlive = request.minorVersion == 1;
  bool haveLength = false;
  std::size_t pos = eol + 1;
  while (pos < head.size()) {
    auto end = head.find('\n', pos);
    if (end == std::string_view::npos) end = head.size();
    std::string_view field = head.substr(pos, end - pos);
    pos = end + 1;
    if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
    // An empty field is the blank line that ends the head.
    if (field.empty()) break;
    auto colon = field.find(':');
    if (colon == 0 || colon == std::string_view::npos) return Refused(400, "ERRO: cabeçalho HTTP malformado");
    std::string_view name = field.substr(0, colon);
    for (char c : name)
      if (!IsTokenChar(c)) return Refused(400, "ERRO: cabeçalho HTTP malformado");
    std::string_view value = TrimOws(field.substr(colon + 1));
    request.headers.emplace_back(std::string(name), std::string(value));

    if (EqualNoCase(name, "Content-Length")) {
      // The limit of 18 digits keeps n below 10^18, so n * 10 cannot overflow a 64-bit size_t.
      if (value.empty() || value.size() > 18) return Refused(400, "ERRO: Content-Length inválido");
      std::size_t n = 0;
      for (char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return Refused(400, "ERRO: Content-Length inválido");
        n = n * 10 + static_cast<std::size_t>(c - '0');
      }
      // Repeating Content-Length with the same value is accepted; only conflicting values are
      // refused.
      if (haveLength && n != info.contentLength) return Refused(400, "ERRO: Content-Length repetido com valores diferentes");
      haveLength = true;
      info.contentLength = n;
    } else if (EqualNoCase(name, "Transfer-Encoding")) {
      // Any Transfer-Encoding is refused whatever its value, so every body length comes from
      // Content-Length.
      return Refused(411, "ERRO: envie o corpo do pedido com Content-Length (Transfer-Encoding não é aceito)");
    } else if (EqualNoCase(name, "Connection")) {
      // When a value lists both tokens, "close" takes precedence over "keep-alive".
      if (HasToken(value, "close")) info.keepAlive = false;
      else if (HasToken(value, "keep-alive")) info.keepAlive = true;
    } else if (EqualNoCase(name, "Expect")) {
      if (!EqualNoCase(value, "100-continue")) return Refused(417, "ERRO: expectativa HTTP não suportada");
      info.expectContinue = true;
    }
  }
  // The body limit is checked after all fields have been read, against the final Content-Length.
  if (info.contentLength > limits.maxBody) {
    return Refused(413, "ERRO: o corpo do pedido (" + std::to_string(info.contentLength) +
                            " bytes) excede o limite de " + SizeText(limits.maxBody) +
                            " do servidor");
  }
  return info;
}

HttpResponse HeadTooLarge(bool requestLine, const HttpLimits& limits) {
  if (requestLine)
    return TextResponse(414, "ERRO: o endereço do pedido excede o limite de " + SizeText(limits.maxRequestLine));
  return TextResponse(431, "ERRO: os cabeçalhos do pedido excedem o limite de " + SizeText(limits.maxHeaderBytes));
}

namespace {

std::string Head(const HttpResponse& response, const std::string& length, bool keepAlive) {
  std::string h;
  h.reserve(160);
  h += "HTTP/1.1 ";
  h += std::to_string(response.status);
  h += ' ';
  h += ReasonPhrase(response.status);
  h += "\r\nContent-Type: ";
  h += response.contentType;
  // An empty length string leaves the head without any length field; StreamedResponseHead relies
  // on this for unchunked bodies.
  if (!length.empty()) {
    h += "\r\n";
    h += length;
  }
  for (const auto& [name, value] : response.headers) {
    h += "\r\n";
    h += name;
    h += ": ";
    h += value;
  }
  // The Connection: close field is written only when the connection will end, since HTTP/1.1 keeps
  // connections open by default.
  if (!keepAlive) h += "\r\nConnection: close";
  h += "\r\n\r\n";
  return h;
}

}  // namespace

std::string ResponseHead(const HttpResponse& response, std::size_t bodySize, bool keepAlive) {
  return Head(response, "Content-Length: " + std::to_string(bodySize), keepAlive);
}

std::string StreamedResponseHead(const HttpResponse& response, bool chunked) {
  // Without chunks, the body's end is marked only by closing the connection, so keepAlive is
  // forced to false.
  return chunked ? Head(response, "Transfer-Encoding: chunked", !response.close) : Head(response, "", false);
}

std::string Chunk(std::string_view piece) {
  static const char* hex = "0123456789abcdef";
  std::string size;
  // Hex digits are prepended, so the most significant digit comes first; 300 bytes gives "12c".
  // The loop runs once for size 0, so Chunk("") yields "0\r\n\r\n".
  for (std::size_t n = piece.size(); n > 0 || size.empty(); n >>= 4) size.insert(size.begin(), hex[n & 15]);
  std::string out;
  out.reserve(size.size() + piece.size() + 4);
  out += size;
  out += "\r\n";
  out += piece;
  out += "\r\n";
  return out;
}

bool PercentDecode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Two characters must follow the '%': for "a%2" (size 3, i = 1), 3 >= 3 makes the call return
    // false.
    if (i + 2 >= in.size()) return false;
    int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // "%2F" decodes to '/', so the decoded path may hold slashes that were escaped in the target.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // Any status code not listed gets the generic phrase "Status".
    default: return "Status";
  }
}

}  // namespace central
