#pragma once
// A TCP relay on loopback between the program and a server (the central
// stand-in), as a server that far away would be reached: every piece of
// data is handed on `atraso` after it arrived, in each direction, and a new
// connection carries nothing before its round trip has passed. The bytes
// are passed as they come (TLS goes through untouched). It counts the
// connections it accepted, and can drop chosen exchanges, where an exchange
// is a turn of the client: the bytes it sends after the server last spoke
// (a request, or a step of a handshake).
//
//   testsupport::RelayAtrasado relay(servidor.port(), std::chrono::milliseconds(25));
//   relay.WriteClientSettings(servidor, home.path());
//   relay.Regra([](int troca) { return troca % 50 == 0 ? TQueda::DepoisDoServidor : TQueda::Nenhuma; });
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class CentralServer;

enum class TQueda {
  Nenhuma,           // handed on
  AntesDoServidor,   // the connection is cut before the exchange reaches the server
  DepoisDoServidor,  // the server gets it; the connection is cut when its answer comes
};

class RelayAtrasado {
 public:
  RelayAtrasado(int portaDestino, std::chrono::milliseconds atraso);
  // Cuts every connection and waits for its threads.
  ~RelayAtrasado();
  RelayAtrasado(const RelayAtrasado&) = delete;
  RelayAtrasado& operator=(const RelayAtrasado&) = delete;

  int Porta() const { return porta_; }
  // Connections accepted so far.
  int Conexoes() const { return conexoes_.load(); }
  // Exchanges seen so far, and how many were dropped.
  int Trocas() const { return trocas_.load(); }
  int Quedas() const { return quedas_.load(); }

  // Decides for each exchange (numbered from 1, over every connection) what
  // becomes of it. Empty: every one is handed on.
  using TRegra = std::function<TQueda(int troca)>;
  void Regra(TRegra regra);

  // Writes the client settings of `central` into `appFolder`, with the port
  // of this relay in place of the server's.
  void WriteClientSettings(const CentralServer& central, const std::filesystem::path& appFolder,
                           long timeoutMs = 15000) const;

 private:
  struct Ligacao;
  void Aceita();
  TQueda Decide();

  int portaDestino_;
  std::chrono::milliseconds atraso_;
  int escuta_ = -1;
  int porta_ = 0;
  int parada_[2] = {-1, -1};  // a pipe whose reading end wakes every wait when the relay ends
  std::atomic<int> conexoes_{0};
  std::atomic<int> trocas_{0};
  std::atomic<int> quedas_{0};
  std::mutex trava_;
  TRegra regra_;
  std::vector<std::unique_ptr<Ligacao>> ligacoes_;
  std::thread aceitador_;
};

}  // namespace testsupport
