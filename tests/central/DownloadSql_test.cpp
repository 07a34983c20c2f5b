// The reads of the download window's consults, as the program sends them,
// translated and run on the seeded central database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

#include "SeededCentralDatabase.h"

namespace {

using nlohmann::json;

// The 44-digit key shared by the seeded queue, NFE and NSU rows and by the consults that look them
// up, so each consult that names it finds exactly the seeded rows of company 1.
const char* const kChave = "32250161585865000151550010000041011123456781";

// One seeded database serves every test of the suite: it is built once before the first test and
// shared, so a test must not rely on another test's writes or on their order.
class DownloadDatabase : public ::testing::Test {
 protected:
  // The seed gives each consult a known answer. Queue rows 501 and 502 wait ('P'), 503 is a typed
  // key ('F'), and 504 is a typed event with code 110111, which the typed-keys consult leaves out.
  // The doubled quote in 'K''CTE' stores the key K'CTE, which the CT-e NSU consult then matches
  // with its own doubled quote.
  static void SetUpTestSuite() {
    // Rows of the first company with ids of their own, beside whatever the demo holds.
    const std::string k = kChave;
    // CONFIG_ULT_NSU and CONFIG_UTL_NSU_CTE are set here to 120 and 45, and the "last NSUs" case
    // reads them back as 120.0 and 45.0. INSERT OR REPLACE leaves a single consult row for company
    // 1, whether or not the demo already holds one.
    db_ = std::make_unique<testcentral::SeededCentralDatabase>(
        "UPDATE CONFIGURACAO SET CONFIG_HORA_CONSULTA = '10:00:00', CONFIG_DATA_CONSULTA = '2025-03-04 10:00:00', "
        "CONFIG_ULT_NSU = 120, CONFIG_UTL_NSU_CTE = 45 WHERE CONFIG_FK_EMP = 1;"
        "INSERT INTO CONFIGURACAO_NSU VALUES (501, 1, '2025-03-04 10:00:00', '1', 1, '" + k + "');"
        "INSERT INTO CONFIGURACAO_NSU_CTE VALUES (501, 1, 7, '2025-03-04 10:00:00', '1', 'K''CTE');"
        "INSERT INTO NFE_PROCESSAMENTO (NFPROC_ID, NFPROC_FK_EMPRESA, NFPROC_CHAVE, NFPROC_TIPO, "
        "NFPROC_REGISTRO_PROCESSADO, NFPROC_SITUACAO_MANIFESTO, NFPROC_SITUACAO_NFE, NFPROC_DATA_HORA_GRAVACAO) VALUES "
        "(501, 1, '" + k + "', 'N', 'P', 'S', 1, '2025-03-02 00:00:00'),"
        "(502, 1, 'CHAVE502', 'N', 'P', 'S', 1, '2025-03-01 00:00:00'),"
        "(503, 1, 'CHAVE503', 'N', 'F', 'S', 1, '2025-03-01 00:00:00'),"
        "(504, 1, 'CHAVE504', 'E', 'F', 'S', 1, '2025-03-01 00:00:00');"
        "UPDATE NFE_PROCESSAMENTO SET NFPROD_COD_EVENTO = '110111' WHERE NFPROC_ID = 504;"
        "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_CHAVE) VALUES (501, 1, '" + k + "');"
        "INSERT INTO NFE_XML (NFEXML_ID, NFEXML_FK_NFE, NFEXML_TP_ARQUIVO) VALUES (501, 501, '2');"
        "INSERT INTO CONFIGURACAO_DIR_NFE VALUES (501, 1, '/tmp/nfe', 1);"
        "INSERT INTO CONFIGURACAO_DIR_CTE VALUES (501, 1, '/tmp/cte', 1);"
        "INSERT OR REPLACE INTO EMPRESA_CONSULTA_SEFAZ VALUES (1, '2025-03-04 10:00:00', 1);");
  }
  // Releases the shared database after the suite's last test.
  static void TearDownTestSuite() { db_.reset(); }
  // Runs one statement on the shared database and returns its rows as a JSON array of objects
  // keyed by column name.
  static json Rows(const std::string& sql) { return db_->Rows(sql); }

  // Owned by the suite: it is null before SetUpTestSuite and after TearDownTestSuite.
  static std::unique_ptr<testcentral::SeededCentralDatabase> db_;
};
// A static data member needs this definition outside the class.
std::unique_ptr<testcentral::SeededCentralDatabase> DownloadDatabase::db_;

// One consult as the program sends it. It is checked either against exact rows or against a row
// count only.
struct ReadCase {
  const char* what;
  std::string sql;
  const char* rows;  // expected JSON array; nullptr: only the row count is checked
  // Used only when rows is nullptr. A case that gives neither rows nor a count therefore expects
  // no rows.
  size_t count = 0;
};

// Each statement keeps the program's own spelling (dbo. prefixes, CAST AS DATE, ISNULL and LEN,
// doubled blanks), so a translation that drops one of these forms fails here. The "waiting rows"
// case counts 501 and 502; the typed-keys case gets only 503.
TEST_F(DownloadDatabase, ConsultReadsTranslateAndGiveTheirRows) {
  // A std::string, so that string literals can be joined with + around the key; two const char*
  // operands cannot be added.
  const std::string k = kChave;
  const ReadCase casos[] = {
      {"company configuration of the set-up (blanks as sent)",
       "SELECT    C.CONFIG_AMBIENTE_WEBSERVICE,C.CONFIG_ULT_NSU,C.CONFIG_USAR_CAPICOM,C.CONFIG_UTL_NSU_CTE,"
       "CAST(C.CONFIG_DATA_INICIO_CONSULTA AS DATE)AS CONFIG_DATA_INICIO_CONSULTA,     S.EMP_ARQ_CERTIFICADO, "
       "S.EMP_CERTIFICADO,S.EMP_INSC_MUNICIPAL,S.EMP_SENHA_CERTIFICADO, C.CONFIG_USA_CERTIF_BD,      "
       "S.EMP_VERSAO_SCHEMA,S.EMP_VERSAO_SHEMA_CTE,C.CONFIG_ULT_NSU_SERV_NACIONAL  FROM dbo.CONFIGURACAO C  "
       "INNER JOIN dbo.EMPRESA S ON(S.EMP_ID  = C.CONFIG_FK_EMP)  WHERE C.CONFIG_FK_EMP =  2",
       nullptr, 1},
      {"certificate row", "SELECT EMP_ID,EMP_SENHA_CERTIFICADO,EMP_ARQ_CERTIFICADO FROM EMPRESA WHERE EMP_ID = 1",
       nullptr, 1},
      {"lock read with CAST AS DATE",
       "SELECT CONFIG_FK_EMP,CONFIG_HORA_CONSULTA,CAST(CONFIG_DATA_CONSULTA AS DATE)AS CONFIG_DATA_CONSULTA FROM "
       "dbo.CONFIGURACAO WHERE CONFIG_FK_EMP = 1",
       R"([{"CONFIG_FK_EMP":1,"CONFIG_HORA_CONSULTA":"10:00:00","CONFIG_DATA_CONSULTA":"2025-03-04"}])"},
      {"lock record", "SELECT CONFIG_FK_EMP,CONFIG_HORA_CONSULTA FROM dbo.CONFIGURACAO WHERE CONFIG_FK_EMP = 1",
       R"([{"CONFIG_FK_EMP":1,"CONFIG_HORA_CONSULTA":"10:00:00"}])"},
      {"last NSUs", "SELECT CONFIG_FK_EMP,CONFIG_ULT_NSU,CONFIG_UTL_NSU_CTE FROM dbo.CONFIGURACAO WHERE CONFIG_FK_EMP = 1",
       R"([{"CONFIG_FK_EMP":1,"CONFIG_ULT_NSU":120.0,"CONFIG_UTL_NSU_CTE":45.0}])"},
      {"NSU record: float column against the NSU text with its leading zeros",
       "SELECT * FROM dbo.CONFIGURACAO_NSU WHERE CONFIG_NSU_NUMERO = '000000000000001' AND CONFIG_NSU_FK_EMP = 1 "
       "AND CONFIG_NSU_CHAVE = '" + k + "'",
       nullptr, 1},
      {"NSU record of another number", "SELECT * FROM dbo.CONFIGURACAO_NSU WHERE CONFIG_NSU_NUMERO = '2' AND "
       "CONFIG_NSU_FK_EMP = 1 AND CONFIG_NSU_CHAVE = '" + k + "'", "[]"},
      {"empty NSU table shape", "SELECT C.* FROM dbo.CONFIGURACAO_NSU C WHERE 1=2", "[]"},
      {"CT-e NSU record, quote doubled inside the key",
       "SELECT * FROM dbo.CONFIGURACAO_NSU_CTE WHERE CONFIG_NSU_CTE_NUMERO = '000000000000007' AND "
       "CONFIG_NSU_CTE_FK_EMP = 1 AND CONFIG_NSU_CTE_CHAVE = 'K''CTE'",
       nullptr, 1},
      {"empty CT-e NSU table shape", "SELECT * FROM dbo.CONFIGURACAO_NSU_CTE WHERE 1=2", "[]"},
      {"note in the queue",
       "SELECT N.NFPROC_CHAVE,N.NFPROC_ID,N.NFPROC_TIPO,NFPROC_REGISTRO_PROCESSADO,NFPROC_SITUACAO_MANIFESTO FROM "
       "dbo.NFE_PROCESSAMENTO N WHERE ((N.NFPROC_REGISTRO_PROCESSADO = 'N') OR (N.NFPROC_REGISTRO_PROCESSADO = 'P') "
       "OR (N.NFPROC_REGISTRO_PROCESSADO = 'F')) AND N.NFPROC_TIPO = 'N' AND N.NFPROC_FK_EMPRESA = 1 AND "
       "N.NFPROC_CHAVE = '" + k + "'",
       nullptr, 1},
      {"queue row by id", "SELECT * FROM dbo.NFE_PROCESSAMENTO WHERE NFPROC_ID = 501", nullptr, 1},
      {"empty queue shape", "SELECT * FROM dbo.NFE_PROCESSAMENTO WHERE 1 = 2", "[]"},
      {"empty queue shape of the popup",
       "SELECT     NFPROC_ID, NFPROC_FK_EMPRESA, NFPROC_CHAVE,     NFPROC_TIPO, NFPROC_SITUACAO_NFE, "
       "NFPROC_DATA_HORA_GRAVACAO,     NFPROC_REGISTRO_PROCESSADO, NFPROC_CNPJ_EMIT, NFPROC_RAZAO_EMIT,     "
       "NFPROC_DATA_EVENTO, NFPROC_SITUACAO_MANIFESTO, NFPROD_COD_EVENTO,     NFPROC_CSTAT, NFPROC_XML,  "
       "NFPROC_FK_USUARIO FROM     dbo.NFE_PROCESSAMENTO WHERE     1=2",
       "[]"},
      {"typed keys; cancellation events left out",
       "SELECT N.NFPROC_ID,N.NFPROC_SITUACAO_MANIFESTO,N.NFPROC_CHAVE,N.NFPROC_TIPO,N.NFPROD_COD_EVENTO,"
       "N.NFPROC_RAZAO_EMIT FROM dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_REGISTRO_PROCESSADO = 'F' AND "
       "N.NFPROC_FK_EMPRESA = 1 AND N.NFPROC_SITUACAO_NFE <> '3' AND ((NFPROD_COD_EVENTO <> '110111') OR "
       "(NFPROD_COD_EVENTO IS NULL))  ORDER BY N.NFPROC_DATA_HORA_GRAVACAO ",
       R"([{"NFPROC_ID":503,"NFPROC_SITUACAO_MANIFESTO":"S","NFPROC_CHAVE":"CHAVE503","NFPROC_TIPO":"N","NFPROD_COD_EVENTO":null,"NFPROC_RAZAO_EMIT":null}])"},
      {"waiting rows, oldest first",
       "SELECT N.NFPROC_ID,N.NFPROC_SITUACAO_MANIFESTO,N.NFPROC_CHAVE,N.NFPROC_TIPO,N.NFPROD_COD_EVENTO,"
       "N.NFPROC_RAZAO_EMIT FROM dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_REGISTRO_PROCESSADO = 'P' AND "
       "N.NFPROC_FK_EMPRESA = 1 AND N.NFPROC_SITUACAO_NFE <> '3' ORDER BY N.NFPROC_DATA_HORA_GRAVACAO ",
       nullptr, 2},
      {"queued document of a key and kind, with or without its XML",
       "SELECT N.NFPROC_ID, CASE WHEN ISNULL(LEN(N.NFPROC_XML), 0) = 0 THEN 'N' ELSE 'S' END AS TEM_XML FROM "
       "dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_FK_EMPRESA = 1 AND N.NFPROC_CHAVE = '" + k +
           "' AND N.NFPROC_TIPO = 'N' AND ISNULL(LEN(N.NFPROC_XML_EVENTO), 0) = 0",
       R"([{"NFPROC_ID":501,"TEM_XML":"N"}])"},
      {"queued event of a key and code",
       "SELECT N.NFPROC_ID, CASE WHEN ISNULL(LEN(N.NFPROC_XML), 0) = 0 THEN 'N' ELSE 'S' END AS TEM_XML FROM "
       "dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_FK_EMPRESA = 1 AND N.NFPROC_CHAVE = '" + k +
           "' AND N.NFPROC_TIPO = 'C' AND ISNULL(LEN(N.NFPROC_XML_EVENTO), 0) > 0 AND ISNULL(N.NFPROD_COD_EVENTO, '') = ''",
       "[]"},
      {"stored-note test of a demo note with XML",
       "SELECT NFE_ID FROM dbo.NFE  INNER JOIN dbo.NFE_XML XML ON(XML.NFEXML_FK_NFE = NFE_ID AND "
       "XML.NFEXML_TP_ARQUIVO IN('1','2')) WHERE NFE.NFE_FK_EMPRESA = 1 AND NFE.NFE_CHAVE = '" + k + "'",
       R"([{"NFE_ID":501}])"},
      {"event type", "SELECT T.* FROM dbo.TIPO_EVENTOS T WHERE T.TPE_CODIGO = '210210'", nullptr, 1},
      {"unknown event type", "SELECT T.* FROM dbo.TIPO_EVENTOS T WHERE T.TPE_CODIGO = '210299'", "[]"},
      {"NF-e copy folders", "SELECT * FROM dbo.CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = 1", nullptr, 1},
      {"CT-e copy folders (two blanks)", "SELECT * FROM dbo.CONFIGURACAO_DIR_CTE WHERE CFDIRCTE_FK_EMP =  1", nullptr,
       1},
      {"last consult row", "SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = 1", nullptr, 1},
  };
  // Every case runs even after an earlier one fails its expectations. Only a throwing translation
  // ends the test, through ASSERT_NO_THROW.
  for (const auto& c : casos) {
    // Names the failing case in the report, since all the cases share one loop.
    SCOPED_TRACE(c.what);
    json rows;
    ASSERT_NO_THROW(rows = Rows(c.sql)) << c.sql;
    // With expected rows, the whole result must match them: column values, row count and row
    // order. This is what makes ORDER BY and the CAST AS DATE truncation, for example
    // "2025-03-04", visible.
    if (c.rows)
      EXPECT_EQ(rows, json::parse(c.rows));
    else
      EXPECT_EQ(rows.size(), c.count);
  }
}

// Each sequence the download window draws ids from must answer NEXT VALUE FOR.
TEST_F(DownloadDatabase, ConsultSequencesExist) {
  for (const char* seq : {"GERA_ID_PROCESSAMENTO", "GERA_ID_CONFIG_NSU", "GERA_ID_CONFIG_NSU_CTE"}) {
    SCOPED_TRACE(seq);
    // Two successive draws must differ by exactly one. Comparing them with each other, not with a
    // fixed number, keeps the check independent of the sequence's starting value and of draws by
    // other tests.
    auto a = Rows(std::string("SELECT NEXT VALUE FOR ") + seq + " AS ID");
    auto b = Rows(std::string("SELECT NEXT VALUE FOR ") + seq + " AS ID");
    // get<int> throws if the ID column comes back as something other than a number, so a
    // translation that returns text fails here too.
    EXPECT_EQ(b[0]["ID"].get<int>(), a[0]["ID"].get<int>() + 1);
  }
}

}  // namespace
