// The run over the real CT-e component, against the fake national
// distribution service (mutual TLS on loopback) and the real central
// stand-in: the document arrives compressed, is queued with its XML and the
// NSU is stored.
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "dfe/nfe/VORuNFe.h"
#include "fakes/TestPki.h"
#include "platform/Text.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"

namespace downloadtest {
namespace {

class ComponentesReais : public ComponentesReaisTest {};

TEST_F(ComponentesReais, CTeConsultThroughTheRealComponent) {
  ASSERT_TRUE(ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
  auto& dist = servicos->distCTe;
  // The fake's documents are dated 2024.
  Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_DATA_INICIO_CONSULTA", platform::TFieldType::ftDateTime,
         "01/01/2020");
  const std::string chave = Chave("02012862000160", 77, 57);
  fakes::RespostaDistribuicao r;
  r.cStat = 138;
  r.xMotivo = "Documento(s) localizado(s)";
  r.ultNSU = "000000000000001";
  r.maxNSU = "000000000000001";
  r.docs = {fakes::DocGzip("000000000000001", "procCTe_v4.00.xsd",
                           fakes::XmlCTeProc(chave, "02012862000160", "TRANSPORTADORA RAPIDO SUL LTDA"))};
  dist.Responder(r);

  controle = std::make_unique<TConsultaDFeControle>(visao, CriaComponentesVORu(), relogio.Funcao(), [] {}, relogio.Decorrido());
  controle->ChamaForm(dados);
  TOpcoesConsulta o;
  o.ConsultarNFe = false;
  auto log = Executa(o);

  auto pedidos = dist.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u) << log;
  EXPECT_TRUE(pedidos[0].erros.empty());
  EXPECT_EQ(pedidos[0].CNPJ, CNPJ());
  EXPECT_EQ(pedidos[0].ultNSU, "000000000000000");
  EXPECT_EQ(Valor("SELECT NFPROC_TIPO FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() +
                      " AND NFPROC_CHAVE = '" + chave + "'",
                  "NFPROC_TIPO"),
            "C")
      << log;
  EXPECT_NE(log.find("TENTATIVA DOWNLOAD = 1"), std::string::npos) << "the CT-e the distribution saved";
  EXPECT_FALSE(Valor("SELECT NFPROC_XML FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id(), "NFPROC_XML").empty());
  EXPECT_EQ(std::stod(Valor("SELECT CONFIG_UTL_NSU_CTE FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                            "CONFIG_UTL_NSU_CTE")),
            1);
}

TEST_F(ComponentesReais, NFeConsultAcknowledgesAndDownloadsThroughTheRealComponents) {
  ASSERT_TRUE(ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
  auto& dist = servicos->distNFe;
  auto& eventos = servicos->eventos;
  // The company is the certificate's holder.
  dados.EmpresaAtivaCNPJ = "11.222.333/0001-81";

  const std::string fornecedor = "61585865000151";
  const std::string chave = Chave(fornecedor, 88);
  // A summary issued yesterday, then the full note by key.
  std::string resumo = fakes::XmlResNFe(chave, fornecedor, "FORNECEDOR TESTE");
  resumo = platform::ReplaceAll(resumo, "2024-05-02T10:15:30-03:00",
                                platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", platform::Now() - 1));
  fakes::RespostaDistribuicao r1;
  r1.cStat = 138;
  r1.ultNSU = r1.maxNSU = "000000000000001";
  r1.docs = {fakes::DocGzip("000000000000001", "resNFe_v1.01.xsd", resumo)};
  fakes::RespostaDistribuicao r2;
  r2.cStat = 138;
  r2.ultNSU = r2.maxNSU = "000000000000001";
  r2.docs = {fakes::DocGzip("000000000000002", "procNFe_v4.00.xsd",
                            fakes::XmlNFeProc(chave, fornecedor, "FORNECEDOR TESTE"))};
  dist.Responder(r1);
  dist.Responder(r2);
  eventos.ResultadoPorChave(chave, 135, "Evento registrado e vinculado a NF-e");

  controle = std::make_unique<TConsultaDFeControle>(visao, CriaComponentesVORu(), relogio.Funcao(), [] {}, relogio.Decorrido());
  controle->ChamaForm(dados);
  TOpcoesConsulta o;
  o.ConsultarCTe = false;
  auto log = Executa(o);

  auto pedidos = dist.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u) << log;
  EXPECT_EQ(pedidos[0].forma, "distNSU");
  EXPECT_EQ(pedidos[1].chave, chave);
  ASSERT_EQ(eventos.Pedidos().size(), 1u) << log;
  const std::string sql = "SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id();
  EXPECT_EQ(Valor(sql, "NFPROC_SITUACAO_MANIFESTO"), "C") << log;
  EXPECT_EQ(Valor(sql, "NFPROC_REGISTRO_PROCESSADO"), "N") << log;
  EXPECT_FALSE(Valor(sql, "NFPROC_XML").empty());
}

// A schema folder without schemas: the component's message names the folder,
// and the log keeps that path as it is while it upper-cases the rest.
TEST_F(ComponentesReais, TheSchemaFolderNamedInTheLogKeepsItsLetterCase) {
  ASSERT_TRUE(ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
  const fs::path pasta = home.path() / "Schemas" / "NFe";
  for (const auto& arquivo : fs::directory_iterator(pasta)) fs::remove(arquivo.path());
  controle = std::make_unique<TConsultaDFeControle>(visao, CriaComponentesVORu(), relogio.Funcao(), [] {}, relogio.Decorrido());
  controle->ChamaForm(dados);
  TOpcoesConsulta o;
  o.ConsultarCTe = false;
  const std::string log = Executa(o);
  EXPECT_NE(log.find("NENHUM ARQUIVO DE SCHEMA ENCONTRADO NA PASTA: \r\n" + pasta.string()), std::string::npos)
      << log;
  EXPECT_EQ(log.find(platform::AnsiUpperCase(pasta.string())), std::string::npos) << log;
}

// A distribution service that does not answer within the time-out: the
// failure says so in Portuguese (not the exchange's "Connection Time Out")
// and carries the service's address for the run to name.
TEST_F(ComponentesReais, AServiceThatDoesNotAnswerIsToldInPortugueseWithItsAddress) {
  ASSERT_TRUE(ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
  servicos->srv.On("/ws/distribuicao", fakes::Reply::Ok("<nunca/>").After(std::chrono::minutes(10)));
  TComponentesDFe componentes = CriaComponentesVORu();
  TConfigComponenteDFe c;
  c.UF = "SP";
  c.VersaoDF = "4.00";
  c.PathSchemas = home.path() / "Schemas" / "NFe";
  c.PathSalvar = home.path() / "Salvar";
  c.PathDownload = home.path() / "Download";
  c.DadosPFX = fakes::SharedPki().Pfx(fakes::SharedPki().Client(), "1234");
  c.Senha = "1234";
  c.TimeOut = 1000;
  componentes.NFeConsulta->Configura(c);
  try {
    componentes.NFeConsulta->DistribuicaoDFePorUltNSU(35, "11222333000181", "0");
    ADD_FAILURE() << "the call did not fail";
  } catch (const EServicoDFe& e) {
    EXPECT_STREQ(e.what(), "o serviço não respondeu em 1 s (tempo de espera esgotado)");
    EXPECT_EQ(e.cStat(), 0);
    EXPECT_EQ(e.Endereco(), servicos->distNFe.Url());
    EXPECT_EQ(CausaFalhaServico(e, "SEFAZ"), "não foi possível comunicação com a SEFAZ em " + servicos->distNFe.Url() +
                                                 ": o serviço não respondeu em 1 s (tempo de espera esgotado)");
  }
}

// A set-up that describes no certificate leaves none loaded: the one an
// earlier set-up loaded (same password, say) is never used for the next.
TEST(DescricaoDoCertificado, AnEmptyDescriptionUnloadsTheCertificateLoadedBefore) {
  dfe::nfe::TVORuNFe nfe;
  nfe.Configuracoes().Geral().SetSSLLib(dfe::TSSLLib::libWinCrypt);
  TConfigComponenteDFe a;
  a.DadosPFX = fakes::SharedPki().Pfx(fakes::SharedPki().Client(), "1234");
  a.Senha = "1234";
  DescreveCertificado(nfe.Configuracoes(), a);
  nfe.SSL().CarregarCertificado();
  ASSERT_TRUE(nfe.SSL().CertificadoLido());

  TConfigComponenteDFe semCertificado;
  semCertificado.Senha = "1234";
  DescreveCertificado(nfe.Configuracoes(), semCertificado);
  EXPECT_FALSE(nfe.SSL().CertificadoLido());
  EXPECT_THROW(nfe.SSL().CarregarCertificadoSeNecessario(), std::exception);
}

}  // namespace
}  // namespace downloadtest
