#pragma once
// Enumerations of the certificate, signing and sending facade (TDFeSSL) and
// of the DF-e configuration that chooses its libraries.
#include "platform/SSLType.h"

namespace dfe {

using platform::TSSLType;

enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomPlatformSoap, libWinCrypt, libCustom };
enum class TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum class TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };

enum class TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
enum class TSSLHashOutput { outBinary, outHexa, outBase64 };

// Where the certificate store lives (the store of the user or of the machine).
enum class TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser };

// A1: key in software; A3: key in a token or smart card.
enum class TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

// The value's name as written in code ("dgstSHA256"), used in messages.
const char* NomeDgst(TSSLDgst dgst);

}  // namespace dfe
