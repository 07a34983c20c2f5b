#pragma once
// Checks of what the user reads when a list could not be read: the text
// says the list was not loaded, what happened (no communication with the
// server, a refusal, an unreadable reply) and, after "Motivo: ", the cause.
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

enum class TFalhaEsperada { SemComunicacao, Recusada };

// `motivo`: a part of the cause the text must name (the server's address,
// "HTTP 500" ...).
inline ::testing::AssertionResult EhFalhaDeLeitura(const std::string& texto, TFalhaEsperada tipo,
                                                   const std::string& motivo) {
  const char* oque = tipo == TFalhaEsperada::SemComunicacao ? "Não estamos conseguindo comunicação com o servidor."
                                                            : "O servidor recusou a leitura.";
  if (texto.rfind("Não foi possível carregar a lista.\n", 0) != 0)
    return ::testing::AssertionFailure() << "não diz que a lista não foi carregada: " << texto;
  if (texto.find(oque) == std::string::npos)
    return ::testing::AssertionFailure() << "não diz \"" << oque << "\": " << texto;
  const auto m = texto.find("\nMotivo: ");
  if (m == std::string::npos || texto.find(motivo, m) == std::string::npos)
    return ::testing::AssertionFailure() << "o motivo não traz \"" << motivo << "\": " << texto;
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
