#pragma once
// Demonstration data of the stand-in (option --demo); see the README for
// the logins it creates.
#include "central/CentralDatabase.h"

namespace central {

struct DemoLogin {
  const char* email;
  const char* password;
  const char* role;
};
// The demo users: firm staff, client user and master user.
extern const DemoLogin kDemoLogins[3];
// Password of the demo company certificate (PFX).
extern const char* const kDemoCertificatePassword;

// Fills an empty database with the demo rows; a database that already holds
// companies is left as it is. Sequences are moved past the ids used. The
// IBGE municipality table is completed in either case.
void SeedDemoData(CentralDatabase& db);

}  // namespace central
