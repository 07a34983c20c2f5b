#pragma once
// Where the central REST server is and how to reach it: the settings file
// "servidor.ini" in the application folder, section "SERVIDOR":
//   HOST     host name of the server            (default "localhost")
//   IP       its fixed IPv4 address             (default "127.0.0.1")
//   PORTA    port                               (default 8893)
//   CA       CA file trusted for its certificate (default: the local stand-in's
//            "central-data/tls/ca.pem" in the application folder when present,
//            otherwise the system's trusted authorities)
//   USUARIO, SENHA  Basic credentials           (default: the program's pair)
//   TIMEOUT  request time-out in milliseconds   (default 60000)
#include <string>

struct TServerSettings {
  std::string Host = "localhost";
  std::string IP = "127.0.0.1";
  int Port = 8893;
  std::string CAFile;  // empty: the system's trusted authorities
  std::string User;
  std::string Password;
  long TimeoutMs = 60000;

  // Reads the settings file; values missing from it keep their defaults.
  static TServerSettings Load();

  // "https://" + host (or the IPv4 address) + ":" + port + "/datasnap/rest/".
  std::string RestRoot(bool useIP) const;
  // The same server's folder of rendered documents: ... + "/Documents/Temp/".
  std::string DocumentsRoot(bool useIP) const;
};
