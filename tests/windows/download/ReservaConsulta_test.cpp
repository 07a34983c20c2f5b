// A company's download runs on one workstation at a time: the reservation
// on the real central stand-in, taken by one of several runs that ask at the
// same moment, refused to the others with who holds it, given back, taken
// over once its time passed (and then never given back by the run that lost
// it), renewed, and settled by reading it back when an answer was lost; a
// renewal and a takeover that read the row at the same time, step by step in
// each order: one of them holds it; a holder of this station whose process
// ended is taken over at once. The run of the download window that finds the
// company reserved says so, until when and that the hold ends by itself, and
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
#include "platform/IdentidadeProcesso.h"
#include "server/CNUtils.h"
#include "platform/Text.h"
#include "support/CentralComFalhas.h"
#include "support/EstacaoDeTeste.h"
#include "support/ProcessoFilho.h"
#include "support/TempDir.h"
#include "windows/download/ReservaConsulta.h"

namespace downloadtest {
namespace {
namespace download_ReservaConsulta_test {

using testsupport::TFalhaCentral;

class ReservaConsulta : public DownloadTest {
 protected:
  std::unique_ptr<TReservaConsulta> Estacao(const std::string& nome,
                                            std::chrono::seconds validade = TReservaConsulta::kValidade,
                                            const std::string& processo = {}) {
    return std::make_unique<TReservaConsulta>(Id(), "1", "USUÁRIO DA " + nome, nome, validade, processo);
  }
  // ESTACAO-A's reservation, held by a run whose process is `processo` (a
  // child the test ends when it will).
  std::unique_ptr<TReservaConsulta> DetidaPor(const testsupport::TProcessoFilho& processo) {
    EXPECT_FALSE(processo.Identidade().empty());
    auto r = Estacao("ESTACAO-A", TReservaConsulta::kValidade, processo.Identidade());
    EXPECT_FALSE(r->Reserva().has_value());
    return r;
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

// A renewal and a takeover that read the row at the same moment (the
// holder's time has passed, and it renews just then): driven one step at a
// time, the second's write put between the first's read and write, in each
// order. Exactly one holds the company; the other knows it does not; the
// row keeps when the holder took it.
TEST_F(ReservaConsulta, ARenewalAndATakeoverThatReadTogetherLeaveOneHolder) {
  const struct {
    const char* nome;
    bool renovacaoPrimeiro;  // the renewal's read comes first (the takeover writes in between)
  } casos[] = {{"a tomada lê, a renovação grava antes dela", false},
               {"a renovação lê, a tomada grava antes dela", true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    auto a = Estacao("ESTACAO-A"), b = Estacao("ESTACAO-B");
    ASSERT_FALSE(a->Reserva().has_value());
    const std::string inicio = Linha("CRES_INICIO");
    ASSERT_FALSE(inicio.empty());
    ExpiraReserva();
    std::optional<TOcupacaoConsulta> renovacao, tomada;
    if (c.renovacaoPrimeiro) {
      a->SetAntesDeGravar([&] { tomada = b->Reserva(); });
      renovacao = a->Renova();
    } else {
      b->SetAntesDeGravar([&] { renovacao = a->Renova(); });
      tomada = b->Reserva();
    }
    a->SetAntesDeGravar({});
    b->SetAntesDeGravar({});
    // The one whose write came first holds it; the other was told who does.
    TReservaConsulta& dono = c.renovacaoPrimeiro ? *b : *a;
    TReservaConsulta& outro = c.renovacaoPrimeiro ? *a : *b;
    const std::optional<TOcupacaoConsulta>& recusa = c.renovacaoPrimeiro ? renovacao : tomada;
    EXPECT_TRUE(dono.Detida());
    EXPECT_FALSE(outro.Detida());
    ASSERT_TRUE(recusa.has_value());
    const std::string estacaoDona = c.renovacaoPrimeiro ? "ESTACAO-B" : "ESTACAO-A";
    EXPECT_EQ(recusa->Estacao, estacaoDona);
    EXPECT_EQ(Linha("CRES_ESTACAO"), estacaoDona);
    EXPECT_FALSE(dono.Renova().has_value()) << "the holder goes on renewing";
    EXPECT_TRUE(outro.Renova().has_value()) << "the other holds nothing";
    EXPECT_EQ(Linha("CRES_ESTACAO"), estacaoDona);
    if (!c.renovacaoPrimeiro) {
      EXPECT_EQ(Linha("CRES_INICIO"), inicio) << "renewals keep when the run took the company";
    }
    outro.Libera();
    EXPECT_EQ(Linha("CRES_ESTACAO"), estacaoDona) << "the other's giving back touches nothing";
    EXPECT_FALSE(Linha("CRES_VALIDADE").empty());
  }
}

// A run that lost the company to another workstation stops at its next test
// point and says so once, however many test points it passes on its way out;
// the user's stop is said at each, as before.
TEST_F(ReservaConsulta, ARunThatLostTheCompanySaysSoOnce) {
  TLogConsulta log;
  std::atomic<bool> interrompe{true};
  TComponentesDFe vazios;
  TContextoConsulta ctx(dados, log, interrompe, visao, vazios, TOrcamentoDownload::Global(), {});
  ctx.LogaInterrupcao(" - 01/01/2025 10:00:00");
  ctx.LogaInterrupcao();
  ctx.DefineMotivoParada("consulta encerrada: a reserva desta empresa passou para a estação ESTACAO-B");
  for (int pontos = 0; pontos < 3; ++pontos) ctx.LogaInterrupcao(" - 01/01/2025 10:00:01");
  const std::string texto = log.Texto();
  EXPECT_EQ(Ocorrencias(texto, "PROCESSO INTERROMPIDO PELO USUÁRIO: FUNCIONARIO PELM"), 2) << texto;
  EXPECT_EQ(Ocorrencias(texto, "\r\nCONSULTA ENCERRADA: A RESERVA DESTA EMPRESA PASSOU PARA A ESTAÇÃO ESTACAO-B"), 1)
      << texto;
}

// The program of a workstation died while it held the company (its time has
// not passed): opened again on that station it takes the company at once,
// also after the holder renewed it (under a new mark); another station waits
// for the time, and so does the same station while that process still runs.
// Within one program, a run takes at once what an ended run of it could not
// give back.
TEST_F(ReservaConsulta, AStationTakesOverAtOnceTheHoldOfItsOwnDeadProcess) {
  const struct {
    const char* nome;
    const char* estacao;  // the station that asks
    bool vivo;            // the holding process still runs
    bool renovada;        // the holder renewed it before it died
    bool toma;
  } casos[] = {{"a mesma estação, o processo morreu", "ESTACAO-A", false, false, true},
               {"a mesma estação, o processo morreu depois de renovar", "ESTACAO-A", false, true, true},
               {"outra estação", "ESTACAO-B", false, false, false},
               {"a mesma estação, o processo ainda roda", "ESTACAO-A", true, true, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    testsupport::TProcessoFilho antigo;
    auto morta = DetidaPor(antigo);
    ASSERT_TRUE(morta->Detida());
    if (c.renovada) {
      const std::string marca = Linha("CRES_IDENTIFICACAO");
      ASSERT_FALSE(morta->Renova().has_value());
      ASSERT_NE(Linha("CRES_IDENTIFICACAO"), marca);
    }
    if (!c.vivo) antigo.Encerra();
    auto nova = Estacao(c.estacao);
    const auto ocupada = nova->Reserva();
    EXPECT_EQ(!ocupada.has_value(), c.toma);
    EXPECT_EQ(nova->Detida(), c.toma);
    EXPECT_EQ(Linha("CRES_ESTACAO"), c.toma ? c.estacao : "ESTACAO-A");
    if (ocupada) {
      EXPECT_EQ(ocupada->Estacao, "ESTACAO-A");
      EXPECT_GT(ocupada->Validade, ocupada->Agora + 170.0 / 86400);
    }
  }
  // This very program: while a run of it holds the company the next is
  // refused; a holding of it that no run has any more (a run that ended
  // without giving it back) is taken at once.
  SCOPED_TRACE("o mesmo programa");
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  dados = NovaEmpresa();
  auto viva = Estacao("ESTACAO-A");
  ASSERT_FALSE(viva->Reserva().has_value());
  EXPECT_TRUE(Estacao("ESTACAO-A")->Reserva().has_value());
  // The run ends, and its giving back does not reach the server.
  falhas.Regra([](const fakes::Request& r) {
    return r.method == "POST" && r.path.find("EMPRESA_CONSULTA_RESERVA") != std::string::npos ? TFalhaCentral::Recusa
                                                                                              : TFalhaCentral::Nenhuma;
  });
  viva.reset();
  falhas.Regra({});
  ASSERT_FALSE(Linha("CRES_VALIDADE").empty()) << "still held by the run that ended";
  auto seguinte = Estacao("ESTACAO-A");
  EXPECT_FALSE(seguinte->Reserva().has_value());
  EXPECT_TRUE(seguinte->Detida());
}

// A workstation program this one cannot see, on the same computer and under
// the same station name: the first process of a process-id namespace of its
// own (a container, a sandbox), as `unshare -pf --mount-proc` runs it. While
// it runs it keeps its hold: this program is refused and its download run
// told until when; nor does it take this program's hold. Killed, its hold
// ends at its time, as another station's does, for this program cannot tell
// it ended; the hold of a program of this namespace and account that was
// killed is taken at once.
TEST_F(ReservaConsulta, AHolderThisStationCannotSeeKeepsItsHoldUntilItsTime) {
  const std::string recusa = testsupport::TEstacaoDeTeste::RecusaDoNamespaceDePidsProprio();
  if (!recusa.empty())
    GTEST_SKIP() << "esta máquina não roda um programa num namespace de pids próprio (unshare: " << recusa << ")";
  const std::string nome = TCNUtils::GetComputerNameFunc();
  const struct {
    const char* nome;
    bool isolado;     // the other program runs in a namespace of its own
    bool outroDetem;  // the other program holds it and this one asks (else the other way round)
    bool morto;       // the holder was killed before the other asks
    bool toma;        // the one that asks takes it at once
  } casos[] = {{"um programa vivo em outro namespace detém, este pede", true, true, false, false},
               {"este programa detém, um programa em outro namespace pede", true, false, false, false},
               {"um programa de outro namespace morreu detendo, este pede", true, true, true, false},
               {"um programa deste namespace morreu detendo, este pede", false, true, true, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    testsupport::TempDir pasta;
    Servidor().WriteClientSettings(pasta.path());
    testsupport::TEstacaoDeTeste outro(
        pasta.path(), {"empresa=" + Id(), "usuario=1", "nome=USUARIO DO OUTRO PROGRAMA", "estacao=" + nome},
        c.isolado ? testsupport::TEstacaoDeTeste::EmNamespaceDePidsProprio() : std::vector<std::string>{});
    if (!c.outroDetem) {
      auto este = Estacao(nome);
      ASSERT_FALSE(este->Reserva().has_value());
      const std::string resposta = outro.Comando("reserva");
      EXPECT_EQ(resposta.rfind("ocupada ", 0), 0u) << resposta;
      EXPECT_EQ(resposta.substr(resposta.rfind(' ') + 1), nome) << resposta;
      EXPECT_EQ(Linha("CRES_USUARIO"), "USUÁRIO DA " + nome);
      este->Libera();
      EXPECT_EQ(outro.Comando("reserva"), "detida") << "once it was given back";
      continue;
    }
    ASSERT_EQ(outro.Comando("reserva"), "detida");
    if (c.morto) outro.Mata();
    auto este = Estacao(nome);
    const auto ocupada = este->Reserva();
    EXPECT_EQ(!ocupada.has_value(), c.toma);
    EXPECT_EQ(Linha("CRES_USUARIO"), c.toma ? "USUÁRIO DA " + nome : "USUARIO DO OUTRO PROGRAMA");
    if (c.toma) continue;
    ASSERT_TRUE(ocupada.has_value());
    EXPECT_EQ(ocupada->Estacao, nome);
    EXPECT_GT(ocupada->Validade, ocupada->Agora + 170.0 / 86400);
    // The download window's run says who holds it, until when, and that the
    // hold ends by itself; it consults nothing.
    NovoControle();
    const std::string log = Executa();
    EXPECT_NE(log.find("CONSULTA DESTA EMPRESA EM ANDAMENTO NA ESTAÇÃO " + platform::AnsiUpperCase(nome)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("A EMPRESA ESTÁ RESERVADA PARA AQUELA ESTAÇÃO ATÉ " +
                       platform::FormatDateTime("hh:nn:ss", ocupada->Validade)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("A RESERVA TERMINA SOZINHA NESSE HORÁRIO"), std::string::npos) << log;
    EXPECT_TRUE(nfeConsulta->pedidosNSU.empty());
    EXPECT_EQ(Linha("CRES_USUARIO"), "USUARIO DO OUTRO PROGRAMA");
  }
}

// The previous release's program takes a company whose reservation it found
// free, as it does: the row read, then an update keyed by the company and the
// holding read, with a mark of its own and without the process (it does not
// know the column).
void TomadaDaVersaoAnterior(const std::string& empresa, const std::string& estacao, const std::string& usuario) {
  platform::TMemTable l;
  central::Declara(l, {{"CRES_AGORA", platform::TFieldType::ftDateTime},
                       {"CRES_IDENTIFICACAO", platform::TFieldType::ftString},
                       {"CRES_ESTACAO", platform::TFieldType::ftString},
                       {"CRES_USUARIO", platform::TFieldType::ftString},
                       {"CRES_VALIDADE", platform::TFieldType::ftDateTime}});
  central::Le(l,
              "SELECT GETDATE() AS CRES_AGORA, R.CRES_IDENTIFICACAO, R.CRES_ESTACAO, R.CRES_USUARIO, R.CRES_VALIDADE "
              "FROM (SELECT 1 AS UM) U LEFT OUTER JOIN dbo.EMPRESA_CONSULTA_RESERVA R ON (R.CRES_FK_EMPRESA = " +
                  empresa + ")");
  ASSERT_EQ(l.RecordCount(), 1);
  l.First();
  const platform::TDateTime agora = l.FieldByName("CRES_AGORA").AsDateTime();
  const std::string anterior = l.FieldByName("CRES_IDENTIFICACAO").AsString();
  ASSERT_FALSE(anterior.empty());
  ASSERT_TRUE(l.FieldByName("CRES_VALIDADE").IsNull()) << "the previous release takes only a free reservation";
  platform::TMemTable t;
  central::Declara(t, {{"CRES_FK_EMPRESA", platform::TFieldType::ftInteger},
                       {"CRES_IDENTIFICACAO", platform::TFieldType::ftString},
                       {"CRES_ESTACAO", platform::TFieldType::ftString},
                       {"CRES_FK_USUARIO", platform::TFieldType::ftInteger},
                       {"CRES_USUARIO", platform::TFieldType::ftString},
                       {"CRES_INICIO", platform::TFieldType::ftDateTime},
                       {"CRES_VALIDADE", platform::TFieldType::ftDateTime}});
  t.Append();
  t.FieldByName("CRES_FK_EMPRESA").SetAsString(empresa);
  t.FieldByName("CRES_IDENTIFICACAO").SetAsString(central::NovaMarca());
  t.FieldByName("CRES_ESTACAO").SetAsString(estacao);
  t.FieldByName("CRES_FK_USUARIO").SetAsString("1");
  t.FieldByName("CRES_USUARIO").SetAsString(usuario);
  t.FieldByName("CRES_INICIO").SetAsDateTime(agora);
  t.FieldByName("CRES_VALIDADE").SetAsDateTime(platform::IncSecond(agora, TReservaConsulta::kValidade.count()));
  t.Post();
  TRestEntityTrelvano rest("EMPRESA_CONSULTA_RESERVA", "CRES_FK_EMPRESA", "CRES_IDENTIFICACAO", false);
  const std::string reply = rest.post(t, empresa, anterior);
  ASSERT_NE(reply.find("Sucess:"), std::string::npos) << reply;
}

// Programs of earlier releases on the same computer (a terminal server
// during an update) hold the company, and the process the row names is of a
// holder that has ended: the live hold is not taken at once. The previous
// release's program took the company after this release's holder gave it
// back, leaving that holder's process in the row under another mark; the
// release before this one wrote its process without the holding's mark.
TEST_F(ReservaConsulta, AProcessTheHoldingDidNotWriteDoesNotPassForTheHolders) {
  const struct {
    const char* nome;
    bool versaoAnterior;  // else the release before this one's process form
  } casos[] = {{"a versão anterior tomou a empresa depois de um programa desta", true},
               {"o processo gravado sem a marca da detenção", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    testsupport::TProcessoFilho antigo;
    auto desta = DetidaPor(antigo);
    ASSERT_TRUE(desta->Detida());
    const std::string processo = antigo.Identidade();
    const std::string gravado = Linha("CRES_PROCESSO");
    ASSERT_NE(gravado.find(processo), std::string::npos) << gravado;
    if (c.versaoAnterior) {
      desta->Libera();
      TomadaDaVersaoAnterior(Id(), "ESTACAO-A", "USUARIO DA VERSAO ANTERIOR");
      ASSERT_EQ(Linha("CRES_PROCESSO"), gravado) << "the previous release leaves the process as it was";
    } else {
      // Machine, boot, process id and start, as that release names a process.
      const auto p = platform::SplitString(processo, "/");
      ASSERT_EQ(p.size(), 6u) << processo;
      Altera("EMPRESA_CONSULTA_RESERVA", "CRES_FK_EMPRESA", Id(), "CRES_PROCESSO", platform::TFieldType::ftString,
             p[0] + "/" + p[1] + "/" + p[4] + "/" + p[5]);
    }
    antigo.Encerra();
    auto nova = Estacao("ESTACAO-A");
    const auto ocupada = nova->Reserva();
    ASSERT_TRUE(ocupada.has_value()) << "the live hold was taken";
    EXPECT_FALSE(nova->Detida());
    EXPECT_EQ(ocupada->Estacao, "ESTACAO-A");
    EXPECT_EQ(ocupada->Usuario, c.versaoAnterior ? "USUARIO DA VERSAO ANTERIOR" : "USUÁRIO DA ESTACAO-A");
    EXPECT_GT(ocupada->Validade, ocupada->Agora + 170.0 / 86400);
    // Its time passes: the company is taken, as from another station.
    ExpiraReserva();
    EXPECT_FALSE(nova->Reserva().has_value());
    EXPECT_TRUE(nova->Detida());
  }
}

// The download window's run on a company another workstation consults:
// it says which, asks the services nothing and writes nothing; the other
// workstation's reservation stays as it was. A run that held it gives it back.
TEST_F(ReservaConsulta, ARunOnACompanyAnotherWorkstationConsultsDoesNotRun) {
  // Its time: two and a half minutes.
  auto outra = Estacao("ESTACAO-FISCAL-02", std::chrono::seconds(150));
  ASSERT_FALSE(outra->Reserva().has_value());
  const std::string validade = Linha("CRES_VALIDADE");
  NovoControle();
  TOpcoesConsulta todas;
  todas.ConsultarNFSe = true;
  todas.Nacional = true;
  std::string log = Executa(todas);
  EXPECT_NE(log.find("CONSULTA DESTA EMPRESA EM ANDAMENTO NA ESTAÇÃO ESTACAO-FISCAL-02"), std::string::npos) << log;
  EXPECT_NE(log.find("USUÁRIO: USUÁRIO DA ESTACAO-FISCAL-02. ESTA CONSULTA NÃO FOI REALIZADA."), std::string::npos)
      << log;
  // Until when, and that the hold ends by itself.
  EXPECT_NE(log.find("A EMPRESA ESTÁ RESERVADA PARA AQUELA ESTAÇÃO ATÉ " +
                     platform::FormatDateTime("hh:nn:ss", Validade()) + " (HORÁRIO DO SERVIDOR, DAQUI A 2 MINUTOS E "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("A RESERVA TERMINA SOZINHA NESSE HORÁRIO"), std::string::npos) << log;
  EXPECT_EQ(log.find("QUANDO AQUELA TERMINAR"), std::string::npos) << log;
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
