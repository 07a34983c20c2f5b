#pragma once
// Child processes of the tests (the central stand-in, the SMTP server): start
// one and wait for the line on its standard output that says it is ready;
// stop it with SIGTERM.
#include <string>
#include <vector>

namespace testsupport {

// Starts `args` (args[0] a path, or a name looked up in PATH) and reads its
// standard output until a line holding `marca` comes; returns the child's
// pid and puts what follows `marca` on that line in `resto`. Throws
// std::runtime_error (with the output read) when the
// child cannot start, ends, or says nothing within `segundos`. The child gets
// SIGTERM when the thread that started it ends (the test program's main
// thread: when the program ends, however it ends).
int IniciaProcesso(const std::vector<std::string>& args, const std::string& marca, std::string& resto,
                   int segundos = 60);

// Sends SIGTERM and waits (SIGKILL after 20 s); returns the exit status, or
// -1 when it had to be killed or was not running. Sets `pid` to -1.
int EncerraProcesso(int& pid);

// Runs `args` (as IniciaProcesso) to its end and returns its exit status,
// with what it wrote on its standard output and error, in the order
// written, in `saida`. One that has not ended within `segundos` is stopped
// as EncerraProcesso stops it, and -1 is returned.
int ExecutaProcesso(const std::vector<std::string>& args, std::string& saida, int segundos = 60);

}  // namespace testsupport
