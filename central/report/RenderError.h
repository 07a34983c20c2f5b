#pragma once
// A document or report that cannot be rendered; what() is a Portuguese text
// fit for the reply to the program.
#include <stdexcept>
#include <string>

namespace central::report {

class RenderError : public std::runtime_error {
 public:
  explicit RenderError(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace central::report
