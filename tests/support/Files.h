#pragma once
#include <filesystem>
#include <string>

namespace testsupport {

// Whole file as bytes (empty when it cannot be read).
std::string ReadFileBytes(const std::filesystem::path& file);
// Writes the bytes, replacing the file.
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace testsupport
