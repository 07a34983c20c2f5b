#pragma once
// What a failed HTTPS exchange over libcurl means, in the error codes and
// Portuguese texts of the Windows HTTP stack the system was built around:
// the DF-e transport reports these codes, and the central server's client
// shows the same texts, so no English library text reaches a user.
#include <cstdint>
#include <string>

namespace platform {

// The code of a libcurl result (12004, "internal error", for one not listed).
int32_t CodigoFalhaCurl(int curlCode);

// The code of a server certificate refused by the verification, from
// OpenSSL's result for its chain (HttpsResult::certificateChainError): 12037
// expired or not yet valid, 12038 issued for another name (the chain
// passed), 12045 not issued by a trusted authority (and any other refusal).
int32_t CodigoCertificadoRecusado(long erroCadeia);

// OpenSSL's verification result of a refused server certificate
// (CURLE_PEER_FAILED_VERIFICATION), told by libcurl's error text ("SSL
// certificate problem: <OpenSSL's text>" for its chain, dates or use; a text
// of its own for a name that does not match, which gives X509_V_OK) and by
// the result libcurl noted (CURLINFO_SSL_VERIFYRESULT), which is not always
// kept.
long ErroCadeiaDaFalha(const std::string& textoCurl, long anotado);

// True when libcurl's error text of a failed TLS handshake says that the
// two sides share no protocol version (the server speaks only versions the
// client refuses, or the reverse).
bool VersaoTlsRecusada(const std::string& textoCurl);

// The text of a code; empty for a code the table does not hold.
std::string TextoCodigoFalha(int32_t codigo);

// The text of a libcurl result: TextoCodigoFalha(CodigoFalhaCurl(curlCode)).
std::string TextoFalhaCurl(int curlCode);

}  // namespace platform
