#pragma once
// The fixed-width fields of the signature texts some own layouts sign (the
// RPS of São Paulo and of the DSF family): numbers filled with "0" on the
// left, texts with blanks on the right, longer values cut to the width,
// amounts as whole cents; and the other values both layouts write alike.
#include <cstddef>
#include <string>

#include "dfe/core/DFeSSL.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/NFSe.h"

namespace nfse::campos {

std::string ZerosAEsquerda(const std::string& AValor, std::size_t ALargura);
std::string BrancosADireita(const std::string& AValor, std::size_t ALargura);
// The amount with two decimals, its digits only, on 15 characters.
std::string Centavos(double AValor);
// "S" withheld, "N" normal, empty for any other value.
std::string SimNaoRetido(TnfseSituacaoTributaria AValor);
// A document's kind and number: "1" for a CPF (11 digits), "2" for a CNPJ
// (14), "3" for any other, then the digits on 14.
std::string TipoEDocumento(const std::string& ADigitos);

// The parts of the RPS signature texts both layouts write alike: the
// issuer's registration (on ALarguraInscricao), the RPS series (5), number
// (12) and issue date ("yyyymmdd"); the note's situation ("N" normal, "C"
// cancelled), its ISS withheld and the amounts of services and deductions.
std::string InicioAssinaturaRps(const TNFSe& ANFSe, std::size_t ALarguraInscricao);
std::string SituacaoEValoresAssinaturaRps(const TNFSe& ANFSe);
// The signature of such a text: its SHA-1, in Windows-1252, signed with the
// company's key, in Base64.
std::string AssinaturaRps(dfe::TDFeSSL& ASSL, const std::string& ATexto);

// An amount of a batch header: two decimals after a point, the first ".00"
// taken off (150.00 is "150", 150.50 stays).
std::string ValorCabecalho(double AValor);

}  // namespace nfse::campos
