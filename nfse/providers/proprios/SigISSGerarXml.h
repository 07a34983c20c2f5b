#pragma once
// TNFSeW_SigISS: the RPS of a note for SigISS's issue, a "GerarNota"
// document with the company's login ("DadosPrestador") and the RPS
// ("DescricaoRps": number, series, date, service, description, value and
// taker), the fields the layout's reader reads back. 1.01 and 1.03 write
// alike.
#include <string>

#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

// The login every SigISS request carries, from the issuer's configuration:
// "ccm" (municipal registration), "cnpj", in 1.03 "cpf" (the web-service
// user) and "senha", each trimmed.
std::string LoginSigISS(const TEmitenteConfNFSe& AEmitente, bool ACpf);

class TNFSeW_SigISS : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

class TNFSeW_SigISS101 : public TNFSeW_SigISS {
 public:
  using TNFSeW_SigISS::TNFSeW_SigISS;
};

class TNFSeW_SigISS103 : public TNFSeW_SigISS {
 public:
  using TNFSeW_SigISS::TNFSeW_SigISS;
};

}  // namespace nfse
