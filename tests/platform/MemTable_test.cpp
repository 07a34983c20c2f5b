/*
 * Tests TMemTable, an in-memory data set with a cursor, edit states, filters, sort orders and
 * change notifications, together with the JSON reader and writer built on it and TransfereTabela.
 * People and AllTypes declare fields and open the table, AddPerson appends and posts one row, and
 * Walk moves the cursor from First to Eof collecting one field. Whole replies are read with
 * MemTableFromJson and replies in pieces with MemTableFromJsonBlocks; a refused read leaves the
 * table as it was. MemTableRecordToJson writes out the current row. Some tests put bounds on time
 * or peak memory for long lists.
 */
#include "platform/MemTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/MemTableJson.h"
#include "platform/MemTableTransfer.h"
#include "platform/Text.h"
#include "support/PicoDeMemoria.h"

using namespace platform;

namespace {

// Names of the rows the cursor walks over, first to end.
std::vector<std::string> Walk(TMemTable& t, const char* field) {
  std::vector<std::string> out;
  // The cursor is left at Eof, and some tests check RecNo or Eof right after calling Walk.
  for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field).AsString());
  return out;
}

void AddPerson(TMemTable& t, const std::string& nome, int qtd, const std::string& grupo, bool sel,
               const char* obs = nullptr) {
  // Append starts a new row in insert state; the fields are written and Post commits the row. A
  // null obs leaves OBS null, and the Locate and IS NULL cases depend on that.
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
  // ID is auto-increment, so AddPerson never writes it. The five rows get 1 to 5 in insertion
  // order.
  t.FieldDefs().Add("ID", TFieldType::ftAutoInc);
  t.FieldDefs().Add("NOME", TFieldType::ftString, 60);
  t.FieldDefs().Add("QTD", TFieldType::ftInteger);
  t.FieldDefs().Add("GRUPO", TFieldType::ftString, 10);
  t.FieldDefs().Add("SEL", TFieldType::ftBoolean);
  t.FieldDefs().Add("OBS", TFieldType::ftString, 100);
  t.Open();
  // Insertion order Carla, ana, Bruno, Ana, Zeca with QTD 3, 1, 5, 2, 4 is the unsorted order that
  // the filter, sort and locate expectations are written against. Only Carla and Bruno have an
  // OBS.
  AddPerson(t, "Carla", 3, "B", false, "x");
  AddPerson(t, "ana", 1, "A", true);
  AddPerson(t, "Bruno", 5, "B", true, "y");
  AddPerson(t, "Ana", 2, "A", false);
  AddPerson(t, "Zeca", 4, "C", false);
}

// One field of every kind with a JSON form.
void AllTypes(TMemTable& t) {
  // Fields are declared in the order their members appear in the JSON output.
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
  // The text holds non-ASCII letters, a quote, a newline and a backslash, so every kind of escape
  // is exercised.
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
  // The explicit length keeps the leading zero byte, which a C string would cut off.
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
  // With nothing assigned, text and blob give "", the integer kinds and Float give 0, and Boolean
  // gives false. BCD, Currency and the three date kinds give null.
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
  // ftVariant has no JSON form, so the whole record is refused and the message names the field.
  try {
    MemTableRecordToJson(t);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot find type for field \"VALOR_X\"");
  }
}

TEST(MemTableJsonOut, CurrencyFormat) {
  // The value is written with at least two and at most four decimals. 1.23456 rounds to 1.2346,
  // 1.00001 rounds to 1.0000 and is cut back to 1.00, and 1234.125 keeps its three digits.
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
  // Member names match fields without regard to case, so "a" fills A. The unknown member Z is
  // skipped and adds no field, and "1,5" is read with a comma decimal. The second record leaves
  // most fields out, so they stay null, just as B does with its explicit null.
  MemTableFromJson(t, R"([{"a":1,"B":"x","C":"2024-01-02 03:04:05","D":"AAH/","E":true,"F":"12.50","G":"1,5","Z":9},
                          {"A":2,"B":null}])");
  // The table was never opened; reading the reply opens it.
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
  // An empty array removes the rows but keeps the declared fields and the very TField objects, so
  // a reference taken before the read stays valid.
  MemTableFromJson(t, "[]");
  EXPECT_EQ(&t.FieldByName("CONFIG_NSU_ID"), &id);  // field objects survive a new read
  EXPECT_TRUE(t.Active());
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.FieldCount(), 2u);
  t.Append();
  t.FieldByName("CONFIG_NSU_ID").SetAsInteger(8);
  t.Post();
  // CHAVE was never assigned and comes out as an empty text.
  EXPECT_EQ(MemTableRecordToJson(t), "{\"CONFIG_NSU_ID\":8,\"CONFIG_NSU_CHAVE\":\"\"}");
}

TEST(MemTableJsonIn, UndeclaredFieldsComeFromMembers) {
  TMemTable t;
  // With no declared fields, each member becomes a field in the order it is first seen across all
  // records. Integers become Largeint, other numbers Float, booleans Boolean, and text, null,
  // values of mixed kinds and nested objects become WideString. EXTRA is seen only in the second
  // record.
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
  // A nested object is kept as its own JSON text.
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
  // After an undeclared read, "[]" drops the fields it had made and leaves the single field
  // JSONNull, so the table stays open with no rows.
  MemTableFromJson(t, "[]");
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(t.RecordCount(), 0);
  ASSERT_EQ(t.FieldCount(), 1u);
  EXPECT_EQ(t.Fields(0).FieldName(), "JSONNull");
  EXPECT_EQ(t.FindField("VALOR"), nullptr);
}

TEST(MemTableJsonIn, BadReplyLeavesTableAsItWas) {
  // The cases are an empty text, something that is not JSON, an array of numbers, a bare string
  // and a truncated array. Each must leave the two rows read before.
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
  // A value that cannot become the declared integer refuses the whole reply, so row 5 survives.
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
  // 2958465.5 is within range and comes out as year 9999 at noon. -693593 is the earliest value
  // accepted here and is year 1.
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
    // The OBJ value is niveis-2 nested empty arrays. With the outer array and the record around
    // it, the total depth is exactly niveis.
    return R"([{"A":1,"OBJ":)" + std::string(niveis - 2, '[') + std::string(niveis - 2, ']') + "}]";
  };
  TMemTable t;
  MemTableFromJson(t, aninhado(kMaiorAninhamentoJson));
  t.First();
  // The OBJ text is only its brackets: 2 * (limit - 2) characters.
  EXPECT_EQ(t.FieldByName("OBJ").AsString().size(), 2 * (kMaiorAninhamentoJson - 2));
  // One level past the limit, and a depth of 100000, are both refused with a message containing
  // "aninhados". The row from the previous read is kept.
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
  // A single object is one row. The text "12" converts on AsInteger, and the field name is found
  // without regard to case.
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
  // The spaces around the number are trimmed for AsInteger. "1.234,5" below takes the dot as a
  // thousands mark and the comma as the decimal, giving 1234.5.
  t.FieldByName("S").SetAsString(" 12 ");
  EXPECT_EQ(t.FieldByName("S").AsInteger(), 12);
  t.FieldByName("S").SetAsString("1.234,5");
  EXPECT_DOUBLE_EQ(t.FieldByName("S").AsFloat(), 1234.5);
  t.FieldByName("S").SetAsString("abc");
  EXPECT_THROW(t.FieldByName("S").AsInteger(), EConvertError);
  // A date-time put into a text field is stored as ISO text and reads back as the same moment.
  t.FieldByName("S").SetAsDateTime(EncodeDateTime(2024, 5, 6, 7, 8, 9));
  EXPECT_EQ(t.FieldByName("S").AsString(), "2024-05-06 07:08:09");
  EXPECT_DOUBLE_EQ(t.FieldByName("S").AsDateTime(), EncodeDateTime(2024, 5, 6, 7, 8, 9));
  // A date field drops the time part. "06/05/2024" below is read day first, giving 6 May.
  t.FieldByName("D").SetAsDateTime(EncodeDateTime(2024, 5, 6, 7, 8, 9));
  EXPECT_DOUBLE_EQ(t.FieldByName("D").AsDateTime(), EncodeDate(2024, 5, 6));
  t.FieldByName("D").SetAsString("06/05/2024");
  EXPECT_DOUBLE_EQ(t.FieldByName("D").AsDateTime(), EncodeDate(2024, 5, 6));
  t.FieldByName("T").SetAsDateTime(EncodeDateTime(2024, 5, 6, 7, 8, 9));
  EXPECT_EQ(t.FieldByName("T").AsString(), "07:08:09");
  t.FieldByName("I").SetAsString("7");
  // An integer field holds the converted text as int64. A text that is not a number is refused
  // when written, not later.
  EXPECT_EQ(t.FieldByName("I").Value(), TFieldValue(std::int64_t{7}));
  EXPECT_THROW(t.FieldByName("I").SetAsString("sete"), EConvertError);
  t.FieldByName("I").Clear();
  EXPECT_TRUE(t.FieldByName("I").IsNull());
  // A cleared field is null, yet AsInteger gives 0 and does not throw.
  EXPECT_EQ(t.FieldByName("I").AsInteger(), 0);
}

TEST(MemTableField, NamesIgnoreCaseAndUnknownNamesFail) {
  TMemTable t;
  People(t);
  // Either spelling gives the same field object.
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
  // After Walk the cursor is at Eof with RecNo still 5, the last row.
  EXPECT_EQ(t.RecNo(), 5);
  t.Last();
  EXPECT_TRUE(t.Eof());
  std::vector<std::string> back;
  // Last also sets Eof, but the cursor is on Zeca. Prior runs until Bof, which is set once the
  // first row has been read.
  for (; !t.Bof(); t.Prior()) back.push_back(t.FieldByName("NOME").AsString());
  EXPECT_EQ(back, (std::vector<std::string>{"Zeca", "Ana", "Bruno", "ana", "Carla"}));
  EXPECT_EQ(t.RecNo(), 1);
  // SetRecNo counts from 1, so 3 is Bruno.
  t.SetRecNo(3);
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Bruno");
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 3);  // auto-increment in order of insertion
}

TEST(MemTableCursor, EmptyAndClosedTables) {
  TMemTable t;
  EXPECT_FALSE(t.Active());
  EXPECT_THROW(t.Append(), EDatabaseError);
  // A closed table refuses both Append and cursor moves.
  EXPECT_THROW(t.First(), EDatabaseError);
  t.FieldDefs().Add("A", TFieldType::ftInteger);
  t.Open();
  EXPECT_TRUE(t.IsEmpty());
  t.First();
  // An open empty table has Eof and Bof both set, and its fields read as null.
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  EXPECT_TRUE(t.FieldByName("A").IsNull());
  EXPECT_THROW(t.Delete(), EDatabaseError);
  t.Close();
  // Close removes the fields, not only the rows.
  EXPECT_EQ(t.FieldCount(), 0u);
}

TEST(MemTableEdit, EditPostCancelDelete) {
  TMemTable t;
  People(t);
  t.First();
  // Writing a field outside Edit or Append throws.
  EXPECT_THROW(t.FieldByName("NOME").SetAsString("x"), EDatabaseError);  // not editing

  t.Edit();
  t.FieldByName("NOME").SetAsString("Carolina");
  EXPECT_EQ(t.State(), TDataSetState::dsEdit);
  // Cancel brings back the value the row had before Edit.
  t.Cancel();
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Carla");

  t.Edit();
  t.FieldByName("NOME").SetAsString("Carolina");
  t.Next();  // moving posts the pending edit
  t.First();
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Carolina");

  t.Append();
  t.FieldByName("NOME").SetAsString("descartado");
  // Cancelling an Append adds no row.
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
    // Delete leaves the cursor on the following row, so Next is called only when nothing was
    // deleted; otherwise a row would be skipped. The rows here are Carolina (3), Bruno (5) and Ana
    // (2).
    if (t.FieldByName("QTD").AsInteger() >= 3) t.Delete();
    else t.Next();
  }
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Ana"}));

  t.Append();
  t.FieldByName("NOME").SetAsString("Novo");
  t.Post();
  // Zeca held ID 5 and was deleted, yet the new row gets 6: a deleted highest number is not handed
  // out again.
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 6);  // after the highest number used
  t.EmptyDataSet();
  EXPECT_TRUE(t.IsEmpty());
  // EmptyDataSet removes the rows and keeps all six fields.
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
  // Values pair with the ';'-separated fields by position. The options are case-insensitive, then
  // partial: ANA finds ana only with the first, and "Br" finds Bruno with the second. Text "4"
  // matches the integer 4, and monostate matches the first null OBS, ana.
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
    // Each search starts from Last, so a failed search shows the cursor still on Zeca.
    t.Last();
    const bool found = t.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != nullptr) << c.fields;
    EXPECT_EQ(t.FieldByName("NOME").AsString(), c.found ? c.found : "Zeca") << c.fields;
  }
  // Two fields with one value is refused.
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
  // '=' with a trailing '*' compares a prefix, and LIKE takes '%'. A doubled quote stands for one
  // quote in a literal, and "O'Neil" matches no row. The case flag affects only text comparisons.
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
    // RecordCount counts only the rows the filter lets through.
    EXPECT_EQ(t.RecordCount(), static_cast<int>(c.names.size())) << c.expr;
  }
  t.SetFiltered(false);
  EXPECT_EQ(t.RecordCount(), 5);

  t.SetFilter("NADA = 1");
  // A filter on an unknown field is accepted by SetFilter and refused when filtering starts.
  // Syntax errors are refused by SetFilter itself.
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
  // A posted row is checked against the predicate: Bia joins the view and Caio is hidden. Both
  // count once the filter is off.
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
  // Sorted by GRUPO then NOME, Ana comes before ana although ana was inserted first. Bruno stays
  // current after the sort.
  t.SetIndexFieldNames("GRUPO;NOME");
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Bruno");  // the cursor keeps its row
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Ana", "ana", "Bruno", "Carla", "Zeca"}));
  // ":D" sorts that field descending: QTD 5, 4, 3, 2, 1.
  t.SetIndexFieldNames("QTD:D");
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Bruno", "Zeca", "Carla", "Ana", "ana"}));
  // A posted row takes its sorted place, so QTD 9 comes first.
  AddPerson(t, "Max", 9, "A", false);
  t.First();
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Max");
  // An empty name list brings back insertion order.
  t.SetIndexFieldNames("");
  EXPECT_EQ(Walk(t, "NOME"), (std::vector<std::string>{"Carla", "ana", "Bruno", "Ana", "Zeca", "Max"}));
  EXPECT_THROW(t.SetIndexFieldNames("NADA"), EDatabaseError);
}

TEST(MemTableObservers, NotifyAndBatch) {
  TMemTable t;
  People(t);
  std::vector<TMemTableChange> seen;
  // The returned id is what RemoveChangeHandler needs later.
  const int id = t.AddChangeHandler([&](TMemTableChange c) { seen.push_back(c); });
  t.First();
  t.Edit();
  t.FieldByName("QTD").SetAsInteger(10);
  t.Post();  // the row keeps its place: only it changed
  EXPECT_EQ(seen.back(), TMemTableChange::Record);
  t.SetIndexFieldNames("QTD");
  t.Edit();
  t.FieldByName("QTD").SetAsInteger(0);
  seen.clear();
  t.Post();  // the row moves: the view is built again
  EXPECT_EQ(seen, (std::vector<TMemTableChange>{TMemTableChange::Structure}));
  t.SetIndexFieldNames("");
  seen.clear();
  // Between DisableControls and EnableControls nothing is announced. Enabling sends a single
  // Structure for everything that was held back.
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

// ------------------------------------------------------------------ long lists

// A posted edit keeps the view when the row stands where a view built anew
// would put it (only that row is announced), and builds the view anew when
// the row moves or leaves it; either way the rows walked are those of a
// fresh view and the cursor stays on the edited row while it is visible.
TEST(MemTableEdit, PostKeepsTheViewOrBuildsItAgain) {
  using V = std::vector<std::string>;
  // Record means only the current row was announced. Structure means the view was built again.
  const auto R = TMemTableChange::Record, S = TMemTableChange::Structure;
  struct Caso {
    const char* nome;
    const char* ordem;
    const char* filtro;
    bool predicado;
    int linha;  // RecNo of the row edited
    int qtd;    // its new QTD
    TMemTableChange aviso;
    V nomes;
    const char* atual;
  };
  // People: Carla 3 B, ana 1 A, Bruno 5 B, Ana 2 A, Zeca 4 C.
  const Caso casos[] = {
      {"sem ordem nem filtro", "", "", false, 2, 9, R, {"Carla", "ana", "Bruno", "Ana", "Zeca"}, "ana"},
      {"ordem: o valor fica entre os vizinhos", "QTD", "", false, 4, 4, R, {"ana", "Ana", "Carla", "Zeca", "Bruno"}, "Zeca"},
      {"ordem: empate com o de depois, inserido antes", "QTD", "", false, 3, 4, R,
       {"ana", "Ana", "Carla", "Zeca", "Bruno"}, "Carla"},
      {"ordem: empate com o de antes, inserido depois", "QTD", "", false, 3, 2, S,
       {"ana", "Carla", "Ana", "Zeca", "Bruno"}, "Carla"},
      {"ordem: vai para o fim", "QTD", "", false, 1, 6, S, {"Ana", "Carla", "Zeca", "Bruno", "ana"}, "ana"},
      {"ordem descendente", "QTD:D", "", false, 5, 0, R, {"Bruno", "Zeca", "Carla", "Ana", "ana"}, "ana"},
      {"filtro: continua dentro", "", "QTD > 2", false, 2, 4, R, {"Carla", "Bruno", "Zeca"}, "Bruno"},
      {"filtro: sai", "", "QTD > 2", false, 2, 1, S, {"Carla", "Zeca"}, "Carla"},
      {"predicado: sempre de novo", "", "", true, 1, 9, S, {"Carla", "Bruno"}, "Carla"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TMemTable t;
    People(t);
    t.SetIndexFieldNames(c.ordem);
    if (c.predicado)
      t.SetOnFilterRecord([](const TMemTable& r) { return r.FieldByName("GRUPO").AsString() == "B"; });
    else
      t.SetFilter(c.filtro);
    // Filtering is on when there is a predicate or the filter text is not empty.
    t.SetFiltered(c.predicado || *c.filtro);
    t.SetRecNo(c.linha);
    std::vector<TMemTableChange> avisos;
    t.AddChangeHandler([&](TMemTableChange m) { avisos.push_back(m); });
    t.Edit();
    t.FieldByName("QTD").SetAsInteger(c.qtd);
    // Edit and the field write may announce too, so only what Post announces is compared.
    avisos.clear();
    t.Post();
    EXPECT_EQ(avisos, std::vector<TMemTableChange>{c.aviso});
    EXPECT_EQ(t.FieldByName("NOME").AsString(), c.atual);
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(Walk(t, "NOME"), c.nomes);
  }
}

// Ticking every row of a long sorted list one edit at a time costs time in
// proportion to the rows: each post once built the whole view again, which
// froze a window for seconds on tens of thousands of rows.
TEST(MemTableEdit, PostingEveryRowOfALongListIsLinear) {
  constexpr int kLinhas = 100000;
  TMemTable t;
  std::vector<std::vector<TFieldValue>> linhas;
  for (int i = 0; i < kLinhas; ++i)
    linhas.push_back({std::int64_t{i}, "FORNECEDOR " + std::to_string(i % 997), TFieldValue{}});
  // Load takes field definitions and rows at once. selecionar starts null.
  t.Load({{"ID", TFieldType::ftInteger}, {"NOME", TFieldType::ftString, 60}, {"selecionar", TFieldType::ftBoolean}},
         std::move(linhas));
  // The sort is on NOME with only 997 distinct names, so most rows tie with many others.
  t.SetIndexFieldNames("NOME");
  const auto inicio = std::chrono::steady_clock::now();
  int marcadas = 0;
  for (t.First(); !t.Eof(); t.Next()) {
    t.Edit();
    t.FieldByName("selecionar").SetAsBoolean(true);
    t.Post();
    ++marcadas;
  }
  // The time bound is loose for a sanitizer build, yet far below what rebuilding the view on each
  // post would take.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  EXPECT_EQ(marcadas, kLinhas);
  t.SetFilter("selecionar = True");
  t.SetFiltered(true);
  // Every row was marked, so each post reached its stored row even as the cursor moved through the
  // sorted view.
  EXPECT_EQ(t.RecordCount(), kLinhas);
}

// One write into a field of every visible row, as editing and posting each
// would leave them, announced once: rows the value takes out of the filter
// leave the view, hidden rows keep their values.
TEST(MemTableEdit, SetFieldOfVisibleRows) {
  TMemTable t;
  People(t);
  // The view is ana and Bruno, and Last puts the cursor on Bruno.
  t.SetFilter("SEL = True");  // ana, Bruno
  t.SetFiltered(true);
  t.Last();
  t.Edit();
  t.FieldByName("QTD").SetAsInteger(50);  // a pending edit is posted first
  std::vector<TMemTableChange> avisos;
  t.AddChangeHandler([&](TMemTableChange m) { avisos.push_back(m); });
  t.SetFieldOfVisibleRows("QTD", std::string("7"));  // converted as a field write converts it
  // Record is for posting the pending edit and Structure for the bulk write.
  EXPECT_EQ(avisos, (std::vector<TMemTableChange>{TMemTableChange::Record, TMemTableChange::Structure}));
  EXPECT_EQ(t.RecNo(), 1);
  t.SetFieldOfVisibleRows("SEL", false);
  // Both visible rows now fail SEL = True, so the view is empty.
  EXPECT_EQ(t.RecordCount(), 0);
  t.SetFiltered(false);
  std::vector<std::string> qtds, sels;
  for (t.First(); !t.Eof(); t.Next()) {
    qtds.push_back(t.FieldByName("QTD").AsString());
    sels.push_back(t.FieldByName("SEL").AsString());
  }
  // Bruno's pending 50 was posted and then replaced by 7. The hidden rows kept 3, 2 and 4.
  EXPECT_EQ(qtds, (std::vector<std::string>{"3", "7", "7", "2", "4"}));
  EXPECT_EQ(sels, (std::vector<std::string>{"False", "False", "False", "False", "False"}));
  EXPECT_THROW(t.SetFieldOfVisibleRows("NADA", true), EDatabaseError);
  // An unknown field is refused, and so is a text that the field cannot convert.
  EXPECT_THROW(t.SetFieldOfVisibleRows("QTD", std::string("abc")), EConvertError);
}

// The rows a worker read go over to the table a grid shows without being
// copied: the texts the shown table holds are the very ones the worker's
// table held, in its view's order. The worker's table ends closed, the shown
// one unfiltered and unsorted on its first row, announced once.
TEST(MemTableTransfer, MovesTheVisibleRowsWithoutCopying) {
  TMemTable lida;
  std::vector<std::vector<TFieldValue>> linhas;
  for (int i = 0; i < 6; ++i)
    linhas.push_back({std::int64_t{i}, "RAZAO SOCIAL DE UM FORNECEDOR NUMERO " + std::to_string(i)});
  lida.Load({{"ID", TFieldType::ftLargeint}, {"RAZAO", TFieldType::ftWideString, 60}}, std::move(linhas));
  // The view is every ID but 2, sorted descending: 5, 4, 3, 1, 0.
  lida.SetFilter("ID <> 2");
  lida.SetFiltered(true);
  lida.SetIndexFieldNames("ID:D");
  std::vector<const char*> textos;
  std::vector<std::int64_t> ids;
  for (int r = 0; r < lida.RecordCount(); ++r) {
    // Cell addresses rows of the current view. Each text is longer than a short-string buffer
    // holds, so equal data() pointers afterwards show the same buffers, not copies.
    textos.push_back(std::get<std::string>(lida.Cell(r, 1)).data());
    ids.push_back(std::get<std::int64_t>(lida.Cell(r, 0)));
  }

  TMemTable mostrada;
  // The target has its own fields, filter and sort. All of them are replaced.
  People(mostrada);
  mostrada.SetFilter("QTD > 1");
  mostrada.SetFiltered(true);
  mostrada.SetIndexFieldNames("NOME");
  std::vector<TMemTableChange> avisos;
  mostrada.AddChangeHandler([&](TMemTableChange m) { avisos.push_back(m); });
  TransfereTabela(lida, mostrada);

  EXPECT_FALSE(lida.Active());
  EXPECT_EQ(avisos, std::vector<TMemTableChange>{TMemTableChange::Structure});
  EXPECT_FALSE(mostrada.Filtered());
  EXPECT_EQ(mostrada.IndexFieldNames(), "");
  ASSERT_EQ(mostrada.FieldCount(), 2u);
  EXPECT_EQ(mostrada.Fields(1).FieldName(), "RAZAO");
  // The target's cursor is on its first row.
  EXPECT_EQ(mostrada.RecNo(), 1);
  ASSERT_EQ(mostrada.RecordCount(), static_cast<int>(textos.size()));
  for (int r = 0; r < mostrada.RecordCount(); ++r) {
    EXPECT_EQ(std::get<std::int64_t>(mostrada.Cell(r, 0)), ids[static_cast<std::size_t>(r)]);
    EXPECT_EQ(std::get<std::string>(mostrada.Cell(r, 1)).data(), textos[static_cast<std::size_t>(r)]) << r;
  }
  EXPECT_EQ(ids, (std::vector<std::int64_t>{5, 4, 3, 1, 0}));

  TMemTable fechada;
  // Transferring from a closed table leaves the target closed too.
  TransfereTabela(fechada, mostrada);
  EXPECT_FALSE(mostrada.Active());
}

namespace {

// A reply of `linhas` rows of the NF-e list's shape.
std::string RespostaDaLista(int linhas) {
  std::string json = "[";
  for (int i = 0; i < linhas; ++i) {
    const std::string n = std::to_string(i);
    // Every row has the same members. NFE_CHAVE is padded with zeros to a fixed length, and PC and
    // CAT_DESCRICAO are null.
    json += std::string(i ? "," : "") + R"({"NFE_ID":)" + n + R"(,"NFE_FK_EMPRESA":2,"NFE_NUMERO":")" + n +
            R"(","NFE_SERIE":"1","NFE_CHAVE":"3224114447770001615500100000)" + std::string(16 - n.size(), '0') + n +
            R"(","NFE_DATA_EMISSAO":"2024-05-02 10:11:12","NFE_SITUACAO":"A","NFE_VALOR":1234.5,)"
            R"("NFE_CNPJ_EMIT":"10000000000199","NFE_RAZAO_EMIT":"DISTRIBUIDORA DE ALIMENTOS )" + n +
            R"( LTDA","NFE_SIT_MANIFESTO":"S","NFE_TIPO":"N","NFE_INFO_ADICIONAL":"DOCUMENTO EMITIDO POR ME OU EPP )"
            R"(OPTANTE PELO SIMPLES NACIONAL","selecionar":"0","NFSITUACAO":"Autorizada","NFATUAL":"Não Manifestada",)"
            R"("CENTROCUSTO":0,"TIPOITEM":1,"PC":null,"CAT_DESCRICAO":null})";
  }
  return json + "]";
}

// Declares every member of the reply. selecionar comes as the text "0" but is declared Boolean.
void DeclaraLista(TMemTable& t) {
  for (const char* campo : {"NFE_ID", "NFE_FK_EMPRESA", "CENTROCUSTO", "TIPOITEM"})
    t.FieldDefs().Add(campo, TFieldType::ftInteger);
  for (const char* campo : {"NFE_NUMERO", "NFE_SERIE", "NFE_CHAVE", "NFE_SITUACAO", "NFE_CNPJ_EMIT", "NFE_RAZAO_EMIT",
                            "NFE_SIT_MANIFESTO", "NFE_TIPO", "NFE_INFO_ADICIONAL", "NFSITUACAO", "NFATUAL", "PC",
                            "CAT_DESCRICAO"})
    t.FieldDefs().Add(campo, TFieldType::ftWideString, 100);
  t.FieldDefs().Add("NFE_DATA_EMISSAO", TFieldType::ftDateTime);
  t.FieldDefs().Add("NFE_VALOR", TFieldType::ftFloat);
  t.FieldDefs().Add("selecionar", TFieldType::ftBoolean);
}

}  // namespace

// A table with declared fields reads the reply as it goes, with no document
// tree in between, and answers as reading the whole tree first did.
TEST(MemTableJsonIn, DeclaredFieldsReadAsTheReplyGoes) {
  struct Caso {
    const char* nome;
    const char* json;
    const char* erro;    // part of the refusal; nullptr: read
    const char* campo;   // then this field of the last row ...
    const char* valor;   // ... holds this text
  };
  // The table is first loaded with N 99, so a refusal can be checked against it. Syntax errors and
  // non-record elements are reported even after a bad value. For duplicates, N:4,n:5,N:6 acts as
  // N:6 in N's first place followed by n:5, so the field ends as 5. Every member is converted, so
  // n:"abc" is refused. The integer beyond 64 bits becomes the nearest double,
  // 18446744073709551616.
  const Caso casos[] = {
      {"valor ruim e depois erro de sintaxe", R"([{"N":"abc"},{"N":1},)", "Resposta JSON inválida", nullptr, nullptr},
      {"valor ruim e depois um elemento que não é registro", R"([{"N":"abc"},7])", "não é um registro", nullptr,
       nullptr},
      {"elemento que não é registro e depois erro de sintaxe", R"([7,{"N":1})", "Resposta JSON inválida", nullptr,
       nullptr},
      {"lista dentro da lista", R"([[{"N":1}]])", "não é um registro", nullptr, nullptr},
      {"texto solto", R"("N")", "esperada uma lista de registros", nullptr, nullptr},
      {"dois valores ruins: o do primeiro membro", R"([{"N":1},{"M":"x","N":"y"}])", "campo \"M\"", nullptr, nullptr},
      {"membro repetido: vale o último", R"([{"N":"abc","T":"t","N":4}])", nullptr, "N", "4"},
      {"membro repetido: vale o primeiro lugar", R"([{"N":4,"n":5,"N":6}])", nullptr, "N", "5"},
      {"membro repetido em outra caixa: cada um é lido", R"([{"N":4,"n":"abc","N":6}])", "campo \"N\"", nullptr,
       nullptr},
      {"objeto aninhado num campo de texto", R"([{"T":{"b":[1,2.5,"x",null,true,{"c":{}}],"b2":-3},"N":1}])", nullptr,
       "T", R"({"b":[1,2.5,"x",null,true,{"c":{}}],"b2":-3})"},
      {"chave repetida dentro do aninhado", R"([{"T":{"a":1,"b":2,"a":3}}])", nullptr, "T", R"({"a":3,"b":2})"},
      {"lista aninhada num blob: texto, não Base64", R"([{"X":["AAH/"]}])", nullptr, "X", R"(["AAH/"])"},
      {"Base64 num blob", R"([{"X":"QUJD"}])", nullptr, "X", "ABC"},
      {"inteiro grande demais vira número", R"([{"F":18446744073709551615}])", nullptr, "F", "18446744073709551616"},
      {"membros de nenhum campo são pulados", R"([{"Z":{"y":[1,2]},"N":8,"W":"w"}])", nullptr, "N", "8"},
      {"um objeto só é uma linha", R"({"N":3})", nullptr, "N", "3"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TMemTable t;
    t.FieldDefs().Add("N", TFieldType::ftInteger);
    t.FieldDefs().Add("M", TFieldType::ftInteger);
    t.FieldDefs().Add("T", TFieldType::ftWideString);
    t.FieldDefs().Add("X", TFieldType::ftBlob);
    t.FieldDefs().Add("F", TFieldType::ftFloat);
    MemTableFromJson(t, R"([{"N":99}])");
    if (c.erro) {
      try {
        MemTableFromJson(t, c.json);
        ADD_FAILURE() << "lida";
      } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
      }
      t.First();
      // After any refusal the row loaded before is still there.
      EXPECT_EQ(t.FieldByName("N").AsInteger(), 99);  // the table as it was
      continue;
    }
    MemTableFromJson(t, c.json);
    t.Last();
    EXPECT_EQ(t.FieldByName(c.campo).AsString(), c.valor);
  }
}

// A reply that arrives in pieces, cut anywhere (inside a text, an escape, a
// number, a nested value), reads as the whole text reads: the same rows, or
// the same refusal; a transfer that fails between pieces stops the reading
// with its own exception and leaves the table as it was.
TEST(MemTableJsonIn, ReplyInPiecesReadsAsTheWholeText) {
  const char* respostas[] = {
      R"([{"N":1,"T":"café "x"","X":"QUJD","F":-2.5e3},{"N":2,"T":{"a":[1,{"b":null}]},"Z":[true]}])",
      R"({"N":7,"T":"sozinho"})",
      "[]",
      R"([{"N":"abc"}])",
      R"([{"N":1},)",
      R"([{"N":1},7])",
      R"([{"T":"sem fim)",
  };
  auto declara = [](TMemTable& t) {
    t.FieldDefs().Add("N", TFieldType::ftInteger);
    t.FieldDefs().Add("T", TFieldType::ftWideString);
    t.FieldDefs().Add("X", TFieldType::ftBlob);
    t.FieldDefs().Add("F", TFieldType::ftFloat);
  };
  // The rows as text, or the refusal.
  auto le = [&](const std::function<void(TMemTable&)>& leitura) {
    TMemTable t;
    declara(t);
    try {
      leitura(t);
    } catch (const EDatabaseError& e) {
      return std::string("recusada: ") + e.what();
    }
    std::string linhas;
    for (int r = 0; r < t.RecordCount(); ++r)
      for (std::size_t c = 0; c < t.FieldCount(); ++c) linhas += t.CellText(r, c) + "|";
    return linhas;
  };
  for (const std::string resposta : respostas) {
    SCOPED_TRACE(resposta);
    const std::string inteira = le([&](TMemTable& t) { MemTableFromJson(t, resposta); });
    // Without declared fields the pieces are gathered first.
    auto semCampos = [&](const std::function<void(TMemTable&)>& leitura) {
      TMemTable t;
      try {
        leitura(t);
      } catch (const EDatabaseError& e) {
        return std::string("recusada: ") + e.what();
      }
      std::string linhas;
      for (std::size_t c = 0; c < t.FieldCount(); ++c) linhas += t.Fields(c).FieldName() + "|";
      for (int r = 0; r < t.RecordCount(); ++r)
        for (std::size_t c = 0; c < t.FieldCount(); ++c) linhas += t.CellText(r, c) + "|";
      return linhas;
    };
    const std::string inteiraSemCampos = semCampos([&](TMemTable& t) { MemTableFromJson(t, resposta); });
    // Pieces of 1, 2, 3 and 7 bytes cut inside strings, escapes, numbers and nested values. 64
    // bytes leaves most replies nearly whole.
    for (std::size_t pedaco : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
      SCOPED_TRACE(pedaco);
      std::size_t pos = 0;
      // The callback fills bloco and returns true, and returns false when nothing is left. The
      // reply's full size is passed as the total.
      const TBlocosJson proximo = [&](std::string& bloco) {
        if (pos >= resposta.size()) return false;
        bloco = resposta.substr(pos, pedaco);
        pos += pedaco;
        return true;
      };
      EXPECT_EQ(le([&](TMemTable& t) { MemTableFromJsonBlocks(t, proximo, resposta.size(), {}); }), inteira);
      // Both reads share pos, so it goes back to the start before the second one.
      pos = 0;
      EXPECT_EQ(semCampos([&](TMemTable& t) { MemTableFromJsonBlocks(t, proximo, resposta.size(), {}); }),
                inteiraSemCampos);
    }
  }

  struct FalhaDaTransferencia {};
  TMemTable t;
  declara(t);
  MemTableFromJson(t, R"([{"N":99}])");
  int pedacos = 0;
  // The two pieces already make a whole reply, but the third call throws. The test's own exception
  // type comes through unchanged, and the row with 99 is kept.
  const TBlocosJson cortada = [&](std::string& bloco) {
    if (++pedacos == 3) throw FalhaDaTransferencia{};
    bloco = pedacos == 1 ? R"([{"N":1},)" : R"({"N":2}])";  // the reply is whole before the failure
    return true;
  };
  EXPECT_THROW(MemTableFromJsonBlocks(t, cortada, 0, {}), FalhaDaTransferencia);
  ASSERT_EQ(t.RecordCount(), 1);
  t.First();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 99);

  // Nesting too deep is found where it occurs.
  std::string funda = R"([{"T":)" + std::string(kMaiorAninhamentoJson, '[') + std::string(kMaiorAninhamentoJson, ']') + "}]";
  bool entregue = false;
  const TBlocosJson uma = [&](std::string& bloco) {
    if (entregue) return false;
    bloco = funda;
    return entregue = true;
  };
  try {
    MemTableFromJsonBlocks(t, uma, 0, {});
    ADD_FAILURE() << "lida";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("aninhados"), std::string::npos) << e.what();
  }
  EXPECT_EQ(t.RecordCount(), 1);
}

// A long reading tells how far it has gone: rows and bytes that only grow,
// up to the whole reply.
TEST(MemTableJsonIn, LongReadingTellsHowFarItHasGone) {
  constexpr int kLinhas = 9000;
  const std::string json = RespostaDaLista(kLinhas);
  TMemTable t;
  DeclaraLista(t);
  std::vector<TProgressoLeitura> vistos;
  // The callback gets a TProgressoLeitura report after each stretch of rows read.
  MemTableFromJson(t, json, [&](const TProgressoLeitura& p) { vistos.push_back(p); });
  EXPECT_EQ(t.RecordCount(), kLinhas);
  ASSERT_GE(vistos.size(), 4u);
  for (std::size_t i = 0; i < vistos.size(); ++i) {
    EXPECT_EQ(vistos[i].Etapa, TProgressoLeitura::TEtapa::Lendo);
    EXPECT_EQ(vistos[i].Total, json.size());
    EXPECT_LE(vistos[i].Bytes, vistos[i].Total);
    if (i > 0) {
      // Each report adds rows, and bytes never go back.
      EXPECT_GT(vistos[i].Linhas, vistos[i - 1].Linhas);
      EXPECT_GE(vistos[i].Bytes, vistos[i - 1].Bytes);
    }
  }
  EXPECT_EQ(vistos.back().Linhas, static_cast<std::size_t>(kLinhas));
  EXPECT_EQ(vistos.back().Bytes, json.size());
  EXPECT_GT(vistos.front().Bytes, 0u);
  // The first report arrives before half of the reply has been read, so progress is shown early.
  EXPECT_LT(vistos.front().Bytes, json.size() / 2);
}

// Reading a long reply into declared fields builds one copy of its values,
// the rows the table keeps, and no document tree beside them (the tree took
// about three times the rows' own memory again).
TEST(MemTableJsonIn, LongReplyTakesTheMemoryOfItsRows) {
  const std::string json = RespostaDaLista(30000);
  // MedirPicoDeMemoria runs the lambda and gives back its text result and the peak memory growth
  // in KB.
  const auto m = testsupport::MedirPicoDeMemoria([&] {
    TMemTable t;
    DeclaraLista(t);
    MemTableFromJson(t, json);
    // What the rows themselves take: each row's values and the texts too
    // long to live inside a value.
    std::size_t bytes = 0;
    for (int r = 0; r < t.RecordCount(); ++r)
      for (std::size_t c = 0; c < t.FieldCount(); ++c) {
        bytes += sizeof(TFieldValue);
        // Texts with a capacity over 15 are counted with their own buffer and terminator, on top
        // of the value itself.
        if (const auto* texto = std::get_if<std::string>(&t.Cell(r, c)); texto && texto->capacity() > 15)
          bytes += texto->capacity() + 1;
      }
    return std::to_string(t.RecordCount()) + " " + std::to_string(bytes / 1024);
  });
  const auto partes = SplitString(m.resultado, " ");
  ASSERT_EQ(partes.size(), 2u) << m.resultado;
  EXPECT_EQ(partes[0], "30000");
  const long linhasKB = std::stol(partes[1]);
  // Peak growth must stay under twice the rows' own size, plus the sanitizer's allowance.
  EXPECT_LT(m.crescimentoKB, 2 * linhasKB + testsupport::FolgaDoSanitizadorKB()) << "as linhas ocupam " << linhasKB << " KB";
}

TEST(ProgressoLeitura, TextoParaOUsuario) {
  using E = TProgressoLeitura::TEtapa;
  // The fields are the stage, bytes, total and rows. A MB is 1048576 bytes, shown with one decimal
  // after a comma, and rows use dots between thousands. The percentage is bytes over total (50 of
  // 200 is 25%) and is left out when the total is 0. A single row is singular.
  const struct {
    TProgressoLeitura p;
    const char* texto;
  } casos[] = {
      {{E::Recebendo, 0, 0, 0}, "Aguardando a resposta do servidor..."},
      {{E::Recebendo, 5 * 1048576 / 2, 0, 0}, "Recebendo do servidor: 2,5 MB"},
      {{E::Recebendo, 1048576, 4 * 1048576, 0}, "Recebendo do servidor: 1,0 de 4,0 MB"},
      {{E::Lendo, 50, 200, 23456}, "Montando a lista: 23.456 registros (25%)"},
      {{E::Lendo, 10, 10, 1}, "Montando a lista: 1 registro (100%)"},
      {{E::Lendo, 0, 0, 1234567}, "Montando a lista: 1.234.567 registros"},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoProgressoLeitura(c.p), c.texto);
}
