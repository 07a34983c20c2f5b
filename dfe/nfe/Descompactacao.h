#pragma once
// Decompression of the documents of the distribution replies ("docZip"):
// Base64 text holding a gzip member, a zlib stream, a ZIP archive (its first
// entry) or a bare deflate stream.
#include <cstddef>
#include <string>
#include <string_view>

namespace dfe {

// Largest document accepted after decompression; a stream that inflates
// beyond it is refused as corrupt (it cannot be a fiscal document).
inline constexpr std::size_t kMaiorDocumentoDescompactado = 64u * 1024u * 1024u;

// The bytes inflated from `dados`, chosen by their first bytes: 1F 8B a gzip
// member (header fields skipped, CRC-32 and size checked), 78 xx a zlib
// stream (Adler-32 checked), "PK\3\4" a ZIP archive (its first file),
// anything else a bare deflate stream. Throws EVORuDFeException when the
// data are corrupt, truncated, fail their checksum or exceed
// kMaiorDocumentoDescompactado.
std::string DescompactarDocumento(std::string_view dados);

// Base64 of a "docZip" decoded (characters outside the Base64 alphabet,
// such as line breaks, are skipped) and decompressed as above.
std::string DecodificarDocZip(std::string_view base64);

}  // namespace dfe
