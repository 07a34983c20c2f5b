#pragma once
// When a company certificate counts as expired. One rule for every window
// and run that checks it. An expiry that carries a time of day (read from the
// certificate itself) ends at that moment; an expiry without one (a date, as
// the company row keeps it) carries no time, so the certificate counts as
// expired from the start of that day: one that expires today is expired.
#include "platform/DateTime.h"

namespace admin {

// True when the certificate is expired at `agora`; an unknown expiry (0) is
// never expired.
bool CertificadoVencido(platform::TDateTime vencimento, platform::TDateTime agora);

}  // namespace admin
