#pragma once
// A note of an NFS-e layout the DANFSE does not know by name: each of the
// many municipal providers writes its notes in a layout of its own, XML or
// JSON, but they name the same facts alike ("RazaoSocialPrestador",
// "CPFCNPJTomador/CNPJ", "ValorServicos", "ValorISS", "Discriminacao" ...).
// The stored file is taken apart into its leaf values, each with its name
// and the names above it, and every block of the DANFSE takes the values
// whose names say what they are; the names of the party (provider, taker,
// intermediary) in an element's own name or in a group above it tell whose
// value it is.
#include <string>
#include <vector>

#include "central/report/Danfse.h"
#include "central/report/XmlTree.h"

namespace central::report {

// One leaf value of a stored file: its name and the names of the groups
// above it (nearest first), lower case without "_" and "-".
struct CampoNFSe {
  std::string nome;
  std::vector<std::string> acima;
  std::string texto;
};

std::vector<CampoNFSe> CamposXml(const XmlNode& raiz);
// Empty when the text is not a JSON object or array.
std::vector<CampoNFSe> CamposJson(const std::string& texto);

NotaServicoDanfse LerNFSeGenerica(const std::vector<CampoNFSe>& campos, const NomeMunicipio& municipio);

// "CAMPINAS - SP" for an IBGE code the lookup knows; else the code (or the
// name a layout wrote) with the state.
std::string NomeDoMunicipio(const NomeMunicipio& nome, const std::string& codigo, const std::string& uf);

}  // namespace central::report
