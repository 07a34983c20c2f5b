/*
 * Drives the CT-e component against fake services over TLS. It covers the disagreement event, the
 * SOAP envelope by state and layout version, the address chosen by key state or contingency form,
 * refusals and rejections, saved files and status changes. It also covers distribution by last NSU
 * and the schema and model names. The fixture writes a service table and minimal event schemas
 * into a temporary company folder. Each event test calls Configurar, fills one event with
 * NovoDesacordo and calls EnviarEvento. The fake records each request it received, so tests
 * compare both what the component kept and what went over the wire.
 */
#include "dfe/cte/VORuCTe.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/core/Exceptions.h"
#include "dfe/cte/EventoCTeTestes.h"
#include "dfe/cte/ExceptionsCTe.h"
#include "dfe/nfe/AmbienteDistribuicao.h"
#include "fakes/FakeEventosCTe.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using dfe::EVORuDFeException;
using dfe::TpcnTipoAmbiente;
using dfe::cte::TVORuCTe;
using testcte::ChaveCTe;
using testcte::PreencherDesacordo;

// This minimal event schema checks element order, a 44-digit chCTe, and an Id of "ID" plus 52 or
// 53 digits. That is 6 + 44 + 2 for the 3.00 sequence or 6 + 44 + 3 for 4.00, so both layouts
// pass. The detail and the signature are skipped.
constexpr const char* kSchemaEvento = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns="http://www.portalfiscal.inf.br/cte" targetNamespace="http://www.portalfiscal.inf.br/cte"
    elementFormDefault="qualified">
  <xs:simpleType name="Digitos44"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{44}"/></xs:restriction></xs:simpleType>
  <xs:element name="eventoCTe">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="infEvento">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="cOrgao" type="xs:string"/>
              <xs:element name="tpAmb" type="xs:string"/>
              <xs:choice><xs:element name="CNPJ" type="xs:string"/><xs:element name="CPF" type="xs:string"/></xs:choice>
              <xs:element name="chCTe" type="Digitos44"/>
              <xs:element name="dhEvento" type="xs:string"/>
              <xs:element name="tpEvento" type="xs:string"/>
              <xs:element name="nSeqEvento" type="xs:string"/>
              <xs:element name="detEvento">
                <xs:complexType>
                  <xs:sequence><xs:any processContents="skip"/></xs:sequence>
                  <xs:attribute name="versaoEvento" type="xs:string" use="required"/>
                </xs:complexType>
              </xs:element>
            </xs:sequence>
            <xs:attribute name="Id" use="required">
              <xs:simpleType><xs:restriction base="xs:ID"><xs:pattern value="ID[0-9]{52,53}"/></xs:restriction></xs:simpleType>
            </xs:attribute>
          </xs:complexType>
        </xs:element>
        <xs:any namespace="http://www.w3.org/2000/09/xmldsig#" processContents="skip"/>
      </xs:sequence>
      <xs:attribute name="versao" type="xs:string" use="required"/>
    </xs:complexType>
  </xs:element>
</xs:schema>)";

// The detail schema fixes the description and the indicator and limits xObs to 15 to 255
// characters. The 12-character "Curta demais" therefore fails in EventoForaDoSchemaNaoEhEnviado.
constexpr const char* kSchemaDesacordo = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="http://www.portalfiscal.inf.br/cte" elementFormDefault="qualified">
  <xs:element name="evPrestDesacordo">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="descEvento" fixed="Prestacao do Servico em Desacordo" type="xs:string"/>
        <xs:element name="indDesacordoOper" fixed="1" type="xs:string"/>
        <xs:element name="xObs">
          <xs:simpleType><xs:restriction base="xs:string"><xs:minLength value="15"/><xs:maxLength value="255"/></xs:restriction></xs:simpleType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>)";

// A company folder with schemas and a service table that sends the event
// reception of SP and MT to the fake, and a CT-e component configured for
// the state given.
class EventoCTeComFake : public ::testing::Test {
 protected:
  // Runs before each test, while the component is set up later by Configurar so each test picks
  // its state. SP also gets a RecepcaoEvento_3.00 entry, which Versao300 needs.
  void SetUp() override {
    // The contingency authorizers answer at the addresses of the states
    // that host them.
    testdist::GravarArquivo(home.path() / "VORuCTeServicos.ini",
           sefaz.SecaoServicos("SP") + "RecepcaoEvento_3.00=" + sefaz.Url("SP") + "\n" + sefaz.SecaoServicos("MT") +
               "[CTe_SVC-RS_H]\nRecepcaoEvento_4.00=" +
               sefaz.Url("RS") + "\n[CTe_SVC-SP_H]\nRecepcaoEvento_4.00=" + sefaz.Url("SP") + "\n");
    // The same two schemas are installed under both version names, so the 3.00 layout is checked
    // against the same rules as 4.00.
    testdist::GravarArquivo(schemas / "EventoCTe_v4.00.xsd", kSchemaEvento);
    testdist::GravarArquivo(schemas / "evPrestDesacordo_v4.00.xsd", kSchemaDesacordo);
    testdist::GravarArquivo(schemas / "EventoCTe_v3.00.xsd", kSchemaEvento);
    testdist::GravarArquivo(schemas / "evPrestDesacordo_v3.00.xsd", kSchemaDesacordo);
    // The fake's CA is written here so the component accepts the fake server once Configurar
    // points SSL().ArquivoCA at this file.
    fakes::SharedPki().WriteCaFile((home.path() / "ca.pem").string());
  }

  // Can be called again inside a test to switch state, as EnvelopePorEstado does. It sets the test
  // certificate, the homologation environment and the fixture's schema and save folders.
  void Configurar(const std::string& uf) {
    auto& c = cte.Configuracoes();
    fakes::ConfigurarCertificadoDeTeste(c);
    c.WebServices().SetUF(uf);
    c.WebServices().SetAmbiente(TpcnTipoAmbiente::taHomologacao);
    c.Arquivos().SetPathSchemas(schemas.string());
    c.Arquivos().SetPathSalvar(salvar.string());
    cte.SSL().ArquivoCA = (home.path() / "ca.pem").string();
  }

  // The management window's road: one disagreement event, batch number 1.
  dfe::cte::TInfEvento& NovoDesacordo(int codigoUF) {
    // Clearing first leaves exactly one event in each loop pass, because the component refuses
    // batches of more than one (see LotesRecusadosAntesDoEnvio).
    cte.EventoCTe().Evento.Clear();
    auto& e = cte.EventoCTe().Evento.Add().InfEvento;
    PreencherDesacordo(e, ChaveCTe(codigoUF));
    return e;
  }

  testsupport::ScopedAppHome home;
  // Members are built in declaration order, so schemas and salvar come after home, and the fake
  // comes after srv, which it uses.
  fs::path schemas = home.path() / "Schemas" / "CTe";
  fs::path salvar = home.path() / "Salvar";
  fakes::TlsServer srv{fakes::SharedPki()};
  fakes::FakeEventosCTe sefaz{srv};
  TVORuCTe cte;
};

// Each accepted status (134, 135, 136) is handled the same way. The status reaches the service
// object and the list item, and the processed event is saved and can be read back.
TEST_F(EventoCTeComFake, EventoAceitoPorStatus) {
  Configurar("SP");
  for (int cStat : {134, 135, 136}) {
    SCOPED_TRACE(cStat);
    sefaz.Responder(fakes::RespostaEventoCTe::Aceita(cStat));
    NovoDesacordo(35);
    ASSERT_TRUE(cte.EnviarEvento(1));

    auto& env = cte.WebServices().EnvEvento();
    EXPECT_EQ(env.cStat(), cStat);
    EXPECT_EQ(env.EventoRetorno().cStat, cStat);
    const auto& item = cte.EventoCTe().Evento[0];
    EXPECT_EQ(item.RetInfEvento.cStat, cStat);
    EXPECT_EQ(item.RetInfEvento.nProt, "135240000000101");
    EXPECT_EQ(item.RetInfEvento.dhRegEvento, platform::EncodeDateTime(2024, 5, 10, 14, 3, 0));

    // The processed event is saved under the digits of its Id and reads back.
    const std::string id = item.InfEvento.Id;
    ASSERT_EQ(id, "ID610110" + item.InfEvento.chCTe + "001");
    // The name is the Id without its "ID" prefix, so 610110 + key + 001, followed by
    // "-procEventoCTe.xml".
    const fs::path arquivo = salvar / (id.substr(2) + "-procEventoCTe.xml");
    EXPECT_EQ(item.RetInfEvento.NomeArquivo, arquivo.string());
    const std::string proc = testsupport::ReadFileBytes(arquivo);
    EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoCTe versao=\"4.00\"", 0), 0u);
    // The item keeps the same text that was saved, which starts with the XML declaration and the
    // procEventoCTe root.
    EXPECT_EQ(item.RetInfEvento.XML, proc);
    dfe::cte::TRetEventoCTe lido;
    lido.XmlRetorno = proc;
    // Reading the saved file back through TRetEventoCTe shows it holds the event, its signature
    // and the result together. The accented observation comes back without accents.
    ASSERT_TRUE(lido.LerXml());
    EXPECT_EQ(lido.cStat, cStat);
    EXPECT_EQ(lido.InfEvento.detEvento.xOBS, "Servico nao contratado pelo tomador");
    EXPECT_EQ(lido.signature.URI(), "#" + id);
    std::string erroAssinatura;
    EXPECT_TRUE(cte.SSL().VerificarAssinatura(proc, erroAssinatura, "infEvento")) << erroAssinatura;
  }

  // What the service received: one signed event in the SOAP 1.2 envelope.
  const auto pedidos = sefaz.Pedidos();
  // One request was sent per loop pass, and only the last one is inspected.
  ASSERT_EQ(pedidos.size(), 3u);
  const auto& p = pedidos.back();
  EXPECT_TRUE(p.erros.empty()) << p.erros.front();
  EXPECT_EQ(p.uf, "SP");
  // soap12 is used for SP; MT uses soap (see EnvelopePorEstado).
  EXPECT_EQ(p.prefixoSoap, "soap12");
  EXPECT_EQ(p.soapAction, "http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoEventoV4/cteRecepcaoEvento");
  EXPECT_EQ(p.wsdl, "http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoEventoV4");
  EXPECT_TRUE(p.assinado);
  EXPECT_EQ(p.tpEvento, "610110");
  EXPECT_EQ(p.indDesacordoOper, "1");
  EXPECT_EQ(p.xObs, "Servico nao contratado pelo tomador");
  std::string erro;
  // The signature is verified over infEvento on the event as the fake received it, not only on the
  // saved copy.
  EXPECT_TRUE(cte.SSL().VerificarAssinatura(p.eventoCTe, erro, "infEvento")) << erro;
}

// The CT-e envelope: XML declaration, prefix "soap" when the component is
// set up for Mato Grosso (51) and "soap12" for any other state, the body
// alone (no header) holding the signed event.
TEST_F(EventoCTeComFake, EnvelopePorEstado) {
  const struct {
    const char* uf;
    int codigo;
    const char* prefixo;
  } casos[] = {{"MT", 51, "soap"}, {"SP", 35, "soap12"}};
  // One answer is set once and serves both passes.
  sefaz.Responder(fakes::RespostaEventoCTe::Aceita(135));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.uf);
    // Reconfiguring the same component switches its state between the passes.
    Configurar(c.uf);
    NovoDesacordo(c.codigo);
    ASSERT_TRUE(cte.EnviarEvento(1));

    const std::string& dados = cte.WebServices().EnvEvento().DadosMsg();
    const std::string id = cte.EventoCTe().Evento[0].InfEvento.Id;
    EXPECT_EQ(dados.rfind("<eventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><infEvento Id=\"" +
                              id + "\">",
                          0),
              0u);
    // The last 24 characters, "</Signature></eventoCTe>", show the signature is the final child of
    // the event.
    EXPECT_EQ(dados.substr(dados.size() - 24), "</Signature></eventoCTe>");
    const std::string p = c.prefixo;
    // The whole request body is compared exactly, so any change in the envelope's attributes or
    // their order, or any added header, fails here.
    EXPECT_EQ(srv.Requests().back().body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + p +
                  ":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:" +
                  p + "=\"http://www.w3.org/2003/05/soap-envelope\"><" + p +
                  ":Body><cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoEventoV4\">" + dados +
                  "</cteDadosMsg></" + p + ":Body></" + p + ":Envelope>");
    const auto pedido = sefaz.Pedidos().back();
    EXPECT_TRUE(pedido.erros.empty()) << pedido.erros.front();
    EXPECT_EQ(pedido.uf, c.uf);
    EXPECT_EQ(pedido.prefixoSoap, c.prefixo);
    // cOrgao follows the state code of the key, 51 or 35.
    EXPECT_EQ(pedido.cOrgao, std::to_string(c.codigo));
  }
}

// Layout 3.00: the older service name and action, a two-digit sequence in
// the Id, and still no SOAP header.
TEST_F(EventoCTeComFake, Versao300) {
  Configurar("SP");
  // The layout version is set on the configuration before the event is filled. The Id then ends in
  // the two-digit sequence 01.
  cte.Configuracoes().Geral().SetVersaoDF(dfe::cte::TVersaoCTe::ve300);
  sefaz.Responder(fakes::RespostaEventoCTe::Aceita(135));
  NovoDesacordo(35);
  ASSERT_TRUE(cte.EnviarEvento(1));
  const auto p = sefaz.Pedidos().back();
  EXPECT_TRUE(p.erros.empty()) << p.erros.front();
  EXPECT_EQ(p.wsdl, "http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcaoEvento");
  EXPECT_EQ(p.soapAction, "http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcaoEvento/cteRecepcaoEvento");
  EXPECT_EQ(p.versao, "3.00");
  EXPECT_EQ(p.versaoEvento, "3.00");
  EXPECT_EQ(cte.EventoCTe().Evento[0].InfEvento.Id, "ID610110" + p.chCTe + "01");
}

TEST_F(EventoCTeComFake, RespostaNoLog) {
  Configurar("SP");
  std::string log;
  // The handler collects every log line; the bool it receives is left untouched.
  cte.OnGerarLog = [&log](const std::string& linha, bool&) { log += linha; };
  sefaz.Responder(fakes::RespostaEventoCTe::Aceita(135));
  NovoDesacordo(35);
  ASSERT_TRUE(cte.EnviarEvento(1));
  // The log lists the answer's fields one per line, each ending in a space and \r\n, with the
  // receipt time written as dd/mm/yyyy hh:mm:ss.
  EXPECT_NE(log.find("Versão Layout:  \r\nAmbiente: 2 \r\nVersão Aplicativo:  \r\nStatus Código: 135 \r\n"
                     "Status Descrição: Evento registrado e vinculado a CT-e \r\nRecebimento: 10/05/2024 14:03:00 \r\n"),
            std::string::npos)
      << log;
}

// In normal emission the address follows the key's state even though the component is set to MT. A
// contingency form overrides that: teSVCRS goes to the RS section and teSVCSP to SP, even for a
// key of state 43.
TEST_F(EventoCTeComFake, EnderecoPeloEstadoDaChaveOuContingencia) {
  const struct {
    dfe::TpcnTipoEmissao forma;
    int ufChave;
    const char* destino;
  } casos[] = {{dfe::TpcnTipoEmissao::teNormal, 35, "SP"},
               {dfe::TpcnTipoEmissao::teSVCRS, 35, "RS"},
               {dfe::TpcnTipoEmissao::teSVCSP, 43, "SP"}};
  Configurar("MT");
  sefaz.Responder(fakes::RespostaEventoCTe::Aceita(135));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.destino);
    // The form is set on the shared configuration before each pass, so every case starts from its
    // own form.
    cte.Configuracoes().Geral().SetFormaEmissao(c.forma);
    NovoDesacordo(c.ufChave);
    ASSERT_TRUE(cte.EnviarEvento(1));
    EXPECT_EQ(sefaz.Pedidos().back().uf, c.destino);
  }
}

// Rejection 631 makes EnviarEvento throw with the service's motive as its message. The status
// stays on the service object, but the list item's RetInfEvento is not filled and no processed
// file is saved.
TEST_F(EventoCTeComFake, DuplicidadeLevantaComOMotivoEGuardaOStatus) {
  Configurar("SP");
  const auto resposta = fakes::RespostaEventoCTe::Duplicidade("2024-05-09T10:00:00-03:00");
  sefaz.Responder(resposta);
  NovoDesacordo(35);
  try {
    cte.EnviarEvento(1);
    FAIL() << "esperava EVORuDFeException";
  } catch (const EVORuDFeException& e) {
    EXPECT_EQ(std::string(e.what()), resposta.xMotivo);
  }
  auto& env = cte.WebServices().EnvEvento();
  EXPECT_EQ(env.EventoRetorno().cStat, 631);
  // Case-insensitive search for the registration time that the rejection motive carries.
  EXPECT_NE(platform::UpperCase(env.xMotivo()).find("DHREGEVENTO:"), std::string::npos);
  EXPECT_EQ(cte.EventoCTe().Evento[0].RetInfEvento.cStat, 0);
  EXPECT_FALSE(fs::exists(salvar / (cte.EventoCTe().Evento[0].InfEvento.Id.substr(2) + "-procEventoCTe.xml")));
}

// Values of the event item are overridden. nSeqEvento 0 goes out as 1, and the item's production
// environment goes out as 2, the component's homologation setting. The handler sees stCTeEvento
// and then stCTeIdle, and the request and reply files are named after batch number 7.
TEST_F(EventoCTeComFake, SequenciaEAmbienteVemDoComponente) {
  Configurar("SP");
  std::vector<dfe::cte::TStatusVORuCTe> status;
  cte.OnStatusChange = [&status, this](dfe::TVORuDFe&) { status.push_back(cte.Status()); };
  sefaz.Responder(fakes::RespostaEventoCTe::Aceita(135));
  auto& e = NovoDesacordo(35);
  e.nSeqEvento = 0;
  e.tpAmb = TpcnTipoAmbiente::taProducao;
  cte.EnviarEvento(7);
  EXPECT_EQ(status, (std::vector{dfe::cte::TStatusVORuCTe::stCTeEvento, dfe::cte::TStatusVORuCTe::stCTeIdle}));
  const auto pedidos = sefaz.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].nSeqEvento, "1");
  EXPECT_EQ(pedidos[0].tpAmb, "2");
  EXPECT_TRUE(fs::exists(salvar / "7-ped-eve.xml"));
  EXPECT_TRUE(fs::exists(salvar / "7-eve.xml"));
}

// Batch size is checked before anything is sent, and 0, 2 and 21 events each raise their own
// message. For 21, the limit-of-20 message is raised rather than the one-per-batch message.
TEST_F(EventoCTeComFake, LotesRecusadosAntesDoEnvio) {
  const struct {
    int eventos;
    const char* mensagem;
  } casos[] = {
      {0, "ERRO: Nenhum Evento adicionado ao Lote"},
      {2, "ERRO: O envio de eventos do CT-e aceita um evento por lote. Quantidade atual: 2"},
      {21, "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"},
  };
  Configurar("SP");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.eventos);
    cte.EventoCTe().Evento.Clear();
    for (int i = 0; i < c.eventos; ++i) PreencherDesacordo(cte.EventoCTe().Evento.Add().InfEvento, ChaveCTe(35, i + 1));
    try {
      cte.EnviarEvento(1);
      FAIL() << "esperava EVORuDFeException";
    } catch (const EVORuDFeException& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
  // The service object refuses such a batch on its own as well, even when a
  // log handler takes every failure as handled.
  cte.EventoCTe().Evento.Clear();
  for (int i = 0; i < 2; ++i) PreencherDesacordo(cte.EventoCTe().Evento.Add().InfEvento, ChaveCTe(35, i + 1));
  // Calling the service object directly, without going through EnviarEvento, is refused the same
  // way.
  EXPECT_THROW(cte.WebServices().EnvEvento().Executar(), EVORuDFeException);
  cte.OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
  EXPECT_THROW(cte.EnviarEvento(1), EVORuDFeException);
  // None of the refused batches reached the fake.
  EXPECT_TRUE(sefaz.Pedidos().empty());
}

// Schema validation runs before sending. The 12-character observation fails the 15-character
// minimum, so an EVORuCTeException with the validation prefix is thrown and the fake receives
// nothing.
TEST_F(EventoCTeComFake, EventoForaDoSchemaNaoEhEnviado) {
  Configurar("SP");
  auto& e = NovoDesacordo(35);
  e.detEvento.xOBS = "Curta demais";
  try {
    cte.EnviarEvento(1);
    FAIL() << "esperava EVORuCTeException";
  } catch (const dfe::cte::EVORuCTeException& ex) {
    EXPECT_EQ(std::string(ex.what()).rfind("Falha na validação dos dados do Evento: ", 0), 0u) << ex.what();
  }
  EXPECT_TRUE(sefaz.Pedidos().empty());
}

// The fake answers the first call with one document and the second with rejection 656. The
// component raises that rejection as an EVORuDFeException carrying xMotivo.
TEST(VORuCTe, DistribuicaoPorUltimoNSU) {
  testdist::AmbienteDistribuicao amb{fakes::FamiliaDist::CTe, "VORuCTeServicos", "CTe_AN_H",
                                     "CTeDistribuicaoDFe_1.00", "distDFeInt_v1.00.xsd"};
  TVORuCTe cte;
  amb.Configurar(cte, cte.Configuracoes());
  const std::string chave = ChaveCTe(35);
  fakes::RespostaDistribuicao encontrados;
  encontrados.cStat = 138;
  encontrados.xMotivo = "Documento(s) localizado(s)";
  encontrados.ultNSU = encontrados.maxNSU = "000000000000011";
  encontrados.docs = {fakes::DocGzip("000000000000011", "procCTe_v4.00.xsd",
                                     fakes::XmlCTeProc(chave, testcte::kCNPJEmitente, "TRANSPORTES X"))};
  amb.dist.Responder(encontrados);
  fakes::RespostaDistribuicao excesso;
  excesso.cStat = 656;
  excesso.xMotivo = "Rejeicao: Consumo Indevido";
  amb.dist.Responder(excesso);

  // The caller's "10" is sent padded with zeros to 15 digits, and cUFAutor and CNPJ come from the
  // arguments.
  ASSERT_TRUE(cte.DistribuicaoDFePorUltNSU(35, testcte::kCNPJTomador, "10"));
  auto& ret = cte.WebServices().DistribuicaoDFe().retDistDFeInt();
  EXPECT_EQ(ret.cStat, 138);
  const auto pedido = amb.dist.Pedidos().at(0);
  EXPECT_TRUE(pedido.erros.empty()) << pedido.erros.front();
  EXPECT_EQ(pedido.ultNSU, "000000000000010");
  EXPECT_EQ(pedido.cUFAutor, "35");
  EXPECT_EQ(pedido.CNPJ, testcte::kCNPJTomador);

  try {
    cte.DistribuicaoDFePorUltNSU(35, testcte::kCNPJTomador, "11");
    FAIL() << "esperava EVORuDFeException";
  } catch (const EVORuDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Rejeicao: Consumo Indevido");
  }
}

// The name helpers need no services. They give the schema path from the event kind and version,
// with version 0 giving an empty name, map a service name to a schema base name, and give the
// model name from the configured model.
TEST(VORuCTe, NomesDeSchemaEModelo) {
  testsupport::ScopedAppHome home;
  TVORuCTe cte;
  cte.Configuracoes().Arquivos().SetPathSchemas((home.path() / "Schemas").string());
  // Version 4.0 is written as "_v4.00" in the file name.
  EXPECT_EQ(cte.GerarNomeArqSchemaEvento(dfe::cte::TSchemaCTe::schevPrestDesacordo, 4.0),
            (home.path() / "Schemas" / "evPrestDesacordo_v4.00.xsd").string());
  EXPECT_EQ(cte.GerarNomeArqSchemaEvento(dfe::cte::TSchemaCTe::schevPrestDesacordo, 0), "");
  EXPECT_EQ(cte.NomeServicoToSchema("RecepcaoEventoAN"), "EventoCTe");
  EXPECT_EQ(cte.NomeServicoToSchema("CTeDistribuicaoDFe"), "distDFeInt");
  EXPECT_EQ(cte.GetNomeModeloDFe(), "CTe");
  cte.Configuracoes().Geral().SetModeloDF(dfe::cte::TModeloCTe::moCTeOS);
  EXPECT_EQ(cte.GetNomeModeloDFe(), "CTeOS");
  EXPECT_EQ(cte.SSL().NameSpaceURI, "http://www.portalfiscal.inf.br/cte");
  EXPECT_EQ(cte.Status(), dfe::cte::TStatusVORuCTe::stCTeIdle);
}

}  // namespace
