/*
 * Registers the bases first, then the ABRASF 1, ABRASF 2 and own-layout provider groups, in that
 * order.
 */
#include "nfse/providers/RegistroProvedores.h"

#include "nfse/bases/RegistroBases.h"
#include "nfse/providers/abrasf1/Registro.h"
#include "nfse/providers/abrasf2/Registro.h"
#include "nfse/providers/proprios/Registro.h"

namespace nfse {

void RegistrarProvedoresNFSe() {
  RegistrarBasesNFSe();
  RegistrarProvedoresABRASFv1();
  RegistrarProvedoresABRASFv2();
  RegistrarProvedoresProprios();
}

}  // namespace nfse
