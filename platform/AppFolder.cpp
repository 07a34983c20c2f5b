/*
 * Finds the application folder: TRELVANO_HOME when set and not empty, else the running
 * executable's folder from /proc/self/exe, else the current directory.
 */
#include "platform/AppFolder.h"

#include <cstdlib>
#include <system_error>

namespace platform {

std::filesystem::path AppFolder() {
  if (const char* home = std::getenv("TRELVANO_HOME"); home && *home)
    return std::filesystem::path(home);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

std::string AppFolderText() {
  auto s = AppFolder().string();
  // An empty path still gets '/', so the text always ends in one.
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace platform
