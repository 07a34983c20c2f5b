#pragma once
// The source and build folders of the tests. They are compiled into one file
// (Caminhos.cpp) instead of every test, so that the compiler cache serves a
// second clone of the project, whose folders differ, from the first one's
// objects.
namespace testsupport {
const char* PastaFonteDosTestes();
const char* PastaBinariaDosTestes();
}  // namespace testsupport

#define TRELVANO_SOURCE_DIR (::testsupport::PastaFonteDosTestes())
#define TRELVANO_BINARY_DIR (::testsupport::PastaBinariaDosTestes())
