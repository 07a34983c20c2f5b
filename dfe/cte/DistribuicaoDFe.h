#pragma once
// TDistribuicaoDFe (CT-e): one call of the national CT-e distribution
// service ("CTeDistribuicaoDFe") by last NSU (or one NSU, or a key). It
// writes the request, reads the reply into retDistDFeInt, names every
// document and saves it when the file settings ask for it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dfe/cte/CTeWebService.h"
#include "dfe/nfe/RetDistDFeInt.h"

namespace dfe::cte {

class TDistribuicaoDFe : public TCTeWebService {
 public:
  explicit TDistribuicaoDFe(TVORuDFe& AOwner);

  void Clear() override;

  // Inputs, set before each call.
  int32_t cUFAutor = 0;
  std::string CNPJCPF;
  std::string ultNSU;
  std::string NSU;
  std::string chCTe;

  // Outputs of the last call.
  const std::string& NomeArq() const { return FNomeArq; }
  // File names (without folder) of the documents that received a name.
  const std::vector<std::string>& ListaArqs() const { return FListaArqs; }
  TRetDistDFeInt& retDistDFeInt() { return *FretDistDFeInt; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarMsgErro(const std::exception& E) override;

 private:
  std::string ObterPastaDocumento(const TdocZipCollectionItem& item);

  std::string FNomeArq;
  std::vector<std::string> FListaArqs;
  std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

}  // namespace dfe::cte
