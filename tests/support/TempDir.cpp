/*
 * Creates a folder under the system temp folder with a random name, trying up to 100 names, and
 * removes it with its contents on destruction. ScopedAppHome points TRELVANO_HOME at such a folder
 * and, when destroyed, restores the earlier value or unsets the variable.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto candidate = base / ("trelvano-test-" + std::to_string(rd()));
    std::error_code ec;
    // create_directory returns false when the name already exists, so a clash simply moves on to
    // the next random name.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload does not throw, so a failed removal never escapes the destructor.
  std::filesystem::remove_all(path_, ec);
}

ScopedAppHome::ScopedAppHome() {
  if (const char* p = std::getenv("TRELVANO_HOME")) {
    previous_ = p;
    had_previous_ = true;
  }
  setenv("TRELVANO_HOME", dir_.str().c_str(), 1);
}

ScopedAppHome::~ScopedAppHome() {
  if (had_previous_)
    setenv("TRELVANO_HOME", previous_.c_str(), 1);
  else
    unsetenv("TRELVANO_HOME");
}

}  // namespace testsupport
