/*
 * Builds WS-Security UsernameToken headers. UsernameTokenComNonce fills a token from a user, a
 * password, a time and a number, such as the one NumeroNonce gives. CabecalhoWSSecurity writes any
 * token as the header text. NumeroNonce draws from one process-wide generator, shared under a
 * mutex.
 */
#include "nfse/providers/ferramentas/CabecalhoWSSecurity.h"

#include <chrono>
#include <mutex>
#include <random>

#include "nfse/bases/TextoMensagem.h"
#include "platform/Base64.h"
#include "platform/Hash.h"

namespace nfse {

std::string CabecalhoWSSecurity(const TUsernameTokenWSS& t) {
  using mensagem::Escapar;
  std::string r = std::string("<wsse:Security soapenv:mustUnderstand=\"1\" xmlns:wsse=\"") + kWSSecurityExt +
                  "\" xmlns:wsu=\"" + kWSSecurityUtil + "\"><wsse:UsernameToken wsu:Id=\"" + Escapar(t.Id) +
                  "\"><wsse:Username>" + Escapar(t.Usuario) + "</wsse:Username><wsse:Password Type=\"" +
                  kWSSecurityPasswordText + "\">" + Escapar(t.Senha) + "</wsse:Password>";
  // Nonce and Created are optional; when present they follow the password in the order Nonce, then
  // Created.
  if (!t.Nonce.empty())
    r += std::string("<wsse:Nonce EncodingType=\"") + kWSSecurityBase64Binary + "\">" + Escapar(t.Nonce) +
         "</wsse:Nonce>";
  if (!t.Criado.empty()) r += "<wsu:Created>" + Escapar(t.Criado) + "</wsu:Created>";
  return r + "</wsse:UsernameToken></wsse:Security>";
}

TUsernameTokenWSS UsernameTokenComNonce(const std::string& AUsuario, const std::string& ASenha,
                                        platform::TDateTime ADataHora, const std::string& AUTC, uint32_t ANumero) {
  TUsernameTokenWSS t;
  t.Usuario = AUsuario;
  t.Nonce = platform::EncodeBase64(std::to_string(ANumero));
  t.Criado = platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", ADataHora) + AUTC;
  t.Senha = platform::EncodeBase64(ASenha);
  // The Id is set last because it hashes the nonce, the creation time and the password already
  // stored, and the password hashed is its Base64 form.
  t.Id = "UsernameToken-" +
         platform::EncodeBase64(platform::HashBytes(platform::HashAlgorithm::SHA1, t.Nonce + t.Criado + t.Senha));
  return t;
}

uint32_t NumeroNonce() {
  static std::mutex trava;
  // Static initialisation seeds the generator once, from the clock count; the lock below
  // serialises draws, because mt19937 keeps state between calls.
  static std::mt19937 gerador(
      static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  std::lock_guard<std::mutex> l(trava);
  // Both bounds are inclusive.
  return std::uniform_int_distribution<uint32_t>(0, 99999998)(gerador);
}

}  // namespace nfse
