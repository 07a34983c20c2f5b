#pragma once
// The exception of the CT-e services: raised when an event message fails
// its schema validation, and caught by any handler of DF-e failures.
#include "dfe/core/Exceptions.h"

namespace dfe::cte {

class EVORuCTeException : public EVORuDFeException {
 public:
  using EVORuDFeException::EVORuDFeException;
};

}  // namespace dfe::cte
