#pragma once
// A component on the national NFS-e environment: the municipality table of
// the test has the "PadraoNacional" section pointing at the fake national
// API, São Paulo (3550308) selects the national provider, and Campinas is
// there for the city names. The company's certificate comes from the test
// authority; files are saved.
#include <string>

#include "../framework/AmbienteNFSe.h"
#include "fakes/FakeNFSeNacional.h"
#include "nfse/nacional/ProvedorPadraoNacional.h"
#include "nfse/nacional/RegistroNacional.h"
#include "platform/Text.h"

namespace testnfse {

// A 50-digit access key whose note number (characters 24 to 36) is `numero`.
inline std::string ChaveNacional(int numero) {
  std::string n = std::to_string(numero);
  return "35503082133444555000166" + std::string(13 - n.size(), '0') + n + "26030000000001";
}

// The rows of a list, one per line, for failure messages.
inline std::string Descricoes(const nfse::TNFSeEventoCollection& lista) {
  std::string r;
  for (int i = 0; i < lista.Count(); ++i) r += lista.Items(i).Codigo + " " + lista.Items(i).Descricao + "\n";
  return r;
}

// The NFS-e fixture with its key, note number and DPS number.
inline std::string NFSeNacional(const std::string& chave, int numero, int dps) {
  return fakes::FakeNFSeNacional::NotaModelo(chave, numero, dps);
}

// The event fixture: the key, the six-digit code and the sequence.
inline std::string EventoNacional(const std::string& chave, const std::string& codigo, int seq) {
  return fakes::FakeNFSeNacional::EventoModelo(chave, codigo, seq);
}

struct AmbienteNacional : AmbienteNFSe {
  AmbienteNacional() {
    nfse::RegistrarPadraoNacionalNFSe();
    GravarTabelaMunicipios(home.path(), api.SecaoTabela() +
                                            "\n[3550308]\nNome=São Paulo\nUF=SP\nProvedor=PadraoNacional\nVersao=1.00\n"
                                            "\n[3509502]\nNome=Campinas\nUF=SP\nProvedor=\n");
    Configurar(nfse);
    nfse.Configuracoes().Arquivos().Salvar = true;
    nfse.Configuracoes().Geral().SetCodigoMunicipio(3550308);
    // The national schemas are not shipped: an open schema of the two
    // signed documents stands in for them.
    const std::string ns = "http://www.sped.fazenda.gov.br/nfse";
    GravarTexto(pastaSchemas / "PadraoNacional" / "1.00" / "DPS_v1.00.xsd", SchemaAberto(ns, {"DPS"}));
    GravarTexto(pastaSchemas / "PadraoNacional" / "1.00" / "pedRegEvento_v1.00.xsd", SchemaAberto(ns, {"pedRegEvento"}));
  }

  nfse::TVORuNFSeProviderPadraoNacional& Provedor() {
    return dynamic_cast<nfse::TVORuNFSeProviderPadraoNacional&>(*nfse.Provider());
  }

  fakes::FakeNFSeNacional api{srv};
  nfse::TVORuNFSe nfse;
};

}  // namespace testnfse
