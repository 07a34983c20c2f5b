#pragma once
// What the sweeps of the download window's consults share: the classes of
// the municipalities the window asks by taker, and a sweep's rows by class.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nfse/framework/VORuNFSe.h"
#include "support/TempDir.h"
#include "windows/download/ConsultaNFSe.h"

namespace consultas_da_janela {

// The classes of the municipalities the window asks by taker.
inline const std::set<std::string>& ClassesPorTomador() {
  static const std::set<std::string> classes = [] {
    testsupport::ScopedAppHome home;
    std::set<std::string> r;
    for (const auto& m : download::MunicipiosTomados()) {
      if (!m.PorTomador) continue;
      nfse::TVORuNFSe componente;
      componente.Configuracoes().Geral().SetCodigoMunicipio(m.CodigoIBGE);
      if (componente.Provider()) r.insert(componente.Provider()->NomeClasse());
    }
    return r;
  }();
  return classes;
}

// A sweep's rows by their class (the row's `Classe`).
template <class TLinha>
std::map<std::string, TLinha> PorClasse(const std::vector<TLinha>& ALinhas) {
  std::map<std::string, TLinha> r;
  for (const TLinha& l : ALinhas) r.emplace(l.Classe, l);
  return r;
}

}  // namespace consultas_da_janela
