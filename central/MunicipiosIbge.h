#pragma once
// The IBGE municipality table of the stand-in (MUNICIPIOS_IBGE): every
// municipality of the embedded public table (resources/data/municipios.csv:
// IBGE code, TOM code, name, state), names in upper case as the register
// shows them, the state by the code's first two digits.
#include "central/CentralDatabase.h"

namespace central {

// Adds the municipalities whose IBGE code the table does not hold yet, with
// ids after the highest one; rows already there (and their ids, which
// companies refer to) stay as they are. Returns how many were added.
int CompletaMunicipiosIbge(CentralDatabase& db);

}  // namespace central
