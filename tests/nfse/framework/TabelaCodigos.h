#pragma once
// Checks one code table through its two conversion functions against the
// rows the test writes down: the text of each value is that of its last row
// (the empty text for a value without one), each text reads as the value of
// its last row with ok true (in upper and lower case alike), and a text
// outside the table reads as the first row's value with ok false.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Text.h"

namespace nfse::teste {

template <typename E>
struct Linha {
  E valor;
  std::string texto;
};

template <typename E, typename ParaTexto>
void ConfereTexto(const std::vector<Linha<E>>& linhas, int quantidadeValores, ParaTexto paraTexto) {
  for (int i = 0; i < quantidadeValores; ++i) {
    const E valor = static_cast<E>(i);
    std::string esperado;
    for (const auto& l : linhas)
      if (l.valor == valor) esperado = l.texto;
    EXPECT_EQ(paraTexto(valor), esperado) << "value " << i;
  }
}

template <typename E, typename ParaValor>
void ConfereValor(const std::vector<Linha<E>>& linhas, ParaValor paraValor) {
  for (const auto& l : linhas) {
    E esperado = l.valor;
    for (const auto& outra : linhas)
      if (outra.texto == l.texto) esperado = outra.valor;
    for (const std::string& texto : {l.texto, platform::LowerCase(l.texto), platform::UpperCase(l.texto)}) {
      bool ok = false;
      EXPECT_EQ(paraValor(ok, texto), esperado) << '"' << texto << '"';
      EXPECT_TRUE(ok) << '"' << texto << '"';
    }
  }
  bool ok = true;
  EXPECT_EQ(paraValor(ok, "texto fora da tabela"), linhas.front().valor);
  EXPECT_FALSE(ok);
}

template <typename E, typename ParaTexto, typename ParaValor>
void ConfereTabela(const std::vector<Linha<E>>& linhas, int quantidadeValores, ParaTexto paraTexto,
                   ParaValor paraValor) {
  ConfereTexto(linhas, quantidadeValores, paraTexto);
  ConfereValor(linhas, paraValor);
}

}  // namespace nfse::teste

// The table of enumeration E (of `quantidade` values) read through the free
// functions paraTexto and paraValor, against the rows that follow.
#define CONFERE_TABELA(E, quantidade, paraTexto, paraValor, ...)                                       \
  ::nfse::teste::ConfereTabela<E>(                                                                     \
      std::vector<::nfse::teste::Linha<E>>{__VA_ARGS__}, quantidade, [](E v) { return paraTexto(v); }, \
      [](bool& ok, const std::string& s) { return paraValor(ok, s); })
