// The one rule by which a value the program did not make becomes part of a
// path: what it makes safe, what it refuses, and the access keys.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "platform/NomeSeguro.h"

namespace nomeseguro_test {

using platform::NomeSeguro;

// A value is its own name unless it holds what cannot stand in one, which is
// escaped, never left out.
TEST(NomeSeguro, ValoresQueViramNome) {
  const struct {
    std::string valor;
    std::string nome;
  } casos[] = {
      {"15A", "15A"},
      {"ALFA-BETA COMÉRCIO", "ALFA-BETA COMÉRCIO"},
      {"SÃO JOÃO LTDA.", "SÃO JOÃO LTDA%2E"},
      {"  Oficina  ", "  Oficina %20"},
      {"A:B*C?D\"E<F>G|H", "A%3AB%2AC%3FD%22E%3CF%3EG%7CH"},
      {"..a", "..a"},
      {"a..b", "a..b"},
      {"..", ".%2E"},
      {":*?", "%3A%2A%3F"},
      {"12:3", "12%3A3"},
      {"serie<1>", "serie%3C1%3E"},
      {"1.", "1%2E"},
      {"100% NATURAL", "100% NATURAL"},
      {"a%2", "a%2"},
      {"%", "%"},
      {"%3A", "%253A"},
      {"50%ab", "50%25ab"},
      {"nota\u202Egpj.exe", "nota%E2%80%AEgpj.exe"},
      {"CONSTRUTORA", "CONSTRUTORA"},
      {"COM10", "COM10"},
      {"COM\u00B9x", "COM\u00B9x"},
      {"LPT", "LPT"},
      {"CON.", "CON%2E"},
      {std::string(200, 'x'), std::string(200, 'x')},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    const auto nome = NomeSeguro(c.valor);
    ASSERT_TRUE(nome.has_value());
    EXPECT_EQ(*nome, c.nome);
    EXPECT_EQ(platform::ExigeNomeSeguro(c.valor, "valor"), c.nome);
    EXPECT_EQ(platform::ValorDoNomeSeguro(*nome), c.valor);
  }
}

// What cannot be made safe is refused, with its reason; the message names the
// value in a form a log can show.
TEST(NomeSeguro, ValoresRecusados) {
  const struct {
    std::string valor;
    const char* motivo;
    const char* naMensagem;
  } casos[] = {
      {"/outra/pasta/alheia", "separador", "/outra/pasta/alheia"},
      {"../../../v/gravada", "separador", "../../../v/gravada"},
      {"a\\b", "separador", "a\\b"},
      {"C:\\Windows", "separador", "C:\\Windows"},
      {std::string("a\0b", 3), "controle", "a\\x00b"},
      {"linha\nquebrada", "controle", "linha\\x0Aquebrada"},
      {"a\xC2\x85" "b", "controle", "a\\xC2\\x85b"},
      {"nota\xFF\xFE", "UTF-8", "nota\\xFF\\xFE"},
      {"\xC3", "UTF-8", "\\xC3"},
      {std::string(201, 'x'), "mais de 200 bytes", ""},
      {std::string(199, 'x') + "é", "mais de 200 bytes", ""},
      {std::string(198, 'x') + ":", "mais de 200 bytes", ""},
      {"", "vazio", ""},
      {"CON", "dispositivo", "CON"},
      {"nul.xml", "dispositivo", "nul.xml"},
      {"Com1 .txt", "dispositivo", "Com1 .txt"},
      {"LPT9", "dispositivo", "LPT9"},
      {"conout$", "dispositivo", "conout$"},
      {"COM\u00B9", "dispositivo", "COM\u00B9"},
      {"lpt\u00B3.xml", "dispositivo", "lpt\u00B3.xml"},
      {"COM\u00B2 .xml", "dispositivo", "COM\u00B2 .xml"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(platform::ValorNaMensagem(c.valor));
    std::string motivo;
    EXPECT_FALSE(NomeSeguro(c.valor, &motivo).has_value());
    EXPECT_NE(motivo.find(c.motivo), std::string::npos) << motivo;
    try {
      platform::ExigeNomeSeguro(c.valor, "série da nfs-e");
      ADD_FAILURE() << "aceito";
    } catch (const platform::ENomeInseguro& e) {
      const std::string texto = e.what();
      EXPECT_EQ(texto.rfind("série da nfs-e \"" + std::string(c.naMensagem), 0), 0u) << texto;
      EXPECT_NE(texto.find(motivo), std::string::npos) << texto;
      EXPECT_EQ(texto.find('\0'), std::string::npos);
    }
  }
}

// Values that differ only in what a name cannot hold, and values that look
// like the escapes: every two that differ get two names, or one of them is
// refused; every name given is one Windows takes as it is and gives the
// value back; a value that needs no escape is its own name.
TEST(NomeSeguro, DoisValoresNuncaTemOMesmoNome) {
  std::vector<std::string> valores = {
      "123", "12:3", "1:23", "12%3A3", "12%3a3", "12%253A3", "12%", "12%3", "12%%3A3",
      "A", "A?", "A%3F", "A%3f", "?A", "A??", "A%", "A%%",
      "serie1", "serie<1>", "serie<1", "serie1>", "serie%3C1%3E", "serie|1",
      "1", "1.", "1..", "1. ", "1 .", "1 ", "1  ", "1%2E", "1%2e", "1%20", " 1", "1%",
      ".", "..", "...", ". . .", " ", "  ", "%2E", "%20", ".%2E",
      "Oficina", "  Oficina  ", "Oficina.", "Oficina%2E",
      "x\"y", "x'y", "x*y", "x%2Ay", "x<y>", "x%3Cy%3E",
      "nota\u202Egpj.exe", "notaexe.jpg", "nota%E2%80%AEgpj.exe", "nota\u200Fx", "nota\u2066x\u2069", "notax",
      "COM1x", "COM\u00B9x", "COM\u00B9", "COM1", "COM10", "LPT\u00B2.txt", "CON.", "CON%2E", "CON",
      "SÃO JOÃO LTDA", "SÃO JOÃO LTDA.", "SÃO JOÃO LTDA%2E", "100% NATURAL", "100%25 NATURAL",
      std::string(200, 'x'), std::string(199, 'x') + ".", std::string(197, 'x') + "%2E",
  };
  std::map<std::string, std::string> donoDoNome;
  for (const std::string& valor : valores) {
    SCOPED_TRACE(valor);
    const auto nome = NomeSeguro(valor);
    if (!nome) continue;
    const auto [ja, novo] = donoDoNome.emplace(*nome, valor);
    EXPECT_TRUE(novo || ja->second == valor) << "\"" << valor << "\" e \"" << ja->second << "\" dão o nome " << *nome;
    EXPECT_EQ(platform::ValorDoNomeSeguro(*nome), valor);
    EXPECT_EQ(NomeSeguro(valor), nome) << "o mesmo valor deu outro nome";
    bool utf8 = false;
    const std::u32string letras = platform::Utf8ToCodePoints(*nome, &utf8);
    ASSERT_TRUE(utf8 && !letras.empty());
    for (char32_t c : std::u32string_view(U":*?\"<>|/\\\u202E\u200F\u2066\u2069"))
      EXPECT_EQ(letras.find(c), std::u32string::npos) << "o nome guarda U+" << std::hex << static_cast<int>(c);
    EXPECT_NE(letras.back(), U'.');
    EXPECT_NE(letras.back(), U' ');
    EXPECT_LE(nome->size(), platform::kMaiorNomeSeguro);
    bool semEscape = valor.find_first_of(":*?\"<>|%") == std::string::npos && valor.back() != '.' &&
                     valor.back() != ' ';
    for (const char* direcao : {"\u202E", "\u200F", "\u2066", "\u2069"})
      semEscape = semEscape && valor.find(direcao) == std::string::npos;
    if (semEscape) {
      EXPECT_EQ(*nome, valor);
    }
  }
}

TEST(NomeSeguro, ValorNaMensagemCortaEMostraOsBytes) {
  EXPECT_EQ(platform::ValorNaMensagem("Oficina São João"), "Oficina São João");
  EXPECT_EQ(platform::ValorNaMensagem(std::string(300, 'a')), std::string(60, 'a') + "...");
  EXPECT_EQ(platform::ValorNaMensagem(std::string("\t\x7F\x80", 3)), "\\x09\\x7F\\x80");
}

// A key goes into a path only as the digits its document has: 44 for NF-e
// and CT-e, 50 for the national NFS-e.
TEST(NomeSeguro, ChaveDeAcesso) {
  const std::string nfe = "35250311222333000181550010000012341123456780";
  const std::string nacional = "35503082211222333000181000000000001232504123456789";
  ASSERT_EQ(nacional.size(), 50u);
  EXPECT_TRUE(platform::ChaveDeAcessoNoCaminho(nfe, platform::kDigitosChaveDFe));
  EXPECT_TRUE(platform::ChaveDeAcessoNoCaminho(nacional, platform::kDigitosChaveNFSeNacional));
  EXPECT_EQ(platform::ExigeChaveDeAcesso(nfe, 44, "chave"), nfe);
  const std::vector<std::string> ruins{nacional,
                                       nfe.substr(1),
                                       nfe + "0",
                                       "/outra/pasta/alheia",
                                       "../" + nfe.substr(3),
                                       nfe.substr(0, 43) + "/",
                                       nfe.substr(0, 43) + std::string(1, '\0'),
                                       " " + nfe.substr(1),
                                       "CON",
                                       ""};
  for (const std::string& ruim : ruins) {
    SCOPED_TRACE(platform::ValorNaMensagem(ruim));
    EXPECT_FALSE(platform::ChaveDeAcessoNoCaminho(ruim, platform::kDigitosChaveDFe));
    try {
      platform::ExigeChaveDeAcesso(ruim, platform::kDigitosChaveDFe, "chave de acesso da nf-e");
      ADD_FAILURE() << "aceita";
    } catch (const platform::ENomeInseguro& e) {
      EXPECT_NE(std::string(e.what()).find("não é uma chave de acesso de 44 dígitos"), std::string::npos) << e.what();
    }
  }
}

}  // namespace nomeseguro_test
