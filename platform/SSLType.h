#pragma once
// TLS version asked for the HTTPS requests to the tax services. Kept here, in
// the lowest layer, because the login context carries it as well as the DF-e
// core.

namespace platform {

enum class TSSLType {
  LT_all,
  LT_SSLv2,
  LT_SSLv3,
  LT_TLSv1,
  LT_TLSv1_1,
  LT_TLSv1_2,
  LT_TLSv1_3,
  LT_SSHv2,
};

}  // namespace platform
