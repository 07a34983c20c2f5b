/*
 * Builds the server settings in layers: the struct defaults, then the built-in Basic credentials
 * and a CA file under the application folder if one exists, then any values found in section
 * SERVIDOR of servidor.ini. RestRoot and DocumentsRoot join the host or IP and the port into https
 * base URLs.
 */
#include "server/ServerSettings.h"

#include <filesystem>

#include "platform/AppFolder.h"
#include "platform/IniFile.h"

namespace {
// The pair the program sends unless the settings name another.
constexpr const char* kBasicUser = "Q_ZUVOKEXTIRNDPWL_4702";
constexpr const char* kBasicPassword = "!*6153RumBTqlsXHWGK?";
}  // namespace

TServerSettings TServerSettings::Load() {
  TServerSettings s;
  s.User = kBasicUser;
  s.Password = kBasicPassword;
  const auto folder = platform::AppFolder();
  const auto standInCA = folder / "central-data" / "tls" / "ca.pem";
  std::error_code ec;
  // The error_code overload makes a filesystem failure count as "absent" instead of throwing.
  if (std::filesystem::exists(standInCA, ec)) s.CAFile = standInCA.string();

  const auto file = folder / "servidor.ini";
  // Without the file, the defaults set above are returned as they are.
  if (!std::filesystem::exists(file, ec)) return s;
  platform::TMemIniFile ini(file);
  s.Host = ini.ReadString("SERVIDOR", "HOST", s.Host);
  s.IP = ini.ReadString("SERVIDOR", "IP", s.IP);
  s.Port = ini.ReadInteger("SERVIDOR", "PORTA", s.Port);
  s.CAFile = ini.ReadString("SERVIDOR", "CA", s.CAFile);
  s.User = ini.ReadString("SERVIDOR", "USUARIO", s.User);
  s.Password = ini.ReadString("SERVIDOR", "SENHA", s.Password);
  s.TimeoutMs = ini.ReadInteger("SERVIDOR", "TIMEOUT", static_cast<int>(s.TimeoutMs));
  // A zero or negative TIMEOUT resets to 60000 ms.
  if (s.TimeoutMs <= 0) s.TimeoutMs = 60000;
  return s;
}

std::string TServerSettings::RestRoot(bool useIP) const {
  return "https://" + (useIP ? IP : Host) + ":" + std::to_string(Port) + "/datasnap/rest/";
}

std::string TServerSettings::DocumentsRoot(bool useIP) const {
  return "https://" + (useIP ? IP : Host) + ":" + std::to_string(Port) + "/Documents/Temp/";
}
