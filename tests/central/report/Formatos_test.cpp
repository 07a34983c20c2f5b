// How values are printed on the rendered documents.
#include "central/report/Formatos.h"

#include <gtest/gtest.h>

namespace {

using namespace central::report;

TEST(FormatosRelatorio, NumbersDatesAndMaskedIds) {
  const struct {
    std::string got, want;
  } casos[] = {
      {FormatarValor("16345.67"), "16.345,67"},
      {FormatarValor("1234567.891"), "1.234.567,89"},
      {FormatarValor("0.005"), "0,01"},
      {FormatarValor("-0.001"), "0,00"},  // no "-0,00"
      {FormatarValor("-1500"), "-1.500,00"},
      {FormatarValor("856.5", 3), "856,500"},
      {FormatarValor(""), ""},
      {FormatarValor("12a"), ""},
      {FormatarQuantidade("120.0000"), "120,00"},
      {FormatarQuantidade("1.2345"), "1,2345"},
      {FormatarQuantidade("105.5000000000"), "105,50"},
      {FormatarQuantidade("160", 0), "160"},
      // As the document writes them, never rounded: every significant place.
      {FormatarComoNoDocumento("0.1234567890"), "0,1234567890"},
      {FormatarComoNoDocumento("105.5000000000"), "105,5000"},
      {FormatarComoNoDocumento("48.0000", 0), "48,0000"},
      {FormatarComoNoDocumento("10000000.0000"), "10.000.000,0000"},
      {FormatarComoNoDocumento("12"), "12,00"},
      {FormatarComoNoDocumento("007.5"), "7,50"},
      {FormatarComoNoDocumento("-0.00"), "0,00"},
      {FormatarComoNoDocumento("1,5"), "1,50"},
      {FormatarComoNoDocumento("1.2e3"), "1.200,00"},
      {FormatarCnpjCpf("11444777000161"), "11.444.777/0001-61"},
      {FormatarCnpjCpf("12345678909"), "123.456.789-09"},
      {FormatarCnpjCpf("EX-123"), "EX-123"},
      {FormatarCnpjCpf("11.444.777/0001-61"), "11.444.777/0001-61"},
      {FormatarCep("29100011"), "29100-011"},
      {FormatarFone("2733334444"), "(27) 3333-4444"},
      {FormatarFone("27999887766"), "(27) 99988-7766"},
      {FormatarChave("32250161585865000151550010000041011123456781"),
       "3225 0161 5858 6500 0151 5500 1000 0041 0111 2345 6781"},
      {FormatarNumeroDocumento("4101"), "000.004.101"},
      {FormatarNumeroDocumento("1234567890"), "1234567890"},
      {FormatarData("2025-01-15T09:30:00-03:00"), "15/01/2025"},
      {FormatarData("2025-01-15"), "15/01/2025"},
      {FormatarHora("2025-01-15T09:30:00-03:00"), "09:30:00"},
      {FormatarHora("2025-01-15"), ""},
      {FormatarDataHora("2025-01-15 09:30:00"), "15/01/2025 09:30:00"},
      {Juntar({"", "A", "", "B"}, " - "), "A - B"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.got, c.want);
}

}  // namespace
