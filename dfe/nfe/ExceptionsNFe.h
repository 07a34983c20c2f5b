#pragma once
// The exception of the NF-e services: raised when an event message fails its
// schema validation or a consult is given an invalid key, and caught by any
// handler of DF-e failures.
#include "dfe/core/Exceptions.h"

namespace dfe::nfe {

class EVORuNFeException : public EVORuDFeException {
 public:
  using EVORuDFeException::EVORuDFeException;
};

}  // namespace dfe::nfe
