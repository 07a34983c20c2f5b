#pragma once
// Exception classes of the DF-e core. Each carries only its message text.
//
//   std::runtime_error
//   ├── EVORuException (platform/Errors.h)  general failure of the utility layer
//   │   └── dfe::EVORuDFeException          every failure of the DF-e components
//   │       ├── dfe::EVORuDFeExceptionNoPrivateKey
//   │       └── dfe::EVORuDFeExceptionTimeOut ("Connection Time Out")
//   └── dfe::EVORuXmlException              failures of the XML document model
//
// A handler for EVORuDFeException also catches its two children, so code that
// treats the time-out apart must catch EVORuDFeExceptionTimeOut first.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Errors.h"

namespace dfe {

using ::EVORuException;

// Every failure of the DF-e components, their configuration, service tables,
// exchange template, certificates and signing. Component-specific exceptions
// (NF-e, CT-e, NFS-e) derive from it.
class EVORuDFeException : public EVORuException {
 public:
  explicit EVORuDFeException(const std::string& msg) : EVORuException(msg) {}
  // The second argument exists for call compatibility and is ignored.
  EVORuDFeException(const std::string& msg, int32_t /*dummy*/) : EVORuException(msg) {}
};

// A store certificate whose private key cannot be exported.
class EVORuDFeExceptionNoPrivateKey : public EVORuDFeException {
 public:
  using EVORuDFeException::EVORuDFeException;
};

// A send that ended in the socket time-out.
class EVORuDFeExceptionTimeOut : public EVORuDFeException {
 public:
  using EVORuDFeException::EVORuDFeException;
};

// What a failed DF-e call says to a user: its message, which the layer
// writes in Portuguese, but for the time-out, whose text is the exchange's
// own ("Connection Time Out"): then how long the service was waited for
// (`timeOutMs`, the configured time-out).
inline std::string TextoDaFalhaParaUsuario(const std::exception& e, int32_t timeOutMs) {
  if (!dynamic_cast<const EVORuDFeExceptionTimeOut*>(&e)) return e.what();
  const int32_t segundos = timeOutMs > 0 ? (timeOutMs + 999) / 1000 : 0;
  return "o serviço não respondeu em " + std::to_string(segundos) + " s (tempo de espera esgotado)";
}

// Failures of the XML document model (parse errors, refused names, attributes
// or namespaces, list misuse). Not an EVORuException.
class EVORuXmlException : public std::runtime_error {
 public:
  explicit EVORuXmlException(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace dfe
