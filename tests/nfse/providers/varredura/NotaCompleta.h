#pragma once
// The note the sweeps issue: everything a real issuer fills in (the RPS,
// dates, service with one item, values, provider and taker with address and
// contact), the free texts (names, description, item, additional data)
// holding markup characters, quotes and accents; the series of the service
// too, which only the DSF family writes. A class whose layout takes a field
// in another form than the common note gives (the DSF family's nine-digit
// activity code, the national layout's three-digit municipal tax code)
// gets it in that form.
#include <string>

#include "nfse/framework/VORuNFSe.h"

namespace testnfse {

// Adds the note of order AOrdem (RPS 10 + AOrdem) to the component's list.
void NotaCompleta(nfse::TVORuNFSe& n, int AOrdem, const std::string& AClasse);

}  // namespace testnfse
