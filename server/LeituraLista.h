#pragma once
// A read of central data whose rows a user is waiting for: a list, a grid,
// the choices of a register. The facade answers a failed read with a text
// that starts with "ERRO" (server unreachable, the request refused, a reply
// that could not be read) and leaves the table as it was; taken for rows,
// such a failure would read as "there is nothing", so a list read that
// failed raises EFalhaLeitura instead. Its message is the one text the
// program shows for every failed list read: in Portuguese, saying what
// happened and why, as the login says it when it cannot reach the server.
#include <string>

#include "platform/Errors.h"
#include "platform/MemTable.h"
#include "platform/ProgressoLeitura.h"

// How a failed read failed, judged from the facade's text.
enum class TTipoFalhaLeitura {
  SemComunicacao,     // the server could not be reached (refused connection, time-out, TLS ...)
  Recusada,           // the server answered with an error status
  RespostaIlegivel,   // the server answered something that is not a table
};

class EFalhaLeitura : public EVORuException {
 public:
  // `resposta`: the facade's failure text.
  explicit EFalhaLeitura(const std::string& resposta);

  TTipoFalhaLeitura Tipo() const { return tipo_; }
  // The cause, without the facade's "ERRO" prefix.
  const std::string& Motivo() const { return motivo_; }

 private:
  TTipoFalhaLeitura tipo_;
  std::string motivo_;
};

// The facade's reply to a read is its failure text.
bool RespostaDeFalha(const std::string& resposta);
// The cause in a failure text, without the facade's prefixes ("ERRO. ",
// "ERRO GET: " ...); "o servidor não respondeu." when nothing is left.
std::string MotivoDaFalhaLeitura(const std::string& resposta);
TTipoFalhaLeitura TipoDaFalhaLeitura(const std::string& motivo);
// What the user reads for a failed list read:
//   "Não foi possível carregar a lista." and, on the next lines, what
//   happened ("Não estamos conseguindo comunicação com o servidor.", "O
//   servidor recusou a leitura." or "O servidor enviou uma resposta que não
//   pôde ser lida."), "Por favor tente novamente mais tarde." and
//   "Motivo: " with the cause.
std::string TextoFalhaLeitura(const std::string& resposta);

// Raises EFalhaLeitura when `resposta` is a failure text.
void ExigeLeitura(const std::string& resposta);

// Reads `sql` (escaped here for the address, TCNUtils::adjustParameter)
// into `tabela` through a facade made for the call; a failed read raises
// EFalhaLeitura. `progresso` (when given) hears how the reply arrives and
// how its rows are read, on the calling thread.
void LeListaCentral(platform::TMemTable& tabela, const std::string& sql,
                    const platform::TAoProgredirLeitura& progresso = {});
