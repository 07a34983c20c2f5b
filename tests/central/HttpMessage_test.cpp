/*
 * Checks that a request head is either accepted, with its keep-alive choice and body length, or
 * refused with an HTTP status and an error text. Each case is first delimited with FindHeadEnd,
 * then parsed with ParseRequestHead under small limits. A final request checks the decoded path,
 * the raw target and the header lookup.
 */
#include "central/HttpMessage.h"

#include <gtest/gtest.h>

namespace {

using central::HttpLimits;
using central::HttpRequest;

TEST(HttpMessage, HeadsAreReadOrRefusedWithTheirStatus) {
  HttpLimits limits;
  // Counted without the line end: "GET /" (5) plus 86 'a' plus " HTTP/1.1" (9) is exactly 100 and
  // is accepted, while 87 'a' make 101 and give 414.
  limits.maxRequestLine = 100;
  limits.maxHeaderBytes = 200;
  limits.maxBody = 1000;
  struct Case {
    const char* what;
    std::string head;
    int status;  // 0: accepted
    bool keepAlive;
    size_t length;
  } cases[] = {
      {"plain GET", "GET /a%20b?x=1 HTTP/1.1\r\nHost: h\r\n\r\n", 0, true, 0},
      {"bare line ends", "GET / HTTP/1.1\nHost: h\n\n", 0, true, 0},
      {"HTTP/1.0 closes by default", "GET / HTTP/1.0\r\n\r\n", 0, false, 0},
      {"HTTP/1.0 asking to stay", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 0, true, 0},
      {"asked to close", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", 0, false, 0},
      {"body at the limit", "PUT / HTTP/1.1\r\nContent-Length: 1000\r\n\r\n", 0, true, 1000},
      {"body over the limit", "PUT / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413, false, 0},
      {"two different lengths", "PUT / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400, false, 0},
      {"length with a sign", "PUT / HTTP/1.1\r\nContent-Length: +5\r\n\r\n", 400, false, 0},
      {"chunked body", "PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411, false, 0},
      {"request line at the limit", "GET /" + std::string(100 - 14, 'a') + " HTTP/1.1\r\n\r\n", 0, true, 0},
      {"request line over the limit", "GET /" + std::string(100 - 13, 'a') + " HTTP/1.1\r\n\r\n", 414, false, 0},
      {"too many header bytes", "GET / HTTP/1.1\r\nX: " + std::string(250, 'a') + "\r\n\r\n", 431, false, 0},
      {"unknown version", "GET / HTTP/2.0\r\n\r\n", 505, false, 0},
      {"target without slash", "GET http://x/ HTTP/1.1\r\n\r\n", 400, false, 0},
      {"bad percent code", "GET /a%zz HTTP/1.1\r\n\r\n", 400, false, 0},
      {"truncated percent code", "GET /a%2 HTTP/1.1\r\n\r\n", 400, false, 0},
      {"blank in a header name", "GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", 400, false, 0},
      {"folded header", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", 400, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest req;
    // Every case holds a complete head, so its end is the whole string; a head without the closing
    // blank line gives npos, as the last check shows.
    ASSERT_EQ(central::FindHeadEnd(c.head, 0), c.head.size());
    auto info = central::ParseRequestHead(c.head, limits, req);
    EXPECT_EQ(info.errorStatus, c.status) << info.errorText;
    if (c.status != 0) {
      // A refusal's text starts with "ERRO: ", and its keepAlive and length are not checked.
      EXPECT_EQ(info.errorText.rfind("ERRO: ", 0), 0u);
      continue;
    }
    EXPECT_EQ(info.keepAlive, c.keepAlive);
    EXPECT_EQ(info.contentLength, c.length);
  }
  HttpRequest req;
  // "%20" is decoded in the path only, the target keeps the raw text and query, and the blanks
  // around the Host value are trimmed.
  central::ParseRequestHead("GET /a%20b?x=1 HTTP/1.1\r\nHost:  h \r\n\r\n", limits, req);
  EXPECT_EQ(req.path, "/a b");
  EXPECT_EQ(req.target, "/a%20b?x=1");
  // The header lookup ignores letter case, so "host" and "HOST" both find "Host".
  ASSERT_NE(req.Header("host"), nullptr);
  EXPECT_EQ(*req.Header("HOST"), "h");
  EXPECT_EQ(central::FindHeadEnd("GET / HTTP/1.1\r\nHost: h\r\n", 0), std::string::npos);
}

}  // namespace
