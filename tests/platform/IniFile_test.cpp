/*
 * Tests the INI layer in two forms. TMemIniFile parses and edits text held in memory and writes a
 * file only when UpdateFile is called, while TIniFile writes its file after every change. Section
 * and key lookups ignore letter case, accented letters included, and typed reads fall back to the
 * caller's default when the text does not parse. Files are read with or without a UTF-8 byte-order
 * mark and in a single-byte encoding. Sample builds the shared fixture that most tests start from.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Errors.h"
#include "support/Files.h"
#include "support/TempDir.h"

using platform::TIniFile;
using platform::TMemIniFile;
namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// The fixture holds a comment, a blank line, a value with spaces around it, a value with '=' and
// quotes in it, an accented section, and CONEXAO repeated in lower case, so that each test can see
// how these are kept or merged.
TMemIniFile Sample() {
  TMemIniFile ini;
  ini.SetStrings({
      "; connection settings",
      "[CONEXAO]",
      "IP = TRUE ",
      "LT_TLSv1_2=FALSE",
      "Url=https://host/a=b?c=\"d\"",
      "",
      "[Configuração]",
      "Número=42",
      "[conexao]",
      "Extra=1",
  });
  return ini;
}

}  // namespace

TEST(IniFile, ReadsLinesWithoutRegardToLetterCase) {
  const TMemIniFile ini = Sample();
  // Each case gives a section and a key in some mix of case. "dflt" comes back for a missing key,
  // a missing section and a comment line, because a comment is never a key.
  struct Case { const char* section; const char* key; const char* expected; } cases[] = {
      {"CONEXAO", "IP", "TRUE"},
      {"conexao", "ip", "TRUE"},
      {"Conexao", "lt_tlsv1_2", "FALSE"},
      {"CONEXAO", "URL", "https://host/a=b?c=\"d\""},  // kept verbatim after the first '='
      {"CONFIGURAÇÃO", "NÚMERO", "42"},                // accented letters too
      {"configuração", "número", "42"},
      {"CONEXAO", "EXTRA", "1"},                       // a repeated section adds to the first
      {"CONEXAO", "missing", "dflt"},
      {"NOSECTION", "IP", "dflt"},
      {"CONEXAO", "; connection settings", "dflt"},    // comments are not keys
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
  // Each section is listed once, spelled as it first appeared: the later [conexao] adds Extra to
  // CONEXAO and does not start a second section.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"CONEXAO", "Configuração"}));
  EXPECT_EQ(ini.ReadSection("conexao"), (std::vector<std::string>{"IP", "LT_TLSv1_2", "Url", "Extra"}));
  EXPECT_EQ(ini.ReadSectionValues("CONFIGURAÇÃO"), (std::vector<std::string>{"Número=42"}));
  EXPECT_TRUE(ini.SectionExists("configuraÇÃo"));
  EXPECT_FALSE(ini.SectionExists("GERAL"));
  EXPECT_TRUE(ini.ValueExists("Conexao", "Ip"));
  EXPECT_FALSE(ini.ValueExists("Conexao", "Porta"));
}

TEST(IniFile, TypedReads) {
  TMemIniFile ini;
  // "flt=3,25" shows that a comma is taken as the decimal separator. "big" does not fit in 32
  // bits, so ReadInteger gives the default -1 while ReadInt64 gives the whole value.
  ini.SetText("[N]\nint=12\nneg=-7\nhex=0x1F\nbad=12a\nempty=\nflt=3,25\nflt2=1.5\n"
              "b1=1\nb0=0\nbT=TRUE\nbf=false\nbx=sim\nbig=9999999999\n");
  struct IntCase { const char* key; int expected; } ints[] = {
      {"int", 12}, {"neg", -7}, {"hex", 31}, {"bad", -1}, {"empty", -1}, {"missing", -1}, {"big", -1}};
  for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, -1), c.expected) << c.key;
  EXPECT_EQ(ini.ReadInt64("N", "big", 0), 9999999999LL);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "flt", 0), 3.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "flt2", 0), 1.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "bad", 9), 9);
  // ReadBool takes 1, 0, TRUE and false in any case. An unknown text such as "sim" gives back the
  // default, so bx reads true with default true and false with default false.
  struct BoolCase { const char* key; bool def; bool expected; } bools[] = {
      {"b1", false, true}, {"b0", true, false}, {"bT", false, true},
      {"bf", true, false}, {"bx", true, true},  {"bx", false, false}, {"missing", true, true}};
  for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("N", c.key, c.def), c.expected) << c.key;
}

TEST(IniFile, EditsInMemory) {
  TMemIniFile ini = Sample();
  ini.WriteString("conexao", "ip", "FALSE");  // existing key keeps its spelling and place
  ini.WriteInteger("GERAL", "Contador", 5);
  ini.WriteBool("GERAL", "Ativo", true);
  ini.WriteFloat("GERAL", "Taxa", 2.5);
  EXPECT_EQ(ini.ReadString("CONEXAO", "IP"), "FALSE");
  EXPECT_EQ(ini.ReadSection("CONEXAO").front(), "IP");
  // Keys of a new section come back in the order they were written. WriteBool stores 1 and
  // WriteFloat stores 2.5 with a dot.
  EXPECT_EQ(ini.ReadSectionValues("geral"),
            (std::vector<std::string>{"Contador=5", "Ativo=1", "Taxa=2.5"}));
  ini.DeleteKey("CONEXAO", "url");
  EXPECT_FALSE(ini.ValueExists("CONEXAO", "Url"));
  ini.EraseSection("CONFIGURAÇÃO");
  EXPECT_FALSE(ini.SectionExists("Configuração"));
  EXPECT_EQ(ini.ReadString("geral", "contador"), "5");  // lookups still right after erasing
  // The text keeps the comment and the blank line.
  const auto lines = ini.GetStrings();
  EXPECT_EQ(lines.front(), "; connection settings");
  EXPECT_NE(std::find(lines.begin(), lines.end(), ""), lines.end());
}

TEST(IniFile, TIniFileWritesEachChangeToAFileWithAccentsInItsName) {
  testsupport::TempDir dir;
  const std::string name = dir.str() + "/sub/configuração.ini";
  {
    TIniFile ini(name);
    EXPECT_FALSE(ini.SectionExists("CONEXAO"));  // missing file: empty, no error
    ini.WriteString("CONEXAO", "LT_TLSv1_2", "TRUE");
    // Already on disk, without any explicit save.
    EXPECT_EQ(ReadFileBytes(fs::path(name)), "[CONEXAO]\r\nLT_TLSv1_2=TRUE\r\n");
    ini.WriteString("CONEXAO", "LT_all", "FALSE");
    // DeleteKey removes LT_TLSv1_2 although it is spelled differently. Reopening the file after
    // the block shows that the delete also reached the disk.
    ini.DeleteKey("CONEXAO", "LT_TLSV1_2");
  }
  TMemIniFile again(name);
  EXPECT_FALSE(again.ValueExists("conexao", "lt_tlsv1_2"));
  EXPECT_EQ(again.ReadString("conexao", "lt_all"), "FALSE");
  EXPECT_EQ(again.FileName(), fs::path(name));
}

TEST(IniFile, TwoTIniFilesOnOneFileKeepEachOthersChanges) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "Sistema.ini";
  // Both objects write to one file, and b's write does not drop a's key. Neither object replaces
  // the file with only its own view, and deleting a missing key keeps both keys.
  TIniFile a(file), b(file);
  a.WriteString("PC1", "LEMBRAR", "x");
  b.WriteString("PC1", "USUARIO", "y");
  a.DeleteKey("PC1", "NADA");
  const TMemIniFile disk(file);
  EXPECT_EQ(disk.ReadString("PC1", "LEMBRAR"), "x");
  EXPECT_EQ(disk.ReadString("PC1", "USUARIO"), "y");
}

TEST(IniFile, TMemIniFileWritesOnlyOnUpdateFile) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "ultima_data.ini";
  TMemIniFile ini(file);
  // A key that contains '/' is allowed. Nothing is on disk until UpdateFile runs.
  ini.WriteString("GERAL", "03/2024", "CONSULTADO");
  EXPECT_FALSE(fs::exists(file));
  ini.UpdateFile();
  EXPECT_EQ(TMemIniFile(file).ReadString("geral", "03/2024"), "CONSULTADO");
}

TEST(IniFile, ReadsBomAndWindows1252Files) {
  testsupport::TempDir dir;
  // One file starts with a UTF-8 byte-order mark, the other holds the name in a single-byte
  // encoding. Both read back as the same UTF-8 text.
  WriteFileBytes(dir.path() / "bom.ini", "\xEF\xBB\xBF[GERAL]\r\nNOME=Jo\xC3\xA3o\r\n");
  WriteFileBytes(dir.path() / "ansi.ini", "[GERAL]\r\nNOME=Jo\xE3o\r\n");
  EXPECT_EQ(TMemIniFile(dir.path() / "bom.ini").ReadString("GERAL", "NOME"), "João");
  EXPECT_EQ(TMemIniFile(dir.path() / "ansi.ini").ReadString("GERAL", "NOME"), "João");
}

TEST(IniFile, ReportsAFileThatCannotBeWritten) {
  testsupport::TempDir dir;
  WriteFileBytes(dir.path() / "blocker", "x");
  // The parent of this path is a regular file, so the write cannot succeed. It is reported as
  // EVORuException and not ignored.
  TIniFile ini(dir.path() / "blocker" / "a.ini");  // its folder is a file
  EXPECT_THROW(ini.WriteString("A", "B", "C"), EVORuException);
}
