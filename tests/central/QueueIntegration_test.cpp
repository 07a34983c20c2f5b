// The stand-in's integration of what the program queues: rows written into
// the processing tables through the service, as the download window writes
// them, and the management window's events, become the rows the document
// lists read; the same document queued twice changes nothing; a malformed
// XML stays in its queue with the reason recorded while the others go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ServiceOnDemo.h"
#include "central/DiscoCheio.h"
#include "central/QueueIntegrator.h"
#include "central/QueuedXml.h"
#include "fakes/FakeDistribuicao.h"
#include "fakes/FakeNFSeNacional.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "platform/Zip.h"
#include "support/DocumentosRecebidos.h"

namespace {

using nlohmann::json;

// The second demo company (CNPJ 11444777000161) receives; the first
// (11222333000181) takes the national test notes.
const char* const kEmpresa = "11444777000161";
const char* const kFornecedor = "61585865000151";
const char* const kTransportadora = "02012862000160";

// A 44-digit key of an issuer, model and number (the check digit is not checked here).
std::string Chave(const std::string& cnpj, int modelo, int numero) {
  std::string n = std::to_string(numero);
  return "322505" + cnpj + std::to_string(modelo) + "001" + std::string(9 - n.size(), '0') + n + "1" + "12345678" + "0";
}

// A 50-digit national key of an issuer and number.
std::string ChaveNacional(const std::string& cnpj, int numero) {
  std::string n = std::to_string(numero);
  return "355030822" + cnpj + std::string(13 - n.size(), '0') + n + "2603" + "000000001" + "7";
}

// An authorised NF-e with items of a key, issued at a fixed time.
std::string NFeProc(const std::string& chave, const std::string& referenciada = {}) {
  return testsupport::NFeProcComItens(chave, kEmpresa, "2025-05-03T08:15:00-03:00", testsupport::ItensDeExemplo(),
                                      referenciada);
}

std::string CTeProc(const std::string& chave) {
  return testsupport::CTeProcTomador(chave, kTransportadora, "TRANSPORTADORA RAPIDO SUL LTDA", kEmpresa);
}

// The columns of `expected` as `row` holds them (numbers compare by value).
void ExpectColumns(const json& row, const json& expected) {
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(row.value(it.key(), json()), it.value()) << it.key();
}

class QueueIntegration : public testcentral::ServiceOnDemo {
 protected:
  // A row of NFE_PROCESSAMENTO as the download window sends it.
  json FilaNFe(int id, const std::string& chave, const char* tipo, const std::string& xml, const char* processado = "N",
               const char* manifesto = "S", int situacao = 1) {
    json r = {{"NFPROC_ID", id},
              {"NFPROC_FK_EMPRESA", 2},
              {"NFPROC_CHAVE", chave},
              {"NFPROC_TIPO", tipo},
              {"NFPROC_SITUACAO_NFE", situacao},
              {"NFPROC_DATA_HORA_GRAVACAO", "2025-05-03 10:00:00"},
              {"NFPROC_REGISTRO_PROCESSADO", processado},
              {"NFPROC_SITUACAO_MANIFESTO", manifesto},
              {"NFPROC_FK_USUARIO", 3}};
    if (!xml.empty()) r["NFPROC_XML"] = platform::EncodeBase64(xml);
    return r;
  }
  void Queue(const char* tabela, const json& linha) {
    const auto r = Call("PUT", std::string("TDSViewTrelvano/Trelvano/") + tabela, linha);
    ASSERT_TRUE(Success(r)) << r.body;
  }
  int Count(const std::string& sql) { return Read(sql).size(); }
  json Nota(const std::string& chave) {
    auto r = Read("SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 2 AND NFE_CHAVE = '" + chave + "'");
    return r.empty() ? json() : r[0];
  }

  central::QueueIntegrator integrador{db_};
};

TEST_F(QueueIntegration, FullNFeBecomesTheNoteItsXmlItemsAndReferenceOnce) {
  const std::string chave = Chave(kFornecedor, 55, 4711), referenciada = Chave(kEmpresa, 55, 1546);
  const std::string xml = NFeProc(chave, referenciada);
  // An event written with an id of its own, the one the sequence hands out next.
  const auto proximo = db_.Query("SELECT SEQ_PROXIMO FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_NFE_EVENTO'");
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/NFE_EVENTOS",
                           {{"NFE_EVENTOS_ID", proximo[0]["SEQ_PROXIMO"]},
                            {"NFE_EVENTOS_FK_NFE", 9002},
                            {"NFE_EVENTOS_FK_TP_EVENTO", 180},
                            {"NFE_EVENTOS_DATA_HORA", "2025-05-01 10:00:00"}})));
  Queue("NFE_PROCESSAMENTO", FilaNFe(20001, chave, "N", xml, "N", "C"));
  auto s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 1);
  EXPECT_EQ(s.refused, 0);

  const json n = Nota(chave);
  ASSERT_FALSE(n.is_null());
  ExpectColumns(n, {{"NFE_NUMERO", "4711"},
                    {"NFE_SERIE", "1"},
                    {"NFE_DATA_EMISSAO", "2025-05-03 08:15:00"},
                    {"NFE_SITUACAO", "A"},
                    {"NFE_VALOR", 3318.0},
                    {"NFE_CNPJ_EMIT", "61.585.865/0001-51"},
                    {"NFE_RAZAO_EMIT", "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA"},
                    {"NFE_TIPO", "N"},
                    {"NFE_SIT_NF_PELM", "P"},
                    {"NFE_REL_PROD", "N"},
                    {"NFE_INFO_ADICIONAL", "Pedido PC-77."}});
  // The acknowledgement the download window registered.
  EXPECT_EQ(n["NFE_SIT_MANIFESTO"], "C");
  const std::string id = n["NFE_ID"].dump();
  EXPECT_EQ(Count("SELECT * FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " + id + " AND NFE_EVENTOS_FK_TP_EVENTO = 185"),
            1);

  auto xmls = Read("SELECT NFEXML_ARQUIVO FROM NFE_XML WHERE NFEXML_TP_ARQUIVO = '1' AND NFEXML_FK_NFE = " + id);
  ASSERT_EQ(xmls.size(), 1u);
  EXPECT_EQ(platform::DecodeBase64(xmls[0]["NFEXML_ARQUIVO"].get<std::string>()), xml);
  auto itens = Read("SELECT * FROM NFE_PROD WHERE NFPROD_FK_NFE = " + id + " ORDER BY NFPROD_ID");
  ASSERT_EQ(itens.size(), 2u);
  ExpectColumns(itens[0], {{"NFPROD_CODPROD_EMIT", "AR-5KG"},
                           {"NFPROD_DESCPROD_EMIT", "ARROZ BRANCO TIPO 1 PACOTE 5 KG"},
                           {"NFPROD_QTDE", 20},
                           {"NFPROD_VALOR_UNITARIO", 142.5},
                           {"NFPROD_VALOR_TOTAL", 2850},
                           {"NFPROD_CFOP", "5102"},
                           {"NFPROD_NCM", "10063021"},
                           {"NFPROD_NUM_PED", "PC-77"},
                           {"NFPROD_NUM_ITEM_PED", "1"}});
  EXPECT_TRUE(itens[0]["NFPROD_FK_TIPO_ITEM"].is_null());
  EXPECT_TRUE(itens[1]["NFPROD_NUM_PED"].is_null());
  EXPECT_EQ(Read("SELECT NREF_CHAVE_NFE_REF FROM NFE_REF WHERE NREF_FK_NFE = " + id),
            json::parse("[{\"NREF_CHAVE_NFE_REF\":\"" + referenciada + "\"}]"));

  // The same note queued again (another workstation writes a new row: the
  // queue keeps the first, and answers the second as written), the row
  // written again (an update), the note held twice by an older file:
  // nothing doubles.
  Queue("NFE_PROCESSAMENTO", FilaNFe(20002, chave, "N", xml, "N", "C"));
  EXPECT_EQ(Count("SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_CHAVE = '" + chave + "'"), 1);
  ASSERT_TRUE(Success(Call("POST", "TDSViewTrelvano/Trelvano/NFE_PROCESSAMENTO/NFPROC_ID/20001/",
                           {{"NFPROC_SITUACAO_MANIFESTO", "C"}})));
  // A file from before the queue's keys may hold the note twice.
  const std::string chaveDaFila = central::CentralDatabase(dir_.path() / "esquema.db")
                                      .Query("SELECT sql FROM sqlite_master WHERE name = 'TG_NFE_PROCESSAMENTO_UNICO'")[0]["sql"];
  db_.Execute("DROP TRIGGER TG_NFE_PROCESSAMENTO_UNICO");
  Queue("NFE_PROCESSAMENTO", FilaNFe(20003, chave, "N", xml, "N", "C"));
  db_.Execute(chaveDaFila);
  s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 2);
  EXPECT_EQ(Count("SELECT * FROM NFE WHERE NFE_CHAVE = '" + chave + "'"), 1);
  EXPECT_EQ(Count("SELECT * FROM NFE_XML WHERE NFEXML_FK_NFE = " + id), 1);
  EXPECT_EQ(Count("SELECT * FROM NFE_PROD WHERE NFPROD_FK_NFE = " + id), 2);
  EXPECT_EQ(Count("SELECT * FROM NFE_REF WHERE NREF_FK_NFE = " + id), 1);
  EXPECT_EQ(Count("SELECT * FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " + id), 1);
  // Nothing pending: a pass does nothing.
  s = integrador.RunPass();
  EXPECT_EQ(s.integrated + s.refused, 0);
  // The queue rows stay as the program wrote them.
  EXPECT_EQ(Count("SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_CHAVE = '" + chave +
                  "' AND NFPROC_REGISTRO_PROCESSADO = 'N'"),
            2);
}

// A cancelled note known from its summary alone, completed later by its
// document; its events, queued before or after it, all reach it.
TEST_F(QueueIntegration, SummaryEventsAndLaterDocumentMeetOnTheKey) {
  const std::string chave = Chave(kFornecedor, 55, 4712);
  // The correction letter and the cancellation come first (the note is not there yet).
  json carta = FilaNFe(20011, chave, "E", "", "P");
  carta["NFPROC_XML_EVENTO"] = platform::EncodeBase64(platform::ReplaceAll(fakes::XmlResEventoNFe(chave, "110110", 1),
                                                                           "Ci&#234;ncia da Opera&ccedil;&atilde;o",
                                                                           "Carta de Corre&#231;&#227;o"));
  carta["NFPROD_COD_EVENTO"] = "110110";
  Queue("NFE_PROCESSAMENTO", carta);
  json cancelamento = FilaNFe(20012, chave, "E", "");
  cancelamento["NFPROC_XML_EVENTO"] = platform::EncodeBase64(fakes::XmlProcEventoNFe(chave, "110111", 1));
  cancelamento["NFPROD_COD_EVENTO"] = "110111";
  Queue("NFE_PROCESSAMENTO", cancelamento);
  auto s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 2);
  EXPECT_TRUE(Nota(chave).is_null()) << "an event alone makes no document";

  // The summary of the cancelled note (the download window queues it "N").
  std::string resumo = platform::ReplaceAll(fakes::XmlResNFe(chave, kFornecedor, "DISTRIBUIDORA CAPIXABA"),
                                            "<cSitNFe>1</cSitNFe>", "<cSitNFe>3</cSitNFe>");
  Queue("NFE_PROCESSAMENTO", FilaNFe(20013, chave, "N", resumo, "N", "C", 3));
  s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 1);
  json n = Nota(chave);
  ASSERT_FALSE(n.is_null());
  ExpectColumns(n, {{"NFE_NUMERO", "4712"},
                    {"NFE_SERIE", "1"},
                    {"NFE_SITUACAO", "C"},
                    {"NFE_DATA_EMISSAO", "2024-05-02 10:15:30"},
                    {"NFE_VALOR", 1500.5}});
  const std::string id = n["NFE_ID"].dump();
  EXPECT_EQ(Count("SELECT * FROM NFE_XML WHERE NFEXML_FK_NFE = " + id), 0) << "a summary is no stored document";
  auto eventos = Read(
      "SELECT NFE_EVENTOS_FK_TP_EVENTO AS T, NFE_EVENTOS_DATA_HORA AS D FROM NFE_EVENTOS WHERE "
      "NFE_EVENTOS_FK_NFE = " +
      id + " ORDER BY NFE_EVENTOS_FK_TP_EVENTO");
  // The "C" of a cancelled note's row is no acknowledgement.
  EXPECT_EQ(eventos, json::parse(R"([{"T":180,"D":"2024-05-04 09:00:02"},{"T":181,"D":"2024-05-04 09:00:03"}])"));
  EXPECT_EQ(n["NFE_SIT_MANIFESTO"], "S");

  // The document arrives (downloaded by key): the row is completed, the
  // situation stays cancelled.
  Queue("NFE_PROCESSAMENTO", FilaNFe(20014, chave, "N", NFeProc(chave)));
  integrador.RunPass();
  n = Nota(chave);
  EXPECT_EQ(n["NFE_ID"].dump(), id);
  EXPECT_EQ(n["NFE_SITUACAO"], "C");
  EXPECT_EQ(n["NFE_DATA_EMISSAO"], "2025-05-03 08:15:00");
  EXPECT_EQ(Count("SELECT * FROM NFE_XML WHERE NFEXML_FK_NFE = " + id), 1);
  EXPECT_EQ(Count("SELECT * FROM NFE_PROD WHERE NFPROD_FK_NFE = " + id), 2);

  // A later cancellation of another stored note reaches it at once.
  const std::string outra = Chave(kFornecedor, 55, 4713);
  Queue("NFE_PROCESSAMENTO", FilaNFe(20015, outra, "N", NFeProc(outra)));
  json evento = FilaNFe(20016, outra, "E", "");
  evento["NFPROC_XML_EVENTO"] = platform::EncodeBase64(fakes::XmlProcEventoNFe(outra, "110111", 1));
  Queue("NFE_PROCESSAMENTO", evento);
  integrador.RunPass();
  EXPECT_EQ(Nota(outra)["NFE_SITUACAO"], "C");
  EXPECT_EQ(Nota(outra)["NFE_SIT_MANIFESTO"], "S");
}

// An event is its note's, its type's and its sequence's: a second
// correction letter is an event of its own, while a row that says no
// sequence (a manifest the management window recorded, a letter an older
// stand-in integrated) is taken for the first of its type, a letter's only
// at its own time, and learns its sequence and correction.
TEST_F(QueueIntegration, EachSequenceOfAnEventTypeIsAnEventOfItsOwn) {
  const std::string chave = Chave(kFornecedor, 55, 4714);
  Queue("NFE_PROCESSAMENTO", FilaNFe(20021, chave, "N", NFeProc(chave)));
  integrador.RunPass();
  const std::string id = Nota(chave)["NFE_ID"].dump();
  // Ids far above those the sequence hands out: the rows kept are these.
  int proximo = 99500;
  for (const auto& [tipo, quando] : {std::pair{180, "2024-05-04 09:00:03"}, std::pair{184, "2024-05-05 08:00:00"}})
    ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/NFE_EVENTOS",
                             {{"NFE_EVENTOS_ID", ++proximo},
                              {"NFE_EVENTOS_FK_NFE", std::stoi(id)},
                              {"NFE_EVENTOS_FK_TP_EVENTO", tipo},
                              {"NFE_EVENTOS_DATA_HORA", quando}})));
  auto evento = [&](int fila, const char* codigo, int seq, const std::string& registro) {
    std::string xml = platform::ReplaceAll(fakes::XmlProcEventoNFe(chave, codigo, seq), "2024-05-04T09:00:03-03:00",
                                           registro);
    if (std::string(codigo) == "110110")
      xml = platform::ReplaceAll(xml, "<descEvento>Ciencia da Operacao</descEvento>",
                                 "<descEvento>Carta de Correcao</descEvento><xCorrecao>Letra " + std::to_string(seq) +
                                     "</xCorrecao>");
    json linha = FilaNFe(fila, chave, "E", "");
    linha["NFPROC_XML_EVENTO"] = platform::EncodeBase64(xml);
    linha["NFPROD_COD_EVENTO"] = codigo;
    Queue("NFE_PROCESSAMENTO", linha);
  };
  evento(20022, "110110", 1, "2024-05-04T09:00:03-03:00");
  evento(20023, "110110", 2, "2024-05-06T09:00:00-03:00");
  evento(20024, "210200", 1, "2024-05-05T08:00:05-03:00");
  for (int passagem = 0; passagem < 2; ++passagem) {
    integrador.RunPass();
    EXPECT_EQ(Read("SELECT CASE WHEN NFE_EVENTOS_ID > 99500 THEN NFE_EVENTOS_ID ELSE 0 END AS I, "
                   "NFE_EVENTOS_FK_TP_EVENTO AS T, NFE_EVENTOS_SEQUENCIA AS S, NFE_EVENTOS_JUSTIFICATIVA AS J FROM "
                   "NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " + id +
                   " AND NFE_EVENTOS_FK_TP_EVENTO IN (180, 184) ORDER BY NFE_EVENTOS_FK_TP_EVENTO, NFE_EVENTOS_SEQUENCIA"),
              json::parse(R"([{"I":99501,"T":180,"S":1,"J":"Letra 1"},{"I":0,"T":180,"S":2,"J":"Letra 2"},)"
                          R"({"I":99502,"T":184,"S":1,"J":null}])"));
    // A pass that integrates the same rows again changes nothing.
    for (int fila : {20022, 20023, 20024})
      ASSERT_TRUE(Success(Call("POST", "TDSViewTrelvano/Trelvano/NFE_PROCESSAMENTO/NFPROC_ID/" + std::to_string(fila) + "/",
                               {{"NFPROC_REGISTRO_PROCESSADO", "N"}})));
  }
}

TEST_F(QueueIntegration, CTeWithItsTakerAndDisagreementEvent) {
  const std::string chave = Chave(kTransportadora, 57, 1234);
  json cte = FilaNFe(20021, chave, "C", CTeProc(chave));
  Queue("NFE_PROCESSAMENTO", cte);
  // The CT-e consult asks again from 30 NSUs back: the same CT-e comes
  // again, and the queue keeps the row it has.
  cte["NFPROC_ID"] = 20022;
  Queue("NFE_PROCESSAMENTO", cte);
  EXPECT_EQ(Count("SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_CHAVE = '" + chave + "'"), 1);
  // The disagreement event, packed as the program packs it.
  json evento = FilaNFe(20023, chave, "C", "");
  evento["NFPROD_COD_EVENTO"] = "610110";
  evento["NFPROC_XML_EVENTO"] = platform::EncodeBase64(
      platform::ZipToBytes({{chave + "-ProcEventoCTe.xml", fakes::XmlProcEventoCTe(chave, "610110", 1) + "\r\n"}}));
  Queue("NFE_PROCESSAMENTO", evento);
  auto s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 2);
  EXPECT_EQ(s.refused, 0);

  EXPECT_EQ(Count("SELECT * FROM NFE WHERE NFE_CHAVE = '" + chave + "'"), 1);
  const json n = Nota(chave);
  ExpectColumns(n, {{"NFE_TIPO", "C"},
                    {"NFE_NUMERO", "1234"},
                    {"NFE_SERIE", "2"},
                    {"NFE_DATA_EMISSAO", "2024-06-01 07:30:00"},
                    {"NFE_VALOR", 830.15},
                    {"NFE_CNPJ_EMIT", "02.012.862/0001-60"},
                    {"NFE_TOMADOR_CTE", "S"},
                    {"NFE_SITUACAO", "A"},
                    {"NFE_SIT_MANIFESTO", "A"}});
  auto ev = Read(
      "SELECT NFE_EVENTOS_DATA_HORA AS D, NFE_EVENTOS_JUSTIFICATIVA AS J FROM NFE_EVENTOS WHERE "
      "NFE_EVENTOS_FK_TP_EVENTO = 210 AND NFE_EVENTOS_FK_NFE = " +
      n["NFE_ID"].dump());
  EXPECT_EQ(ev, json::parse(R"([{"D":"2024-06-02 11:00:04","J":"Carga avariada"}])"));
}

// The management window records manifests in NFE_EVENTOS; the lists then
// read the documents' new state.
TEST_F(QueueIntegration, ManifestsRecordedByTheManagementWindowReachTheLists) {
  const struct {
    int nota, tipo;
    const char* manifesto;
  } casos[] = {{9001, 184, "F"}, {9004, 186, "D"}, {9003, 187, "N"}, {9011, 226, "M"}};
  int id = 20100;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nota);
    ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/NFE_EVENTOS",
                             {{"NFE_EVENTOS_ID", ++id},
                              {"NFE_EVENTOS_FK_NFE", c.nota},
                              {"NFE_EVENTOS_FK_TP_EVENTO", c.tipo},
                              {"NFE_EVENTOS_DATA_HORA", "2099-01-01 10:00:00"},
                              {"NFE_DATA_CADASTRO", "2099-01-01 10:00:00"},
                              {"NFE_EVENTOS_INTEGRADO", "N"}})));
    integrador.RunPass();
    EXPECT_EQ(
        Read("SELECT NFE_SIT_MANIFESTO FROM NFE WHERE NFE_ID = " + std::to_string(c.nota))[0]["NFE_SIT_MANIFESTO"],
        c.manifesto);
  }
  // The events keep their flag: the firm's integration of them is its own.
  EXPECT_EQ(Count("SELECT * FROM NFE_EVENTOS WHERE NFE_EVENTOS_ID > 20100 AND NFE_EVENTOS_INTEGRADO = 'N'"), 4);
  // A removed confirmation leaves the note as its remaining events say.
  ASSERT_TRUE(Success(Call("DELETE", "TDSViewTrelvano/Trelvano/NFE_EVENTOS/NFE_EVENTOS_ID/20101")));
  integrador.RunPass();
  EXPECT_EQ(Read("SELECT NFE_SIT_MANIFESTO FROM NFE WHERE NFE_ID = 9001")[0]["NFE_SIT_MANIFESTO"], "S");
  // The demo documents untouched by these writes keep their state.
  EXPECT_EQ(Read("SELECT NFE_SIT_MANIFESTO FROM NFE WHERE NFE_ID = 9002")[0]["NFE_SIT_MANIFESTO"], "F");
}

TEST_F(QueueIntegration, MalformedXmlStaysQueuedWithItsReasonAndTheOthersGoOn) {
  const std::string ruim = Chave(kFornecedor, 55, 4721), boa = Chave(kFornecedor, 55, 4722);
  const std::string outraChave = Chave(kFornecedor, 55, 4723);
  const struct {
    int id;
    std::string chave;
    const char* tipo;
    std::string xml;
    const char* motivo;
  } recusadas[] = {
      {20031, ruim, "N", "<nfeProc><NFe><infNFe Id=\"NFe", "ilegível"},
      {20032, ruim, "C", NFeProc(ruim), "não é um CT-e"},
      {20033, ruim, "N", NFeProc(outraChave), "difere da chave da fila"},
      {20034, ruim, "X", NFeProc(ruim), "tipo de documento desconhecido"},
  };
  for (const auto& r : recusadas) Queue("NFE_PROCESSAMENTO", FilaNFe(r.id, r.chave, r.tipo, r.xml));
  Queue("NFE_PROCESSAMENTO", FilaNFe(20035, boa, "N", NFeProc(boa)));
  json nfse = {{"NFSEPROC_ID", 20036},       {"NFSEPROC_FK_EMPRESA", 1},
               {"NFSEPROC_CHAVE", "1"},      {"NFSEPROC_SITUACAO", "R"},
               {"NFSEPROC_PROCESSADO", "N"}, {"NFSEPROC_XML", platform::EncodeBase64("<NFSe><infNFSe>")}};
  Queue("NFSE_PROCESSAMENTO", nfse);

  auto s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 1);
  EXPECT_EQ(s.refused, 5);
  EXPECT_FALSE(Nota(boa).is_null());
  EXPECT_TRUE(Nota(ruim).is_null());
  for (const auto& r : recusadas) {
    SCOPED_TRACE(r.id);
    auto f = Read("SELECT * FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFE_PROCESSAMENTO' AND INTF_ID = " +
                  std::to_string(r.id));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]["INTF_SITUACAO"], "E");
    EXPECT_NE(f[0]["INTF_ERRO"].get<std::string>().find(r.motivo), std::string::npos) << f[0]["INTF_ERRO"];
    // The row itself stays as the program wrote it.
    EXPECT_EQ(Read("SELECT NFPROC_REGISTRO_PROCESSADO FROM NFE_PROCESSAMENTO WHERE NFPROC_ID = " +
                   std::to_string(r.id))[0]["NFPROC_REGISTRO_PROCESSADO"],
              "N");
  }
  EXPECT_EQ(Count("SELECT * FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFSE_PROCESSAMENTO' AND INTF_SITUACAO = 'E'"), 1);

  // Refused rows are not read again at every pass...
  s = integrador.RunPass();
  EXPECT_EQ(s.integrated + s.refused, 0);
  // ...but when the program writes one anew, with a readable document, it goes in.
  ASSERT_TRUE(Success(Call("POST", "TDSViewTrelvano/Trelvano/NFE_PROCESSAMENTO/NFPROC_ID/20031/",
                           {{"NFPROC_XML", platform::EncodeBase64(NFeProc(ruim))}})));
  s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 1);
  EXPECT_FALSE(Nota(ruim).is_null());
  EXPECT_EQ(Read("SELECT INTF_SITUACAO FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFE_PROCESSAMENTO' AND "
                 "INTF_ID = 20031")[0]["INTF_SITUACAO"],
            "I");
}

// The national NFS-e: a note the company took, one it issued, the
// cancellation of a note queued before the note, a note already stored
// from its municipality, and a note of others.
TEST_F(QueueIntegration, NationalNFSeGoesToTakenOrIssuedNotes) {
  using fakes::FakeNFSeNacional;
  const std::string tomada = ChaveNacional("33444555000166", 501), emitida = ChaveNacional("11222333000181", 502),
                    cancelada = ChaveNacional("33444555000166", 503), municipal = ChaveNacional("33444555000166", 504),
                    alheia = ChaveNacional("33444555000166", 505);
  auto nota = [](const std::string& chave, int numero) { return FakeNFSeNacional::NotaModelo(chave, numero, numero); };
  // Issued by the company to another taker.
  std::string deEmissao = platform::ReplaceAll(
      platform::ReplaceAll(
          platform::ReplaceAll(nota(emitida, 502), "<CNPJ>11222333000181</CNPJ>", "<CNPJ>99888777000155</CNPJ>"),
          "<CNPJ>33444555000166</CNPJ>", "<CNPJ>11222333000181</CNPJ>"),
      "Empresa Teste Ltda", "Cliente da Empresa Ltda");
  std::string deOutros =
      platform::ReplaceAll(nota(alheia, 505), "<CNPJ>11222333000181</CNPJ>", "<CNPJ>99888777000155</CNPJ>");
  // The municipal consult stored note 504 already (its own code, no XML).
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/NFS_TOMADOS",
                           {{"NFSTM_ID", 20201},
                            {"NFSTM_FK_EMPRESA", 1},
                            {"NFSTM_NUMERO", "504"},
                            {"NFSTM_CNPJ_EMIT", "33444555000166"},
                            {"NFSTM_SITUACAO", "R"},
                            {"NFSTM_COD_VERIFICACAO", "AB12-CD"}})));
  int id = 20210;
  auto fila = [&](const std::string& chave, const char* situacao, const std::string& xml) {
    Queue("NFSE_PROCESSAMENTO", {{"NFSEPROC_ID", ++id},
                                 {"NFSEPROC_FK_EMPRESA", 1},
                                 {"NFSEPROC_CHAVE", chave},
                                 {"NFSEPROC_NUMERO", "1"},
                                 {"NFSEPROC_SITUACAO", situacao},
                                 {"NFSEPROC_NSU", id},
                                 {"NFSEPROC_PROCESSADO", "N"},
                                 {"NFSEPROC_XML", platform::EncodeBase64(xml)}});
  };
  fila(tomada, "R", nota(tomada, 501));
  fila(emitida, "R", deEmissao);
  fila(cancelada, "C", FakeNFSeNacional::EventoModelo(cancelada, "101101", 1));
  fila(cancelada, "R", nota(cancelada, 503));
  fila(municipal, "R", nota(municipal, 504));
  fila(alheia, "R", deOutros);
  fila(tomada, "R", nota(tomada, 501));  // asked again from the NSU stored
  auto s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 7);
  EXPECT_EQ(s.refused, 0);

  auto tomadas = Read("SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = 1 ORDER BY NFSTM_NUMERO");
  ASSERT_EQ(tomadas.size(), 3u) << tomadas.dump();
  const json& t = tomadas[0];
  ExpectColumns(t, {{"NFSTM_NUMERO", "501"},
                    {"NFSTM_SERIE", "0"},
                    {"NFSTM_DATA_EMISSAO", "2026-03-10 09:00:00"},
                    {"NFSTM_SITUACAO", "R"},
                    {"NFSTM_VALOR", 1000},
                    {"NFSTM_CNPJ_EMIT", "33444555000166"},
                    {"NFSTM_RAZAO_EMIT", "Oficina São João & Filhos Ltda"},
                    {"NFSTM_INTEGRADO", "N"},
                    {"NFSTM_COD_UF", "SP"},
                    {"NFSTM_COD_MUNICIPIO", "3550308"},
                    {"NFSTM__MUNICIPIO", "SÃO PAULO"},
                    {"NFSTM_COD_VERIFICACAO", tomada},
                    {"NFSTM_OUTRAS_INFO", "Primeira linha;Segunda linha;Consulte em http://nfse.exemplo.test/n/501"}});
  auto x = Read("SELECT NFSTMDS_XML_ARQUIVO, NFSTMDS_XML_INTEGRADO FROM NFS_TOMADOS_XML WHERE NFSTMDS_XML_FK_NFS = " +
                t["NFSTM_ID"].dump());
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(platform::DecodeBase64(x[0]["NFSTMDS_XML_ARQUIVO"].get<std::string>()), nota(tomada, 501));
  EXPECT_EQ(x[0]["NFSTMDS_XML_INTEGRADO"], "0");
  EXPECT_EQ(tomadas[1]["NFSTM_NUMERO"], "503");
  EXPECT_EQ(tomadas[1]["NFSTM_SITUACAO"], "C");
  // The municipal row is kept, with the national file added.
  EXPECT_EQ(tomadas[2]["NFSTM_ID"], 20201);
  EXPECT_EQ(tomadas[2]["NFSTM_COD_VERIFICACAO"], "AB12-CD");
  EXPECT_EQ(Count("SELECT * FROM NFS_TOMADOS_XML WHERE NFSTMDS_XML_FK_NFS = 20201"), 1);

  auto emitidas = Read("SELECT * FROM SERVICOS WHERE SERV_FK_EMPRESA = 1");
  ASSERT_EQ(emitidas.size(), 1u);
  ExpectColumns(emitidas[0], {{"SERV_TIPO", "P"},
                              {"SERV_NUMERO", 502},
                              {"SERV_CODIGO_VERIFICACAO", emitida},
                              {"SERV_PROTOCOLO", emitida},
                              {"SERV_VALOR", 950},
                              {"SERV_NOME_DEST_EMIT", "Cliente da Empresa Ltda"},
                              {"SERV_CNPJ_DEST_EMIT", "99888777000155"},
                              {"SERV_DESCRICAO", "Desenvolvimento do módulo;Manutenção mensal"},
                              {"SERV_COD_MUNICIPIO", "3550308"},
                              {"SERV_SITUACAO", "A"}});

  // The cancellation of the municipal note and of the issued one, later.
  fila(municipal, "C", FakeNFSeNacional::EventoModelo(municipal, "101101", 1));
  fila(emitida, "C", FakeNFSeNacional::EventoModelo(emitida, "105102", 1));
  integrador.RunPass();
  EXPECT_EQ(Read("SELECT NFSTM_SITUACAO FROM NFS_TOMADOS WHERE NFSTM_ID = 20201")[0]["NFSTM_SITUACAO"], "C");
  EXPECT_EQ(Read("SELECT SERV_SITUACAO, SERV_INTEGRADO FROM SERVICOS WHERE SERV_FK_EMPRESA = 1"),
            json::parse(R"([{"SERV_SITUACAO":"C","SERV_INTEGRADO":"N"}])"));
}

// Run by the stand-in's own thread: at its start it takes what an older
// stand-in left queued, then every write through the service wakes it.
TEST_F(QueueIntegration, TheWorkerTakesWhatWasQueuedAndWhatAWriteQueues) {
  const std::string antiga = Chave(kFornecedor, 55, 4730), nova = Chave(kFornecedor, 55, 4731);
  Queue("NFE_PROCESSAMENTO", FilaNFe(20040, antiga, "N", NFeProc(antiga)));
  db_.Execute("DELETE FROM INTEGRACAO_FILA");  // a database of a stand-in without the integration
  EXPECT_EQ(integrador.RunPass().integrated, 0);

  service_.SetWriteListener([this](const std::string& tabela) { integrador.TableWritten(tabela); });
  integrador.Start(std::chrono::hours(1));
  Queue("NFE_PROCESSAMENTO", FilaNFe(20041, nova, "N", NFeProc(nova)));
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((Nota(antiga).is_null() || Nota(nova).is_null()) && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Nota(antiga).is_null());
  EXPECT_FALSE(Nota(nova).is_null());
  integrador.Stop();
}

// Rows an older stand-in queued without the integration's bookkeeping: the
// catch-up queues those that wait, a batch per transaction, and records how
// far it got; a stop leaves it at the end of a batch and the next catch-up
// goes on from there, looking at nothing before it.
TEST_F(QueueIntegration, CatchUpGoesOnFromWhereItStoppedAndNeverWalksTheQueueAgain) {
  auto antigas = [this](int de, int ate) {
    db_.Execute("WITH RECURSIVE n(x) AS (SELECT " + std::to_string(de) + " UNION ALL SELECT x + 1 FROM n WHERE x < " +
                std::to_string(ate) +
                ") INSERT INTO NFE_PROCESSAMENTO (NFPROC_ID, NFPROC_FK_EMPRESA, NFPROC_CHAVE, NFPROC_TIPO, "
                "NFPROC_REGISTRO_PROCESSADO) SELECT x, 2, 'K' || x, 'N', CASE WHEN x % 3 = 0 THEN 'P' ELSE 'N' END "
                "FROM n");
  };
  auto aguardando = [this](const std::string& faixa) {
    return db_.Query("SELECT COUNT(*) AS N FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFE_PROCESSAMENTO' AND " + faixa)[0]
        ["N"].get<int>();
  };
  db_.Execute("DROP TRIGGER TG_NFE_PROCESSAMENTO_INCLUIDO");  // as an older stand-in wrote them
  antigas(100001, 112000);
  ASSERT_EQ(aguardando("INTF_ID > 100000"), 0);

  integrador.Start(std::chrono::hours(1));
  integrador.Stop();
  const auto marca = db_.Query("SELECT INTE_ULTIMO_ID AS ID FROM INTEGRACAO_ESTADO WHERE INTE_TABELA = 'NFE_PROCESSAMENTO'");
  const int ate = marca.empty() ? 100000 : std::max(100000, marca[0]["ID"].get<int>());
  // Up to the mark every waiting row is queued, past it none.
  EXPECT_EQ(aguardando("INTF_ID > 100000 AND INTF_ID <= " + std::to_string(ate)), (ate - 100000) * 2 / 3);
  EXPECT_EQ(aguardando("INTF_ID > " + std::to_string(ate)), 0);

  integrador.CatchUp();
  EXPECT_EQ(aguardando("INTF_ID > 100000"), 8000);
  EXPECT_EQ(db_.Query("SELECT INTE_ULTIMO_ID AS ID FROM INTEGRACAO_ESTADO WHERE INTE_TABELA = 'NFE_PROCESSAMENTO'")[0]
                ["ID"],
            112000);

  // A row before the mark that lost its record stays so; only the rows after it are looked at.
  db_.Execute("DELETE FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFE_PROCESSAMENTO' AND INTF_ID = 100001");
  antigas(112001, 112010);
  integrador.CatchUp();
  EXPECT_EQ(aguardando("INTF_ID = 100001"), 0);
  EXPECT_EQ(aguardando("INTF_ID > 112000"), 7);
}

// The same service on a disk that fills up when the test says so (the
// disk is made before the database opens on it).
struct DiscoDaIntegracao {
  testsupport::DiscoCheio disco;
};
class QueueIntegrationOnAFullDisk : protected DiscoDaIntegracao, public QueueIntegration {};

// The rows that wait together are written in one transaction: when it
// cannot be committed (here the disk is full) none of its rows is left
// half-written, none is refused for it, and every one is integrated once
// space comes back.
TEST_F(QueueIntegrationOnAFullDisk, AFailedRoundLeavesEveryRowWaitingAndRefusesNone) {
  std::vector<std::string> chaves;
  for (int i = 0; i < 30; ++i) {
    chaves.push_back(Chave(kFornecedor, 55, 4800 + i));
    Queue("NFE_PROCESSAMENTO", FilaNFe(20100 + i, chaves.back(), "N", NFeProc(chaves.back()), "N", "C"));
  }
  const std::string daRodada =
      "SELECT * FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFE_PROCESSAMENTO' AND INTF_ID BETWEEN 20100 AND 20129 AND ";
  // The log emptied, so that every write of the integration makes it longer.
  db_.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
  disco.Encher();
  auto s = integrador.RunPass();
  disco.Esvaziar();
  EXPECT_TRUE(s.interrupted);
  EXPECT_EQ(s.integrated + s.refused, 0);
  EXPECT_GT(disco.Recusas(), 0);
  EXPECT_EQ(Count(daRodada + "INTF_SITUACAO = 'P'"), 30);
  for (const auto& chave : chaves) EXPECT_TRUE(Nota(chave).is_null()) << chave;

  s = integrador.RunPass();
  EXPECT_EQ(s.integrated, 30);
  EXPECT_EQ(s.refused, 0);
  EXPECT_EQ(Count(daRodada + "INTF_SITUACAO = 'I'"), 30);
  for (const auto& chave : chaves) {
    const json n = Nota(chave);
    ASSERT_FALSE(n.is_null()) << chave;
    // Derived from the manifest in the same transaction.
    EXPECT_EQ(n["NFE_SIT_MANIFESTO"], "C") << chave;
  }
}

TEST(QueuedXml, LayoutDatesAndTimes) {
  const struct {
    const char* layout;
    const char* banco;
  } casos[] = {{"2025-05-03T08:15:00-03:00", "2025-05-03 08:15:00"},
               {"2025-05-03T08:15-03:00", "2025-05-03 08:15:00"},
               {"2025-05-03", "2025-05-03 00:00:00"},
               {" 2025-05-03T23:59:59Z ", "2025-05-03 23:59:59"},
               {"03/05/2025", ""},
               {"", ""}};
  for (const auto& c : casos) EXPECT_EQ(central::LayoutDateTime(c.layout), c.banco) << c.layout;
}

// A document written in the Windows code page, without a declaration, is
// read as such.
TEST(QueuedXml, DocumentInTheWindowsCodePageIsRead) {
  const std::string chave = Chave(kFornecedor, 55, 4741);
  std::string xml = platform::ReplaceAll(NFeProc(chave), "DISTRIBUIDORA CAPIXABA", "DISTRIBUIDORA CAPIXABA \xC7\xC3O");
  const auto d = central::ReadNFe(xml);
  EXPECT_EQ(d.issuerName, "DISTRIBUIDORA CAPIXABA \xC3\x87\xC3\x83O DE ALIMENTOS LTDA");
  EXPECT_EQ(d.items.size(), 2u);
}

// Documents that leave out their series and number (the demonstration
// services' among them) get them from their key.
TEST(QueuedXml, SeriesAndNumberFromTheKeyWhenTheDocumentLacksThem) {
  const std::string nfe = Chave(kFornecedor, 55, 4751), cte = Chave(kTransportadora, 57, 88);
  const auto n = central::ReadNFe(fakes::XmlNFeProc(nfe, kFornecedor, "FORNECEDOR"));
  EXPECT_EQ(n.series, "1");
  EXPECT_EQ(n.number, "4751");
  const auto c = central::ReadCTe(fakes::XmlCTeProc(cte, kTransportadora, "TRANSPORTADORA"));
  EXPECT_EQ(c.series, "1");
  EXPECT_EQ(c.number, "88");
  EXPECT_EQ(c.takerDocument, "") << "no taker group";
}

}  // namespace
