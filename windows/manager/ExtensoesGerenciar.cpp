#include "windows/manager/ExtensoesGerenciar.h"

#include "windows/manager/ManifestoGerenciar.h"

namespace gerenciar {

const std::vector<TFabricaExtensaoGerenciar>& ExtensoesGerenciar() {
  // One line per feature, e.g. "&CriaManifestoNFe," with
  //   std::unique_ptr<IExtensaoGerenciar> CriaManifestoNFe(TfrmGerenciarDFe& janela);
  // declared in the feature's header.
  static const std::vector<TFabricaExtensaoGerenciar> extensoes = {&CriaManifestoGerenciar};
  return extensoes;
}

}  // namespace gerenciar
