#pragma once
// Compressed forms of a document, as the distribution services may deliver
// it, for the targets that build replies from the fuzzer's bytes.
#include <zlib.h>

#include <string>
#include <string_view>

#include "platform/Zip.h"

namespace fuzz {

// ZipVarias: a ZIP of several entries, as some packers write one: a folder
// first (no document), then the document, then its two halves as further
// files; the document is the first file.
enum class Formato { Gzip, Zlib, Deflate, Zip, ZipVarias };

// The form picked by two bits of a fuzzer's choice byte; `varias` turns the
// ZIP into one of several entries.
inline Formato FormatoEscolhido(unsigned doisBits, bool varias) {
  const auto formato = static_cast<Formato>(doisBits & 3);
  return formato == Formato::Zip && varias ? Formato::ZipVarias : formato;
}

inline std::string Comprimir(std::string_view bytes, Formato formato) {
  if (formato == Formato::Zip) return platform::ZipToBytes({{"documento.xml", std::string(bytes)}});
  if (formato == Formato::ZipVarias) {
    const std::size_t meio = bytes.size() / 2;
    return platform::ZipToBytes({{"lote/", ""},
                                 {"lote/documento.xml", std::string(bytes)},
                                 {"lote/parte-1.xml", std::string(bytes.substr(0, meio))},
                                 {"lote/parte-2.xml", std::string(bytes.substr(meio))}});
  }
  const int janela = formato == Formato::Gzip ? 15 + 16 : formato == Formato::Zlib ? 15 : -15;
  z_stream z{};
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, janela, 8, Z_DEFAULT_STRATEGY);
  std::string saida(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  return saida;
}

// The bytes split at every byte 0xFF (a byte no UTF-8 text holds, so the
// pieces of a seed stay readable).
inline std::vector<std::string_view> Partes(std::string_view dados) {
  std::vector<std::string_view> partes;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i <= dados.size(); ++i)
    if (i == dados.size() || static_cast<unsigned char>(dados[i]) == 0xFF) {
      partes.push_back(dados.substr(inicio, i - inicio));
      inicio = i + 1;
    }
  return partes;
}

}  // namespace fuzz
