// The decoding of a "docZip": Base64 text holding a gzip member, a zlib
// stream, a ZIP archive or a bare deflate stream. The first byte chooses:
//   bit 0 clear  the rest is taken as received, both as compressed bytes
//                and as Base64 text: only EVORuDFeException is raised, and
//                nothing beyond the size limit comes out;
//   bit 0 set    the rest is a document we compress (bits 1-2 pick the
//                form, bit 4 a ZIP of several entries, bit 3 Base64): it
//                inflates back to the same bytes.
#include <string>

#include "Alvo.h"
#include "Compressao.h"
#include "dfe/core/Exceptions.h"
#include "dfe/nfe/Descompactacao.h"
#include "platform/Base64.h"

ALVO_FUZZ(DocZip) {
  if (dados.empty()) return;
  const unsigned escolha = static_cast<unsigned char>(dados[0]);
  dados.remove_prefix(1);

  if (escolha & 1) {
    const std::string comprimido = fuzz::Comprimir(dados, fuzz::FormatoEscolhido(escolha >> 1, escolha & 16));
    std::string volta;
    try {
      volta = (escolha & 8) ? dfe::DecodificarDocZip(platform::EncodeBase64(comprimido))
                            : dfe::DescompactarDocumento(comprimido);
    } catch (const dfe::EVORuDFeException& e) {
      EXIGIR(false, std::string("um documento compactado por nós foi recusado: ") + e.what());
    }
    EXIGIR(volta == dados, "o documento não volta como foi compactado");
    return;
  }

  for (bool base64 : {false, true}) {
    try {
      const std::string saida = base64 ? dfe::DecodificarDocZip(dados) : dfe::DescompactarDocumento(dados);
      EXIGIR(saida.size() <= dfe::kMaiorDocumentoDescompactado, "documento acima do limite");
    } catch (const dfe::EVORuDFeException&) {
    }
  }
}
