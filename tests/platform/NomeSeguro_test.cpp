// The one rule by which a value the program did not make becomes part of a
// path: what it makes safe, what it refuses, and the access keys.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/NomeSeguro.h"

namespace nomeseguro_test {

using platform::NomeSeguro;

TEST(NomeSeguro, ValoresQueViramNome) {
  const struct {
    std::string valor;
    std::string nome;
  } casos[] = {
      {"15A", "15A"},
      {"ALFA-BETA COMÉRCIO", "ALFA-BETA COMÉRCIO"},
      {"SÃO JOÃO LTDA.", "SÃO JOÃO LTDA"},
      {"  Oficina  ", "Oficina"},
      {"A:B*C?D\"E<F>G|H", "ABCDEFGH"},
      {"..a", "..a"},
      {"a..b", "a..b"},
      {"CONSTRUTORA", "CONSTRUTORA"},
      {"COM10", "COM10"},
      {"LPT", "LPT"},
      {std::string(200, 'x'), std::string(200, 'x')},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    const auto nome = NomeSeguro(c.valor);
    ASSERT_TRUE(nome.has_value());
    EXPECT_EQ(*nome, c.nome);
    EXPECT_EQ(platform::ExigeNomeSeguro(c.valor, "valor"), c.nome);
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
      {"", "nenhum caractere", ""},
      {"   ", "nenhum caractere", ""},
      {"..", "nenhum caractere", ".."},
      {". . .", "nenhum caractere", ". . ."},
      {":*?", "nenhum caractere", ":*?"},
      {"CON", "dispositivo", "CON"},
      {"nul.xml", "dispositivo", "nul.xml"},
      {"Com1 .txt", "dispositivo", "Com1 .txt"},
      {"LPT9", "dispositivo", "LPT9"},
      {"conout$", "dispositivo", "conout$"},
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
