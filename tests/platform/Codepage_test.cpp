#include "platform/Codepage.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/Text.h"

using namespace platform;

TEST(Codepage, EveryCp1252ByteRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCodePoints(utf8).size(), 256u);
  EXPECT_TRUE(IsCp1252Representable(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Codepage, MapsTheWindowsCharacters) {
  struct Case { unsigned char byte; const char* utf8; } cases[] = {
      {0x41, "A"},          {0x80, "\u20AC"}, {0x8A, "\u0160"}, {0x93, "\u201C"},
      {0x96, "\u2013"},     {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xE7, "ç"},
      {0xC3, "Ã"},          {0xFF, "ÿ"},      {0x81, "\u0081"}, {0x9D, "\u009D"},
  };
  for (const auto& c : cases) {
    const std::string b(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(b), c.utf8) << int(c.byte);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), b) << int(c.byte);
  }
}

TEST(Codepage, ReplacesWhatCp1252CannotHold) {
  EXPECT_EQ(Utf8ToCp1252("ação ✓ €"), "a\xE7\xE3o ? \x80");
  EXPECT_EQ(Utf8ToCp1252("x\xC3"), "x?");  // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF", '_'), "__");  // overlong form
  EXPECT_FALSE(IsCp1252Representable("✓"));
}

TEST(Codepage, Utf8Checks) {
  struct Case { std::string text; bool valid; } cases[] = {
      {"", true}, {"ação", true}, {"\xF0\x9F\x98\x80", true}, {"\xE3", false},
      {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid);
  bool ok = true;
  EXPECT_EQ(Utf8ToCodePoints("a\xFF" "b", &ok), (std::u32string{U'a', 0xFFFD, U'b'}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(CodePointsToUtf8(U"ação😀"), "ação😀");
  EXPECT_EQ(EnsureUtf8("Jo\xE3o"), "João");
  EXPECT_EQ(EnsureUtf8("João"), "João");
}

// The conversions copy runs of ASCII whole (eight bytes at a time) and
// convert the other characters one by one: a character gives the same
// bytes after a run of ASCII of any length, and before one.
TEST(Codepage, ConversoesIguaisComQualquerTrechoAscii) {
  std::vector<std::string> cp1252;
  for (int b = 0x80; b < 0x100; ++b) cp1252.emplace_back(1, static_cast<char>(b));
  const std::vector<std::string> utf8{"ç", "Ã", "ÿ", "Ÿ", "ľ", "€", "✓", "😀", "\xC3", "\xFF", "\xE2\x82",
                                      "\xED\xA0\x80", "\xC0\xAF"};
  struct TConversao {
    const char* nome;
    std::string (*converter)(std::string_view);
    const std::vector<std::string>* pecas;
  };
  const TConversao conversoes[] = {
      {"Cp1252ToUtf8", &Cp1252ToUtf8, &cp1252},
      {"Utf8ToCp1252", [](std::string_view t) { return Utf8ToCp1252(t); }, &utf8},
      {"AnsiUpperCase", &AnsiUpperCase, &utf8},
      {"AnsiLowerCase", &AnsiLowerCase, &utf8},
  };
  for (const TConversao& c : conversoes)
    for (const std::string& peca : *c.pecas)
      for (std::size_t antes = 0; antes <= 17; ++antes)
        for (std::size_t depois : {0u, 1u, 7u, 8u, 9u}) {
          const std::string a(antes, 'a'), d(depois, 'Z');
          EXPECT_EQ(IsValidUtf8(a + peca + d), IsValidUtf8(peca)) << peca << " " << antes << " " << depois;
          EXPECT_EQ(c.converter(a + peca + d), c.converter(a) + c.converter(peca) + c.converter(d))
              << c.nome << " " << peca << " " << antes << " " << depois;
        }
  // Every letter the case maps know, in one text and one by one.
  std::string todas, maiusculas, minusculas;
  for (char32_t cp = 0x20; cp < 0x180; ++cp) {
    std::string um;
    AppendUtf8(um, cp);
    todas += um;
    maiusculas += AnsiUpperCase(um);
    minusculas += AnsiLowerCase(um);
  }
  EXPECT_EQ(AnsiUpperCase(todas), maiusculas);
  EXPECT_EQ(AnsiLowerCase(todas), minusculas);
  EXPECT_EQ(AnsiUpperCase("ÿ"), "Ÿ");
  EXPECT_EQ(AnsiLowerCase("Ÿ"), "ÿ");
}

TEST(Text, CaseAndTrimHelpers) {
  EXPECT_EQ(AnsiUpperCase("ação é ÿ ľ"), "AÇÃO É Ÿ Ľ");
  EXPECT_EQ(AnsiLowerCase("AÇÃO É"), "ação é");
  EXPECT_EQ(UpperCase("ação"), "AçãO");
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  EXPECT_TRUE(SameText("Conexao", "CONEXAO"));
  EXPECT_TRUE(ContainsText("arquivo.PDF", ".pdf"));
  EXPECT_EQ(ReplaceAll("a/b/c", "/", "[&]"), "a[&]b[&]c");
  EXPECT_EQ(SplitString("a;;b", ";"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(JoinStrings({"a", "b"}, ", "), "a, b");
  EXPECT_EQ(TrimmedView("\t a b \r\n"), "a b");
  EXPECT_EQ(RightTrimmedView(" a \n"), " a");
}

// Searches agree with std::string::find, FindText also across letter case.
TEST(Text, FindBytesAndFindText) {
  const std::string s = "<a><B>x</b><b>y</B></a>";
  struct Case {
    std::string part;
    size_t from, bytes, text;
  };
  const size_t npos = std::string::npos;
  const Case cases[] = {
      {"</b>", 0, 7, 7},  {"</B>", 0, 15, 7},  {"</B>", 8, 15, 15}, {"<b>", 0, 11, 3},   {"b>", 0, 9, 4},
      {"", 5, 5, 5},      {"", 30, npos, npos}, {"</c>", 0, npos, npos}, {"</A>", 19, npos, 19}, {"</A>", 20, npos, npos},
      {"<a><b>x</b><b>y</b></a>!", 0, npos, npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindBytes(s, c.part, c.from), c.bytes) << c.part << " " << c.from;
    if (c.from <= s.size()) {
      EXPECT_EQ(FindBytes(s, c.part, c.from), s.find(c.part, c.from)) << c.part;
    }
    EXPECT_EQ(FindText(s, c.part, c.from), c.text) << c.part << " " << c.from;
  }
  // Bytes that differ from a letter only in its case bit are not that
  // letter, nor are letters outside ASCII.
  EXPECT_EQ(FindText("@[\\]^_{|}~\x7F", "`{"), std::string::npos);
  EXPECT_EQ(FindText("x@z", "`"), std::string::npos);
  EXPECT_EQ(FindText("\xC3\xA9 \xC3\x89", "\xC3\x89"), 3u);
}

// In a long text of markup, where the first byte of what is looked for
// comes every few bytes, every start and every length of the part (in the
// sixteen bytes read at once, across them, in the text's last bytes) is
// found where std::string::find finds it, and across letter case where the
// search of a lower-case copy does.
TEST(Text, BuscasEmTextoLongo) {
  std::string s;
  for (int i = 0; i < 300; ++i) s += "<ns2:Item n=\"" + std::to_string(i) + "\">A&amp;b</ns2:item>" + std::string(i % 7, ' ');
  const std::string minusculo = LowerCase(s);
  const std::string partes[] = {"<",   "</NS2:ITEM>", "</ns2:item>", "&amp;", "\">A&", "n=\"299\"", "item> ",
                                "</ns2:item>      ", "<ns2:Item n=\"17\">A&amp;b</ns2:item>      <ns2:Item n=\"18\">",
                                "ausente"};
  for (const std::string& parte : partes)
    for (std::size_t de = 0; de <= s.size(); de += 13) {
      EXPECT_EQ(FindBytes(s, parte, de), s.find(parte, de)) << parte << " " << de;
      EXPECT_EQ(FindText(s, parte, de), minusculo.find(LowerCase(parte), de)) << parte << " " << de;
    }
  // Escaped text, where the first byte of the part comes after long runs
  // without it.
  std::string escapado;
  for (int i = 0; i < 40; ++i) escapado += std::string(i * 11, 'x') + "&lt;a&gt;" + (i % 3 ? "<" : "</b>");
  for (std::size_t de = 0; de <= escapado.size(); de += 7) {
    EXPECT_EQ(FindBytes(escapado, "</b>", de), escapado.find("</b>", de)) << de;
    EXPECT_EQ(FindText(escapado, "</B>", de), escapado.find("</b>", de)) << de;
  }
  for (std::size_t fim = 0; fim <= 40; ++fim) {
    const std::string curto = s.substr(s.size() - fim);
    EXPECT_EQ(FindBytes(curto, "</ns2:item>"), curto.find("</ns2:item>")) << fim;
    EXPECT_EQ(FindText(curto, "</NS2:ITEM>"), curto.find("</ns2:item>")) << fim;
  }
}

// Only what JSON requires is escaped (UTF-8 text stays as it is), and every
// ASCII byte, escaped, reads back as itself.
TEST(Text, JsonEscapeReadsBackAsTheSameText) {
  const struct {
    std::string texto, esperado;
  } casos[] = {
      {"", ""},
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"\n\r\t\b\f\x01\x1f", "\\n\\r\\t\\b\\f\\u0001\\u001f"},
      {"ação/</", "ação/</"},
  };
  for (const auto& c : casos) {
    std::string escapado;
    AppendJsonEscaped(escapado, c.texto);
    EXPECT_EQ(escapado, c.esperado);
  }
  std::string todos;
  for (int c = 1; c < 128; ++c) todos += static_cast<char>(c);
  std::string escapado;
  AppendJsonEscaped(escapado, todos);
  EXPECT_EQ(nlohmann::json::parse("\"" + escapado + "\"").get<std::string>(), todos);
}
