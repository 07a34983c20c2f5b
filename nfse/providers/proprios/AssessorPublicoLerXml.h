#pragma once
// TNFSeR_AssessorPublico: reads AssessorPublico's upper-case documents: a
// note ("NOTA" as the consults return it, with the provider and taker
// groups, cancellation data and services) or an RPS ("NOTAS"/"NOTA" of a
// batch).
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_AssessorPublico : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  // A note when the text holds "RPS" or "PRESTCPFCNPJ".
  TtpXML TipoDoDocumento(const std::string& AXml) const override;
};

}  // namespace nfse
