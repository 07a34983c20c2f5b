// Two workstations confirm the same note: two processes of the program
// (tests/estacao), each with its own application folder (and so its own
// event files), on the one central stand-in and the one fake national event
// service, which registers each event once and answers a repeat with 573 as
// the authority does, and whose situation consult lists what it registered.
// Whatever the moment, both users see the note done, never a failure, and the
// central server ends with one event row and one manifest row.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "ManifestoFixture.h"
#include "support/EstacaoDeTeste.h"
#include "support/TempDir.h"

namespace gerenciartest {
namespace {
namespace manager_DuasEstacoesManifesto_test {

enum class Momento {
  AoMesmoTempo,         // both sends reach the service before either is answered
  UmaDepoisDaOutra,     // the second sends after the first ended
  PrimeiraParouNoMeio,  // the first's central event row is refused; then the second
};

struct Caso {
  const char* nome;
  Momento momento;
  std::size_t pedidos;     // events the service received
  const char* situacaoA;   // the first workstation's row at its end
  const char* mensagemB;   // part of the second's message ("" for none expected)
};

class DuasEstacoes : public ManifestoTest, public ::testing::WithParamInterface<Caso> {
 protected:
  // A workstation's application folder: its central-server settings, the
  // service table of the company's state (events and consult) and the
  // fakes' authority; the schemas it installs itself at start.
  void Prepara(const fs::path& pasta) {
    Servidor().WriteClientSettings(pasta);
    std::ofstream(pasta / "VORuNFeServicos.ini")
        << "[NFe_AN_H]\nRecepcaoEvento_4.00=" << servicos->eventos.Url()
        << "\n[NFe_ES_H]\nRecepcaoEvento_4.00=" << servicos->eventos.Url()
        << "\nNfeConsultaProtocolo_4.00=" << servicos->consulta.Url() << "\n";
    testsupport::ServicosNacionaisFalsos::ConfiaNaAutoridade(pasta);
  }
  static std::vector<std::string> Argumentos(const char* usuario) {
    return {"empresa=" + std::to_string(ids::kEmpresa), std::string("usuario=") + usuario, "cnpj=11.444.777/0001-61",
            "uf=ES"};
  }
  // The send run of `estacao` over the note: its row ("<state> <message>").
  static std::string Confirma(testsupport::TEstacaoDeTeste& estacao) {
    const auto linhas = estacao.LinhasAte("fim ");
    EXPECT_EQ(linhas.back(), "fim 0");
    for (const auto& l : linhas) {
      const std::string prefixo = "nota " + std::to_string(ids::kNFeHoje) + " ";
      if (l.rfind(prefixo, 0) == 0) return l.substr(prefixo.size());
    }
    ADD_FAILURE() << "sem a linha da nota";
    return {};
  }
};

TEST_P(DuasEstacoes, BothSeeTheNoteDoneAndTheServerKeepsOneEventAndOneManifest) {
  const Caso& c = GetParam();
  CarregaLista({ids::kNFeHoje});
  const std::string chave = Chave(ids::kNFeHoje);
  servicos->eventos.RegistrarEventos();
  servicos->consulta.Autorizada(chave, "332240000000001", "2024-05-03T08:00:10-03:00");
  auto* eventos = &servicos->eventos;
  servicos->consulta.EventosDe([eventos](const std::string& k) { return eventos->Registrados(k); });
  testsupport::TempDir pastaA, pastaB;
  Prepara(pastaA.path());
  Prepara(pastaB.path());
  testsupport::TEstacaoDeTeste a(pastaA.path(), Argumentos("3"));
  testsupport::TEstacaoDeTeste b(pastaB.path(), Argumentos("1"));
  // Both users arm the confirmation of the note: neither finds it confirmed.
  const std::string arma = "arma 0 " + std::to_string(ids::kNFeHoje);
  ASSERT_EQ(a.Comando(arma), "armada 1");
  ASSERT_EQ(b.Comando(arma), "armada 1");

  std::string linhaA, linhaB;
  if (c.momento == Momento::AoMesmoTempo) {
    // The service holds each send until both have arrived.
    std::mutex m;
    std::condition_variable cv;
    int chegaram = 0;
    servicos->eventos.AntesDeResponder([&] {
      std::unique_lock<std::mutex> l(m);
      ++chegaram;
      cv.notify_all();
      cv.wait_for(l, std::chrono::seconds(60), [&] { return chegaram >= 2; });
    });
    a.Envia("envia");
    b.Envia("envia");
    linhaA = Confirma(a);
    linhaB = Confirma(b);
    servicos->eventos.AntesDeResponder({});
    EXPECT_EQ(chegaram, 2);
  } else {
    {
      std::optional<testsupport::RecusaNoBanco> recusa;
      if (c.momento == Momento::PrimeiraParouNoMeio) recusa.emplace(Servidor().dataDir(), "INSERT", "NFE_EVENTOS");
      a.Envia("envia");
      linhaA = Confirma(a);
    }
    b.Envia("envia");
    linhaB = Confirma(b);
  }

  SCOPED_TRACE("A: " + linhaA + "\nB: " + linhaB);
  EXPECT_EQ(linhaA.substr(0, 1), c.situacaoA);
  EXPECT_EQ(linhaB.substr(0, 1), "3") << "the second user reads no failure";
  if (*c.mensagemB) {
    EXPECT_NE(linhaB.find(c.mensagemB), std::string::npos);
  }
  EXPECT_EQ(servicos->eventos.Pedidos().size(), c.pedidos);
  EXPECT_EQ(servicos->eventos.Registrados(chave).size(), 1u);
  EXPECT_EQ(EventosDaNota(ids::kNFeHoje, kTipoConfirmacao), 1);
  EXPECT_EQ(ManifestosDaNota(ids::kNFeHoje, "CONFIRMAÇÃO NF-E"), 1);
  // The row of who manifested: the workstation whose send the authority registered.
  if (c.momento != Momento::AoMesmoTempo) {
    EXPECT_EQ(Valor("SELECT NFEUSU_FK_USUARIO FROM NFE_USUARIO_MANIFESTOU WHERE NFEUSU_FK_NFE = " +
                        std::to_string(ids::kNFeHoje) + " AND NFEUSU_OPERACAO = 'CONFIRMAÇÃO NF-E'",
                    "NFEUSU_FK_USUARIO"),
              "3");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Momentos, DuasEstacoes,
    ::testing::Values(Caso{"AoMesmoTempo", Momento::AoMesmoTempo, 2, "3", ""},
                      Caso{"UmaDepoisDaOutra", Momento::UmaDepoisDaOutra, 1, "3",
                           "já está registrado no servidor do Trelvano"},
                      // The second gets the duplicate answer and, without the
                      // first's file, the registered event from the consult.
                      Caso{"PrimeiraParouNoMeio", Momento::PrimeiraParouNoMeio, 2, "2", ""}),
    [](const ::testing::TestParamInfo<Caso>& i) { return i.param.nome; });

}  // namespace manager_DuasEstacoesManifesto_test
}  // namespace
}  // namespace gerenciartest
