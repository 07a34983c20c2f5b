#pragma once
// A child process of the test program that runs until the test lets it end:
// the process a test names (a holder of something, by its identity), set up
// as a workstation may find another process of its machine: as itself, as
// another account, in a process-id namespace of its own (a container, a
// sandbox), or as another account behind a /proc that hides the processes
// of other accounts ("hidepid"). Once set up it tells its identity
// (platform::IdentidadeDoProcesso, as it sees itself) and what it sees of
// the processes the test names.
#include <string>
#include <vector>

#include "platform/IdentidadeProcesso.h"

namespace testsupport {

enum class TAmbienteFilho {
  Proprio,                 // as the test program
  OutraConta,              // as the account "nobody" (65534): needs root
  OutroNamespaceDePids,    // process 1 of a namespace of its own, with its own /proc: needs root
  OutroNamespaceSemProc,   // process 1 of a namespace of its own, seeing the test's /proc: needs root
  OutraContaComProcOculta, // as "nobody", behind a /proc of its own mounted with hidepid=2: needs root
};

class TProcessoFilho {
 public:
  // Starts it and waits until it has told its identity and judged
  // `julgar`. Throws std::runtime_error when it cannot be started at all;
  // when the machine refuses the set-up, Recusa() says why.
  explicit TProcessoFilho(TAmbienteFilho ambiente = TAmbienteFilho::Proprio, std::vector<std::string> julgar = {});
  // Ends it (and what it started).
  ~TProcessoFilho();
  TProcessoFilho(const TProcessoFilho&) = delete;
  TProcessoFilho& operator=(const TProcessoFilho&) = delete;

  // Why the machine refused its set-up (and nothing else was done); empty
  // when it runs as asked.
  const std::string& Recusa() const { return recusa_; }
  // Its process id as the test program sees it (in a namespace of its own:
  // of the process that stays outside and ends with it).
  int Pid() const { return pid_; }
  // Its identity as it sees itself.
  const std::string& Identidade() const { return identidade_; }
  // What it sees of itself, and of each identity of `julgar`, in order.
  platform::TEstadoProcesso EstadoProprio() const { return proprio_; }
  const std::vector<platform::TEstadoProcesso>& Julgados() const { return julgados_; }

  // It ends and is collected.
  void Encerra();
  // It ends and is left uncollected (a zombie) until the object goes.
  void EncerraSemColher();

 private:
  int pid_ = -1;
  int solta_ = -1;  // its end lets it end
  bool colher_ = false;
  std::string recusa_;
  std::string identidade_;
  platform::TEstadoProcesso proprio_ = platform::TEstadoProcesso::Desconhecido;
  std::vector<platform::TEstadoProcesso> julgados_;
};

}  // namespace testsupport
