// The NFS-e steps of the download run against the real central stand-in, a
// fake municipal NFS-e service and a fake national API (loopback TLS, the
// company's certificate from the central server): the issued-services
// consult into SERVICOS, the twenty municipal passes into NFS_TOMADOS and
// NFS_TOMADOS_XML, and the national NSU loop into NFSE_PROCESSAMENTO.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QImage>
#include <QPushButton>

#include <atomic>
#include <chrono>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConsultaNFSeFixture.h"
#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "fakes/FakeNFSe.h"
#include "fakes/FakeNFSeNacional.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/nacional/RegistroNacional.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "support/CentralComFalhas.h"
#include "support/Files.h"
#include "support/Xmlsec1.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFe.h"
#include "windows/download/ConsultaNFSe.h"
#include "ui/Application.h"
#include "../../nfse/framework/AmbienteNFSe.h"
#include "../../nfse/framework/ProvedorTeste.h"
#include "../../nfse/nacional/AmbienteNacional.h"
#include "support/Fixtures.h"

namespace downloadtest {
namespace {

TEST_F(ConsultaNFSeTest, ServicosPrestadosInseridosEDepoisCancelados) {
  Tabela();
  const std::string meu = CNPJ();
  servico.ResponderSequencia(
      "/proprio", testnfse::kAcaoFaixa,
      {Lista("ConsultarNfseFaixa", {{"501", meu}, {"502", "99888777000155"}, {"503", meu, true}, {"X9", meu}}),
       Lista("ConsultarNfseFaixa", {{"501", meu, true}})});
  RespondeTomados({});
  NovoControleNFSe();
  std::string log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"iniciando consulta nota fiscal serviço prestado.", "ambiente nfs-e configurado: produção",
                      "periodo de consulta nfs-e: de 01/", "NOTA FISCAL SERVIÇO PRESTADO: 501",
                      "incluindo dados da nfs-e. 501", "NOTA FISCAL SERVIÇO PRESTADO: 502",
                      "NOTA FISCAL SERVIÇO PRESTADO: 503", "erro ao gravar serviço. ", "PROCESSO CONCLUIDO"});
  // The request went with the company's certificate and registration.
  const auto reqs = servico.Requisicoes();
  ASSERT_FALSE(reqs.empty());
  EXPECT_FALSE(reqs[0].clientSubject.empty());

  const std::string sql = "SELECT * FROM SERVICOS WHERE SERV_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql), 2);  // 502 is another provider's, X9 is no number
  EXPECT_EQ(Valor(sql + " AND SERV_NUMERO = 501", "SERV_SITUACAO"), "A");
  EXPECT_EQ(Valor(sql + " AND SERV_NUMERO = 503", "SERV_SITUACAO"), "C");
  EXPECT_EQ(Valor(sql + " AND SERV_NUMERO = 501", "SERV_TIPO"), "P");
  EXPECT_EQ(Valor(sql + " AND SERV_NUMERO = 501", "SERV_DESCRICAO"), "Revisão completa");
  const fs::path arquivo = home.path() / CNPJ() / "NFSe" / "XML" / "501-NFSe.xml";
  ASSERT_TRUE(fs::exists(arquivo));
  const std::string primeiro = testsupport::ReadFileBytes(arquivo);

  // The next run finds 501 cancelled: its row becomes "C", not integrated,
  // with the file written the first time.
  log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"atualizando situação nfs-e. cancelada. 501", "gravando nota fiscal serviço. 501"});
  EXPECT_EQ(ContaLinhas(sql), 2);
  EXPECT_EQ(Valor(sql + " AND SERV_NUMERO = 501", "SERV_SITUACAO"), "C");
  EXPECT_EQ(Valor(sql + " AND SERV_NUMERO = 501", "SERV_INTEGRADO"), "N");
  EXPECT_EQ(testsupport::ReadFileBytes(arquivo), primeiro);
}

// A schema that does not compile stops the issued-services consult before
// anything is sent: the log tells the error in Portuguese, naming the file,
// and does not go on as if the period had no notes.
TEST_F(ConsultaNFSeTest, ServicosPrestadosComSchemaQueNaoCompila) {
  Tabela();
  const fs::path schema = home.path() / "Schemas" / "NFSe" / "WebISS" / "2.02" / "nfse.xsd";
  testsupport::WriteFileBytes(schema, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                      "<xs:include schemaLocation=\"tipos_nfse.xsd\"/></xs:schema>");
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"aguarde... consultando notas...", "ERRO(s):", "Código  : X800",
                      "Mensagem  : Erro de Validação: Erro: Schema inválido --> ",
                      "não foi possível compilar o schema", "que ele inclui, não foi encontrado",
                      // Nothing was consulted: the run's end says so.
                      "processo encerrado com falhas: a consulta não foi concluída.",
                      "consulta NFS-e de serviços prestados: a página 1 de ",
                      " não foi lida: Erro de Validação: Erro: Schema inválido --> "});
  EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
  // The file names keep their letters.
  EXPECT_NE(log.find((schema.parent_path() / "tipos_nfse.xsd").string() + "\", "), std::string::npos) << log;
  EXPECT_EQ(log.find(platform::AnsiUpperCase("Não há notas de serviços prestadas!")), std::string::npos) << log;
  EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
  for (const auto& r : servico.Requisicoes()) EXPECT_NE(r.path, "/proprio");
}

// The providers whose issued notes are asked by number "1" plus the period;
// Campinas is asked by period like the others (by number it would return one
// note at most); names compared in upper case.
TEST(ConsultaNFSePrestados, OperacaoPorProvedor) {
  using nfse::TnfseProvedor;
  struct Caso {
    const char* xProvedor;
    TnfseProvedor provedor;
    bool porNumero;
  };
  for (const Caso& c : {Caso{"ISSDF", TnfseProvedor::proNenhum, true}, Caso{"fintelISS", TnfseProvedor::profintelISS, true},
                        Caso{"Giss", TnfseProvedor::proGiss, true}, Caso{"ISSCampinas", TnfseProvedor::proISSCampinas, false},
                        Caso{"WebISS", TnfseProvedor::proWebISS, false}}) {
    SCOPED_TRACE(c.xProvedor);
    EXPECT_EQ(download::PrestadosPorNumero(c.xProvedor, c.provedor), c.porNumero);
  }
}

TEST_F(ConsultaNFSeTest, SemInscricaoMunicipalSoOsTomados) {
  Tabela();
  Altera("EMPRESA", "EMP_ID", Id(), "EMP_INSC_MUNICIPAL", platform::TFieldType::ftString, "");
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"inscrição municipal não informada. opção de consulta nfs-e cancelada.",
                      "iniciando consulta nota fiscal serviço tomados.", "consultando serviços tomados [ itatiba ]",
                      "fim consulta nfs-e tomados"});
  for (const auto& r : servico.Requisicoes()) EXPECT_NE(r.path, "/proprio");
}

// The twenty passes in order: answered ones are recorded, a refusal is
// logged with its messages, a time-out, a municipality without address and
// one without provider are told and the next municipality is still asked.
TEST_F(ConsultaNFSeTest, VintePassagensMunicipais) {
  const auto& m = download::MunicipiosTomados();
  Tabela(/*semEndereco=*/m[3].CodigoIBGE, /*semProvedor=*/m[4].CodigoIBGE);
  const std::string acao = testnfse::kAcaoTomados;
  // Each municipality's replies, one per run (the last one repeats).
  std::map<std::string, std::vector<fakes::Reply>> rotas;
  for (const auto& mun : m) rotas["/m" + std::to_string(mun.CodigoIBGE)] = {Lista("ConsultarNfseServicoTomado", {})};
  rotas["/m3523404"] = {Lista("ConsultarNfseServicoTomado", {{"11", "33444555000166"}, {"12", "33444555000166"}})};
  rotas["/m3550308"] = {Lista("ConsultarNfseServicoTomado", {}, {"E160"})};
  rotas["/m3530607"] = {FakeNFSe::Atrasada(Lista("ConsultarNfseServicoTomado", {}), std::chrono::milliseconds(8000)),
                        Lista("ConsultarNfseServicoTomado", {})};
  // Mirassol: 21 and a cancelled 22, then 21 cancelled on the next run.
  rotas["/m3530300"] = {Lista("ConsultarNfseServicoTomado", {{"21", "11222333000181"}, {"22", "11222333000181", true}}),
                        Lista("ConsultarNfseServicoTomado", {{"21", "11222333000181", true}})};
  for (auto& [path, respostas] : rotas) servico.ResponderSequencia(path, acao, respostas);
  NovoControleNFSe(/*timeOut=*/1500);
  std::string log = ExecutaNFSe(true, false);

  std::vector<std::string> ordem;
  for (const auto& mun : m) ordem.push_back(std::string("consultando serviços tomados [ ") + mun.Log + " ]");
  EsperaEmOrdem(log, ordem);
  EsperaEmOrdem(log, {"[ itatiba ]", "CONSULTA REALIZADA COM SUCESSO.", "NFS-e Numero....: 11",
                      "gravando informação da nota fiscal...", "gravando xml nota...", "finalizando...",
                      "NFS-e Numero....: 12", "[ são paulo ]", "ERRO(s):", "Código  : E160", "Mensagem  : Recusada E160",
                      "Correção  : Corrija", "------------", "[ MOGI DAS CRUZES ]", "ERRO(s):", "[ americana ]",
                      "Não informado a URL de Produção", "[ SOROCABA ]", "alerta: ",
                      "não está associado a nenhum Provedor", "[ VILA VELHA - ES ]",
                      "[ MIRASSOL - SP ]", "NFS-e Numero....: 21", "NFS-e Numero....: 22",
                      "fim consulta nfs-e tomados ************",
                      // The service that did not answer in time is named at the
                      // end; those that answered (São Paulo's refusal too), and
                      // those the table gives no address, are not.
                      "processo encerrado com falhas: a consulta não foi concluída.",
                      "consulta NFS-e de serviços tomados [ MOGI DAS CRUZES ]: a página 1 de ",
                      " não foi lida: Erro de Conexão: Erro Interno: 12002"});
  const std::string fim = log.substr(log.find("PROCESSO ENCERRADO COM FALHAS"));
  for (const char* nao : {"[ SÃO PAULO ]", "[ AMERICANA ]", "[ SOROCABA ]", "[ ITATIBA ]"})
    EXPECT_EQ(fim.find(nao), std::string::npos) << nao << "\n" << fim;
  // São Paulo and Mirassol are asked by taker (the company's CNPJ), the
  // others by period.
  for (const auto& r : servico.Requisicoes()) {
    if (r.path == "/m3550308" || r.path == "/m3530300") {
      EXPECT_NE(r.body.find(CNPJ()), std::string::npos) << r.path;
    }
  }

  const std::string sql = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql), 3);  // 11, 12, 21 (22 is cancelled and new)
  EXPECT_EQ(ContaLinhas("SELECT X.* FROM NFS_TOMADOS_XML X INNER JOIN NFS_TOMADOS T ON T.NFSTM_ID = "
                        "X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " + Id()),
            3);
  EXPECT_EQ(Valor(sql + " AND NFSTM_NUMERO = '11'", "NFSTM_SITUACAO"), "R");
  EXPECT_EQ(Valor(sql + " AND NFSTM_NUMERO = '11'", "NFSTM_SERIE"), "0");
  EXPECT_EQ(Valor(sql + " AND NFSTM_NUMERO = '11'", "NFSTM_CNPJ_EMIT"), "33444555000166");
  EXPECT_EQ(Valor(sql + " AND NFSTM_NUMERO = '11'", "NFSTM_COD_MUNICIPIO"), "3550308");
  // Each supplier's note is saved under its issuer and number.
  EXPECT_TRUE(fs::exists(PastaTomados() / "ITATIBA" / "33444555000166-11-nfse.xml"));
  EXPECT_TRUE(fs::exists(PastaTomados() / "MIRASSOL" / "11222333000181-21-nfse.xml"));

  // The next run: the stored notes are not stored twice; 21 now cancelled
  // becomes "C".
  log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"NFS-e 11 - JÁ PROCESSADO ANTERIORMENTE.", "NFS-e 21 - JÁ PROCESSADO ANTERIORMENTE.",
                      "A Nota encontra-se Cancelada.", "alterando situação da nfs-e para cancelada.",
                      "gravando informação..."});
  EXPECT_EQ(ContaLinhas(sql), 3);
  EXPECT_EQ(Valor(sql + " AND NFSTM_NUMERO = '21'", "NFSTM_SITUACAO"), "C") << log;
  EXPECT_EQ(Valor(sql + " AND NFSTM_NUMERO = '21'", "NFSTM_INTEGRADO"), "N");
}

// A municipality whose reply carries an element with 100 000 attributes (a
// megabyte the parser would take minutes over): its pass ends at once with
// the refusal in the log, and the run goes on with the next municipalities.
TEST_F(ConsultaNFSeTest, RespostaComCemMilAtributosRecusadaDeImediato) {
  Tabela();
  std::string atributos;
  for (int i = 0; i < 100000; ++i) atributos += " a" + std::to_string(i) + "=\"1\"";
  fakes::Reply hostil = Lista("ConsultarNfseServicoTomado", {{"11", "33444555000166"}});
  // The list goes escaped inside the SOAP reply, as the provider sends it.
  hostil.body = platform::ReplaceAll(hostil.body, "&lt;ListaNfse&gt;", "&lt;ListaNfse" + atributos + "&gt;");
  ASSERT_GT(hostil.body.size(), 1000000u);
  RespondeTomados({{"/m3523404", hostil},
                   {"/m3530300", Lista("ConsultarNfseServicoTomado", {{"21", "11222333000181"}})}});
  NovoControleNFSe();
  const auto inicio = std::chrono::steady_clock::now();
  const std::string log = ExecutaNFSe(true, false);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));

  EsperaEmOrdem(log, {"[ itatiba ]", "Documento XML recusado: tem um elemento com mais de 256 atributos",
                      "[ MIRASSOL - SP ]", "NFS-e Numero....: 21", "fim consulta nfs-e tomados ************",
                      "consulta NFS-e de serviços tomados [ ITATIBA ]: a página 1 de ",
                      " não foi lida: Erro ao ler o retorno: Documento XML recusado"});
  const std::string sql = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql), 1) << log;
  EXPECT_EQ(Valor(sql, "NFSTM_NUMERO"), "21");
}

// A services-taken reply lists the notes of many suppliers, each numbering
// its RPS on its own: two notes from RPS 7 series A of two suppliers, on an
// ABRASF 2 dialect of the program (GestaoISS 2.02), are two notes stored,
// each with its row, its XML and its file.
TEST_F(ConsultaNFSeTest, TomadosDeDoisPrestadoresComOMesmoRps) {
  TomadosEmGestaoISS();
  RespondeTomados({{"/m3523404", Lista("ConsultarNfseServicoTomado", {{"101", "33444555000166", false, "7", "A"},
                                                                     {"102", "44555666000177", false, "7", "A"}})}});
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"[ itatiba ]", "CONSULTA REALIZADA COM SUCESSO.", "NFS-e Numero....: 101",
                      "NFS-e Numero....: 102", "fim consulta nfs-e tomados ************"});

  const std::string sql = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql), 2) << log;
  EXPECT_EQ(Valor(sql + " AND NFSTM_NUMERO = '101'", "NFSTM_CNPJ_EMIT"), "33444555000166");
  EXPECT_EQ(Valor(sql + " AND NFSTM_NUMERO = '102'", "NFSTM_CNPJ_EMIT"), "44555666000177");
  for (const char* numero : {"101", "102"}) {
    SCOPED_TRACE(numero);
    const std::string xml = platform::DecodeBase64(
        Valor("SELECT X.NFSTMDS_XML_ARQUIVO FROM NFS_TOMADOS_XML X INNER JOIN NFS_TOMADOS T ON T.NFSTM_ID = "
              "X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " + Id() + " AND T.NFSTM_NUMERO = '" + numero + "'",
              "NFSTMDS_XML_ARQUIVO"));
    EXPECT_NE(xml.find(std::string("<Numero>") + numero + "</Numero>"), std::string::npos) << xml;
  }
  EXPECT_TRUE(fs::exists(PastaTomados() / "ITATIBA" / "33444555000166-101-nfse.xml"));
  EXPECT_TRUE(fs::exists(PastaTomados() / "ITATIBA" / "44555666000177-102-nfse.xml"));
}

// Suppliers number their notes on their own: note 15 of two suppliers in
// Itatiba (GestaoISS 2.02) are two rows, each holding its own note's XML,
// read from its own note's file.
TEST_F(ConsultaNFSeTest, TomadosDeDoisPrestadoresComOMesmoNumero) {
  TomadosEmGestaoISS();
  const std::vector<std::string> prestadores{"33444555000166", "44555666000177"};
  RespondeTomados(
      {{"/m3523404", Lista("ConsultarNfseServicoTomado", {{"15", prestadores[0]}, {"15", prestadores[1]}})}});
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"[ itatiba ]", "CONSULTA REALIZADA COM SUCESSO.", "NFS-e Numero....: 15", "NFS-e Numero....: 15",
                      "fim consulta nfs-e tomados ************"});
  EXPECT_EQ(log.find("JÁ PROCESSADO ANTERIORMENTE"), std::string::npos) << log;

  const std::string sql = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql + " AND NFSTM_NUMERO = '15'"), 2) << log;
  for (size_t i = 0; i < prestadores.size(); ++i) {
    const std::string& cnpj = prestadores[i];
    const std::string& outro = prestadores[1 - i];
    SCOPED_TRACE(cnpj);
    const std::string xml = platform::DecodeBase64(
        Valor("SELECT X.NFSTMDS_XML_ARQUIVO FROM NFS_TOMADOS_XML X INNER JOIN NFS_TOMADOS T ON T.NFSTM_ID = "
              "X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " + Id() + " AND T.NFSTM_NUMERO = '15' AND "
              "T.NFSTM_CNPJ_EMIT = '" + cnpj + "'",
              "NFSTMDS_XML_ARQUIVO"));
    EXPECT_NE(xml.find("<Cnpj>" + cnpj + "</Cnpj>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find(outro), std::string::npos) << "the row holds the other supplier's note: " << xml;
    const std::string arquivo = testsupport::ReadFileBytes(PastaTomados() / "ITATIBA" / (cnpj + "-15-nfse.xml"));
    EXPECT_NE(arquivo.find(cnpj), std::string::npos);
    EXPECT_EQ(arquivo.find(outro), std::string::npos);
  }
}

// The national loop: three batches then "no documents"; rows, files and the
// stored NSU. A document that does not decode stops the batch before it for
// two runs (the NSU stays at the one before) and the third run passes it
// with its error recorded; the next run resumes without queuing a document
// twice.
TEST_F(ConsultaNFSeTest, NacionalPorNSU) {
  Tabela();
  const std::string k1 = ChaveNacional(1), k2 = ChaveNacional(2), k3 = ChaveNacional(3), k4 = ChaveNacional(4);
  api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, k1, NotaNacional(k1, 1)),
                                                                        FakeNFSeNacional::NFSe(2, k2, NotaNacional(k2, 2))}));
  api.ResponderDFe(3, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(3, k3, NotaNacional(k3, 3))}));
  // A document that does not decode, beside a good one.
  api.ResponderDFe(4, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS",
                                             {fakes::DocumentoNacional{"4", k4, "NFSE", "", "\"!!corrompido\""},
                                              FakeNFSeNacional::NFSe(5, ChaveNacional(5), NotaNacional(ChaveNacional(5), 5))}));
  api.ResponderDFe(6, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
  // Asked by its key, the service has nothing more of it.
  api.ResponderDistribuicao("/NFSe/" + k4 + "/Eventos",
                            FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
  NovoControleNFSe();
  const std::string sql = FilaNacional(), nsus = NSUsNacionais();

  std::string log = ExecutaNFSe(false, true);
  EsperaEmOrdem(log, {"iniciando consulta nota fiscal serviço tomados padrão nacional.",
                      "configurando [ PADRÃO NACIONAL ]", "Chave NFS-e: " + k1, "Chave NFS-e: " + k2,
                      "Chave NFS-e: " + k3, "ERRO(s):", "Código  : X999", "Chave NFS-e: " + k4,
                      "TENTATIVA DE BAIXAR XML PELA CHAVE...", "ERRO NÃO FOI POSSIVEL BAIXAR O XML.",
                      "erro. documento com nsu 4 não pôde ser lido: Documento retornado não",
                      "consulta nfs-e padrão nacional encerrada no nsu 3. o documento com nsu 4 será lido novamente",
                      "fim consulta nfs-e tomados ************"});
  EXPECT_EQ(log.find("CHAVE NFS-E: " + ChaveNacional(5)), std::string::npos) << "nothing after the held document";
  EXPECT_EQ(PedidosNacionais(), (std::vector<std::string>{"0", "3", "4"}));
  EXPECT_EQ(ContaLinhas(sql), 3);
  EXPECT_EQ(ContaLinhas(nsus), 3);
  EXPECT_EQ(UltimoNSUNacional(), "3");
  // Blobs travel as Base64.
  EXPECT_NE(platform::DecodeBase64(Valor(sql + " AND NFSEPROC_CHAVE = '" + k1 + "'", "NFSEPROC_XML")).find(k1),
            std::string::npos);
  EXPECT_EQ(Valor(sql + " AND NFSEPROC_CHAVE = '" + k1 + "'", "NFSEPROC_SITUACAO"), "R");
  // The queued files are gone from the folder.
  EXPECT_FALSE(fs::exists(PastaTomados() / "NACIONAL" / (k1 + "-nfse.xml")));

  // The second run asks from the stored NSU and holds the document again;
  // no NSU record is added for what it reads again.
  log = ExecutaNFSe(false, true);
  EXPECT_EQ(PedidosNacionais(), (std::vector<std::string>{"3", "4"}));
  EXPECT_NE(log.find("O DOCUMENTO COM NSU 4 SERÁ LIDO NOVAMENTE"), std::string::npos) << log;
  EXPECT_EQ(ContaLinhas(sql), 3);
  EXPECT_EQ(ContaLinhas(nsus), 3);
  EXPECT_EQ(UltimoNSUNacional(), "3");

  // The third run passes it, recording its NSU and error, and goes on.
  log = ExecutaNFSe(false, true);
  EsperaEmOrdem(log, {"documento com nsu 4 ignorado após 3 consultas seguidas sem leitura. registrado no controle de nsu: "
                      "Documento retornado não",
                      "Chave NFS-e: " + ChaveNacional(5), "NÃO HÁ NOTAS SERVIÇO PADRÃO NACIONAL NA CONSULTA REALIZADA... "});
  EXPECT_EQ(PedidosNacionais(), (std::vector<std::string>{"3", "4", "6"}));
  EXPECT_EQ(ContaLinhas(sql), 4);
  EXPECT_EQ(ContaLinhas(sql + " AND NFSEPROC_CHAVE = '" + k4 + "'"), 0) << "an unread document is not queued empty";
  EXPECT_EQ(ContaLinhas(nsus), 5);
  EXPECT_NE(Valor(nsus + " AND CFGNSU_SERV_NSU = 4", "CFGNSU_SERV_CHAVE").find("Documento retornado não"),
            std::string::npos);
  EXPECT_EQ(UltimoNSUNacional(), "5");

  // The next run asks from the stored NSU; the document there is not queued again.
  api.ResponderDFe(5, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS",
                                             {FakeNFSeNacional::NFSe(5, ChaveNacional(5), NotaNacional(ChaveNacional(5), 5))}));
  log = ExecutaNFSe(false, true);
  EXPECT_EQ(PedidosNacionais(), (std::vector<std::string>{"5", "6"}));
  EXPECT_EQ(ContaLinhas(sql), 4);
  EXPECT_EQ(ContaLinhas(nsus), 5);
}

// A signed national note, indented and with a service description of two
// lines, reaches the processing queue as the service sent it: the program's
// own signature check still verifies it, its lines kept.
TEST_F(ConsultaNFSeTest, NacionalNaFilaComoOServicoEnviou) {
  Tabela();
  const std::string chave = ChaveNacional(31);
  // The fixture's indentation on lines of its own, and a description of two lines.
  std::string nota = platform::ReplaceAll(NotaNacional(chave, 31), ">  <", ">\n  <");
  nota = platform::ReplaceAll(platform::ReplaceAll(nota, ">  ", ">\n  "), "Desenvolvimento do módulo;Manutenção mensal",
                              "Desenvolvimento do módulo\n    Manutenção mensal");
  auto ssl = fakes::FacadeWithPfx(fakes::SharedPki().Client());
  const auto& certificado = fakes::SharedPki().Client();
  const std::string assinada = testsupport::AssinarEnvelopadoComXmlsec1(
      nota, "NFSe", "infNFSe", "NFS" + chave, certificado.key.Pem(), certificado.certificate.Pem());
  std::string erro;
  ASSERT_TRUE(ssl->VerificarAssinatura(assinada, erro, "infNFSe")) << erro;
  ASSERT_NE(assinada.find("\n  <infNFSe"), std::string::npos) << assinada;
  api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, chave, assinada)}));
  for (int nsu : {1, 2}) api.ResponderDFe(nsu, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(false, true);

  const std::string fila = FilaNacional() + " AND NFSEPROC_CHAVE = '" + chave + "'";
  ASSERT_EQ(ContaLinhas(fila), 1) << log;
  const std::string guardada = platform::DecodeBase64(Valor(fila, "NFSEPROC_XML"));
  EXPECT_EQ(guardada, assinada);
  EXPECT_TRUE(ssl->VerificarAssinatura(guardada, erro, "infNFSe")) << erro;
  EXPECT_NE(guardada.find("Desenvolvimento do módulo\n    Manutenção mensal"), std::string::npos);
}

// A batch given out of NSU order, with a document whose NSU is no number
// between good ones: the good ones before it are queued in NSU order, the
// stored NSU never passes it while it is held, and the third run passes it
// with its error recorded at the NSU after the stored one.
TEST_F(ConsultaNFSeTest, NacionalNSUNaoNumericoEntreDocumentos) {
  Tabela();
  const std::string k1 = ChaveNacional(21), k2 = ChaveNacional(22), k4 = ChaveNacional(24);
  const fakes::Reply lote = FakeNFSeNacional::Lote(
      "DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(2, k2, NotaNacional(k2, 22)),
                                 FakeNFSeNacional::NFSe(1, k1, NotaNacional(k1, 21)),
                                 fakes::DocumentoNacional{"\"12a\"", ChaveNacional(23), "NFSE", "", "null"},
                                 FakeNFSeNacional::NFSe(4, k4, NotaNacional(k4, 24))});
  api.ResponderDFe(0, lote);
  api.ResponderDFe(2, lote);
  api.ResponderDFe(5, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
  NovoControleNFSe();
  const std::string sql = FilaNacional(), nsus = NSUsNacionais();

  for (int execucao = 1; execucao <= 2; ++execucao) {
    SCOPED_TRACE(execucao);
    const std::string log = ExecutaNFSe(false, true);
    // The second run reads 1 and 2 again at or below the stored NSU.
    if (execucao == 1) EsperaEmOrdem(log, {"Chave NFS-e: " + k1, "Chave NFS-e: " + k2, "erro. documento com nsu 12a"});
    EsperaEmOrdem(log, {"erro. documento com nsu 12a não pôde ser lido: ", "NSU inválido",
                        "consulta nfs-e padrão nacional encerrada no nsu 2. o documento com nsu 12a",
                        "fim consulta nfs-e tomados"});
    EXPECT_EQ(log.find("CHAVE NFS-E: " + k4), std::string::npos) << log;
    EXPECT_EQ(ContaLinhas(sql), 2);
    EXPECT_EQ(ContaLinhas(nsus), 2);
    EXPECT_EQ(UltimoNSUNacional(), "2");
  }
  const std::string log = ExecutaNFSe(false, true);
  EsperaEmOrdem(log, {"documento com nsu 12a ignorado após 3 consultas seguidas sem leitura.", "Chave NFS-e: " + k4,
                      "NÃO HÁ NOTAS SERVIÇO PADRÃO NACIONAL"});
  EXPECT_EQ(ContaLinhas(sql), 3);
  EXPECT_EQ(ContaLinhas(nsus), 4);
  EXPECT_NE(Valor(nsus + " AND CFGNSU_SERV_NSU = 3", "CFGNSU_SERV_CHAVE").find("NSU inválido"), std::string::npos);
  EXPECT_EQ(UltimoNSUNacional(), "4");
  EXPECT_EQ(PedidosNacionais(), (std::vector<std::string>{"0", "2", "2", "5"}));
}

// A reply that ends the national loop: a rejection with its errors, a
// service failure, a service that cannot be reached. The errors are logged,
// nothing more is asked, and the stored NSU stays.
TEST_F(ConsultaNFSeTest, NacionalTerminaEmRecusaOuFalha) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;  // the reply to the request from the stored NSU
    bool semServico;        // the national section points at a closed port
    std::vector<std::string> linhas;
  };
  const std::vector<Caso> casos{
      {"recusa",
       fakes::FakeNFSe::Json("{\"StatusProcessamento\":\"REJEICAO\",\"LoteDFe\":null,\"Erros\":[" +
                                 FakeNFSeNacional::Mensagem("E1235", "NSU inválido", "Informe um NSU") +
                                 "],\"DataHoraProcessamento\":\"2026-03-12T10:00:00\"}",
                             400),
       false,
       {"ERRO(s):", "Código  : E1235", "Mensagem  : NSU inválido", "Correção  : Informe um NSU", "------------"}},
      {"falha do serviço",
       fakes::FakeNFSe::PaginaHtml(500, "Internal Server Error"),
       false,
       {"ERRO(s):", "Código  : X999", "Mensagem  : ", "não retornou um JSON válido", "Internal Server Error"}},
      {"sem serviço", fakes::FakeNFSe::Vazia(), true, {"ERRO(s):", "Código  : X999", "Conexão com o servidor falhou"}},
  };
  int64_t nsu = 7;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ++nsu;
    std::string secao = api.SecaoTabela();
    if (c.semServico) {
      fakes::TlsServer fechado{fakes::SharedPki()};
      secao = FakeNFSeNacional(fechado).SecaoTabela();
    }
    Tabela(0, 0, "WebISS", "2.02", secao);
    dados = NovaEmpresa();
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_ULT_NSU_SERV_NACIONAL", platform::TFieldType::ftFloat,
           std::to_string(nsu));
    api.ResponderDFe(nsu, c.resposta);
    const size_t antes = api.Requisicoes().size();
    NovoControleNFSe();
    const std::string log = ExecutaNFSe(false, true);
    std::vector<std::string> linhas{"configurando [ PADRÃO NACIONAL ]"};
    linhas.insert(linhas.end(), c.linhas.begin(), c.linhas.end());
    linhas.push_back("fim consulta nfs-e tomados ************");
    EsperaEmOrdem(log, linhas);
    EXPECT_EQ(log.find("CHAVE NFS-E: "), std::string::npos) << log;
    const auto depois = api.Requisicoes();
    EXPECT_EQ(depois.size() - antes, c.semServico ? 0u : 1u);
    if (!c.semServico) {
      EXPECT_EQ(depois.back().path, "/contribuintes/DFe/" + std::to_string(nsu));
    }
    EXPECT_EQ(UltimoNSUNacional(), std::to_string(nsu));
    EXPECT_EQ(ContaLinhas(FilaNacional()), 0);
  }
}

// A write the central server refuses: the NSU stays before the document
// that was not queued, and the batch is asked again a bounded number of times.
TEST_F(ConsultaNFSeTest, NacionalGravacaoRecusadaNaoPassaONSU) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  Tabela();
  const std::string k1 = ChaveNacional(11), k2 = ChaveNacional(12);
  api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, k1, NotaNacional(k1, 11)),
                                                                        FakeNFSeNacional::NFSe(2, k2, NotaNacional(k2, 12))}));
  api.ResponderDFe(1, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, k1, NotaNacional(k1, 11)),
                                                                        FakeNFSeNacional::NFSe(2, k2, NotaNacional(k2, 12))}));
  // The stand-in refuses the second document's row (a key wider than its
  // column no longer reaches it: such a key names no document).
  falhas.Regra([&](const fakes::Request& r) {
    return r.method == "PUT" && r.path.find("NFSE_PROCESSAMENTO") != std::string::npos &&
                   r.body.find(k2) != std::string::npos
               ? testsupport::TFalhaCentral::Recusa
               : testsupport::TFalhaCentral::Nenhuma;
  });
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(false, true);
  EsperaEmOrdem(log, {"Chave NFS-e: " + k1, "ERRO AO GRAVAR NFSE PROCESSAMENTO.", "ERRO AO GRAVAR NFSE PROCESSAMENTO.",
                      "ERRO AO GRAVAR NFSE PROCESSAMENTO.", "vezes seguidas", "fim consulta nfs-e tomados"});
  EXPECT_EQ(ContaLinhas(FilaNacional()), 1);
  EXPECT_EQ(UltimoNSUNacional(), "1");
  falhas.Regra({});
}

// The stand-in refuses the queue row of a national document every time: the
// batch is asked again a bounded number of times, its NSU record is written
// once, and the stored NSU stays before it.
TEST_F(ConsultaNFSeTest, NacionalFilaRecusadaRegistraONSUUmaVez) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  Tabela();
  const std::string k1 = ChaveNacional(31), k2 = ChaveNacional(32);
  const fakes::Reply lote = FakeNFSeNacional::Lote(
      "DOCUMENTOS_LOCALIZADOS",
      {FakeNFSeNacional::NFSe(1, k1, NotaNacional(k1, 31)), FakeNFSeNacional::NFSe(2, k2, NotaNacional(k2, 32))});
  api.ResponderDFe(0, lote);
  api.ResponderDFe(1, lote);
  falhas.Regra([&](const fakes::Request& r) {
    return r.method == "PUT" && r.path.find("NFSE_PROCESSAMENTO") != std::string::npos &&
                   r.body.find(k2) != std::string::npos
               ? testsupport::TFalhaCentral::Recusa
               : testsupport::TFalhaCentral::Nenhuma;
  });
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(false, true);
  EsperaEmOrdem(log, {"ERRO AO GRAVAR NFSE PROCESSAMENTO.", "ERRO AO GRAVAR NFSE PROCESSAMENTO.",
                      "ERRO AO GRAVAR NFSE PROCESSAMENTO.", "vezes seguidas", "fim consulta nfs-e tomados"});
  EXPECT_GE(falhas.Falhas(), 3);
  const std::string nsus = NSUsNacionais();
  EXPECT_EQ(ContaLinhas(nsus + " AND CFGNSU_SERV_NSU = 2"), 1) << log;
  EXPECT_EQ(ContaLinhas(nsus), 2);
  EXPECT_EQ(ContaLinhas(FilaNacional()), 1);
  EXPECT_EQ(UltimoNSUNacional(), "1");
  falhas.Regra({});
}

// A provider that masks the issuer's CNPJ: the note is stored with the
// CNPJ's digits and found again on the next run (one row).
// Files a power cut left empty or cut short are no documents: the issued
// note's file is written again and its row gets the note, and an empty
// cancellation event beside a national note does not make it cancelled nor
// go to the queue as its XML.
TEST_F(ConsultaNFSeTest, ArquivoVazioOuCortadoNaoEhDocumento) {
  Tabela();
  const std::string meu = CNPJ();
  servico.ResponderSequencia("/proprio", testnfse::kAcaoFaixa, {Lista("ConsultarNfseFaixa", {{"601", meu}})});
  const fs::path prestada = home.path() / CNPJ() / "NFSe" / "XML" / "601-NFSe.xml";
  fs::create_directories(prestada.parent_path());
  std::ofstream(prestada, std::ios::binary) << "<CompNfse><Nfse><InfNfse><Numero>6";
  const std::string k1 = ChaveNacional(61);
  api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, k1, NotaNacional(k1, 1))}));
  api.ResponderDFe(2, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
  fs::create_directories(PastaTomados() / "NACIONAL");
  std::ofstream(PastaTomados() / "NACIONAL" / (k1 + "105102001-procEveNFSe.xml"), std::ios::binary);
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(true, true);

  const std::string servicos = "SELECT * FROM SERVICOS WHERE SERV_FK_EMPRESA = " + Id() + " AND SERV_NUMERO = 601";
  EXPECT_NE(log.find("SALVANDO ARQUIVO XML NFS-E. 601"), std::string::npos) << log;
  EXPECT_NE(platform::DecodeBase64(Valor(servicos, "SERV_XML")).find("601"), std::string::npos) << log;
  EXPECT_EQ(platform::DecodeBase64(Valor(servicos, "SERV_XML")), testsupport::ReadFileBytes(prestada));
  const std::string fila = FilaNacional() + " AND NFSEPROC_CHAVE = '" + k1 + "'";
  EXPECT_EQ(Valor(fila, "NFSEPROC_SITUACAO"), "R") << log;
  EXPECT_NE(platform::DecodeBase64(Valor(fila, "NFSEPROC_XML")).find(k1), std::string::npos) << log;
}

TEST_F(ConsultaNFSeTest, TomadaComCNPJMascaradoNaoDuplica) {
  Tabela();
  RespondeTomados({{"/m3523404", Lista("ConsultarNfseServicoTomado", {{"31", "33.444.555/0001-66"}})}});
  NovoControleNFSe();
  std::string log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"[ itatiba ]", "NFS-e Numero....: 31", "gravando xml nota...", "finalizando..."});
  log = ExecutaNFSe(true, false);
  EsperaEmOrdem(log, {"[ itatiba ]", "NFS-e 31 - JÁ PROCESSADO ANTERIORMENTE."});
  // Its XML row is found with it: not stored again.
  EXPECT_EQ(log.find("REGISTRADA SEM XML"), std::string::npos) << log;
  const std::string sql = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql), 1);
  EXPECT_EQ(Valor(sql, "NFSTM_CNPJ_EMIT"), "33444555000166");
}

// The stand-in refuses the XML row of a taken note once: the note is never
// left recorded without its XML for good. Its row is removed, or, when the
// removal is refused too, the next run stores the XML for it; either way the
// next run ends with one note row and its XML.
TEST_F(ConsultaNFSeTest, TomadaSemXmlCompletadaNaProximaExecucao) {
  std::atomic<bool> xmlRecusado{false}, remocaoRecusada{false};
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  struct Caso {
    const char* nome;
    bool recusaRemocao;
    int notasDepoisDaRecusa;
    std::vector<std::string> linhasDaSegunda;
  };
  for (const Caso& c : {Caso{"nota removida", false, 0, {"gravando informação da nota fiscal...", "finalizando..."}},
                        Caso{"remoção recusada", true, 1,
                             {"nfs-e 41 registrada sem xml anteriormente. gravando xml nota...", "finalizando...",
                              "NFS-e 41 - JÁ PROCESSADO ANTERIORMENTE."}}}) {
    SCOPED_TRACE(c.nome);
    dados = NovaEmpresa();
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    Tabela();
    RespondeTomados({{"/m3523404", Lista("ConsultarNfseServicoTomado", {{"41", "33444555000166"}})}});
    xmlRecusado = false;
    remocaoRecusada = !c.recusaRemocao;
    falhas.Regra([&](const fakes::Request& r) {
      if (r.method == "PUT" && r.path.find("NFS_TOMADOS_XML") != std::string::npos && !xmlRecusado.exchange(true))
        return testsupport::TFalhaCentral::Recusa;
      if (r.method == "DELETE" && r.path.find("/NFS_TOMADOS/") != std::string::npos && !remocaoRecusada.exchange(true))
        return testsupport::TFalhaCentral::Recusa;
      return testsupport::TFalhaCentral::Nenhuma;
    });
    const std::string notas = "SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id();
    const std::string xmls = "SELECT X.* FROM NFS_TOMADOS_XML X INNER JOIN NFS_TOMADOS T ON T.NFSTM_ID = "
                             "X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " + Id();
    NovoControleNFSe();
    std::string log = ExecutaNFSe(true, false);
    EXPECT_TRUE(xmlRecusado);
    EsperaEmOrdem(log, {"gravando xml nota...", "erro ao gravar nfs-e tomada."});
    EXPECT_EQ(log.find("NÃO FOI POSSÍVEL REMOVER A NFS-E 41") != std::string::npos, c.recusaRemocao) << log;
    EXPECT_EQ(ContaLinhas(notas), c.notasDepoisDaRecusa);
    EXPECT_EQ(ContaLinhas(xmls), 0);

    log = ExecutaNFSe(true, false);
    EsperaEmOrdem(log, c.linhasDaSegunda);
    EXPECT_EQ(ContaLinhas(notas), 1);
    EXPECT_EQ(ContaLinhas(xmls), 1);
    EXPECT_NE(platform::DecodeBase64(Valor(xmls, "NFSTMDS_XML_ARQUIVO")).find("<Numero>41</Numero>"), std::string::npos);
    falhas.Regra({});
  }
}

// The window with every box ticked, offscreen: the real NF-e and CT-e
// components against the fake national NF-e and CT-e services, the company's
// issued services and the twenty municipalities against the fake NFS-e
// service, and the national NFS-e API, in one run. Every document ends in
// its queue on the central stand-in.
// A run of the window with every box ticked against the fakes (see
// JanelaComTodasAsCaixas), ended: what the checks after it look at.
struct TConsultaCompleta {
  std::unique_ptr<ui::TApplication> app;
  std::unique_ptr<testsupport::ServicosNacionaisFalsos> nacionais;
  std::string chaveNFe, chaveCTe, chaveNacional, memo;
  std::unique_ptr<TfrmConsultaDFe> janela;
};

class ConsultaCompleta : public ConsultaNFSeTest {
 protected:
  void ConsultaComTodasAsCaixas(TConsultaCompleta& r);
};

void ConsultaCompleta::ConsultaComTodasAsCaixas(TConsultaCompleta& r) {
  static int argc = 1;
  static char nome[] = "win_download_tests";
  static char* argv[] = {nome, nullptr};
  if (!qApp) r.app = std::make_unique<ui::TApplication>(argc, argv);
  ASSERT_TRUE(ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
  r.nacionais = std::make_unique<testsupport::ServicosNacionaisFalsos>(home.path());
  auto& nacionais = *r.nacionais;
  // The fake's CT-e is dated 2024; the NF-e is issued yesterday (older ones
  // are past the download period).
  Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_DATA_INICIO_CONSULTA", platform::TFieldType::ftDateTime,
         "01/01/2020");
  const std::string fornecedor = "61585865000151", transportadora = "02012862000160";
  r.chaveNFe = Chave(fornecedor, 91);
  r.chaveCTe = Chave(transportadora, 92, 57);
  nacionais.distNFe.Responder(fakes::UmDocumento(
      "procNFe_v4.00.xsd",
      platform::ReplaceAll(fakes::XmlNFeProc(r.chaveNFe, fornecedor, "FORNECEDOR TESTE LTDA"), "2024-05-03T08:00:00-03:00",
                           platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", platform::Now() - 1))));
  nacionais.distCTe.Responder(fakes::UmDocumento(
      "procCTe_v4.00.xsd", fakes::XmlCTeProc(r.chaveCTe, transportadora, "TRANSPORTADORA RAPIDO SUL LTDA")));

  Tabela();
  const std::string meu = CNPJ();
  servico.Responder("/proprio", testnfse::kAcaoFaixa, Lista("ConsultarNfseFaixa", {{"601", meu}}));
  for (const auto& mun : download::MunicipiosTomados())
    servico.Responder("/m" + std::to_string(mun.CodigoIBGE), testnfse::kAcaoTomados,
                      Lista("ConsultarNfseServicoTomado", {{std::to_string(mun.CodigoIBGE), "33444555000166"}}));
  const std::string& k = r.chaveNacional = ChaveNacional(77);
  api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, k, NotaNacional(k, 77))}));
  api.ResponderDFe(2, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));

  TComponentesDFe componentes = CriaComponentesVORu();
  ConfiaNaAutoridade(componentes);
  TLigacaoPrincipal p;
  p.SetConsultaNotas = [](bool) {};
  p.ConsultaNotas = [] { return false; };
  p.JanelaFechada = [] {};
  p.PerfilUsuario = [] { return nullptr; };
  r.janela = std::make_unique<TfrmConsultaDFe>(p, std::move(componentes), relogio.Funcao());
  auto& janela = r.janela;
  ASSERT_TRUE(janela->ChamaForm(dados));
  for (QCheckBox* c : {janela->cbkConsultarNFe, janela->cbkCOnsultarCTe, janela->cbkConsultarNFSe, janela->cbkNacional}) {
    EXPECT_TRUE(c->isEnabled());
    c->setChecked(true);
  }
  janela->btnConsultarDFe->click();
  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((janela->Controle().ConsultaEmAndamento() || !janela->MemoConsulta->toPlainText().contains("END-PROC")) &&
         std::chrono::steady_clock::now() < fim)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  r.memo = janela->MemoConsulta->toPlainText().toStdString();
  EsperaEmOrdem(r.memo, {"iniciando consulta nf-e.", "ambiente nf-e configurado: homologação", "iniciando consulta ct-e.",
                         "iniciando consulta nota fiscal serviço prestado.", "incluindo dados da nfs-e. 601",
                         "iniciando consulta nota fiscal serviço tomados.", "[ MIRASSOL - SP ]",
                         "iniciando consulta nota fiscal serviço tomados padrão nacional.", "Chave NFS-e: " + k,
                         "PROCESSO CONCLUIDO..."});
}

TEST_F(ConsultaCompleta, JanelaComTodasAsCaixas) {
  TConsultaCompleta consulta;
  ConsultaComTodasAsCaixas(consulta);
  if (HasFatalFailure()) return;
  auto& nacionais = *consulta.nacionais;
  auto& janela = consulta.janela;
  const std::string &chaveNFe = consulta.chaveNFe, &chaveCTe = consulta.chaveCTe, &k = consulta.chaveNacional,
                    &memo = consulta.memo;

  // NF-e and CT-e: both services asked, both documents queued with their XML.
  EXPECT_FALSE(nacionais.distNFe.Pedidos().empty()) << memo;
  EXPECT_FALSE(nacionais.distCTe.Pedidos().empty()) << memo;
  const std::string fila = "SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() + " AND NFPROC_CHAVE = '";
  EXPECT_EQ(Valor(fila + chaveNFe + "'", "NFPROC_TIPO"), "N") << memo;
  EXPECT_EQ(Valor(fila + chaveNFe + "'", "NFPROC_REGISTRO_PROCESSADO"), "N") << memo;
  EXPECT_NE(platform::DecodeBase64(Valor(fila + chaveNFe + "'", "NFPROC_XML")).find(chaveNFe), std::string::npos);
  EXPECT_EQ(Valor(fila + chaveCTe + "'", "NFPROC_TIPO"), "C") << memo;
  EXPECT_NE(platform::DecodeBase64(Valor(fila + chaveCTe + "'", "NFPROC_XML")).find(chaveCTe), std::string::npos);
  // NFS-e: the issued note, one taken note per municipality with its XML,
  // the national document with its XML.
  EXPECT_EQ(ContaLinhas("SELECT * FROM SERVICOS WHERE SERV_FK_EMPRESA = " + Id() + " AND SERV_NUMERO = 601"), 1);
  EXPECT_EQ(ContaLinhas("SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id()), 20);
  EXPECT_EQ(ContaLinhas("SELECT X.* FROM NFS_TOMADOS_XML X INNER JOIN NFS_TOMADOS T ON T.NFSTM_ID = "
                        "X.NFSTMDS_XML_FK_NFS WHERE T.NFSTM_FK_EMPRESA = " + Id()),
            20);
  const std::string nacional = FilaNacional();
  EXPECT_EQ(ContaLinhas(nacional), 1);
  EXPECT_NE(platform::DecodeBase64(Valor(nacional, "NFSEPROC_XML")).find(k), std::string::npos);

  // With TRELVANO_CAPTURA=<prefix> the picture of the window after the run
  // is kept as <prefix>-consulta-dfe-nfse.png.
  janela->resize(1100, 700);
  const QImage imagem = janela->grab().toImage();
  EXPECT_FALSE(imagem.isNull());
  if (const QByteArray prefixo = qgetenv("TRELVANO_CAPTURA"); !prefixo.isEmpty()) {
    EXPECT_TRUE(imagem.save(QString::fromLocal8Bit(prefixo) + "-consulta-dfe-nfse.png", "PNG"));
  }
  janela.reset();
}

// A company's documents are confidential: after a whole run under the usual
// umask (022), the company's folder and every folder below it are readable
// by this account alone (0700), and so is every file (0600). A folder an
// older program left open is closed by the next run, its files too.
TEST_F(ConsultaCompleta, DadosDaEmpresaSoParaEstaConta) {
  const mode_t anterior = ::umask(022);
  const fs::path pasta = PastaEmpresa(dados.EmpresaAtivaCNPJ);
  // Left open by an older program: a folder and a file of an earlier run.
  fs::create_directories(pasta / "Download" / "2023");
  testsupport::WriteFileBytes(pasta / "Download" / "2023" / "antiga-nfe.xml", "<nfeProc/>");
  fs::permissions(pasta, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  TConsultaCompleta consulta;
  ConsultaComTodasAsCaixas(consulta);
  consulta.janela.reset();
  ::umask(anterior);
  if (HasFatalFailure()) return;
  std::vector<std::string> abertos;
  int arquivos = 0;
  const auto confere = [&](const fs::path& p) {
    struct stat st {};
    ASSERT_EQ(::lstat(p.c_str(), &st), 0) << p;
    const mode_t modo = st.st_mode & 07777, esperado = S_ISDIR(st.st_mode) ? 0700 : 0600;
    arquivos += S_ISREG(st.st_mode);
    if (modo != esperado) {
      char texto[16];
      std::snprintf(texto, sizeof texto, "%04o ", static_cast<unsigned>(modo));
      abertos.push_back(texto + p.lexically_relative(home.path()).string());
    }
  };
  confere(pasta);
  for (const auto& e : fs::recursive_directory_iterator(pasta)) confere(e.path());
  EXPECT_GT(arquivos, 30) << "a consulta gravou poucos arquivos";
  EXPECT_TRUE(abertos.empty()) << platform::JoinStrings(abertos, "\n");
}

}  // namespace
}  // namespace downloadtest
