#pragma once
// Large NFS-e consult replies for the benchmarks, as municipal services send
// them: a month of services taken by a large company, notes of several
// hundred issuers, each numbering its notes and RPS on its own (so many
// notes share an RPS number), with accented names, "&" in texts and long
// service descriptions, each note signed. The same seed
// always gives the same bytes.
//
// The shapes:
// - the ABRASF 2 consult of services taken ("ConsultarNfseServicoTomadoResposta"
//   in "outputXML" of a SOAP 1.1 reply), the answer as markup or escaped as
//   the element's text, the notes' free texts as escaped text or in CDATA
//   sections;
// - the ABRASF 1 consult of notes ("ConsultarNfseResposta" escaped in
//   "return", as Ginfes answers its "ConsultarNfseV3");
// - São Paulo's consult of notes received ("RetornoConsulta" escaped in
//   "RetornoXML").
#include <cstddef>
#include <string>

namespace bench {

enum class TFormaResposta {
  Marcacao,   // the answer as markup inside the reply
  Escapada,   // the answer escaped as the text of the element
};

struct TRespostaNFSe {
  std::string corpo;         // the HTTP body (the SOAP envelope)
  std::size_t notas = 0;     // notes it carries
  std::string primeiroNumero;  // the NFS-e number of its first note
};

// ABRASF 2 (2.03 layout): the reply of ConsultarNfseServicoTomado.
TRespostaNFSe GerarRespostaAbrasf2(int notas, TFormaResposta forma, bool textosEmCDATA, unsigned semente = 20240611);
// ABRASF 1: Ginfes's reply of ConsultarNfseV3 (the consult of a period).
TRespostaNFSe GerarRespostaAbrasf1(int notas, unsigned semente = 20240611);
// São Paulo: the reply of ConsultaNFeRecebidas; and its page without notes.
TRespostaNFSe GerarRespostaSaoPaulo(int notas, unsigned semente = 20240611);
std::string RespostaSaoPauloSemNotas();

}  // namespace bench
