/*
 * Adds the embedded municipality list to MUNICIPIOS_IBGE. It first reads the codes already stored
 * and the highest MI_ID. It then goes through the CSV line by line and builds a single script
 * wrapped in BEGIN and COMMIT, with one INSERT for each valid code not yet present. The script
 * runs in one Execute call, and the function returns the number of rows added.
 */
#include "central/MunicipiosIbge.h"

#include <set>
#include <stdexcept>
#include <string>

#include "central/SqlTranslator.h"
#include "platform/Text.h"
#include "resources/Resources.h"

namespace central {

int CompletaMunicipiosIbge(CentralDatabase& db) {
  const auto csv = resources::Find("municipios.csv");
  if (!csv) throw std::runtime_error("tabela de municípios embutida ausente (municipios.csv)");
  std::set<std::string> existentes;
  for (const auto& r : db.Query("SELECT MI_CODIGO FROM MUNICIPIOS_IBGE"))
    if (r["MI_CODIGO"].is_string()) existentes.insert(r["MI_CODIGO"].get<std::string>());
  // New ids continue from the current maximum, or from 0 for an empty table: with a maximum of
  // 5570, the inserted rows get 5571, 5572 and so on.
  long long proximo = db.Query("SELECT IFNULL(MAX(MI_ID), 0) AS N FROM MUNICIPIOS_IBGE")[0]["N"].get<long long>();

  std::string sql = "BEGIN;\n";
  int novos = 0;
  size_t inicio = 0;
  while (inicio < csv->size()) {
    size_t fim = csv->find('\n', inicio);
    if (fim == std::string::npos) fim = csv->size();
    std::string linha = csv->substr(inicio, fim - inicio);
    inicio = fim + 1;
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    // ibge,tom,nome,uf (the header and any malformed line are passed over).
    const auto campos = platform::SplitString(linha, ",");
    if (campos.size() != 4 || campos[0].size() != 7 ||
        campos[0].find_first_not_of("0123456789") != std::string::npos)
      continue;
    // Inserting into the set also skips a code that appears twice in the CSV itself.
    if (!existentes.insert(campos[0]).second) continue;
    sql += "INSERT INTO MUNICIPIOS_IBGE (MI_ID, MI_CODIGO, MI_NOME, MI_FK_UF) VALUES (" + std::to_string(++proximo) +
           ", " + QuoteSqlText(campos[0]) + ", " + QuoteSqlText(platform::AnsiUpperCase(platform::Trim(campos[2]))) +
           ", " + std::to_string(std::stoi(campos[0].substr(0, 2))) + ");\n";
    ++novos;
  }
  // When nothing is new, the script with its open BEGIN is never executed.
  if (novos == 0) return 0;
  sql += "COMMIT;\n";
  db.Execute(sql);
  return novos;
}

}  // namespace central
