// The CT-e distribution reply (see Distribuicao.h).
#include "Distribuicao.h"
#include "dfe/cte/pcnConversaoCTe.h"

ALVO_FUZZ(DistribuicaoCTe) {
  static const bool registrado = (dfe::cte::RegistrarConversoresCTe(), true);
  (void)registrado;
  fuzz::FuzzDistribuicao(dados, "CTe");
}
