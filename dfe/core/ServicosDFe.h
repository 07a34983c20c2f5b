#pragma once
// The service-address table of a DF-e model and its lookup.
//
// The table is INI text: a section per model, place (state or shared
// authorizer) and environment ("NFe_SP_P"), an entry per service and version
// ("NfeStatusServico_4.00=https://..."), "Usar" redirecting what a section
// does not list to another section, and "SoapAction"/"WSDL" naming sections
// that give each service's SOAP action and namespace. It comes from a file
// (when one exists under the configured name) or from the embedded resource,
// is read once at the first lookup and kept for the object's life.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/pcnConversao.h"
#include "platform/IniFile.h"

namespace dfe {

class TServicosDFe {
 public:
  // resourceName: the embedded table ("VORuNFeServicos", "VORuCTeServicos");
  // iniServicos: a file that replaces it when it exists (empty: none).
  explicit TServicosDFe(std::string resourceName = {}, std::string iniServicos = {});

  const std::string& ResourceName() const { return FResourceName; }
  void SetResourceName(std::string value) { FResourceName = std::move(value); }
  const std::string& IniServicos() const { return FIniServicos; }
  void SetIniServicos(std::string value) { FIniServicos = std::move(value); }

  // Lines of the table. Lines placed here before the first lookup are used
  // instead of the file and the resource.
  std::vector<std::string> Params;

  // The bytes of the file named by IniServicos (trimmed) when it exists,
  // else empty.
  std::string LerParamsArquivo() const;
  // The embedded table named ResourceName; throws EVORuDFeException when
  // there is none.
  std::string LerParamsRecurso() const;
  // Fills Params from the file, or from the resource when the file gives nothing.
  void LerParams();

  // Parses Params (filling it first when empty) into the in-memory table;
  // with somenteUmaVez, does nothing when that was done already.
  void CarregarParamsIni(bool somenteUmaVez);
  bool IniParamsCarregado() const { return FPIniParamsCarregado; }
  const platform::TMemIniFile& IniParams() const { return FPIniParams; }

  // One section's entry for a service: the key with `versao` ("0.00"), else
  // the key of the highest listed version above 0 and not above `versao`.
  // `versao` becomes the version found (0 when none); `url` its value.
  // A missing section leaves `versao` as it was and `url` empty.
  void LerServicoChaveDeParams(std::string_view nomeSessao, std::string_view nomeServico, double& versao,
                               std::string& url);
  // The same lookup in a SOAP action or namespace section.
  void LerDeParams(std::string_view nomeSessao, std::string_view nomeServico, double& versao,
                   std::string& valor);

  // The full lookup: the section of model, place and environment, following
  // "Usar" until a section lists the service. Throws EVORuDFeException for
  // an empty model or place, a missing section, a section without the
  // address and without "Usar", and a circular redirection. `versao` becomes
  // the version settled on (or stays as asked when none was found).
  void LerServicoDeParams(std::string_view modeloDFe, std::string_view uf, TpcnTipoAmbiente tipoAmbiente,
                          std::string_view nomeServico, double& versao, std::string& url, std::string& servico,
                          std::string& soapAction);
  void LerServicoDeParams(std::string_view modeloDFe, std::string_view uf, TpcnTipoAmbiente tipoAmbiente,
                          std::string_view nomeServico, double& versao, std::string& url);
  double LerVersaoDeParams(std::string_view modeloDFe, std::string_view uf, TpcnTipoAmbiente tipoAmbiente,
                           std::string_view nomeServico, double versaoBase);
  std::string LerURLDeParams(std::string_view modeloDFe, std::string_view uf, TpcnTipoAmbiente tipoAmbiente,
                             std::string_view nomeServico, double versaoBase);

  // Optional: the version of the schema file that fixes a service's version
  // (0 when none fits). The component sets it from its schema folder.
  std::function<double(std::string_view nomeServico, double versao)> VersaoDoSchema;

  // The default replacement file of a table: the application folder, the
  // resource name and ".ini".
  static std::string IniServicosPadrao(std::string_view resourceName);

 private:
  std::string FResourceName;
  std::string FIniServicos;
  platform::TMemIniFile FPIniParams;
  bool FPIniParamsCarregado = false;
};

}  // namespace dfe
