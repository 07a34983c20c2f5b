#pragma once
// The judgement of the central server's answers to writes: a write counts
// only when its reply says "Sucess:", and a new record is only written with
// an id the server's sequence actually gave.
#include <string>

class TRestEntityTrelvano;

namespace admin {

// Raises EVORuException with `mensagem` and, on the next line, what the
// server answered, unless `resposta` says "Sucess:".
void ConfirmaGravacao(const std::string& resposta, const std::string& mensagem);

// The next value of `sequencia`; raises "Não foi possível obter um novo
// código do servidor. Nada foi gravado." when the server gives none (an id
// below 1).
int NovoID(TRestEntityTrelvano& rest, const std::string& sequencia);

// `mensagem` followed by the trimmed reply on the next line (when there is one).
std::string ComResposta(const std::string& mensagem, const std::string& resposta);

}  // namespace admin
