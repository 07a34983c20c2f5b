// trelvano-sefaz-demo [--home DIR]: plays the national NF-e, CT-e and NFS-e
// services and the municipal NFS-e services of the demo companies' consults
// on loopback with the demo documents (see SefazDemo.h), writes the
// service tables that point the program at them into DIR (the program's
// application folder; default: $TRELVANO_HOME, else the current folder),
// prints "listening on https://127.0.0.1:PORT" and serves until SIGINT or
// SIGTERM.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <pthread.h>

#include "demo/SefazDemo.h"

int main(int argc, char** argv) {
  std::filesystem::path home = std::getenv("TRELVANO_HOME") ? std::getenv("TRELVANO_HOME") : ".";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
      home = argv[++i];
    } else {
      std::cerr << "uso: trelvano-sefaz-demo [--home PASTA]\n";
      return 2;
    }
  }
  sigset_t parada;
  sigemptyset(&parada);
  sigaddset(&parada, SIGINT);
  sigaddset(&parada, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &parada, nullptr);
  try {
    demo::TSefazDemo sefaz;
    sefaz.EscreveTabelas(home);
    std::cout << "tabelas de serviços gravadas em " << home.string() << std::endl;
    std::cout << "listening on https://127.0.0.1:" << sefaz.Porta() << std::endl;
    int sinal = 0;
    sigwait(&parada, &sinal);
  } catch (const std::exception& e) {
    std::cerr << "trelvano-sefaz-demo: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
