#include "platform/MemTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/MemTableJson.h"

using namespace platform;

namespace {

// Names of the rows the cursor walks over, first to end.
std::vector<std::string> Walk(TMemTable& t, const char* field) {
  std::vector<std::string> out;
  for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field).AsString());
  return out;
}

void AddPerson(TMemTable& t, const std::string& nome, int qtd, const std::string& grupo, bool sel,
               const char* obs = nullptr) {
  t.Append();
  t.FieldByName("NOME").SetAsString(nome);
  t.FieldByName("QTD").SetAsInteger(qtd);
  t.FieldByName("GRUPO").SetAsString(grupo);
  t.FieldByName("SEL").SetAsBoolean(sel);
  if (obs) t.FieldByName("OBS").SetAsString(obs);
  t.Post();
}

// ID (auto-increment), NOME, QTD, GRUPO, SEL, OBS with five rows.
void People(TMemTable& t) {
  t.FieldDefs().Add("ID", TFieldType::ftAutoInc);
  t.FieldDefs().Add("NOME", TFieldType::ftString, 60);
  t.FieldDefs().Add("QTD", TFieldType::ftInteger);
  t.FieldDefs().Add("GRUPO", TFieldType::ftString, 10);
  t.FieldDefs().Add("SEL", TFieldType::ftBoolean);
  t.FieldDefs().Add("OBS", TFieldType::ftString, 100);
  t.Open();
  AddPerson(t, "Carla", 3, "B", false, "x");
  AddPerson(t, "ana", 1, "A", true);
  AddPerson(t, "Bruno", 5, "B", true, "y");
  AddPerson(t, "Ana", 2, "A", false);
  AddPerson(t, "Zeca", 4, "C", false);
}

// One field of every kind with a JSON form.
void AllTypes(TMemTable& t) {
  t.FieldDefs().Add("ID", TFieldType::ftAutoInc);
  t.FieldDefs().Add("S", TFieldType::ftString, 40);
  t.FieldDefs().Add("I", TFieldType::ftInteger);
  t.FieldDefs().Add("SI", TFieldType::ftSmallint);
  t.FieldDefs().Add("L", TFieldType::ftLargeint);
  t.FieldDefs().Add("F", TFieldType::ftFloat);
  t.FieldDefs().Add("B", TFieldType::ftBCD);
  t.FieldDefs().Add("C", TFieldType::ftCurrency);
  t.FieldDefs().Add("D", TFieldType::ftDate);
  t.FieldDefs().Add("T", TFieldType::ftTime);
  t.FieldDefs().Add("DT", TFieldType::ftDateTime);
  t.FieldDefs().Add("BL", TFieldType::ftBlob);
  t.FieldDefs().Add("BO", TFieldType::ftBoolean);
  t.Open();
}

}  // namespace

// ------------------------------------------------------------------ JSON out

TEST(MemTableJsonOut, EveryFieldTypeWithValues) {
  TMemTable t;
  AllTypes(t);
  t.Append();
  t.FieldByName("S").SetAsString("Ação \"x\"\n\\");
  t.FieldByName("I").SetAsInteger(42);
  t.FieldByName("SI").SetAsInteger(-3);
  t.FieldByName("L").SetAsLargeInt(12345678901LL);
  t.FieldByName("F").SetAsFloat(1.5);
  t.FieldByName("B").SetAsFloat(2.25);
  t.FieldByName("C").SetAsCurrency(12.5);
  t.FieldByName("D").SetAsDateTime(EncodeDate(2024, 2, 29));
  t.FieldByName("T").SetAsDateTime(EncodeTime(13, 5, 9));
  t.FieldByName("DT").SetAsDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9));
  t.FieldByName("BL").SetAsBytes(std::string("\x00\x01\xFF" "ab", 5));
  t.FieldByName("BO").SetAsBoolean(true);
  t.Post();
  EXPECT_EQ(MemTableRecordToJson(t),
            "{\"S\":\"A\\u00E7\\u00E3o \\\"x\\\"\\u000A\\\\\",\"I\":42,\"SI\":-3,\"L\":12345678901,"
            "\"F\":1.5,\"B\":2.25,\"C\":\"12.50\",\"D\":\"2024-02-29\",\"T\":\"13:05:09\","
            "\"DT\":\"2024-02-29 13:05:09\",\"BL\":\"AAH/YWI=\",\"BO\":true}");
}

TEST(MemTableJsonOut, NullFieldsFollowTheirKind) {
  TMemTable t;
  AllTypes(t);
  t.Append();
  t.Post();
  EXPECT_EQ(MemTableRecordToJson(t),
            "{\"S\":\"\",\"I\":0,\"SI\":0,\"L\":0,\"F\":0,\"B\":null,\"C\":null,\"D\":null,\"T\":null,"
            "\"DT\":null,\"BL\":\"\",\"BO\":false}");
}

TEST(MemTableJsonOut, FieldWithoutJsonFormIsRefused) {
  TMemTable t;
  t.FieldDefs().Add("NOME", TFieldType::ftString, 10);
  t.FieldDefs().Add("VALOR_X", TFieldType::ftVariant);
  t.Open();
  t.Append();
  t.Post();
  try {
    MemTableRecordToJson(t);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot find type for field \"VALOR_X\"");
  }
}

TEST(MemTableJsonOut, CurrencyFormat) {
  const std::pair<double, const char*> cases[] = {
      {0, "0.00"},           {1.5, "1.50"},      {1.23456, "1.2346"}, {-0.1, "-0.10"},
      {1234.125, "1234.125"}, {1.00001, "1.00"}, {-2.5, "-2.50"},     {1000000, "1000000.00"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatCurrency0004(value), text) << value;
}

TEST(MemTableJsonOut, EscapesEveryCharacterOutsidePrintableAscii) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc ~", "\"abc ~\""},
      {"\x1F\t", "\"\\u001F\\u0009\""},
      {"\x7F", "\"\x7F\""},                       // 127 itself stays
      {"é", "\"\\u00E9\""},
      {"€", "\"\\u20AC\""},
      {"\xF0\x9F\x98\x80", "\"\\uD83D\\uDE00\""},  // outside the BMP: a surrogate pair
      {"a\xFF" "b", "\"a\\u00FFb\""},              // a stray byte is kept, not dropped
      {"\"/\\", "\"\\\"/\\\\\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(JsonQuoteAscii(in), out) << in;
}

// ------------------------------------------------------------------ JSON in

TEST(MemTableJsonIn, DeclaredFieldsTakeMembersOfTheSameName) {
  TMemTable t;
  t.FieldDefs().Add("A", TFieldType::ftInteger);
  t.FieldDefs().Add("B", TFieldType::ftString, 10);
  t.FieldDefs().Add("C", TFieldType::ftDateTime);
  t.FieldDefs().Add("D", TFieldType::ftBlob);
  t.FieldDefs().Add("E", TFieldType::ftBoolean);
  t.FieldDefs().Add("F", TFieldType::ftCurrency);
  t.FieldDefs().Add("G", TFieldType::ftFloat);
  MemTableFromJson(t, R"([{"a":1,"B":"x","C":"2024-01-02 03:04:05","D":"AAH/","E":true,"F":"12.50","G":"1,5","Z":9},
                          {"A":2,"B":null}])");
  ASSERT_TRUE(t.Active());
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldCount(), 7u);
  EXPECT_EQ(t.FindField("Z"), nullptr);
  t.First();
  EXPECT_EQ(t.FieldByName("A").AsInteger(), 1);
  EXPECT_EQ(t.FieldByName("B").AsString(), "x");
  EXPECT_DOUBLE_EQ(t.FieldByName("C").AsDateTime(), EncodeDateTime(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(t.FieldByName("D").AsBytes(), std::string("\x00\x01\xFF", 3));
  EXPECT_TRUE(t.FieldByName("E").AsBoolean());
  EXPECT_DOUBLE_EQ(t.FieldByName("F").AsCurrency(), 12.5);
  EXPECT_DOUBLE_EQ(t.FieldByName("G").AsFloat(), 1.5);
  t.Next();
  EXPECT_EQ(t.FieldByName("A").AsInteger(), 2);
  for (const char* missing : {"B", "C", "D", "E", "F", "G"}) EXPECT_TRUE(t.FieldByName(missing).IsNull()) << missing;
}

TEST(MemTableJsonIn, EmptyArrayLeavesDeclaredTableOpenAndReadyForAppend) {
  TMemTable t;
  t.FieldDefs().Add("CONFIG_NSU_ID", TFieldType::ftInteger);
  t.FieldDefs().Add("CONFIG_NSU_CHAVE", TFieldType::ftString, 44);
  MemTableFromJson(t, R"([{"CONFIG_NSU_ID":7}])");
  TField& id = t.FieldByName("CONFIG_NSU_ID");
  MemTableFromJson(t, "[]");
  EXPECT_EQ(&t.FieldByName("CONFIG_NSU_ID"), &id);  // field objects survive a new read
  EXPECT_TRUE(t.Active());
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.FieldCount(), 2u);
  t.Append();
  t.FieldByName("CONFIG_NSU_ID").SetAsInteger(8);
  t.Post();
  EXPECT_EQ(MemTableRecordToJson(t), "{\"CONFIG_NSU_ID\":8,\"CONFIG_NSU_CHAVE\":\"\"}");
}

TEST(MemTableJsonIn, UndeclaredFieldsComeFromMembers) {
  TMemTable t;
  MemTableFromJson(t, R"([{"ID":1,"NOME":"a","V":1.5,"OK":true,"N":null,"MIX":1,"OBJ":{"k":1}},
                          {"ID":2,"NOME":"b","V":2,"OK":false,"N":null,"MIX":"x","EXTRA":"e"}])");
  const std::pair<const char*, TFieldType> expected[] = {
      {"ID", TFieldType::ftLargeint},    {"NOME", TFieldType::ftWideString}, {"V", TFieldType::ftFloat},
      {"OK", TFieldType::ftBoolean},     {"N", TFieldType::ftWideString},    {"MIX", TFieldType::ftWideString},
      {"OBJ", TFieldType::ftWideString}, {"EXTRA", TFieldType::ftWideString},
  };
  ASSERT_EQ(t.FieldCount(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(t.Fields(i).FieldName(), expected[i].first);
    EXPECT_EQ(t.Fields(i).DataType(), expected[i].second) << expected[i].first;
  }
  t.First();
  EXPECT_TRUE(t.FieldByName("EXTRA").IsNull());
  EXPECT_EQ(t.FieldByName("MIX").AsString(), "1");
  EXPECT_EQ(t.FieldByName("OBJ").AsString(), "{\"k\":1}");
  // The record goes back with its values' own kinds.
  EXPECT_EQ(MemTableRecordToJson(t),
            "{\"ID\":1,\"NOME\":\"a\",\"V\":1.5,\"OK\":true,\"N\":\"\",\"MIX\":\"1\",\"OBJ\":\"{\\\"k\\\":1}\","
            "\"EXTRA\":\"\"}");
  t.Next();
  EXPECT_DOUBLE_EQ(t.FieldByName("V").AsFloat(), 2.0);
  EXPECT_EQ(t.FieldByName("EXTRA").AsString(), "e");
}

TEST(MemTableJsonIn, EmptyArrayGivesUndeclaredTableTheJsonNullColumn) {
  TMemTable t;
  MemTableFromJson(t, R"([{"VALOR":"3"}])");
  MemTableFromJson(t, "[]");
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(t.RecordCount(), 0);
  ASSERT_EQ(t.FieldCount(), 1u);
  EXPECT_EQ(t.Fields(0).FieldName(), "JSONNull");
  EXPECT_EQ(t.FindField("VALOR"), nullptr);
}

TEST(MemTableJsonIn, BadReplyLeavesTableAsItWas) {
  const char* bad[] = {
      "", "not json", "[1,2]", "\"text\"", R"([{"A":1},)",
  };
  for (const char* text : bad) {
    TMemTable t;
    MemTableFromJson(t, R"([{"A":1},{"A":2}])");
    EXPECT_THROW(MemTableFromJson(t, text), EDatabaseError) << text;
    EXPECT_EQ(t.RecordCount(), 2) << text;
  }
  TMemTable declared;
  declared.FieldDefs().Add("N", TFieldType::ftInteger);
  MemTableFromJson(declared, R"([{"N":5}])");
  EXPECT_THROW(MemTableFromJson(declared, R"([{"N":"abc"}])"), EDatabaseError);
  declared.First();
  EXPECT_EQ(declared.FieldByName("N").AsInteger(), 5);
}

// A day count as a date holds only years 1 to 9999: beyond that it was read
// but written back as a five-digit year that no reader takes.
TEST(MemTableJsonIn, DayCountsOutsideTheYearsOfADateAreRefused) {
  TMemTable t;
  t.FieldDefs().Add("DATA", TFieldType::ftDateTime);
  // A text that reads as such a number is no date either (it passed the
  // first reading and then failed as another kind of error).
  for (const char* bad : {R"([{"DATA":6666666.6}])", R"([{"DATA":-700000}])", R"([{"DATA":1e300}])",
                          R"([{"DATA":"000000000000020244305"}])", R"([{"DATA":"-700000"}])"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(MemTableFromJson(t, bad), EDatabaseError);
  }
  MemTableFromJson(t, R"([{"DATA":2958465.5}])");
  t.First();
  EXPECT_EQ(MemTableRecordToJson(t), R"({"DATA":"9999-12-31 12:00:00"})");
  MemTableFromJson(t, R"([{"DATA":-693593}])");
  t.First();
  EXPECT_EQ(platform::YearOf(t.FieldByName("DATA").AsDateTime()), 1);
}

// A member nested thousands of levels deep once overflowed the stack (its
// JSON text is written level by level) and ended the program; such a reply
// is refused like any other bad one, while a plausible depth is kept.
TEST(MemTableJsonIn, NestingBeyondTheLimitIsRefusedNotACrash) {
  const auto aninhado = [](std::size_t niveis) {
    return R"([{"A":1,"OBJ":)" + std::string(niveis - 2, '[') + std::string(niveis - 2, ']') + "}]";
  };
  TMemTable t;
  MemTableFromJson(t, aninhado(kMaiorAninhamentoJson));
  t.First();
  EXPECT_EQ(t.FieldByName("OBJ").AsString().size(), 2 * (kMaiorAninhamentoJson - 2));
  for (std::size_t niveis : {kMaiorAninhamentoJson + 1, std::size_t{100000}}) {
    try {
      MemTableFromJson(t, aninhado(niveis));
      ADD_FAILURE() << niveis << " levels accepted";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("aninhados"), std::string::npos) << e.what();
    }
    EXPECT_EQ(t.RecordCount(), 1);
  }
  // Brackets inside texts are no nesting.
  EXPECT_EQ(AninhamentoJson(R"([{"T":"[[[{{\"[["}])"), 2u);
}

TEST(MemTableJsonIn, SingleObjectIsOneRow) {
  TMemTable t;
  MemTableFromJson(t, R"({"VALOR":"12"})");
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.FieldByName("valor").AsInteger(), 12);
}

// ------------------------------------------------------------------ fields

TEST(MemTableField, ConversionsBetweenKinds) {
  TMemTable t;
  t.FieldDefs().Add("S", TFieldType::ftString, 20);
  t.FieldDefs().Add("D", TFieldType::ftDate);
  t.FieldDefs().Add("T", TFieldType::ftTime);
  t.FieldDefs().Add("I", TFieldType::ftInteger);
  t.Open();
  t.Append();
  t.FieldByName("S").SetAsString(" 12 ");
  EXPECT_EQ(t.FieldByName("S").AsInteger(), 12);
  t.FieldByName("S").SetAsString("1.234,5");
  EXPECT_DOUBLE_EQ(t.FieldByName("S").AsFloat(), 1234.5);
  t.FieldByName("S").SetAsString("abc");
  EXPECT_THROW(t.FieldByName("S").AsInteger(), EConvertError);
  t.FieldByName("S").SetAsDateTime(EncodeDateTime(2024, 5, 6, 7, 8, 9));
  EXPECT_EQ(t.FieldByName("S").AsString(), "2024-05-06 07:08:09");
  EXPECT_DOUBLE_EQ(t.FieldByName("S").AsDateTime(), EncodeDateTime(2024, 5, 6, 7, 8, 9));
  t.FieldByName("D").SetAsDateTime(EncodeDateTime(2024, 5, 6, 7, 8, 9));
  EXPECT_DOUBLE_EQ(t.FieldByName("D").AsDateTime(), EncodeDate(2024, 5, 6));
  t.FieldByName("D").SetAsString("06/05/2024");
  EXPECT_DOUBLE_EQ(t.FieldByName("D").AsDateTime(), EncodeDate(2024, 5, 6));
  t.FieldByName("T").SetAsDateTime(EncodeDateTime(2024, 5, 6, 7, 8, 9));
  EXPECT_EQ(t.FieldByName("T").AsString(), "07:08:09");
  t.FieldByName("I").SetAsString("7");
  EXPECT_EQ(t.FieldByName("I").Value(), TFieldValue(std::int64_t{7}));
  EXPECT_THROW(t.FieldByName("I").SetAsString("sete"), EConvertError);
  t.FieldByName("I").Clear();
  EXPECT_TRUE(t.FieldByName("I").IsNull());
  EXPECT_EQ(t.FieldByName("I").AsInteger(), 0);
}

TEST(MemTableField, NamesIgnoreCaseAndUnknownNamesFail) {
  TMemTable t;
  People(t);
  EXPECT_EQ(&t.FieldByName("nome"), &t.FieldByName("NOME"));
  EXPECT_EQ(t.FindField("nada"), nullptr);
  EXPECT_THROW(t.FieldByName("nada"), EDatabaseError);
}

// ------------------------------------------------------------------ cursor and editing

TEST(MemTableCursor, WalksForwardAndBack) {
  TMemTable t;
  People(t);
  EXPECT_EQ(t.RecordCount(), 5);
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Carla", "ana", "Bruno", "Ana", "Zeca"}));
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecNo(), 5);
  t.Last();
  EXPECT_TRUE(t.Eof());
  std::vector<std::string> back;
  for (; !t.Bof(); t.Prior()) back.push_back(t.FieldByName("NOME").AsString());
  EXPECT_EQ(back, (std::vector<std::string>{"Zeca", "Ana", "Bruno", "ana", "Carla"}));
  EXPECT_EQ(t.RecNo(), 1);
  t.SetRecNo(3);
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Bruno");
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 3);  // auto-increment in order of insertion
}

TEST(MemTableCursor, EmptyAndClosedTables) {
  TMemTable t;
  EXPECT_FALSE(t.Active());
  EXPECT_THROW(t.Append(), EDatabaseError);
  EXPECT_THROW(t.First(), EDatabaseError);
  t.FieldDefs().Add("A", TFieldType::ftInteger);
  t.Open();
  EXPECT_TRUE(t.IsEmpty());
  t.First();
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  EXPECT_TRUE(t.FieldByName("A").IsNull());
  EXPECT_THROW(t.Delete(), EDatabaseError);
  t.Close();
  EXPECT_EQ(t.FieldCount(), 0u);
}

TEST(MemTableEdit, EditPostCancelDelete) {
  TMemTable t;
  People(t);
  t.First();
  EXPECT_THROW(t.FieldByName("NOME").SetAsString("x"), EDatabaseError);  // not editing

  t.Edit();
  t.FieldByName("NOME").SetAsString("Carolina");
  EXPECT_EQ(t.State(), TDataSetState::dsEdit);
  t.Cancel();
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Carla");

  t.Edit();
  t.FieldByName("NOME").SetAsString("Carolina");
  t.Next();  // moving posts the pending edit
  t.First();
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Carolina");

  t.Append();
  t.FieldByName("NOME").SetAsString("descartado");
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 5);

  t.SetRecNo(2);
  t.Delete();  // middle row: the cursor lands on the next one
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Bruno");
  t.Last();
  t.Delete();  // last row: the cursor steps back and Eof is set
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Ana");
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Carolina", "Bruno", "Ana"}));

  // Deleting in a loop removes exactly the matching rows.
  for (t.First(); !t.Eof();) {
    if (t.FieldByName("QTD").AsInteger() >= 3) t.Delete();
    else t.Next();
  }
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Ana"}));

  t.Append();
  t.FieldByName("NOME").SetAsString("Novo");
  t.Post();
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 6);  // after the highest number used
  t.EmptyDataSet();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.FieldCount(), 6u);
}

TEST(MemTableLocate, FindsRowsByOneOrMoreFields) {
  TMemTable t;
  People(t);
  struct Case {
    std::string fields;
    std::vector<TFieldValue> values;
    TLocateOptions options;
    const char* found;  // nullptr: not found
  };
  const Case cases[] = {
      {"NOME", {std::string("Ana")}, {}, "Ana"},
      {"NOME", {std::string("ANA")}, {}, nullptr},
      {"NOME", {std::string("ANA")}, {true, false}, "ana"},
      {"NOME", {std::string("Br")}, {false, true}, "Bruno"},
      {"GRUPO;SEL", {std::string("A"), false}, {}, "Ana"},
      {"QTD", {std::string("4")}, {}, "Zeca"},
      {"QTD", {std::int64_t{4}}, {}, "Zeca"},
      {"OBS", {std::monostate{}}, {}, "ana"},
      {"QTD", {std::int64_t{99}}, {}, nullptr},
  };
  for (const auto& c : cases) {
    t.Last();
    const bool found = t.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != nullptr) << c.fields;
    EXPECT_EQ(t.FieldByName("NOME").AsString(), c.found ? c.found : "Zeca") << c.fields;
  }
  EXPECT_THROW(t.Locate("NOME;QTD", std::vector<TFieldValue>{std::string("Ana")}), EDatabaseError);
}

TEST(MemTableFilter, Expressions) {
  TMemTable t;
  People(t);
  struct Case {
    const char* expr;
    bool caseInsensitive;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"NOME = 'Ana'", false, {"Ana"}},
      {"NOME = 'Ana'", true, {"ana", "Ana"}},
      {"QTD > 2", false, {"Carla", "Bruno", "Zeca"}},
      {"QTD <> 2 AND GRUPO = 'A'", false, {"ana"}},
      {"SEL = True", false, {"ana", "Bruno"}},
      {"NOME = 'B*'", false, {"Bruno"}},
      {"OBS IS NULL", false, {"ana", "Ana", "Zeca"}},
      {"OBS IS NOT NULL", false, {"Carla", "Bruno"}},
      {"(QTD >= 2 AND QTD <= 3) OR NOME LIKE '%ec%'", false, {"Carla", "Ana", "Zeca"}},
      {"NOT (GRUPO = 'B')", false, {"ana", "Ana", "Zeca"}},
      {"NOME = 'O''Neil'", false, {}},
  };
  for (const auto& c : cases) {
    t.SetFilter(c.expr);
    t.SetFilterCaseInsensitive(c.caseInsensitive);
    t.SetFiltered(true);
    EXPECT_EQ(Walk(t, "NOME"), c.names) << c.expr;
    EXPECT_EQ(t.RecordCount(), static_cast<int>(c.names.size())) << c.expr;
  }
  t.SetFiltered(false);
  EXPECT_EQ(t.RecordCount(), 5);

  t.SetFilter("NADA = 1");
  EXPECT_THROW(t.SetFiltered(true), EDatabaseError);
  for (const char* bad : {"NOME = ", "NOME 'x'", "(QTD > 1", "NOME = 'aberto"}) {
    EXPECT_THROW(t.SetFilter(bad), EDatabaseError) << bad;
  }
}

TEST(MemTableFilter, PredicateAndPostedRows) {
  TMemTable t;
  People(t);
  t.SetOnFilterRecord([](const TMemTable& r) { return r.FieldByName("GRUPO").AsString() == "B"; });
  t.SetFiltered(true);
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Carla", "Bruno"}));
  AddPerson(t, "Bia", 1, "B", false);
  AddPerson(t, "Caio", 1, "C", false);  // posted but outside the filter
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Carla", "Bruno", "Bia"}));
  t.SetFiltered(false);
  EXPECT_EQ(t.RecordCount(), 7);
}

TEST(MemTableSort, IndexFieldNames) {
  TMemTable t;
  People(t);
  t.SetRecNo(3);  // Bruno
  t.SetIndexFieldNames("GRUPO;NOME");
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Bruno");  // the cursor keeps its row
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Ana", "ana", "Bruno", "Carla", "Zeca"}));
  t.SetIndexFieldNames("QTD:D");
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Bruno", "Zeca", "Carla", "Ana", "ana"}));
  AddPerson(t, "Max", 9, "A", false);
  t.First();
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Max");
  t.SetIndexFieldNames("");
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Carla", "ana", "Bruno", "Ana", "Zeca", "Max"}));
  EXPECT_THROW(t.SetIndexFieldNames("NADA"), EDatabaseError);
}

TEST(MemTableObservers, NotifyAndBatch) {
  TMemTable t;
  People(t);
  std::vector<TMemTableChange> seen;
  const int id = t.AddChangeHandler([&](TMemTableChange c) { seen.push_back(c); });
  t.First();
  t.Edit();
  t.FieldByName("QTD").SetAsInteger(10);
  t.Post();
  EXPECT_EQ(seen.back(), TMemTableChange::Structure);
  seen.clear();
  t.DisableControls();
  AddPerson(t, "X", 1, "A", false);
  AddPerson(t, "Y", 1, "A", false);
  EXPECT_TRUE(seen.empty());
  t.EnableControls();
  EXPECT_EQ(seen, (std::vector<TMemTableChange>{TMemTableChange::Structure}));
  t.RemoveChangeHandler(id);
  seen.clear();
  t.Next();
  EXPECT_TRUE(seen.empty());
}
