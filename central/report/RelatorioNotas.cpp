/*
 * Writes the list of received or confirmed NF-e, both as a landscape PDF and as an XLSX
 * spreadsheet, from the same rows, each a map from a select column's name to its text. The report
 * type picks one of two column tables. ValorDaLinha and Celula turn a row's text into what a cell
 * shows, NotaCancelada decides which rows are cancelled, and Total sums valid and cancelled notes
 * apart, so both outputs list cancelled notes but leave them out of the total. The PDF fits its
 * columns to the page with Larguras; the spreadsheet writes numbers and dates as typed cells and
 * its totals as SUMIF formulas with cached values.
 */
#include "central/report/RelatorioNotas.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "central/report/Formatos.h"
#include "central/report/PdfCanvas.h"
#include "central/report/RenderError.h"
#include "platform/Text.h"

namespace central::report {
namespace {

// Sets how a column is formatted, aligned and sized: Numero and Valor are right aligned in the PDF
// and written as numbers in the spreadsheet, and only Texto columns shrink in Larguras.
enum class Tipo { Texto, Numero, Data, DataHora, Valor, Chave, CnpjCpf };

struct Coluna {
  const char* titulo;
  // The key looked up in a row; a key the row lacks reads as empty.
  const char* campo;
  Tipo tipo;
  double largura;  // relative: how the room a page leaves over is shared
};

// In both tables the value column comes last; the spreadsheet finds it, and the situation column,
// by type and key rather than by position.
const Coluna kSimples[] = {
    {"Número", "NFE_NUMERO", Tipo::Numero, 46},        {"Série", "NFE_SERIE", Tipo::Texto, 26},
    {"Emissão", "NFE_DATA_EMISSAO", Tipo::Data, 48},    {"CNPJ Emitente", "NFE_CNPJ_EMIT", Tipo::CnpjCpf, 74},
    {"Emitente", "NFE_RAZAO_EMIT", Tipo::Texto, 165},   {"Chave de Acesso", "NFE_CHAVE", Tipo::Chave, 180},
    {"Situação", "NFSITUACAO", Tipo::Texto, 50},        {"Manifestação", "NFATUAL", Tipo::Texto, 78},
    {"Categoria", "CAT_DESCRICAO", Tipo::Texto, 60},    {"Valor (R$)", "NFE_VALOR", Tipo::Valor, 62},
};
const Coluna kConfirmadas[] = {
    {"Número", "NFE_NUMERO", Tipo::Numero, 46},        {"Série", "NFE_SERIE", Tipo::Texto, 26},
    {"Emissão", "NFE_DATA_EMISSAO", Tipo::Data, 48},    {"Confirmação", "NFE_EVENTOS_DATA_HORA", Tipo::DataHora, 72},
    {"CNPJ Emitente", "NFE_CNPJ_EMIT", Tipo::CnpjCpf, 74}, {"Emitente", "NFE_RAZAO_EMIT", Tipo::Texto, 150},
    {"Chave de Acesso", "NFE_CHAVE", Tipo::Chave, 180},  {"Situação", "NFSITUACAO", Tipo::Texto, 50},
    {"Categoria", "CAT_DESCRICAO", Tipo::Texto, 60},    {"Valor (R$)", "NFE_VALOR", Tipo::Valor, 62},
};

// A view over one of the static tables that a range-for can walk.
struct Colunas {
  const Coluna* inicio;
  size_t n;
  const Coluna* begin() const { return inicio; }
  const Coluna* end() const { return inicio + n; }
};

Colunas ColunasDe(TipoRelatorio t) {
  if (t == TipoRelatorio::Confirmadas) return {kConfirmadas, std::size(kConfirmadas)};
  return {kSimples, std::size(kSimples)};
}

std::string Titulo(TipoRelatorio t) {
  return t == TipoRelatorio::Confirmadas ? "Relatório de NF-e Confirmadas" : "Relatório de NF-e Recebidas";
}

std::string Valor(const LinhaRelatorio& l, const char* campo) {
  auto it = l.find(campo);
  return it == l.end() ? std::string() : it->second;
}

// "dd.mm.yyyy" -> "dd/mm/yyyy".
std::string DataPedido(const std::string& d) {
  std::string s = d;
  for (auto& c : s)
    if (c == '.') c = '/';
  return s;
}

// The words a row's situation is shown by when the select brings only its
// letter.
constexpr const char* kCancelada = "Cancelada";

// Data keeps the first 10 characters, the date of a date-time text. DataHora puts "T" in place of
// the 11th character, so "yyyy-mm-dd hh:mm:ss" reaches FormatarDataHora in ISO form, and a text of
// 10 characters or fewer goes as it is. Texto, Numero and Chave pass unchanged.
std::string Celula(const Coluna& c, const std::string& v) {
  switch (c.tipo) {
    case Tipo::Data: return FormatarData(v.substr(0, 10));
    case Tipo::DataHora: return FormatarDataHora(v.size() > 10 ? v.substr(0, 10) + "T" + v.substr(11) : v);
    case Tipo::Valor: return FormatarValor(v);
    case Tipo::CnpjCpf: return FormatarCnpjCpf(v);
    default: return v;
  }
}

// A column's value in a row: the situation of a cancelled note says so even
// when the select brings only its letter.
std::string ValorDaLinha(const Coluna& c, const LinhaRelatorio& l) {
  std::string v = Valor(l, c.campo);
  // Applies only to the situation column, and only when it is empty.
  if (std::string(c.campo) == "NFSITUACAO" && v.empty() && NotaCancelada(l)) v = kCancelada;
  return v;
}

std::string CelulaDaLinha(const Coluna& c, const LinhaRelatorio& l) { return Celula(c, ValorDaLinha(c, l)); }

// The notes and the sum of their values: the valid ones, or the cancelled.
struct Soma {
  size_t notas = 0;
  double valor = 0;
};
// A note whose value cannot be read is counted but adds nothing to the sum.
Soma Total(const DadosRelatorio& d, bool canceladas) {
  Soma s;
  double v = 0;
  for (const auto& l : d.linhas) {
    if (NotaCancelada(l) != canceladas) continue;
    ++s.notas;
    if (LerDecimal(Valor(l, "NFE_VALOR"), v)) s.valor += v;
  }
  return s;
}

std::string Agora() {
  // Local time of generation, printed on every page; localtime_r is the reentrant form.
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
  return buf;
}

const Fonte kFonteTitulo{6.8, true, false};
const Fonte kFonteCelula{6.5, false, false};
// A cell's text stands 2 points inside each side of its column.
constexpr double kMargemCelula = 4;

// The widths of the columns on a page `util` wide, from what they show:
// each column as wide as its title and its widest cell. The room left over
// goes to the columns in proportion to their relative widths; when there is
// too little, the widest text columns (names, categories) give way, all to
// one width, never below their titles, and the narrower ones stay whole (a
// cell still too wide is drawn smaller, then cut). Cells of codes, numbers
// and dates are as wide as their longest text: only that one is measured.
std::vector<double> Larguras(PdfCanvas& pdf, const Colunas& colunas, const DadosRelatorio& d, double util) {
  struct Medida {
    double precisa, minimo, base;
    bool cede;
  };
  std::vector<Medida> m;
  double fixas = 0, minimos = 0, excessos = 0, bases = 0;
  for (const auto& c : colunas) {
    // Titles are measured in bold, with the cell margin added.
    const double titulo = pdf.LarguraTexto(c.titulo, kFonteTitulo) + kMargemCelula;
    double celula = 0;
    // Every distinct text is measured, and the set skips an issuer or category that repeats. Other
    // types measure only their longest cell in characters.
    if (c.tipo == Tipo::Texto) {
      std::set<std::string> textos;
      for (const auto& l : d.linhas) textos.insert(CelulaDaLinha(c, l));
      for (const auto& t : textos) celula = std::max(celula, pdf.LarguraTexto(t, kFonteCelula));
    } else {
      std::string maisLongo;
      for (const auto& l : d.linhas) {
        std::string t = CelulaDaLinha(c, l);
        if (t.size() > maisLongo.size()) maisLongo = std::move(t);
      }
      celula = pdf.LarguraTexto(maisLongo, kFonteCelula);
    }
    const double precisa = std::max(titulo, celula + kMargemCelula);
    const bool cede = c.tipo == Tipo::Texto;
    // A text column may shrink down to its title; any other column's minimum is its full need.
    m.push_back({precisa, cede ? titulo : precisa, c.largura, cede});
    if (cede) {
      minimos += titulo;
      excessos += precisa - titulo;
    } else {
      fixas += precisa;
    }
    bases += c.largura;
  }
  // The one width the giving columns are cut to: the widest that fits.
  const auto texto = [&](const Medida& c, double teto) { return std::max(c.minimo, std::min(c.precisa, teto)); };
  const double livre = util - fixas;
  double teto = 0;
  // Bisection on the cap: 60 halvings of [0, util] leave `baixo` as the largest cap at which the
  // giving columns still sum to no more than `livre`. With util 800, fixed columns of 500 and two
  // text columns needing 200 and 150 with titles of 50 and 40, the total is 850 > 800 and livre is
  // 300. A cap of 150 gives 150 + 150 = 300, so both are cut to 150.
  if (fixas + minimos + excessos > util) {
    double baixo = 0, alto = util;
    for (int i = 0; i < 60; ++i) {
      const double meio = (baixo + alto) / 2;
      double soma = 0;
      for (const auto& c : m)
        if (c.cede) soma += texto(c, meio);
      (soma > livre ? alto : baixo) = meio;
    }
    teto = baixo;
  }
  std::vector<double> larguras;
  for (const auto& c : m) {
    // When everything fits, each column gets its need plus a share of the room left in proportion
    // to its base: 100 points left over with kSimples' bases summing to 789 give "Número" (46)
    // about 5.8 more.
    if (fixas + minimos + excessos <= util)
      larguras.push_back(c.precisa + (util - fixas - minimos - excessos) * c.base / bases);
    else if (!c.cede)
      larguras.push_back(c.precisa);
    else if (fixas + minimos >= util)
      larguras.push_back(c.minimo * std::max(0.0, livre) / minimos);
    else
      larguras.push_back(texto(c, teto));
  }
  return larguras;
}

}  // namespace

// The letter in NFE_SITUACAO decides when present: "C" is cancelled and any other letter is not.
// Only without it does NFSITUACAO count, by starting with "Cancel".
bool NotaCancelada(const LinhaRelatorio& l) {
  const std::string letra = Valor(l, "NFE_SITUACAO");
  if (!letra.empty()) return letra == "C";
  return Valor(l, "NFSITUACAO").rfind("Cancel", 0) == 0;
}

std::string DescreverPedido(const std::string& select, const std::string& de, const std::string& ate) {
  std::vector<std::string> partes;
  // The search of a number, key or issuer: "<column> LIKE '%text%'".
  const std::pair<const char*, const char*> pesquisas[] = {
      {"NFE_NUMERO LIKE ", "Número"}, {"NFE_CHAVE LIKE ", "Chave de acesso"}, {"NFE_RAZAO_EMIT LIKE ", "Emitente"}};
  for (const auto& [coluna, nome] : pesquisas) {
    // Only the first occurrence of each column counts. The text is the quoted literal after it,
    // where a doubled quote stands for one, up to the next single quote or the end: "'%AB''C%'"
    // gives "AB'C" once the "%" are stripped.
    const auto p = select.find(coluna);
    if (p == std::string::npos) continue;
    auto i = select.find('\'', p + std::string(coluna).size());
    if (i == std::string::npos) continue;
    std::string texto;
    for (++i; i < select.size(); ++i) {
      if (select[i] == '\'') {
        if (i + 1 < select.size() && select[i + 1] == '\'') {
          texto += '\'';
          ++i;
          continue;
        }
        break;
      }
      texto += select[i];
    }
    while (!texto.empty() && texto.front() == '%') texto.erase(texto.begin());
    while (!texto.empty() && texto.back() == '%') texto.pop_back();
    partes.push_back(std::string("Pesquisa por ") + nome + ": " + texto);
  }
  // The period, when the select searched by it (its first day as the
  // request gave it, written in the select).
  if (!de.empty() && select.find(de) != std::string::npos)
    partes.insert(partes.begin(), "Período: " + DataPedido(de) + " a " + DataPedido(ate));
  else
    partes.push_back("todas as datas");
  std::string r = platform::JoinStrings(partes, " - ");
  // `partes` always holds at least one item, since one of the two branches above adds one; the
  // first letter is raised, so "todas as datas" alone becomes "Todas as datas".
  r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
  return r;
}

void GerarRelatorioPdf(const DadosRelatorio& d, const std::filesystem::path& arquivo) {
  // Landscape A4: the page is as wide as A4 is tall.
  const double largura = kA4Altura, altura = kA4Largura, margem = 20;
  const double util = largura - 2 * margem, alturaLinha = 13, topoTabela = margem + 58;
  const double fundo = altura - margem - 14;
  auto colunas = ColunasDe(d.tipo);
  // fundo is 561.28 and (561.28 − 78 − 13) / 13 = 36.2, so 36 rows fit under the header row.
  const size_t porPagina = static_cast<size_t>((fundo - topoTabela - alturaLinha) / alturaLinha);
  const Soma validas = Total(d, false), canceladas = Total(d, true);
  // The totals need two more lines after the last row (three with the
  // cancelled notes).
  const size_t linhasTotal = d.linhas.size() + (canceladas.notas ? 3 : 2);
  // The total lines count as rows: 35 notes plus 2 is 37 > 36, so a second page carries only the
  // header and the totals. No notes still give one page.
  const size_t paginas = std::max<size_t>(1, (linhasTotal + porPagina - 1) / porPagina);
  const std::string emissao = Agora();

  PdfCanvas pdf(arquivo, largura, altura);
  // The widths are measured once and used on every page.
  const std::vector<double> larguras = Larguras(pdf, colunas, d, util);
  size_t linha = 0;
  for (size_t p = 0; p < paginas; ++p) {
    if (p) pdf.NovaPagina();
    pdf.Texto(margem, margem, util, 16, Titulo(d.tipo), Fonte{13, true, false});
    pdf.Texto(margem, margem + 18, util, 12, d.empresa + "  -  CNPJ " + FormatarCnpjCpf(d.cnpj), Fonte{9, true, false});
    // The request takes the left three quarters; the emission time is right aligned on the same
    // line.
    pdf.Texto(margem, margem + 31, util * 0.75, 12, d.pedido, Fonte{8.5, false, false});
    pdf.Texto(margem, margem + 31, util, 12, "Emitido em " + emissao, Fonte{7, false, false}, Alinhamento::Direita);
    pdf.Linha(margem, margem + 46, margem + util, margem + 46, 0.8);
    double y = topoTabela, x = margem;
    pdf.Preencher(margem, y, util, alturaLinha, 0.85);
    for (size_t i = 0; i < colunas.n; ++i) {
      const Coluna& c = colunas.begin()[i];
      bool direita = c.tipo == Tipo::Valor || c.tipo == Tipo::Numero;
      pdf.Texto(x + 2, y + 3, larguras[i] - kMargemCelula, 10, c.titulo, kFonteTitulo,
                direita ? Alinhamento::Direita : Alinhamento::Esquerda, false);
      x += larguras[i];
    }
    y += alturaLinha;
    size_t fim = std::min(d.linhas.size(), linha + porPagina);
    // `par` starts false on every page, so the second, fourth and later rows of each page are
    // shaded.
    for (bool par = false; linha < fim; ++linha, par = !par) {
      if (par) pdf.Preencher(margem, y, util, alturaLinha, 0.95);
      // A cancelled note is listed, in italics and struck through.
      const bool cancelada = NotaCancelada(d.linhas[linha]);
      const Fonte fonte{kFonteCelula.tamanho, false, cancelada};
      x = margem;
      for (size_t i = 0; i < colunas.n; ++i) {
        const Coluna& c = colunas.begin()[i];
        bool direita = c.tipo == Tipo::Valor || c.tipo == Tipo::Numero;
        pdf.Texto(x + 2, y + 3, larguras[i] - kMargemCelula, 10, CelulaDaLinha(c, d.linhas[linha]), fonte,
                  direita ? Alinhamento::Direita : Alinhamento::Esquerda, false);
        x += larguras[i];
      }
      // Strikes through the middle of the row.
      if (cancelada) pdf.Linha(margem, y + alturaLinha / 2, margem + util, y + alturaLinha / 2, 0.3);
      y += alturaLinha;
    }
    if (p + 1 == paginas) {
      pdf.Linha(margem, y + 2, margem + util, y + 2, 0.8);
      // The totals are written only on the last page, under the last row.
      std::string resumo = d.linhas.empty() ? "Nenhuma nota encontrada."
                                            : "Total de notas: " + std::to_string(d.linhas.size());
      if (canceladas.notas) resumo += " (" + std::to_string(validas.notas) + " válida(s))";
      pdf.Texto(margem + 2, y + 6, util / 2, 12, resumo, Fonte{8, true, false});
      pdf.Texto(margem + util / 2, y + 6, util / 2 - 2, 12,
                std::string(canceladas.notas ? "Valor total das notas válidas: R$ " : "Valor total: R$ ") +
                    FormatarValor(std::to_string(validas.valor)),
                Fonte{8, true, false}, Alinhamento::Direita);
      if (canceladas.notas)
        pdf.Texto(margem + 2, y + 19, util - 4, 12,
                  "Notas canceladas (fora do total): " + std::to_string(canceladas.notas) + "  -  R$ " +
                      FormatarValor(std::to_string(canceladas.valor)),
                  Fonte{8, false, true}, Alinhamento::Direita);
    }
    pdf.Texto(margem, altura - margem - 8, util, 10,
              "Página " + std::to_string(p + 1) + " de " + std::to_string(paginas), Fonte{6.5, false, false},
              Alinhamento::Direita);
  }
  pdf.Concluir();
}

namespace {

// Owns the workbook. The destructor closes a workbook that Close never reached, as when an
// exception leaves early; Close clears the pointer before it can throw, so a workbook is closed
// only once.
struct Workbook {
  lxw_workbook* wb;
  explicit Workbook(const std::filesystem::path& f) : wb(workbook_new(f.c_str())) {
    if (!wb) throw RenderError("não foi possível criar a planilha " + f.filename().string());
  }
  ~Workbook() {
    if (wb) workbook_close(wb);
  }
  void Close(const std::filesystem::path& f) {
    lxw_error e = workbook_close(wb);
    wb = nullptr;
    if (e != LXW_NO_ERROR) throw RenderError("não foi possível gravar a planilha " + f.filename().string());
  }
};

bool LerData(const std::string& v, lxw_datetime& dt) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Reads "yyyy-mm-dd", optionally followed by one blank or "T" and "hh:mm:ss". `n` counts the
  // fields read, so a bare date gives 3 and the time stays 0; only month 1–12 and day 1–31 are
  // checked.
  int n = std::sscanf(v.c_str(), "%4d-%2d-%2d%*1[ T]%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s);
  if (n < 3 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
  dt = lxw_datetime{y, mo, d, h, mi, static_cast<double>(s)};
  return true;
}

// Turns an index into one letter: 0 gives "A", 9 gives "J".
std::string Coluna(size_t c) { return std::string(1, static_cast<char>('A' + c)); }

}  // namespace

void GerarRelatorioXlsx(const DadosRelatorio& d, const std::filesystem::path& arquivo) {
  Workbook book(arquivo);
  lxw_worksheet* ws = workbook_add_worksheet(book.wb, "Notas");
  lxw_format* negrito = workbook_add_format(book.wb);
  format_set_bold(negrito);
  lxw_format* titulo = workbook_add_format(book.wb);
  format_set_bold(titulo);
  format_set_font_size(titulo, 14);
  lxw_format* cabecalho = workbook_add_format(book.wb);
  format_set_bold(cabecalho);
  format_set_bg_color(cabecalho, 0xD9D9D9);
  format_set_bottom(cabecalho, LXW_BORDER_THIN);
  lxw_format* data = workbook_add_format(book.wb);
  format_set_num_format(data, "dd/mm/yyyy");
  lxw_format* dataHora = workbook_add_format(book.wb);
  format_set_num_format(dataHora, "dd/mm/yyyy hh:mm:ss");
  lxw_format* moeda = workbook_add_format(book.wb);
  format_set_num_format(moeda, "#,##0.00");
  lxw_format* moedaTotal = workbook_add_format(book.wb);
  format_set_num_format(moedaTotal, "#,##0.00");
  format_set_bold(moedaTotal);
  format_set_top(moedaTotal, LXW_BORDER_THIN);

  // Text cells are made valid UTF-8 without control characters and cut to 32767 bytes.
  auto texto = [&](lxw_row_t r, lxw_col_t c, const std::string& s, lxw_format* f = nullptr) {
    std::string t = TextoSeguro(s);
    if (t.size() > 32767) t.resize(32767);
    worksheet_write_string(ws, r, c, t.c_str(), f);
  };
  auto colunas = ColunasDe(d.tipo);
  texto(0, 0, Titulo(d.tipo), titulo);
  texto(1, 0, d.empresa + " - CNPJ " + FormatarCnpjCpf(d.cnpj), negrito);
  texto(2, 0, d.pedido);
  const lxw_row_t cab = 4;
  lxw_col_t c = 0, colValor = 0, colSituacao = 0;
  for (const auto& col : colunas) {
    texto(cab, c, col.titulo, cabecalho);
    // The key gets a width of 48; the others get their relative width / 5.5, so "Emitente" at 165
    // gets 30.
    double largura = col.tipo == Tipo::Chave ? 48 : col.largura / 5.5;
    worksheet_set_column(ws, c, c, largura, nullptr);
    // The SUMIF ranges below need these columns: in both tables the value is at index 9 ("J"), and
    // the situation at 6 ("G") or 7 ("H").
    if (col.tipo == Tipo::Valor) colValor = c;
    if (std::string(col.campo) == "NFSITUACAO") colSituacao = c;
    ++c;
  }
  lxw_row_t r = cab + 1;
  for (const auto& l : d.linhas) {
    c = 0;
    for (const auto& col : colunas) {
      const std::string v = ValorDaLinha(col, l);
      double num = 0;
      lxw_datetime dt{};
      // A value of a number or date type that cannot be read falls through to formatted text.
      if (v.empty()) {
        // leaves the cell blank
      } else if ((col.tipo == Tipo::Valor || col.tipo == Tipo::Numero) && LerDecimal(v, num)) {
        worksheet_write_number(ws, r, c, num, col.tipo == Tipo::Valor ? moeda : nullptr);
      } else if ((col.tipo == Tipo::Data || col.tipo == Tipo::DataHora) && LerData(v, dt)) {
        // Date-only columns drop the time, so the cell holds midnight.
        if (col.tipo == Tipo::Data) dt.hour = dt.min = 0, dt.sec = 0;
        worksheet_write_datetime(ws, r, c, &dt, col.tipo == Tipo::Data ? data : dataHora);
      } else {
        texto(r, c, Celula(col, v));
      }
      ++c;
    }
    ++r;
  }
  // Totals: the number of notes and the sum of the values of the valid
  // ones, the cancelled on a line of their own (formulas over the
  // situation column, with their values cached so that readers without a
  // calculator see them too).
  const Soma validas = Total(d, false), canceladas = Total(d, true);
  // Leaves one blank row between the notes and the totals.
  lxw_row_t total = r + 1;
  texto(total, 0, "Total de notas: " + std::to_string(d.linhas.size()), negrito);
  // The totals are written only when the value column is not the first, since each label goes in
  // the column to its left.
  if (colValor > 0) {
    // A1 rows count from 1 while these rows count from 0: with three notes the data fills rows 5
    // to 7, r ends at 8, and the range reads "J6:J8".
    const std::string valores = Coluna(colValor) + std::to_string(cab + 2) + ":" + Coluna(colValor) + std::to_string(r);
    const std::string situacoes =
        Coluna(colSituacao) + std::to_string(cab + 2) + ":" + Coluna(colSituacao) + std::to_string(r);
    const auto soma = [&](const char* criterio) {
      // With no rows the range would run backwards, so the formula is "=0".
      return d.linhas.empty() ? std::string("=0")
                              : "=SUMIF(" + situacoes + ",\"" + criterio + "\"," + valores + ")";
    };
    texto(total, colValor - 1, canceladas.notas ? "Valor total das notas válidas" : "Valor total", negrito);
    // "<>Cancelada" sums every row whose situation cell is not exactly "Cancelada", the text
    // ValorDaLinha puts in an empty situation of a cancelled note; the cached value is Total's
    // sum.
    worksheet_write_formula_num(ws, total, colValor, soma("<>Cancelada").c_str(), moedaTotal, validas.valor);
    if (canceladas.notas) {
      texto(total + 1, 0, "Notas canceladas (fora do total): " + std::to_string(canceladas.notas));
      texto(total + 1, colValor - 1, "Valor das canceladas");
      worksheet_write_formula_num(ws, total + 1, colValor, soma(kCancelada).c_str(), moeda, canceladas.valor);
    }
  }
  // Freezes every row down to the header, so the header stays in view when scrolling.
  worksheet_freeze_panes(ws, cab + 1, 0);
  // The filter spans the header and every data row.
  if (!d.linhas.empty()) worksheet_autofilter(ws, cab, 0, r - 1, static_cast<lxw_col_t>(colunas.n - 1));
  // Reports a failed write; the destructor then does not close the workbook again.
  book.Close(arquivo);
}

}  // namespace central::report
