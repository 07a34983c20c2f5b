// Dashboard counters, pending downloads and their deletion, against the
// real central stand-in.
#include "app/PainelControle.h"

#include <gtest/gtest.h>

#include <mutex>

#include "PrincipalTeste.h"

namespace app_PainelControle_test {

using namespace app;
using principalteste::Chave;
using principalteste::EsperaSem;

namespace {

TEST(UltimaConsulta, SemValorOuComBarras) {
  EXPECT_EQ(TextoUltimaConsulta("[{}]"), " - ");
  EXPECT_EQ(TextoUltimaConsulta("null"), " - ");
  EXPECT_EQ(TextoUltimaConsulta("10-12-2026 09:15:00"), "10/12/2026 09:15:00");
  EXPECT_EQ(TextoUltimaConsulta("ERRO GET: falhou"), "ERRO GET: falhou");
}

// Records a run's UI steps; `bloqueio` holds the run at its first step.
struct VisaoPainel : IPainelVisao {
  struct Nota {
    int posicao;
    std::string empresa, chave, fornecedor;
    platform::TDateTime gravacao;
  };
  std::mutex m;
  int inicios = 0, listas = 0, fins = 0;
  std::string falha;  // of the last list read
  bool ocultouLista = false;
  TValoresPainel valores;
  std::vector<Nota> notas;
  std::atomic<bool> bloqueio{false};
  std::atomic<bool> noInicio{false};

  void InicioAtualizacao(bool oculta) override {
    noInicio = true;
    EsperaSem([&] { return !bloqueio.load(); });
    std::lock_guard<std::mutex> l(m);
    ++inicios;
    ocultouLista = oculta;
  }
  void MostraValores(const TValoresPainel& v) override {
    std::lock_guard<std::mutex> l(m);
    valores = v;
  }
  void InicioListaPendentes() override {
    std::lock_guard<std::mutex> l(m);
    ++listas;
    notas.clear();
  }
  void AdicionaNotaPendente(int p, const std::string& e, const std::string& c, const std::string& f,
                            platform::TDateTime g) override {
    std::lock_guard<std::mutex> l(m);
    notas.push_back({p, e, c, f, g});
  }
  void FimListaPendentes(const std::string& f) override {
    std::lock_guard<std::mutex> l(m);
    ++fins;
    falha = f;
  }
};

class Painel : public principalteste::ServidorCentral {
 protected:
  // One run to its end.
  static void Executa(TPainelControle& painel, const std::string& empresa, VisaoPainel& visao) {
    ASSERT_TRUE(painel.AtualizaPainelInformacoes(empresa, visao));
    ASSERT_TRUE(EsperaSem([&] { return !painel.AtualizandoPainel.load(); }));
  }
};

TEST_F(Painel, ContadoresEListaPendenteDosDadosSemeados) {
  principalteste::SemeiaPainel(70);
  TPainelControle painel;
  painel.SetConectado([] { return true; });
  VisaoPainel visao;
  Executa(painel, "70", visao);

  EXPECT_EQ(visao.inicios, 1);
  EXPECT_TRUE(visao.ocultouLista);  // first run after an activation
  EXPECT_EQ(visao.valores.F_NotasSemManifestar, "1");
  EXPECT_EQ(visao.valores.F_QtdeNFeEntradaMes, "2");
  EXPECT_EQ(visao.valores.F_QtdeCTeEntradaMes, "1");
  EXPECT_EQ(visao.valores.F_QtdeNFeSaidaMes, "3");
  EXPECT_EQ(visao.valores.F_UltNFeSaidaIntegrada, "12");
  const std::string consulta = visao.valores.F_DataUltimaConsulta;
  platform::TDateTime quando = 0;
  EXPECT_TRUE(platform::TryStrToDateTime(consulta, quando)) << consulta;
  EXPECT_NEAR(quando, platform::Now() - 0.5, 0.01) << consulta;

  ASSERT_EQ(visao.notas.size(), 2u);  // oldest first; the processed CT-e is not pending
  EXPECT_EQ(visao.notas[0].posicao, 1);
  EXPECT_EQ(visao.notas[0].empresa, "70");
  EXPECT_EQ(visao.notas[0].chave, Chave(70, 1));
  EXPECT_EQ(visao.notas[0].fornecedor, "FORNECEDOR ALFA LTDA");
  EXPECT_NEAR(visao.notas[0].gravacao, platform::Now() - 2, 0.01);
  EXPECT_EQ(visao.notas[1].posicao, 2);
  EXPECT_EQ(visao.notas[1].chave, Chave(70, 2));
  EXPECT_EQ(visao.notas[1].fornecedor, "");
  EXPECT_EQ(visao.fins, 1);
  EXPECT_EQ(painel.ContadorAtualizacaoPainel, 1);
}

TEST_F(Painel, EmpresaSemMovimentoMostraTracosEZeros) {
  TPainelControle painel;
  painel.SetConectado([] { return true; });
  VisaoPainel visao;
  Executa(painel, "71", visao);
  EXPECT_EQ(visao.valores.F_DataUltimaConsulta, " - ");
  EXPECT_EQ(visao.valores.F_UltNFeSaidaIntegrada, " - ");
  EXPECT_EQ(visao.valores.F_NotasSemManifestar, "0");
  EXPECT_TRUE(visao.notas.empty());
  EXPECT_EQ(visao.fins, 1);
}

TEST_F(Painel, ListaRecarregadaNaPrimeiraENaSextaExecucao) {
  TPainelControle painel;
  painel.SetConectado([] { return true; });
  VisaoPainel visao;
  // After an activation (11) the first run reloads; the next five only count.
  for (int i = 0; i < 6; ++i) Executa(painel, "71", visao);
  EXPECT_EQ(visao.inicios, 6);
  EXPECT_EQ(visao.listas, 1);
  EXPECT_EQ(painel.ContadorAtualizacaoPainel, 6);
  Executa(painel, "71", visao);
  EXPECT_EQ(visao.listas, 2);
  EXPECT_EQ(painel.ContadorAtualizacaoPainel, 1);
  // A reload asked for (after a deletion) comes at the next run.
  painel.SolicitaRecargaLista();
  Executa(painel, "71", visao);
  EXPECT_EQ(visao.listas, 3);
}

TEST_F(Painel, SemConexaoOuSemEmpresaNadaAcontece) {
  TPainelControle painel;
  painel.SetConectado([] { return false; });
  VisaoPainel visao;
  EXPECT_FALSE(painel.AtualizaPainelInformacoes("", visao));
  Executa(painel, "71", visao);
  EXPECT_EQ(painel.Execucoes(), 0);
  EXPECT_EQ(visao.inicios, 0);
  EXPECT_EQ(painel.ContadorAtualizacaoPainel, 11);
}

TEST_F(Painel, ExecucaoEmAndamentoImpedeUmaSegunda) {
  TPainelControle painel;
  painel.SetConectado([] { return true; });
  VisaoPainel visao;
  visao.bloqueio = true;
  ASSERT_TRUE(painel.AtualizaPainelInformacoes("71", visao));
  ASSERT_TRUE(EsperaSem([&] { return visao.noInicio.load(); }));
  // The flag is held for the whole run: a tick or a deletion now starts nothing.
  EXPECT_TRUE(painel.AtualizandoPainel);
  EXPECT_FALSE(painel.AtualizaPainelInformacoes("71", visao));
  visao.bloqueio = false;
  ASSERT_TRUE(EsperaSem([&] {
    std::lock_guard<std::mutex> l(visao.m);
    return visao.fins == 1;
  }));
  EXPECT_TRUE(EsperaSem([&] { return !painel.AtualizandoPainel.load(); }));
  EXPECT_EQ(painel.Execucoes(), 1);
  EXPECT_EQ(visao.inicios, 1);
  // Once it ended, the next one starts.
  Executa(painel, "71", visao);
  EXPECT_EQ(painel.Execucoes(), 2);
}

TEST_F(Painel, ExclusaoDaNotaPendente) {
  principalteste::SemeiaPainel(72);
  TPainelControle painel;
  const std::string existe = "SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_CHAVE = '" + Chave(72, 2) + "'";

  const auto naoEncontrada = painel.ExcluiNotaPendente(Chave(72, 9), "72");
  EXPECT_FALSE(naoEncontrada.Encontrado);
  EXPECT_FALSE(naoEncontrada.Excluido);
  EXPECT_EQ(naoEncontrada.Resposta, "");

  // The key of another company is not touched.
  EXPECT_FALSE(painel.ExcluiNotaPendente(Chave(72, 2), "73").Encontrado);

  const auto excluida = painel.ExcluiNotaPendente(Chave(72, 2), "72");
  EXPECT_TRUE(excluida.Encontrado);
  EXPECT_TRUE(excluida.Excluido);
  EXPECT_EQ(testsupport::LeValor(existe, "N"), "0");
}

// A key's rows are the note's and its events'. Deleting its card takes a
// waiting row, the note's own first: never a row already complete (the note
// queued with its XML), never the event while the note's row waits.
TEST_F(Painel, ExclusaoLevaALinhaPendenteDaNotaNuncaUmEvento) {
  using C = testsupport::TCampos;
  const struct {
    const char* caso;
    const char* primeira;  // kind and state of the older row ...
    const char* segunda;   // ... and of the newer one
    const char* fica;      // the kind of the row left
  } casos[] = {{"nota completa, depois o cancelamento pendente", "NN", "EP", "N"},
               {"cancelamento pendente, depois a nota pendente", "EP", "NP", "E"}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const std::string chave = Chave(75, ++n);
    for (const char* linha : {c.primeira, c.segunda})
      principalteste::Insere("NFE_PROCESSAMENTO", "NFPROC_ID",
                             C{{"NFPROC_ID", std::int64_t{7500 + 2 * n + (linha == c.segunda)}},
                               {"NFPROC_FK_EMPRESA", std::int64_t{75}}, {"NFPROC_CHAVE", chave},
                               {"NFPROC_TIPO", std::string(1, linha[0])},
                               {"NFPROC_REGISTRO_PROCESSADO", std::string(1, linha[1])},
                               {"NFPROD_COD_EVENTO", std::string(linha[0] == 'E' ? "110111" : "")}});
    TPainelControle painel;
    const auto r = painel.ExcluiNotaPendente(chave, "75");
    EXPECT_TRUE(r.Excluido) << r.Resposta;
    EXPECT_EQ(testsupport::LeValor("SELECT NFPROC_TIPO FROM NFE_PROCESSAMENTO WHERE NFPROC_CHAVE = '" + chave + "'",
                                   "NFPROC_TIPO"),
              c.fica);
    EXPECT_EQ(testsupport::LeValor("SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_CHAVE = '" + chave + "'",
                                   "N"),
              "1");
  }
}

TEST_F(Painel, ExclusaoRecusadaPeloServidorNaoEhSucesso) {
  principalteste::SemeiaPainel(74);
  principalteste::RecusaExclusoes recusa(servidor_->dataDir());
  TPainelControle painel;
  const auto r = painel.ExcluiNotaPendente(Chave(74, 1), "74");
  EXPECT_TRUE(r.Encontrado);
  EXPECT_FALSE(r.Excluido);
  EXPECT_NE(r.Resposta.find("exclusão recusada pelo servidor"), std::string::npos) << r.Resposta;
  EXPECT_EQ(testsupport::LeValor("SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = 74", "N"),
            "3");
}

}  // namespace

}  // namespace app_PainelControle_test
