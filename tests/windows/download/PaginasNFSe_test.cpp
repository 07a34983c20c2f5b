// The reading of every page of a municipal NFS-e consult, over a service of
// the test's own that answers each page as scripted: the pages announced
// are asked in turn, bounded whatever the service says, and a page left
// unread is kept in the company's folder and asked again by the next run
// (a new consult object, as after a restart of the program).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "windows/download/PaginasNFSe.h"

namespace downloadtest {
namespace {
namespace download_PaginasNFSe_test {

using platform::TDateTime;

// A page as the scripted service answers it.
TPaginaLida Pagina(int proxima, std::vector<std::string> notas, bool gravada = true) {
  TPaginaLida p;
  p.Lida = true;
  p.Gravada = gravada;
  p.Proxima = proxima;
  p.Notas = std::move(notas);
  return p;
}
TPaginaLida Falha() { return {}; }

// One page asked: the period's first day and the page.
struct Pedido {
  std::string inicio;
  int pagina;
  bool operator==(const Pedido&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pedido& p) { return os << p.inicio << " p" << p.pagina; }

class PaginasNFSe : public DownloadTest {
 protected:
  // One run's consult of the period ending on `dia` (30 days), the service
  // answering each page as `servico` says; the pages asked.
  std::vector<Pedido> Executa(TDateTime dia, const std::function<TPaginaLida(TDateTime, int)>& servico) {
    TComponentesDFe vazios;
    std::atomic<bool> interrompe{false};
    TContextoConsulta ctx(dados, log, interrompe, visao, vazios, TOrcamentoDownload::Global(), relogio.Funcao());
    interromper = [&interrompe] { interrompe = true; };
    std::vector<Pedido> pedidos;
    TConsultaPaginada consulta(ctx, "Tomados 3523404", "consulta NFS-e de serviços tomados [ ITATIBA ]", [&](TDateTime inicio, TDateTime, int pagina) {
      pedidos.push_back({Data(inicio), pagina});
      return servico(inicio, pagina);
    });
    consulta.Consulta(dia - 30, dia);
    interromper = nullptr;
    return pedidos;
  }
  static std::string Data(TDateTime d) { return platform::FormatDateTime("dd/mm", d); }
  // The pending pages kept for the consult.
  std::vector<TPaginaPendente> Pendentes() const {
    return TRegistroPaginas(home.path() / CNPJ() / "paginas_nfse.ini").Pendentes("Tomados 3523404");
  }
  std::string Log() const { return log.Texto(); }
  bool NoLog(const std::string& trecho) const {
    return Log().find(platform::AnsiUpperCase(trecho)) != std::string::npos;
  }

  const TDateTime hoje = platform::EncodeDate(2026, 3, 31);
  TLogConsulta log;
  std::function<void()> interromper;
};

// A service that keeps answering "more", a new note on every page.
TPaginaLida SemFim(TDateTime, int pagina) { return Pagina(pagina + 1, {"n" + std::to_string(pagina)}); }

struct Caso {
  const char* nome;
  std::function<TPaginaLida(TDateTime, int)> servico;
  std::vector<int> pedidas;
  int pendente;                 // the page kept for the next run (0: none)
  std::vector<const char*> log;  // lines the log holds
};

TEST_F(PaginasNFSe, EachPageAnnouncedBoundedAndWhatIsLeftUnread) {
  auto paginas = [](std::map<int, TPaginaLida> respostas) {
    return [respostas](TDateTime, int p) { return respostas.count(p) ? respostas.at(p) : Falha(); };
  };
  std::vector<int> ate100;
  for (int p = 1; p <= kMaxPaginasNFSe; ++p) ate100.push_back(p);
  const Caso casos[] = {
      {"três páginas", paginas({{1, Pagina(2, {"a", "b"})}, {2, Pagina(3, {"c", "d"})}, {3, Pagina(0, {"e"})}}),
       {1, 2, 3}, 0, {"consultando página 2...", "consultando página 3...", "páginas lidas: 3."}},
      {"sem paginação", paginas({{1, Pagina(0, {"a"})}}), {1}, 0, {}},
      {"a página 2 falha", paginas({{1, Pagina(2, {"a"})}}), {1, 2}, 2,
       {"a página 2 não foi lida.", "páginas lidas: 1.", "continua da página 2 na próxima execução."}},
      {"uma nota da página 2 não é gravada",
       paginas({{1, Pagina(2, {"a"})}, {2, Pagina(3, {"b"}, false)}, {3, Pagina(0, {"c"})}}), {1, 2, 3}, 2,
       {"páginas lidas: 3.", "continua da página 2"}},
      {"a primeira página falha", paginas({}), {1}, 0, {}},
      {"\"mais\" sem fim, uma nota nova por página", &SemFim, ate100, kMaxPaginasNFSe + 1,
       {"limite de 100 páginas por consulta atingido.", "páginas lidas: 100.", "continua da página 101"}},
      {"\"mais\" sem fim, sempre as mesmas notas", [](TDateTime, int p) { return Pagina(p + 1, {"a", "b"}); },
       {1, 2}, 0, {"a página 2 não trouxe nota nova. fim das páginas.", "páginas lidas: 2."}},
      {"anuncia uma página que não vem depois", paginas({{1, Pagina(2, {"a"})}, {2, Pagina(2, {"b"})}}), {1, 2}, 0,
       {"páginas lidas: 2."}},
      {"anuncia a primeira outra vez", paginas({{1, Pagina(1, {"a"})}}), {1}, 0, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove(home.path() / CNPJ() / "paginas_nfse.ini");
    log.Limpa();
    const auto pedidos = Executa(hoje, c.servico);
    std::vector<int> pedidas;
    for (const auto& p : pedidos) {
      pedidas.push_back(p.pagina);
      EXPECT_EQ(p.inicio, Data(hoje - 30));
    }
    EXPECT_EQ(pedidas, c.pedidas);
    const auto pendentes = Pendentes();
    if (c.pendente == 0) {
      EXPECT_TRUE(pendentes.empty());
    } else {
      ASSERT_EQ(pendentes.size(), 1u);
      EXPECT_EQ(pendentes[0].Pagina, c.pendente);
      EXPECT_EQ(Data(pendentes[0].Inicio), Data(hoje - 30));
      EXPECT_EQ(Data(pendentes[0].Fim), Data(hoje));
    }
    for (const char* l : c.log) EXPECT_TRUE(NoLog(l)) << l << "\n" << Log();
    if (c.pedidas.size() == 1) {
      EXPECT_FALSE(NoLog("páginas lidas")) << Log();
    }
  }
}

// Page 2 fails one day: the next run (a new consult, as after a restart)
// asks that day's period from page 2 to its end before its own period, and
// then nothing is pending.
TEST_F(PaginasNFSe, TheNextRunResumesTheFailedPageOfItsPeriod) {
  bool falha = true;
  auto servico = [&](TDateTime, int p) {
    if (p == 2 && falha) return Falha();
    return p < 3 ? Pagina(p + 1, {"n" + std::to_string(p)}) : Pagina(0, {"n3"});
  };
  EXPECT_EQ(Executa(hoje, servico), (std::vector<Pedido>{{"01/03", 1}, {"01/03", 2}}));
  falha = false;
  log.Limpa();
  EXPECT_EQ(Executa(hoje + 1, servico),
            (std::vector<Pedido>{{"01/03", 2}, {"01/03", 3}, {"02/03", 1}, {"02/03", 2}, {"02/03", 3}}));
  EXPECT_TRUE(NoLog("retomando a consulta de 01/03/2026 a 31/03/2026 na página 2.")) << Log();
  EXPECT_TRUE(Pendentes().empty());
  log.Limpa();
  EXPECT_EQ(Executa(hoje + 2, servico), (std::vector<Pedido>{{"03/03", 1}, {"03/03", 2}, {"03/03", 3}}));
  EXPECT_FALSE(NoLog("retomando")) << Log();
}

// The page is written down before it is asked: a run that dies while the
// page is on its way leaves it for the next run.
TEST_F(PaginasNFSe, ThePageIsWrittenDownBeforeItIsAsked) {
  std::vector<TPaginaPendente> duranteAPagina2;
  Executa(hoje, [&](TDateTime, int p) {
    if (p == 2) duranteAPagina2 = Pendentes();
    return p == 1 ? Pagina(2, {"a"}) : Pagina(0, {"b"});
  });
  ASSERT_EQ(duranteAPagina2.size(), 1u);
  EXPECT_EQ(duranteAPagina2[0].Pagina, 2);
  EXPECT_TRUE(Pendentes().empty());
}

// The user stops the run after page 1: page 2 waits for the next run.
TEST_F(PaginasNFSe, AStoppedRunLeavesTheNextPage) {
  auto servico = [&](TDateTime, int p) {
    if (p == 1 && interromper) interromper();
    return p == 1 ? Pagina(2, {"a"}) : Pagina(0, {"b"});
  };
  EXPECT_EQ(Executa(hoje, servico), (std::vector<Pedido>{{"01/03", 1}}));
  ASSERT_EQ(Pendentes().size(), 1u);
  EXPECT_EQ(Pendentes()[0].Pagina, 2);
  EXPECT_EQ(Executa(hoje + 1, [](TDateTime, int p) { return p == 1 ? Pagina(2, {"a"}) : Pagina(0, {"b"}); }),
            (std::vector<Pedido>{{"01/03", 2}, {"02/03", 1}, {"02/03", 2}}));
  EXPECT_TRUE(Pendentes().empty());
}

// A page that stays unread is asked on the next runs, and given up after
// the third run in a row, with a line in the log; pages that fail on
// different days are each kept with their own period.
TEST_F(PaginasNFSe, APageThatKeepsFailingIsGivenUpAfterThreeRuns) {
  auto servico = [](TDateTime, int p) { return p == 1 ? Pagina(2, {"a"}) : Falha(); };
  Executa(hoje, servico);
  ASSERT_EQ(Pendentes().size(), 1u);
  EXPECT_EQ(Pendentes()[0].Consultas, 1);
  EXPECT_EQ(Executa(hoje + 1, servico),
            (std::vector<Pedido>{{"01/03", 2}, {"02/03", 1}, {"02/03", 2}}));
  auto pendentes = Pendentes();
  ASSERT_EQ(pendentes.size(), 2u);
  EXPECT_EQ(pendentes[0].Consultas, 2);
  EXPECT_EQ(Data(pendentes[1].Inicio), "02/03");
  EXPECT_EQ(pendentes[1].Consultas, 1);
  log.Limpa();
  Executa(hoje + 2, servico);
  EXPECT_TRUE(NoLog("a página 2 da consulta de 01/03/2026 a 31/03/2026 não foi lida em 3 consultas seguidas e não "
                    "será mais pedida."))
      << Log();
  pendentes = Pendentes();
  ASSERT_EQ(pendentes.size(), 2u);
  EXPECT_EQ(Data(pendentes[0].Inicio), "02/03");
  EXPECT_EQ(Data(pendentes[1].Inicio), "03/03");
  // A resumed page that is read whole again ends its period's record.
  EXPECT_EQ(Executa(hoje + 3, [](TDateTime, int p) { return p == 1 ? Pagina(2, {"a"}) : Pagina(0, {"b"}); }),
            (std::vector<Pedido>{{"02/03", 2}, {"03/03", 2}, {"04/03", 1}, {"04/03", 2}}));
  EXPECT_TRUE(Pendentes().empty());
}

// A record that is no record of this consult's (another municipality, a
// section without dates, a first page) is not resumed.
TEST_F(PaginasNFSe, OnlyItsOwnRecordsAreResumed) {
  const fs::path arquivo = home.path() / CNPJ() / "paginas_nfse.ini";
  fs::create_directories(arquivo.parent_path());
  testsupport::WriteFileBytes(arquivo,
                              "[Tomados 35234040 2026-03-01 2026-03-31]\r\nINICIO=2026-03-01\r\nFIM=2026-03-31\r\n"
                              "PAGINA=2\r\n[Tomados 3523404 x]\r\nINICIO=x\r\nPAGINA=2\r\n"
                              "[Tomados 3523404 2026-02-01 2026-03-03]\r\nINICIO=2026-02-01\r\nFIM=2026-03-03\r\n"
                              "PAGINA=1\r\n");
  EXPECT_TRUE(Pendentes().empty());
  EXPECT_EQ(Executa(hoje, [](TDateTime, int) { return Pagina(0, {"a"}); }), (std::vector<Pedido>{{"01/03", 1}}));
}

}  // namespace download_PaginasNFSe_test
}  // namespace
}  // namespace downloadtest
