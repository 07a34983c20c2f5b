// The NFS-e steps of the download run against the real central stand-in, a
// fake municipal NFS-e service and a fake national API (loopback TLS, the
// company's certificate from the central server): the issued-services
// consult into SERVICOS, the twenty municipal passes into NFS_TOMADOS and
// NFS_TOMADOS_XML, and the national NSU loop into NFSE_PROCESSAMENTO.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DownloadFixture.h"
#include "fakes/FakeNFSe.h"
#include "fakes/FakeNFSeNacional.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/nacional/RegistroNacional.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "support/Files.h"
#include "windows/download/ConsultaDFe.h"
#include "windows/download/ConsultaNFSe.h"
#include "ui/Application.h"
#include "../../nfse/framework/AmbienteNFSe.h"
#include "../../nfse/framework/ProvedorTeste.h"
#include "../../nfse/nacional/AmbienteNacional.h"
#include "support/Fixtures.h"

namespace downloadtest {
namespace {

using fakes::FakeNFSe;
using fakes::FakeNFSeNacional;

// The test dialect, also answering the consult by period and telling a
// cancelled note ("<Cancelada/>" in the note).
class TLeitorCancelamento : public testnfse::TLeitorTeste {
 public:
  using testnfse::TLeitorTeste::TLeitorTeste;
  bool LerXml() override {
    const bool cancelada = Arquivo().find("Cancelada") != std::string::npos;
    testnfse::TLeitorTeste::LerXml();
    auto& n = NFSe();
    n.SituacaoNfse = cancelada ? nfse::TStatusNFSe::snCancelado : nfse::TStatusNFSe::snNormal;
    n.Servico.Valores.ValorServicos = 150.5;
    n.Servico.Valores.ValorLiquidoNfse = 140.25;
    n.DataEmissao = platform::EncodeDate(2026, 11, 20);
    n.Prestador.Endereco.CodigoMunicipio = "3550308";
    n.Prestador.Endereco.UF = "SP";
    return true;
  }
};

class TProvedorDownload : public testnfse::TProvedorTeste {
 public:
  using testnfse::TProvedorTeste::TProvedorTeste;

 protected:
  std::unique_ptr<nfse::TNFSeRClass> CriarLeitorXml(nfse::TNFSe& n) override {
    return nfse::CriarLeitorNFSe<TLeitorCancelamento>(shared_from_this(), n);
  }
};

// One note of the test dialect's list replies.
struct Nota {
  std::string numero;
  std::string cnpjPrestador;
  bool cancelada = false;
};

// A list reply of the test dialect (SOAP 1.1, the list escaped in
// "outputXML"), with messages when given.
fakes::Reply Lista(const std::string& operacao, const std::vector<Nota>& notas,
                   const std::vector<std::string>& mensagens = {}) {
  std::string xml = "<" + operacao + "Resposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">";
  if (!mensagens.empty()) {
    xml += "<ListaMensagemRetorno>";
    for (const auto& m : mensagens)
      xml += "<MensagemRetorno><Codigo>" + m + "</Codigo><Mensagem>Recusada " + m +
             "</Mensagem><Correcao>Corrija</Correcao></MensagemRetorno>";
    xml += "</ListaMensagemRetorno>";
  }
  if (!notas.empty()) {
    xml += "<ListaNfse>";
    for (const auto& n : notas)
      xml += "<CompNfse><Nfse versao=\"2.02\"><InfNfse Id=\"nfse" + n.numero + "\"><Numero>" + n.numero +
             "</Numero><CodigoVerificacao>CV" + n.numero + "</CodigoVerificacao><OutrasInformacoes>Nota " +
             n.numero + "</OutrasInformacoes><PrestadorServico><IdentificacaoPrestador><CpfCnpj><Cnpj>" +
             n.cnpjPrestador +
             "</Cnpj></CpfCnpj></IdentificacaoPrestador><RazaoSocial>Oficina São João</RazaoSocial>"
             "</PrestadorServico><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Servico>"
             "<ItemListaServico>14.01</ItemListaServico><Discriminacao>Revisão completa</Discriminacao></Servico>"
             "<TomadorServico><RazaoSocial>Empresa Tomadora</RazaoSocial></TomadorServico>"
             "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico>" +
             std::string(n.cancelada ? "<Cancelada/>" : "") + "</InfNfse></Nfse></CompNfse>";
    xml += "</ListaNfse>";
  }
  xml += "</" + operacao + "Resposta>";
  std::string escapado = platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(xml, "&", "&amp;"), "<", "&lt;"),
                                              ">", "&gt;");
  return FakeNFSe::Soap11("<" + operacao + "Response xmlns=\"http://nfse.abrasf.org.br\"><outputXML>" + escapado +
                          "</outputXML></" + operacao + "Response>");
}

// A national note of the fixture with its key; its DPS number is the note's.
std::string NotaNacional(const std::string& chave, int numero) { return testnfse::NFSeNacional(chave, numero, numero); }

using testnfse::ChaveNacional;

class ConsultaNFSeTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    nfse::RegistrarPadraoNacionalNFSe();
    fakes::SharedPki().WriteCaFile((home.path() / "ca.pem").string());
    // The company keeps its certificate on the central server.
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    Altera("EMPRESA", "EMP_ID", Id(), "EMP_INSC_MUNICIPAL", platform::TFieldType::ftString, "12.345-6");
    dados.EmpresaAtivaCodIBGE = "9999001";
    fs::create_directories(home.path() / "Schemas" / "NFSe" / "WebISS" / "2.02");
    testsupport::WriteFileBytes(
        home.path() / "Schemas" / "NFSe" / "WebISS" / "2.02" / "nfse.xsd",
        testnfse::SchemaAberto(testnfse::kNsAbrasf, {"ConsultarNfseServicoTomadoEnvio", "ConsultarNfseFaixaEnvio"}));
  }

  // The municipality table: the company's own municipality, the twenty of
  // the taken-services consult (each its own path, `sem` without address,
  // `semProvedor` without provider) and the national section.
  void Tabela(int semEndereco = 0, int semProvedor = 0, const std::string& provedorProprio = "WebISS",
              const std::string& versaoPropria = "2.02") {
    std::string t = api.SecaoTabela() + "\n[9999001]\nNome=Cidade Teste\nUF=SP\nProvedor=" + provedorProprio +
                    "\nVersao=" + versaoPropria + "\n" +
                    "ProRecepcionar=" + servico.Url("/proprio") + "\n";
    for (const auto& m : download::MunicipiosTomados()) {
      const std::string c = std::to_string(m.CodigoIBGE);
      t += "\n[" + c + "]\nNome=Municipio " + c + "\nUF=SP\nProvedor=" + (m.CodigoIBGE == semProvedor ? "" : "WebISS") +
           "\nVersao=2.02\n";
      if (m.CodigoIBGE != semEndereco) t += "ProRecepcionar=" + servico.Url("/m" + c) + "\n";
    }
    testsupport::WriteFileBytes(home.path() / "VORuNFSeServicos.ini", platform::Utf8ToCp1252(t));
  }

  // Scripted NF-e and CT-e components (nothing to download) and the real
  // NFS-e components trusting the test authority.
  TComponentesDFe Componentes(int timeOut = 20000) {
    TComponentesDFe c;
    c.NFeConsulta = std::make_unique<NFeRoteirizada>();
    c.NFeCiencia = std::make_unique<NFeRoteirizada>();
    c.NFeDownload = std::make_unique<NFeRoteirizada>();
    c.CTeConsulta = std::make_unique<CTeRoteirizada>();
    c.CTeDownload = std::make_unique<CTeRoteirizada>();
    for (auto* p : {&c.NFSeConsultaNew, &c.NFSTomados}) {
      *p = std::make_unique<nfse::TVORuNFSe>();
      (*p)->SSL().ArquivoCA = (home.path() / "ca.pem").string();
    }
    c.NFSeConsultaNew->Configuracoes().Arquivos().Salvar = false;
    c.NFSTomados->Configuracoes().Arquivos().Salvar = true;
    c.TimeOutNFSe = timeOut;
    return c;
  }

  void NovoControleNFSe(int timeOut = 20000) {
    controle = std::make_unique<TConsultaDFeControle>(visao, Componentes(timeOut), relogio.Funcao(), [] {});
    controle->ChamaForm(dados);
  }

  std::string ExecutaNFSe(bool municipal, bool nacional) {
    TOpcoesConsulta o;
    o.ConsultarNFe = false;
    o.ConsultarCTe = false;
    o.ConsultarNFSe = municipal;
    o.Nacional = nacional;
    return Executa(o);
  }

  fs::path PastaTomados() const { return home.path() / CNPJ() / "NFSe" / "Tomados" / "XML"; }

  testnfse::RegistroTemporario registro{"TVORuNFSeProviderWebISS202", &nfse::CriadorDeProvedor<TProvedorDownload>};
  fakes::TlsServer srv{fakes::SharedPki()};
  FakeNFSe servico{srv};
  fakes::TlsServer srvNacional{fakes::SharedPki()};
  FakeNFSeNacional api{srvNacional};
};

// Lines of the log in the order given (each must follow the previous one).
void EsperaEmOrdem(const std::string& log, const std::vector<std::string>& linhas) {
  size_t pos = 0;
  for (const auto& l : linhas) {
    const auto achado = log.find(platform::AnsiUpperCase(l), pos);
    ASSERT_NE(achado, std::string::npos) << "falta, nesta ordem: " << l << "\n" << log;
    pos = achado + l.size();
  }
}

TEST_F(ConsultaNFSeTest, ServicosPrestadosInseridosEDepoisCancelados) {
  Tabela();
  const std::string meu = CNPJ();
  servico.ResponderSequencia(
      "/proprio", testnfse::kAcaoFaixa,
      {Lista("ConsultarNfseFaixa", {{"501", meu}, {"502", "99888777000155"}, {"503", meu, true}, {"X9", meu}}),
       Lista("ConsultarNfseFaixa", {{"501", meu, true}})});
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
                      "fim consulta nfs-e tomados ************", "PROCESSO CONCLUIDO"});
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
  EXPECT_TRUE(fs::exists(PastaTomados() / "ITATIBA" / "11-nfse.xml"));
  EXPECT_TRUE(fs::exists(PastaTomados() / "MIRASSOL" / "21-nfse.xml"));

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

// The national loop: three batches then "no documents"; rows, files and the
// stored NSU; the next run resumes without queuing a document twice.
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
  NovoControleNFSe();
  std::string log = ExecutaNFSe(false, true);
  EsperaEmOrdem(log, {"iniciando consulta nota fiscal serviço tomados padrão nacional.",
                      "configurando [ PADRÃO NACIONAL ]", "Chave NFS-e: " + k1, "Chave NFS-e: " + k2,
                      "Chave NFS-e: " + k3, "Chave NFS-e: " + k4, "TENTATIVA DE BAIXAR XML PELA CHAVE...",
                      "ERRO NÃO FOI POSSIVEL BAIXAR O XML.", "Chave NFS-e: " + ChaveNacional(5),
                      "NÃO HÁ NOTAS SERVIÇO PADRÃO NACIONAL NA CONSULTA REALIZADA...",
                      "fim consulta nfs-e tomados ************"});
  std::vector<std::string> pedidos;
  for (const auto& r : api.Requisicoes())
    if (r.path.rfind("/contribuintes/DFe/", 0) == 0) pedidos.push_back(r.path.substr(19));
  EXPECT_EQ(pedidos, (std::vector<std::string>{"0", "3", "4", "6"}));

  const std::string sql = "SELECT * FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql), 5);
  // Blobs travel as Base64.
  EXPECT_NE(platform::DecodeBase64(Valor(sql + " AND NFSEPROC_CHAVE = '" + k1 + "'", "NFSEPROC_XML")).find(k1),
            std::string::npos);
  EXPECT_EQ(Valor(sql + " AND NFSEPROC_CHAVE = '" + k1 + "'", "NFSEPROC_SITUACAO"), "R");
  EXPECT_EQ(Valor(sql + " AND NFSEPROC_CHAVE = '" + k4 + "'", "NFSEPROC_XML"), "");
  EXPECT_EQ(ContaLinhas("SELECT * FROM CONFIGURACAO_NSU_TOMADOS WHERE CFGNSU_SERV_FK_EMP = " + Id()), 5);
  EXPECT_EQ(Valor("SELECT CONFIG_ULT_NSU_SERV_NACIONAL FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                  "CONFIG_ULT_NSU_SERV_NACIONAL"),
            "5");
  // The queued files are gone from the folder.
  EXPECT_FALSE(fs::exists(PastaTomados() / "NACIONAL" / (k1 + "-nfse.xml")));

  // The next run asks from the stored NSU; the document there is not queued again.
  api.ResponderDFe(5, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS",
                                             {FakeNFSeNacional::NFSe(5, ChaveNacional(5), NotaNacional(ChaveNacional(5), 5))}));
  log = ExecutaNFSe(false, true);
  EXPECT_EQ(ContaLinhas(sql), 5);
  EXPECT_EQ(api.Requisicoes().back().path, "/contribuintes/DFe/6");
}

// A write the central server refuses: the NSU stays before the document
// that was not queued, and the batch is asked again a bounded number of times.
TEST_F(ConsultaNFSeTest, NacionalGravacaoRecusadaNaoPassaONSU) {
  Tabela();
  const std::string k1 = ChaveNacional(11), k2 = ChaveNacional(12);
  // The second document's key is wider than the column allows: the stand-in
  // refuses its row.
  const std::string longa = k2 + std::string(30, '9');
  api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, k1, NotaNacional(k1, 11)),
                                                                        FakeNFSeNacional::NFSe(2, longa, NotaNacional(k2, 12))}));
  api.ResponderDFe(1, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, k1, NotaNacional(k1, 11)),
                                                                        FakeNFSeNacional::NFSe(2, longa, NotaNacional(k2, 12))}));
  NovoControleNFSe();
  const std::string log = ExecutaNFSe(false, true);
  EsperaEmOrdem(log, {"Chave NFS-e: " + k1, "ERRO AO GRAVAR NFSE PROCESSAMENTO.", "ERRO AO GRAVAR NFSE PROCESSAMENTO.",
                      "ERRO AO GRAVAR NFSE PROCESSAMENTO.", "vezes seguidas", "fim consulta nfs-e tomados"});
  const std::string sql = "SELECT * FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_FK_EMPRESA = " + Id();
  EXPECT_EQ(ContaLinhas(sql), 1);
  EXPECT_EQ(Valor("SELECT CONFIG_ULT_NSU_SERV_NACIONAL FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(),
                  "CONFIG_ULT_NSU_SERV_NACIONAL"),
            "1");
}

// The window with every box ticked: NF-e, CT-e, the company's issued
// services, the twenty municipalities and the national environment in one
// run, offscreen, with a picture of the window after it.
TEST_F(ConsultaNFSeTest, JanelaComTodasAsCaixas) {
  static int argc = 1;
  static char nome[] = "win_download_tests";
  static char* argv[] = {nome, nullptr};
  std::unique_ptr<ui::TApplication> app;
  if (!qApp) app = std::make_unique<ui::TApplication>(argc, argv);
  Tabela();
  const std::string meu = CNPJ();
  servico.Responder("/proprio", testnfse::kAcaoFaixa, Lista("ConsultarNfseFaixa", {{"601", meu}}));
  for (const auto& mun : download::MunicipiosTomados())
    servico.Responder("/m" + std::to_string(mun.CodigoIBGE), testnfse::kAcaoTomados,
                      Lista("ConsultarNfseServicoTomado", {{std::to_string(mun.CodigoIBGE), "33444555000166"}}));
  const std::string k = ChaveNacional(77);
  api.ResponderDFe(0, FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, k, NotaNacional(k, 77))}));
  api.ResponderDFe(2, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));

  TLigacaoPrincipal p;
  p.SetConsultaNotas = [](bool) {};
  p.ConsultaNotas = [] { return false; };
  p.JanelaFechada = [] {};
  p.PerfilUsuario = [] { return nullptr; };
  auto janela = std::make_unique<TfrmConsultaDFe>(p, Componentes(), relogio.Funcao());
  ASSERT_TRUE(janela->ChamaForm(dados));
  for (QCheckBox* c : {janela->cbkConsultarNFe, janela->cbkCOnsultarCTe, janela->cbkConsultarNFSe, janela->cbkNacional}) {
    EXPECT_TRUE(c->isEnabled());
    c->setChecked(true);
  }
  janela->btnConsultarDFe->click();
  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!janela->MemoConsulta->toPlainText().contains("END-PROC") && std::chrono::steady_clock::now() < fim)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const std::string memo = janela->MemoConsulta->toPlainText().toStdString();
  EsperaEmOrdem(memo, {"iniciando consulta nf-e.", "iniciando consulta ct-e.",
                       "iniciando consulta nota fiscal serviço prestado.", "incluindo dados da nfs-e. 601",
                       "iniciando consulta nota fiscal serviço tomados.", "[ MIRASSOL - SP ]",
                       "iniciando consulta nota fiscal serviço tomados padrão nacional.", "Chave NFS-e: " + k,
                       "PROCESSO CONCLUIDO..."});
  EXPECT_EQ(ContaLinhas("SELECT * FROM SERVICOS WHERE SERV_FK_EMPRESA = " + Id()), 1);
  EXPECT_EQ(ContaLinhas("SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id()), 20);
  EXPECT_EQ(ContaLinhas("SELECT * FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_FK_EMPRESA = " + Id()), 1);
  janela->resize(1100, 700);
  janela->grab().save(QString::fromStdString(std::string(TRELVANO_BINARY_DIR) + "/consulta-dfe-nfse.png"));
  janela.reset();
}

}  // namespace
}  // namespace downloadtest
