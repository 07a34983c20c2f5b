#include "windows/manager/ExtensoesGerenciar.h"

#include "windows/manager/ManifestoGerenciar.h"
#include "windows/manager/CentroCustoGerenciar.h"
#include "windows/manager/ItensGerenciar.h"

namespace gerenciar {

const std::vector<TFabricaExtensaoGerenciar>& ExtensoesGerenciar() {
  // One line per feature, e.g. "&CriaManifestoNFe," with
  //   std::unique_ptr<IExtensaoGerenciar> CriaManifestoNFe(TfrmGerenciarDFe& janela);
  // declared in the feature's header.
  static const std::vector<TFabricaExtensaoGerenciar> extensoes = {
      &CriaItensGerenciar,
      // After the items page, which it plugs into.
      &CriaCentroCustoGerenciar,
      &CriaManifestoGerenciar,
  };
  return extensoes;
}

}  // namespace gerenciar
