// Lists of tens of thousands of documents in the management and the
// issued-documents windows, offscreen against the real stand-in: a search
// reads and converts its rows off the UI thread, whose event loop keeps
// turning while the overlay tells how far the read has gone, and
// "Selecionar todos" ticks every row at once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <functional>
#include <set>
#include <string>

#include "JanelaGerenciarTeste.h"
#include "app/MedidorDoLaco.h"
#include "support/ListasGrandes.h"
#include "support/PicoDeMemoria.h"
#include "ui/Texto.h"
#include "windows/manager/DFeEmitidos.h"
#include "windows/manager/DFeEmitidosControle.h"

namespace manager_ListasGrandes_test {

using namespace gerenciar;
using apptest::EsperaAte;
using ui::S;

// Documents of each kind the company holds in the period.
constexpr int kNotas = 30000;
// The most work the UI thread may do without turning its event loop while
// such a list is searched (its processor time, so that the machine's load
// does not count): reading and converting the rows there took it most of a
// second.
// A sanitized build spends several times the processor time on the same
// work.
constexpr double kFolga = testsupport::kSobSanitizador ? 5 : 1;
constexpr double kMaiorTrabalhoMs = 100 * kFolga;
// The processor time of "Selecionar todos" on such a list: each row's post
// once built the whole view again, seconds on tens of thousands of rows.
constexpr double kSelecionarTodosMs = 400 * kFolga;

class ListasGrandes : public gerenciarteste::JanelaGerenciar {
 protected:
  static void SetUpTestSuite() {
    JanelaGerenciar::SetUpTestSuite();
    testsupport::TListasGrandes l;
    l.Quantidade = kNotas;
    // Inside the default period of every list (from the first day of the
    // month before, or thirty days back, to today).
    l.De = platform::Date() - 25;
    l.Ate = platform::Date() + 0.4;
    testsupport::GravaListasGrandes(Servidor().dataDir(), l);
  }

  // The client waits for such a list as long as a sanitized stand-in needs
  // to send it.
  void SetUp() override {
    JanelaGerenciar::SetUp();
    Servidor().WriteClientSettings(home.path(), static_cast<long>(15000 * kFolga));
  }

  // What a search showed: the most work the UI thread did without turning
  // its event loop while it ran, and the progress texts read under the
  // overlay.
  struct TPesquisa {
    double maiorTrabalhoMs = 0;
    std::set<std::string> progressos;
  };

  static TPesquisa Pesquisa(QAbstractButton* botao, const std::function<bool()>& pronta) {
    TPesquisa p;
    apptest::TMedidorDoLaco laco;
    botao->click();
    EXPECT_TRUE(EsperaAte(
        [&] {
          if (QWidget* o = ui::TLoading::Overlay())
            if (auto* l = o->findChild<QLabel*>("Progresso"); l && !l->text().isEmpty()) p.progressos.insert(S(l->text()));
          return pronta();
        },
        120000));
    p.maiorTrabalhoMs = laco.MaiorTrabalhoMs();
    return p;
  }

  // The processor time the UI thread spends on a click of "Selecionar
  // todos" before it comes back (what the machine's load adds is not its
  // work).
  static double Clica(QCheckBox* caixa) {
    apptest::TMedidorDoLaco laco;
    caixa->click();
    return laco.MaiorTrabalhoMs();
  }

  static int Marcadas(const platform::TMemTable& t, const char* campo) {
    const auto c = static_cast<std::size_t>(t.FieldByName(campo).Index());
    int n = 0;
    for (int r = 0; r < t.RecordCount(); ++r)
      if (const auto* v = std::get_if<bool>(&t.Cell(r, c)); v && *v) ++n;
    return n;
  }

  static void ConfereProgressos(const TPesquisa& p) {
    EXPECT_FALSE(p.progressos.empty()) << "nenhum progresso mostrado";
    static const QRegularExpression forma(
        R"(^(Aguardando a resposta do servidor\.\.\.|Recebendo do servidor: [0-9]+,[0-9]( de [0-9]+,[0-9])? MB|)"
        R"(Montando a lista: [0-9.]+ registros( \([0-9]+%\))?)$)");
    for (const auto& t : p.progressos) EXPECT_TRUE(forma.match(QString::fromStdString(t)).hasMatch()) << t;
  }
};

TEST_F(ListasGrandes, PaginasDoGerenciarPesquisamSemTravarAJanela) {
  auto& j = Abre(true);
  const struct {
    const char* nome;
    void (TfrmGerenciarDFe::*pagina)();
    QAbstractButton* botao;
    QTableView* grade;
    platform::TMemTable& tabela;
  } paginas[] = {
      {"NF-e", &TfrmGerenciarDFe::btnNFeClick, j.btnPesquisaNFe, j.gridNFe, j.Controle().tableNotaFiscal},
      {"CT-e", &TfrmGerenciarDFe::btnCTeClick, j.btnPesquisaCTe, j.GridCTe, j.Controle().tableNotaFiscal},
      {"NFS-e", &TfrmGerenciarDFe::btnNFSeClick, j.SearchEditButton1, j.GridNFSe, j.Controle().tableNFSe},
  };
  for (const auto& p : paginas) {
    SCOPED_TRACE(p.nome);
    (j.*p.pagina)();
    const TPesquisa pesquisa = Pesquisa(p.botao, [&] { return !j.EmExecucao() && p.grade->isVisible(); });
    EXPECT_GE(p.tabela.RecordCount(), kNotas);
    EXPECT_EQ(p.grade->model()->rowCount(), p.tabela.RecordCount());
    EXPECT_LT(pesquisa.maiorTrabalhoMs, kMaiorTrabalhoMs);
    ConfereProgressos(pesquisa);
  }
}

TEST_F(ListasGrandes, SelecionarTodosNaListaDeNFe) {
  auto& j = Abre(true);
  Pesquisa(j.btnPesquisaNFe, [&] { return !j.EmExecucao() && j.gridNFe->isVisible(); });
  platform::TMemTable& t = j.Controle().tableNotaFiscal;
  const int linhas = t.RecordCount();
  ASSERT_GE(linhas, kNotas);
  // Ordered by a column, as a click on its title leaves it.
  t.SetIndexFieldNames("NFE_RAZAO_EMIT");

  EXPECT_LT(Clica(j.cbkTodos), kSelecionarTodosMs);
  EXPECT_EQ(Marcadas(t, "selecionar"), linhas);
  EXPECT_TRUE(j.gridNFe->isVisible());
  EXPECT_EQ(t.RecNo(), 1);

  // Only the ticked notes shown (as the XML export leaves the list), then
  // every tick taken off: each row leaves the view it is in.
  ASSERT_TRUE(j.FiltraNotasSelecionadas());
  EXPECT_EQ(t.RecordCount(), linhas);
  EXPECT_LT(Clica(j.cbkTodos), kSelecionarTodosMs);
  EXPECT_EQ(t.RecordCount(), 0);
  j.Controle().RemoveFiltro();
  EXPECT_EQ(t.RecordCount(), linhas);
  EXPECT_EQ(Marcadas(t, "selecionar"), 0);
}

TEST_F(ListasGrandes, DFeEmitidosPesquisaESelecionaTodos) {
  manager::TDFeEmitidosControle::EsqueceUltimaEmpresa();
  manager::TfrmDFeEmitidos j;
  j.ChamaForm(gerenciarteste::DadosEmpresa2(true));
  const TPesquisa pesquisa = Pesquisa(j.btnPesquisaNFe, [&] { return !j.Ocupada() && j.GridNFe->isVisible(); });
  platform::TMemTable& t = j.Controle().tableNFe;
  EXPECT_GE(t.RecordCount(), kNotas);
  EXPECT_LT(pesquisa.maiorTrabalhoMs, kMaiorTrabalhoMs);
  ConfereProgressos(pesquisa);

  EXPECT_LT(Clica(j.cbkTodos), kSelecionarTodosMs);
  EXPECT_EQ(Marcadas(t, "seleciona"), t.RecordCount());
  EXPECT_TRUE(j.GridNFe->isVisible());
  j.close();
}

}  // namespace manager_ListasGrandes_test
