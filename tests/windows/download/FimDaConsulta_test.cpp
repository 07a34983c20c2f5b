// How a run ends, as the user is told: a run that did not consult the
// company (another workstation holds it) or whose NF-e consult could not do
// its work (the service did not answer, refused it, the company is locked)
// never closes with "PROCESSO CONCLUIDO..." nor reads as concluded; its
// closing lines and the window's status name the step and the cause, with
// the service's address; and the dashboard's "Última consulta" moves only
// for a consult the authority answered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "platform/Text.h"
#include "windows/download/ReservaConsulta.h"

namespace downloadtest {
namespace {
namespace download_FimDaConsulta_test {

// An address of the test's own: the scripted service names it when it fails.
const std::string kEndereco = "https://sefaz.teste.local/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";
const std::string kUltimaAntes = "02/01/2020 08:00:00";

// The distribution fails as the service at kEndereco would: `cStat` 0 when
// no reply came.
Resposta RecusaEm(int cStat, const std::string& motivo) {
  Resposta r = Recusa(cStat, motivo);
  r.endereco = kEndereco;
  return r;
}

class FimDaConsulta : public DownloadTest {
 protected:
  // The company's last consult, as the dashboard reads it.
  std::string UltimaConsulta() {
    return Valor("SELECT CONS_DTHR_CONSULTA_SEFAZ FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id(),
                 "CONS_DTHR_CONSULTA_SEFAZ");
  }
  static TOpcoesConsulta SoNFe() {
    TOpcoesConsulta o;
    o.ConsultarCTe = false;
    return o;
  }
};

struct Caso {
  const char* nome;
  std::function<void(NFeRoteirizada&)> prepara;
  TDesfecho desfecho;
  std::vector<TFalhaEtapa> falhas;   // when ComFalhas
  std::string motivo;                // a part of the reason, when NaoRealizada
  std::vector<std::string> noLog;    // lines (as the log holds them) of the run's end
  bool ultimaConsultaMuda;
};

TEST_F(FimDaConsulta, TheEndSaysWhatTheRunDidAndTheLastConsultMovesOnlyForAnAnswer) {
  std::unique_ptr<TReservaConsulta> outra;
  const Caso casos[] = {
      {"the service answered", [](NFeRoteirizada& n) { n.distribuicao = {Lote(137, "0", "0", {})}; },
       TDesfecho::Concluida, {}, "", {"\r\nPROCESSO CONCLUIDO...\r\n\r\n************* END-PROC ************"}, true},
      {"the service does not answer",
       [](NFeRoteirizada& n) {
         n.distribuicao = {RecusaEm(0, "o serviço não respondeu em 45 s (tempo de espera esgotado)")};
       },
       TDesfecho::ComFalhas,
       {{"consulta NF-e", "não foi possível comunicação com a SEFAZ em " + kEndereco +
                              ": o serviço não respondeu em 45 s (tempo de espera esgotado)"}},
       "",
       {"NÃO FOI POSSÍVEL COMUNICAÇÃO COM A SEFAZ. O SERVIÇO NÃO RESPONDEU EM 45 S (TEMPO DE ESPERA ESGOTADO). "
        "ENDEREÇO DO SERVIÇO: " + kEndereco,
        "\r\nPROCESSO ENCERRADO COM FALHAS: A CONSULTA NÃO FOI CONCLUÍDA.\r\nCONSULTA NF-E: NÃO FOI POSSÍVEL "
        "COMUNICAÇÃO COM A SEFAZ EM " + kEndereco + ": O SERVIÇO NÃO RESPONDEU EM 45 S (TEMPO DE ESPERA ESGOTADO)"},
       false},
      {"the service refuses the consult",
       [](NFeRoteirizada& n) { n.distribuicao = {RecusaEm(215, "Rejeição: Falha no schema XML")}; },
       TDesfecho::ComFalhas,
       {{"consulta NF-e", "a SEFAZ recusou a consulta em " + kEndereco + ": Rejeição: Falha no schema XML"}}, "",
       {"PROCESSO ENCERRADO COM FALHAS"}, false},
      {"excessive use", [](NFeRoteirizada& n) { n.distribuicao = {Recusa(656, "Consumo Indevido")}; },
       TDesfecho::ComFalhas, {}, "", {"CONSULTA NF-E: A SEFAZ RECUSOU A CONSULTA POR CONSUMO INDEVIDO"},
       true},  // the authority answered: it records the moment itself
      {"the company is locked",
       [this](NFeRoteirizada&) {
         Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_HORA_CONSULTA", platform::TFieldType::ftString,
                platform::FormatDateTime("hh:nn:ss", relogio.agora - 10.0 / platform::MinsPerDay));
         Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_DATA_CONSULTA", platform::TFieldType::ftDateTime,
                platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", relogio.agora));
       },
       TDesfecho::ComFalhas, {}, "",
       {"CONSULTA NF-E: NÃO REALIZADA: A CONSULTA DESTA EMPRESA ESTÁ TRAVADA POR CONSUMO INDEVIDO ATÉ "}, false},
      {"another workstation holds the company",
       [this, &outra](NFeRoteirizada&) {
         outra = std::make_unique<TReservaConsulta>(Id(), "2", "OUTRA PESSOA", "ESTACAO-FISCAL-02");
         ASSERT_FALSE(outra->Reserva().has_value());
       },
       TDesfecho::NaoRealizada, {}, "está sendo consultada na estação ESTACAO-FISCAL-02 (usuário OUTRA PESSOA)",
       {"\r\nPROCESSO ENCERRADO SEM CONSULTA: ESTA EMPRESA ESTÁ SENDO CONSULTADA NA ESTAÇÃO ESTACAO-FISCAL-02 "
        "(USUÁRIO OUTRA PESSOA)"},
       false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    Insere("EMPRESA_CONSULTA_SEFAZ", {{"CONS_FK_EMPRESA", platform::TFieldType::ftInteger, Id()},
                                      {"CONS_DTHR_CONSULTA_SEFAZ", platform::TFieldType::ftDateTime, kUltimaAntes},
                                      {"CONS_FK_CT_USUARIO", platform::TFieldType::ftInteger, "1"}});
    const std::string antes = UltimaConsulta();
    ASSERT_FALSE(antes.empty());
    NovoControle();
    c.prepara(*nfeConsulta);
    const std::string log = Executa(SoNFe());
    const TFimConsulta fim = visao.Fim();
    EXPECT_EQ(fim.Desfecho, c.desfecho) << log;
    if (!c.falhas.empty()) {
      EXPECT_EQ(fim.Falhas, c.falhas);
    }
    if (c.desfecho == TDesfecho::NaoRealizada) {
      EXPECT_NE(fim.Motivo.find(c.motivo), std::string::npos) << fim.Motivo;
    }
    if (c.desfecho != TDesfecho::Concluida) {
      // Never said to be concluded, and the status says why.
      EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
      EXPECT_NE(fim.Titulo(), "Consulta concluída");
      EXPECT_FALSE(fim.Detalhe().empty());
      EXPECT_EQ(fim.Detalhe().find("Connection"), std::string::npos) << fim.Detalhe();
    }
    for (const auto& trecho : c.noLog) EXPECT_NE(log.find(trecho), std::string::npos) << trecho << "\n" << log;
    EXPECT_EQ(Ocorrencias(log, "END-PROC"), 1) << log;
    if (c.ultimaConsultaMuda) {
      EXPECT_NE(UltimaConsulta(), antes);
    } else {
      EXPECT_EQ(UltimaConsulta(), antes) << "\"Última consulta\" moved for a consult the authority did not answer";
    }
    EXPECT_FALSE(controle->ConsultaEmAndamento());
    EXPECT_TRUE(visao.botoes.ConsultarHabilitado);
    controle.reset();
    outra.reset();
  }
}

// The end's texts: the log's closing lines and the window's status for each
// way a run ends.
TEST(FimConsultaTextos, EachEndHasItsLinesAndStatus) {
  TFimConsulta concluida;
  EXPECT_EQ(concluida.LinhasFinais(),
            (std::vector<std::string>{"", "", "PROCESSO CONCLUIDO...", "", "************* END-PROC ************", ""}));
  EXPECT_EQ(concluida.Titulo(), "Consulta concluída");
  EXPECT_EQ(concluida.Detalhe(), "");

  TFimConsulta falhas;
  falhas.Desfecho = TDesfecho::ComFalhas;
  falhas.Falhas = {{"consulta NF-e", "causa um"}, {"consulta CT-e", "causa dois"}};
  EXPECT_EQ(falhas.LinhasFinais(),
            (std::vector<std::string>{"", "", "processo encerrado com falhas: a consulta não foi concluída.",
                                      "consulta NF-e: causa um", "consulta CT-e: causa dois", "",
                                      "************* END-PROC ************", ""}));
  EXPECT_EQ(falhas.Titulo(), "Consulta encerrada com falhas");
  EXPECT_EQ(falhas.Detalhe(), "Consulta NF-e: causa um\nConsulta CT-e: causa dois");

  // One cause that stopped several steps is said once.
  TFimConsulta vencido;
  vencido.Desfecho = TDesfecho::ComFalhas;
  vencido.Falhas = {{"consulta NF-e", "certificado vencido"}, {"consulta CT-e", "outra"},
                    {"consulta NFS-e", "certificado vencido"}, {"consulta NFS-e nacional", "certificado vencido"}};
  EXPECT_EQ(vencido.Detalhe(),
            "Consulta NF-e, consulta NFS-e e consulta NFS-e nacional: certificado vencido\nConsulta CT-e: outra");

  TFimConsulta recusada;
  recusada.Desfecho = TDesfecho::NaoRealizada;
  recusada.Motivo = "esta empresa está sendo consultada na estação X (usuário Y).";
  EXPECT_EQ(recusada.LinhasFinais()[2], "processo encerrado sem consulta: " + recusada.Motivo);
  EXPECT_EQ(recusada.Titulo(), "Consulta não realizada");
  EXPECT_EQ(recusada.Detalhe(), "Esta empresa está sendo consultada na estação X (usuário Y).");

  TFimConsulta interrompida;
  interrompida.Desfecho = TDesfecho::Interrompida;
  EXPECT_TRUE(interrompida.LinhasFinais().empty()) << "its line was written at the click";
  EXPECT_EQ(interrompida.Titulo(), "Consulta interrompida");
}

}  // namespace download_FimDaConsulta_test
}  // namespace
}  // namespace downloadtest
