// The writes that keep one row per registered event (InsereEventoUmaVez,
// InsereManifestoUmaVez) against the real stand-in behind a relay that lets
// "another workstation" write its own row at the moments that matter: before
// this one looked, between its look and its insert, and between its insert
// and the look that follows it.
#include <gtest/gtest.h>

#include "ManifestoFixture.h"
#include "support/CentralComFalhas.h"

namespace gerenciartest {
namespace {
namespace manager_EventosCentral_test {

using testsupport::TFalhaCentral;

enum class Outra {
  Nenhuma,      // nobody else writes
  Antes,        // the other row is there before this one looks
  AntesDaMinha, // the other row arrives between the look and the insert (a lower id)
  DepoisDaMinha // the other row arrives after the insert, before the look that follows (a higher id)
};

enum class Tabela { Evento, Manifesto };

struct Caso {
  const char* nome;
  Tabela tabela;
  Outra outra;
  bool inserido;      // this one wrote its row
  bool ficaAMinha;    // the row left is this one's (else the other's)
};

constexpr int kIdBaixo = 1001;
constexpr int kIdAlto = 900001;

class UmaVez : public ManifestoTest, public ::testing::WithParamInterface<Caso> {
 protected:
  void TearDown() override {
    testsupport::ExecutaNoBanco(Servidor().dataDir(),
                                ("DELETE FROM NFE_EVENTOS WHERE NFE_EVENTOS_ID IN (" + std::to_string(kIdBaixo) + ", " +
                                 std::to_string(kIdAlto) + "); DELETE FROM NFE_USUARIO_MANIFESTOU WHERE NFEUSU_ID IN (" +
                                 std::to_string(kIdBaixo) + ", " + std::to_string(kIdAlto) + ");")
                                    .c_str());
    ManifestoTest::TearDown();
  }

  // The other workstation's row, written straight into the database.
  void OutraEstacao(Tabela tabela, int id) {
    const std::string sql =
        tabela == Tabela::Evento
            ? "INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO, "
              "NFE_EVENTOS_DATA_HORA, NFE_EVENTOS_INTEGRADO) VALUES (" +
                  std::to_string(id) + ", " + std::to_string(ids::kNFeHoje) + ", " + std::to_string(kTipoConfirmacao) +
                  ", '2024-05-06 10:20:30', 'N');"
            : "INSERT INTO NFE_USUARIO_MANIFESTOU (NFEUSU_ID, NFEUSU_FK_USUARIO, NFEUSU_FK_NFE, NFEUSU_OPERACAO, "
              "NFEUSU_FK_EMPRESA) VALUES (" +
                  std::to_string(id) + ", 1, " + std::to_string(ids::kNFeHoje) + ", 'CONFIRMAÇÃO NF-E', " +
                  std::to_string(ids::kEmpresa) + ");";
    testsupport::ExecutaNoBanco(Servidor().dataDir(), sql.c_str());
  }
};

TEST_P(UmaVez, TheNoteKeepsOneRowWhateverTheOtherWorkstationWrote) {
  const Caso& c = GetParam();
  const bool evento = c.tabela == Tabela::Evento;
  const char* tabela = evento ? "NFE_EVENTOS" : "NFE_USUARIO_MANIFESTOU";
  testsupport::CentralComFalhas rele(Servidor());
  rele.WriteClientSettings(home.path());
  if (c.outra == Outra::Antes) OutraEstacao(c.tabela, kIdBaixo);
  std::atomic<bool> inseriu{false};
  rele.Regra([&](const fakes::Request& r) {
    const bool daTabela = r.path.find(tabela) != std::string::npos;
    if (r.method == "PUT" && daTabela && c.outra == Outra::AntesDaMinha) OutraEstacao(c.tabela, kIdBaixo);
    if (r.method == "GET" && daTabela && inseriu && c.outra == Outra::DepoisDaMinha) {
      OutraEstacao(c.tabela, kIdAlto);
      inseriu = false;
    }
    if (r.method == "PUT" && daTabela) inseriu = true;
    return TFalhaCentral::Nenhuma;
  });

  bool inserido = false;
  TResultadoCentral r;
  if (evento) {
    TNovoEvento e;
    e.idNota = ids::kNFeHoje;
    e.tipo = kTipoConfirmacao;
    e.dataHora = e.dataCadastro = agora;
    r = InsereEventoUmaVez(e, inserido);
  } else {
    r = InsereManifestoUmaVez(ids::kNFeHoje, "CONFIRMAÇÃO NF-E", "3", std::to_string(ids::kEmpresa), agora, inserido);
  }
  ASSERT_TRUE(r.Ok) << r.Erro;
  EXPECT_EQ(inserido, c.inserido);
  const std::string sql =
      evento ? "SELECT NFE_EVENTOS_ID AS ID FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " + std::to_string(ids::kNFeHoje) +
                   " AND NFE_EVENTOS_FK_TP_EVENTO = " + std::to_string(kTipoConfirmacao)
             : "SELECT NFEUSU_ID AS ID FROM NFE_USUARIO_MANIFESTOU WHERE NFEUSU_FK_NFE = " +
                   std::to_string(ids::kNFeHoje) + " AND NFEUSU_OPERACAO = 'CONFIRMAÇÃO NF-E'";
  ASSERT_EQ(ContaLinhas(sql), 1);
  const int id = std::stoi(Valor(sql, "ID"));
  if (c.ficaAMinha)
    EXPECT_TRUE(id != kIdBaixo && id != kIdAlto) << id;
  else
    EXPECT_EQ(id, kIdBaixo);
}

INSTANTIATE_TEST_SUITE_P(
    Momentos, UmaVez,
    ::testing::Values(Caso{"EventoSozinho", Tabela::Evento, Outra::Nenhuma, true, true},
                      Caso{"EventoJaGravado", Tabela::Evento, Outra::Antes, false, false},
                      Caso{"EventoAntesDoMeu", Tabela::Evento, Outra::AntesDaMinha, true, false},
                      Caso{"EventoDepoisDoMeu", Tabela::Evento, Outra::DepoisDaMinha, true, true},
                      Caso{"ManifestoSozinho", Tabela::Manifesto, Outra::Nenhuma, true, true},
                      Caso{"ManifestoJaGravado", Tabela::Manifesto, Outra::Antes, false, false},
                      Caso{"ManifestoAntesDoMeu", Tabela::Manifesto, Outra::AntesDaMinha, true, false},
                      Caso{"ManifestoDepoisDoMeu", Tabela::Manifesto, Outra::DepoisDaMinha, true, true}),
    [](const ::testing::TestParamInfo<Caso>& i) { return i.param.nome; });

}  // namespace manager_EventosCentral_test
}  // namespace
}  // namespace gerenciartest
