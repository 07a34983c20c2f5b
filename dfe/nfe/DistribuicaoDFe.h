#pragma once
// TDistribuicaoDFe (NF-e): one call of the national NF-e distribution
// service ("NFeDistribuicaoDFe"): by last NSU, by one NSU or by access key.
// It writes the request, reads the reply into retDistDFeInt, names every
// document and saves it when the file settings ask for it; ListaArqs holds
// full names (folder and file).
#include <string>

#include "dfe/nfe/DistribuicaoDFeModelo.h"
#include "dfe/nfe/NFeWebService.h"

namespace dfe::nfe {

class TDistribuicaoDFe : public TDistribuicaoDFeModelo<TNFeWebService> {
 public:
  explicit TDistribuicaoDFe(TVORuDFe& AOwner);

  void Clear() override;

  // The access key of a call by key (the other inputs are in the base).
  std::string chNFe;

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
};

}  // namespace dfe::nfe
