#pragma once
// The exception of the NFS-e component and of its notes list (no provider
// selected, a note without identifier, an owner that is not the component).
#include <string>

#include "dfe/core/Exceptions.h"

namespace nfse {

class EVORuNFSeException : public dfe::EVORuDFeException {
 public:
  using dfe::EVORuDFeException::EVORuDFeException;
};

}  // namespace nfse
