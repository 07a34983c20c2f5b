#pragma once
// Horus: ABRASF 1.00 written in the ABRASF 2 namespace, nothing signed, the
// batch with the attribute "versao"; each message escaped in "xml" of
// "ser:<message root>". The service's namespace and SOAP actions belong to
// the municipality: its alias (the parameter "AliasCidade" of the table,
// "teste" in homologation) is the first label of the provider's host, the
// namespace that host followed by "/service?wsdl", and each action the
// namespace, "#" and the message root. A request in production for a
// municipality whose table gives no alias is refused, naming the parameter,
// instead of going out to a host without its first label.
#include <string>
#include <utility>
#include <vector>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_Horus : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_Horus : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
// The service's namespace and SOAP actions are the municipality's, read at
// each request from the environment in use.
class TVORuNFSeWebserviceHorus : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // "teste" in homologation; else the table's "AliasCidade" (empty without it).
  std::string AliasCidade() const;
  // The declaration of the prefix "ser": the alias's service URI.
  std::string Namespace() const;
  // The service URI and "#", which each operation's message root follows.
  std::string SoapAction() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
  // "AliasCidade" while the alias is empty (production only: homologation's
  // is "teste"): the namespace and the actions are built of it.
  std::vector<std::string> ParametrosAusentes() const override;
};

class TVORuNFSeProviderHorus
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceHorus, TNFSeR_Horus,
                                         TNFSeW_Horus> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The service URI of a municipality's alias.
  static std::string ServicoDoAlias(const std::string& AAlias);

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
