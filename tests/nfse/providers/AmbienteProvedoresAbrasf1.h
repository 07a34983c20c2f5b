#pragma once
// The ABRASF 1.00 test municipalities with the provider classes of this
// layer registered, open schemas for the BHISS and CIGA messages, and the
// replies of their SOAP bindings as the services send them: the answer
// escaped as the text of "outputXML".
#include <string>

#include "nfse/bases/AmbienteAbrasf1.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/providers/RegistroProvedores.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace testnfse {

inline std::string FixtureAbrasf1(const std::string& nome) {
  return testsupport::ReadFileBytes(testsupport::Fixture("nfse/abrasf1/" + nome));
}

// A SOAP 1.1 reply whose operation response carries the answer escaped.
inline fakes::Reply RespostaEscapada(const std::string& elemento, const std::string& ns, const std::string& resposta,
                                     int status = 200) {
  return fakes::FakeNFSe::Soap11("<ns2:" + elemento + " xmlns:ns2=\"" + ns + "\"><outputXML>" +
                                     nfse::mensagem::Escapar(resposta) + "</outputXML></ns2:" + elemento + ">",
                                 status);
}

struct AmbienteProvedoresAbrasf1 : AmbienteAbrasf1 {
  AmbienteProvedoresAbrasf1() {
    nfse::RegistrarProvedoresNFSe();
    const std::string xsd = SchemaAberto(kNsAbrasfNfse, {"ConsultarNfseEnvio", "ConsultarNfseFaixaEnvio", "CancelarNfseEnvio",
                                                         "GerarNfseEnvio", "EnviarLoteRpsEnvio"});
    GravarTexto(pastaSchemas / "CIGA" / "1.00" / "nfse.xsd", xsd);
    GravarTexto(pastaSchemas / "BHISS" / "1.00" / "nfse.xsd", xsd);
  }
};

}  // namespace testnfse
