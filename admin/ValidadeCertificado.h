#pragma once
// When a company certificate counts as expired. One rule for every window
// that warns about it: a certificate is valid through the last second of its
// validity. An expiry that carries a time of day (read from the certificate
// itself) ends at that moment; an expiry without one (a date, as the company
// row keeps it) ends at 23:59:59 of that day.
#include "platform/DateTime.h"

namespace admin {

// The last moment of validity of an expiry (0 stays 0: unknown).
platform::TDateTime FimDaValidade(platform::TDateTime vencimento);

// True when `agora` is past the last moment of validity; an unknown expiry
// (0) is never expired.
bool CertificadoVencido(platform::TDateTime vencimento, platform::TDateTime agora);

}  // namespace admin
