/*
 * Tests the certificate picker dialog and the rows it builds from a certificate listing. The
 * fixture adds three certificates from the shared test PKI to the "My" store folder while a
 * ScopedAppHome points the home variable at a fresh folder. It sets the SSL object to cryWinCrypt
 * and calls InstalarSeletorCertificado, keeping the selector that call returns so TearDown can put
 * it back. The picker runs its own modal loop, so PickerAnswer polls from a timer, records what
 * the picker shows and then acts on it. The tests then check the serial returned and whether a
 * certificate was loaded.
 */
#include "ui/CertificatePicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <functional>
#include <thread>

#include "dfe/core/DFeSSL.h"
#include "fakes/TestPki.h"
#include "platform/CertStore.h"
#include "support/TempDir.h"
#include "support/ListasDaJanela.h"

using namespace ui;

namespace {

fakes::TestPki& Pki() { return fakes::SharedPki(); }

// dd/mm/yyyy of a UTC instant in local time, as the picker shows dates.
std::string DataLocal(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  // 16 bytes hold the 10 characters of dd/mm/yyyy and the terminating NUL.
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &tm);
  return buf;
}

// The two offsets are in days. The fixture passes -400/-10 for a certificate already expired and
// 5/100 for one not valid yet.
fakes::TestCert Emitir(const std::string& cn, int notBeforeDays, int notAfterDays) {
  fakes::CertOptions o;
  o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"OU", "Certificado PJ A1"}, {"CN", cn}};
  o.notBeforeDays = notBeforeDays;
  o.notAfterDays = notAfterDays;
  return Pki().Issue(o);
}

// Acts on the picker once it is on screen: polls the top-level windows from
// the event loop (the picker runs its own), so it serves a picker opened by
// this thread or by a worker.
class PickerAnswer {
 public:
  explicit PickerAnswer(std::function<void(CertificatePicker&)> action) : action_(std::move(action)) {
    // The timer only fires while some event loop runs: the picker's modal loop, or the
    // processEvents loop of the worker-thread test.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (deadline_.hasExpired()) {  // never shown: end the wait instead of hanging
        timer_.stop();
        ADD_FAILURE() << "the certificate picker was not shown";
        // Closing the active modal widget ends the modal loop the test is blocked in, so the test
        // fails instead of hanging.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
      }
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* picker = qobject_cast<CertificatePicker*>(w);
        if (picker && picker->isVisible()) {
          timer_.stop();
          // Title, text and rows are read before action_ runs, because choosing, cancelling or
          // closing ends the dialog.
          seen = picker->Linhas();
          title = picker->windowTitle().toStdString();
          text = picker->lblTexto->text().toStdString();
          action_(*picker);
          return;
        }
      }
    });
    timer_.start(10);
  }
  std::vector<TLinhaCertificado> seen;
  std::string title, text;

 private:
  std::function<void(CertificatePicker&)> action_;
  // The 10-second limit counts from construction, so the object must be built just before the call
  // that shows the picker.
  QDeadlineTimer deadline_{10000};
  // timer_ is declared last, so it is destroyed first and stops its callback before action_ and
  // deadline_ go away.
  QTimer timer_;
};

auto Choose(const std::string& serial) {
  return [serial](CertificatePicker& p) {
    // ASSERT_TRUE fails the test if the serial is not among the rows; it returns only from this
    // lambda, leaving OK unclicked.
    ASSERT_TRUE(p.SelecionarNumeroSerie(serial));
    p.btnOK->click();
  };
}

// A certificate store of the application folder with three certificates:
// the test client (with key), one expired and one not valid yet.
class CertificatePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = platform::CertStore::FolderFor("My", false);
    // RowsFromTheStoreListing expects the rows in the order the certificates are added here:
    // client, expired, not yet valid.
    platform::CertStore::Add(folder, Pki().Client().certificate, &Pki().Client().key, {}, "a");
    vencido = Emitir("EMPRESA VENCIDA LTDA:11444777000161", -400, -10);
    platform::CertStore::Add(folder, vencido.certificate, nullptr, {}, "b");
    // The comma and the quotes in the CN exercise how quoted subject values are parsed into
    // Titular.
    futuro = Emitir("EMPRESA, FILIAL \"SUL\":11222333000181", 5, 100);
    platform::CertStore::Add(folder, futuro.certificate, nullptr, {}, "c");
    ssl.SetSSLCryptLib(dfe::TSSLCryptLib::cryWinCrypt);
    previous = InstalarSeletorCertificado();
  }
  // Putting back the earlier selector keeps later tests from reaching a picker selector.
  void TearDown() override { dfe::TDFeWinCrypt::SetSeletorCertificado(previous); }

  testsupport::ScopedAppHome home;
  std::filesystem::path folder;
  fakes::TestCert vencido, futuro;
  dfe::TDFeSSL ssl;
  dfe::TDFeWinCrypt::TSeletorCertificado previous;
};

TEST_F(CertificatePickerTest, RowsFromTheStoreListing) {
  ssl.LerCertificadosStore();
  auto linhas = LinhasCertificados(ssl.ListaCertificados());
  struct Esperado {
    const fakes::TestCert* cert;
    const char* titular;
    bool fora;
  };
  const Esperado esperados[] = {
      {&Pki().Client(), "EMPRESA TESTE LTDA:11222333000181", false},
      {&vencido, "EMPRESA VENCIDA LTDA:11444777000161", true},
      {&futuro, "EMPRESA, FILIAL \"SUL\":11222333000181", true},
  };
  // Out-of-validity certificates are still listed, only flagged: the expired one and the one not
  // valid yet both have ForaDaValidade true.
  ASSERT_EQ(linhas.size(), std::size(esperados));
  for (size_t i = 0; i < linhas.size(); ++i) {
    SCOPED_TRACE(esperados[i].titular);
    const auto& c = esperados[i].cert->certificate;
    EXPECT_EQ(linhas[i].Titular, esperados[i].titular);
    EXPECT_EQ(linhas[i].Emissor, "AC TRELVANO TESTE RFB v5");
    EXPECT_EQ(linhas[i].ValidoDesde, DataLocal(c.NotBefore()));
    EXPECT_EQ(linhas[i].ValidoAte, DataLocal(c.NotAfter()));
    EXPECT_EQ(linhas[i].NumeroSerie, c.SerialHex());
    EXPECT_EQ(linhas[i].ForaDaValidade, esperados[i].fora);
  }
}

TEST(CertificatePickerRows, NamesWithoutCommonNameOrDates) {
  EXPECT_EQ(NomeComumDe("C=BR, O=X, CN=FULANO:12345678909"), "FULANO:12345678909");
  EXPECT_EQ(NomeComumDe("CN=\"A, B \"\"C\"\"\", O=Y"), "A, B \"C\"");
  // A "CN=" inside the quoted value of O is not a common name, so the result is empty. The line
  // above shows doubled quotes collapsing to one.
  EXPECT_EQ(NomeComumDe("O=\"CN=falso\", C=BR"), "");
  dfe::TListaCertificados lista;
  auto& item = lista.New();
  item.SetSubjectName("O=SEM NOME COMUM, C=BR");
  item.NumeroSerie = "01";
  auto linhas = LinhasCertificados(lista);
  ASSERT_EQ(linhas.size(), 1u);
  // With no CN, Titular falls back to the whole subject. Missing issuer and dates give empty
  // strings and do not count as out of validity.
  EXPECT_EQ(linhas[0].Titular, "O=SEM NOME COMUM, C=BR");
  EXPECT_EQ(linhas[0].Emissor, "");
  EXPECT_EQ(linhas[0].ValidoDesde, "");
  EXPECT_EQ(linhas[0].ValidoAte, "");
  EXPECT_FALSE(linhas[0].ForaDaValidade);
}

TEST_F(CertificatePickerTest, ChoosingLoadsTheCertificate) {
  PickerAnswer answer(Choose(Pki().Client().certificate.SerialHex()));
  // SelecionarCertificado blocks inside the picker's loop; PickerAnswer's timer answers from there
  // and the chosen serial comes back.
  EXPECT_EQ(ssl.SelecionarCertificado(), Pki().Client().certificate.SerialHex());
  EXPECT_EQ(answer.title, "Selecione um Certificado");
  EXPECT_EQ(answer.text, "Selecione o Certificado que deseja utilizar:");
  EXPECT_EQ(answer.seen.size(), 3u);
  EXPECT_TRUE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
}

TEST_F(CertificatePickerTest, ChoosingFromAWorkerThread) {
  PickerAnswer answer(Choose(vencido.certificate.SerialHex()));
  std::atomic<bool> done{false};
  std::string serie;
  // The worker opens the picker while the main thread pumps events, so PickerAnswer's timer can
  // find the picker and answer it. join makes the worker's write to serie visible before it is
  // checked.
  std::thread worker([&] {
    ssl.LerCertificadosStore();
    serie = EscolherCertificado(ssl.ListaCertificados(), "t", "x");
    done = true;
  });
  QDeadlineTimer deadline(10000);
  while (!done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  worker.join();
  EXPECT_EQ(serie, vencido.certificate.SerialHex());
}

TEST_F(CertificatePickerTest, CancelAndCloseChooseNothing) {
  const std::function<void(CertificatePicker&)> ways[] = {
      [](CertificatePicker& p) { p.btnCancelar->click(); },
      [](CertificatePicker& p) { p.close(); },
  };
  for (const auto& way : ways) {
    // Each way gets its own PickerAnswer, since each one stops its timer after acting once.
    PickerAnswer answer(way);
    EXPECT_EQ(ssl.SelecionarCertificado(), "");
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.NumeroSerie(), "");
  }
}

TEST(CertificatePickerDialog, OkNeedsASelectedLine) {
  dfe::TListaCertificados vazia;
  // With an empty list nothing is selected, so OK starts disabled and the selected serial is
  // empty.
  CertificatePicker semLinhas(vazia, "t", "x");
  EXPECT_FALSE(semLinhas.btnOK->isEnabled());
  EXPECT_EQ(semLinhas.NumeroSerieSelecionado(), "");

  dfe::TListaCertificados lista;
  lista.New().NumeroSerie = "0A";
  lista.New().NumeroSerie = "0B";
  CertificatePicker picker(lista, "t", "x");
  EXPECT_EQ(picker.NumeroSerieSelecionado(), "0A");  // first line preselected
  EXPECT_TRUE(picker.btnOK->isEnabled());
  // A serial not in the list returns false; a known one selects its row.
  EXPECT_FALSE(picker.SelecionarNumeroSerie("0C"));
  EXPECT_TRUE(picker.SelecionarNumeroSerie("0B"));
  EXPECT_EQ(picker.NumeroSerieSelecionado(), "0B");
  // Clearing the selection disables OK again.
  picker.gridCertificados->clearSelection();
  EXPECT_FALSE(picker.btnOK->isEnabled());
  // The list of certificates is read-only, and Esc inside it keeps the window.
  picker.show();
  testsupport::VerificaListas(picker);
}

}  // namespace
