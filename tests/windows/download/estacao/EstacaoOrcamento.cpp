// A workstation of the download budget's tests, a program of its own: it
// reserves downloads by key for a company through the program's budget, on
// the central server that the settings of its application folder
// (TRELVANO_HOME) name, at the time it is given, and says how many it got.
//
//   orcamento_estacao EMPRESA AGORA CHAMADAS
//
// AGORA is the day-count date and time (days since 1899-12-30). It prints
// "pronto", waits for a line on its standard input (so that a test starts
// several of them at once), tries CHAMADAS reservations and prints
// "reservadas N"; a failure prints "erro" and the reason, and ends with 1.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "windows/download/OrcamentoDownload.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "uso: orcamento_estacao EMPRESA AGORA CHAMADAS\n";
    return 2;
  }
  const std::string empresa = argv[1];
  const double agora = std::strtod(argv[2], nullptr);
  const int chamadas = std::atoi(argv[3]);
  std::cout << "pronto" << std::endl;
  std::string linha;
  std::getline(std::cin, linha);
  int reservadas = 0;
  try {
    download::TOrcamentoDownload orcamento;
    for (int i = 0; i < chamadas; ++i)
      if (orcamento.Reserva(empresa, agora)) ++reservadas;
  } catch (const std::exception& e) {
    std::cout << "erro " << e.what() << std::endl;
    return 1;
  }
  std::cout << "reservadas " << reservadas << std::endl;
  return 0;
}
