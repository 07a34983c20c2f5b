#pragma once
// The note reports of the management window: the simple report (the NF-e
// list as filtered) and the confirmed-notes report, as a landscape PDF table
// (header with company and period, totals at the end) and as an .xlsx
// workbook with the same rows, real numbers and dates, and a total formula.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace central::report {

enum class TipoRelatorio { Simples, Confirmadas };

// One row of the select: column name in upper case -> value as text
// (empty for null). Dates come as "yyyy-mm-dd[ hh:mm:ss]".
using LinhaRelatorio = std::map<std::string, std::string>;

struct DadosRelatorio {
  TipoRelatorio tipo = TipoRelatorio::Simples;
  std::string empresa;  // legal name
  std::string cnpj;     // digits
  std::string de, ate;  // "dd.mm.yyyy" as the request gave them
  std::vector<LinhaRelatorio> linhas;
};

// Both throw RenderError when the file cannot be written.
void GerarRelatorioPdf(const DadosRelatorio& dados, const std::filesystem::path& pdf);
void GerarRelatorioXlsx(const DadosRelatorio& dados, const std::filesystem::path& xlsx);

}  // namespace central::report
