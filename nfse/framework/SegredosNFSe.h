#pragma once
// TSegredosNFSe: the mask that keeps the secrets of the NFS-e component (the
// company's web-service password, secret phrase, access and authorisation
// keys, the tokens and session identifiers a service hands out) out of every
// file the component saves and every text it gives out (log lines, messages
// shown, error rows, exceptions). It works on the values, not on the places
// that carry them: whatever a dialect does with a secret (an element, an
// attribute, escaped or CDATA text, a multipart field, a header, a JSON
// member, a query string), the text is searched for the secret in each form
// a request or a reply may give it, and each is replaced by "***":
//   - as it is, in UTF-8 and in Windows-1252 (the REST and multipart bodies),
//     and in lower and in upper case (a key some services take so);
//   - escaped as XML text or attribute ("&amp;", "&lt;", "&gt;", "&quot;",
//     "&apos;", each alone or together), and escaped twice (a message carried
//     as text inside a message carried as text);
//   - as a JSON string (quotes, backslashes and control characters escaped;
//     non-ASCII as it is or as \u escapes; "/" as it is or as "\/");
//   - percent-encoded (upper- or lower-case hexadecimal; a blank as "%20" or
//     "+"), as a query or a form carries it;
//   - in Base64 (standard, URL-safe, with or without padding), as Basic
//     credentials or a WS-Security password carry it;
//   - as the digests the services take in place of a password: MD5, SHA-1
//     and SHA-256 in hexadecimal (either case) and in Base64.
//
// A value shorter than kTamanhoMinimo is not looked for: it could not be told
// from the documents' own data. A value shorter than kTamanhoSemLimite is
// replaced only where it stands alone as a value (no letter, digit or blank
// right before or after it, no point, dash, slash ... that joins it to a
// longer number, date or word, and not as the name of an element), so that
// a short password never eats a piece of an amount, a date, a tag or a word
// of a service's message ("Chave de acesso inválida" with the key "acesso");
// a longer one is replaced wherever it is.
//
//   nfse::TSegredosNFSe s;
//   s.Definir({"s3nh@", "TOKEN-123"});
//   s.Ocultar("<senha>s3nh@</senha>")   // "<senha>***</senha>"
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nfse {

inline constexpr std::string_view kMascaraSegredo = "***";

class TSegredosNFSe {
 public:
  static constexpr std::size_t kTamanhoMinimo = 4;
  static constexpr std::size_t kTamanhoSemLimite = 12;

  // The secrets to look for; the forms are worked out again only when the
  // values change. Empty values and repeated ones are ignored.
  void Definir(std::vector<std::string> AValores);
  const std::vector<std::string>& Valores() const { return FValores; }

  // The text with every form of every secret replaced by kMascaraSegredo.
  std::string Ocultar(std::string_view ATexto) const;

 private:
  struct TForma {
    std::string Texto;
    bool SoIsolada;  // replaced only where it stands alone
  };
  std::vector<std::string> FValores;
  std::vector<TForma> FFormas;  // the longest first
};

// Every form of one value that TSegredosNFSe looks for (see above).
std::vector<std::string> FormasDoSegredo(std::string_view AValor);

}  // namespace nfse
