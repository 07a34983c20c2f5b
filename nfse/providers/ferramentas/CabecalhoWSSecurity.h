#pragma once
// The WS-Security 1.0 SOAP header with a UsernameToken, for the dialects
// whose services authenticate the caller in the SOAP header instead of (or
// beside) the client certificate. A dialect's client derives from
// TClienteWSSecurity<transport> and says which token it sends (the user and
// password as they are, or with a nonce and a creation time); the client
// puts the header into the envelope of every operation and keeps the
// password out of the files it saves.
#include <cstdint>
#include <string>
#include <vector>

#include "nfse/framework/WebserviceNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

// The published OASIS values of WS-Security 1.0 and the Username Token
// Profile 1.0.
inline constexpr const char* kWSSecurityExt =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr const char* kWSSecurityUtil =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr const char* kWSSecurityPasswordText =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";
inline constexpr const char* kWSSecurityBase64Binary =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";

// One UsernameToken. Nonce and Criado are written only when set.
struct TUsernameTokenWSS {
  std::string Id;       // wsu:Id of the token
  std::string Usuario;  // wsse:Username
  std::string Senha;    // wsse:Password, of the PasswordText type
  std::string Nonce;    // wsse:Nonce, Base64
  std::string Criado;   // wsu:Created
};

// "<wsse:Security soapenv:mustUnderstand="1" ...><wsse:UsernameToken ...>
// ...</wsse:UsernameToken></wsse:Security>" on one line; the values
// XML-escaped, so a "<" or "&" in a password keeps the envelope well-formed.
std::string CabecalhoWSSecurity(const TUsernameTokenWSS& AToken);

// A token with a nonce: the nonce the Base64 of ANumero (0 to 99999998) in
// decimal, the creation time ADataHora as "yyyy-mm-ddThh:nn:ss" followed by
// AUTC, the password the Base64 of ASenha, and the Id "UsernameToken-"
// followed by the Base64 SHA-1 digest of nonce, creation time and password.
TUsernameTokenWSS UsernameTokenComNonce(const std::string& AUsuario, const std::string& ASenha,
                                        platform::TDateTime ADataHora, const std::string& AUTC, uint32_t ANumero);
// A number from 0 to 99999998 of the process's generator, seeded from the
// clock once.
uint32_t NumeroNonce();

// A client whose every request carries the token of TokenWSSecurity() in its
// SOAP header (built once per request). The saved envelope holds no
// password: the component masks the issuer's password, as it is or in
// Base64, in every file it saves (TVORuNFSe::SemSegredos).
template <class TTransporte>
class TClienteWSSecurity : public TTransporte {
 public:
  using TTransporte::TTransporte;

 protected:
  virtual TUsernameTokenWSS TokenWSSecurity() = 0;

  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override {
    return TTransporte::GerarEnvelope(AMsg, ASoapAction, ASoapHeader + CabecalhoWSSecurity(TokenWSSecurity()),
                                      ANameSpace);
  }
};

}  // namespace nfse
