#pragma once
// The note reports of the management window: the simple report (the NF-e
// list as filtered) and the confirmed-notes report, as a landscape PDF table
// (header with company and what was asked, totals at the end) and as an
// .xlsx workbook with the same rows, real numbers and dates, and a total
// formula. Cancelled notes are listed and marked; the total is of the valid
// notes, and the cancelled ones are summed on a line of their own.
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
  // What was asked, as the header prints it (DescreverPedido).
  std::string pedido;
  std::vector<LinhaRelatorio> linhas;
};

// The header's account of what the report's select asked: the period only
// when the select searched by it (a search by number or key runs over every
// date, and says so), and the search text of a search by number, key or
// issuer. `de` and `ate` as the request gave them ("dd.mm.yyyy").
std::string DescreverPedido(const std::string& select, const std::string& de, const std::string& ate);

// A row of a cancelled note (its situation "C", or the situation's text).
bool NotaCancelada(const LinhaRelatorio& linha);

// Both throw RenderError when the file cannot be written.
void GerarRelatorioPdf(const DadosRelatorio& dados, const std::filesystem::path& pdf);
void GerarRelatorioXlsx(const DadosRelatorio& dados, const std::filesystem::path& xlsx);

}  // namespace central::report
