// The run's clock: the authority's time where a reply said it, this
// computer's where none has; and the download run driven through the
// window's clock with this computer's clock wrong in each way an office
// meets (a day ahead, a year behind, put back an hour in the middle of a
// run, a 656 at the last second of a day).
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "platform/Text.h"

namespace downloadtest {
namespace {
namespace download_RelogioReceita_test {

using platform::TDateTime;

constexpr double kMinuto = 1.0 / platform::MinsPerDay;
constexpr double kHora = 1.0 / platform::HoursPerDay;
const std::string kFornecedor = "61585865000151";

TEST(RelogioReceita, AntesDaPrimeiraRespostaEDentroDaToleranciaValeOComputador) {
  Relogio r;
  TRelogioReceita relogio(r.Funcao(), r.Decorrido());
  EXPECT_EQ(relogio.Agora(), r.agora.load());
  EXPECT_FALSE(relogio.Diferenca());
  // Four minutes off: the computer's clock is taken as it is.
  relogio.HoraDaReceita(platform::LocalToUTC(r.agora - 4 * kMinuto));
  EXPECT_EQ(relogio.Agora(), r.agora.load());
  EXPECT_FALSE(relogio.Diferenca());
  relogio.HoraDaReceita(0);  // a reply that says nothing changes nothing
  EXPECT_FALSE(relogio.Diferenca());
}

TEST(RelogioReceita, AHoraDaReceitaSegueUmRelogioQueNaoSalta) {
  Relogio r;
  const TDateTime receita = r.agora - 2 * kHora;
  TRelogioReceita relogio(r.Funcao(), r.Decorrido());
  std::vector<std::string> avisos;
  relogio.SetAviso([&](const std::string& t) { avisos.push_back(t); });
  relogio.HoraDaReceita(platform::LocalToUTC(receita));
  EXPECT_NEAR(relogio.Agora(), receita, 1e-6);
  ASSERT_TRUE(relogio.Diferenca());
  EXPECT_NEAR(*relogio.Diferenca(), 2 * kHora, 1e-6);
  // Time passes; then the computer's clock is changed by hand: the
  // authority's time goes on as time passes, whatever the change.
  r.agora = r.agora + 10 * kMinuto;
  r.Muda(-3);
  EXPECT_NEAR(relogio.Agora(), receita + 10 * kMinuto, 1e-6);
  // Put right by hand, within the tolerance: the computer's own clock again.
  r.Muda(3 - 2 * kHora + kMinuto);
  EXPECT_EQ(relogio.Agora(), r.agora.load());
  // Said once per run: the replies after the first say nothing more in this
  // run; the next run says it again, as it stands then.
  relogio.HoraDaReceita(platform::LocalToUTC(receita + 12 * kMinuto - 3 * kHora));
  relogio.HoraDaReceita(platform::LocalToUTC(receita + 12 * kMinuto - 3 * kHora));
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].rfind("O relógio deste computador está 2 horas adiantado em relação à Receita: ", 0), 0u)
      << avisos[0];
  relogio.NovaExecucao();
  ASSERT_EQ(avisos.size(), 2u);
  EXPECT_EQ(avisos[1].rfind("O relógio deste computador está 2 horas e 59 minutos adiantado", 0), 0u) << avisos[1];
}

TEST(RelogioReceita, TextoDaDiferenca) {
  const TDateTime receita = platform::EncodeDateTime(2026, 5, 10, 14, 30, 0);
  struct {
    TDateTime estacao;
    const char* texto;
  } casos[] = {
      {receita + 1, "O relógio deste computador está 1 dia adiantado em relação à Receita: 11/05/2026 14:30:00 "
                    "neste computador, 10/05/2026 14:30:00 na Receita."},
      {receita - 365, "O relógio deste computador está 365 dias atrasado em relação à Receita: 10/05/2025 "
                      "14:30:00 neste computador, 10/05/2026 14:30:00 na Receita."},
      {receita - kHora, "O relógio deste computador está 1 hora atrasado em relação à Receita: 10/05/2026 "
                        "13:30:00 neste computador, 10/05/2026 14:30:00 na Receita."},
      {receita + 2 + 3 * kHora + 7 * kMinuto,
       "O relógio deste computador está 2 dias, 3 horas e 7 minutos adiantado em relação à Receita: 12/05/2026 "
       "17:37:00 neste computador, 10/05/2026 14:30:00 na Receita."},
  };
  for (const auto& c : casos) EXPECT_EQ(TRelogioReceita::TextoDiferenca(c.estacao, receita), c.texto);
}

// ---- The run through the window's clock ---------------------------------------------------------

// One office's clock. The authority's time starts at `receita`; this
// computer's clock is `deslocamento` days off it, is changed by
// `mudancaNoMeio` between the run's two requests (the second answered
// 656), and by `correcaoDepois` once the run has ended (put right, say).
// Then two more runs: 59 minutes after the 656 (locked) and 61 minutes
// after it (the lock has ended, a request goes out).
struct CasoRelogio {
  const char* nome;
  TDateTime receita;
  double deslocamento;
  double mudancaNoMeio;
  double correcaoDepois;
  const char* aviso;  // what the log says of the clock ("" when nothing)
};

class RelogioDaJanela : public DownloadTest {};

TEST_F(RelogioDaJanela, NenhumaNotaLinhaOuTravaDependeDoRelogioDoComputador) {
  const TDateTime agora = platform::Now();
  const CasoRelogio casos[] = {
      {"um dia adiantado", agora, 1, 0, -1, "O RELÓGIO DESTE COMPUTADOR ESTÁ 1 DIA ADIANTADO"},
      {"um ano atrasado", agora, -365, 0, 365, "O RELÓGIO DESTE COMPUTADOR ESTÁ 365 DIAS ATRASADO"},
      {"uma hora para trás no meio da consulta", agora, 0, -kHora, 0,
       "O RELÓGIO DESTE COMPUTADOR ESTÁ 1 HORA ATRASADO"},
      {"o segundo antes da meia-noite", platform::DateOf(agora) - 1 + platform::EncodeTime(23, 59, 59), 0, 0, 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa(1);  // not from the start: no start-date filter
    relogio.agora = c.receita + c.deslocamento;
    relogio.mudancas = 0;
    NovoControle();
    TOpcoesConsulta soNFe;
    soNFe.ConsultarCTe = false;

    // A note issued 89.5 days before the authority's today: within the
    // 90 days whatever this computer's clock says.
    const std::string chave = Chave(kFornecedor, 501);
    Resposta lote = Lote(138, Nsu(2), Nsu(5), {ResumoNFe(Nsu(2), chave, kFornecedor, "FORNECEDOR", c.receita - 89.5)});
    lote.ret.dhRespUTC = platform::LocalToUTC(c.receita);
    Resposta consumo = Recusa(656, "Rejeicao: Consumo Indevido");
    consumo.ret.dhRespUTC = platform::LocalToUTC(c.receita);
    consumo.antes = [this, &c] {
      if (c.mudancaNoMeio != 0) relogio.Muda(c.mudancaNoMeio);
    };
    nfeConsulta->distribuicao = {lote, consumo};
    nfeCiencia->eventos = {{135, "Evento registrado"}};

    std::string log = Executa(soNFe);
    EXPECT_EQ(nfeConsulta->pedidosNSU.size(), 2u) << log;
    EXPECT_EQ(Valor("SELECT NFPROC_TIPO FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                        " AND NFPROC_CHAVE = '" + chave + "'",
                    "NFPROC_TIPO"),
              "N")
        << log;
    EXPECT_EQ(log.find("FORA DO PERIODO DE 90 DIAS"), std::string::npos);
    // The acknowledgement is dated by the authority's time (a minute before it).
    ASSERT_EQ(nfeCiencia->eventosEnviados.size(), 1u);
    EXPECT_NEAR(nfeCiencia->eventosEnviados[0].dhEvento, c.receita - kMinuto, kMinuto / 60);
    // The lock is the authority's moment, time and date of one reading.
    EXPECT_EQ(Valor("SELECT CONFIG_HORA_CONSULTA FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                    "CONFIG_HORA_CONSULTA"),
              platform::TimeToStr(c.receita));
    EXPECT_EQ(Valor("SELECT CAST(CONFIG_DATA_CONSULTA AS DATE) AS D FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                    "D")
                  .substr(0, 10),
              platform::FormatDateTime("yyyy-mm-dd", c.receita));
    // The batch's NSU stays as the batch stored it.
    EXPECT_EQ(std::stod(Valor("SELECT CONFIG_ULT_NSU FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                              "CONFIG_ULT_NSU")),
              2);
    // The wrong clock is said once, in the log and on the main window.
    if (*c.aviso) {
      EXPECT_EQ(Ocorrencias(log, c.aviso), 1) << log;
      ASSERT_EQ(visao.avisosRelogio.size(), 1u);
      EXPECT_EQ(platform::AnsiUpperCase(visao.avisosRelogio[0]).rfind(c.aviso, 0), 0u) << visao.avisosRelogio[0];
    } else {
      EXPECT_EQ(log.find("O RELÓGIO DESTE COMPUTADOR"), std::string::npos) << log;
      EXPECT_TRUE(visao.avisosRelogio.empty());
    }

    if (c.correcaoDepois != 0) relogio.Muda(c.correcaoDepois);
    relogio.agora = relogio.agora + 59 * kMinuto;
    log = Executa(soNFe);
    EXPECT_EQ(nfeConsulta->pedidosNSU.size(), 2u) << "locked 59 minutes after the 656: " << log;
    EXPECT_NE(log.find("CONSULTA NF-E TRAVADA..."), std::string::npos) << log;

    relogio.agora = relogio.agora + 2 * kMinuto;
    Resposta depois = Lote(137, Nsu(2), Nsu(2), {});
    depois.ret.dhRespUTC = platform::LocalToUTC(c.receita + 61 * kMinuto);
    nfeConsulta->distribuicao = {depois};
    log = Executa(soNFe);
    EXPECT_EQ(nfeConsulta->pedidosNSU.size(), 3u) << "free 61 minutes after the 656: " << log;
    EXPECT_NE(log.find("ZERANDO HORA DA CONSULTA"), std::string::npos) << log;
    // Put right, the clock is no longer said to be wrong on the main window.
    EXPECT_EQ(visao.avisoRelogio.empty(), c.correcaoDepois != 0 || !*c.aviso) << visao.avisoRelogio;
    visao.avisosRelogio.clear();
    visao.avisoRelogio.clear();
    controle.reset();
  }
}

}  // namespace download_RelogioReceita_test
}  // namespace
}  // namespace downloadtest
