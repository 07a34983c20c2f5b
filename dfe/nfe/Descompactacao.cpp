#include "dfe/nfe/Descompactacao.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "platform/Base64.h"
#include "platform/LimitedBuffer.h"
#include "platform/Zip.h"

namespace dfe {

namespace {

std::string MensagemLimite(std::size_t limite) {
  const std::string tamanho = limite >= 1024 * 1024 ? std::to_string(limite / (1024 * 1024)) + " MB"
                                                    : std::to_string(limite / 1024) + " KB";
  return "Documento descompactado maior que o limite de " + tamanho + ".";
}

// Inflates with the given window-bits mode of zlib (15 + 16: gzip, 15: zlib,
// -15: bare deflate) into `saida` (its capacity reused), gathering the output
// in blocks from `tamanhoInicial` up to one byte past `limite`: reaching that
// byte means the document is too large, so nothing beyond it is ever
// inflated. The stream must end inside the data.
void Inflar(std::string_view dados, int windowBits, std::size_t limite, std::size_t tamanhoInicial,
            std::string& saida) {
  if (dados.size() > UINT_MAX) throw EDocumentoAcimaDoLimite(MensagemLimite(limite));
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) throw EVORuDFeException("Falha ao iniciar a descompactação.");
  struct Fim {
    z_stream* z;
    ~Fim() { inflateEnd(z); }
  } fim{&z};

  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  platform::LimitedBuffer saidas(tamanhoInicial, limite, std::move(saida));
  for (;;) {
    const std::span<char> livre = saidas.Room();
    if (livre.empty()) throw EDocumentoAcimaDoLimite(MensagemLimite(limite));
    const auto tamanho = static_cast<uInt>(std::min<std::size_t>(livre.size(), UINT_MAX));
    z.next_out = reinterpret_cast<Bytef*>(livre.data());
    z.avail_out = tamanho;
    const int rc = inflate(&z, Z_NO_FLUSH);
    saidas.Commit(tamanho - z.avail_out);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
      const std::string motivo = z.msg ? z.msg : "dados inválidos";
      throw EVORuDFeException("Dados compactados corrompidos: " + motivo + ".");
    }
    if (rc == Z_BUF_ERROR || (z.avail_in == 0 && z.avail_out != 0))
      throw EVORuDFeException("Dados compactados incompletos (truncados).");
  }
  if (saidas.OverLimit()) throw EDocumentoAcimaDoLimite(MensagemLimite(limite));
  saida = saidas.Take();
}

// First guess of the inflated size: the size a gzip member declares in its
// trailer (a hint only, never above what deflate can expand the data to: the
// limit holds whatever it says), else four times the compressed size.
std::size_t TamanhoProvavel(std::string_view dados, bool gzip) {
  if (gzip && dados.size() >= 18) {
    const auto b = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(dados[i])); };
    const std::size_t n = dados.size();
    const std::size_t declarado = b(n - 4) | b(n - 3) << 8 | b(n - 2) << 16 | b(n - 1) << 24;
    return std::min(declarado, dados.size() * 1032) + 1;
  }
  return dados.size() * 4;
}

}  // namespace

void DescompactarDocumento(std::string_view dados, std::size_t limite, std::string& saida) {
  if (dados.empty()) throw EVORuDFeException("Documento compactado vazio.");
  const auto b = [&](std::size_t i) { return i < dados.size() ? static_cast<unsigned char>(dados[i]) : 0u; };
  if (b(0) == 0x1F && b(1) == 0x8B) return Inflar(dados, 15 + 16, limite, TamanhoProvavel(dados, true), saida);
  if (b(0) == 0x78 && ((b(0) << 8) | b(1)) % 31 == 0)
    return Inflar(dados, 15, limite, TamanhoProvavel(dados, false), saida);
  if (b(0) == 'P' && b(1) == 'K' && b(2) == 3 && b(3) == 4) {
    platform::ZipFirstEntryStatus situacao;
    try {
      situacao = platform::UnzipFirstEntry(dados, limite, saida);
    } catch (const std::exception& e) {
      throw EVORuDFeException(std::string("Arquivo ZIP corrompido: ") + e.what());
    }
    if (situacao == platform::ZipFirstEntryStatus::NoEntry) throw EVORuDFeException("Arquivo ZIP sem documento.");
    if (situacao == platform::ZipFirstEntryStatus::TooLarge) throw EDocumentoAcimaDoLimite(MensagemLimite(limite));
    return;
  }
  Inflar(dados, -15, limite, TamanhoProvavel(dados, false), saida);
}

std::string DescompactarDocumento(std::string_view dados, std::size_t limite) {
  std::string saida;
  DescompactarDocumento(dados, limite, saida);
  return saida;
}

void DecodificarDocZip(std::string_view base64, std::size_t limite, std::string& bytes, std::string& saida) {
  if (!platform::TryDecodeBase64Skipping(base64, bytes)) throw EVORuDFeException("Texto Base64 inválido.");
  DescompactarDocumento(bytes, limite, saida);
}

std::string DecodificarDocZip(std::string_view base64, std::size_t limite) {
  std::string bytes;
  std::string saida;
  DecodificarDocZip(base64, limite, bytes, saida);
  return saida;
}

}  // namespace dfe
