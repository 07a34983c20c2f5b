// The NF-e event reply reader (see Eventos.h).
#include "Eventos.h"
#include "dfe/nfe/RetEventoNFe.h"

// The same checks as the CT-e target, but with no rule tying the reply's cStat to its last result.
// The re-read also wraps each result in both retEnvEvento and retEvento.
ALVO_FUZZ(EventoNFe) {
  using dfe::nfe::TRetEventoNFe;
  TRetEventoNFe ret;
  const bool lido = fuzz::LerEventos(ret, dados);
  EXIGIR(!dados.empty() || !lido, "texto vazio lido");
  const int resultados = ret.retEvento.Count();

  TRetEventoNFe duas;
  fuzz::LerEventos(duas, dados);
  fuzz::LerEventos(duas, dados);
  // Results are never cleared between reads: two reads of one text give twice the first count.
  EXIGIR(duas.retEvento.Count() == 2 * resultados, "a segunda leitura não acrescentou os resultados");

  if (!fuzz::SemDeclaracaoDeTipo(dados)) return;
  for (int i = 0; i < resultados; ++i) {
    const auto& r = ret.retEvento.Items(i).RetInfEvento;
    TRetEventoNFe relido;
    fuzz::LerEventos(relido, "<retEnvEvento><retEvento>" + r.XML + "</retEvento></retEnvEvento>");
    EXIGIR(relido.retEvento.Count() == 1, "o resultado escrito de volta não é lido");
    const auto& s = relido.retEvento.Items(0).RetInfEvento;
    fuzz::ExigirMesmoResultado(r, s);
    EXIGIR(r.chNFe == s.chNFe, "chNFe relido diferente");
    // The pending keys are compared by count only, not by value.
    EXIGIR(r.chNFePend.Count() == s.chNFePend.Count(), "chNFePend relido diferente");
  }
}
