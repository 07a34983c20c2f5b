// The NFS-e consults' periods follow the authority's time once a reply has
// told it, not this computer's clock: a year behind, the issued services are
// still asked from the first day of the authority's last month and the taken
// services for the authority's last 30 days.
#include <gtest/gtest.h>

#include "ConsultaNFSeFixture.h"
#include "DownloadFixture.h"

namespace downloadtest {
namespace {
namespace download_PeriodoNFSe_test {

class PeriodoNFSe : public ConsultaNFSeTest {};

TEST_F(PeriodoNFSe, ByTheAuthoritysTimeWithTheClockAYearBehind) {
  Tabela();
  servico.ResponderSequencia("/proprio", testnfse::kAcaoFaixa, {Lista("ConsultarNfseFaixa", {})});
  RespondeTomados({});
  const platform::TDateTime hoje = platform::DateOf(platform::Now());
  relogio.agora = platform::Now() - 365;
  NovoControleNFSe();
  // An earlier run heard the authority's time.
  controle->Relogio().HoraDaReceita(platform::NowUTC());

  const std::string log = ExecutaNFSe(true, false);
  const platform::TDateTime inicioPrestados = platform::IncMonth(platform::StartOfTheMonth(hoje), -1);
  EXPECT_NE(log.find("PERIODO DE CONSULTA NFS-E: DE " + platform::FormatDateTime("dd/mm/yyyy", inicioPrestados) +
                     " ATÉ " + platform::FormatDateTime("d/mm/yyyy", hoje)),
            std::string::npos)
      << log;
  int tomados = 0;
  for (const auto& r : servico.Requisicoes()) {
    if (r.acao != testnfse::kAcaoTomados) continue;
    ++tomados;
    EXPECT_NE(r.body.find(platform::FormatDateTime("yyyy-mm-dd", hoje - 30)), std::string::npos) << r.body;
    EXPECT_NE(r.body.find(platform::FormatDateTime("yyyy-mm-dd", hoje)), std::string::npos) << r.body;
  }
  EXPECT_GT(tomados, 0);
}

}  // namespace download_PeriodoNFSe_test
}  // namespace
}  // namespace downloadtest
