#pragma once
// A reply fixture checked against a public schema the program ships
// ("Schemas/NFSe/<provider>/<version>/nfse.xsd", written by
// dfe::InstalarSchemasOficiais), so that a fixture written from a provider's
// published schema is known to be what that schema allows.
#include <string>

#include "dfe/core/DFeSSLXmlSignLibXml2.h"
#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/SchemasOficiais.h"
#include "fakes/DFeSSLFacade.h"
#include "support/TempDir.h"

namespace testnfse {

// The validator's message for the document (its XML declaration allowed)
// against the shipped schema at that path below the application folder
// ("Schemas/NFSe/SmarAPD/2.04/nfse.xsd"); empty when it validates.
inline std::string ErrosNoSchemaPublico(const std::string& AXml, const std::string& ASchema) {
  static testsupport::TempDir pasta;
  static const bool instalado = dfe::InstalarSchemasOficiais(pasta.path()).empty();
  if (!instalado) return "schemas do programa não instalados";
  auto facade = fakes::FacadeWithPfx(fakes::SharedPki().Client());
  dfe::TDFeSSLXmlSignLibXml2 validador(*facade);
  std::string msg;
  if (validador.Validar(dfe::RemoverPrimeiraInstrucao(AXml), (pasta.path() / ASchema).string(), msg)) return {};
  return msg.empty() ? "documento inválido" : msg;
}

// The ABRASF 2.04 schema as ISSNet, DSF and SmarAPD publish it (the same
// bytes in each provider's folder).
inline constexpr const char* kSchemaABRASF204 = "Schemas/NFSe/SmarAPD/2.04/nfse.xsd";
// The ABRASF 2.03 schema, as Desenvolve publishes it (and SmarAPD 2.03).
inline constexpr const char* kSchemaABRASF203 = "Schemas/NFSe/SmarAPD/2.03/nfse.xsd";

}  // namespace testnfse
