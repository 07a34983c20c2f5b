// Which columns a register's save writes and which it must ask about, from
// the row as the window read it, as the user left it and as the server
// holds it now.
#include "admin/AlteracoesCadastro.h"

#include <gtest/gtest.h>

namespace {
namespace admin_AlteracoesCadastro_test {

using admin::TCampoEmConflito;
using admin::TDecisaoConflitos;
using Escolha = admin::TDecisaoConflitos::TEscolha;

struct Caso {
  const char* nome;
  admin::TValoresLinha lidos, digitados, servidor;
  TDecisaoConflitos decisao;
  std::vector<std::string> gravar;
  std::vector<TCampoEmConflito> conflitos;
};

class Alteracoes : public ::testing::TestWithParam<Caso> {};

TEST_P(Alteracoes, WritesWhatTheUserChangedAndAsksAboutWhatBothChanged) {
  const Caso& c = GetParam();
  const auto a = admin::Alteracoes(c.lidos, c.digitados, c.servidor, c.decisao);
  EXPECT_EQ(a.Gravar, c.gravar);
  EXPECT_EQ(a.Conflitos, c.conflitos);
}

const TCampoEmConflito kNSU{"NSU", "5", "100", "57"};

INSTANTIATE_TEST_SUITE_P(
    Casos, Alteracoes,
    ::testing::Values(
        Caso{"NadaMudou", {{"A", "1"}, {"NSU", "5"}}, {{"A", "1"}, {"NSU", "5"}}, {{"A", "1"}, {"NSU", "5"}}, {}, {}, {}},
        // The server moved on (a download stored its NSU): the user did not touch it, it is not written.
        Caso{"SoOServidorMudou", {{"NSU", "5"}}, {{"NSU", "5"}}, {{"NSU", "57"}}, {}, {}, {}},
        Caso{"SoOUsuarioMudou", {{"A", "1"}, {"NSU", "5"}}, {{"A", "2"}, {"NSU", "5"}}, {{"A", "1"}, {"NSU", "57"}},
             {}, {"A"}, {}},
        Caso{"OsDoisParaOMesmoValor", {{"NSU", "5"}}, {{"NSU", "57"}}, {{"NSU", "57"}}, {}, {"NSU"}, {}},
        Caso{"OsDoisParaValoresDiferentes", {{"A", "1"}, {"NSU", "5"}}, {{"A", "2"}, {"NSU", "100"}},
             {{"A", "1"}, {"NSU", "57"}}, {}, {"A"}, {kNSU}},
        Caso{"RespostaGravarOsMeus", {{"NSU", "5"}}, {{"NSU", "100"}}, {{"NSU", "57"}},
             {Escolha::GravarOsMeus, {kNSU}}, {"NSU"}, {}},
        Caso{"RespostaManterOsDoServidor", {{"A", "1"}, {"NSU", "5"}}, {{"A", "2"}, {"NSU", "100"}},
             {{"A", "1"}, {"NSU", "57"}}, {Escolha::ManterOsDoServidor, {kNSU}}, {"A"}, {}},
        // The server changed again after the question: asked again.
        Caso{"ServidorMudouDepoisDaPergunta", {{"NSU", "5"}}, {{"NSU", "100"}}, {{"NSU", "60"}},
             {Escolha::GravarOsMeus, {kNSU}}, {}, {{"NSU", "5", "100", "60"}}},
        // A column the window never read is compared with the server's.
        Caso{"ColunaNaoLida", {}, {{"B", "x"}, {"C", "y"}}, {{"B", "x"}, {"C", "z"}}, {}, {"C"}, {}},
        // A column the save does not write (absent from what was typed) is left alone.
        Caso{"ColunaNaoGravada", {{"D", "1"}}, {}, {{"D", "2"}}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return i.param.nome; });

TEST(PerguntaConflitos, NamesEachFieldWithItsThreeValues) {
  const admin::TApresentacaoCampos apresentacao{[](const std::string& c) { return c == "NSU" ? "Ultimo NSU" : c; },
                                                [](const std::string&, const std::string& v) { return v; }};
  const std::string texto =
      admin::PerguntaConflitos({kNSU, {"DIR", "/a", "", "/b"}}, apresentacao);
  EXPECT_NE(texto.find("- Ultimo NSU: no servidor agora \"57\" (era \"5\" ao abrir); o seu valor: \"100\""),
            std::string::npos)
      << texto;
  EXPECT_NE(texto.find("- DIR: no servidor agora \"/b\" (era \"/a\" ao abrir); o seu valor: \"(vazio)\""),
            std::string::npos)
      << texto;
  EXPECT_NE(texto.find("Sim: grava os seus valores."), std::string::npos);
  EXPECT_NE(texto.find("Cancelar: não grava nada"), std::string::npos);
}

}  // namespace admin_AlteracoesCadastro_test
}  // namespace
