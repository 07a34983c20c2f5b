#pragma once
// The members of a JSON note ("DadosNfse") that Aspec's reader and the JSON
// dialect of Bauhaus, XTRTecnologia and eISS read alike: the note's number,
// code, series and dates, and its values.
#include "nfse/framework/NFSe.h"
#include "nfse/providers/TabelaLeitura.h"

namespace nfse {

const leitura::TTabelaLeitura<TNFSe>& CamposNotaJson();
const leitura::TTabelaLeitura<TValores>& CamposValoresJson();

}  // namespace nfse
