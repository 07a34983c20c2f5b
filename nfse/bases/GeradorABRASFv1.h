#pragma once
// TNFSeW_ABRASFv1: the RPS of a note in the ABRASF 1.00 layout, as the batch
// issue of the ABRASF 1 providers sends it. The program only consults NFS-e,
// so the writer covers the elements the layout requires for an RPS (its
// identification, dates and codes, service values and item, provider and
// taker) and leaves the optional groups out. Every value is XML-escaped.
#include <string>

#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_ABRASFv1 : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;

 protected:
  // The service item's code as the layout writes it (default: as typed).
  virtual std::string ItemListaServico(const TNFSe& ANFSe) const;
  // Elements a layout adds to the service after its municipality, each
  // under the types prefix ATipos ("tipos:" or empty); none by default.
  virtual std::string ItensDoServico(const TNFSe& ANFSe, const std::string& ATipos) const;
};

}  // namespace nfse
