// The municipal NFS-e consults of the download run over services that
// answer in pages (ABRASF 2 "ProximaPagina"), against the real central
// stand-in and the fake municipal service: the test dialect and an ABRASF 2
// dialect of the program (GestaoISS 2.02) asked page after page, a page
// failing one day and asked again the next, a service that always says
// "more".
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ConsultaNFSeFixture.h"
#include "support/RegistroDeDisco.h"
#include "windows/download/PaginasNFSe.h"

namespace downloadtest {
namespace {
namespace download_ConsultaNFSePaginas_test {

const std::string kFornecedor = "33444555000166";

// A page asked: the period's first day as the request writes it, and the page.
struct Pedido {
  std::string inicio;
  int pagina;
  bool operator==(const Pedido&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pedido& p) { return os << p.inicio << " p" << p.pagina; }

int PaginaPedida(const fakes::RequisicaoNFSe& q) { return platform::StrToIntDef(fakes::ValorNoPedido(q.body, "Pagina"), 0); }

// A service whose list of notes comes in pages of the given notes; the page
// asked beyond the last answers the list's end, a page in `falhas` a SOAP
// fault.
fakes::FakeNFSe::TResposta Paginas(const std::string& operacao, std::vector<std::vector<Nota>> paginas,
                                   std::shared_ptr<std::vector<int>> falhas = nullptr) {
  return [=](const fakes::RequisicaoNFSe& q) {
    const int p = PaginaPedida(q);
    if (falhas && std::find(falhas->begin(), falhas->end(), p) != falhas->end())
      return FakeNFSe::FalhaSoap11("soap:Server", "Erro interno ao montar a página");
    if (p < 1 || p > static_cast<int>(paginas.size())) return Lista(operacao, {});
    return Lista(operacao, paginas[static_cast<size_t>(p - 1)], {}, p < static_cast<int>(paginas.size()) ? p + 1 : 0);
  };
}

class PaginasMunicipais : public ConsultaNFSeTest {
 protected:
  // The pages a municipality was asked since the last look, with the period's
  // first day.
  std::vector<Pedido> Pedidos(const std::string& path) {
    std::vector<Pedido> r;
    const auto todas = servico.Requisicoes();
    for (size_t i = vistos_[path]; i < todas.size(); ++i)
      if (todas[i].path == path) r.push_back({fakes::ValorNoPedido(todas[i].body, "DataInicial"), PaginaPedida(todas[i])});
    vistos_[path] = todas.size();
    return r;
  }
  std::string Tomados(const std::string& numero = {}) {
    return "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id() +
           (numero.empty() ? std::string() : " AND NFSTM_NUMERO = '" + numero + "'");
  }
  std::string Dia(int diasAntes) const {
    return platform::FormatDateTime("yyyy-mm-dd", platform::DateOf(relogio.agora.load()) - diasAntes);
  }
  std::map<std::string, size_t> vistos_;
};

// The test dialect: Itatiba's taken services in three pages, the company's
// own issued notes in two; every note recorded, each page asked once, in
// order, and the log counts them. Every file the consult writes (the notes,
// the exchanges, each write of the pending pages) is on the disk when it
// takes its name: synced before the rename, its folder after.
TEST_F(PaginasMunicipais, EveryPageOfBothConsultsIsRecorded) {
  Tabela();
  RespondeTomados({});
  servico.ResponderCom("/m3523404", testnfse::kAcaoTomados,
                       Paginas("ConsultarNfseServicoTomado",
                               {{{"11", kFornecedor}, {"12", kFornecedor}}, {{"13", kFornecedor}, {"14", kFornecedor}},
                                {{"15", kFornecedor}}}));
  const std::string meu = CNPJ();
  servico.ResponderCom("/proprio", testnfse::kAcaoFaixa,
                       Paginas("ConsultarNfseFaixa", {{{"501", meu}, {"502", meu}}, {{"503", meu}}}));
  NovoControleNFSe();
  testsupport::RegistroDeDisco disco;
  const std::string log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"NOTA FISCAL SERVIÇO PRESTADO: 502", "consultando página 2...",
                      "NOTA FISCAL SERVIÇO PRESTADO: 503", "páginas lidas: 2.", "[ itatiba ]",
                      "NFS-e Numero....: 12", "consultando página 2...", "NFS-e Numero....: 14",
                      "consultando página 3...", "NFS-e Numero....: 15", "páginas lidas: 3.", "[ são paulo ]"});
  const std::string inicio = Dia(30);
  EXPECT_EQ(Pedidos("/m3523404"), (std::vector<Pedido>{{inicio, 1}, {inicio, 2}, {inicio, 3}}));
  std::vector<int> prestados;
  for (const auto& p : Pedidos("/proprio")) prestados.push_back(p.pagina);
  EXPECT_EQ(prestados, (std::vector<int>{1, 2}));
  EXPECT_EQ(ContaLinhas(Tomados()), 5) << log;
  for (const char* n : {"11", "12", "13", "14", "15"}) EXPECT_EQ(ContaLinhas(Tomados(n)), 1) << n;
  EXPECT_EQ(ContaLinhas("SELECT * FROM SERVICOS WHERE SERV_FK_EMPRESA = " + Id()), 3) << log;
  // A municipality that answers one page is asked once, and says nothing of pages.
  EXPECT_EQ(Pedidos("/m3550308").size(), 1u);
  const TRegistroPaginas registro(home.path() / CNPJ() / "paginas_nfse.ini");
  EXPECT_TRUE(registro.Pendentes("Tomados 3523404").empty());
  EXPECT_TRUE(registro.Pendentes("Prestados 9999001").empty());

  int notas = 0;
  for (const auto& e : fs::recursive_directory_iterator(home.path() / CNPJ())) {
    if (!e.is_regular_file()) continue;
    EXPECT_TRUE(disco.UltimaEscrita(e.path()).duravel) << e.path();
    notas += platform::LowerCase(e.path().filename().string()).find("nfse.xml") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(notas, 8) << "five taken, three issued";
  int escritasPaginas = 0;
  const fs::path paginas = testsupport::RegistroDeDisco::Normal(home.path() / CNPJ() / "paginas_nfse.ini");
  const auto eventos = disco.Eventos();
  for (std::size_t i = 0; i < eventos.size(); ++i) {
    if (eventos[i].passo != platform::TPassoDeDisco::Renomeado || eventos[i].caminho != paginas) continue;
    ++escritasPaginas;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(eventos[i - 1].passo, platform::TPassoDeDisco::ArquivoSincronizado);
    EXPECT_EQ(eventos[i - 1].caminho, paginas);
    ASSERT_LT(i + 1, eventos.size());
    EXPECT_EQ(eventos[i + 1].passo, platform::TPassoDeDisco::PastaSincronizada);
    EXPECT_EQ(eventos[i + 1].caminho, paginas.parent_path());
  }
  EXPECT_GE(escritasPaginas, 4) << "each page after the first written down before it is asked, then forgotten";
}

// GestaoISS 2.02: page 2 of Itatiba fails on the first day; the next day's
// run asks that day's period from page 2 before its own, and every note is
// stored once. Mogi das Cruzes always says "more" with the same notes: it
// is asked twice a run, and its notes stored once.
TEST_F(PaginasMunicipais, AFailedPageIsAskedAgainTheNextDayAndAnEndlessMoreStops) {
  TomadosEmGestaoISS();
  RespondeTomados({});
  auto falhas = std::make_shared<std::vector<int>>(std::vector<int>{2});
  servico.ResponderCom("/m3523404", testnfse::kAcaoTomados,
                       Paginas("ConsultarNfseServicoTomado",
                               {{{"21", kFornecedor}, {"22", kFornecedor}}, {{"23", kFornecedor}, {"24", kFornecedor}},
                                {{"25", kFornecedor}}},
                               falhas));
  servico.ResponderCom("/m3530607", testnfse::kAcaoTomados, [](const fakes::RequisicaoNFSe& q) {
    return Lista("ConsultarNfseServicoTomado", {{"31", kFornecedor}, {"32", kFornecedor}}, {}, PaginaPedida(q) + 1);
  });
  NovoControleNFSe();
  std::string log = ExecutaNFSe(true, false);
  const std::string ontem = Dia(30);
  EsperaEmOrdem(log, {"[ itatiba ]", "NFS-e Numero....: 22", "consultando página 2...", "ERRO(s):",
                      "a página 2 não foi lida.", "páginas lidas: 1.",
                      "continua da página 2 na próxima execução.", "[ MOGI DAS CRUZES ]", "NFS-e Numero....: 32",
                      "consultando página 2...", "a página 2 não trouxe nota nova. fim das páginas.",
                      "páginas lidas: 2.", "[ americana ]"});
  EXPECT_EQ(Pedidos("/m3523404"), (std::vector<Pedido>{{ontem, 1}, {ontem, 2}}));
  EXPECT_EQ(Pedidos("/m3530607").size(), 2u);
  EXPECT_EQ(ContaLinhas(Tomados()), 4) << log;  // 21, 22, 31, 32

  // The next day the page is served; the program starts anew.
  falhas->clear();
  relogio.agora = relogio.agora.load() + 1;
  NovoControleNFSe();
  log = ExecutaNFSe(true, false);
  const std::string hoje = Dia(30);
  EsperaEmOrdem(log, {"[ itatiba ]", "retomando a consulta de ", "na página 2.", "NFS-e Numero....: 23",
                      "NFS-e Numero....: 25", "páginas lidas: 2.", "NFS-e 21 - JÁ PROCESSADO ANTERIORMENTE.",
                      "NFS-e 25 - JÁ PROCESSADO ANTERIORMENTE.", "páginas lidas: 3."});
  EXPECT_EQ(Pedidos("/m3523404"),
            (std::vector<Pedido>{{ontem, 2}, {ontem, 3}, {hoje, 1}, {hoje, 2}, {hoje, 3}}));
  EXPECT_EQ(Pedidos("/m3530607").size(), 2u);
  EXPECT_EQ(ContaLinhas(Tomados()), 7) << log;
  for (const char* n : {"21", "22", "23", "24", "25", "31", "32"}) EXPECT_EQ(ContaLinhas(Tomados(n)), 1) << n;
  EXPECT_EQ(ContaLinhas("SELECT X.* FROM NFS_TOMADOS_XML X INNER JOIN NFS_TOMADOS T ON T.NFSTM_ID = "
                        "X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " + Id()),
            7);

  // Nothing is left pending: the third day asks its own period only.
  relogio.agora = relogio.agora.load() + 1;
  NovoControleNFSe();
  log = ExecutaNFSe(true, false);
  EXPECT_EQ(log.find("RETOMANDO"), std::string::npos) << log;
  EXPECT_EQ(Pedidos("/m3523404").size(), 3u);
  EXPECT_EQ(ContaLinhas(Tomados()), 7);
}

}  // namespace download_ConsultaNFSePaginas_test
}  // namespace
}  // namespace downloadtest
