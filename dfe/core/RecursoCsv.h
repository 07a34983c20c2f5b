#pragma once
// The rows of an embedded CSV table (resources/data) whose fields are plain
// (no quoting) and whose first field is a number: the header and blank lines
// are passed over, and so is a row with another number of fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dfe {

std::vector<std::vector<std::string>> LerRecursoCsv(std::string_view nome, std::size_t colunas);

// The leading decimal digits of a field as a number (0 when there are none).
int32_t NumeroCsv(std::string_view campo);

}  // namespace dfe
