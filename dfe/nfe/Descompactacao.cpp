#include "dfe/nfe/Descompactacao.h"

#include <zlib.h>

#include "dfe/core/Exceptions.h"
#include "platform/Base64.h"
#include "platform/Zip.h"

namespace dfe {

namespace {

// Inflates with the given window-bits mode of zlib (15 + 16: gzip, 15: zlib,
// -15: bare deflate). The stream must end inside the data.
std::string Inflar(std::string_view dados, int windowBits) {
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) throw EVORuDFeException("Falha ao iniciar a descompactação.");
  struct Fim {
    z_stream* z;
    ~Fim() { inflateEnd(z); }
  } fim{&z};

  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  std::string saida;
  char bloco[65535];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(bloco);
    z.avail_out = sizeof bloco;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
      const std::string motivo = z.msg ? z.msg : "dados inválidos";
      throw EVORuDFeException("Dados compactados corrompidos: " + motivo + ".");
    }
    saida.append(bloco, sizeof bloco - z.avail_out);
    if (saida.size() > kMaiorDocumentoDescompactado)
      throw EVORuDFeException("Documento descompactado maior que o limite permitido.");
    if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0))
      throw EVORuDFeException("Dados compactados incompletos (truncados).");
  }
  return saida;
}

}  // namespace

std::string DescompactarDocumento(std::string_view dados) {
  if (dados.empty()) throw EVORuDFeException("Documento compactado vazio.");
  const auto b = [&](std::size_t i) { return i < dados.size() ? static_cast<unsigned char>(dados[i]) : 0u; };
  if (b(0) == 0x1F && b(1) == 0x8B) return Inflar(dados, 15 + 16);
  if (b(0) == 0x78 && ((b(0) << 8) | b(1)) % 31 == 0) return Inflar(dados, 15);
  if (b(0) == 'P' && b(1) == 'K' && b(2) == 3 && b(3) == 4) {
    std::vector<platform::ZipEntry> entradas;
    try {
      entradas = platform::UnzipBytes(dados);
    } catch (const std::exception& e) {
      throw EVORuDFeException(std::string("Arquivo ZIP corrompido: ") + e.what());
    }
    if (entradas.empty()) throw EVORuDFeException("Arquivo ZIP sem documento.");
    if (entradas.front().data.size() > kMaiorDocumentoDescompactado)
      throw EVORuDFeException("Documento descompactado maior que o limite permitido.");
    return std::move(entradas.front().data);
  }
  return Inflar(dados, -15);
}

std::string DecodificarDocZip(std::string_view base64) {
  std::string limpo;
  limpo.reserve(base64.size());
  for (char c : base64)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
        c == '=')
      limpo += c;
  std::string bytes;
  if (!platform::TryDecodeBase64(limpo, bytes)) throw EVORuDFeException("Texto Base64 inválido.");
  return DescompactarDocumento(bytes);
}

}  // namespace dfe
