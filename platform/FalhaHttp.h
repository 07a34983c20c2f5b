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

// The text of a code; empty for a code the table does not hold.
std::string TextoCodigoFalha(int32_t codigo);

// The text of a libcurl result: TextoCodigoFalha(CodigoFalhaCurl(curlCode)).
std::string TextoFalhaCurl(int curlCode);

}  // namespace platform
