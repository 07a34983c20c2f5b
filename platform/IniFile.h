#pragma once
// INI files: "[section]" lines and "key=value" lines; lines starting with ';'
// are comments. Section and key names are compared without letter case (ASCII
// and accented Latin letters); values are kept verbatim apart from the spaces
// around them. Files are read as UTF-8 (a leading BOM is skipped; a file that
// is not valid UTF-8 is taken as Windows-1252) and written as UTF-8.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// An INI held in memory. When it has a file name it is loaded from that file
// (a missing file gives an empty INI) and UpdateFile() writes it back.
class TMemIniFile {
 public:
  TMemIniFile() = default;
  // UTF-8 file name; accents allowed ("configuração.ini").
  explicit TMemIniFile(const std::string& fileName);
  explicit TMemIniFile(const std::filesystem::path& fileName);
  virtual ~TMemIniFile() = default;

  TMemIniFile(const TMemIniFile&) = default;
  TMemIniFile& operator=(const TMemIniFile&) = default;

  // Replaces the content with INI text given as lines or as one text.
  void SetStrings(const std::vector<std::string>& lines);
  void SetText(std::string_view text);
  std::vector<std::string> GetStrings() const;
  std::string GetText() const;  // lines joined with "\r\n"

  const std::filesystem::path& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
  // Decimal (or 0x-prefixed hexadecimal) integer; the default when missing or not a number.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue = 0) const;
  int64_t ReadInt64(std::string_view section, std::string_view key, int64_t defaultValue = 0) const;
  // "." or "," as decimal separator.
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue = 0) const;
  // A number (not 0 = true) or "true"/"false" in any letter case; else the default.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue = false) const;

  virtual void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteFloat(std::string_view section, std::string_view key, double value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;        // keys
  std::vector<std::string> ReadSectionValues(std::string_view section) const;  // "key=value"
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  virtual void EraseSection(std::string_view section);
  virtual void DeleteKey(std::string_view section, std::string_view key);
  void Clear();

  // Writes the content to FileName() (creating its folder). Throws
  // EVORuException when the file cannot be written; does nothing without a name.
  void UpdateFile() const;
  // The file holds a secret: UpdateFile() writes it readable by its owner
  // alone (platform/ArquivoSecreto.h).
  void SetSecret(bool secret) { secret_ = secret; }

 protected:
  struct Line {
    std::string key;    // empty for comment/blank lines
    std::string folded;  // key in the case used for comparing
    std::string value;  // or the raw text of a comment/blank line
    bool isComment = false;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };
  Section& AddSection(std::string_view name);
  void Reindex();

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  const Line* FindKey(const Section& s, std::string_view key) const;
  void Load();
  void Reload();  // Load() when the file exists

  std::filesystem::path fileName_;
  bool secret_ = false;
  std::vector<std::string> preamble_;  // lines before the first section
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> index_;  // folded section name -> position
};

// An INI bound to a file that writes every change to the file at once. Each
// change first reloads the file, so changes another object made to the same
// file in the meantime are kept.
class TIniFile : public TMemIniFile {
 public:
  using TMemIniFile::TMemIniFile;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  void EraseSection(std::string_view section) override;
  void DeleteKey(std::string_view section, std::string_view key) override;
};

// Compares names as the INI does: ASCII letters and the accented Latin-1
// letters without regard to case.
bool SameIniName(std::string_view a, std::string_view b);

}  // namespace platform
