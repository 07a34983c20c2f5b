#pragma once
// TDistribuicaoDFe (CT-e): one call of the national CT-e distribution
// service ("CTeDistribuicaoDFe") by last NSU (or one NSU, or a key). It
// writes the request, reads the reply into retDistDFeInt, names every
// document and saves it when the file settings ask for it; ListaArqs holds
// file names (without folder).
#include <string>

#include "dfe/cte/CTeWebService.h"
#include "dfe/nfe/DistribuicaoDFeModelo.h"

namespace dfe::cte {

class TDistribuicaoDFe : public TDistribuicaoDFeModelo<TCTeWebService> {
 public:
  explicit TDistribuicaoDFe(TVORuDFe& AOwner);

  void Clear() override;

  // The access key of a call by key (the other inputs are in the base).
  std::string chCTe;

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
};

}  // namespace dfe::cte
