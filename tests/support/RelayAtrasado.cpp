/*
 * Relays TCP bytes between a loopback listening port and a target port, holding each piece for a
 * fixed delay. An acceptor thread polls the listening socket and a stop pipe. Each accepted client
 * is paired with a fresh connection to the target and wrapped in a Ligacao that runs one pump
 * thread per direction. A pump queues what it reads with a delivery time and writes it once due.
 * The client-side pump asks Chegaram, and through it the rule via Decide, whether an exchange
 * passes or the connection is cut. A byte written to the stop pipe wakes every poll, so the
 * destructor can join the acceptor and then destroy the connections, which join their pumps.
 */
#include "support/RelayAtrasado.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <stdexcept>
#include <string>

#include "platform/IniFile.h"
#include "support/CentralServer.h"

namespace testsupport {
namespace {

using Relogio = std::chrono::steady_clock;

// A loopback TCP socket listening on a free port.
int Escuta(int& porta) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) throw std::runtime_error("relay: socket");
  // sin_port stays zero, so bind lets the kernel choose a free port; getsockname then reads back
  // the chosen one.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  // If any of bind, listen or getsockname fails, the socket is closed before throwing.
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 128) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    ::close(s);
    throw std::runtime_error("relay: bind/listen");
  }
  porta = ntohs(a.sin_port);
  return s;
}

// Reports failure as -1 rather than throwing; Aceita then drops the client it just accepted.
int Conecta(int porta) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(porta));
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// Disables Nagle so a small piece goes out as soon as the pump writes it, and the only delay is
// the relay's own; a failed setsockopt is ignored.
void SemAtrasoDeNagle(int s) {
  int um = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

// Loops until every byte is sent. MSG_NOSIGNAL turns a write to a closed peer into an error
// instead of SIGPIPE, EINTR is retried, and an error or a zero-byte send returns false.
bool EscreveTudo(int fd, const std::string& bytes) {
  std::size_t feito = 0;
  while (feito < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + feito, bytes.size() - feito, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    feito += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// One connection: the program's side, the server's side and a thread for
// each direction.
struct RelayAtrasado::Ligacao {
  RelayAtrasado& relay;
  int cliente;
  int servidor;
  // The moment the connection was built, used to hold the client's first bytes back by three
  // delays.
  Relogio::time_point aberta = Relogio::now();
  std::mutex m;
  bool servidorFalouPorUltimo = true;  // the next bytes of the client open an exchange
  // Set when the rule chose DepoisDoServidor; the next bytes from the server then cut the
  // connection.
  bool cortaNaResposta = false;
  // exchange in Corta makes the shutdowns happen once; each pump loops only while this is false.
  std::atomic<bool> cortada{false};
  // Each pump adds one when it leaves, so 2 means both threads are done and Aceita may reap this
  // object.
  std::atomic<int> terminados{0};
  std::thread ida, volta;

  // The threads capture this, so a Ligacao must stay where it is; Aceita holds each one through a
  // unique_ptr.
  Ligacao(RelayAtrasado& r, int c, int s) : relay(r), cliente(c), servidor(s) {
    ida = std::thread([this] { Bombeia(cliente, servidor, true); });
    volta = std::thread([this] { Bombeia(servidor, cliente, false); });
  }
  // Corta shuts both sockets down first so pumps blocked in poll or recv wake; the descriptors are
  // closed only after both joins, so no pump uses a closed one.
  ~Ligacao() {
    Corta();
    if (ida.joinable()) ida.join();
    if (volta.joinable()) volta.join();
    ::close(cliente);
    ::close(servidor);
  }

  bool Terminada() const { return terminados.load() == 2; }

  // shutdown, not close, keeps the descriptors valid while the other pump may still be using them.
  void Corta() {
    if (cortada.exchange(true)) return;
    ::shutdown(cliente, SHUT_RDWR);
    ::shutdown(servidor, SHUT_RDWR);
  }

  // What the bytes just read mean for the exchanges: false when they must
  // not be handed on (the connection is cut).
  bool Chegaram(bool doCliente) {
    // m serializes the two pumps of this connection. Example: a request read in three pieces calls
    // Decide only for the first; servidorFalouPorUltimo is then false, so the other two pass
    // unnumbered. The next server bytes set it true again, so the following client piece opens a
    // new exchange.
    std::lock_guard<std::mutex> g(m);
    if (!doCliente) {
      if (cortaNaResposta) {
        ++relay.quedas_;
        return false;
      }
      servidorFalouPorUltimo = true;
      return true;
    }
    if (!servidorFalouPorUltimo) return true;
    servidorFalouPorUltimo = false;
    switch (relay.Decide()) {
      case TQueda::Nenhuma: return true;
      // The request never enters the queue, so the server never sees it; Bombeia then cuts.
      case TQueda::AntesDoServidor: ++relay.quedas_; return false;
      // The request is queued and delivered; the cut waits for the server's first answer bytes.
      case TQueda::DepoisDoServidor: cortaNaResposta = true; return true;
    }
    return true;
  }

  // Reads `de` and hands each piece to `para` once its delay has passed.
  void Bombeia(int de, int para, bool doCliente) {
    struct Pedaco {
      Relogio::time_point entrega;
      std::string bytes;  // empty: the end of the direction
    };
    std::deque<Pedaco> fila;
    bool aberto = true;
    char buf[65536];
    const auto atraso = relay.atraso_;
    while (!cortada) {
      // -1 makes poll wait indefinitely when nothing is queued; otherwise it waits until the head
      // is due, in whole milliseconds rounded up: 2500 µs left gives (2500+999)/1000 = 3 ms, and a
      // piece already due gives 0.
      int espera = -1;
      if (!fila.empty()) {
        const auto falta = std::chrono::duration_cast<std::chrono::microseconds>(fila.front().entrega - Relogio::now());
        espera = falta.count() <= 0 ? 0 : static_cast<int>((falta.count() + 999) / 1000);
      }
      // poll ignores a negative fd, so after the source ends only the queue and the stop pipe are
      // watched.
      pollfd fds[2] = {{aberto ? de : -1, POLLIN, 0}, {relay.parada_[0], POLLIN, 0}};
      if (::poll(fds, 2, espera) < 0 && errno != EINTR) break;
      // On the stop signal the pump leaves without delivering what is still queued.
      if (fds[1].revents) break;
      if (aberto && fds[0].revents) {
        const ssize_t n = ::recv(de, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        const auto agora = Relogio::now();
        // End of stream or a read error queues an empty piece with the same delay, so the SHUT_WR
        // on the other side comes after all earlier data.
        if (n <= 0) {
          aberto = false;
          fila.push_back({agora + atraso, {}});
        } else {
          if (!Chegaram(doCliente)) {
            Corta();
            break;
          }
          // A new connection carries nothing before its round trip.
          auto entrega = agora + atraso;
          // Example with atraso 25 ms: bytes read 10 ms after accept are due at max(10+25, 75) =
          // 75 ms after accept; bytes read at 60 ms are due at 85 ms.
          if (doCliente) entrega = std::max(entrega, aberta + 3 * atraso);
          fila.push_back({entrega, std::string(buf, static_cast<std::size_t>(n))});
        }
      }
      bool falhou = false;
      // Delivery times never decrease along the queue, so popping due pieces from the front keeps
      // the byte order.
      while (!fila.empty() && fila.front().entrega <= Relogio::now()) {
        if (fila.front().bytes.empty()) {
          ::shutdown(para, SHUT_WR);
        } else if (!EscreveTudo(para, fila.front().bytes)) {
          falhou = true;
          break;
        }
        fila.pop_front();
      }
      if (falhou) {
        Corta();
        break;
      }
      // The pump ends once the source has closed and everything, the end marker included, has been
      // delivered.
      if (!aberto && fila.empty()) break;
    }
    ++terminados;
  }
};

// Escuta fills porta_ before the pipe exists; the acceptor starts last, once every member it reads
// is set.
RelayAtrasado::RelayAtrasado(int portaDestino, std::chrono::milliseconds atraso)
    : portaDestino_(portaDestino), atraso_(atraso) {
  escuta_ = Escuta(porta_);
  if (::pipe2(parada_, O_CLOEXEC) != 0) {
    ::close(escuta_);
    throw std::runtime_error("relay: pipe");
  }
  aceitador_ = std::thread([this] { Aceita(); });
}

// The byte is never read, so the pipe stays readable and wakes the acceptor and every pump. The
// acceptor is joined before ligacoes_ is cleared, so no other thread changes the vector while each
// Ligacao destructor cuts and joins.
RelayAtrasado::~RelayAtrasado() {
  const char um = 1;
  (void)!::write(parada_[1], &um, 1);
  if (aceitador_.joinable()) aceitador_.join();
  ligacoes_.clear();
  ::close(escuta_);
  ::close(parada_[0]);
  ::close(parada_[1]);
}

// trava_ guards regra_ because tests may change the rule while pumps call Decide.
void RelayAtrasado::Regra(TRegra regra) {
  std::lock_guard<std::mutex> g(trava_);
  regra_ = std::move(regra);
}

// The exchange number is taken atomically before the rule runs; the rule is copied under trava_
// and called outside it, so a slow rule does not block Regra.
TQueda RelayAtrasado::Decide() {
  const int troca = ++trocas_;
  TRegra regra;
  {
    std::lock_guard<std::mutex> g(trava_);
    regra = regra_;
  }
  return regra ? regra(troca) : TQueda::Nenhuma;
}

// Only this thread touches ligacoes_ until the destructor has joined it.
void RelayAtrasado::Aceita() {
  for (;;) {
    pollfd fds[2] = {{escuta_, POLLIN, 0}, {parada_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (!fds[0].revents) continue;
    const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
    if (cliente < 0) continue;
    // Counted as soon as it is accepted, even when the target then refuses the connection.
    ++conexoes_;
    const int servidor = Conecta(portaDestino_);
    if (servidor < 0) {
      ::close(cliente);
      continue;
    }
    SemAtrasoDeNagle(cliente);
    SemAtrasoDeNagle(servidor);
    // Connections that have ended give their threads back.
    std::erase_if(ligacoes_, [](const std::unique_ptr<Ligacao>& l) { return l->Terminada(); });
    ligacoes_.push_back(std::make_unique<Ligacao>(*this, cliente, servidor));
  }
}

// Writes the central server's settings first, then overwrites only PORTA in servidor.ini with this
// relay's port.
void RelayAtrasado::WriteClientSettings(const CentralServer& central, const std::filesystem::path& appFolder,
                                        long timeoutMs) const {
  central.WriteClientSettings(appFolder, timeoutMs);
  platform::TMemIniFile ini(appFolder / "servidor.ini");
  ini.WriteString("SERVIDOR", "PORTA", std::to_string(porta_));
  ini.UpdateFile();
}

}  // namespace testsupport
