#pragma once
#include <filesystem>
#include <string>

namespace platform {

// The application folder: every file the program keeps "beside the
// executable" lives here. It is the folder named by TRELVANO_HOME when that
// variable is set, else the folder of the running executable.
std::filesystem::path AppFolder();

// AppFolder() as text with a trailing separator.
std::string AppFolderText();

}  // namespace platform
