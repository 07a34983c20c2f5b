#pragma once
// A process named so that another process can later tell whether it still
// runs, and what a process can tell of one so named.
//
// A process can be told ended only by one that would surely see it if it
// ran: of the same machine and boot, counting process ids in the same
// namespace (a container or a sandbox counts its own, and the same number
// there names another process), and running as the same account (a /proc
// mounted with "hidepid" hides the processes of other accounts: their
// absence proves nothing). Whatever else it cannot see is unknown, never
// ended.
#include <string>

namespace platform {

// A process of this machine as no other process of it, before or after, is
// named: "machine/boot/namespace/account/pid/start", the machine's id, its
// boot's, the process-id namespace the id counts in (as this process sees
// its own), the effective user id, the process id and the moment the
// process started (clock ticks after the boot). This process's own, or that
// of process `pid` of this process's namespace (while it exists); empty
// when the system does not tell, among others when /proc is not this
// namespace's own.
std::string IdentidadeDoProcesso();
std::string IdentidadeDoProcesso(int pid);

// What this process can tell of the process an identity names.
enum class TEstadoProcesso {
  Vivo,          // it runs, and this process sees it
  Encerrado,     // surely ended: of this machine, boot, namespace and account, and its entry is gone, is
                 // another process's (its id was taken again) or is a zombie's
  Desconhecido,  // what this process cannot see: another machine's, boot's, namespace's or account's, an
                 // entry whose read was refused, a /proc of another namespace, an identity of another form
};
TEstadoProcesso EstadoDoProcesso(const std::string& identidade);

}  // namespace platform
