#pragma once
// A component on one own-layout provider (IPM, Agili, Aspec ...) for the
// municipality of Jaraguá do Sul (4208906, TOM code 8175), every address of
// its section on the fake service's "/ws" (or the address given), with more
// lines of the section when given ("Params=...", "ProNameSpace=..."); the
// table also names Florianópolis (4205407, TOM 8105) for the readers.
#include <functional>
#include <string>
#include <vector>

#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace testnfse {

inline constexpr int kIbgeJaragua = 4208906;

struct AmbienteProprio : AmbienteNFSe {
  // AEndereco: the section's address ("{servico}" the fake service's root);
  // empty: no address at all.
  AmbienteProprio(const std::string& AProvedor, const std::string& AVersao, const std::string& ASecao = {},
                  const std::string& AEndereco = "{servico}/ws")
      // The service takes connections without a client certificate: the
      // tests check whether one came.
      : AmbienteNFSe(fakes::TlsServer::Options{.requireClientCertificate = false}) {
    nfse::RegistrarProvedoresNFSe();
    const std::string endereco = platform::ReplaceAll(AEndereco, "{servico}", servico.Url(""));
    std::string secao = "[4208906]\nNome=Jaraguá do Sul\nUF=SC\nProvedor=" + AProvedor + "\nVersao=" + AVersao + "\n";
    if (!endereco.empty()) secao += "ProRecepcionar=" + endereco + "\nHomRecepcionar=" + endereco + "\n";
    GravarTabelaMunicipios(home.path(), secao + ASecao + "\n[4205407]\nNome=Florianópolis\nUF=SC\n");
    Configurar(nfse);
    nfse.Configuracoes().Geral().SetCodigoMunicipio(kIbgeJaragua);
  }

  // Every request that reached the service (routed or not).
  std::size_t Enviados() const { return srv.Requests().size(); }
  // The text of a fixture file below tests/fixtures/nfse/.
  static std::string Fixture(const std::string& relativo) {
    return testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + relativo));
  }
  // The rows of a list as "code|text"; with ASoCodigoX999, an "X999" row as
  // its code alone (its text names an address or a parser's detail).
  static std::vector<std::string> Linhas(const nfse::TNFSeEventoCollection& ALista, bool ASoCodigoX999 = false) {
    std::vector<std::string> r;
    for (int i = 0; i < ALista.Count(); ++i) {
      const auto& item = ALista.Items(i);
      r.push_back(ASoCodigoX999 && item.Codigo == "X999" ? item.Codigo : item.Codigo + "|" + item.Descricao);
    }
    return r;
  }
  // A note read from the text by the provider, as the notes list reads one.
  nfse::TNFSe& Ler(const std::string& texto) {
    nfse.NotasFiscais().Clear();
    nfse.NotasFiscais().LoadFromString(texto, false);
    return nfse.NotasFiscais().Items(0).NFSe();
  }

  nfse::TVORuNFSe nfse;
};

// The message of what the call raises; "sem exceção" when it raises nothing.
inline std::string Excecao(const std::function<void()>& AChamada) {
  try {
    AChamada();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "sem exceção";
}

inline fakes::Reply RespostaXml(const std::string& corpo) { return fakes::Reply::Ok(corpo, "text/xml; charset=utf-8"); }

}  // namespace testnfse
