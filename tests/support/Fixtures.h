#pragma once
// Files of fixtures kept with the tests (tests/fixtures/...).
#include <string>
#include "support/Caminhos.h"

namespace testsupport {

// The full name of tests/fixtures/<relativo> in the source tree.
inline std::string Fixture(const std::string& relativo) {
  return std::string(TRELVANO_SOURCE_DIR) + "/tests/fixtures/" + relativo;
}

}  // namespace testsupport
