#pragma once
// The message of the exception an action throws, for tests that compare
// error texts; "(sem exceção)" when it throws none.
#include <exception>
#include <functional>
#include <string>

namespace testsupport {

inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sem exceção)";
}

}  // namespace testsupport
