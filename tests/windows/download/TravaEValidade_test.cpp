// The 656 lock and the certificate's validity in the download run, against
// the real central stand-in with the national services scripted: the lock
// is recorded without touching the stored NSU, and an expired certificate
// stops every consult of the company with one line, nothing asked.
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "fakes/TestPki.h"
#include "platform/Base64.h"

namespace downloadtest {
namespace {
namespace download_TravaEValidade_test {

const std::string kFornecedor = "61585865000151";

class TravaEValidade : public DownloadTest {
 protected:
  std::string UltNSU() {
    return Valor("SELECT CONFIG_ULT_NSU FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(), "CONFIG_ULT_NSU");
  }
};

// A 656 answers a consult that started from the NSU the company had; another
// workstation stored a higher one meanwhile. The lock is recorded and the
// stored NSU stays where the other workstation left it.
TEST_F(TravaEValidade, The656LockLeavesTheStoredNsuAlone) {
  dados = NovaEmpresa(3);
  NovoControle();
  Resposta consumo = Recusa(656, "Rejeicao: Consumo Indevido");
  consumo.antes = [this] {
    Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_ULT_NSU", platform::TFieldType::ftFloat, "9");
  };
  nfeConsulta->distribuicao = {consumo};
  TOpcoesConsulta soNFe;
  soNFe.ConsultarCTe = false;
  const std::string log = Executa(soNFe);
  EXPECT_EQ(nfeConsulta->pedidosNSU, std::vector<std::string>{"3"});
  EXPECT_NE(log.find("CONSUMO INDEVIDO. REGISTRANDO HORA."), std::string::npos) << log;
  EXPECT_FALSE(Valor("SELECT CONFIG_HORA_CONSULTA FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                     "CONFIG_HORA_CONSULTA")
                   .empty());
  EXPECT_EQ(std::stod(UltNSU()), 9);
}

// A company whose certificate (kept on the central server) has expired:
// by this computer's clock, or only by the authority's, which an earlier
// reply told the window. The run says once that the certificate expired and
// on which date, asks no service for anything (the typed key waits as it
// is), and ends saying that the consults it stopped were not made.
TEST_F(TravaEValidade, AnExpiredCertificateIsSaidOnceAndNothingIsAsked) {
  const double agora = platform::Now();
  struct {
    const char* nome;
    int vencimentoDias;  // the certificate's expiry, relative to the authority's now
    double relogioDias;  // this computer's clock off the authority's
  } casos[] = {
      {"vencido ontem", -1, 0},
      {"vencido pela hora da receita, não pelo relógio do computador", -1, -365},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    fakes::CertOptions opcoes;
    opcoes.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", "EMPRESA VENCIDA LTDA:" + CNPJ()}};
    opcoes.notBeforeDays = -400;
    opcoes.notAfterDays = c.vencimentoDias;
    const auto cert = fakes::SharedPki().Issue(opcoes);
    GuardaCertificado(Id(), platform::EncodeBase64(fakes::SharedPki().Pfx(cert, "1234")), "1234");
    relogio.agora = agora + c.relogioDias;
    relogio.mudancas = 0;
    NovoControle();
    if (c.relogioDias != 0) {
      // An earlier run heard the authority's time.
      controle->Relogio().HoraDaReceita(platform::LocalToUTC(agora));
    }
    ASSERT_EQ(controle->SalvaChaveInformada(Chave(kFornecedor, 801)), TChaveInformada::Registrada);

    TOpcoesConsulta todas;
    todas.ConsultarNFSe = true;
    todas.Nacional = true;
    const std::string log = Executa(todas);
    const std::string vencimento =
        platform::FormatDateTime("dd/mm/yyyy", platform::UTCToLocal(platform::UnixToDateTime(cert.certificate.NotAfter())));
    // Said once in the run, and once in its end, which names every consult
    // it stopped: none is said to be done.
    EXPECT_EQ(Ocorrencias(log, "O CERTIFICADO DIGITAL DA EMPRESA"), 2) << log;
    EXPECT_NE(log.find("\r\nCONSULTA NF-E E CONSULTA CT-E: NÃO REALIZADA: O CERTIFICADO DIGITAL DA EMPRESA"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(") VENCEU EM " + vencimento + ". NENHUMA CONSULTA FOI FEITA PARA A EMPRESA."), std::string::npos)
        << log;
    for (const char* nunca : {"SEFAZ FORA DE OPERAÇÃO", "NÃO FOI POSSÍVEL COMUNICAÇÃO", "DOWNLOAD NÃO LIBERADO",
                              "CANCELADA PARA A EMPRESA", "ERRO DE CONEXÃO"})
      EXPECT_EQ(log.find(nunca), std::string::npos) << nunca << "\n" << log;
    EXPECT_TRUE(nfeConsulta->pedidosNSU.empty());
    EXPECT_TRUE(cteConsulta->pedidosNSU.empty());
    EXPECT_TRUE(nfeConsulta->situacoesPedidas.empty());
    EXPECT_TRUE(nfeCiencia->eventosEnviados.empty());
    EXPECT_TRUE(nfeDownload->pedidosChave.empty());
    EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
    EXPECT_NE(log.find("PROCESSO ENCERRADO COM FALHAS"), std::string::npos) << log;
    EXPECT_EQ(ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_REGISTRO_PROCESSADO = 'F' AND "
                          "NFPROC_FK_EMPRESA = " +
                          Id()),
              1);
    controle.reset();
  }
}

}  // namespace download_TravaEValidade_test
}  // namespace
}  // namespace downloadtest
