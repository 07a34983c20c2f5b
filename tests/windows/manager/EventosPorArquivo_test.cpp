// "Atualizar Evento por Arquivo Gerado" and the events consult with the
// sibling program, against the real central stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ManifestoFixture.h"
#include "platform/IniFile.h"
#include "support/CentralComFalhas.h"
#include "windows/manager/EventosPorArquivo.h"
#include "windows/manager/ProgramaIrmao.h"

namespace gerenciartest {
namespace {

class EventosPorArquivoTest : public ManifestoTest {};

// The signed files of the three events are made by real sends (the service
// accepts them and the component saves them); the central rows are then
// lost or changed, and the refresh brings them back in line.
TEST_F(EventosPorArquivoTest, BringsTheThreeKindsOfEventFilesIntoTheCentralTable) {
  const int nota = ids::kNFeRetorno;
  CarregaLista({nota});
  const std::string justificativa = "Mercadoria devolvida na portaria por avaria.";
  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);
  ASSERT_EQ(Envia(TOperacao::opDesconhecimento, "Mercadoria nunca encomendada."), kConfiguracaoPronta);
  ASSERT_EQ(Envia(TOperacao::opOperacaoNaoRealizada, justificativa), kConfiguracaoPronta);
  for (const char* codigo : {"210200", "210220", "210240"})
    ASSERT_TRUE(fs::exists(PastaEvento() / (codigo + Chave(nota) + "01-procEventoNFe.xml"))) << codigo;
  // The confirmation's row is lost, the other two were changed by hand.
  testsupport::ExecutaNoBanco(
      Servidor().dataDir(),
      ("DELETE FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " + std::to_string(nota) +
       " AND NFE_EVENTOS_FK_TP_EVENTO = 184;"
       "UPDATE NFE_EVENTOS SET NFE_EVENTOS_DATA_HORA = '2020-01-01 00:00:00', NFE_EVENTOS_INTEGRADO = 'S', "
       "NFE_EVENTOS_JUSTIFICATIVA = 'texto antigo' WHERE NFE_EVENTOS_FK_NFE = " +
       std::to_string(nota) + ";")
          .c_str());

  TEventosPorArquivo refresh(*configurador, componentes, [this] { return agora; });
  for (int vez = 0; vez < 2; ++vez) {
    const auto r = refresh.Executa(nota, Chave(nota));
    ASSERT_TRUE(r.Ok) << r.Erro;
    EXPECT_EQ(r.Atualizados, (std::vector<std::string>{"210200", "210220", "210240"}));
    for (int tipo : {kTipoConfirmacao, kTipoDesconhecimento, kTipoNaoRealizada}) {
      SCOPED_TRACE(tipo);
      EXPECT_EQ(EventosDaNota(nota, tipo), 1) << "found and updated, never added twice";
      // The fake registers every event on 6 May 2024.
      EXPECT_EQ(CampoEvento(nota, tipo, "NFE_EVENTOS_DATA_HORA").substr(0, 10), "2024-05-06");
      EXPECT_EQ(CampoEvento(nota, tipo, "NFE_EVENTOS_INTEGRADO"), "N");
    }
  }
  // The justification comes from the file; an event without one leaves the row's text alone.
  EXPECT_EQ(CampoEvento(nota, kTipoNaoRealizada, "NFE_EVENTOS_JUSTIFICATIVA"), justificativa);
  EXPECT_EQ(CampoEvento(nota, kTipoDesconhecimento, "NFE_EVENTOS_JUSTIFICATIVA"), "texto antigo");
  EXPECT_EQ(CampoEvento(nota, kTipoConfirmacao, "NFE_EVENTOS_JUSTIFICATIVA"), "");
  // No user was recorded with these events, and the refresh adds none.
  for (int tipo : {kTipoConfirmacao, kTipoDesconhecimento, kTipoNaoRealizada})
    EXPECT_EQ(CampoEvento(nota, tipo, "NFE_FK_USUARIO"), "") << tipo;
}

TEST_F(EventosPorArquivoTest, OnlyTheFilesPresentAreReadAndAFailedReadStopsWithItsReason) {
  const int nota = ids::kNFeHoje;
  CarregaLista({nota});
  ASSERT_EQ(Envia(TOperacao::opDesconhecimento, "Mercadoria nunca encomendada."), kConfiguracaoPronta);
  testsupport::ExecutaNoBanco(Servidor().dataDir(), "DELETE FROM NFE_EVENTOS WHERE NFE_EVENTOS_ID > 9310;");
  // A file that holds no event is skipped.
  std::ofstream(PastaEvento() / ("210240" + Chave(nota) + "01-procEventoNFe.xml")) << "<nada/>";

  TEventosPorArquivo refresh(*configurador, componentes, [this] { return agora; });
  {
    testsupport::CentralComFalhas falhas(Servidor());
    falhas.WriteClientSettings(home.path());
    falhas.Regra([](const fakes::Request& r) {
      return r.path.find("NFE_EVENTOS_FK_TP_EVENTO") != std::string::npos ? testsupport::TFalhaCentral::Recusa
                                                                         : testsupport::TFalhaCentral::Nenhuma;
    });
    const auto r = refresh.Executa(nota, Chave(nota));
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Erro.find("210220"), std::string::npos) << r.Erro;
  }
  Servidor().WriteClientSettings(home.path());
  EXPECT_EQ(EventosDaNota(nota, kTipoDesconhecimento), 0) << "nothing written on an unknown state";
  const auto r = refresh.Executa(nota, Chave(nota));
  ASSERT_TRUE(r.Ok) << r.Erro;
  EXPECT_EQ(r.Atualizados, (std::vector<std::string>{"210220"}));
  EXPECT_EQ(EventosDaNota(nota, kTipoDesconhecimento), 1);
  EXPECT_EQ(EventosDaNota(nota, kTipoConfirmacao), 0);
  EXPECT_EQ(EventosDaNota(nota, kTipoNaoRealizada), 0);
}

class ProgramaIrmaoTest : public ManifestoTest {
 protected:
  // A script that records its arguments and its working folder.
  fs::path Script(const fs::path& pasta) {
    fs::create_directories(pasta);
    const fs::path script = pasta / "registra.sh";
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" > \"" << saida.string() << "\"\npwd -P >> \"" << saida.string()
                          << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  std::string Saida() {
    std::ifstream in(saida);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Configura(const std::string& comando) {
    platform::TMemIniFile ini(home.path() / kArquivoProgramaIrmao);
    ini.WriteString("VESTRA", "COMANDO", comando);
    ini.UpdateFile();
  }
  int Duplicidades(int nota) {
    return ContaLinhas("SELECT NFEDUP_ID FROM NFE_DUPLICIDADE_EVENTO WHERE NFEDUP_FK_NFE = " + std::to_string(nota));
  }

  testsupport::TempDir pasta;
  fs::path saida = pasta.path() / "argumentos.txt";
};

TEST_F(ProgramaIrmaoTest, RecordsTheFirstConsultAndStartsTheProgramWithTheNoteCompanyAndUser) {
  const int nota = ids::kNFeHoje;
  CarregaLista({nota});
  const fs::path script = Script(pasta.path() / "vestra");
  Configura(script.string());
  TProgramaIrmao irmao(dados, [this] { return agora; });

  for (int vez = 0; vez < 2; ++vez) {
    irmao.RegistraConsulta(nota, Chave(nota));
    EXPECT_EQ(Duplicidades(nota), 1) << "one row per note";
    fs::remove(saida);
    EXPECT_EQ(irmao.ExecutaConsultaEventos(Chave(nota), nota), 0);
    EXPECT_EQ(Saida(), Chave(nota) + " 2 " + std::to_string(nota) + " 3\n" + fs::canonical(script.parent_path()).string() + "\n");
  }
  EXPECT_EQ(Valor("SELECT * FROM NFE_DUPLICIDADE_EVENTO WHERE NFEDUP_FK_NFE = " + std::to_string(nota),
                  "NFEDUP_CHAVE"),
            Chave(nota));
  // The note the demo already recorded gets no second row.
  irmao.RegistraConsulta(ids::kNFeConfirmada, Chave(nota));
  EXPECT_EQ(Duplicidades(ids::kNFeConfirmada), 1);
}

TEST_F(ProgramaIrmaoTest, TheProgramIsFoundByTheSettingsOrBesideTheApplication) {
  TProgramaIrmao irmao(dados);
  // Nothing configured and no "Vestra" folder: not started.
  EXPECT_FALSE(ComandoProgramaIrmao());
  EXPECT_EQ(irmao.ExecutaConsultaEventos("35", 1), -1);
  // A command that does not exist: not started.
  Configura((pasta.path() / "nao-existe").string());
  EXPECT_EQ(irmao.ExecutaConsultaEventos("35", 1), -1);
  // Relative to the application folder.
  const fs::path relativo = Script(home.path() / "ferramentas");
  Configura("ferramentas/registra.sh");
  ASSERT_TRUE(ComandoProgramaIrmao());
  EXPECT_EQ(fs::path(ComandoProgramaIrmao()->Programa), relativo);
  // Without a command, the program in the "Vestra" folder.
  fs::remove(home.path() / kArquivoProgramaIrmao);
  const fs::path padrao = home.path() / "Vestra" / "Vestra";
  fs::create_directories(padrao.parent_path());
  fs::copy_file(relativo, padrao);
  ASSERT_TRUE(ComandoProgramaIrmao());
  EXPECT_EQ(fs::path(ComandoProgramaIrmao()->Programa), padrao);
  EXPECT_EQ(irmao.ExecutaConsultaEventos("35", 1), 0);
  EXPECT_EQ(Saida(), "35 2 1 3\n" + fs::canonical(padrao.parent_path()).string() + "\n");
}

TEST_F(ProgramaIrmaoTest, AFailedReadOfTheConsultRecordStopsTheAction) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  falhas.Regra([](const fakes::Request& r) {
    return r.path.find("NFE_DUPLICIDADE_EVENTO") != std::string::npos ? testsupport::TFalhaCentral::Recusa
                                                                      : testsupport::TFalhaCentral::Nenhuma;
  });
  TProgramaIrmao irmao(dados);
  try {
    irmao.RegistraConsulta(ids::kNFeHoje, "35");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro. ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace gerenciartest
