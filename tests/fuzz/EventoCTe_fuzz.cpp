// The CT-e event reply reader (see Eventos.h).
#include "Eventos.h"
#include "dfe/cte/RetEventoCTe.h"

// Three checks run on one input: a plain read, two reads into one object, and a read-back of each
// result alone. The count of the first read is the reference the other two steps compare against.
ALVO_FUZZ(EventoCTe) {
  using dfe::cte::TRetEventoCTe;
  TRetEventoCTe ret;
  const bool lido = fuzz::LerEventos(ret, dados);
  // An empty text must never be reported as read.
  EXIGIR(!dados.empty() || !lido, "texto vazio lido");
  const int resultados = ret.retEvento.Count();
  // Only a successful read with results ties the reply's cStat and xMotivo to the last result,
  // e.g. item 2 when three were read.
  if (lido && resultados > 0) {
    const auto& ultimo = ret.retEvento.Items(resultados - 1).RetInfEvento;
    EXIGIR(ret.cStat == ultimo.cStat && ret.xMotivo == ultimo.xMotivo, "cStat/xMotivo não são os do último resultado");
  }

  TRetEventoCTe duas;
  fuzz::LerEventos(duas, dados);
  fuzz::LerEventos(duas, dados);
  // Each read must append, so the second one doubles the count instead of replacing it.
  EXIGIR(duas.retEvento.Count() == 2 * resultados, "a segunda leitura não acrescentou os resultados");

  if (!fuzz::SemDeclaracaoDeTipo(dados)) return;
  for (int i = 0; i < resultados; ++i) {
    const auto& r = ret.retEvento.Items(i).RetInfEvento;
    TRetEventoCTe relido;
    // A lone retEventoCTe holding the result's XML must yield exactly one result, with the same
    // fields and chCTe.
    fuzz::LerEventos(relido, "<retEventoCTe>" + r.XML + "</retEventoCTe>");
    EXIGIR(relido.retEvento.Count() == 1, "o resultado escrito de volta não é lido");
    const auto& s = relido.retEvento.Items(0).RetInfEvento;
    fuzz::ExigirMesmoResultado(r, s);
    EXIGIR(r.chCTe == s.chCTe, "chCTe relido diferente");
  }
}
