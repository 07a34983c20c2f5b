#pragma once
// A realistic set of NF-e distribution replies for the benchmarks: SOAP 1.2
// envelopes as the national service sends them, each a "retDistDFeInt" with
// its "docZip" documents gzip-compressed and Base64-encoded. Half of the
// documents are note summaries ("resNFe", about 0.45 KB), half full notes
// ("nfeProc", 6 to 15 KB: issuer, recipient, several items with their taxes,
// totals, transport, billing, signature with certificate, protocol). The
// same seed always gives the same bytes.
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct TConjuntoRespostas {
  std::vector<std::string> envelopes;  // one SOAP reply each
  std::size_t documentos = 0;          // documents in all replies
  std::size_t bytesDocumentos = 0;     // their size once decompressed
  std::size_t menorNota = 0;           // smallest and largest full note
  std::size_t maiorNota = 0;
};

TConjuntoRespostas GerarRespostasDistribuicao(int respostas = 200, int documentosPorResposta = 50,
                                              unsigned semente = 20240510);

}  // namespace bench
