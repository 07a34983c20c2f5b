// From the login window to the documents of a download run: the demo master
// user logs in, activates the demo company, opens the download window from
// its tile and runs an NF-e and a CT-e consult with the real components
// against the fake national services and the real central stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "QtTeste.h"
#include "app/FormLogin.h"
#include "app/JanelaPrincipal.h"
#include "app/Principal.h"
#include "app/Sessao.h"
#include "dfe/core/ChaveAcesso.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/CentralRows.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFe.h"

namespace {

namespace fs = std::filesystem;
using apptest::EsperaAte;

const std::string kEmpresa = "1";  // the demo company, holder of the test certificate
const std::string kFornecedor = "61585865000151";
const std::string kTransportadora = "02012862000160";

// A valid access key of a model, issuer and number, issued yesterday.
std::string Chave(const std::string& cnpjEmit, int numero, int modelo) {
  return dfe::util::GerarChaveAcesso(35, platform::Now() - 1, cnpjEmit, 1, numero, 1, 10000000 + numero, modelo);
}

// The XML files under `pasta` whose name holds the key.
std::vector<fs::path> ArquivosXML(const fs::path& pasta, const std::string& chave) {
  std::vector<fs::path> r;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.is_regular_file() && e.path().filename().string().find(chave) != std::string::npos &&
        e.path().extension() == ".xml")
      r.push_back(e.path());
  return r;
}

download::TfrmConsultaDFe* JanelaDownload() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* j = qobject_cast<download::TfrmConsultaDFe*>(w)) return j;
  return nullptr;
}

class ConsultaDFeFimAFim : public apptest::JanelaComServidor {
 protected:
  void TearDown() override {
    download::LiberaFrmConsultaDFe();
    delete principal_.data();
    app::PerfilUsuario.reset();
    app::DadosBasicos.reset();
    EsperaAte([&] { return login_.isNull(); }, 2000);
    delete login_.data();
  }

  // Logs the user in through the login window and returns the main window.
  app::TfrmPrincipal* Entra(const char* email, const char* senha) {
    const auto anterior = app::SetFabricaJanelaPrincipal([] { return new app::TfrmPrincipal(); });
    login_ = new app::TfrmLogin();
    login_->show();
    login_->edtEmail->setText(email);
    login_->edtSenha->setText(senha);
    login_->btnLogin->click();
    const bool aberta = EsperaAte([] { return app::frmPrincipal() && app::frmPrincipal()->isVisible(); }, 30000);
    app::SetFabricaJanelaPrincipal(anterior);
    if (!aberta) return nullptr;
    principal_ = qobject_cast<app::TfrmPrincipal*>(app::frmPrincipal());
    if (principal_) {
      principal_->Painel().SetConectado([] { return true; });
      principal_->SetAbreComunicado([](const std::string&, int) {});
    }
    return principal_;
  }

  QPointer<app::TfrmLogin> login_;
  QPointer<app::TfrmPrincipal> principal_;
};

TEST_F(ConsultaDFeFimAFim, DoLoginAosDocumentosNaFilaDoServidor) {
  ASSERT_TRUE(download::ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
  testsupport::ServicosNacionaisFalsos servicos(home.path());
  ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(kEmpresa), "");
  // The fake's documents are dated 2024.
  const auto r = testsupport::AlteraCampo("CONFIGURACAO", "CONFIG_FK_EMP", kEmpresa, "CONFIG_DATA_INICIO_CONSULTA",
                                          platform::TFieldType::ftDateTime, "01/01/2020");
  ASSERT_NE(r.find("Sucess:"), std::string::npos) << r;
  const std::string chaveNFe = Chave(kFornecedor, 91, 55);
  const std::string chaveCTe = Chave(kTransportadora, 92, 57);
  // A note issued yesterday: older ones are past the download period.
  const std::string nota = platform::ReplaceAll(
      fakes::XmlNFeProc(chaveNFe, kFornecedor, "FORNECEDOR TESTE LTDA"), "2024-05-03T08:00:00-03:00",
      platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", platform::Now() - 1));
  servicos.distNFe.Responder(fakes::UmDocumento("procNFe_v4.00.xsd", nota));
  servicos.distCTe.Responder(fakes::UmDocumento(
      "procCTe_v4.00.xsd", fakes::XmlCTeProc(chaveCTe, kTransportadora, "TRANSPORTADORA RAPIDO SUL LTDA")));
  download::LiberaFrmConsultaDFe();  // a window another test left

  // Login, then the demo company through its arrow in the drawer.
  app::TfrmPrincipal* j = Entra("master@demonstracao.com.br", "master123");
  ASSERT_NE(j, nullptr);
  const auto& lista = j->Controle().ListaEmpresas;
  const auto pos = std::find(lista.begin(), lista.end(), kEmpresa) - lista.begin();
  ASSERT_LT(pos, static_cast<long>(lista.size()));
  j->AbreMenuEmpresa();
  auto* seta = j->ListViewEmpresa->itemWidget(j->ListViewEmpresa->item(static_cast<int>(pos)))
                   ->findChild<QToolButton*>("acessorio");
  ASSERT_TRUE(seta);
  seta->click();
  ASSERT_TRUE(EsperaAte([&] { return !j->Controle().Ativando() && app::DadosBasicos->EmpresaAtivaID == kEmpresa; }));
  ASSERT_TRUE(j->btnConsultaDFe->isEnabled());

  // The tile opens the download window over the real components.
  j->btnConsultaDFe->click();
  QPointer<download::TfrmConsultaDFe> janela = JanelaDownload();
  ASSERT_TRUE(janela);
  ASSERT_TRUE(janela->isVisible());
  EXPECT_TRUE(janela->cbkConsultarNFe->isChecked());
  EXPECT_TRUE(janela->cbkCOnsultarCTe->isChecked());
  ASSERT_TRUE(janela->btnConsultarDFe->isEnabled());
  janela->btnConsultarDFe->click();
  ASSERT_TRUE(EsperaAte(
      [&] {
        return !janela->Controle().ConsultaEmAndamento() && janela->MemoConsulta->toPlainText().contains("END-PROC");
      },
      120000))
      << janela->Controle().Log().Texto();
  const std::string log = janela->Controle().Log().Texto();

  // Both services were asked from the company's NSU 0.
  ASSERT_FALSE(servicos.distNFe.Pedidos().empty()) << log;
  ASSERT_FALSE(servicos.distCTe.Pedidos().empty()) << log;
  EXPECT_EQ(servicos.distNFe.Pedidos()[0].CNPJ, "11222333000181");
  EXPECT_EQ(servicos.distCTe.Pedidos()[0].ultNSU, "000000000000000");

  // The documents are queued on the central server with their XML.
  const std::string fila = "SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + kEmpresa + " AND NFPROC_CHAVE = '";
  EXPECT_EQ(testsupport::LeValor(fila + chaveNFe + "'", "NFPROC_TIPO"), "N") << log;
  EXPECT_EQ(testsupport::LeValor(fila + chaveCTe + "'", "NFPROC_TIPO"), "C") << log;
  EXPECT_FALSE(testsupport::LeValor(fila + chaveNFe + "'", "NFPROC_XML").empty());
  EXPECT_FALSE(testsupport::LeValor(fila + chaveCTe + "'", "NFPROC_XML").empty());

  // The NSU records and the last NSUs of the company.
  EXPECT_EQ(testsupport::LeValor("SELECT CONFIG_NSU_CHAVE FROM CONFIGURACAO_NSU WHERE CONFIG_NSU_FK_EMP = " +
                                     kEmpresa + " AND CONFIG_NSU_NUMERO = 1",
                                 "CONFIG_NSU_CHAVE"),
            chaveNFe)
      << log;
  EXPECT_EQ(testsupport::LeValor("SELECT CONFIG_NSU_CTE_CHAVE FROM CONFIGURACAO_NSU_CTE WHERE CONFIG_NSU_CTE_FK_EMP = " +
                                     kEmpresa + " AND CONFIG_NSU_CTE_NUMERO = 1",
                                 "CONFIG_NSU_CTE_CHAVE"),
            chaveCTe)
      << log;
  const std::string config = "SELECT * FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + kEmpresa;
  EXPECT_EQ(std::stod(testsupport::LeValor(config, "CONFIG_ULT_NSU")), 1) << log;
  EXPECT_EQ(std::stod(testsupport::LeValor(config, "CONFIG_UTL_NSU_CTE")), 1) << log;

  // The XML files are saved in the company's folders.
  const fs::path pastaEmpresa = home.path() / "11222333000181";
  ASSERT_TRUE(fs::is_directory(pastaEmpresa)) << log;
  EXPECT_FALSE(ArquivosXML(pastaEmpresa, chaveNFe).empty()) << log;
  EXPECT_FALSE(ArquivosXML(pastaEmpresa, chaveCTe).empty()) << log;

  // Freed, the window is made anew by the next click on the tile.
  janela->close();
  download::LiberaFrmConsultaDFe();
  EXPECT_TRUE(janela.isNull());
  j->btnConsultaDFe->click();
  auto* nova = JanelaDownload();
  ASSERT_NE(nova, nullptr);
  EXPECT_TRUE(nova->isVisible());
  EXPECT_TRUE(nova->MemoConsulta->toPlainText().isEmpty());
}

}  // namespace
