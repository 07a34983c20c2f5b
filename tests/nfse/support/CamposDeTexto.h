#pragma once
// The free-text fields of a note that the tests of the readers check by
// name: a field's name and how to read it from the note.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nfse/framework/NFSe.h"

namespace testnfse {

using TCampoTexto = std::pair<const char*, std::function<std::string(const nfse::TNFSe&)>>;

// The names, addresses and e-mails of the provider and the taker.
inline std::vector<TCampoTexto> CamposDasPartes() {
  using nfse::TNFSe;
  return {
      {"Prestador.RazaoSocial", [](const TNFSe& n) { return n.Prestador.RazaoSocial; }},
      {"Prestador.Endereco.Endereco", [](const TNFSe& n) { return n.Prestador.Endereco.Endereco; }},
      {"Prestador.Endereco.Complemento", [](const TNFSe& n) { return n.Prestador.Endereco.Complemento; }},
      {"Prestador.Endereco.Bairro", [](const TNFSe& n) { return n.Prestador.Endereco.Bairro; }},
      {"Prestador.Contato.Email", [](const TNFSe& n) { return n.Prestador.Contato.Email; }},
      {"Tomador.RazaoSocial", [](const TNFSe& n) { return n.Tomador.RazaoSocial; }},
      {"Tomador.Endereco.Endereco", [](const TNFSe& n) { return n.Tomador.Endereco.Endereco; }},
      {"Tomador.Endereco.Complemento", [](const TNFSe& n) { return n.Tomador.Endereco.Complemento; }},
      {"Tomador.Endereco.Bairro", [](const TNFSe& n) { return n.Tomador.Endereco.Bairro; }},
      {"Tomador.Contato.Email", [](const TNFSe& n) { return n.Tomador.Contato.Email; }},
  };
}

// The list given with the fields added after it.
inline std::vector<TCampoTexto> Com(std::vector<TCampoTexto> campos, const std::vector<TCampoTexto>& mais) {
  campos.insert(campos.end(), mais.begin(), mais.end());
  return campos;
}

}  // namespace testnfse
