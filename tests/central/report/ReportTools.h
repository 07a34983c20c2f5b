#pragma once
// Reading rendered documents back with the tools an accountant's machine
// has: pdftotext/pdfinfo/pdftoppm (poppler-utils) and zbarimg (zbar-tools).
// A missing tool fails the test; it never passes silently.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace reporttest {

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Output of a shell command; `ok` tells whether it ended with status 0.
inline std::string Run(const std::string& command, bool* ok = nullptr) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) {
    if (ok) *ok = false;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (ok) *ok = status == 0;
  return out;
}

inline bool HasTool(const char* tool) {
  bool ok = false;
  Run(std::string("command -v ") + tool, &ok);
  return ok;
}

#define REQUIRE_TOOL(tool) ASSERT_TRUE(reporttest::HasTool(tool)) << tool << " não instalado (scripts/install-deps)"

// Text of the PDF (page `page`, or every page when 0), in its layout.
inline std::string PdfText(const std::filesystem::path& pdf, int page = 0) {
  std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return Run("pdftotext -layout" + range + " " + Quote(pdf.string()) + " -");
}

inline int PdfPages(const std::filesystem::path& pdf) {
  auto info = Run("pdfinfo " + Quote(pdf.string()));
  auto p = info.find("Pages:");
  return p == std::string::npos ? -1 : std::stoi(info.substr(p + 6));
}

inline std::string PdfPageSize(const std::filesystem::path& pdf) {
  auto info = Run("pdfinfo " + Quote(pdf.string()));
  auto p = info.find("Page size:");
  if (p == std::string::npos) return {};
  auto e = info.find(" pts", p);
  auto s = info.substr(p + 10, e - p - 10);
  return s.substr(s.find_first_not_of(' '));
}

// The symbols zbarimg decodes on the first page rendered at 200 dpi, as
// "TYPE:data" lines.
inline std::vector<std::string> DecodeBarcodes(const std::filesystem::path& pdf) {
  testsupport::TempDir dir;
  auto prefix = dir.path() / "pagina";
  Run("pdftoppm -r 200 -f 1 -l 1 -png " + Quote(pdf.string()) + " " + Quote(prefix.string()));
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    std::istringstream lines(Run("zbarimg -q " + Quote(e.path().string())));
    for (std::string l; std::getline(lines, l);)
      if (!l.empty()) out.push_back(l);
  }
  return out;
}

inline std::string ReadFile(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A word of a PDF page with its box (pdftotext -bbox): its height is the
// size of the font it was drawn in.
struct Palavra {
  std::string texto;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
inline std::vector<Palavra> PdfPalavras(const std::filesystem::path& pdf, int page = 1) {
  const std::string html = Run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                               Quote(pdf.string()) + " -");
  std::vector<Palavra> out;
  const std::string inicio = "<word ";
  for (size_t p = html.find(inicio); p != std::string::npos; p = html.find(inicio, p + 1)) {
    Palavra w;
    if (std::sscanf(html.c_str() + p, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &w.x0, &w.y0,
                    &w.x1, &w.y1) != 4)
      continue;
    const size_t a = html.find('>', p) + 1, b = html.find("</word>", a);
    w.texto = html.substr(a, b - a);
    out.push_back(w);
  }
  return out;
}

// Blanks collapsed, so that a test looks for words regardless of the layout.
inline std::string Squeeze(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

}  // namespace reporttest
