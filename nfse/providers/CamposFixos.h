#pragma once
// The fixed-width fields of the signature texts some own layouts sign (the
// RPS of São Paulo and of the DSF family): numbers filled with "0" on the
// left, texts with blanks on the right, longer values cut to the width,
// amounts as whole cents.
#include <cstddef>
#include <string>

#include "nfse/framework/Conversao.h"

namespace nfse::campos {

std::string ZerosAEsquerda(const std::string& AValor, std::size_t ALargura);
std::string BrancosADireita(const std::string& AValor, std::size_t ALargura);
// The amount with two decimals, its digits only, on 15 characters.
std::string Centavos(double AValor);
// "S" withheld, "N" normal, empty for any other value.
std::string SimNaoRetido(TnfseSituacaoTributaria AValor);

}  // namespace nfse::campos
