// The budget of NF-e downloads by access key, kept per company on the real
// central stand-in: nineteen calls in any hour, whatever run, program start
// or workstation makes them. Program starts and workstations are processes
// of their own (the test workstation, tests/estacao).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <stdexcept>
#include <vector>

#include "DownloadFixture.h"
#include "support/CentralComFalhas.h"
#include "support/EstacaoDeTeste.h"
#include "windows/download/OrcamentoDownload.h"

namespace downloadtest {
namespace {
namespace download_OrcamentoCompartilhado_test {

constexpr double kMinuto = 1.0 / platform::MinsPerDay;
using testsupport::TFalhaCentral;

class OrcamentoCompartilhado : public DownloadTest {
 protected:
  // The rows of the company's calls: their numbers.
  std::vector<int> Vagas(const std::string& empresa) {
    platform::TMemTable t;
    Le(t, "SELECT ORCDL_VAGA FROM ORCAMENTO_DOWNLOAD WHERE ORCDL_FK_EMPRESA = " + empresa + " ORDER BY ORCDL_VAGA");
    std::vector<int> v;
    if (!t.FindField("ORCDL_VAGA")) return v;
    for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName("ORCDL_VAGA").AsInteger());
    return v;
  }
  // A workstation started with the test's application folder.
  std::unique_ptr<testsupport::TEstacaoDeTeste> Estacao() const {
    return std::make_unique<testsupport::TEstacaoDeTeste>(home.path(), std::vector<std::string>{});
  }
  static std::string Pedido(const std::string& empresa, double agora, int chamadas) {
    char agoraTexto[64];
    std::snprintf(agoraTexto, sizeof agoraTexto, "%.10f", agora);
    return "orcamento " + empresa + " " + agoraTexto + " " + std::to_string(chamadas);
  }
  // The calls its budget reserved, from its answer.
  static int Reservadas(testsupport::TEstacaoDeTeste& e) {
    const std::string linha = e.Linha();
    if (linha.rfind("reservadas ", 0) != 0) throw std::runtime_error("a estação falhou: " + linha);
    return std::stoi(linha.substr(11));
  }
  // A program start of one workstation that tries `chamadas` calls at `agora`.
  int Inicio(const std::string& empresa, double agora, int chamadas) const {
    auto e = Estacao();
    e->Envia(Pedido(empresa, agora, chamadas));
    return Reservadas(*e);
  }
};

TEST_F(OrcamentoCompartilhado, NineteenCallsPerCompanyInAnyHour) {
  TOrcamentoDownload o;
  const platform::TDateTime t0 = platform::EncodeDateTime(2025, 3, 4, 23, 30, 0);
  for (int i = 0; i < TOrcamentoDownload::kLimite; ++i) EXPECT_TRUE(o.Reserva(Id(), t0 + i * kMinuto)) << i;
  EXPECT_FALSE(o.Reserva(Id(), t0 + 30 * kMinuto));
  const std::string outra = NovaEmpresa().EmpresaAtivaID;
  EXPECT_TRUE(o.Reserva(outra, t0 + 30 * kMinuto)) << "another company has its own budget";
  // An hour after the first call, one call is free again; across midnight too.
  EXPECT_TRUE(o.Reserva(Id(), t0 + 60.5 * kMinuto));
  EXPECT_FALSE(o.Reserva(Id(), t0 + 60.6 * kMinuto));
  EXPECT_EQ(o.Usadas(Id(), t0 + 200 * kMinuto), 0);
  EXPECT_EQ(o.Usadas(outra, t0 + 31 * kMinuto), 1);

  // Hours later the company keeps only the rows a count may read.
  for (int hora = 2; hora <= 4; ++hora)
    for (int i = 0; i < TOrcamentoDownload::kLimite; ++i)
      EXPECT_TRUE(o.Reserva(Id(), t0 + hora * 61 * kMinuto)) << hora;
  const auto vagas = Vagas(Id());
  EXPECT_EQ(static_cast<int>(vagas.size()), TOrcamentoDownload::kGuardadas);
  EXPECT_EQ(vagas.back(), 4 * TOrcamentoDownload::kLimite + 1) << "the newest are kept";
  EXPECT_EQ(o.Usadas(Id(), t0 + 4 * 61 * kMinuto + kMinuto), TOrcamentoDownload::kLimite);
}

// A row whose removal the server refused goes with a later call: of the
// same program, or of the next program start when the program ended first.
TEST_F(OrcamentoCompartilhado, ARowWhoseRemovalFailedGoesWithALaterCall) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  std::atomic<int> recusas{0};
  falhas.Regra([&](const fakes::Request& r) {
    if (r.method != "DELETE" || r.path.find("ORCAMENTO_DOWNLOAD") == std::string::npos) return TFalhaCentral::Nenhuma;
    return recusas.fetch_sub(1) > 0 ? TFalhaCentral::Recusa : TFalhaCentral::Nenhuma;
  });
  const platform::TDateTime t0 = platform::EncodeDateTime(2025, 3, 4, 8, 0, 0);
  int chamadas = 0;
  // Four minutes apart: fifteen calls an hour, all allowed.
  auto chama = [&](TOrcamentoDownload& o) { EXPECT_TRUE(o.Reserva(Id(), t0 + 4 * kMinuto * chamadas++)); };
  const auto guardadas = static_cast<std::size_t>(TOrcamentoDownload::kGuardadas);
  {
    TOrcamentoDownload o;
    for (std::size_t i = 0; i < guardadas; ++i) chama(o);
    ASSERT_EQ(Vagas(Id()).size(), guardadas);
    recusas = 1;
    chama(o);
    EXPECT_EQ(Vagas(Id()).size(), guardadas + 1) << "its removal refused";
    chama(o);
    auto vagas = Vagas(Id());
    EXPECT_EQ(vagas.size(), guardadas) << "the row left behind went with the next call";
    EXPECT_EQ(vagas.front(), 3);
    // The program ends right after a refused removal.
    recusas = 1;
    chama(o);
    EXPECT_EQ(Vagas(Id()).size(), guardadas + 1);
  }
  TOrcamentoDownload proximoInicio;
  chama(proximoInicio);
  const auto vagas = Vagas(Id());
  EXPECT_EQ(vagas.size(), guardadas);
  EXPECT_EQ(vagas.front(), 5);
  EXPECT_EQ(vagas.back(), TOrcamentoDownload::kGuardadas + 4);
  falhas.Regra({});
}

// Three program starts two minutes apart, each wanting every call of the
// hour: nineteen calls in all, the later starts refused; after the hour of
// the first calls, a start has its nineteen again.
TEST_F(OrcamentoCompartilhado, ProgramStartsShareTheHour) {
  const double t0 = relogio.agora;
  EXPECT_EQ(Inicio(Id(), t0, 19), 19);
  EXPECT_EQ(Inicio(Id(), t0 + 2 * kMinuto, 19), 0);
  EXPECT_EQ(Inicio(Id(), t0 + 4 * kMinuto, 19), 0);
  EXPECT_EQ(TOrcamentoDownload().Usadas(Id(), t0 + 5 * kMinuto), 19);
  EXPECT_EQ(Inicio(Id(), t0 + 61 * kMinuto, 25), 19);
}

// Two workstations at once, each wanting fifteen calls: nineteen in all,
// each number taken by one of them.
TEST_F(OrcamentoCompartilhado, TwoWorkstationsAtOnceShareTheHour) {
  const double agora = relogio.agora;
  // Both started and ready, then asked back to back.
  auto a = Estacao(), b = Estacao();
  a->Envia(Pedido(Id(), agora, 15));
  b->Envia(Pedido(Id(), agora, 15));
  const int ra = Reservadas(*a), rb = Reservadas(*b);
  EXPECT_EQ(ra + rb, TOrcamentoDownload::kLimite) << ra << " + " << rb;
  EXPECT_GE(ra, 4);
  EXPECT_GE(rb, 4);
  const auto vagas = Vagas(Id());
  EXPECT_EQ(vagas.size(), 19u);
  EXPECT_EQ(std::set<int>(vagas.begin(), vagas.end()).size(), 19u);
  EXPECT_EQ(vagas.front(), 1);
  EXPECT_EQ(vagas.back(), 19);
}

}  // namespace download_OrcamentoCompartilhado_test
}  // namespace
}  // namespace downloadtest
