/*
 * Tests the translation that lets the program's SQL Server style SELECT texts run against the
 * central SQLite file. Most cases live in tables and share one loop per table. Each ReadCase runs
 * through Rows and is compared with its expected JSON. Each RefusedCase must fail with an error
 * naming its construct. Reads through the seeded database must fail as CentralError with status
 * 400, while texts given straight to TranslateSql must throw SqlTranslationError. One database,
 * built once in SetUpTestSuite, serves every SeededDatabase test, so rows and sequence values
 * drawn in one test stay for the tests after it.
 */
#include "central/SqlTranslator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

#include "SeededCentralDatabase.h"

namespace central_SqlTranslator_test {

namespace {

using nlohmann::json;

// The demo data plus a few documents, versions and categories.
class SeededDatabase : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test. The inserted rows are what the cases below count on:
  // their expected results only hold for the demo data plus exactly these rows.
  static void SetUpTestSuite() {
    // ATUALIZACAO gets '10.00' and '4.50' beside the demo's version. Municipality 8700, VITORINO,
    // sorts against VITÓRIA. 'MARINGÁ  ' is stored with trailing blanks. Ids above 8800 let the
    // faithful cases confine themselves to these rows with MI_ID > 8800. The four processing rows
    // carry the dates, situations and event codes that the date and pending-row cases filter on.
    db_ = std::make_unique<testcentral::SeededCentralDatabase>(
        "INSERT INTO ATUALIZACAO (AT_ID, AT_VERSAO) VALUES (2, '10.00'), (3, '4.50');"
        "INSERT INTO MUNICIPIOS_IBGE VALUES (8700, '4100000', 'VITORINO', 41);"
        "INSERT INTO MUNICIPIOS_IBGE VALUES (8801, '4115200', 'MARINGÁ  ', 41), (8802, '3506003', 'BAURU', 35), "
        "(8803, '4104808', 'CASCAVEL', 41), (8804, '3548500', 'SANTOS', 35), (8805, '3548906', 'SÃO CARLOS', 35), "
        "(8806, '3554003', 'TATUÍ', 35);"
        "INSERT INTO NFE_PROCESSAMENTO (NFPROC_ID, NFPROC_FK_EMPRESA, NFPROC_CHAVE, NFPROC_TIPO, "
        "NFPROC_SITUACAO_NFE, NFPROC_DATA_HORA_GRAVACAO, NFPROC_REGISTRO_PROCESSADO, NFPROC_RAZAO_EMIT, "
        "NFPROC_SITUACAO_MANIFESTO, NFPROD_COD_EVENTO) VALUES "
        "(1, 1, '35250111222333000181550010000000011000000011', 'N', 1, '2025-01-10 08:00:00', 'P', "
        "'FORNECEDOR UM', 'S', NULL),"
        "(2, 1, '35250111222333000181550010000000021000000021', 'N', 3, '2025-01-20 09:30:00', 'F', "
        "NULL, 'S', NULL),"
        "(3, 1, '35250111222333000181550010000000031000000031', 'E', 1, '2025-02-01 00:00:00', 'F', "
        "NULL, 'S', '110111'),"
        "(4, 2, '32250111444777000161550010000000041000000041', 'N', 1, '2025-01-15 10:00:00', 'F', "
        "'FORNECEDOR DOIS', 'S', '210210');");
  }
  // SeededCentralDatabase declares its directory before its database, so resetting closes the
  // database first and then removes the temporary directory.
  static void TearDownTestSuite() { db_.reset(); }

  // Goes through SeededCentralDatabase::Rows, which reads with CentralDatabase::Read and parses
  // the dumped result again, so values compare as the service would send them.
  static json Rows(const std::string& sql) { return db_->Rows(sql); }

  // Static so that all tests of the suite share one file; it is null outside SetUpTestSuite and
  // TearDownTestSuite.
  static std::unique_ptr<testcentral::SeededCentralDatabase> db_;
};
std::unique_ptr<testcentral::SeededCentralDatabase> SeededDatabase::db_;

// One read: a text as the program sends it and the rows it must give.
struct ReadCase {
  // Label given to SCOPED_TRACE, so a failing case can be told apart inside the shared loop.
  const char* what;
  const char* sql;
  // A null value means the rows are checked field by field in ReadsGiveTheRowsSqlServerWould
  // instead of as a whole.
  const char* rows;  // expected JSON array
};

// A text that must be refused, and the words its error must contain.
struct RefusedCase {
  const char* sql;
  // Matched as a substring of the error text, so a short word such as "(" or "TOP" is enough.
  const char* named;  // the construct the error text names
};

// SQL texts as the program sends them, and the rows they must give.
const ReadCase kReads[] = {
    {"login query: three-part name, ON( without blank, e-mail in other letter case",
     "SELECT C.CTUSU_ID, C.CTUSU_NOME, E.USUEMP_PERMISSAO_ACESSO,E.USUEMP_DOC_DIGITAIS_ACESSO FROM "
     "TRELVANO.dbo.CT_USUARIO C LEFT OUTER JOIN dbo.USUARIO_EMPRESA E ON(E.USUEMP_FK_USUARIO = C.CTUSU_ID) "
     "WHERE  CTUSU_SITUACAO = 'A' AND C.CTUSU_EMAIL = 'CLIENTE@Demonstracao.com.br'",
     R"([{"CTUSU_ID":2,"CTUSU_NOME":"CLIENTE DEMONSTRACAO","USUEMP_PERMISSAO_ACESSO":"T","USUEMP_DOC_DIGITAIS_ACESSO":"R"}])"},
    {"text column compared with a number as a number",
     "SELECT A.AT_VERSAO FROM dbo.ATUALIZACAO A WHERE AT_VERSAO > 4.99 ORDER BY A.AT_ID",
     R"([{"AT_VERSAO":"7.01"},{"AT_VERSAO":"10.00"}])"},
    {"version query of the login",
     "SELECT MAX(A.AT_VERSAO)AS AT_VERSAO FROM dbo.ATUALIZACAO A WHERE AT_VERSAO > 4.99 ",
     R"([{"AT_VERSAO":"7.01"}])"},
    {"company list of the firm's staff: CAST AS DATE, joins, ORDER BY",
     "SELECT ES.EMP_ID,ES.EMP_RAZAO, M.MI_NOME, M.MI_CODIGO, UF.UF_SIGLA, "
     "CAST(ES.EMP_DATA_VENC_CERT AS DATE)AS EMP_DATA_VENC_CERT FROM dbo.EMPRESA ES INNER JOIN "
     "dbo.MUNICIPIOS_IBGE M ON(M.MI_ID = ES.EMP_FK_CIDADE)  INNER JOIN dbo.UF ON(UF.UF_ID = M.MI_FK_UF) "
     "WHERE ES.EMP_SITUACAO = 'A' ORDER BY ES.EMP_RAZAO ",
     nullptr},
    {"TOP n", "SELECT TOP 1 EMP_ID FROM dbo.EMPRESA ORDER BY EMP_ID DESC", R"([{"EMP_ID":3}])"},
    {"TOP (n) inside a sub-query",
     "SELECT E.EMP_ID FROM EMPRESA E WHERE E.EMP_ID IN (SELECT TOP (2) EMP_ID FROM EMPRESA ORDER BY EMP_ID) "
     "ORDER BY E.EMP_ID",
     R"([{"EMP_ID":1},{"EMP_ID":2}])"},
    {"STRING_AGG", "SELECT STRING_AGG(UF_SIGLA, ',') AS SIGLAS FROM dbo.UF WHERE UF_ID IN(32,33,35)",
     R"([{"SIGLAS":"ES,RJ,SP"}])"},
    {"+ joining a column and a text",
     "SELECT M.MI_NOME + ' - ' + UF.UF_SIGLA AS NOME FROM dbo.MUNICIPIOS_IBGE M INNER JOIN dbo.UF "
     "ON(UF.UF_ID = M.MI_FK_UF) WHERE M.MI_CODIGO = '3205200'",
     R"([{"NOME":"VILA VELHA - ES"}])"},
    {"+ joining two text columns", "SELECT UF_SIGLA + UF_NOME AS T FROM UF WHERE UF_ID = 32",
     R"([{"T":"ESEspírito Santo"}])"},
    {"+ adding numbers stays an addition", "SELECT EMP_ID + 10 AS N FROM EMPRESA WHERE EMP_ID = 2",
     R"([{"N":12}])"},
    {"CASE WHEN and COALESCE",
     "SELECT CASE WHEN EMP_SITUACAO = 'A' THEN 'Ativa' ELSE 'Inativa' END AS S, "
     "COALESCE(EMP_NOME_ARQUIVO, 'sem arquivo') AS A, ISNULL(EMP_CERTIFICADO, 'x') AS C FROM EMPRESA "
     "WHERE EMP_ID = 3",
     R"([{"S":"Inativa","A":"sem arquivo","C":""}])"},
    {"date literals dd.mm.yyyy and dd.mm.yyyy hh:nn:ss",
     "SELECT COUNT(*) AS N FROM dbo.NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO >= '10.01.2025' "
     "AND NFPROC_DATA_HORA_GRAVACAO < '20.01.2025 09:30:00'",
     R"([{"N":2}])"},
    {"LIKE without regard to letter case, accents included",
     "SELECT MI_NOME FROM MUNICIPIOS_IBGE WHERE MI_NOME LIKE '%vitória%' AND MI_FK_UF = 32", R"([{"MI_NOME":"VITÓRIA"}])"},
    {"= on text without regard to letter case",
     "SELECT MI_ID FROM dbo.MUNICIPIOS_IBGE WHERE MI_NOME = 'florianópolis'", R"([{"MI_ID":6}])"},
    {"ORDER BY on text: accented letters beside their base letters, letter case ignored",
     "SELECT MI_NOME FROM MUNICIPIOS_IBGE WHERE MI_NOME LIKE 'vi%' AND MI_ID IN (1, 8, 9, 8700) ORDER BY MI_NOME",
     R"([{"MI_NOME":"VILA VELHA"},{"MI_NOME":"VITÓRIA"},{"MI_NOME":"VITORINO"}])"},
    {"NOT IN(...) and ORDER BY",
     "SELECT TP_ID FROM TIPO_ITEM WHERE TP_ID NOT IN(1,5,7) AND TP_ID < 16 ORDER BY TP_ID ",
     R"([{"TP_ID":8},{"TP_ID":13}])"},
    {"empty read that shapes a table", "SELECT * FROM PERFIL_USUARIO WHERE 1=2", "[]"},
    {"integer column against a quoted number; event rows left out",
     "SELECT N.NFPROC_ID FROM dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_REGISTRO_PROCESSADO = 'F' AND "
     "N.NFPROC_FK_EMPRESA = 1 AND N.NFPROC_SITUACAO_NFE <> '3' AND ((NFPROD_COD_EVENTO <> '110111') OR "
     "(NFPROD_COD_EVENTO IS NULL))  ORDER BY N.NFPROC_DATA_HORA_GRAVACAO ",
     "[]"},
    {"pending rows of the download window",
     "SELECT N.NFPROC_ID,N.NFPROC_RAZAO_EMIT FROM dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_REGISTRO_PROCESSADO "
     "= 'P' AND N.NFPROC_FK_EMPRESA = 1 AND N.NFPROC_SITUACAO_NFE <> '3' ORDER BY N.NFPROC_DATA_HORA_GRAVACAO ",
     R"([{"NFPROC_ID":1,"NFPROC_RAZAO_EMIT":"FORNECEDOR UM"}])"},
    {"profile rights with two LEFT OUTER JOINs",
     "SELECT D.PUD_PERMISSAO_ACESSAR,D.PUD_PERMISSAO_EDITAR,O.OPP_ID FROM PERFIL_USUARIO_DIREITO D LEFT "
     "OUTER JOIN PERFIL_USUARIO P ON(P.PERF_ID = D.PUD_FK_PERFIL_USUARIO) LEFT OUTER JOIN OPCAO_PROGRAMA O "
     "ON(O.OPP_ID = D.PUD_FK_OPCAO_PROGRAMA) WHERE P.PERF_FK_EMPRESA = 1 AND P.PERF_ID = 3 AND O.OPP_ID = 12",
     R"([{"PUD_PERMISSAO_ACESSAR":"S","PUD_PERMISSAO_EDITAR":"N","OPP_ID":12}])"},
    {"CONVERT to a dd/mm/yyyy text",
     "SELECT CONVERT(VARCHAR(10), NFPROC_DATA_HORA_GRAVACAO, 103) AS D FROM NFE_PROCESSAMENTO WHERE NFPROC_ID = 1",
     R"([{"D":"10/01/2025"}])"},
    {"stored-note test: alias XML, IN('1','2') inside ON(",
     "SELECT NFE_ID FROM dbo.NFE  INNER JOIN dbo.NFE_XML XML ON(XML.NFEXML_FK_NFE = NFE_ID AND "
     "XML.NFEXML_TP_ARQUIVO IN('1','2')) WHERE NFE.NFE_FK_EMPRESA = 1 AND NFE.NFE_CHAVE = '3525'",
     "[]"},
    {"escaped path text already undone: a slash inside a value",
     "SELECT COUNT(*) AS N FROM EMPRESA WHERE EMP_RAZAO LIKE '%S/A%'", R"([{"N":0}])"},
};

// Each case runs in turn. The two version cases show both meanings at once: the expected rows show
// that "AT_VERSAO > 4.99" compares as numbers and keeps '7.01' and '10.00'. MAX still compares as
// text, where '7.01' ranks above '10.00', so MAX gives '7.01'.
TEST_F(SeededDatabase, ReadsGiveTheRowsSqlServerWould) {
  for (const auto& c : kReads) {
    SCOPED_TRACE(c.what);
    json rows;
    // A throw is fatal here: ASSERT returns from the whole test, so the cases after the first
    // throwing one do not run.
    ASSERT_NO_THROW(rows = Rows(c.sql)) << c.sql;
    if (c.rows) {
      // Rows compare as whole JSON arrays, so column names, order, value types and row order all
      // have to match.
      EXPECT_EQ(rows, json::parse(c.rows));
    } else {
      // Only the company-list case reaches this branch: two active companies in EMP_RAZAO order.
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[0]["EMP_RAZAO"], "COMERCIO EXEMPLO DE VILA VELHA LTDA");
      EXPECT_EQ(rows[0]["UF_SIGLA"], "ES");
      EXPECT_EQ(rows[1]["MI_CODIGO"], "3550308");
      // The CAST AS DATE column keeps ten characters, with no time part, whereas the raw column in
      // ValuesKeepTheirTypes keeps nineteen.
      EXPECT_EQ(rows[1]["EMP_DATA_VENC_CERT"].get<std::string>().size(), 10u);
    }
  }
}

// Constructs whose SQL Server meaning is built faithfully.
const ReadCase kFaithful[] = {
    {"trailing blanks of a literal do not count against a text column",
     "SELECT COUNT(*) AS N FROM EMPRESA WHERE EMP_SITUACAO = 'A   '", R"([{"N":2}])"},
    {"nor trailing blanks of a stored text",
     "SELECT MI_ID FROM MUNICIPIOS_IBGE WHERE MI_NOME = 'maringá' AND 'MARINGÁ ' = MI_NOME AND MI_ID > 8800",
     R"([{"MI_ID":8801}])"},
    {"LEN counts characters without trailing blanks",
     "SELECT LEN(MI_NOME) AS N, LEN(MI_CODIGO) AS C, LEN(MI_FK_UF) AS U FROM MUNICIPIOS_IBGE WHERE MI_ID = 8801",
     R"([{"N":7,"C":7,"U":2}])"},
    {"LIKE with a set of letters",
     "SELECT MI_NOME FROM MUNICIPIOS_IBGE WHERE MI_NOME LIKE '[bc]%' AND MI_ID > 8800 ORDER BY MI_NOME",
     R"([{"MI_NOME":"BAURU"},{"MI_NOME":"CASCAVEL"}])"},
    {"LIKE with a negated range",
     "SELECT MI_ID FROM MUNICIPIOS_IBGE WHERE MI_NOME LIKE '[^a-r]%' AND MI_ID > 8800 ORDER BY MI_ID",
     R"([{"MI_ID":8804},{"MI_ID":8805},{"MI_ID":8806}])"},
    {"LIKE with an accented letter in a set",
     "SELECT MI_ID FROM MUNICIPIOS_IBGE WHERE MI_NOME LIKE 's[ã]o %' AND MI_ID > 8800", R"([{"MI_ID":8805}])"},
    {"a date without time against a date-and-time column means midnight",
     "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO = '01.02.2025'", R"([{"NFPROC_ID":3}])"},
    {"BETWEEN with the bounds the lists send",
     "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO BETWEEN '10.01.2025 00:00:00' AND "
     "'15.01.2025 23:59:59' ORDER BY NFPROC_ID",
     R"([{"NFPROC_ID":1},{"NFPROC_ID":4}])"},
    {"NOT BETWEEN", "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO NOT BETWEEN '10.01.2025' "
                    "AND '15.01.2025 23:59:59' AND NFPROC_ID < 100 ORDER BY NFPROC_ID",
     R"([{"NFPROC_ID":2},{"NFPROC_ID":3}])"},
    {"dates in an IN list",
     "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO IN ('10.01.2025 08:00:00', '01.02.2025') "
     "ORDER BY NFPROC_ID",
     R"([{"NFPROC_ID":1},{"NFPROC_ID":3}])"},
    {"a date-only value compares without the literal's time",
     "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE CAST(NFPROC_DATA_HORA_GRAVACAO AS DATE) = '20.01.2025 18:00:00'",
     R"([{"NFPROC_ID":2}])"},
    {"ISO date and time with T",
     "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE '2025-01-20T09:30:00' = NFPROC_DATA_HORA_GRAVACAO",
     R"([{"NFPROC_ID":2}])"},
    {"a text column keeps a date-shaped text as text",
     "SELECT COUNT(*) AS N FROM EMPRESA WHERE EMP_RAZAO = '10/01/2025'", R"([{"N":0}])"},
    {"quoted names with their closing character doubled",
     "SELECT EMP_ID AS [A]]B], EMP_ID AS \"C\"\"D\" FROM EMPRESA WHERE EMP_ID = 1", R"([{"A]B":1,"C\"D":1}])"},
    {"a ; that only ends the statement", "SELECT EMP_ID FROM EMPRESA WHERE EMP_ID = 1;  ", R"([{"EMP_ID":1}])"},
};

// Each case must give exactly its rows, for example 'A   ' matching the two 'A' companies, and LEN
// of 'MARINGÁ  ' giving 7 once its two trailing blanks are dropped. In the BETWEEN case rows 1
// (10.01 08:00) and 4 (15.01 10:00) fall inside, while row 2 (20.01) falls outside.
TEST_F(SeededDatabase, ConstructsWithAFaithfulTranslationGiveSqlServersRows) {
  for (const auto& c : kFaithful) {
    SCOPED_TRACE(c.what);
    json rows;
    // Unlike the refused loops, an exception here stops the test, since each of these constructs
    // must be answered.
    ASSERT_NO_THROW(rows = Rows(c.sql)) << c.sql;
    EXPECT_EQ(rows, json::parse(c.rows));
  }
}

// Constructs that cannot be answered as SQL Server would: refused, naming them.
const RefusedCase kRefusedWithSchema[] = {
    {"SELECT X.A + X.B AS T FROM (SELECT EMP_RAZAO AS A, EMP_CNPJ AS B FROM EMPRESA) X", "tabela derivada"},
    {"SELECT A + B AS T FROM (SELECT EMP_RAZAO AS A, EMP_CNPJ AS B FROM EMPRESA) AS X", "tabela derivada"},
    {"SELECT EMP_RAZAO + 1 AS T FROM EMPRESA", "texto e número"},
    {"SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO > GETDATE() - 30", "datas"},
    {"SELECT NFPROC_DATA_HORA_GRAVACAO + 1 AS D FROM NFE_PROCESSAMENTO", "datas"},
    {"SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO >= '10/01/2025'", "formato"},
    {"SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO >= '20250110'", "formato"},
    {"SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO >= '2025-01-10'", "formato"},
    {"SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO < '31.02.2025'", "formato"},
    {"SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO BETWEEN '10.01.2025' AND "
     "'2025-01-15'",
     "formato"},
    {"SELECT COUNT(*) AS N FROM (SELECT EMP_RAZAO AS R FROM EMPRESA) X WHERE X.R = '10/01/2025'", "tipo desconhecido"},
    {"SELECT COUNT(*) AS N FROM EMPRESA WHERE UPPER(EMP_SITUACAO) = 'A '", "brancos"},
    {"SELECT MI_NOME FROM MUNICIPIOS_IBGE WHERE MI_NOME LIKE '[a-'", "[ sem ]"},
    {"SELECT MI_NOME FROM MUNICIPIOS_IBGE WHERE MI_NOME LIKE '[!-/]%'", "intervalo"},
    // A date matches by its text in the server language's format, not the stored one.
    {"SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_DATA_HORA_GRAVACAO LIKE '[0-9]%'", "LIKE sobre coluna de data"},
    {"SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO P WHERE P.NFPROC_DATA_HORA_GRAVACAO NOT LIKE '2025%'", "LIKE sobre coluna de data"},
    {"SELECT LEN(1.5) AS N FROM UF WHERE UF_ID = 32", "casas decimais"},
};

// Each text must fail with status 400, the common refusal prefix and its own construct name. A
// text that returns rows is reported as "accepted" but does not stop the loop. The same
// '10/01/2025' that compares as text against EMP_RAZAO is refused as a format when the column
// holds dates.
TEST_F(SeededDatabase, ConstructsWithoutAFaithfulTranslationAreRefused) {
  for (const auto& c : kRefusedWithSchema) {
    SCOPED_TRACE(c.sql);
    try {
      Rows(c.sql);
      ADD_FAILURE() << "accepted";
    } catch (const central::CentralError& e) {
      EXPECT_EQ(e.Status(), 400);
      std::string what = e.what();
      EXPECT_NE(what.find("Construção SQL não suportada pelo servidor"), std::string::npos) << what;
      EXPECT_NE(what.find(c.named), std::string::npos) << what;
    }
  }
}

// Both texts hide a double quote inside a bracketed name.
TEST_F(SeededDatabase, AQuoteInsideBracketsStaysPartOfTheName) {
  // Were the quote to end the name, the rest would run unchecked.
  for (const char* sql : {"SELECT [EMP_ID\" FROM EMPRESA UNION SELECT name FROM sqlite_master --] FROM EMPRESA",
                          "SELECT EMP_ID FROM [EMPRESA\" UNION SELECT sql FROM sqlite_master --]"}) {
    SCOPED_TRACE(sql);
    try {
      // If the whole bracketed text is kept as one name, SQLite finds no column or table by that
      // name and the read fails with "no such".
      auto rows = Rows(sql);
      ADD_FAILURE() << rows.dump();
    } catch (const central::CentralError& e) {
      EXPECT_EQ(e.Status(), 400);
      EXPECT_NE(std::string(e.what()).find("no such"), std::string::npos) << e.what();
    }
  }
}

// Checks value types as the service sends them: integer columns stay JSON integers, and a
// date-and-time column comes back as a nineteen-character text.
TEST_F(SeededDatabase, ValuesKeepTheirTypes) {
  auto rows = Rows("SELECT EMP_ID, EMP_RAZAO, EMP_DATA_VENC_CERT, EMP_ARQ_CERTIFICADO, EMP_ID_GO, "
                   "EMP_NOME_ARQUIVO FROM EMPRESA WHERE EMP_ID = 1");
  ASSERT_EQ(rows.size(), 1u);
  const auto& r = rows[0];
  EXPECT_TRUE(r["EMP_ID"].is_number_integer());
  EXPECT_TRUE(r["EMP_RAZAO"].is_string());
  EXPECT_EQ(r["EMP_DATA_VENC_CERT"].get<std::string>().size(), 19u);  // yyyy-mm-dd hh:nn:ss
  // The certificate column arrives as a JSON string rather than as raw bytes.
  EXPECT_TRUE(r["EMP_ARQ_CERTIFICADO"].is_string());                  // Base64
  EXPECT_TRUE(r["EMP_ID_GO"].is_number_integer());
  // WHERE 1=2 on an existing table gives an empty array rather than an error.
  auto rule = Rows("SELECT CDA_GERA_CODIGO FROM CONFIG_GERA_COD_PRODUTO WHERE 1=2");
  EXPECT_TRUE(rule.empty());
}

// The two spellings draw from one sequence, so sequence names are matched without regard to letter
// case, and the second draw is one higher.
TEST_F(SeededDatabase, SequencesCountUpAndUnknownOnesAreRefused) {
  auto a = Rows("SELECT NEXT VALUE FOR GERA_ID_CONFIG_NSU AS ID");
  auto b = Rows("select next value for gera_id_config_nsu as ID");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(b[0]["ID"].get<int>(), a[0]["ID"].get<int>() + 1);
  // Demo ids are taken: the next company id comes after them.
  EXPECT_EQ(Rows("SELECT NEXT VALUE FOR GERA_ID_EMPRESA AS ID")[0]["ID"].get<int>(), 4);
  // An unknown sequence is refused with status 400 and its name in the text, rather than being
  // created.
  try {
    Rows("SELECT NEXT VALUE FOR GERA_ID_NAO_EXISTE AS ID");
    FAIL() << "an unknown sequence must be refused";
  } catch (const central::CentralError& e) {
    EXPECT_EQ(e.Status(), 400);
    EXPECT_NE(std::string(e.what()).find("GERA_ID_NAO_EXISTE"), std::string::npos);
  }
}

// These go to TranslateSql alone, without a database, so table names such as T need not exist. "A
// + B" is refused because no schema tells text from number. NEXT VALUE FOR without AS is refused
// here, although the aliased form is read above. A ; followed by a comment counts as a second
// command, while a ; followed by blanks only is accepted in kFaithful.
const RefusedCase kRefused[] = {
    {"DELETE FROM EMPRESA", "SELECT"},
    {"SELECT * FROM EMPRESA; DROP TABLE EMPRESA", "mais de um comando"},
    {"SELECT * FROM EMPRESA WHERE EMP_ID IN (SELECT EMP_ID FROM EMPRESA) UNION DELETE", "DELETE"},
    {"SELECT ROW_NUMBER() OVER (ORDER BY EMP_ID) FROM EMPRESA", "OVER"},
    {"SELECT DATEADD(DAY, 1, GETDATE()) AS D", "DATEADD"},
    {"SELECT NEXT VALUE FOR GERA_ID_EMPRESA", "NEXT VALUE FOR"},
    {"SELECT * FROM EMPRESA WHERE EMP_ID = @ID", "@ID"},
    {"SELECT TOP 10 PERCENT * FROM EMPRESA", "PERCENT"},
    {"SELECT * FROM EMPRESA WITH (TABLOCK)", "WITH"},
    {"SELECT * FROM EMPRESA WHERE EMP_RAZAO = 'sem fim", "sem fim"},
    {"SELECT * FROM #TEMP", "#TEMP"},
    {"SELECT CAST(EMP_ID AS XML) FROM EMPRESA", "XML"},
    {"SELECT CONVERT(VARCHAR(10), GETDATE(), 999)", "999"},
    {"SELECT * FROM EMPRESA WHERE (EMP_ID = 1", "("},
    {"SELECT TOP X * FROM EMPRESA", "TOP"},
    {"SELECT * FROM EMPRESA; -- e depois", "mais de um comando"},
    {"SELECT * FROM EMPRESA; /* */", "mais de um comando"},
    {"SELECT NEXT VALUE FOR GERA_ID_EMPRESA AS ID; SELECT 1", "mais de um comando"},
    {"SELECT A + B FROM T", "tipo desconhecido"},
    {"SELECT [A FROM T", "sem fim"},
};

// Translation only: nothing runs, so no sequence value is drawn and the shared database is not
// touched.
TEST(SqlTranslator, RefusesWhatItCannotTranslateNamingTheConstruct) {
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.sql);
    try {
      central::TranslateSql(c.sql);
      ADD_FAILURE() << "accepted";
    } catch (const central::SqlTranslationError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

// Parentheses nested thousands deep once overflowed the request thread's
// stack (the tree is built, rewritten and written out recursively) and took
// the server down; they are refused, a plausible depth is still read.
TEST_F(SeededDatabase, DeeplyNestedParenthesesAreRefusedNotACrash) {
  // Builds "EMP_ID = (((1)))" with the given number of opening and closing parentheses around the
  // 1.
  const auto aninhado = [](int niveis) {
    return "SELECT EMP_ID FROM EMPRESA WHERE EMP_ID = " + std::string(niveis, '(') + "1" +
           std::string(niveis, ')');
  };
  // The expectation marks the limit: 100 levels translate, and 101 are refused in the loop below.
  EXPECT_NO_THROW(central::TranslateSql(aninhado(100)));
  // 101 sits just past the limit, and 50000 far past it. Both go through the whole read and must
  // fail with status 400 and "aninhados".
  for (int niveis : {101, 50000}) {
    SCOPED_TRACE(niveis);
    try {
      Rows(aninhado(niveis));
      ADD_FAILURE() << "accepted";
    } catch (const central::CentralError& e) {
      EXPECT_EQ(e.Status(), 400);
      EXPECT_NE(std::string(e.what()).find("aninhados"), std::string::npos) << e.what();
    }
  }
}

// Per the expected texts, "(@)" comes back as %, "[&]" as / and "(&)" as #.
TEST(SqlTranslator, UndoesThePathEscapingOfTheCaller) {
  EXPECT_EQ(central::UnescapePathSql("LIKE '(@)A[&]B(&)C(@)'"), "LIKE '%A/B#C%'");
  // An escape without its closing bracket is left exactly as it was.
  EXPECT_EQ(central::UnescapePathSql("[&"), "[&");
}

// An unknown column reaches SQLite and its error is returned as a request error with status 400,
// keeping the column's name in the text.
TEST_F(SeededDatabase, SqlErrorsOfTheDatabaseComeBackAsRequestErrors) {
  try {
    Rows("SELECT NAO_EXISTE FROM EMPRESA");
    FAIL();
  } catch (const central::CentralError& e) {
    EXPECT_EQ(e.Status(), 400);
    EXPECT_NE(std::string(e.what()).find("NAO_EXISTE"), std::string::npos);
  }
}

}  // namespace

}  // namespace central_SqlTranslator_test
