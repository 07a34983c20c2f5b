#pragma once
// The features of the management window that live in files of their own
// (the manifest events and their send page, the list actions on event
// files, the items page, categories, cost centres, purchase orders). Each
// is a class derived from IExtensaoGerenciar, made by the window when it is
// created and freed with it; it builds its controls into the window's
// pages (TfrmGerenciarDFe::Pagina), wires the window's placeholder buttons
// (TfrmGerenciarDFe::LigaAcao), runs its long actions through
// TfrmGerenciarDFe::Executa and reads the window's tables and state through
// TfrmGerenciarDFe::Controle().
#include <memory>
#include <vector>

namespace gerenciar {

class TfrmGerenciarDFe;
struct TVisibilidadeGerenciar;
enum class TPagina;

class IExtensaoGerenciar {
 public:
  virtual ~IExtensaoGerenciar() = default;
  // At each opening, after the window read the company configuration and
  // applied its own visibility rules: the feature shows or hides its
  // controls by the same rules.
  virtual void Abertura(const TVisibilidadeGerenciar& visibilidade) { (void)visibilidade; }
  // When the window is shown, after it enabled its own controls.
  virtual void FormShow() {}
  // After a list search filled the page's grid (tbNFe, tbCTe or tbNFSe).
  virtual void ListaCarregada(TPagina pagina) { (void)pagina; }
  // Asked before the window closes; false keeps it open.
  virtual bool PodeFechar() { return true; }
};

// Makes one feature for a new window.
using TFabricaExtensaoGerenciar = std::unique_ptr<IExtensaoGerenciar> (*)(TfrmGerenciarDFe& janela);

// The features of the window, in the order they are made. A new feature
// adds its factory to the list in ExtensoesGerenciar.cpp.
const std::vector<TFabricaExtensaoGerenciar>& ExtensoesGerenciar();

}  // namespace gerenciar
