/*
 * Reads what national API replies share and encodes or decodes their documents. LerMensagensJson
 * passes each message member through LerLista and LerMensagem into the error or alert list. LerNSU
 * accepts only non-negative 64-bit sequence numbers and raises on anything else.
 * DecodificarDocumento checks the leading bytes before the shared decompressor inflates them, and
 * CompactarDocumento writes the gzip form that requests carry.
 */
#include "nfse/nacional/RespostaJsonNacional.h"

#include <zlib.h>

#include <charconv>
#include <limits>

#include "dfe/core/Exceptions.h"
#include "dfe/nfe/Descompactacao.h"
#include "platform/Base64.h"
#include "platform/Text.h"

namespace nfse::nacional {

namespace {

void LerMensagem(const TJson& AMensagem, TNFSeEventoCollection& ALista) {
  if (!AMensagem.is_object()) return;
  const char* codigo = "Codigo";
  const char* descricao = "Descricao";
  const char* complemento = "Complemento";
  // A message with no text under "Codigo" is tried again with lower-case names, and one empty
  // under both gives no item, so an object like {"Descricao":"x"} is skipped.
  if (TextoJson(AMensagem, codigo).empty()) {
    codigo = "codigo";
    descricao = "descricao";
    complemento = "complemento";
    if (TextoJson(AMensagem, codigo).empty()) return;
  }
  TNFSeEventoCollectionItem& item = ALista.New();
  item.Codigo = TextoJson(AMensagem, codigo);
  item.Descricao = TextoJson(AMensagem, descricao);
  item.Correcao = TextoJson(AMensagem, complemento);
}

// A missing member, or one that is neither an array nor an object, adds nothing.
void LerLista(const TJson& AJson, std::string_view ANome, TNFSeEventoCollection& ALista) {
  const auto it = AJson.find(ANome);
  if (it == AJson.end()) return;
  if (it->is_array()) {
    for (const TJson& m : *it) LerMensagem(m, ALista);
  } else if (it->is_object()) {
    LerMensagem(*it, ALista);
  }
}

}  // namespace

void LerMensagensJson(const TJson& AJson, TNFSeWebserviceResponse& Response, const std::string& ANome) {
  if (!AJson.is_object()) return;
  LerLista(AJson, ANome, Response.Erros);
  LerLista(AJson, "erros", Response.Erros);
  LerLista(AJson, "erro", Response.Erros);
  LerLista(AJson, "Alertas", Response.Alertas);
  LerLista(AJson, "alertas", Response.Alertas);
}

int64_t LerNSU(const TJson& AObjeto, std::string_view ANome) {
  const auto it = AObjeto.is_object() ? AObjeto.find(ANome) : AObjeto.end();
  if (it != AObjeto.end()) {
    if (it->is_number_unsigned()) {
      const uint64_t v = it->get<uint64_t>();
      if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(v);
    } else if (it->is_number_integer()) {
      const int64_t v = it->get<int64_t>();
      if (v >= 0) return v;
    } else if (it->is_string()) {
      const std::string texto = platform::Trim(it->get<std::string>());
      int64_t v = 0;
      const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
      // The full-length check rejects trailing text, and the digit check rejects what from_chars
      // still takes, such as "-0". For example, " 42 " trims to "42" and gives 42, while "4a"
      // fails.
      if (!texto.empty() && erro == std::errc() && fim == texto.data() + texto.size() && v >= 0 &&
          texto.find_first_not_of("0123456789") == std::string::npos)
        return v;
    }
  }
  // Every rejected case ends here, quoting the member's JSON text, or "ausente" when the member is
  // missing or AObjeto is no object.
  const std::string valor = it == AObjeto.end() ? std::string("ausente") : "\"" + it->dump() + "\"";
  throw dfe::EVORuDFeException("NSU inválido no retorno: " + valor);
}

std::string DecodificarDocumento(std::string_view ABase64) {
  std::string bytes;
  if (!platform::TryDecodeBase64Skipping(ABase64, bytes))
    throw dfe::EVORuDFeException("Documento retornado não está em Base64.");
  if (bytes.size() < 4) throw dfe::EVORuDFeException("Documento retornado vazio ou incompleto.");
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  const bool gzip = b0 == 0x1F && b1 == 0x8B;
  // A zlib header's first two bytes, read as a big-endian 16-bit number, are a multiple of 31;
  // 0x78 0x9C is 30876, which is 31 × 996.
  const bool zlib = b0 == 0x78 && ((b0 << 8) | b1) % 31 == 0;
  const bool zip = bytes.compare(0, 4, "PK\x03\x04") == 0;
  if (!gzip && !zlib && !zip)
    throw dfe::EVORuDFeException("Documento retornado não está compactado em GZip, ZLib ou ZIP.");
  return dfe::DescompactarDocumento(bytes);
}

std::string CompactarDocumento(std::string_view ABytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw dfe::EVORuDFeException("Falha ao iniciar a compactação do documento.");
  gz_header cabecalho{};
  cabecalho.os = 255;
  deflateSetHeader(&z, &cabecalho);
  // The buffer is sized from deflateBound so that one Z_FINISH call can end the stream, and
  // total_out then gives the real length the buffer is cut to.
  std::string saida(deflateBound(&z, static_cast<uLong>(ABytes.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(ABytes.data()));
  z.avail_in = static_cast<uInt>(ABytes.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  const int r = deflate(&z, Z_FINISH);
  const std::size_t tamanho = z.total_out;
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw dfe::EVORuDFeException("Falha ao compactar o documento.");
  saida.resize(tamanho);
  return platform::EncodeBase64(saida);
}

}  // namespace nfse::nacional
