// A read of the company's configuration or certificate row that fails (the
// central server refused it, or its connection broke and broke again) fails
// only the set-up that made it: the next set-up of the run reads again. The
// notes are acknowledged before they are queued, the CT-e consult is made,
// and nothing is recorded as a fault of the company's configuration. Over
// scripted components and the real stand-in behind the fault injector.
#include <gtest/gtest.h>

#include <string>

#include "DownloadFixture.h"
#include "platform/Base64.h"
#include "support/CentralComFalhas.h"

namespace downloadtest {
namespace {
namespace download_LeituraDaConfiguracao_test {

using testsupport::TFalhaCentral;

const std::string kFornecedor = "61585865000151";

class LeituraDaConfiguracao : public DownloadTest {};

int Vezes(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

TEST_F(LeituraDaConfiguracao, AFailedReadFailsOnlyTheSetUpThatMadeIt) {
  const struct {
    const char* oQue;
    const char* leitura;  // a piece of the SQL text of the read that fails
    int vezes;            // how many of those reads fail, the first ones
    bool consultaNFe;     // the NF-e consult is made in this run
  } casos[] = {
      {"a linha de configuração, na etapa inicial", "C.CONFIG_AMBIENTE_WEBSERVICE", 1, true},
      {"a linha do certificado, na etapa inicial", "EMP_SENHA_CERTIFICADO,EMP_ARQ_CERTIFICADO", 1, true},
      // The NF-e consult's own set-up fails too: that consult is left out of
      // this run, and the CT-e set-up reads the row.
      {"a linha de configuração, duas vezes", "C.CONFIG_AMBIENTE_WEBSERVICE", 2, false},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oQue);
    Servidor().WriteClientSettings(home.path());
    dados = NovaEmpresa();
    GuardaCertificado(Id(), platform::EncodeBase64("PFX-BYTES"), "1234");
    testsupport::CentralComFalhas falhas(Servidor());
    falhas.WriteClientSettings(home.path());
    int recusadas = 0;
    falhas.Regra([&](const fakes::Request& r) {
      if (r.method != "GET" || r.path.find(c.leitura) == std::string::npos || recusadas >= c.vezes)
        return TFalhaCentral::Nenhuma;
      ++recusadas;
      return TFalhaCentral::Recusa;
    });
    controle.reset();
    NovoControle();
    const std::string k1 = Chave(kFornecedor, 901 + 2 * n), k2 = Chave(kFornecedor, 902 + 2 * n);
    ++n;
    nfeConsulta->distribuicao = {Lote(138, "2", "2",
                                      {ResumoNFe("1", k1, kFornecedor, "FORNECEDOR", platform::Now() - 1),
                                       ResumoNFe("2", k2, kFornecedor, "FORNECEDOR", platform::Now() - 1)})};
    nfeCiencia->eventos = {{135, "Evento registrado"}, {135, "Evento registrado"}};

    const std::string log = Executa();
    EXPECT_EQ(falhas.Falhas(), c.vezes);
    EXPECT_EQ(Vezes(log, "NÃO PÔDE SER LIDA DO SERVIDOR PARA A CONSULTA NF-E"), c.vezes) << log;
    for (const char* nunca : {"CANCELADA PARA A EMPRESA", "REGISTRO LOCALIZADO NO SISTEMA, SEM ARQUIVO XML.",
                              "ANTES DE INICIAR A CONSULTA"})
      EXPECT_EQ(log.find(nunca), std::string::npos) << nunca << "\n" << log;
    EXPECT_FALSE(cteConsulta->pedidosNSU.empty()) << "the CT-e consult is made\n" << log;
    // A run whose NF-e consult was left out says so at its end.
    EXPECT_NE(log.find(c.consultaNFe ? "\r\nPROCESSO CONCLUIDO"
                                     : "\r\nCONSULTA NF-E: NÃO REALIZADA: ERRO. NÃO FOI POSSÍVEL OBTER DADOS DA "
                                       "CONFIGURAÇÃO DA EMPRESA."),
              std::string::npos)
        << log;
    if (c.consultaNFe) {
      EXPECT_EQ(nfeCiencia->eventosEnviados.size(), 2u) << log;
      for (const auto& chave : {k1, k2})
        EXPECT_EQ(Valor("SELECT NFPROC_SITUACAO_MANIFESTO FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                            " AND NFPROC_CHAVE = '" + chave + "'",
                        "NFPROC_SITUACAO_MANIFESTO"),
                  "C")
            << chave;
      continue;
    }
    EXPECT_TRUE(nfeConsulta->pedidosNSU.empty()) << log;
    // The next run reads the row and consults.
    const std::string seguinte = Executa();
    EXPECT_EQ(nfeCiencia->eventosEnviados.size(), 2u) << seguinte;
    EXPECT_EQ(seguinte.find("NÃO PÔDE SER LIDA"), std::string::npos) << seguinte;
    EXPECT_NE(seguinte.find("\r\nPROCESSO CONCLUIDO"), std::string::npos) << seguinte;
  }
}

}  // namespace download_LeituraDaConfiguracao_test
}  // namespace
}  // namespace downloadtest
