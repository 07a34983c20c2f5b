// The NF-e distribution reply (see Distribuicao.h).
#include "Distribuicao.h"
#include "dfe/nfe/pcnConversaoNFe.h"

ALVO_FUZZ(DistribuicaoNFe) {
  static const bool registrado = (dfe::nfe::RegistrarConversoresNFe(), true);
  (void)registrado;
  fuzz::FuzzDistribuicao(dados, "NFe");
}
