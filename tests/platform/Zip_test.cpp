/*
 * Tests the ZIP helpers over bytes in memory and over files: packing and unpacking keep entry
 * order, names and data, and entry names are screened by one rule. Extraction must refuse names,
 * links and damaged data that would write outside the target or corrupt it. ExtractZipBytes writes
 * what passes and lists what it refused. ExtractWholeZip* first checks every entry, duplicate
 * names, clashes of case and size limits, and writes nothing when it refuses. UnzipFirstEntry
 * reads only the first file entry under a byte limit. Local helpers patch names and declared sizes
 * directly in archive bytes.
 */
#include "platform/Zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/Errors.h"
#include "support/Files.h"
#include "support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// An odd multiplier keeps the low byte cycling through all 256 values, including zero and high
// bytes, so any text-mode handling of the data would show.
std::string Binary() {
  std::string b;
  for (int i = 0; i < 5000; ++i) b += static_cast<char>((i * 7919) & 0xFF);
  return b;
}

}  // namespace

TEST(Zip, RoundTripsEntriesInMemoryAndOnDisk) {
  // The entries cover UTF-8 text and a UTF-8 name, a nested path, an empty file and a long run of
  // one byte that compresses well.
  const std::vector<ZipEntry> entries = {
      {"nota.xml", "<nfeProc versao=\"4.00\">ação</nfeProc>"},
      {"pasta/sub/binario.bin", Binary()},
      {"vazio.txt", ""},
      {"Atualização.exe", std::string(100000, 'x')},
  };
  const std::string bytes = ZipToBytes(entries);
  // Every local file header begins with the "PK" signature.
  ASSERT_EQ(bytes.substr(0, 2), "PK");
  // 100000 repeated bytes fit under 20000 only if the entries are deflated rather than stored.
  EXPECT_LT(bytes.size(), 20000u);  // deflated
  const auto back = UnzipBytes(bytes);
  ASSERT_EQ(back.size(), entries.size());
  // Entries come back in the order written, so comparing by index also checks the order.
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back[i].name, entries[i].name);
    EXPECT_EQ(back[i].data, entries[i].data);
  }

  testsupport::TempDir dir;
  const fs::path archive = dir.path() / "pacote.zip";
  ZipToFile(archive, entries);
  const auto r = ExtractZipFile(archive, dir.path() / "out");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.refused.empty());
  EXPECT_EQ(r.extracted.size(), entries.size());
  // Nested names create their folders under the target, and each file's bytes must match.
  for (const auto& e : entries) EXPECT_EQ(ReadFileBytes(dir.path() / "out" / e.name), e.data) << e.name;
}

TEST(Zip, PacksFilesFromDisk) {
  testsupport::TempDir dir;
  { std::ofstream(dir.path() / "a.xml") << "<a/>"; }
  { std::ofstream(dir.path() / "b.xml") << "<b/>"; }
  // An empty name keeps the file's own name in the archive; a given name places the entry inside a
  // folder.
  ZipFiles(dir.path() / "x.zip", {{dir.path() / "a.xml", ""}, {dir.path() / "b.xml", "dentro/b.xml"}});
  const auto back = UnzipBytes(ReadFileBytes(dir.path() / "x.zip"));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "a.xml");
  EXPECT_EQ(back[1].name, "dentro/b.xml");
  EXPECT_EQ(back[1].data, "<b/>");
  // A missing source file throws instead of producing an archive without it.
  EXPECT_THROW(ZipFiles(dir.path() / "y.zip", {{dir.path() / "nao-existe.xml", ""}}), EVORuException);
  // An empty list still yields an archive that unzips to no entries.
  EXPECT_TRUE(UnzipBytes(ZipToBytes({})).empty());
}

TEST(Zip, EntryNamesThatLeaveTheTargetAreRecognised) {
  // Backslashes count as separators, so "..\\" escapes like "../". Drive letters, absolute paths,
  // empty names, device names such as CON and NUL even with an extension, control bytes, bytes
  // that are not UTF-8, colons and a part ending in a space are refused. ".." inside a longer part
  // is just a name.
  struct Case { const char* name; bool safe; } cases[] = {
      {"a.txt", true},          {"pasta/a.txt", true},      {"pasta\\a.txt", true},
      {"./a.txt", true},        {"a..b.txt", true},         {"..a", true},
      {"../a.txt", false},      {"pasta/../../a.txt", false}, {"..\\a.txt", false},
      {"pasta/..", false},      {"/etc/passwd", false},     {"\\windows\\a", false},
      {"C:\\a.txt", false},     {"c:a.txt", false},         {"", false},
      // Each part of the path is a name the program's one rule takes as it is.
      {"pasta/", true},         {"pasta//a.txt", true},     {"pasta/CON", false},
      {"pasta/nul.txt", false}, {"pasta/a\x01.txt", false}, {"pasta/a\xFF.txt", false},
      {"pasta/a:b.txt", false}, {"pasta /a.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeZipEntryName(c.name), c.safe) << c.name;
  // A name with an embedded NUL needs an explicit length, since a C string would stop at it.
  EXPECT_FALSE(IsSafeZipEntryName(std::string("a\0b", 3)));
}

TEST(Zip, ExtractionRefusesUnsafeEntriesAndWritesNothingForThem) {
  testsupport::TempDir dir;
  // The target sits two levels under the temp folder, so escapes of one and of two levels can each
  // be checked where they would land.
  const fs::path target = dir.path() / "alvo" / "interno";
  const std::string bytes = ZipToBytes({
      {"bom.txt", "ok"},
      {"../fora.txt", "mal"},
      {"sub/../../../fora2.txt", "mal"},
      {"/tmp/trelvano-absoluto-" + std::to_string(::getpid()) + ".txt", "mal"},
      {"..\\fora3.txt", "mal"},
      {"sub/tambem.txt", "ok"},
  });
  const auto r = ExtractZipBytes(bytes, target);
  // A partial extraction still reports ok false with an error, while the good entries are written
  // and listed in archive order.
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(r.extracted, (std::vector<std::string>{"bom.txt", "sub/tambem.txt"}));
  EXPECT_EQ(r.refused.size(), 4u);
  EXPECT_EQ(ReadFileBytes(target / "bom.txt"), "ok");
  EXPECT_EQ(ReadFileBytes(target / "sub" / "tambem.txt"), "ok");
  EXPECT_FALSE(fs::exists(dir.path() / "alvo" / "fora.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "fora2.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "alvo" / "fora3.txt"));
  EXPECT_FALSE(fs::exists("/tmp/trelvano-absoluto-" + std::to_string(::getpid()) + ".txt"));
  // Only what was listed was written.
  size_t files = 0;
  // Counting every regular file under the temp folder catches a write anywhere, not only at the
  // expected escape points.
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) ++files;
  EXPECT_EQ(files, 2u);
}

TEST(Zip, ExtractionDoesNotFollowALinkOutOfTheTarget) {
  testsupport::TempDir dir, outside;
  const fs::path target = dir.path() / "alvo";
  fs::create_directories(target);
  // A folder link inside the target points to another temp folder; the entry's name passes the
  // name rule, so only the link check can refuse it.
  fs::create_directory_symlink(outside.path(), target / "link");
  const auto r = ExtractZipBytes(ZipToBytes({{"link/x.txt", "mal"}}), target);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.refused, (std::vector<std::string>{"link/x.txt"}));
  EXPECT_FALSE(fs::exists(outside.path() / "x.txt"));
}

TEST(Zip, CorruptOrTruncatedArchivesAreReported) {
  // The data are long enough that halving the archive cuts into the entry.
  const std::string good = ZipToBytes({{"a.txt", std::string(3000, 'a') + "fim"}});
  testsupport::TempDir dir;
  // Plain text, half an archive and no bytes must each throw from UnzipBytes and fail extraction
  // with an error.
  for (const std::string& bad : {std::string("isto não é zip"), good.substr(0, good.size() / 2),
                                 std::string()}) {
    EXPECT_THROW(UnzipBytes(bad), EVORuException);
    const auto r = ExtractZipBytes(bad, dir.path() / "out");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
  }
  // Damaged compressed data inside an intact directory.
  std::string damaged = good;
  // The central directory sits at the end, so flipping early bytes leaves it readable, and the
  // failure must come from reading the entry's data.
  damaged[40] = static_cast<char>(damaged[40] ^ 0x55);
  damaged[45] = static_cast<char>(damaged[45] ^ 0x55);
  EXPECT_THROW(UnzipBytes(damaged), EVORuException);
  const auto r = ExtractZipBytes(damaged, dir.path() / "out2");
  EXPECT_FALSE(r.ok);
  // The damaged entry leaves no partial file behind.
  EXPECT_FALSE(fs::exists(dir.path() / "out2" / "a.txt"));
  EXPECT_FALSE(ExtractZipFile(dir.path() / "nao-existe.zip", dir.path() / "o").ok);
  WriteFileBytes(dir.path() / "vazio.zip", "");
  // An empty file is refused like a missing one.
  EXPECT_FALSE(ExtractZipFile(dir.path() / "vazio.zip", dir.path() / "o").ok);
}

// Only the first file entry is read, and only within the limit: an entry
// declaring more is refused before anything is inflated.
TEST(Zip, FirstEntryWithinALimit) {
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    size_t limit;
    ZipFirstEntryStatus status;
    std::string data;
  };
  const std::string big(5000, 'z');
  // A folder entry is skipped to reach the first file, and the limit is inclusive: 5000 bytes pass
  // under 5000 and fail under 4999. An oversized second entry still gives TooLarge, and folders
  // alone give NoEntry.
  const Case cases[] = {
      {"first of two", {{"a.xml", "<a/>"}, {"b.xml", "<b/>"}}, 100, ZipFirstEntryStatus::Ok, "<a/>"},
      {"folder skipped", {{"pasta/", ""}, {"pasta/a.xml", "<a/>"}}, 100, ZipFirstEntryStatus::Ok, "<a/>"},
      {"exactly the limit", {{"a.xml", big}}, 5000, ZipFirstEntryStatus::Ok, big},
      {"one byte over", {{"a.xml", big}}, 4999, ZipFirstEntryStatus::TooLarge, ""},
      {"second entry over", {{"a.xml", "<a/>"}, {"b.xml", big}}, 100, ZipFirstEntryStatus::TooLarge, ""},
      {"only folders", {{"pasta/", ""}}, 100, ZipFirstEntryStatus::NoEntry, ""},
  };
  for (const auto& c : cases) {
    // data starts with leftover text, so on Ok it must be replaced outright rather than appended
    // to.
    std::string data = "lixo anterior";
    EXPECT_EQ(UnzipFirstEntry(ZipToBytes(c.entries), c.limit, data), c.status) << c.name;
    if (c.status == ZipFirstEntryStatus::Ok) {
      EXPECT_EQ(data, c.data) << c.name;
    }
  }
  std::string data;
  // A buffer that starts with a local header signature and then ends throws instead of returning a
  // status.
  EXPECT_THROW(UnzipFirstEntry("PK\x03\x04 truncado", 100, data), EVORuException);
}

namespace {

// libzip writes no two entries of one name: a stand-in name of the same
// length is changed in the written bytes (local header and central directory).
std::string ZipNameChanged(std::string zip, const std::string& from, const std::string& to) {
  // Every occurrence is replaced, which reaches both the local header and the central directory;
  // scanning resumes past the inserted text.
  for (size_t p = zip.find(from); p != std::string::npos; p = zip.find(from, p + to.size())) zip.replace(p, from.size(), to);
  return zip;
}

// The uncompressed size declared for the entry, in its local header and in
// the central directory.
std::string ZipSizeDeclared(std::string zip, const std::string& name, std::uint32_t size) {
  // Each occurrence of the name is tested as the name field of a local header (signature 30 bytes
  // before, size at offset 22) or of a central directory record (signature 46 bytes before, size
  // at offset 24); other matches are left alone.
  for (size_t p = zip.find(name); p != std::string::npos; p = zip.find(name, p + 1)) {
    size_t field = std::string::npos;
    if (p >= 30 && zip.compare(p - 30, 4, "PK\x03\x04", 4) == 0) field = p - 30 + 22;
    if (p >= 46 && zip.compare(p - 46, 4, "PK\x01\x02", 4) == 0) field = p - 46 + 24;
    if (field != std::string::npos)
      for (int i = 0; i < 4; ++i) zip[field + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  return zip;
}

}  // namespace

// Whole or nothing: every entry is checked before the first is written, the
// data are held to the limits, and a refused archive leaves no folder.
TEST(Zip, WholeExtractionChecksEveryEntryFirst) {
  const std::string big(40000, 'b');
  // 32 KB per entry and 64 KB in all: the 40000-byte entry breaks the first limit, three
  // 30000-byte entries the second.
  const ZipLimits limits{32 * 1024, 64 * 1024};
  struct Case {
    const char* name;
    std::string archive;
    const char* error;  // part of the error; nullptr: extracted
    std::vector<std::string> files;
  };
  // Backslashes and "./" are normalised before names are compared, so "p\\./a.txt" clashes with
  // "p/a.txt". Case-only differences, accented letters included, are refused, and so is a name
  // used as file and folder, in either order. A declared size far beyond the limit is refused, and
  // so is real data larger than its declared size.
  const Case cases[] = {
      {"files and folders",
       ZipToBytes({{"a.txt", "a"}, {"pasta/", ""}, {"pasta\\sub/b.txt", "b"}, {"./c.txt", "c"}, {"vazia/", ""}}),
       nullptr,
       {"a.txt", "pasta/sub/b.txt", "c.txt"}},
      {"no entries", ZipToBytes({}), nullptr, {}},
      {"same name twice", ZipNameChanged(ZipToBytes({{"a.txt", "1"}, {"A.txx", "2"}}), "A.txx", "a.txt"),
       "o arquivo \"a.txt\" aparece mais de uma vez", {}},
      {"same name once normalised", ZipToBytes({{"p/a.txt", "1"}, {"p\\./a.txt", "2"}}),
       "o arquivo \"p/a.txt\" aparece mais de uma vez", {}},
      {"names differing in case", ZipToBytes({{"Nota.xml", "1"}, {"NOTA.xml", "2"}}),
       "os nomes \"Nota.xml\" e \"NOTA.xml\" diferem só nas letras maiúsculas e minúsculas", {}},
      {"accented names differing in case", ZipToBytes({{"ação.txt", "1"}, {"AÇÃO.txt", "2"}}),
       "diferem só nas letras maiúsculas e minúsculas", {}},
      {"file then folder", ZipToBytes({{"x", "1"}, {"x/y", "2"}}), "\"x\" aparece como arquivo e como pasta", {}},
      {"folder then file", ZipToBytes({{"x/y", "1"}, {"x", "2"}}), "\"x\" aparece como arquivo e como pasta", {}},
      {"unsafe name", ZipToBytes({{"a.txt", "1"}, {"../b.txt", "2"}}), "o nome \"../b.txt\" aponta para fora", {}},
      {"name of no file", ZipToBytes({{"a.txt", "1"}, {".", "2"}}), "o nome \".\" não é o de um arquivo", {}},
      {"entry over the limit", ZipToBytes({{"a.txt", "1"}, {"b.bin", big}}),
       "o arquivo \"b.bin\" passa do tamanho permitido de 32 KB", {}},
      {"exactly the limit", ZipToBytes({{"b.bin", std::string(32 * 1024, 'b')}}), nullptr, {"b.bin"}},
      {"entries together over the limit",
       ZipToBytes({{"a.bin", std::string(30000, 'a')}, {"b.bin", std::string(30000, 'b')}, {"c.bin", std::string(30000, 'c')}}),
       "os arquivos passam juntos do tamanho permitido de 64 KB", {}},
      {"size declared beyond the limit", ZipSizeDeclared(ZipToBytes({{"a.bin", "pouco"}}), "a.bin", 0x7FFFFFF0u),
       "o arquivo \"a.bin\" passa do tamanho permitido de 32 KB", {}},
      {"size declared below the data", ZipSizeDeclared(ZipToBytes({{"b.bin", big}}), "b.bin", 10),
       "o arquivo \"b.bin\" passa do tamanho permitido de 32 KB", {}},
      {"truncated", ZipToBytes({{"a.txt", "1"}}).substr(0, 30), "o arquivo ZIP está vazio, incompleto ou corrompido", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    // The target and its parent do not exist yet; a refusal must leave the target absent.
    const fs::path target = dir.path() / "novo" / "alvo";
    const auto r = ExtractWholeZipBytes(c.archive, target, limits);
    if (!c.error) {
      EXPECT_TRUE(r.ok) << r.error;
      // Folder entries are not listed: only files appear, under their normalised names.
      EXPECT_EQ(r.extracted, c.files);
      for (const auto& f : c.files) EXPECT_TRUE(fs::is_regular_file(target / f)) << f;
      continue;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_TRUE(r.extracted.empty());
    EXPECT_FALSE(fs::exists(target));
  }

  // The same from a file; a target that already exists is left alone.
  testsupport::TempDir dir;
  ZipToFile(dir.path() / "a.zip", {{"a.txt", "a"}});
  const auto r = ExtractWholeZipFile(dir.path() / "a.zip", dir.path() / "alvo", limits);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadFileBytes(dir.path() / "alvo" / "a.txt"), "a");
  // A second extraction into the now existing target fails and leaves the earlier file as it was.
  const auto again = ExtractWholeZipFile(dir.path() / "a.zip", dir.path() / "alvo", limits);
  EXPECT_FALSE(again.ok);
  EXPECT_NE(again.error.find("já existe"), std::string::npos) << again.error;
  EXPECT_EQ(ReadFileBytes(dir.path() / "alvo" / "a.txt"), "a");
  EXPECT_FALSE(ExtractWholeZipFile(dir.path() / "nao-existe.zip", dir.path() / "outro", limits).ok);
  // A missing archive creates no target folder.
  EXPECT_FALSE(fs::exists(dir.path() / "outro"));
}
