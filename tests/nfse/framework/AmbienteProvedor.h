#pragma once
// A component whose municipality (9999001, "WebISS" 2.02 in the test table)
// selects the test provider of ProvedorTeste.h, with its service on the fake
// NFS-e service ("/ws") and an open schema for its messages. Municipality
// 9999002 has the same provider and no address, 9999003 the same provider
// at a loopback port where nothing listens.
#include <string>
#include <vector>

#include "AmbienteNFSe.h"
#include "ProvedorTeste.h"
#include "support/PortaFechada.h"

namespace testnfse {

struct AmbienteProvedor : AmbienteNFSe {
  explicit AmbienteProvedor(fakes::TlsServer::Options opcoes = {}) : AmbienteNFSe(opcoes) {
    GravarTabelaMunicipios(home.path(), "[9999001]\nNome=Cidade Teste\nUF=SP\nProvedor=WebISS\nVersao=2.02\n"
                                        "ProRecepcionar=" + servico.Url("/ws") +
                                            "\nProLinkURL=https://cidade.teste/nfse?n=%NumeroNFSe%&c=%CodVerif%\n"
                                            "\n[9999002]\nNome=Sem Endereço\nUF=SP\nProvedor=WebISS\nVersao=2.02\n"
                                            "\n[9999003]\nNome=Fora do Ar\nUF=SP\nProvedor=WebISS\nVersao=2.02\n"
                                            "ProRecepcionar=https://127.0.0.1:" +
                                            std::to_string(testsupport::PortaFechada()) + "/ws\n");
    GravarTexto(pastaSchemas / "WebISS" / "2.02" / "nfse.xsd",
                SchemaAberto(kNsAbrasf, {"ConsultarNfseServicoTomadoEnvio", "ConsultarNfseFaixaEnvio", "ConsultarNfseEnvio",
                                         "ConsultarSituacaoLoteRpsEnvio", "CancelarNfseEnvio", "EnviarLoteRpsEnvio"}));
    Configurar(nfse);
    nfse.OnStatusChange = [this](dfe::TVORuDFe&) { status.push_back(nfse.Status()); };
    nfse.Configuracoes().Geral().SetCodigoMunicipio(9999001);
  }

  TProvedorTeste& Provedor() { return dynamic_cast<TProvedorTeste&>(*nfse.Provider()); }

  RegistroTemporario registro{"TVORuNFSeProviderWebISS202", &nfse::CriadorDeProvedor<TProvedorTeste>};
  nfse::TVORuNFSe nfse;
  std::vector<nfse::TStatusVORuNFSe> status;
};

}  // namespace testnfse
