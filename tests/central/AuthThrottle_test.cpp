// The slowing of wrong credentials from one address, step by step on a
// clock the test moves.
#include "central/AuthThrottle.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace auth_throttle_test {

using central::AuthThrottle;
using std::chrono::milliseconds;

// Two distinct addresses, so the test can check that one address's failures and turns never delay
// the other.
constexpr std::uint32_t kEndereco = 0x0100007F, kOutro = 0x0200007F;

struct Passo {
  const char* oque;
  int em;                      // ms since the start
  std::uint32_t endereco;
  // Vez asks Turn for a time to proceed, Falha reports a wrong credential, and Acerto reports a
  // right one.
  enum { Vez, Falha, Acerto } acao;
  int esperado = 0;            // for a turn: ms from `em` until it (-1: refused)
};

TEST(AuthThrottle, FalhasAlemDasGratuitasEsperamVezesCadaVezMaisEspacadas) {
  AuthThrottle::Policy politica;
  politica.freeFailures = 3;
  politica.firstDelay = milliseconds(100);
  politica.longestDelay = milliseconds(400);
  politica.memory = milliseconds(60000);
  politica.longestWait = milliseconds(1000);
  // One throttle serves all the steps, so each step's expectation depends on every step before it.
  AuthThrottle t(politica);
  // The expected waits follow the reserved turns of kEndereco at 3, 103, 203, 303, 503 and 903 ms;
  // for example, the turn asked at 10 gets 303 − 10 = 293. A further turn would lie more than
  // longestWait (1000 ms) away, so it is refused.
  const std::vector<Passo> passos = {
      {"sem falhas: na hora", 0, kEndereco, Passo::Vez, 0},
      {"", 0, kEndereco, Passo::Falha},
      {"", 1, kEndereco, Passo::Falha},
      {"três falhas gratuitas", 2, kEndereco, Passo::Vez, 0},
      {"", 2, kEndereco, Passo::Falha},
      {"passadas as gratuitas: a primeira vez na hora", 3, kEndereco, Passo::Vez, 0},
      {"e a seguinte depois do intervalo", 3, kEndereco, Passo::Vez, 100},
      {"muitas conexões ao mesmo tempo: uma vez atrás da outra", 3, kEndereco, Passo::Vez, 200},
      {"outro endereço não espera", 3, kOutro, Passo::Vez, 0},
      {"", 10, kEndereco, Passo::Falha},
      {"a vez seguinte, já reservada", 10, kEndereco, Passo::Vez, 293},
      {"", 20, kEndereco, Passo::Falha},
      {"o intervalo dobra com cada falha", 20, kEndereco, Passo::Vez, 483},
      {"até o maior", 20, kEndereco, Passo::Vez, 883},
      {"uma vez além da maior espera é recusada sem reservar", 20, kEndereco, Passo::Vez, -1},
      {"", 20, kEndereco, Passo::Vez, -1},
      {"um acerto esquece as falhas", 1000, kEndereco, Passo::Acerto},
      {"", 1000, kEndereco, Passo::Vez, 0},
      {"", 1000, kEndereco, Passo::Vez, 0},
      {"", 1000, kOutro, Passo::Falha},
      {"", 1000, kOutro, Passo::Falha},
      {"", 1000, kOutro, Passo::Falha},
      {"", 1000, kOutro, Passo::Falha},
      {"", 1000, kOutro, Passo::Vez, 0},
      {"", 1000, kOutro, Passo::Vez, 200},
      {"um minuto quieto também", 62000, kOutro, Passo::Vez, 0},
      {"", 62000, kOutro, Passo::Vez, 0},
  };
  // Step times are offsets from an hour past the clock's epoch, so every step's time point lies
  // well after that epoch.
  const auto zero = AuthThrottle::Clock::time_point{} + std::chrono::hours(1);
  for (const Passo& p : passos) {
    SCOPED_TRACE(std::string(p.oque) + " @" + std::to_string(p.em));
    const auto agora = zero + milliseconds(p.em);
    switch (p.acao) {
      case Passo::Falha: t.Failed(p.endereco, agora); break;
      // Succeeded takes no time point; only the address's failures are cleared.
      case Passo::Acerto: t.Succeeded(p.endereco); break;
      case Passo::Vez: {
        const auto vez = t.Turn(p.endereco, agora);
        if (p.esperado < 0) {
          EXPECT_FALSE(vez.has_value());
        } else {
          // ASSERT ends the test here, so an empty optional is never dereferenced on the next
          // line.
          ASSERT_TRUE(vez.has_value());
          EXPECT_EQ(std::chrono::duration_cast<milliseconds>(*vez - agora).count(), p.esperado);
        }
      }
    }
  }
}

}  // namespace auth_throttle_test
