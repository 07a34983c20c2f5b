/*
 * Hands out the source and build folders compiled into this file.
 */
#include "support/Caminhos.h"

namespace testsupport {
const char* PastaFonteDosTestes() { return TRELVANO_PASTA_FONTE; }
const char* PastaBinariaDosTestes() { return TRELVANO_PASTA_BINARIA; }
}  // namespace testsupport
