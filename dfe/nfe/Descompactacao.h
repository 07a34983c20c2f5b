#pragma once
// Decompression of the documents of the distribution replies ("docZip"):
// Base64 text holding a gzip member, a zlib stream, a ZIP archive (its first
// entry) or a bare deflate stream.
//
// Sizes are bounded: the services refuse a note or CT-e above 500 KB, so a
// document that inflates past kMaiorDocumentoDescompactado cannot be a fiscal
// document, and the documents of one reply (at most 50) together never come
// near kMaiorRespostaDescompactada. Inflating stops at the limit, so neither
// a compression bomb nor a reply of many large documents can take memory
// beyond it.
#include <cstddef>
#include <string>
#include <string_view>

#include "dfe/core/Exceptions.h"

namespace dfe {

// Largest document accepted after decompression (32 times the largest
// document the services accept).
inline constexpr std::size_t kMaiorDocumentoDescompactado = 16u * 1024u * 1024u;
// Largest sum of the decompressed documents of one reply (128 times the
// largest document the services accept, 2.5 times a reply of 50 of them).
inline constexpr std::size_t kMaiorRespostaDescompactada = 64u * 1024u * 1024u;

// A document refused because it inflates past the limit it was read with.
class EDocumentoAcimaDoLimite : public EVORuDFeException {
 public:
  using EVORuDFeException::EVORuDFeException;
};

// The bytes inflated from `dados`, chosen by their first bytes: 1F 8B a gzip
// member (header fields skipped, CRC-32 and size checked), 78 xx a zlib
// stream (Adler-32 checked), "PK\3\4" a ZIP archive (its first file),
// anything else a bare deflate stream. Throws EVORuDFeException when the
// data are corrupt, truncated or fail their checksum, and
// EDocumentoAcimaDoLimite when they would inflate past `limite` (a ZIP
// archive is refused before inflating when an entry declares more).
std::string DescompactarDocumento(std::string_view dados, std::size_t limite = kMaiorDocumentoDescompactado);
// The same into `saida`, whose capacity is reused.
void DescompactarDocumento(std::string_view dados, std::size_t limite, std::string& saida);

// Base64 of a "docZip" decoded (characters outside the Base64 alphabet,
// such as line breaks, are skipped) and decompressed as above.
std::string DecodificarDocZip(std::string_view base64, std::size_t limite = kMaiorDocumentoDescompactado);
// The same into `saida`; `bytes` holds the decoded Base64 on the way. The
// capacity of both is reused.
void DecodificarDocZip(std::string_view base64, std::size_t limite, std::string& bytes, std::string& saida);

}  // namespace dfe
