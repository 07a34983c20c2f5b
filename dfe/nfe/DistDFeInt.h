#pragma once
// TDistDFeInt: writer of the "distDFeInt" request of the national NF-e and
// CT-e distribution services (by last NSU, by one NSU or by access key). The
// caller names the namespace, the version and the tags that differ between
// the families. Bad values never stop the writing: each records one alert in
// Gerador.ListaDeAlertas and the message is complete all the same.
#include <string>

#include "dfe/core/pcnConversao.h"
#include "dfe/core/pcnGerador.h"

namespace dfe {

class TDistDFeInt {
 public:
  // ANameSpace is the whole namespace attribute: xmlns="<uri>".
  TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, std::string AtagconsChDFe,
              std::string AtagchDFe, bool AGerarcUFAutor);

  // Writes the message into Gerador.ArquivoFormatoXML; true when no alert
  // was recorded.
  bool GerarXML();

  TGerador& Gerador() { return FGerador; }

  TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taHomologacao;
  int32_t cUFAutor = 0;
  std::string CNPJCPF;
  // NSUs as decimal digits; both are written with 15 digits. A text that is
  // not a number is written as given and recorded as an alert.
  std::string ultNSU;
  std::string NSU;
  std::string Chave;

 private:
  void wNSU(const char* ID, const char* TAG, const std::string& valor, const char* Descricao);

  TGerador FGerador;
  std::string FVersao;
  std::string FNameSpace;
  std::string FtagGrupoMsg;
  std::string FtagconsChDFe;
  std::string FtagchDFe;
  bool FGerarcUFAutor;
};

}  // namespace dfe
