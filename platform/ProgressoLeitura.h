#pragma once
// How far the read of a list has gone, for the progress a window shows
// while a worker reads: the reply's bytes arriving from the server (of a
// total when the server gives its size), then the rows read from it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct TProgressoLeitura {
  enum class TEtapa {
    Recebendo,  // the reply arrives
    Lendo,      // the rows are read from it
  };
  TEtapa Etapa = TEtapa::Recebendo;
  std::uint64_t Bytes = 0;  // of the reply: received, or read into rows
  std::uint64_t Total = 0;  // the reply's size; 0 while unknown
  std::size_t Linhas = 0;   // rows read (Lendo)
};

// Called on the reading thread, often (every few thousand rows or a
// transfer's turn): keep it short.
using TAoProgredirLeitura = std::function<void(const TProgressoLeitura&)>;

// What the user reads of it:
//   "Aguardando a resposta do servidor..." before the first byte,
//   "Recebendo do servidor: 12,3 de 45,6 MB" (or "12,3 MB" with no total),
//   "Montando a lista: 23.456 registros (52%)".
std::string TextoProgressoLeitura(const TProgressoLeitura& p);

}  // namespace platform
