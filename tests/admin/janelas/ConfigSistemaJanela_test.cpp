// The configuration window driven offscreen against the real central
// stand-in: the company's row created, loaded and saved, the folder lists
// and the product-code rules.
#include "admin/janelas/ConfigSistema.h"

#include <gtest/gtest.h>

#include <map>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <optional>

#include "AdministracaoTeste.h"
#include "support/CentralComFalhas.h"
#include "support/PerfilDeTeste.h"
#include "ui/DataOpcional.h"
#include "ui/Entradas.h"
#include "ui/Texto.h"
#include "support/FalhaLeitura.h"

using namespace admin;
using administracaoteste::Contexto;
using administracaoteste::DuranteModal;
using administracaoteste::EsperaAte;

namespace {

using TJanela = TfrmConfigSistema;

using ui::S;

// A permission object whose option 8 may edit or not.
std::unique_ptr<TPerfilUsuario> Perfil(bool editar) { return testsupport::PerfilDeTeste({{8, true, editar}}); }

class ConfigSistemaJanela : public administracaoteste::JanelaAdministracao {
 protected:
  void SetUp() override {
    JanelaAdministracao::SetUp();
    perfil_ = Perfil(true);
  }
  std::unique_ptr<TJanela> Nova() {
    return std::make_unique<TJanela>([this] { return perfil_.get(); });
  }
  std::string Config(int empresa, const char* coluna) const {
    return Banco(std::string("SELECT ") + coluna + " FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " +
                 std::to_string(empresa));
  }
  // Runs `acao` in an opening of the window for `dados`.
  bool Abre(TDadosBasico& dados, const std::function<void(TJanela&)>& acao) {
    auto j = Nova();
    return DuranteModal<TJanela>(*j, dados, acao);
  }
  static void Salva(TJanela& j) {
    j.btnSalvar->click();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); }));
  }
  int Regras(int empresa) const {
    return std::stoi(Banco("SELECT COUNT(*) FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_FK_EMPRESA = " +
                           std::to_string(empresa)));
  }

  std::unique_ptr<TPerfilUsuario> perfil_;
};

TEST_F(ConfigSistemaJanela, PrimeiraAberturaCriaALinhaEAsRegras) {
  Executa("DELETE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 70; DELETE FROM CONFIG_GERA_COD_PRODUTO WHERE "
          "CDA_FK_EMPRESA = 70;");
  auto dados = Contexto(3, 70);
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    EXPECT_EQ(j.Controle().iState, TConfigSistemaControle::TState::tsInsert);
    EXPECT_EQ(S(j.edtNSUNFe->text()), "0");
    EXPECT_EQ(S(j.edtUltimoNSUCte->text()), "0");
    EXPECT_EQ(S(j.edtUltNSUServNacional->text()), "");
    EXPECT_EQ(j.edtDataInicio->Data(), QDate::currentDate());
    EXPECT_FALSE(j.rbCentroCustoValor->isChecked());
    EXPECT_FALSE(j.rbCentroCustoPercentual->isChecked());
    EXPECT_TRUE(j.LayoutCentroCusto->isHidden());
    EXPECT_TRUE(j.btnSalvar->isEnabled());
    EXPECT_EQ(j.tcConfiguracao->currentIndex(), 0);
  }));
  EXPECT_EQ(Config(70, "CONFIG_AMBIENTE_WEBSERVICE"), "H");
  EXPECT_EQ(Config(70, "CONFIG_USAR_CAPICOM"), "N");
  EXPECT_EQ(Config(70, "CONFIG_USAR_CENTRO_CUSTO"), "N");
  EXPECT_EQ(Config(70, "CONFIG_RELACAO_PROD_DESC"), "N");
  EXPECT_EQ(Config(70, "CONFIG_FK_USUARIO"), "3");
  for (const char* nsu : {"CONFIG_ULT_NSU", "CONFIG_UTL_NSU_CTE", "CONFIG_ULT_NSU_SERV_NACIONAL"})
    EXPECT_EQ(std::stod(Config(70, nsu)), 0.0) << nsu;
  // One rule per item type but 43 to 46, each off, without prefix, from 1.
  EXPECT_EQ(Regras(70), 17);
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_FK_EMPRESA = 70 AND CDA_GERA_CODIGO = 0 "
                  "AND IFNULL(CDA_TXT_INICIAL, '') = '' AND CDA_ULT_SEQUENCIAL = 1 AND CDA_FK_TIPO_ITEM < 43"),
            "17");
  // The next opening finds them: nothing is made twice.
  ASSERT_TRUE(Abre(dados, [](TJanela& j) { EXPECT_EQ(j.Controle().iState, TConfigSistemaControle::TState::tsEdit); }));
  EXPECT_EQ(Regras(70), 17);
  EXPECT_EQ(dialogos.Texts().size(), 0u);
}

// The configuration row cannot be had (its read fails, or the server
// refuses the row of a first opening): the window says so, offers no
// "Salvar" and writes nothing, neither the row nor the rules.
TEST_F(ConfigSistemaJanela, ConfiguracaoQueNaoSeObtemNaoLiberaASalvarNemGrava) {
  const struct {
    const char* nome;
    int empresa;
    bool leituraFalha;  // else the insert of the new row is refused
    const char* mensagem;
  } casos[] = {
      {"leitura que falha", 74, true, "Erro. Não foi possível ler a configuração da empresa.\r"},
      {"primeira gravação recusada", 75, false, "Erro. Não foi possível criar a configuração da empresa.\r"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string empresa = std::to_string(c.empresa);
    Executa("DELETE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + empresa +
            "; DELETE FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_FK_EMPRESA = " + empresa + ";");
    testsupport::CentralComFalhas falhas(Servidor());
    std::optional<testsupport::RecusaNoBanco> recusa;
    if (c.leituraFalha) {
      // A company that has its row: a read that fails must not pass for "no row".
      Executa("INSERT INTO CONFIGURACAO (CONFIG_FK_EMP, CONFIG_AMBIENTE_WEBSERVICE, CONFIG_ULT_NSU) VALUES (" + empresa +
              ", 'P', 9);");
      falhas.WriteClientSettings(home.path());
      falhas.Regra([](const fakes::Request& r) {
        return r.method == "GET" && r.path.find("FROM dbo.CONFIGURACAO C") != std::string::npos
                   ? testsupport::TFalhaCentral::Recusa
                   : testsupport::TFalhaCentral::Nenhuma;
      });
    } else {
      recusa.emplace(Servidor().dataDir(), "INSERT", "CONFIGURACAO");
    }
    dialogos.Clear();
    auto dados = Contexto(3, c.empresa);
    ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
      EXPECT_FALSE(j.btnSalvar->isEnabled());
      EXPECT_FALSE(j.Controle().Carregada);
      j.btnSalvar->click();
      EXPECT_FALSE(j.Trabalhando());
    }));
    const auto d = dialogos.Shown();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Type, ui::TMsgDlgType::mtError);
    EXPECT_EQ(d[0].Text.rfind(c.mensagem, 0), 0u) << d[0].Text;
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + empresa), c.leituraFalha ? "1" : "0");
    if (c.leituraFalha) {
      EXPECT_EQ(Config(c.empresa, "CONFIG_AMBIENTE_WEBSERVICE"), "P");
      EXPECT_EQ(std::stod(Config(c.empresa, "CONFIG_ULT_NSU")), 9.0);
    }
    EXPECT_EQ(Regras(c.empresa), 0);
    Servidor().WriteClientSettings(home.path());
  }
}

// A first opening whose rules the server does not all take: the types left
// without a rule are named once, after the load, and the rest of the window
// works (its configuration is loaded and can be saved).
TEST_F(ConfigSistemaJanela, RegrasNaoCriadasSaoAvisadasUmaVez) {
  const std::string embalagem = Banco("SELECT TP_DESCRICAO FROM TIPO_ITEM WHERE TP_ID = 13");
  const std::string servicos = Banco("SELECT TP_DESCRICAO FROM TIPO_ITEM WHERE TP_ID = 5");
  ASSERT_FALSE(embalagem.empty());
  ASSERT_FALSE(servicos.empty());
  const struct {
    const char* nome;
    int empresa;
    const char* falha;  // SQL that makes the server fail, undone afterwards
    const char* desfaz;
    int criadas;
    std::vector<std::string> trechos;  // in the message
  } casos[] = {
      {"dois tipos recusados", 76,
       "CREATE TRIGGER recusa_dois_tipos BEFORE INSERT ON CONFIG_GERA_COD_PRODUTO WHEN NEW.CDA_FK_TIPO_ITEM IN (5, 13) "
       "BEGIN SELECT RAISE(ABORT, 'gravação recusada pelo servidor'); END;",
       "DROP TRIGGER recusa_dois_tipos;", 15,
       {"Erro. Não foi possível criar a regra do código do produto destes tipos de item: ", servicos + ", " + embalagem + ".",
        "gravação recusada pelo servidor"}},
      {"sequência que falta", 77, "DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_CONFIG_GERA_COD_PROD';",
       "INSERT OR IGNORE INTO SEQUENCIA_ID (SEQ_NOME, SEQ_PROXIMO) VALUES ('GERA_ID_CONFIG_GERA_COD_PROD', 5000);", 0,
       {"Erro. Não foi possível criar a regra do código do produto destes tipos de item: ", embalagem,
        "\rNão foi possível obter um novo código do servidor. Nada foi gravado."}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string empresa = std::to_string(c.empresa);
    Executa("DELETE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + empresa +
            "; DELETE FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_FK_EMPRESA = " + empresa + ";");
    Executa(c.falha);
    dialogos.Clear();
    auto dados = Contexto(3, c.empresa);
    ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
      EXPECT_EQ(j.tableConfigCodProduto.RecordCount(), c.criadas);
      EXPECT_TRUE(j.btnSalvar->isEnabled());
      j.edtNSUNFe->setText("12");
      Salva(j);
    }));
    Executa(c.desfaz);
    const auto d = dialogos.Shown();
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(d[0].Type, ui::TMsgDlgType::mtError);
    for (const auto& t : c.trechos) EXPECT_NE(d[0].Text.find(t), std::string::npos) << t << "\n" << d[0].Text;
    // One message for all of them, then the save's own messages.
    ASSERT_EQ(d.size(), 3u) << d.back().Text;
    EXPECT_EQ(d[1].Text, "Dados gravado com sucesso!");
    EXPECT_EQ(Regras(c.empresa), c.criadas);
    EXPECT_EQ(std::stod(Config(c.empresa, "CONFIG_ULT_NSU")), 12.0);
  }
}

// Rules that could not be read are not taken for "none": no second set.
TEST_F(ConfigSistemaJanela, LeituraDasRegrasQueFalhaNaoCriaOutras) {
  Executa("DELETE FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_FK_EMPRESA = 78;");
  auto dados = Contexto(3, 78);
  ASSERT_TRUE(Abre(dados, [](TJanela&) {}));  // the first opening creates them
  ASSERT_EQ(Regras(78), 17);
  ASSERT_TRUE(dialogos.Texts().empty());
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  falhas.Regra([](const fakes::Request& r) {
    return r.method == "GET" && r.path.find("FROM CONFIG_GERA_COD_PRODUTO") != std::string::npos
               ? testsupport::TFalhaCentral::Recusa
               : testsupport::TFalhaCentral::Nenhuma;
  });
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    EXPECT_EQ(j.tableConfigCodProduto.RecordCount(), 0);
    EXPECT_TRUE(j.btnSalvar->isEnabled()) << "the configuration itself was read";
  }));
  EXPECT_GE(falhas.Falhas(), 1);
  ASSERT_EQ(dialogos.Texts().size(), 1u);
  EXPECT_TRUE(testsupport::EhFalhaDeLeitura(dialogos.Texts()[0], testsupport::TFalhaEsperada::Recusada, "HTTP 500"));
  EXPECT_EQ(Regras(78), 17);
}

TEST_F(ConfigSistemaJanela, GravaTodosOsCamposEReabreComEles) {
  Executa("DELETE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 71;"
          "INSERT INTO CONFIGURACAO (CONFIG_FK_EMP, CONFIG_USAR_CAPICOM, CONFIG_AMBIENTE_WEBSERVICE, CONFIG_ULT_NSU, "
          "CONFIG_UTL_NSU_CTE, CONFIG_ULT_NSU_SERV_NACIONAL, CONFIG_PROXY_PORTA, CONFIG_INTERVALO_CONSUL, "
          "CONFIG_DATA_INICIO_CONSULTA, CONFIG_LOCAL_NFSAIDA, CONFIG_HORA_CONSULTA, CONFIG_DATA_CONSULTA) VALUES "
          "(71, 'S', 'H', 5, 6, 7, 3128, 30, '2024-01-02 00:00:00', 'C:\\SAIDA', '10:11:12', '2025-01-01 10:00:00');");
  auto dados = Contexto(3, 71);
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    EXPECT_EQ(j.Controle().iState, TConfigSistemaControle::TState::tsEdit);
    EXPECT_EQ(S(j.edtNSUNFe->text()), "5");
    EXPECT_EQ(S(j.edtUltNSUServNacional->text()), "7");
    EXPECT_EQ(j.edtDataInicio->Data(), QDate(2024, 1, 2));
    j.cbkAmbienteWebService->setChecked(true);
    j.cbkUsaCertificadoCadEmpresa->setChecked(true);
    j.cbkTrabalharComCentroCusto->setChecked(true);
    EXPECT_FALSE(j.LayoutCentroCusto->isHidden());
    j.rbCentroCustoValor->setChecked(true);
    j.cbkRelacionarProdutoFornecedor->setChecked(true);
    j.cbkNaoExibeMaisTelaReelacaoItens->setChecked(true);
    j.cbkRelacionarProdFornecedor->setChecked(true);
    j.edtNSUNFe->setText("123456789012345");
    j.edtUltimoNSUCte->clear();  // empty: 0
    j.edtUltNSUServNacional->setText("42");
    j.edtDataInicio->SetData(QDate(2025, 2, 3));
    j.edtDirXMLPorFornecedor->setText("  /dados/fornecedores ");
    Salva(j);
    EXPECT_FALSE(j.isVisible());  // closed after the messages
  }));
  EXPECT_EQ(dialogos.Texts(), (std::vector<std::string>{"Dados gravado com sucesso!",
                                                         "Para que as alterações tenha efeito, ative a empresa novamente!"}));
  EXPECT_EQ(Config(71, "CONFIG_AMBIENTE_WEBSERVICE"), "P");
  EXPECT_EQ(Config(71, "CONFIG_USAR_CAPICOM"), "N");
  EXPECT_EQ(Config(71, "CONFIG_USA_CERTIF_BD"), "S");
  EXPECT_EQ(Config(71, "CONFIG_USAR_CENTRO_CUSTO"), "S");
  EXPECT_EQ(Config(71, "CONFIG_TIPO_CENTRO_CUSTO"), "V");
  EXPECT_EQ(Config(71, "CONFIG_RELACAO_PROD_DESC"), "S");
  EXPECT_EQ(Config(71, "CONFIG_NAO_EXIBIR_ESTOQUE"), "S");
  EXPECT_EQ(Config(71, "CONFIG_REL_PROD_COD_FORNECEDOR"), "S");
  // A setting the user did not change keeps what the server holds (none here).
  EXPECT_EQ(Config(71, "CONFIG_GERA_COD_AUT"), "");
  EXPECT_EQ(Config(71, "CAST(CONFIG_ULT_NSU AS INTEGER)"), "123456789012345");
  EXPECT_EQ(std::stod(Config(71, "CONFIG_UTL_NSU_CTE")), 0.0);
  EXPECT_EQ(std::stod(Config(71, "CONFIG_ULT_NSU_SERV_NACIONAL")), 42.0);
  EXPECT_EQ(Config(71, "CONFIG_DATA_INICIO_CONSULTA").substr(0, 10), "2025-02-03");
  EXPECT_EQ(Config(71, "CONFIG_PATH_GRAVAR_XML_ENT"), "  /dados/fornecedores ");
  EXPECT_EQ(Config(71, "CONFIG_PROXY_PORTA"), "0");
  EXPECT_EQ(Config(71, "CONFIG_INTERVALO_CONSUL"), "0");
  EXPECT_EQ(Config(71, "CONFIG_FK_USUARIO"), "3");
  // Columns that are not the window's stay as they were.
  EXPECT_EQ(Config(71, "CONFIG_LOCAL_NFSAIDA"), "C:\\SAIDA");
  EXPECT_EQ(Config(71, "CONFIG_HORA_CONSULTA"), "10:11:12");
  EXPECT_EQ(Config(71, "CONFIG_DATA_CONSULTA"), "2025-01-01 10:00:00");
  // The login context follows at once.
  EXPECT_EQ(dados.EmpresaAtivaAmbiente, "P");
  EXPECT_FALSE(dados.EmpresaAtivaUsaCapicom);
  EXPECT_TRUE(dados.EmpresaAtivaUsaCC);
  EXPECT_EQ(dados.EmpresaAtivaTipoCC, "V");

  // Reopened: what was saved. An empty date leaves the stored one; a folder
  // of blanks is stored empty; cost centres without a kind are by percentage.
  dialogos.Clear();
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    EXPECT_TRUE(j.cbkAmbienteWebService->isChecked());
    EXPECT_TRUE(j.cbkTrabalharComCentroCusto->isChecked());
    EXPECT_TRUE(j.rbCentroCustoValor->isChecked());
    EXPECT_EQ(S(j.edtNSUNFe->text()), "123456789012345");
    EXPECT_EQ(S(j.edtUltimoNSUCte->text()), "0");
    EXPECT_EQ(j.edtDataInicio->Data(), QDate(2025, 2, 3));
    EXPECT_EQ(S(j.edtDirXMLPorFornecedor->text()), "  /dados/fornecedores ");
    j.edtDataInicio->Limpa();
    j.edtDirXMLPorFornecedor->setText("   ");
    j.rbCentroCustoValor->group()->setExclusive(false);
    j.rbCentroCustoValor->setChecked(false);
    Salva(j);
  }));
  EXPECT_EQ(Config(71, "CONFIG_DATA_INICIO_CONSULTA").substr(0, 10), "2025-02-03");
  EXPECT_EQ(Config(71, "CONFIG_PATH_GRAVAR_XML_ENT"), "");
  EXPECT_EQ(Config(71, "CONFIG_TIPO_CENTRO_CUSTO"), "P");
}

// Another workstation saves the company's settings (and a download stores
// its NSU) while this window is open: the save writes only what the user
// changed here, and a setting changed on both sides is written only with the
// user's word ("Sim" the user's value, "Não" the server's, "Cancelar" nothing,
// the window keeping what was typed).
struct CasoConflito {
  const char* nome;
  const char* nsuDigitado;     // the NF-e NSU the user types ("" leaves it)
  ui::TModalResult resposta;   // the answer to the question, when one is put
  bool pergunta;               // the question is put
  const char* nsuFinal;        // the NF-e NSU stored at the end
  bool ambienteGravado;        // the user's other change (the environment) is stored
};

class ConflitoNaJanela : public ConfigSistemaJanela, public ::testing::WithParamInterface<CasoConflito> {};

TEST_P(ConflitoNaJanela, OnlyWhatTheUserChangedIsWrittenAndAConflictIsAsked) {
  const CasoConflito& c = GetParam();
  Executa("DELETE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 72;"
          "INSERT INTO CONFIGURACAO (CONFIG_FK_EMP, CONFIG_USAR_CAPICOM, CONFIG_AMBIENTE_WEBSERVICE, CONFIG_ULT_NSU, "
          "CONFIG_UTL_NSU_CTE, CONFIG_ULT_NSU_SERV_NACIONAL, CONFIG_USA_CERTIF_BD, CONFIG_PATH_GRAVAR_XML_ENT) VALUES "
          "(72, 'N', 'H', 5, 6, 7, 'N', '/dados/xml');");
  if (c.pergunta) dialogos.Answer(c.resposta);
  auto dados = Contexto(3, 72);
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    // Meanwhile: a download stores NSU 57, another workstation changes the
    // folder and the certificate choice.
    Executa("UPDATE CONFIGURACAO SET CONFIG_ULT_NSU = 57, CONFIG_UTL_NSU_CTE = 9, CONFIG_PATH_GRAVAR_XML_ENT = "
            "'/outra/pasta', CONFIG_USA_CERTIF_BD = 'S' WHERE CONFIG_FK_EMP = 72;");
    j.cbkAmbienteWebService->setChecked(true);
    if (*c.nsuDigitado) j.edtNSUNFe->setText(c.nsuDigitado);
    Salva(j);
    const bool cancelou = c.pergunta && c.resposta == ui::TModalResult::mrCancel;
    EXPECT_EQ(j.isVisible(), cancelou);
    if (cancelou) {
      // Nothing typed is lost.
      EXPECT_TRUE(j.cbkAmbienteWebService->isChecked());
      EXPECT_EQ(S(j.edtNSUNFe->text()), c.nsuDigitado);
      j.close();
    }
  }));
  const auto d = dialogos.Shown();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front().Type == ui::TMsgDlgType::mtConfirmation, c.pergunta);
  if (c.pergunta) {
    EXPECT_EQ(d.front().Buttons,
              (ui::TMsgDlgButtons{ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo, ui::TMsgDlgBtn::mbCancel}));
    EXPECT_NE(d.front().Text.find("- Ultimo NSU NF-e: no servidor agora \"57\" (era \"5\" ao abrir); o seu valor: \"" +
                                  std::string(c.nsuDigitado) + "\""),
              std::string::npos)
        << d.front().Text;
    EXPECT_EQ(d.front().Text.find("Diretório"), std::string::npos) << "a field only the other changed is no conflict";
  }
  EXPECT_EQ(Config(72, "CAST(CONFIG_ULT_NSU AS INTEGER)"), c.nsuFinal);
  EXPECT_EQ(Config(72, "CONFIG_AMBIENTE_WEBSERVICE"), c.ambienteGravado ? "P" : "H");
  // What only the other side changed stays.
  EXPECT_EQ(Config(72, "CAST(CONFIG_UTL_NSU_CTE AS INTEGER)"), "9");
  EXPECT_EQ(Config(72, "CONFIG_PATH_GRAVAR_XML_ENT"), "/outra/pasta");
  EXPECT_EQ(Config(72, "CONFIG_USA_CERTIF_BD"), "S");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ConflitoNaJanela,
    ::testing::Values(CasoConflito{"OutrosCampos", "", ui::TModalResult::mrNone, false, "57", true},
                      CasoConflito{"MesmoValor", "57", ui::TModalResult::mrNone, false, "57", true},
                      CasoConflito{"MesmoCampoSim", "100", ui::TModalResult::mrYes, true, "100", true},
                      CasoConflito{"MesmoCampoNao", "100", ui::TModalResult::mrNo, true, "57", true},
                      CasoConflito{"MesmoCampoCancelar", "100", ui::TModalResult::mrCancel, true, "57", false}),
    [](const ::testing::TestParamInfo<CasoConflito>& i) { return i.param.nome; });

TEST_F(ConfigSistemaJanela, GravacaoRecusadaNaoEhSucessoEMantemOsValores) {
  auto dados = Contexto(3, 1);
  const std::string ambiente = Config(1, "CONFIG_AMBIENTE_WEBSERVICE");
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "CONFIGURACAO");
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    j.cbkAmbienteWebService->setChecked(true);
    j.edtNSUNFe->setText("99");
    Salva(j);
    EXPECT_TRUE(j.isVisible());
    EXPECT_TRUE(j.cbkAmbienteWebService->isChecked());  // nothing typed is lost
    EXPECT_EQ(S(j.edtNSUNFe->text()), "99");
    // A text that is no number fails before anything is sent.
    j.edtNSUNFe->setText("12a");
    Salva(j);
  }));
  const auto d = dialogos.Shown();
  ASSERT_EQ(d.size(), 2u);
  for (const auto& m : d) {
    EXPECT_EQ(m.Type, ui::TMsgDlgType::mtError);
    EXPECT_EQ(m.Text, "Não foi possivel gravar os dados!");
  }
  EXPECT_EQ(Config(1, "CONFIG_AMBIENTE_WEBSERVICE"), ambiente);
  EXPECT_EQ(dados.EmpresaAtivaAmbiente, "");  // the context is not refreshed
}

TEST_F(ConfigSistemaJanela, UsuarioQueNaoEhClienteNaoMexeNasOpcoesDoCliente) {
  Executa("UPDATE CONFIGURACAO SET CONFIG_USAR_CENTRO_CUSTO = 'S', CONFIG_TIPO_CENTRO_CUSTO = 'V', "
          "CONFIG_RELACAO_PROD_DESC = 'S', CONFIG_NAO_EXIBIR_ESTOQUE = 'S', CONFIG_REL_PROD_COD_FORNECEDOR = 'S' "
          "WHERE CONFIG_FK_EMP = 2;");
  auto dados = Contexto(2, 2);
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    for (QWidget* w : std::initializer_list<QWidget*>{j.cbkRelacionarProdutoFornecedor, j.cbkTrabalharComCentroCusto,
                                                      j.cbkNaoExibeMaisTelaReelacaoItens, j.cbkRelacionarProdFornecedor,
                                                      j.LayoutCentroCusto})
      EXPECT_TRUE(w->isHidden()) << S(w->objectName());
    EXPECT_FALSE(j.cbkTrabalharComCentroCusto->isChecked());
    j.cbkUsaCertificadoCadEmpresa->setChecked(false);
    Salva(j);
  }));
  EXPECT_EQ(dialogos.Texts().front(), "Dados gravado com sucesso!");
  EXPECT_EQ(Config(2, "CONFIG_USA_CERTIF_BD"), "N");
  EXPECT_EQ(Config(2, "CONFIG_USAR_CENTRO_CUSTO"), "S");
  EXPECT_EQ(Config(2, "CONFIG_TIPO_CENTRO_CUSTO"), "V");
  EXPECT_EQ(Config(2, "CONFIG_RELACAO_PROD_DESC"), "S");
  EXPECT_EQ(Config(2, "CONFIG_NAO_EXIBIR_ESTOQUE"), "S");
  EXPECT_EQ(Config(2, "CONFIG_REL_PROD_COD_FORNECEDOR"), "S");
  EXPECT_EQ(Config(2, "CONFIG_FK_USUARIO"), "2");
}

// Without the edit right the window only shows the configuration: every
// field locked (the settings, the folder edits and their buttons, the
// rules), no "Salvar", and a line that says why; with it, all is open.
TEST_F(ConfigSistemaJanela, EdicaoConformeOPerfilOuFuncionario) {
  struct Caso {
    const char* nome;
    int usuario;
    bool temPerfil, editar, podeEditar;
  } casos[] = {{"perfil que edita", 3, true, true, true},
               {"perfil so de acesso", 3, true, false, false},
               {"sem objeto de perfil", 2, false, false, false},
               {"funcionario sem perfil", 1, false, false, true}};
  Executa("UPDATE CONFIGURACAO SET CONFIG_GERA_COD_AUT = 'S' WHERE CONFIG_FK_EMP = 1;");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    perfil_ = c.temPerfil ? Perfil(c.editar) : nullptr;
    auto dados = Contexto(c.usuario, 1);
    ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
      EXPECT_EQ(j.recPersonalizacao->isEnabled(), c.podeEditar);
      EXPECT_EQ(j.btnSalvar->isVisible(), c.podeEditar);
      EXPECT_EQ(j.btnSalvar->isEnabled(), c.podeEditar);
      EXPECT_EQ(j.lblSomenteLeitura->isVisible(), !c.podeEditar);
      EXPECT_TRUE(j.btnCancelar->isEnabled());
      for (auto l : {TListaDiretorio::CopiaNFe, TListaDiretorio::CopiaCTe}) {
        EXPECT_EQ(j.Lista(l).Diretorio->isEnabled(), c.podeEditar);
        EXPECT_EQ(j.Lista(l).Adiciona->isEnabled(), c.podeEditar);
        EXPECT_EQ(j.Lista(l).Remove->isEnabled(), c.podeEditar);
      }
      EXPECT_EQ(j.Lista(TListaDiretorio::CopiaNFe).Procura->isEnabled(), c.podeEditar);
      EXPECT_EQ(j.GridRegaCodProduto->editTriggers() != QAbstractItemView::NoEditTriggers, c.podeEditar);
      ASSERT_GT(j.GridRegaCodProduto->rowCount(), 0);
      EXPECT_EQ((j.GridRegaCodProduto->item(0, 1)->flags() & Qt::ItemIsUserCheckable) != 0, c.podeEditar);
      EXPECT_EQ((j.GridRegaCodProduto->item(0, 2)->flags() & Qt::ItemIsEditable) != 0, c.podeEditar);
    }));
    dialogos.Clear();
  }
  Executa("UPDATE CONFIGURACAO SET CONFIG_GERA_COD_AUT = 'N' WHERE CONFIG_FK_EMP = 1;");
}

// A profile that only consults ("CONSULTA"): the window shows the company's
// configuration and writes nothing, whatever is tried: no save, no folder,
// no rule, and never "Dados gravado com sucesso!".
TEST_F(ConfigSistemaJanela, PerfilQueSoConsultaNaoGravaNada) {
  Executa("UPDATE CONFIGURACAO SET CONFIG_USAR_CAPICOM = 'S', CONFIG_GERA_COD_AUT = 'S', CONFIG_ULT_NSU = 4321, "
          "CONFIG_FK_USUARIO = 1 WHERE CONFIG_FK_EMP = 1; DELETE FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1;");
  const std::string regraAntes = Banco("SELECT CDA_TXT_INICIAL FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_FK_EMPRESA = 1 "
                                       "AND CDA_FK_TIPO_ITEM = 13");
  perfil_ = Perfil(false);
  auto dados = Contexto(3, 1);
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    EXPECT_EQ(S(j.edtNSUNFe->text()), "4321") << "the configuration is shown";
    EXPECT_FALSE(j.btnSalvar->isVisible());
    EXPECT_EQ(S(j.lblSomenteLeitura->text()),
              "Seu perfil permite apenas consultar a configuração: nada pode ser alterado nesta janela.");
    // Whatever reaches the window's steps writes nothing: a folder left in
    // the copy edit, a save, a rule edited.
    j.Lista(TListaDiretorio::CopiaNFe).Diretorio->setText("/copias/nfe");
    j.edtNSUNFe->setText("9");
    j.Salva({});
    EXPECT_FALSE(j.Trabalhando());
    int r = -1;
    for (int i = 0; i < j.GridRegaCodProduto->rowCount(); ++i)
      if (S(j.GridRegaCodProduto->item(i, 0)->text()) == "EMBALAGEM") r = i;
    ASSERT_GE(r, 0);
    j.GridRegaCodProdutoEditingDone(2, r);
    EXPECT_FALSE(j.Trabalhando());
    j.btnCancelar->click();
  }));
  EXPECT_TRUE(dialogos.Texts().empty()) << dialogos.Texts().front();
  EXPECT_EQ(std::stod(Config(1, "CONFIG_ULT_NSU")), 4321.0);
  EXPECT_EQ(Config(1, "CONFIG_USAR_CAPICOM"), "S");
  EXPECT_EQ(Config(1, "CONFIG_FK_USUARIO"), "1");
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1"), "0");
  EXPECT_EQ(Banco("SELECT CDA_TXT_INICIAL FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_FK_EMPRESA = 1 AND "
                  "CDA_FK_TIPO_ITEM = 13"),
            regraAntes);
  Executa("UPDATE CONFIGURACAO SET CONFIG_GERA_COD_AUT = 'N', CONFIG_USAR_CAPICOM = 'N' WHERE CONFIG_FK_EMP = 1;");
}

// "Salvar" with nothing changed writes nothing and says so (never "Dados
// gravado com sucesso!"): every column keeps its stored value, those a save
// sets too (CAPICOM, proxy port and interval, the saving user). Both for a
// client of the firm and for a user who does not see the client options.
// The form is cleared and the window closes, as after a save.
TEST_F(ConfigSistemaJanela, SalvarSemAlteracaoNaoGravaNemDizQueGravou) {
  const char* colunas[] = {
      "CONFIG_AMBIENTE_WEBSERVICE", "CAST(CONFIG_ULT_NSU AS INTEGER)", "CAST(CONFIG_UTL_NSU_CTE AS INTEGER)",
      "CAST(CONFIG_ULT_NSU_SERV_NACIONAL AS INTEGER)", "CONFIG_LOCAL_NFSAIDA", "CONFIG_LOCAL_CTESAIDA",
      "CONFIG_LOCAL_NFSERVICOS", "CONFIG_USAR_CENTRO_CUSTO", "CONFIG_TIPO_CENTRO_CUSTO", "CONFIG_RELACAO_PROD_DESC",
      "CONFIG_USA_CERTIF_BD", "CONFIG_DATA_INICIO_CONSULTA", "CONFIG_NAO_EXIBIR_ESTOQUE", "CONFIG_PATH_GRAVAR_XML_ENT",
      "CONFIG_REL_PROD_COD_FORNECEDOR", "CONFIG_GERA_COD_AUT", "CONFIG_HORA_CONSULTA", "CONFIG_DATA_CONSULTA",
      "CONFIG_USAR_CAPICOM", "CONFIG_PROXY_PORTA", "CONFIG_INTERVALO_CONSUL", "CONFIG_FK_USUARIO"};
  const struct {
    const char* nome;
    int usuario;
  } casos[] = {{"cliente da Pelm", 3}, {"usuario que nao eh cliente", 2}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Executa("DELETE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 72; DELETE FROM CONFIGURACAO_DIR_NFE WHERE "
            "CFDIRNFE_FK_EMP = 72;"
            "INSERT INTO CONFIGURACAO (CONFIG_FK_EMP, CONFIG_USAR_CAPICOM, CONFIG_AMBIENTE_WEBSERVICE, CONFIG_ULT_NSU, "
            "CONFIG_UTL_NSU_CTE, CONFIG_ULT_NSU_SERV_NACIONAL, CONFIG_LOCAL_NFSAIDA, CONFIG_LOCAL_CTESAIDA, "
            "CONFIG_LOCAL_NFSERVICOS, CONFIG_USAR_CENTRO_CUSTO, CONFIG_TIPO_CENTRO_CUSTO, CONFIG_FK_USUARIO, "
            "CONFIG_RELACAO_PROD_DESC, CONFIG_USA_CERTIF_BD, CONFIG_PROXY_PORTA, CONFIG_INTERVALO_CONSUL, "
            "CONFIG_DATA_INICIO_CONSULTA, CONFIG_NAO_EXIBIR_ESTOQUE, CONFIG_PATH_GRAVAR_XML_ENT, "
            "CONFIG_REL_PROD_COD_FORNECEDOR, CONFIG_GERA_COD_AUT, CONFIG_HORA_CONSULTA, CONFIG_DATA_CONSULTA) VALUES "
            "(72, 'S', 'P', 123456789012, 654321, 77, 'C:\\NF', 'C:\\CTE', 'C:\\SERV', 'S', 'V', 1, 'S', 'S', "
            "3128, 30, '2023-05-06 00:00:00', 'S', '/dados/xml', 'S', 'N', '08:09:10', '2025-01-01 10:00:00');");
    std::map<std::string, std::string> antes;
    for (const char* col : colunas) antes[col] = Config(72, col);
    auto dados = Contexto(c.usuario, 72);
    ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
      ASSERT_TRUE(j.recPersonalizacao->isEnabled());
      Salva(j);
      EXPECT_FALSE(j.isVisible());
      EXPECT_TRUE(j.edtNSUNFe->text().isEmpty()) << "the form is cleared";
    }));
    EXPECT_EQ(dialogos.Texts(),
              std::vector<std::string>{"Nenhuma alteração a gravar: a configuração continua como estava."});
    dialogos.Clear();
    for (const char* col : colunas) EXPECT_EQ(Config(72, col), antes[col]) << col;
  }
}

// What the user typed is saved: a copy folder typed and never added to its
// list goes into it with "Salvar" (one already listed is not added twice);
// one the server refuses is told, and the window keeps it.
TEST_F(ConfigSistemaJanela, PastaDigitadaEntraNaListaAoSalvar) {
  Executa("DELETE FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1; DELETE FROM CONFIGURACAO_DIR_CTE WHERE "
          "CFDIRCTE_FK_EMP = 1;");
  auto dados = Contexto(3, 1);
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    j.Lista(TListaDiretorio::CopiaNFe).Diretorio->setText("  /copias/nfe ");
    j.Lista(TListaDiretorio::CopiaCTe).Diretorio->setText("/copias/cte");
    Salva(j);
    EXPECT_FALSE(j.isVisible());
  }));
  EXPECT_EQ(dialogos.Texts(), (std::vector<std::string>{"Dados gravado com sucesso!",
                                                         "Para que as alterações tenha efeito, ative a empresa novamente!"}));
  dialogos.Clear();
  EXPECT_EQ(Banco("SELECT CFDIRNFE_DIR FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1"), "/copias/nfe");
  EXPECT_EQ(Banco("SELECT CFDIRNFE_FK_USUARIO FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1"), "3");
  EXPECT_EQ(Banco("SELECT CFDIRCTE_DIR FROM CONFIGURACAO_DIR_CTE WHERE CFDIRCTE_FK_EMP = 1"), "/copias/cte");

  // Typed again, already listed: nothing to add and nothing else changed.
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    EXPECT_EQ(j.Lista(TListaDiretorio::CopiaNFe).Tabela.RecordCount(), 1);
    j.Lista(TListaDiretorio::CopiaNFe).Diretorio->setText("/copias/nfe");
    Salva(j);
  }));
  EXPECT_EQ(dialogos.Texts(),
            std::vector<std::string>{"Nenhuma alteração a gravar: a configuração continua como estava."});
  dialogos.Clear();
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1"), "1");

  // Refused by the server: said, nothing else written, the window keeps it.
  const std::string nsu = Config(1, "CAST(CONFIG_ULT_NSU AS INTEGER)");
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    {
      testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "CONFIGURACAO_DIR_NFE");
      j.Lista(TListaDiretorio::CopiaNFe).Diretorio->setText("/recusada");
      j.edtNSUNFe->setText("31");
      Salva(j);
    }
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(S(j.Lista(TListaDiretorio::CopiaNFe).Diretorio->text()), "/recusada");
    EXPECT_EQ(S(j.edtNSUNFe->text()), "31");
    j.btnCancelar->click();
  }));
  ASSERT_EQ(dialogos.Texts().size(), 1u);
  EXPECT_EQ(dialogos.Texts()[0].rfind("Não foi possivel gravar os dados!\rO diretório \"/recusada\" da lista \"Cópia "
                                      "XML NF-e\" não foi gravado: ",
                                      0),
            0u)
      << dialogos.Texts()[0];
  EXPECT_EQ(Config(1, "CAST(CONFIG_ULT_NSU AS INTEGER)"), nsu);
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1"), "1");
}

TEST_F(ConfigSistemaJanela, ListasDeDiretoriosAcrescentarERemover) {
  Executa("DELETE FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1; DELETE FROM CONFIGURACAO_DIR_CTE WHERE "
          "CFDIRCTE_FK_EMP = 1;");
  auto dados = Contexto(3, 1);
  const auto gancho = ui::SetGanchoPasta([](const std::string& titulo) -> std::optional<std::string> {
    EXPECT_EQ(titulo, "Selecione um diretório");
    return std::string("/escolhida/pela/caixa");
  });
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    // Two visible lists, three on hidden tabs, the rules tab hidden with the box unticked.
    EXPECT_EQ(j.tcConfiguracao->count(), 6);
    int visiveis = 0;
    for (int i = 0; i < j.tcConfiguracao->count(); ++i) visiveis += j.tcConfiguracao->isTabVisible(i);
    EXPECT_EQ(visiveis, 2);
    auto& nfe = j.Lista(TListaDiretorio::CopiaNFe);
    auto& cte = j.Lista(TListaDiretorio::CopiaCTe);
    EXPECT_EQ(nfe.Tabela.RecordCount(), 0);
    // The browse button fills the edit; the CT-e list's folder is typed.
    nfe.Procura->click();
    EXPECT_EQ(S(nfe.Diretorio->text()), "/escolhida/pela/caixa");
    EXPECT_FALSE(cte.Procura->isEnabled());

    const auto adiciona = [&](TJanela::TListaTela& l, const char* texto) {
      l.Diretorio->setText(QString::fromUtf8(texto));
      l.Adiciona->click();
      EsperaAte([&] { return !j.Trabalhando(); });
    };
    adiciona(nfe, "  /copias/nfe  ");
    ASSERT_EQ(nfe.Tabela.RecordCount(), 1);
    EXPECT_EQ(nfe.Tabela.FieldByName("CFDIRNFE_DIR").AsString(), "/copias/nfe");
    EXPECT_EQ(nfe.Tabela.FieldByName("CFDIRNFE_FK_USUARIO").AsString(), "3");
    EXPECT_TRUE(nfe.Diretorio->text().isEmpty());
    EXPECT_FALSE(nfe.Grade->isHidden());
    adiciona(nfe, "/copias/nfe");
    adiciona(nfe, "/COPIAS/NFE");  // another letter case is another folder
    adiciona(nfe, "   ");
    EXPECT_EQ(nfe.Tabela.RecordCount(), 2);
    adiciona(cte, "/copias/cte");
    adiciona(cte, "/copias/cte");
    EXPECT_EQ(cte.Tabela.RecordCount(), 1);

    // Removal: "No" keeps it, "Yes" removes the selected folder.
    dialogos.Answer(ui::TModalResult::mrNo);
    nfe.Remove->click();
    EXPECT_EQ(nfe.Tabela.RecordCount(), 2);
    nfe.Tabela.First();
    const std::string primeira = nfe.Tabela.FieldByName("CFDIRNFE_DIR").AsString();
    nfe.Remove->click();
    EsperaAte([&] { return !j.Trabalhando(); });
    ASSERT_EQ(nfe.Tabela.RecordCount(), 1);
    EXPECT_NE(nfe.Tabela.FieldByName("CFDIRNFE_DIR").AsString(), primeira);
    cte.Remove->click();
    EsperaAte([&] { return !j.Trabalhando(); });
    EXPECT_EQ(cte.Tabela.RecordCount(), 0);
    cte.Remove->click();  // nothing left
  }));
  ui::SetGanchoPasta(gancho);
  const auto t = dialogos.Texts();
  const std::vector<std::string> esperadas = {
      "Erro. Local informado já está na lista de copia xml NF-e.",
      "Erro. Informe o local do diretório antes de gravar!",
      "Erro. Local informado já está na lista de copia xml CT-e.",
      "Deseja realmente remover o diretório selecionado?",
      "Deseja realmente remover o diretório selecionado?",
      "Deseja realmente remover o diretório selecionado?",
      "Deseja realmente remover o diretório selecionado?",
      "Erro. Não há dados para serem excluídos."};
  EXPECT_EQ(t, esperadas);
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1"), "1");
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM CONFIGURACAO_DIR_CTE WHERE CFDIRCTE_FK_EMP = 1"), "0");
}

TEST_F(ConfigSistemaJanela, ListaComServidorQueRecusaOuSemCodigoNovo) {
  Executa("DELETE FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1;");
  auto dados = Contexto(3, 1);
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    auto& nfe = j.Lista(TListaDiretorio::CopiaNFe);
    {
      testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "CONFIGURACAO_DIR_NFE");
      nfe.Diretorio->setText("/recusada");
      nfe.Adiciona->click();
      EsperaAte([&] { return !j.Trabalhando(); });
    }
    EXPECT_EQ(nfe.Tabela.RecordCount(), 0);
    EXPECT_EQ(S(nfe.Diretorio->text()), "/recusada");  // kept to try again
    EXPECT_FALSE(nfe.Grade->isHidden());
    // The sequence is gone: no row with a made-up id.
    Executa("DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_CONFIG_DIR_NFE';");
    nfe.Adiciona->click();
    EsperaAte([&] { return !j.Trabalhando(); });
    Executa("INSERT OR IGNORE INTO SEQUENCIA_ID (SEQ_NOME, SEQ_PROXIMO) VALUES ('GERA_ID_CONFIG_DIR_NFE', 1000);");
  }));
  const auto t = dialogos.Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].rfind("Erro. Não foi possível gravar o diretório no servidor.\r", 0), 0u) << t[0];
  EXPECT_EQ(t[1], "Erro. Não foi possível obter um novo código do servidor. Nada foi gravado.");
  EXPECT_EQ(Banco("SELECT COUNT(*) FROM CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1"), "0");
}

TEST_F(ConfigSistemaJanela, RegrasDoCodigoDoProduto) {
  Executa("UPDATE CONFIGURACAO SET CONFIG_GERA_COD_AUT = 'S' WHERE CONFIG_FK_EMP = 1;");
  auto dados = Contexto(3, 1);
  const auto linha = [](TJanela& j, const std::string& tipo) {
    for (int r = 0; r < j.GridRegaCodProduto->rowCount(); ++r)
      if (S(j.GridRegaCodProduto->item(r, 0)->text()) == tipo) return r;
    return -1;
  };
  ASSERT_TRUE(Abre(dados, [&](TJanela& j) {
    const int aba = j.tcConfiguracao->indexOf(j.tbRegrasCodigoProduto);
    EXPECT_TRUE(j.tcConfiguracao->isTabVisible(aba));
    EXPECT_EQ(j.GridRegaCodProduto->rowCount(), 17);
    // Ordered by the item type's description.
    EXPECT_EQ(S(j.GridRegaCodProduto->item(0, 0)->text()), "ATIVO IMOBILIZADO");
    int r = linha(j, "EMBALAGEM");
    ASSERT_GE(r, 0);
    j.GridRegaCodProduto->item(r, 1)->setCheckState(Qt::Checked);
    EsperaAte([&] { return !j.Trabalhando(); });
    r = linha(j, "EMBALAGEM");
    j.GridRegaCodProduto->item(r, 2)->setText("EMBX");  // four typed: three kept
    EsperaAte([&] { return !j.Trabalhando(); });
    r = linha(j, "EMBALAGEM");
    EXPECT_EQ(j.GridRegaCodProduto->item(r, 1)->checkState(), Qt::Checked);
    EXPECT_EQ(S(j.GridRegaCodProduto->item(r, 2)->text()), "EMB");
    EXPECT_EQ(S(j.GridRegaCodProduto->item(r, 3)->text()), "1");
    EXPECT_FALSE(j.GridRegaCodProduto->item(r, 3)->flags() & Qt::ItemIsEditable);
    // A refused edit is reported and the grid shows what the server holds.
    {
      testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "CONFIG_GERA_COD_PRODUTO");
      j.GridRegaCodProduto->item(r, 2)->setText("XYZ");
      EsperaAte([&] { return !j.Trabalhando(); });
    }
    EXPECT_EQ(S(j.GridRegaCodProduto->item(linha(j, "EMBALAGEM"), 2)->text()), "EMB");
    // Unticking the box hides the tab and keeps the rules.
    j.cbkGeraCodProdAuto->setChecked(false);
    EXPECT_FALSE(j.tcConfiguracao->isTabVisible(aba));
  }));
  ASSERT_EQ(dialogos.Texts().size(), 1u);
  EXPECT_EQ(dialogos.Texts()[0].rfind("Não foi possível gravar a regra do código do produto.", 0), 0u);
  EXPECT_EQ(Banco("SELECT CDA_TXT_INICIAL || '/' || CDA_GERA_CODIGO FROM CONFIG_GERA_COD_PRODUTO "
                  "WHERE CDA_FK_EMPRESA = 1 AND CDA_FK_TIPO_ITEM = 13"),
            "EMB/1");
  EXPECT_EQ(Regras(1), 17);
}

}  // namespace
