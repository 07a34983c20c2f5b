#pragma once
// The municipal NFS-e services that the download window's consults of the
// demo companies reach, played on loopback beside the national services:
// the twenty municipalities of the services-taken consult, which include the
// demo companies' own (São Paulo, Vila Velha), each answering in its
// provider's dialect at an address of its own. A company's own municipality
// answers a services-taken consult that names the company with a couple of
// notes the company took (São Paulo in its own layout, Vila Velha in the
// ABRASF 2.03 form of SmarAPD); every other request gets the dialect's answer
// without notes. No client certificate is demanded: some providers present
// none.
//
// Like the rest of the demo it is not part of the system; the municipality
// table written for the run folder points these municipalities here.
#include <map>
#include <string>
#include <vector>

#include "demo/EmpresasDemo.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "platform/DateTime.h"

namespace demo {

class TNFSeMunicipalDemo {
 public:
  TNFSeMunicipalDemo(const fakes::TestPki& pki, platform::TDateTime agora, const std::vector<TEmpresaDemo>& empresas);

  // The IBGE codes of the municipalities played, and the address of each.
  std::vector<int> Municipios() const;
  std::string Url(int codigoIBGE) const;
  // The municipality table (as text, its lines and code page kept) with the
  // service addresses of every municipality played replaced by its address
  // here, production and homologation alike (and, for a municipality whose
  // provider declares the table's service namespace and whose row gives none,
  // that address as its namespace too).
  std::string ApontaTabela(const std::string& tabela) const;

  // The numbers of the notes the company takes in its municipality.
  std::vector<std::string> NumerosTomados(const std::string& cnpj) const;
  // The requests that reached a municipality.
  std::size_t Requisicoes(int codigoIBGE) const;

 private:
  struct TNota {
    std::string Numero, CodigoVerificacao;
    platform::TDateTime Emissao = 0;
    std::string PrestadorCNPJ, PrestadorNome, PrestadorIM;
    std::string TomadorCNPJ, TomadorNome;
    int CodigoMunicipio = 0;
    std::string UF;
    double Valor = 0;
    std::string Discriminacao;
  };
  static std::string CompNfse(const TNota& n);
  static std::string NFeSaoPaulo(const TNota& n);
  fakes::Reply Atende(int codigoIBGE, const fakes::Request& r) const;

  std::vector<TNota> notas_;
  // The dialect's answer without notes, by municipality (those read from the
  // tests' fixtures).
  std::map<int, fakes::Reply> semNotas_;
  fakes::TlsServer srv_;
};

}  // namespace demo
