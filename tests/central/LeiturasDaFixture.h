#pragma once
// The reads of a fixture file of the central tests: lines
// "<count> [<json object>] <sql>" (the rows a read gives on the demo data,
// values of its first row, the SQL text with a tab written as \t); a line
// of SQL alone counts no rows; '#' starts a comment line.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testcentral {

inline void Substitui(std::string& s, const std::string& de, const std::string& para) {
  for (size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
}

struct Leitura {
  int linha = 0;
  size_t linhas = 0;
  nlohmann::json primeira = nlohmann::json::object();
  std::string sql;
};

inline std::vector<Leitura> LeFixture(const std::string& arquivo) {
  std::ifstream in(arquivo);
  EXPECT_TRUE(in) << arquivo;
  std::vector<Leitura> out;
  std::string texto;
  int n = 0;
  while (std::getline(in, texto)) {
    ++n;
    if (texto.empty() || texto[0] == '#') continue;
    Leitura l;
    l.linha = n;
    size_t p = 0;
    if (!std::isdigit(static_cast<unsigned char>(texto[0]))) {
      l.sql = texto;
      Substitui(l.sql, "\\t", "\t");
      out.push_back(std::move(l));
      continue;
    }
    l.linhas = std::stoul(texto, &p);
    while (p < texto.size() && texto[p] == ' ') ++p;
    if (p < texto.size() && texto[p] == '{') {
      // The object ends at the brace that closes it outside JSON strings.
      int nivel = 0;
      bool emTexto = false;
      size_t fim = p;
      for (; fim < texto.size(); ++fim) {
        char c = texto[fim];
        if (emTexto) {
          if (c == '\\')
            ++fim;
          else if (c == '"')
            emTexto = false;
        } else if (c == '"') {
          emTexto = true;
        } else if (c == '{') {
          ++nivel;
        } else if (c == '}' && --nivel == 0) {
          break;
        }
      }
      l.primeira = nlohmann::json::parse(texto.substr(p, fim - p + 1));
      p = fim + 1;
      while (p < texto.size() && texto[p] == ' ') ++p;
    }
    l.sql = texto.substr(p);
    Substitui(l.sql, "\\t", "\t");
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace testcentral
