#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

// Text of the embedded file with this name (letter case ignored, with or
// without extension); a file below a folder of data/ is named by its path
// ("Schemas/NFe/distDFeInt_v1.01.xsd"). nullopt when there is none.
std::optional<std::string> Find(std::string_view name);

// Names of every embedded file (paths below data/, "/" between folders).
std::vector<std::string> Names();

}  // namespace resources
