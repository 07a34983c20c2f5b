#pragma once
// How values are written on the rendered documents: Brazilian number and
// date forms, masked CNPJ/CPF, CEP and phone, access keys in groups of four.
#include <initializer_list>
#include <string>

namespace central::report {

// "1234.5" -> "1.234,50" (`decimals` places); empty or unreadable input -> "".
std::string FormatarValor(const std::string& decimal, int decimals = 2);
// Quantities: up to four places, at least `minDecimals`.
std::string FormatarQuantidade(const std::string& decimal, int minDecimals = 2);
// A decimal with the places the document writes ("0.1234567890" ->
// "0,1234567890", "48.0000" -> "48,0000"), at least `minDecimals`, never
// rounded; places past the fourth only when one of them is not zero
// ("105.5000000000" -> "105,5000"). A text that is no plain decimal goes
// through FormatarQuantidade.
std::string FormatarComoNoDocumento(const std::string& decimal, int minDecimals = 2);
// 14 digits as CNPJ, 11 as CPF; anything else unchanged.
std::string FormatarCnpjCpf(const std::string& digits);
std::string FormatarCep(const std::string& digits);
std::string FormatarFone(const std::string& digits);
// Access key (NF-e, CT-e, NFS-e) in groups of four digits separated by blanks.
std::string FormatarChave(const std::string& key);
// Document number in groups of three with points, 9 digits: "000.001.234".
std::string FormatarNumeroDocumento(const std::string& number);
// ISO date/time texts ("2025-01-31", "2025-01-31T10:20:30-03:00", "2025-01-31 10:20:30").
std::string FormatarData(const std::string& iso);       // "31/01/2025"
std::string FormatarHora(const std::string& iso);       // "10:20:30"
std::string FormatarDataHora(const std::string& iso);   // "31/01/2025 10:20:30"
// The non-empty parts joined by `sep`.
std::string Juntar(std::initializer_list<std::string> partes, const std::string& sep);
// Only the digits of a text.
std::string SoDigitos(const std::string& text);
// Reads a decimal text ("1234.5", "1234,5"); false when it is not a number.
bool LerDecimal(const std::string& text, double& value);

}  // namespace central::report
