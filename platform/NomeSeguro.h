#pragma once
// The one way a value the program did not make becomes part of a file or
// folder path: a key, number, series, CNPJ, municipality or provider name
// that came from a reply, the central server, the municipality table or a
// user field. An access key goes into a path only as the digits its document
// has; every other value goes through NomeSeguro. A value that cannot be made
// safe is refused, and the caller names it in an error row or log line of
// that document and goes on with the others.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace platform {

// Digits of the access key of an NF-e or CT-e, and of a national NFS-e.
inline constexpr std::size_t kDigitosChaveDFe = 44;
inline constexpr std::size_t kDigitosChaveNFSeNacional = 50;

// The longest name, in bytes, a value may give: what the caller adds to it
// (a suffix such as "-procEveNFSe.xml") stays within the 255 bytes a file
// system allows a name.
inline constexpr std::size_t kMaiorNomeSeguro = 200;

// The value as one file or folder name, each value a name of its own: what
// cannot stand in a name is escaped as "%" and the hexadecimal of its UTF-8
// bytes, never left out, so two values never give one name and the value
// can be read back from the name (ValorDoNomeSeguro). Escaped: the
// characters Windows refuses in a name (: * ? " < > |), a dot or blank at the
// end (which Windows drops), the characters that turn the direction of the
// text (a right-to-left override would show the name other than it is), and
// a "%" followed by two hexadecimal digits (so that it never reads as an
// escape). Any other value is its own name, as it always was. Refused
// (nothing returned, the reason in `motivo` when given): a value that is
// empty, is not UTF-8, holds a control character (NUL included) or a folder
// separator ("/" or "\"), is a device name of Windows (CON, PRN, AUX, NUL,
// COM0-9, LPT0-9, COM and LPT with a superscript digit, CONIN$, CONOUT$,
// with or without an extension) or whose name is longer than
// kMaiorNomeSeguro bytes.
std::optional<std::string> NomeSeguro(std::string_view valor, std::string* motivo = nullptr);

// The value a name of NomeSeguro was made from: each escape "%" with two
// hexadecimal digits read back as its byte, any other character as it is.
std::string ValorDoNomeSeguro(std::string_view nome);

// True when the key is exactly `digitos` decimal digits and nothing else:
// only then does it go into a path.
bool ChaveDeAcessoNoCaminho(std::string_view chave, std::size_t digitos);

// The value as a message shows it: control characters and bytes that are not
// UTF-8 as \xNN, and at most 60 characters, "..." marking the cut.
std::string ValorNaMensagem(std::string_view valor);

// A value that cannot become a file or folder name.
class ENomeInseguro : public EVORuException {
 public:
  explicit ENomeInseguro(const std::string& msg) : EVORuException(msg) {}
};

// NomeSeguro, or ENomeInseguro naming what the value is (`oQue`, e.g. "série
// da nfs-e"), the value and the reason.
std::string ExigeNomeSeguro(std::string_view valor, std::string_view oQue);
// The key, or ENomeInseguro naming what it is and the value.
std::string ExigeChaveDeAcesso(std::string_view chave, std::size_t digitos, std::string_view oQue);

}  // namespace platform
