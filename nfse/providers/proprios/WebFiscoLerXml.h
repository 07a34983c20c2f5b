#pragma once
// TNFSeR_WebFisco: reads the two flat records of the WebFisco layout into
// the note model: the note record of the consult replies and the RPS
// record. Every value is a direct child of the record's root; repeated
// values are elements numbered from 1 ("nfeitemserv1", "nfenumfatura1" ...),
// and a list ends at the first number missing. The other members of the
// family read with the same reader under their own names.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_WebFisco : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;

 protected:
  std::string_view MarcaNFSe() const override { return "Nfe"; }
};

class TNFSeR_Facundo : public TNFSeR_WebFisco {
 public:
  using TNFSeR_WebFisco::TNFSeR_WebFisco;
};
class TNFSeR_FGMaiss : public TNFSeR_WebFisco {
 public:
  using TNFSeR_WebFisco::TNFSeR_WebFisco;
};
class TNFSeR_PriMax : public TNFSeR_WebFisco {
 public:
  using TNFSeR_WebFisco::TNFSeR_WebFisco;
};
class TNFSeR_Sam : public TNFSeR_WebFisco {
 public:
  using TNFSeR_WebFisco::TNFSeR_WebFisco;
};

}  // namespace nfse
