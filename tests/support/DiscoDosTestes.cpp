// Linked whole into every test program (trelvano_tests): the program's syncs
// of files and folders (platform/GravacaoDuravel.h) only say they were done,
// without waiting for the disk. A test program writes thousands of files; a
// flush of the disk each made the slowest of them minutes longer, and none
// of them can see a flush: what they check of a power cut is the order of
// the steps, which stays. The stand-in and the programs a test starts as
// processes of their own sync for real.
#include "platform/GravacaoDuravel.h"

namespace {

const bool kSincronizacaoDosTestes = [] {
  platform::TrocaSincronizacao([](int fd) { return fd >= 0; });
  return true;
}();

}  // namespace
