/*
 * Tests the REST client class against the running central server and against small HTTPS servers
 * of the test's own that give replies the central server never does. They cover lists read as they
 * arrive with progress reports, how TipoConexao.ini picks the host-name or IP root, the replies of
 * get, put, post and Delete and their failure texts, bytes travelling as Base64, the
 * earlier-release message for unknown names, and behaviour when the server is down, silent,
 * malformed or refuses the credentials. Each test writes the settings into its application folder
 * before it builds the client that uses them.
 */
#include "server/RestConexaoTrelvano.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "central/CentralTls.h"
#include "platform/Base64.h"
#include "platform/MemTableJson.h"
#include "platform/ProgressoLeitura.h"
#include "server/CNUtils.h"
#include "tests/server/CentralClientFixture.h"
#include "tests/support/PortaFechada.h"

using platform::TFieldType;
using platform::TMemTable;

namespace {

void WriteSettings(const std::filesystem::path& home, int port, const std::filesystem::path& ca, long timeoutMs) {
  std::ofstream(home / "servidor.ini") << "[SERVIDOR]\nHOST=localhost\nIP=127.0.0.1\nPORTA=" << port
                                       << "\nCA=" << ca.string() << "\nTIMEOUT=" << timeoutMs << "\n";
}

// An HTTPS server of the test's own on a loopback port, answering every GET
// and PUT with `responde`, for replies the stand-in never gives.
class ServidorProprio {
 public:
  // Get receives a copy of the handler and Put the moved original, so this order matters: moving
  // first would hand Get an empty handler.
  ServidorProprio(const central::TlsFiles& tls, httplib::Server::Handler responde) : tls_(tls) {
    server_ = std::make_unique<httplib::SSLServer>(tls_.serverCert.c_str(), tls_.serverKey.c_str());
    server_->Get(".*", responde);
    server_->Put(".*", std::move(responde));
    // bind_to_any_port picks a free loopback port and returns it; listening then starts on its own
    // thread, so the port is known and bound before the constructor returns and a client may
    // connect at once.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  // stop must come first, or listen_after_bind never returns and join blocks forever.
  ~ServidorProprio() {
    server_->stop();
    thread_.join();
  }
  int port() const { return port_; }
  const std::filesystem::path& ca() const { return tls_.caCert; }

 private:
  central::TlsFiles tls_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
};

// A truncated JSON body, or no reply at all until the test ends.
class OddServer {
 public:
  // released_ is declared before servidor_, so it is built first and its future is valid when the
  // handler captures it; a silent server waits up to 20 s or until released, and both kinds then
  // send an unterminated JSON body.
  OddServer(bool answer, const central::TlsFiles& tls)
      : servidor_(tls, [answer, released = released_.get_future().share()](const httplib::Request&,
                                                                           httplib::Response& res) {
          if (!answer) released.wait_for(std::chrono::seconds(20));
          res.set_content("[{\"VALOR\": \"2025", "application/json");
        }) {}
  ~OddServer() { released_.set_value(); }  // a waiting answer ends before the server stops
  int port() const { return servidor_.port(); }
  const std::filesystem::path& ca() const { return servidor_.ca(); }

 private:
  std::promise<void> released_;  // made before the server, whose answers wait on it
  ServidorProprio servidor_;
};

// List replies that arrive in small chunks, as a long list arrives: whole,
// cut short before the end (the JSON incomplete, or complete but the
// transfer not), refused with a status and a reason, or not JSON. The
// select names the reply.
void RespostaDeLista(const httplib::Request& req, httplib::Response& res) {
  // The select travels as the request path, and the markers in it choose the reply.
  const std::string& sql = req.path;
  std::string json = "[";
  for (int i = 0; i < 3000; ++i)
    json += std::string(i ? "," : "") + R"({"ID":)" + std::to_string(i) + R"(,"NOME":"FORNECEDOR N\u00famero )" +
            std::to_string(i) + R"("})";
  json += "]";
  // The refusal is tested first and sent whole as plain text with status 503, never streamed.
  if (sql.find("RECUSADA") != std::string::npos) {
    res.status = 503;
    res.set_content("a consulta excedeu o tempo limite", "text/plain");
    return;
  }
  // An unterminated body that is sent in full and ends normally, so only the JSON is at fault.
  if (sql.find("RUIM") != std::string::npos) json = "[{\"ID\": 1, \"NOME\": \"sem fim";
  // Bytes sent before the connection drops (all of them when whole).
  const std::size_t ate = sql.find("CORTADA") != std::string::npos ? json.size() / 2 : json.size();
  // The whole JSON goes out but done() is never called, so the transfer fails though the body
  // parses.
  const bool cortaNoFim = sql.find("SEM_FIM_DA_TRANSFERENCIA") != std::string::npos;
  // The provider is called with the offset grown by the bytes written so far; with CORTADA, ate is
  // half the body, so writing stops there and the connection drops.
  res.set_chunked_content_provider("application/json", [json, ate, cortaNoFim](std::size_t offset,
                                                                             httplib::DataSink& sink) {
    if (offset >= ate) {
      // Returning false aborts the transfer; done() is sent only when the whole body went out and
      // no cut was asked.
      if (cortaNoFim || ate < json.size()) return false;  // the connection drops
      sink.done();
      return true;
    }
    // Pieces of at most 997 bytes, so chunk edges fall inside rows and the reader has to join
    // them.
    sink.write(json.data() + offset, std::min<std::size_t>(997, ate - offset));
    return true;
  });
}

// A list read as it arrives fills the table as the whole reply does and
// tells the wait and then the rows; every failure is told as the whole
// reply's read tells it (the transfer's failure for a reply cut short, even
// one whose JSON was complete), the table left as it was.
TEST(RestConexaoLista, LeituraQueChegaAosPoucos) {
  testsupport::ScopedAppHome home;
  // Certificates are made under the test's own folder, and the server and the CA in the settings
  // both come from them.
  const auto tls = central::EnsureServerCertificates(home.path() / "tls");
  ServidorProprio servidor(tls, RespostaDeLista);
  WriteSettings(home.path(), servidor.port(), servidor.ca(), 15000);
  TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
  // Declares the fields without opening the table, leaving the client to open it as it reads.
  auto declara = [](TMemTable& t) {
    t.FieldDefs().Add("ID", TFieldType::ftInteger);
    t.FieldDefs().Add("NOME", TFieldType::ftWideString, 60);
  };

  TMemTable inteira;
  declara(inteira);
  std::vector<platform::TProgressoLeitura> progresso;
  // Every progress report is recorded; an empty string is getLista's success.
  EXPECT_EQ(rest.getLista(inteira, "SELECT INTEIRA", [&](const platform::TProgressoLeitura& p) { progresso.push_back(p); }),
            "");
  ASSERT_EQ(inteira.RecordCount(), 3000);
  inteira.Last();
  EXPECT_EQ(inteira.FieldByName("NOME").AsString(), "FORNECEDOR Número 2999");
  TMemTable pelaResposta;
  declara(pelaResposta);
  // get returns the raw reply, which starts with "[{"; both tables must then hold the same NOME in
  // every row.
  ASSERT_EQ(rest.get(pelaResposta, "SELECT INTEIRA").rfind("[{", 0), 0u);
  for (int r = 0; r < 3000; ++r) EXPECT_EQ(inteira.CellText(r, 1), pelaResposta.CellText(r, 1));
  // Without declared fields the pieces are gathered and read as one reply.
  TMemTable semCampos;
  EXPECT_EQ(rest.getLista(semCampos, "SELECT INTEIRA"), "");
  ASSERT_EQ(semCampos.RecordCount(), 3000);
  // With no declared fields the types come from the JSON, so the integer ID becomes ftLargeint.
  EXPECT_EQ(semCampos.FieldByName("ID").DataType(), TFieldType::ftLargeint);
  semCampos.Last();
  EXPECT_EQ(semCampos.FieldByName("NOME").AsString(), "FORNECEDOR Número 2999");
  ASSERT_FALSE(progresso.empty());
  // The first report is the wait, with no bytes yet; the last tells all 3000 rows read.
  EXPECT_EQ(progresso.front().Etapa, platform::TProgressoLeitura::TEtapa::Recebendo);
  EXPECT_EQ(progresso.front().Bytes, 0u);
  EXPECT_EQ(progresso.back().Etapa, platform::TProgressoLeitura::TEtapa::Lendo);
  EXPECT_EQ(progresso.back().Linhas, 3000u);
  // A report is either a Lendo one or carries zero bytes, so transfer byte counts are never
  // reported.
  for (const auto& p : progresso)  // after the first byte, rows: never the bytes of the transfer
    EXPECT_TRUE(p.Etapa == platform::TProgressoLeitura::TEtapa::Lendo || p.Bytes == 0u) << p.Bytes;

  // A half body then a drop, a full body with no end, a 503 refusal, and an unterminated body.
  for (const char* falha : {"SELECT CORTADA", "SELECT SEM_FIM_DA_TRANSFERENCIA", "SELECT RECUSADA", "SELECT RUIM"}) {
    SCOPED_TRACE(falha);
    TMemTable t;
    declara(t);
    // One row with ID 77 shows whether a failed read touched the table.
    MemTableFromJson(t, R"([{"ID":77}])");
    const std::string lista = rest.getLista(t, falha);
    EXPECT_EQ(lista.rfind("ERRO. ", 0), 0u) << lista;
    TMemTable outra;
    declara(outra);
    // getLista must give the very text get gives for the same failure.
    EXPECT_EQ(lista, rest.get(outra, falha));
    ASSERT_EQ(t.RecordCount(), 1);
    t.First();
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 77);
  }
}

class RestConexao : public CentralClientTest {};

TEST_F(RestConexao, TipoConexaoIniChoosesTheRoot) {
  // Only "TRUE" under [CONEXAO] selects the IP root; "true", "FALSE", another key, another section
  // or no file leave the host name.
  struct Case {
    const char* ini;  // nullptr: no file
    bool ip;
  } cases[] = {{nullptr, false},
               {"[CONEXAO]\nIP=TRUE\n", true},
               {"[CONEXAO]\nIP=true\n", false},
               {"[CONEXAO]\nIP=FALSE\n", false},
               {"[CONEXAO]\nOUTRA=1\n", false},
               {"[OUTRA]\nIP=TRUE\n", false}};
  const auto port = std::to_string(server_->port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    // Removed before each case so an earlier case's file does not carry over; removing an absent
    // file is no error.
    std::filesystem::remove(home_.path() / "TipoConexao.ini");
    if (c.ini) std::ofstream(home_.path() / "TipoConexao.ini") << c.ini;
    EXPECT_EQ(TRestConexaoTrelvano::getIniConexao(), c.ip);
    TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
    // The base URL is the chosen root, the port and /datasnap/rest/ followed by the service path
    // given to the constructor.
    EXPECT_EQ(rest.baseUrl(), "https://" + std::string(c.ip ? "127.0.0.1" : "localhost") + ":" + port +
                                  "/datasnap/rest/TDSViewTrelvano/Trelvano");
    EXPECT_EQ(TServerSettings::Load().DocumentsRoot(c.ip),
              "https://" + std::string(c.ip ? "127.0.0.1" : "localhost") + ":" + port + "/Documents/Temp/");
    // Both roots reach the server.
    TMemTable t;
    // The demo data holds 3 companies, so both roots must reach the same server.
    EXPECT_EQ(rest.get(t, "SELECT COUNT(*) AS N FROM dbo.EMPRESA").rfind("[", 0), 0u);
    EXPECT_EQ(t.FieldByName("N").AsInteger(), 3);
  }
}

TEST_F(RestConexao, GetFillsTheTableWithTheTextTheCallerBuilt) {
  TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
  TMemTable t;
  auto reply = rest.get(t, "SELECT * FROM dbo.EMPRESA");
  EXPECT_EQ(reply.rfind("[", 0), 0u) << reply;
  ASSERT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(t.FieldByName("EMP_RAZAO").AsString(), "EMPRESA DEMONSTRACAO LTDA");

  // Quotes, blanks, accents, "/", "%" and "#" reach the server as written
  // once the caller has escaped them.
  TMemTable n;
  // adjustParameter escapes the caller's text; the select must then count exactly one matching
  // town.
  auto sql = TCNUtils::adjustParameter(
      "SELECT COUNT(*) AS N FROM dbo.MUNICIPIOS_IBGE WHERE (MI_NOME LIKE '%VIT_RIA%' OR MI_NOME = 'A/B#C') "
      "AND MI_NOME <> 'Ó''Brien' AND MI_FK_UF = 32");
  rest.get(n, sql);
  EXPECT_EQ(n.FieldByName("N").AsInteger(), 1);

  // A read the server refuses: "ERRO. " and the server's explanation; the
  // caller's table keeps its rows.
  auto bad = rest.get(t, "SELECT NAO_EXISTE FROM EMPRESA");
  // A refused read starts with "ERRO. HTTP 400" and carries the server's explanation, which names
  // the unknown column.
  EXPECT_EQ(bad.rfind("ERRO. HTTP 400", 0), 0u) << bad;
  EXPECT_NE(bad.find("NAO_EXISTE"), std::string::npos);
  EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(RestConexao, WritesSendTheCurrentRecordAndReturnTheReply) {
  TMemTable t;
  Declare(t, {{"PERF_ID", TFieldType::ftInteger},
              {"PERF_DESCRICAO", TFieldType::ftString},
              {"PERF_FK_EMPRESA", TFieldType::ftInteger}});
  t.Append();
  t.FieldByName("PERF_ID").SetAsInteger(900);
  t.FieldByName("PERF_DESCRICAO").SetAsString("CONTÁBIL");
  t.FieldByName("PERF_FK_EMPRESA").SetAsInteger(2);
  t.Post();

  TRestConexaoTrelvano one("TDSViewTrelvano/Trelvano");
  // put inserts the table's current record; a reply containing "Sucess:" is success.
  EXPECT_TRUE(HasSucess(one.put(t, "PERFIL_USUARIO")));
  auto dup = one.put(t, "PERFIL_USUARIO");  // same key: the server's text, "\r", the error
  EXPECT_FALSE(HasSucess(dup));
  EXPECT_NE(dup.find("\rHTTP 409"), std::string::npos) << dup;

  t.Edit();
  t.FieldByName("PERF_DESCRICAO").SetAsString("CONTÁBIL II");
  t.Post();
  // post updates the row whose key field PERF_ID equals "900"; the same call with "901" finds no
  // row and gets 404.
  EXPECT_TRUE(HasSucess(one.post(t, "PERFIL_USUARIO", "PERF_ID", "900")));
  auto missing = one.post(t, "PERFIL_USUARIO", "PERF_ID", "901");
  EXPECT_FALSE(HasSucess(missing));
  EXPECT_NE(missing.find("\rHTTP 404"), std::string::npos) << missing;

  TMemTable r;
  Declare(r, {{"PUD_PERMISSAO_ACESSAR", TFieldType::ftString}});
  r.Append();
  r.FieldByName("PUD_PERMISSAO_ACESSAR").SetAsString("N");
  r.Post();
  TRestConexaoTrelvano two("TDSViewTrelvano2/Trelvano2");
  // A second service path with a two-field key: the key names come first, then their values in the
  // same order.
  EXPECT_TRUE(HasSucess(two.post(r, "PERFIL_USUARIO_DIREITO", "PUD_FK_PERFIL_USUARIO", "PUD_FK_OPCAO_PROGRAMA",
                                 "1", "12")));

  TMemTable check;
  one.get(check, "SELECT PERF_DESCRICAO FROM PERFIL_USUARIO WHERE PERF_ID = 900");
  EXPECT_EQ(check.FieldByName("PERF_DESCRICAO").AsString(), "CONTÁBIL II");
  one.get(check, "SELECT PUD_PERMISSAO_ACESSAR FROM PERFIL_USUARIO_DIREITO WHERE PUD_FK_PERFIL_USUARIO = 1 "
                 "AND PUD_FK_OPCAO_PROGRAMA = 12");
  EXPECT_EQ(check.FieldByName("PUD_PERMISSAO_ACESSAR").AsString(), "N");

  // A second Delete of the same key finds nothing and gets 404 after "\r".
  EXPECT_TRUE(HasSucess(one.Delete(t, "PERFIL_USUARIO", "PERF_ID", "900")));
  auto again = one.Delete(t, "PERFIL_USUARIO", "PERF_ID", "900");
  EXPECT_NE(again.find("\rHTTP 404"), std::string::npos) << again;
}

// A server of an earlier release does not know a column or table the
// program names: every read and write that meets one says that the server
// is older than the program, in Portuguese, in place of the SQL text, and
// still reads as a failure ("ERRO..."); the server writes nothing of it.
// The stand-in answers so today as its earlier release did: SQLite's text
// for a read, its own refusal of a record's member for a write.
TEST_F(RestConexao, AServerThatLacksANameTheProgramSendsIsSaidToBeOfAnEarlierRelease) {
  // Builds the user's earlier-release text around the unknown name.
  const auto anterior = [](const std::string& nome) {
    return "o servidor central é de uma versão anterior à deste programa (não conhece " + nome +
           "): atualize o servidor central antes das estações.";
  };
  TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
  TMemTable t;
  const struct {
    const char* sql;
    const char* nome;
  } leituras[] = {
      {"SELECT R.CRES_FK_EMPRESA, R.CRES_DE_AMANHA FROM dbo.EMPRESA_CONSULTA_RESERVA R", "R.CRES_DE_AMANHA"},
      {"SELECT X.ID FROM dbo.TABELA_DE_AMANHA X", "TABELA_DE_AMANHA"},
  };
  for (const auto& l : leituras) {
    SCOPED_TRACE(l.sql);
    // Reads answer "ERRO. HTTP 400: " followed by that text, from get and getLista alike.
    EXPECT_EQ(rest.get(t, TCNUtils::adjustParameter(l.sql)), "ERRO. HTTP 400: " + anterior(l.nome));
    EXPECT_EQ(rest.getLista(t, TCNUtils::adjustParameter(l.sql), {}), "ERRO. HTTP 400: " + anterior(l.nome));
  }

  Declare(t, {{"CAT_ID", TFieldType::ftInteger},
              {"CAT_FK_EMPRESA", TFieldType::ftInteger},
              {"CAT_DESCRICAO", TFieldType::ftString},
              {"CAT_DE_AMANHA", TFieldType::ftString}});
  t.Append();
  t.FieldByName("CAT_ID").SetAsInteger(556);
  t.FieldByName("CAT_FK_EMPRESA").SetAsInteger(1);
  t.FieldByName("CAT_DESCRICAO").SetAsString("NOVA");
  t.FieldByName("CAT_DE_AMANHA").SetAsString("S");
  t.Post();
  // The array initializers run in order, each a live write to the server: put, post by key, put to
  // an unknown table and putVarios with one record.
  const std::pair<std::string, std::string> escritas[] = {
      {rest.put(t, "CATEGORIA"), "CATEGORIA.CAT_DE_AMANHA"},
      {rest.post(t, "CATEGORIA", "CAT_ID", "1"), "CATEGORIA.CAT_DE_AMANHA"},
      {rest.put(t, "TABELA_DE_AMANHA"), "TABELA_DE_AMANHA"},
      {rest.putVarios({&t}, "CATEGORIA").at(0), "CATEGORIA.CAT_DE_AMANHA"},
  };
  for (const auto& [resposta, nome] : escritas) {
    SCOPED_TRACE(nome);
    // Writes put "ERRO: ", the text, then "\rHTTP 400", and never contain "Sucess:".
    EXPECT_EQ(resposta, "ERRO: " + anterior(nome) + "\rHTTP 400");
    EXPECT_FALSE(HasSucess(resposta));
  }
  TMemTable key;
  Declare(key, {{"CAT_DESCRICAO", TFieldType::ftString}});
  key.Append();
  key.FieldByName("CAT_DESCRICAO").SetAsString("NOVA");
  key.Post();
  // An unknown key field named in post is reported the same way, with the table's name before it.
  EXPECT_EQ(rest.post(key, "CATEGORIA", "CAT_CHAVE_DE_AMANHA", "1"),
            "ERRO: " + anterior("CATEGORIA.CAT_CHAVE_DE_AMANHA") + "\rHTTP 400");
  TMemTable n;
  // Neither the id 556 nor the description NOVA may have reached the table.
  rest.get(n, "SELECT COUNT(*) AS N FROM CATEGORIA WHERE CAT_ID = 556 OR CAT_DESCRICAO = 'NOVA'");
  EXPECT_EQ(n.FieldByName("N").AsInteger(), 0) << "nothing written";

  // Other refusals keep the server's text.
  Declare(t, {{"CAT_ID", TFieldType::ftString}});
  t.Append();
  t.FieldByName("CAT_ID").SetAsString("um");
  t.Post();
  // A value of the wrong type is another refusal, so the server's own text is kept.
  const auto invalido = rest.put(t, "CATEGORIA");
  EXPECT_EQ(invalido.rfind("ERRO: valor inválido para o campo CAT_ID", 0), 0u) << invalido;
}

TEST_F(RestConexao, BytesTravelAsBase64BothWays) {
  std::string bytes;
  // Since 7 is odd, i * 7 % 256 runs through all 256 byte values in every 256 steps, including
  // zero bytes.
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
  TMemTable t;
  Declare(t, {{"NFPROC_ID", TFieldType::ftInteger},
              {"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime},
              {"NFPROC_XML", TFieldType::ftBlob}});
  t.Append();
  t.FieldByName("NFPROC_ID").SetAsInteger(77);
  t.FieldByName("NFPROC_DATA_HORA_GRAVACAO").SetAsDateTime(platform::EncodeDateTime(2025, 7, 2, 13, 14, 15));
  t.FieldByName("NFPROC_XML").SetAsBytes(bytes);
  t.Post();
  TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
  // The insert must succeed, or the read back below has nothing to compare.
  ASSERT_TRUE(HasSucess(rest.put(t, "NFE_PROCESSAMENTO")));

  TMemTable back;
  Declare(back, {{"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime}, {"NFPROC_XML", TFieldType::ftBlob}});
  rest.get(back, "SELECT NFPROC_DATA_HORA_GRAVACAO, NFPROC_XML FROM NFE_PROCESSAMENTO WHERE NFPROC_ID = 77");
  ASSERT_EQ(back.RecordCount(), 1);
  EXPECT_EQ(back.FieldByName("NFPROC_XML").AsBytes(), bytes);
  // The date and time must round-trip to the second.
  EXPECT_EQ(back.FieldByName("NFPROC_DATA_HORA_GRAVACAO").AsDateTime(), platform::EncodeDateTime(2025, 7, 2, 13, 14, 15));

  // The demo certificate is stored as the company register stores it: the
  // PFX as Base64 text in the byte column, its password scrambled.
  TMemTable emp;
  Declare(emp, {{"EMP_ARQ_CERTIFICADO", TFieldType::ftBlob}, {"EMP_SENHA_CERTIFICADO", TFieldType::ftString}});
  rest.get(emp, "SELECT EMP_ID,EMP_SENHA_CERTIFICADO,EMP_ARQ_CERTIFICADO FROM EMPRESA WHERE EMP_ID = 1");
  // The PFX is Base64 text in the byte column and is decoded here; the password is decrypted with
  // Criptografia, "D" and the program's key.
  auto pfx = platform::DecodeBase64(emp.FieldByName("EMP_ARQ_CERTIFICADO").AsBytes());
  auto password = TCNUtils::Criptografia("D", emp.FieldByName("EMP_SENHA_CERTIFICADO").AsString(), ChaveCriptografia);
  EXPECT_EQ(password, "1234");
  EXPECT_GT(pfx.size(), 1000u);
  EXPECT_EQ(static_cast<unsigned char>(pfx[0]), 0x30);  // DER sequence
}

TEST_F(RestConexao, ValueTextOfTheLastConsult) {
  // getUltimaConsulta gives the raw reply when there is no row, the date as dd/mm/yyyy hh:nn:ss
  // after one is inserted, and an empty string when the table has no VALOR field.
  TRestConexaoTrelvano rest("TDSViewTrelvano/getUltimaConsulta");
  TMemTable v;
  Declare(v, {{"VALOR", TFieldType::ftString}});
  EXPECT_EQ(rest.getUltimaConsulta(v, "2"), "[{}]");  // no row: the raw reply

  TMemTable row;
  Declare(row, {{"CONS_FK_EMPRESA", TFieldType::ftInteger},
                {"CONS_DTHR_CONSULTA_SEFAZ", TFieldType::ftDateTime},
                {"CONS_FK_CT_USUARIO", TFieldType::ftInteger}});
  row.Append();
  row.FieldByName("CONS_FK_EMPRESA").SetAsInteger(2);
  row.FieldByName("CONS_DTHR_CONSULTA_SEFAZ").SetAsDateTime(platform::EncodeDateTime(2025, 1, 31, 23, 59, 58));
  row.FieldByName("CONS_FK_CT_USUARIO").SetAsInteger(1);
  row.Post();
  TRestConexaoTrelvano table("TDSViewTrelvano/Trelvano");
  ASSERT_TRUE(HasSucess(table.put(row, "EMPRESA_CONSULTA_SEFAZ")));
  EXPECT_EQ(rest.getUltimaConsulta(v, "2"), "31/01/2025 23:59:58");

  TMemTable noValor;
  Declare(noValor, {{"OUTRO", TFieldType::ftString}});
  EXPECT_EQ(rest.getUltimaConsulta(noValor, "2"), "");
  // getInfoPainelPrincipal throws instead of returning an empty text.
  EXPECT_THROW(rest.getInfoPainelPrincipal(noValor, "2"), EVORuException);
}

TEST_F(RestConexao, UpdatePackageAndReportPaths) {
  TRestConexaoTrelvano update("TDSViewDocumento/GetFile");
  // With no package on the server the reply is empty; with one, it holds the file's Base64.
  EXPECT_EQ(update.getFileUpdate(), "");  // no package yet
  std::ofstream(server_->dataDir() / "updates" / "Atualizacao.zip", std::ios::binary) << "PK-bytes";
  auto reply = update.getFileUpdate();
  EXPECT_NE(reply.find(platform::EncodeBase64("PK-bytes")), std::string::npos) << reply;
  // Removed so later tests again find no package.
  std::filesystem::remove(server_->dataDir() / "updates" / "Atualizacao.zip");

  // Refused renderings raise with the server's reason.
  TRestConexaoTrelvano danfe("TdmReport/getDanfe");
  try {
    // A refused rendering throws EVORuException whose text starts with "ERRO: ".
    danfe.getDanfe("10", "nota");
    ADD_FAILURE() << "a DANFE of a missing note was rendered";
  } catch (const EVORuException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ERRO: ", 0), 0u) << e.what();
  }
  TRestConexaoTrelvano rel("TdmReport/GetRelatorioConfirmadas");
  EXPECT_THROW(rel.getRelatorioConfirmadas("1", "rel", "SELECT 1", "01.01.2025", "31.01.2025"), EVORuException);
}

TEST_F(RestConexao, ServerDownGivesEachOperationsFailureText) {
  // A closed port: no reply can arrive at all.
  WriteSettings(home_.path(), testsupport::PortaFechada(), server_->caFile(), 5000);
  TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
  TMemTable t;
  Declare(t, {{"VALOR", TFieldType::ftString}});
  t.Append();
  t.FieldByName("VALOR").SetAsString("x");
  t.Post();
  // A read fails with "ERRO. " and keeps the table's row.
  EXPECT_EQ(rest.get(t, "SELECT 1 AS VALOR").rfind("ERRO. ", 0), 0u);
  EXPECT_EQ(t.RecordCount(), 1);
  auto put = rest.put(t, "EMPRESA");
  // Writes return the empty server text, "\r" and the error, so they start with "\r" and are
  // longer than it.
  EXPECT_EQ(put.rfind("\r", 0), 0u) << put;  // no reply arrived: empty reply, "\r", error
  EXPECT_GT(put.size(), 1u);
  EXPECT_EQ(rest.post(t, "EMPRESA", "EMP_ID", "1").rfind("\r", 0), 0u);
  EXPECT_EQ(rest.Delete(t, "EMPRESA", "EMP_ID", "1").rfind("\r", 0), 0u);
  EXPECT_EQ(rest.deleteCategoria("1").rfind("\r", 0), 0u);
  EXPECT_EQ(rest.getUltimaConsulta(t, "1"), "");
  EXPECT_THROW(rest.getDanfe("1", "a"), EVORuException);
  EXPECT_EQ(rest.getFileUpdate(), "");
  try {
    rest.getInfoPainelPrincipal(t, "1");
    FAIL();
  } catch (const EVORuException& e) {
    // The panel read throws with the "[TRest][get] " prefix.
    EXPECT_EQ(std::string(e.what()).rfind("[TRest][get] ", 0), 0u);
  }
}

TEST_F(RestConexao, WrongCredentialsAreRefusedAndTouchNothing) {
  // Another user and a wrong password: reads and writes both get 401.
  server_->WriteClientSettings(home_.path(), 15000, "OUTRO", "senha errada");
  TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
  TMemTable t;
  EXPECT_EQ(rest.get(t, "SELECT * FROM EMPRESA").rfind("ERRO. HTTP 401", 0), 0u);
  Declare(t, {{"CATEGORIA_X", TFieldType::ftString}, {"CAT_ID", TFieldType::ftInteger},
              {"CAT_FK_EMPRESA", TFieldType::ftInteger}});
  t.Append();
  t.FieldByName("CAT_ID").SetAsInteger(555);
  t.FieldByName("CAT_FK_EMPRESA").SetAsInteger(1);
  t.Post();
  auto put = rest.put(t, "CATEGORIA");
  EXPECT_FALSE(HasSucess(put));
  EXPECT_NE(put.find("\rHTTP 401"), std::string::npos);

  // Correct settings again, to check that the refused put wrote no row 555.
  server_->WriteClientSettings(home_.path());
  TRestConexaoTrelvano good("TDSViewTrelvano/Trelvano");
  TMemTable n;
  good.get(n, "SELECT COUNT(*) AS N FROM CATEGORIA WHERE CAT_ID = 555");
  EXPECT_EQ(n.FieldByName("N").AsInteger(), 0);
}

TEST(RestConexaoOddServer, TimeOutAndMalformedReply) {
  testsupport::ScopedAppHome home;
  const auto tls = central::EnsureServerCertificates(home.path() / "tls");
  {
    // The silent server waits up to 20 s; with a 300 ms time-out the read must return well within
    // 10 s, and leaving the block releases the wait.
    OddServer silent(false, tls);
    WriteSettings(home.path(), silent.port(), silent.ca(), 300);
    TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
    TMemTable t;
    auto start = std::chrono::steady_clock::now();
    auto reply = rest.get(t, "SELECT 1");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The Portuguese text of the time-out, never libcurl's English one.
    EXPECT_EQ(reply, "ERRO. TimeOut de Requisição (servidor localhost:" + std::to_string(silent.port()) + ")");
  }
  // A truncated JSON body: reads fail with "ERRO. ", the last consult is empty and the panel read
  // throws.
  OddServer broken(true, tls);
  WriteSettings(home.path(), broken.port(), broken.ca(), 5000);
  TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
  TMemTable t;
  t.FieldDefs().Add("VALOR", TFieldType::ftString);
  t.Open();
  EXPECT_EQ(rest.get(t, "SELECT 1").rfind("ERRO. ", 0), 0u);
  EXPECT_EQ(rest.getUltimaConsulta(t, "1"), "");
  EXPECT_THROW(rest.getInfoPainelPrincipal(t, "1"), EVORuException);
}

// The maker's server runs on SQL Server: its texts of a name it does not
// know say the same to the user, however its reply wraps them; any other
// refusal keeps its text.
TEST(RestConexaoOddServer, SqlServersTextsOfAnUnknownNameSayTheServerIsOfAnEarlierRelease) {
  testsupport::ScopedAppHome home;
  const auto tls = central::EnsureServerCertificates(home.path() / "tls");
  const struct {
    const char* resposta;
    const char* nome;  // nullptr: the text stays
  } casos[] = {
      {"Invalid column name 'CRES_PROCESSO'.", "CRES_PROCESSO"},
      {"{\"error\":\"[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Invalid object name "
       "'dbo.EMPRESA_CONSULTA_RESERVA'.\"}",
       "dbo.EMPRESA_CONSULTA_RESERVA"},
      {"Msg 207, Level 16, State 1, Line 1\nInvalid column name 'CONFIG_REVISAO'.", "CONFIG_REVISAO"},
      {"Arithmetic overflow error converting numeric to data type numeric.", nullptr},
  };
  std::string resposta;
  // The handler reads resposta by reference, so each case sets the reply before its calls; every
  // request gets status 500.
  ServidorProprio servidor(tls, [&resposta](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content(resposta, "text/plain");
  });
  WriteSettings(home.path(), servidor.port(), servidor.ca(), 5000);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    resposta = c.resposta;
    const std::string texto =
        c.nome ? "o servidor central é de uma versão anterior à deste programa (não conhece " + std::string(c.nome) +
                     "): atualize o servidor central antes das estações."
               : std::string(c.resposta);
    // A new client per case, after the settings were written above.
    TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
    TMemTable t;
    t.FieldDefs().Add("VALOR", TFieldType::ftString);
    t.Open();
    t.Append();
    t.FieldByName("VALOR").SetAsString("x");
    t.Post();
    // Reads put "ERRO. HTTP 500: " before the text, whether the server's or the earlier-release
    // one.
    EXPECT_EQ(rest.get(t, "SELECT 1 AS VALOR"), "ERRO. HTTP 500: " + texto);
    // Writes prefix "ERRO: " only for an unknown name, keep the server's raw text otherwise, and
    // end with "\rHTTP 500".
    EXPECT_EQ(rest.put(t, "CONFIGURACAO"), (c.nome ? "ERRO: " + texto : texto) + "\rHTTP 500");
  }
}

}  // namespace
