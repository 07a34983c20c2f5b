#pragma once
// The ABRASF 1.00 test municipalities with the provider classes of this
// layer registered, open schemas for the BHISS and CIGA messages, and the
// replies of their SOAP bindings as the services send them: the answer
// escaped as the text of "outputXML", or in a CDATA section there.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "nfse/bases/AmbienteAbrasf1.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/providers/RegistroProvedores.h"
#include "nfse/support/HarnessDialeto.h"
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

// The same reply with the answer in a CDATA section, as other services send it.
inline fakes::Reply RespostaEmCDATA(const std::string& elemento, const std::string& ns, const std::string& resposta,
                                    int status = 200) {
  return fakes::FakeNFSe::Soap11("<ns2:" + elemento + " xmlns:ns2=\"" + ns + "\"><outputXML><![CDATA[" + resposta +
                                     "]]></outputXML></ns2:" + elemento + ">",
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

// The same answers (the notes of "consultar-nfse.xml", the messages of
// "mensagens.xml"), sent by the service of the municipality escaped and in a
// CDATA section, each to a component of its own: the consult leaves the same
// notes and messages (Resultado), among them those the answers hold.
// AResposta gives the answer of a fixture as the service sends it.
inline void ConferirRespostaEscapadaOuEmCDATA(int municipio, const std::string& path, const std::string& acao,
                                              const std::string& elemento, const std::string& ns,
                                              const std::function<std::string(const std::string&)>& AResposta,
                                              const std::function<void(nfse::TVORuNFSe&)>& consultar) {
  struct Caso {
    const char* fixture;
    std::string linha;  // a line the answer gives
  };
  const Caso casos[] = {
      {"consultar-nfse.xml", "2|Numero|303"},
      {"mensagens.xml", "Erros|E180|Não existe NFS-e para o período <março> & prestador informados."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fixture);
    const std::string resposta = AResposta(FixtureAbrasf1(c.fixture));
    std::vector<std::string> resultados[2];
    for (int forma = 0; forma < 2; ++forma) {
      AmbienteProvedoresAbrasf1 a;
      a.Municipio(municipio);
      a.servico.Responder(path, acao, forma == 0 ? RespostaEscapada(elemento, ns, resposta)
                                                 : RespostaEmCDATA(elemento, ns, resposta));
      consultar(a.nfse);
      resultados[forma] = Resultado(a.nfse, a.nfse.WebService().ConsultaNFSe);
    }
    EXPECT_NE(std::find(resultados[0].begin(), resultados[0].end(), c.linha), resultados[0].end())
        << ::testing::PrintToString(resultados[0]);
    EXPECT_EQ(resultados[1], resultados[0]);
  }
}

}  // namespace testnfse
