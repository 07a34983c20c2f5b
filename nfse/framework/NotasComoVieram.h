#pragma once
// The notes of a reply as the service sent them. A dialect's reply step
// reads its notes out of the reply after the dialect's clean-up (line breaks
// and blanks between tags removed, prefixes taken away, escaped answers
// decoded): good for reading, but a note kept so is no longer the document
// its issuer signed. The provider hands every note it keeps through one
// place (TVORuNFSeProvider::CarregarXmlNfse), which asks this index for the
// element of the raw reply that the cleaned note stands for, and keeps that.
//
// The raw reply is read as it is and, where an element's text is itself
// markup (an answer escaped in a SOAP string, or wrapped in a CDATA
// section), that text is read too: decoding that escaping once is how the
// note's own markup is had, and changes nothing of the note. A note is found
// by what the clean-ups cannot change: the local names of its elements and
// attributes, in order, and its texts and attribute values without their
// blanks and line breaks. The element found is written out whole, its
// blanks and line breaks as the service sent them, with the namespaces it
// uses declared on it.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nfse {

class TNotasComoVieram {
 public:
  // ARetorno: the reply's bytes as received.
  explicit TNotasComoVieram(std::string ARetorno);
  ~TNotasComoVieram();
  TNotasComoVieram(const TNotasComoVieram&) = delete;
  TNotasComoVieram& operator=(const TNotasComoVieram&) = delete;

  // The element of the reply that ANota (an element as a reply step read it)
  // stands for, written out; empty when the reply holds none (a note the
  // step built itself, a reply of another kind). AMarcaDeQuebra: the text
  // the dialect's clean-up writes in place of a line break, when it does.
  std::string Original(std::string_view ANota, std::string_view AMarcaDeQuebra = {});

 private:
  struct TDocumentos;
  struct TIndice;
  const TIndice& IndiceDe(const std::string& ANomeLocal);

  std::string FRetorno;
  std::unique_ptr<TDocumentos> FDocumentos;
  std::unordered_map<std::string, std::unique_ptr<TIndice>> FIndices;
};

}  // namespace nfse
