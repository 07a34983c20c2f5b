#pragma once
// HTTP/1.1 messages of the stand-in: the request as the server received it,
// the reply a handler gives, and the parsing of a request head within the
// server's limits.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace central {

struct HttpRequest {
  std::string method;
  std::string target;  // as sent, query included
  std::string path;    // the target's path, percent-decoded
  int minorVersion = 1;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of a header, the name compared without letter case; nullptr when absent.
  const std::string* Header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool close = false;  // ends the connection after this reply
  // A body made as it is sent: `body` is its first piece, and each call
  // appends the next one until it returns false. The reply then goes out
  // in chunks; a call that throws ends the connection without the last
  // chunk, so that the client sees the reply as broken, never as whole.
  std::function<bool(std::string& more)> stream;
  // Called (on a worker, between two calls of `stream`) when the client
  // stops reading for a while: the body's source lets go of what it holds
  // meanwhile (a read of the database), keeping the rest of the body for
  // the calls to come. May throw as `stream` does.
  std::function<void()> detach;
};

// A text reply ("ERRO: …" messages and the like).
HttpResponse TextResponse(int status, std::string text);

struct HttpLimits {
  std::size_t maxRequestLine = 128 * 1024;  // longer request lines get 414
  std::size_t maxHeaderBytes = 64 * 1024;   // header fields after the request line; more gets 431
  std::size_t maxBody = 64u * 1024 * 1024;  // larger bodies get 413
};

// Where the head of the request that starts at the beginning of `buffer`
// ends (the offset just past its blank line), searching from `from`
// onwards; npos while it is incomplete.
std::size_t FindHeadEnd(std::string_view buffer, std::size_t from);

// The outcome of reading a complete head.
struct HeadInfo {
  int errorStatus = 0;  // 0 when the head is acceptable
  std::string errorText;
  std::size_t contentLength = 0;
  bool keepAlive = true;
  bool expectContinue = false;
};

// Parses a complete head (request line, header fields, blank line) into
// `request` (without its body) and checks it against `limits`.
HeadInfo ParseRequestHead(std::string_view head, const HttpLimits& limits, HttpRequest& request);

// The refusal of a head that outgrows the limits: 414 for a request line,
// 431 for the header fields.
HttpResponse HeadTooLarge(bool requestLine, const HttpLimits& limits);

// The status line and header fields of a reply whose body has `bodySize` bytes.
std::string ResponseHead(const HttpResponse& response, std::size_t bodySize, bool keepAlive);
// The same for a body sent in chunks (HTTP/1.1), or, for an HTTP/1.0
// client, until the connection ends.
std::string StreamedResponseHead(const HttpResponse& response, bool chunked);
// A piece of a chunked body ("" gives the last chunk).
std::string Chunk(std::string_view piece);

// Percent-decoding of a path; false when a "%" is not followed by two hex digits.
bool PercentDecode(std::string_view in, std::string& out);

const char* ReasonPhrase(int status);

}  // namespace central
