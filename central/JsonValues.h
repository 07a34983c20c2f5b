#pragma once
// Values of the rows the stand-in reads for its own work (JSON as the
// database gives them): texts, whole numbers and the bytes of a blob.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Base64.h"

namespace central {

// A column's value as text (empty for null).
inline std::string AsText(const nlohmann::ordered_json& v) {
  if (v.is_null()) return {};
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  return v.dump();
}

// A column's value as a whole number (0 for null or a text that is none).
inline std::int64_t AsInt(const nlohmann::ordered_json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return 0;
}

// The bytes of a column read as a blob (the database gives them in Base64);
// empty for null or a value that is not Base64.
inline std::string AsBytes(const nlohmann::ordered_json& v) {
  std::string out;
  if (!v.is_string() || !platform::TryDecodeBase64(v.get<std::string>(), out)) return {};
  return out;
}

}  // namespace central
