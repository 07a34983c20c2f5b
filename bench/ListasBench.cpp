// Big lists in the windows: a company with tens of thousands of documents of
// each kind (received NF-e and CT-e, taken NFS-e, issued NF-e; written
// straight into the central stand-in's database), searched in the
// management window (NF-e, CT-e and NFS-e pages) and the issued-documents
// window, offscreen, as a user would: the search button, the wait until the
// list is shown, "Selecionar todos" on the NF-e lists. For each search it
// prints the rows, the reply's size, the search's time against a baseline
// that does only the reply's transfer (the same select through the same
// HTTPS, its body kept and not read), the longest stall of the UI thread's
// event loop (and the most processor time the thread spent before turning
// again), the growth of the process's peak memory during the search and the
// heap the search leaves in use (the list it shows); for "Selecionar todos"
// its time and the longest stall, and the time of ordering the NF-e list by
// a column. Each figure is the median of the repetitions.
//
//   QT_QPA_PLATFORM=offscreen build/bench/trelvano-bench-listas [--notas 50000] [--repeticoes 3]
#include <malloc.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/MedidorDoLaco.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "platform/HttpsClient.h"
#include "server/CNUtils.h"
#include "server/RestConexaoTrelvano.h"
#include "server/ServerSettings.h"
#include "support/CentralServer.h"
#include "support/ListasGrandes.h"
#include "support/TempDir.h"
#include "windows/manager/DadosEmpresa2.h"
#include "ui/Dialogs.h"
#include "windows/manager/ConsultasGerenciar.h"
#include "windows/manager/DFeEmitidos.h"
#include "windows/manager/DFeEmitidosControle.h"
#include "windows/manager/GerenciarDFe.h"

namespace {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long StatusKB(const char* chave) {
  std::ifstream f("/proc/self/status");
  std::string linha;
  const std::string prefixo = std::string(chave) + ":";
  while (std::getline(f, linha))
    if (linha.rfind(prefixo, 0) == 0) return std::atol(linha.c_str() + prefixo.size());
  return -1;
}

// The peak starts again from the memory held now.
void ZeraPico() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs the event loop until `pronto` holds.
void Espera(const std::function<bool()>& pronto) {
  while (!pronto()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct TMedida {
  std::vector<double> ms, travaMs, trabalhoMs, picoMB, mantidoMB, baseMs, todosMs, travaTodosMs, ordemMs;
  int linhas = 0;
  double respostaMB = 0;
};

// The baseline: the reply of `sql` fetched as the program fetches it, its
// body kept whole and not read.
double Transferencia(const std::string& sql, double& mb) {
  const TServerSettings s = TServerSettings::Load();
  platform::HttpsRequest r;
  r.url = s.RestRoot(false) + "TDSViewTrelvano/Trelvano/" + EncodeRestPath(TCNUtils::adjustParameter(sql));
  r.headers.push_back("Authorization: Basic " + platform::EncodeBase64(s.User + ":" + s.Password));
  r.caBundle = s.CAFile;
  r.timeoutMs = s.TimeoutMs;
  QElapsedTimer t;
  t.start();
  platform::HttpsClient c;
  const platform::HttpsResult res = c.Execute(r);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (!res.ok || res.status != 200) std::fprintf(stderr, "transferência falhou: %d %s\n", res.status, res.errorText.c_str());
  mb = static_cast<double>(res.body.size()) / 1048576.0;
  return ms;
}

// One search through a window: `pesquisa` starts it, `pronto` says when the
// list is shown, `linhas` counts it.
void Mede(TMedida& m, const std::string& sql, const std::function<void()>& pesquisa, const std::function<bool()>& pronto,
          const std::function<int()> linhas) {
  m.baseMs.push_back(Transferencia(sql, m.respostaMB));
  ZeraPico();
  const long antes = StatusKB("VmRSS");
  const std::size_t usadosAntes = mallinfo2().uordblks;
  apptest::TMedidorDoLaco laco;
  QElapsedTimer t;
  t.start();
  pesquisa();
  Espera(pronto);
  m.ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  m.travaMs.push_back(laco.MaiorIntervaloMs());
  m.trabalhoMs.push_back(laco.MaiorTrabalhoMs());
  m.picoMB.push_back(static_cast<double>(StatusKB("VmHWM") - antes) / 1024.0);
  // The heap in use: the list and whatever else the search left behind.
  m.mantidoMB.push_back((static_cast<double>(mallinfo2().uordblks) - static_cast<double>(usadosAntes)) / 1048576.0);
  m.linhas = linhas();
}

// "Selecionar todos" ticked and unticked: the time until the window is back.
void MedeTodos(TMedida& m, QCheckBox* caixa, const std::function<bool()>& pronto) {
  for (int vez = 0; vez < 2; ++vez) {
    apptest::TMedidorDoLaco laco;
    QElapsedTimer t;
    t.start();
    caixa->click();
    Espera(pronto);
    m.todosMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    m.travaTodosMs.push_back(laco.MaiorIntervaloMs());
  }
}

// A click on a column title orders the list by it: the time until the
// window is back.
void MedeOrdem(TMedida& m, QTableView* grade, int coluna) {
  QElapsedTimer t;
  t.start();
  grade->horizontalHeader()->sectionClicked(coluna);
  QCoreApplication::processEvents();
  m.ordemMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
}

void Imprime(const char* lista, const TMedida& m) {
  const double ms = Mediana(m.ms), base = Mediana(m.baseMs);
  std::printf("%-22s %7d linhas  resposta %6.1f MB  pesquisa %7.0f ms  transferência %6.0f ms  razão %5.2f  "
              "maior travamento %6.0f ms (trabalho %5.0f ms)  pico +%6.1f MB  mantido +%6.1f MB",
              lista, m.linhas, m.respostaMB, ms, base, base > 0 ? ms / base : 0, Mediana(m.travaMs),
              Mediana(m.trabalhoMs), Mediana(m.picoMB), Mediana(m.mantidoMB));
  if (!m.todosMs.empty())
    std::printf("  selecionar todos %6.0f ms (travamento %6.0f ms)", Mediana(m.todosMs), Mediana(m.travaTodosMs));
  if (!m.ordemMs.empty()) std::printf("  ordenar pela coluna %5.0f ms", Mediana(m.ordemMs));
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int notas = 50000, repeticoes = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--notas") notas = std::atoi(argv[i + 1]);
    else if (a == "--repeticoes") repeticoes = std::max(1, std::atoi(argv[i + 1]));
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::TDialogRecorder dialogos;  // a failure is recorded, never waits for a click

  testsupport::CentralServer central;
  testsupport::ScopedAppHome home;
  central.WriteClientSettings(home.path(), 120000);
  // A period of two months ending today, inside each window's default start.
  testsupport::TListasGrandes l;
  l.Quantidade = notas;
  l.Ate = platform::Date() + 0.5;
  l.De = platform::Date() - 25;
  {
    QElapsedTimer t;
    t.start();
    testsupport::GravaListasGrandes(central.dataDir(), l);
    std::printf("%d documentos de cada tipo gravados em %.1f s\n", notas, static_cast<double>(t.elapsed()) / 1000.0);
  }
  const admin::TDadosBasico dados = gerenciarteste::DadosEmpresa2(true);
  const QDate de = QDate::currentDate().addDays(-30);

  {
    QWidget principal;
    gerenciar::TfrmGerenciarDFe j(nullptr, &principal);
    j.PreparaAbertura(dados);
    j.show();
    for (QDateEdit* d : {j.edtDe, j.edtDeCTe, j.edtDeNFSe}) d->setDate(de);
    auto pronto = [&j](QTableView* g) { return [&j, g] { return !j.EmExecucao() && g->isVisible(); }; };
    auto linhas = [&j](platform::TMemTable& t) { return [&t] { return t.RecordCount(); }; };
    TMedida nfe, cte, nfse;
    for (int r = 0; r < repeticoes; ++r) {
      j.btnNFeClick();
      gerenciar::TFiltroNFe fn = j.FiltroNFe();
      Mede(nfe, gerenciar::MontaSQLNFe(fn, "2"), [&] { j.btnPesquisaNFe->click(); }, pronto(j.gridNFe),
           linhas(j.Controle().tableNotaFiscal));
      MedeTodos(nfe, j.cbkTodos, pronto(j.gridNFe));
      MedeOrdem(nfe, j.gridNFe, 10);  // the issuer's name
      j.btnCTeClick();
      Mede(cte, gerenciar::MontaSQLCTe(j.FiltroCTe(), "2"), [&] { j.btnPesquisaCTe->click(); }, pronto(j.GridCTe),
           linhas(j.Controle().tableNotaFiscal));
      j.btnNFSeClick();
      j.Controle().tableNFSe.Close();  // the page keeps its list: measured from none
      Mede(nfse, gerenciar::MontaSQLNFSe(j.FiltroNFSe(), "2"), [&] { j.SearchEditButton1->click(); },
           pronto(j.GridNFSe), linhas(j.Controle().tableNFSe));
    }
    Imprime("Gerenciar DF-e NF-e", nfe);
    Imprime("Gerenciar DF-e CT-e", cte);
    Imprime("Gerenciar DF-e NFS-e", nfse);
    j.close();
  }
  {
    manager::TfrmDFeEmitidos j;
    j.ChamaForm(dados);
    j.edtDe->setDate(de);
    auto pronto = [&j] { return !j.Ocupada() && j.GridNFe->isVisible(); };
    TMedida emitidas;
    for (int r = 0; r < repeticoes; ++r) {
      manager::TFiltroEmitidos f;
      f.EmpresaID = "2";
      f.De = platform::Date() - 30;
      f.Ate = platform::Date();
      j.Controle().tableNFe.Close();  // the heap the list keeps is measured from none
      Mede(emitidas, manager::SqlNFeSaida(f), [&] { j.btnPesquisaNFe->click(); }, pronto,
           [&j] { return j.Controle().tableNFe.RecordCount(); });
      MedeTodos(emitidas, j.cbkTodos, pronto);
    }
    Imprime("DF-e Emitidos NF-e", emitidas);
    j.close();
  }
  for (const auto& d : dialogos.Texts()) std::fprintf(stderr, "diálogo: %s\n", d.c_str());
  return 0;
}
