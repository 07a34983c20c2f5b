/*
 * Turns the central server's replies into exceptions: a write reply is judged by GravouComSucesso,
 * a sequence value below 1 is refused, and each message carries the trimmed reply after a carriage
 * return.
 */
#include "admin/ConfirmacaoServidor.h"

#include "admin/GravacaoCentral.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "server/RestEntityTrelvano.h"

namespace admin {

std::string ComResposta(const std::string& mensagem, const std::string& resposta) {
  const std::string detalhe = platform::Trim(resposta);
  return detalhe.empty() ? mensagem : mensagem + "\r" + detalhe;
}

void ConfirmaGravacao(const std::string& resposta, const std::string& mensagem) {
  if (!GravouComSucesso(resposta)) throw EVORuException(ComResposta(mensagem, resposta));
}

int NovoID(TRestEntityTrelvano& rest, const std::string& sequencia) {
  const int id = rest.getID(sequencia);
  if (id < 1) throw EVORuException("Não foi possível obter um novo código do servidor. Nada foi gravado.");
  return id;
}

}  // namespace admin
