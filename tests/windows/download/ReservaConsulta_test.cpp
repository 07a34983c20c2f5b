// A company's download runs on one workstation at a time: the reservation
// on the real central stand-in, taken by one of several runs that ask at the
// same moment, refused to the others with who holds it, given back, taken
// over once its time passed (and then never given back by the run that lost
// it), renewed, and settled by reading it back when an answer was lost. The
// run of the download window that finds the company reserved says so and
// consults nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DownloadFixture.h"
#include "server/CNUtils.h"
#include "support/CentralComFalhas.h"
#include "windows/download/ReservaConsulta.h"

namespace downloadtest {
namespace {
namespace download_ReservaConsulta_test {

using testsupport::TFalhaCentral;

class ReservaConsulta : public DownloadTest {
 protected:
  std::unique_ptr<TReservaConsulta> Estacao(const std::string& nome, std::chrono::seconds validade = TReservaConsulta::kValidade) {
    return std::make_unique<TReservaConsulta>(Id(), "1", "USUÁRIO DA " + nome, nome, validade);
  }
  std::string Linha(const char* campo) {
    return Valor("SELECT * FROM EMPRESA_CONSULTA_RESERVA WHERE CRES_FK_EMPRESA = " + Id(), campo);
  }
  platform::TDateTime Validade() {
    platform::TMemTable t;
    t.FieldDefs().Add("CRES_VALIDADE", platform::TFieldType::ftDateTime);
    t.Open();
    TRestEntityTrelvano rest("", "", false);
    rest.get(t, "SELECT CRES_VALIDADE FROM EMPRESA_CONSULTA_RESERVA WHERE CRES_FK_EMPRESA = " + Id());
    if (t.RecordCount() < 1) return 0;
    t.First();
    return t.FieldByName("CRES_VALIDADE").AsDateTime();
  }
};

TEST_F(ReservaConsulta, OneHolderAtATimeGivenBackOrTakenOverOnceItsTimePassed) {
  auto a = Estacao("ESTACAO-A"), b = Estacao("ESTACAO-B");
  EXPECT_FALSE(a->Reserva().has_value());
  EXPECT_TRUE(a->Detida());
  EXPECT_EQ(Linha("CRES_ESTACAO"), "ESTACAO-A");
  // B is told who holds it; A asking again still holds it.
  auto ocupada = b->Reserva();
  ASSERT_TRUE(ocupada.has_value());
  EXPECT_EQ(ocupada->Estacao, "ESTACAO-A");
  EXPECT_EQ(ocupada->Usuario, "USUÁRIO DA ESTACAO-A");
  EXPECT_FALSE(b->Detida());
  EXPECT_GT(Validade(), platform::Now() + 170.0 / 86400);
  // Renewed when close to its end: its time moves on, from the server's clock.
  Altera("EMPRESA_CONSULTA_RESERVA", "CRES_FK_EMPRESA", Id(), "CRES_VALIDADE", platform::TFieldType::ftDateTime,
         platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", platform::Now() + 10.0 / 86400));
  EXPECT_FALSE(a->Renova().has_value());
  EXPECT_GT(Validade(), platform::Now() + 170.0 / 86400);
  // Given back: B takes it.
  a->Libera();
  EXPECT_FALSE(a->Detida());
  EXPECT_FALSE(b->Reserva().has_value());
  EXPECT_EQ(Linha("CRES_ESTACAO"), "ESTACAO-B");
  // B's time passes (its workstation went down): A takes it over; B's
  // renewal tells it who took it, and B giving it back touches nothing.
  ExpiraReserva();
  EXPECT_FALSE(a->Reserva().has_value());
  auto tomada = b->Renova();
  ASSERT_TRUE(tomada.has_value());
  EXPECT_EQ(tomada->Estacao, "ESTACAO-A");
  b->Libera();
  EXPECT_EQ(Linha("CRES_ESTACAO"), "ESTACAO-A");
  EXPECT_FALSE(Linha("CRES_VALIDADE").empty());
  auto c = Estacao("ESTACAO-C");
  EXPECT_TRUE(c->Reserva().has_value());
}

// Runs that ask at the same moment, for a company without a reservation and
// for one whose reservation's time has passed: exactly one holds it.
TEST_F(ReservaConsulta, OfRunsAskingAtTheSameMomentExactlyOneHoldsIt) {
  constexpr int kEstacoes = 6;
  for (const bool expirada : {false, true}) {
    SCOPED_TRACE(expirada ? "reserva vencida" : "sem reserva");
    dados = NovaEmpresa();
    std::unique_ptr<TReservaConsulta> antiga;
    if (expirada) {
      antiga = Estacao("ANTIGA");
      ASSERT_FALSE(antiga->Reserva().has_value());
      ExpiraReserva();
    }
    std::vector<std::unique_ptr<TReservaConsulta>> estacoes;
    for (int i = 0; i < kEstacoes; ++i) estacoes.push_back(Estacao("ESTACAO-" + std::to_string(i)));
    std::latch largada(kEstacoes);
    std::atomic<int> detidas{0}, recusadas{0};
    std::vector<std::thread> threads;
    for (auto& e : estacoes)
      threads.emplace_back([&, r = e.get()] {
        largada.arrive_and_wait();
        try {
          (r->Reserva() ? recusadas : detidas)++;
        } catch (const std::exception& ex) {
          ADD_FAILURE() << ex.what();
        }
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(detidas, 1);
    EXPECT_EQ(recusadas, kEstacoes - 1);
    int quem = -1;
    for (int i = 0; i < kEstacoes; ++i)
      if (estacoes[i]->Detida()) quem = i;
    ASSERT_GE(quem, 0);
    EXPECT_EQ(Linha("CRES_ESTACAO"), "ESTACAO-" + std::to_string(quem));
  }
}

// An answer lost on the way back: the run reads the reservation again and
// finds it its own.
TEST_F(ReservaConsulta, AWriteWhoseAnswerWasLostIsFoundToBeTheRunsOwn) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  for (const char* metodo : {"PUT", "POST"}) {
    SCOPED_TRACE(metodo);
    dados = NovaEmpresa();
    if (std::string(metodo) == "POST") {
      auto antiga = Estacao("ANTIGA");
      ASSERT_FALSE(antiga->Reserva().has_value());
      ExpiraReserva();
    }
    std::atomic<bool> perdida{false};
    falhas.Regra([&](const fakes::Request& r) {
      return r.method == metodo && r.path.find("EMPRESA_CONSULTA_RESERVA") != std::string::npos && !perdida.exchange(true)
                 ? TFalhaCentral::PerdeResposta
                 : TFalhaCentral::Nenhuma;
    });
    auto a = Estacao("ESTACAO-A");
    EXPECT_FALSE(a->Reserva().has_value());
    EXPECT_TRUE(perdida);
    EXPECT_TRUE(a->Detida());
    EXPECT_EQ(Linha("CRES_ESTACAO"), "ESTACAO-A");
    falhas.Regra({});
  }
}

// The renewal thread: while the run holds the reservation it renews it;
// once another workstation took it (its time passed) it says who, and stops.
TEST_F(ReservaConsulta, TheRenewalKeepsTheReservationAndTellsWhoTookIt) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  std::mutex m;
  std::condition_variable cv;
  int renovacoes = 0;
  falhas.Regra([&](const fakes::Request& r) {
    if (r.method == "POST" && r.path.find("Trelvano2/EMPRESA_CONSULTA_RESERVA") != std::string::npos) {
      std::lock_guard<std::mutex> l(m);
      ++renovacoes;
      cv.notify_all();
    }
    return TFalhaCentral::Nenhuma;
  });
  auto a = Estacao("ESTACAO-A", std::chrono::seconds(3));
  ASSERT_FALSE(a->Reserva().has_value());
  const platform::TDateTime primeira = Validade();
  {
    TManutencaoReserva manutencao(*a, [](const TOcupacaoConsulta& o) { ADD_FAILURE() << "tomada por " << o.Estacao; });
    std::unique_lock<std::mutex> l(m);
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return renovacoes >= 2; }));
  }
  EXPECT_TRUE(a->Detida());
  EXPECT_GT(Validade(), primeira);
  // Its time passes and another workstation takes the company.
  ExpiraReserva();
  auto b = Estacao("ESTACAO-B");
  ASSERT_FALSE(b->Reserva().has_value());
  std::optional<TOcupacaoConsulta> outra;
  {
    TManutencaoReserva manutencao(*a, [&](const TOcupacaoConsulta& o) {
      std::lock_guard<std::mutex> l(m);
      outra = o;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> l(m);
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return outra.has_value(); }));
  }
  EXPECT_EQ(outra->Estacao, "ESTACAO-B");
  EXPECT_FALSE(a->Detida());
  EXPECT_EQ(Linha("CRES_ESTACAO"), "ESTACAO-B");
  falhas.Regra({});
}

// The download window's run on a company another workstation consults:
// it says which, asks the services nothing and writes nothing; the other
// workstation's reservation stays as it was. A run that held it gives it back.
TEST_F(ReservaConsulta, ARunOnACompanyAnotherWorkstationConsultsDoesNotRun) {
  auto outra = Estacao("ESTACAO-FISCAL-02");
  ASSERT_FALSE(outra->Reserva().has_value());
  const std::string validade = Linha("CRES_VALIDADE");
  NovoControle();
  TOpcoesConsulta todas;
  todas.ConsultarNFSe = true;
  todas.Nacional = true;
  std::string log = Executa(todas);
  EXPECT_NE(log.find("CONSULTA DESTA EMPRESA EM ANDAMENTO NA ESTAÇÃO ESTACAO-FISCAL-02"), std::string::npos) << log;
  EXPECT_NE(log.find("USUÁRIO: USUÁRIO DA ESTACAO-FISCAL-02."), std::string::npos) << log;
  EXPECT_NE(log.find("END-PROC"), std::string::npos) << log;
  EXPECT_EQ(log.find("CONSULTANDO NOTAS SEM ARQUIVOS XML"), std::string::npos) << log;
  EXPECT_TRUE(nfeConsulta->pedidosNSU.empty());
  EXPECT_TRUE(cteConsulta->pedidosNSU.empty());
  EXPECT_EQ(nfeConsulta->configuracoes, 0);
  EXPECT_EQ(Linha("CRES_ESTACAO"), "ESTACAO-FISCAL-02");
  EXPECT_EQ(Linha("CRES_VALIDADE"), validade);
  EXPECT_TRUE(Valor("SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id(), "CONS_FK_EMPRESA").empty());
  EXPECT_TRUE(visao.botoes.ConsultarHabilitado);
  // Once the other run ended, this one runs, and gives the company back.
  outra->Libera();
  log = Executa();
  EXPECT_NE(log.find("CONSULTANDO NOTAS SEM ARQUIVOS XML"), std::string::npos) << log;
  EXPECT_EQ(nfeConsulta->pedidosNSU.size(), 1u);
  EXPECT_EQ(Linha("CRES_ESTACAO"), TCNUtils::GetComputerNameFunc());
  EXPECT_TRUE(Linha("CRES_VALIDADE").empty()) << "given back";
  EXPECT_FALSE(outra->Reserva().has_value());
}

}  // namespace download_ReservaConsulta_test
}  // namespace
}  // namespace downloadtest
