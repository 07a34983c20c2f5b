#include "resources/Resources.h"

#include <cctype>
#include <cstddef>

namespace resources::detail {
struct Entry { const char* name; const unsigned char* data; std::size_t size; };
extern const Entry kEntries[];
}  // namespace resources::detail

namespace resources {
namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view Stem(std::string_view n) {
  auto dot = n.rfind('.');
  return dot == std::string_view::npos ? n : n.substr(0, dot);
}

}  // namespace

std::optional<std::string> Find(std::string_view name) {
  for (auto* e = detail::kEntries; e->name; ++e) {
    std::string_view n(e->name);
    if (SameNoCase(n, name) || SameNoCase(Stem(n), name))
      return std::string(reinterpret_cast<const char*>(e->data), e->size);
  }
  return std::nullopt;
}

std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (auto* e = detail::kEntries; e->name; ++e) out.emplace_back(e->name);
  return out;
}

}  // namespace resources
