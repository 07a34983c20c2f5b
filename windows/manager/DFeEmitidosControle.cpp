/*
 * Builds and runs the SQL searches of the NF-e and CT-e the active company issued, loads their
 * results into the two lists, and writes the ticked notes' XML and DANFE requests. Worker-side
 * functions build SQL from a TFiltroEmitidos, reset a destination table's fields and read into it
 * through Le. TDFeEmitidosControle then takes those tables on the UI thread with
 * AplicaNFe/AplicaCTe and serves selection, ordering, filtering and export from tableNFe. The
 * company of the previous opening is process-wide state under mutexEmpresa, so ChamaForm clears
 * the lists only when the company changes.
 */
#include "windows/manager/DFeEmitidosControle.h"

#include <array>
#include <fstream>
#include <mutex>
#include <random>

#include "platform/MemTableTransfer.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "windows/manager/DocumentosGerenciar.h"
#include "server/RestConexaoTrelvano.h"
#include "server/RestEntityTrelvano.h"
#include "server/ServerSettings.h"

namespace manager {

using platform::TFieldType;
using platform::QuotedStr;
using platform::TMemTable;

namespace {

// The company of the previous opening, for the whole program run.
std::mutex mutexEmpresa;
// Shared by every TDFeEmitidosControle and read or written only while mutexEmpresa is held.
std::string UltimaEmpresaAtiva;

// Quoted start of the day, so that BETWEEN Inicio(De) AND Fim(Ate) covers both end days whole,
// from 00:00:00 of De to 23:59:59 of Ate.
std::string Inicio(platform::TDateTime dia) {
  return QuotedStr(platform::FormatDateTime("dd.mm.yyyy", dia) + " 00:00:00");
}

std::string Fim(platform::TDateTime dia) { return QuotedStr(platform::FormatDateTime("dd.mm.yyyy", dia) + " 23:59:59"); }

// At most 9 digits keeps the number within the range of an int (999999999 < 2^31).
bool EhNumeroDeNota(const std::string& texto) { return TCNUtils::isNumeric(texto) && texto.size() <= 9; }

void ConfereEmpresa(const TFiltroEmitidos& f) {
  // The id is spliced unquoted into the WHERE clause, so anything that is not numeric is refused
  // before any SQL is built.
  if (!TCNUtils::isNumeric(f.EmpresaID)) throw EPesquisaRecusada("Ative uma empresa antes de continuar!");
}

// The condition of the search text on a list's three columns.
std::string CondicaoTexto(const TFiltroEmitidos& f, const char* numero, const char* chave, const char* nome) {
  // Blank or whitespace-only text adds no condition, which lists every row of the period.
  const std::string texto = platform::Trim(f.Texto);
  if (texto.empty()) return {};
  if (f.Campo == "Número") {
    // The number goes into the SQL unquoted, so only text that passes EhNumeroDeNota reaches it.
    if (!EhNumeroDeNota(texto)) throw EPesquisaRecusada(kNumeroSoDigitos);
    return std::string(" AND ") + numero + " =  " + texto;
  }
  // Key and name searches match anywhere in the column; QuotedStr makes the typed text a single
  // literal.
  const std::string padrao = QuotedStr("%" + texto + "%");
  if (f.Campo == "Chave") return std::string(" AND ") + chave + " LIKE " + padrao;
  if (f.Campo == "Emitente") return std::string(" AND ") + nome + " LIKE " + padrao;
  // A Campo outside kCamposPesquisa adds no condition.
  return {};
}

// " ORDER BY " + the column of the chosen entry of kOrdens (the issue date
// for an unknown entry).
std::string OrdenadoPor(const TFiltroEmitidos& f, const std::array<const char*, 4>& colunas, const char* sentido) {
  // The loop stops at the last column even without a match. For example, Ordem "Chave" stops at
  // i=1, while an unknown Ordem ends at i=3, the issue-date column.
  std::size_t i = 0;
  while (i + 1 < colunas.size() && f.Ordem != kOrdens[i]) ++i;
  return std::string(" ORDER BY ") + colunas[i] + sentido;
}

// The read runs on the caller's thread. When RespostaDeFalha judges the reply a failure, the reply
// text itself becomes Erro.
TLeitura Le(const std::string& sql, TMemTable& destino, const platform::TAoProgredirLeitura& progresso) {
  TRestEntityTrelvano rest("", "", false);
  const std::string resposta = rest.getLista(destino, TCNUtils::adjustParameter(sql), progresso);
  TLeitura r;
  r.Ok = !RespostaDeFalha(resposta);
  if (!r.Ok) r.Erro = resposta;
  return r;
}

// Returns 0 for a closed or empty table, a missing field or a first cell that will not convert, so
// TemNFe and TemCTe read each of these as "no rows".
int PrimeiroID(const TMemTable& t, const char* campo) {
  if (!t.Active() || t.IsEmpty()) return 0;
  const platform::TField* f = t.FindField(campo);
  if (!f) return 0;
  try {
    return static_cast<int>(platform::ValueAsInt64(t.Cell(0, static_cast<std::size_t>(f->Index()))));
  } catch (const std::exception&) {
    return 0;
  }
}

// The generator is static and shared by every caller, so the mutex serialises its use. The result
// lies in 0 to limite-1.
int NumeroAleatorio(int limite) {
  static std::mutex m;
  static std::mt19937 gerador{std::random_device{}()};
  std::lock_guard<std::mutex> l(m);
  return std::uniform_int_distribution<int>(0, limite - 1)(gerador);
}

}  // namespace

std::string SqlNFeSaida(const TFiltroEmitidos& f) {
  // The company check comes first, so an unset company raises EPesquisaRecusada before any other
  // part of the filter is read.
  ConfereEmpresa(f);
  // The constant seleciona column gives every row an unticked box for the grid.
  std::string sql = "SELECT SD.*, " + QuotedStr("0") + " AS seleciona " + "FROM dbo.NF_SAIDA SD " +
                    "WHERE SD.NFSAIDA_FK_EMPRESA = " + f.EmpresaID;
  sql += " AND NFSAIDA_DATA_EMISSAO BETWEEN " + Inicio(f.De) + " AND " + Fim(f.Ate);
  sql += CondicaoTexto(f, "NFSAIDA_NUMERO", "NFSAIDA_CHAVE", "NFSAIDA_RAZAO_DEST");
  // "Todas", or any other value, adds no situation condition.
  if (f.Situacao == "Autorizado")
    sql += " AND NFSAIDA_SITUACAO = " + QuotedStr("1");
  else if (f.Situacao == "Cancelado")
    sql += " AND NFSAIDA_SITUACAO = " + QuotedStr("2");
  else if (f.Situacao == "Denegado")
    sql += " AND NFSAIDA_SITUACAO = " + QuotedStr("3");
  return sql + OrdenadoPor(f, {"NFSAIDA_NUMERO", "NFSAIDA_CHAVE", "NFSAIDA_RAZAO_DEST", "NFSAIDA_DATA_EMISSAO"},
                           " ASC");
}

std::string SqlCTeSaida(const TFiltroEmitidos& f) {
  ConfereEmpresa(f);
  // Unlike the NF-e search, this one takes no situation condition and sorts with no explicit
  // direction.
  std::string sql = "SELECT C.* FROM dbo.CT_SAIDA C WHERE C.CTESAIDA_FK_EMPRESA = " + f.EmpresaID;
  sql += " AND CTESAIDA_DATA_HORA_EMISSAO BETWEEN " + Inicio(f.De) + " AND " + Fim(f.Ate);
  sql += CondicaoTexto(f, "CTESAIDA_NUMERO", "CTESAIDA_CHAVE", "CTESAIDA_RAZAO_REMETENTE");
  return sql + OrdenadoPor(f,
                           {"CTESAIDA_NUMERO", "CTESAIDA_CHAVE", "CTESAIDA_RAZAO_REMETENTE", "CTESAIDA_DATA_HORA_EMISSAO"},
                           "");
}

// Clears and re-adds the fields, so a table reused for a new read gets exactly this layout in the
// grid's order.
void DefineCamposNFeSaida(TMemTable& t) {
  auto& d = t.FieldDefs();
  d.Clear();
  d.Add("seleciona", TFieldType::ftBoolean);
  d.Add("NFSAIDA_ID", TFieldType::ftInteger);
  d.Add("NFSAIDA_FK_EMPRESA", TFieldType::ftInteger);
  d.Add("NFSAIDA_SITUACAO", TFieldType::ftWideString, 2);
  d.Add("NFSAIDA_NUMERO", TFieldType::ftInteger);
  d.Add("NFSAIDA_SERIE", TFieldType::ftWideString, 3);
  d.Add("NFSAIDA_VALOR", TFieldType::ftFloat);
  d.Add("NFSAIDA_CHAVE", TFieldType::ftWideString, 44);
  d.Add("NFSAIDA_CNPJ_DEST", TFieldType::ftWideString, 20);
  d.Add("NFSAIDA_RAZAO_DEST", TFieldType::ftWideString, 60);
  d.Add("NFSAIDA_DATA_EMISSAO", TFieldType::ftDateTime);
  d.Add("NFSAIDA_INTEGRADO", TFieldType::ftWideString, 2);
  d.Add("NFSAIDA_XML_AUTORIZADO", TFieldType::ftBlob);
  d.Add("NFSAIDA_DATA_HORA", TFieldType::ftDateTime);
  d.Add("NFSAIDA_SIT_NF_PELM", TFieldType::ftWideString, 1);
}

void DefineCamposCTeSaida(TMemTable& t) {
  auto& d = t.FieldDefs();
  d.Clear();
  d.Add("CTESAIDA_ID", TFieldType::ftInteger);
  d.Add("CTESAIDA_FK_EMPRESA", TFieldType::ftInteger);
  d.Add("CTESAIDA_SITUACAO", TFieldType::ftWideString, 2);
  d.Add("CTESAIDA_NUMERO", TFieldType::ftInteger);
  d.Add("CTESAIDA_SERIE", TFieldType::ftWideString, 3);
  d.Add("CTESAIDA_CHAVE", TFieldType::ftWideString, 44);
  d.Add("CTESAIDA_CNPJ_REMTENTE", TFieldType::ftWideString, 20);
  d.Add("CTESAIDA_RAZAO_REMETENTE", TFieldType::ftWideString, 60);
  d.Add("CTESAIDA_CNPJ_DESTINATARIO", TFieldType::ftWideString, 20);
  d.Add("CTESAIDA_RAZAO_DESTINATARIO", TFieldType::ftWideString, 60);
  d.Add("CTESAIDA_DATA_HORA_EMISSAO", TFieldType::ftDateTime);
  d.Add("CTESAIDA_DATA_HORA", TFieldType::ftDateTime);
  d.Add("CTESAIDA_VALOR_TOTAL", TFieldType::ftFloat);
  d.Add("CTESAIDA_XML", TFieldType::ftBlob);
}

// Same as the three-argument form with no progress callback.
TLeitura PesquisaNFeSaida(const TFiltroEmitidos& filtro, TMemTable& destino) {
  return PesquisaNFeSaida(filtro, destino, {});
}

TLeitura PesquisaNFeSaida(const TFiltroEmitidos& filtro, TMemTable& destino,
                          const platform::TAoProgredirLeitura& progresso) {
  const std::string sql = SqlNFeSaida(filtro);
  // The SQL is built before the fields are reset, so a refused filter throws and leaves destino
  // untouched.
  DefineCamposNFeSaida(destino);
  return Le(sql, destino, progresso);
}

TLeitura PesquisaCTeSaida(const TFiltroEmitidos& filtro, TMemTable& destino) {
  return PesquisaCTeSaida(filtro, destino, {});
}

TLeitura PesquisaCTeSaida(const TFiltroEmitidos& filtro, TMemTable& destino,
                          const platform::TAoProgredirLeitura& progresso) {
  const std::string sql = SqlCTeSaida(filtro);
  DefineCamposCTeSaida(destino);
  return Le(sql, destino, progresso);
}

TResultadoXml GravaXMLSelecionados(const std::filesystem::path& pasta, const std::vector<TXmlEmitido>& notas) {
  TResultadoXml r;
  for (const auto& n : notas) {
    // Notes without XML are counted and skipped, not reported as failures.
    if (!n.TemXml) {
      ++r.SemXml;
      continue;
    }
    // The key is checked before it names a file, so no path is built from an unchecked key.
    if (!platform::ChaveDeAcessoNoCaminho(n.Chave, platform::kDigitosChaveDFe)) {
      r.Falhas.push_back("Chave inválida para nome de arquivo: \"" + n.Chave + "\"");
      continue;
    }
    // NomeXmlExportado picks the "-CTe.xml" or "-NFe.xml" suffix from the key.
    const std::filesystem::path arquivo = pasta / gerenciar::NomeXmlExportado(n.Chave);
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida.write(n.Xml.data(), static_cast<std::streamsize>(n.Xml.size()));
    saida.close();
    // The stream state is checked after close, so a failure of the final flush also counts as a
    // failure.
    if (!saida) {
      r.Falhas.push_back("Não foi possível gravar " + arquivo.string());
      continue;
    }
    ++r.Gravados;
  }
  return r;
}

std::string EnderecoDanfe(const std::string& empresaID, const std::string& nomeArquivo) {
  // The server settings are loaded again on each call. The connection flag passed to DocumentsRoot
  // decides the form of the base address.
  const TServerSettings servidor = TServerSettings::Load();
  return servidor.DocumentsRoot(TRestConexaoTrelvano::getIniConexao()) + TCNUtils::geraMD5(empresaID) + "/" +
         nomeArquivo + "-nfe.pdf";
}

bool SolicitaDanfeSaida(const std::string& nfsaidaID, const std::string& nomeArquivo) {
  TRestEntityTrelvano rest("TdmReport/getDanfeSaida", false);
  // Success is only the substring "Sucess:" anywhere in the reply; any other reply counts as a
  // refusal.
  return rest.getDanfe(nfsaidaID, nomeArquivo).find("Sucess:") != std::string::npos;
}

std::string RecusaDFeEmitidos(const admin::TDadosBasico* dados, const admin::TPerfilUsuario* perfil) {
  // Checks run in this order, so a missing context is reported before profile or company problems.
  if (!dados) return "Erro.";
  // Only a user whose UsuarioFuncionarioPelm is "S" may go without a profile.
  if (dados->UsuarioFuncionarioPelm != "S" && !perfil) return "Usuario ativo não tem perfil definido.";
  if (dados->EmpresaAtivaID.empty()) return "Ative uma empresa antes de continuar!";
  return {};
}

// Both tables get their fields at construction, so the grids have columns before any search runs.
TDFeEmitidosControle::TDFeEmitidosControle() {
  DefineCamposNFeSaida(tableNFe);
  DefineCamposCTeSaida(tableCTe);
}

bool TDFeEmitidosControle::ChamaForm(const admin::TDadosBasico& pDadosBasicos) {
  // The context is copied even when the company is unchanged, so the header and filters always
  // follow the latest opening.
  dados_ = pDadosBasicos;
  std::lock_guard<std::mutex> l(mutexEmpresa);
  // Same company: the lists, their filter and order stay as the user left them, and false is
  // returned.
  if (dados_.EmpresaAtivaID == UltimaEmpresaAtiva) return false;
  UltimaEmpresaAtiva = dados_.EmpresaAtivaID;
  // The filter is dropped before closing, so the next results appear unfiltered.
  RemoveFiltroNFe();
  tableNFe.Close();
  tableCTe.Close();
  return true;
}

void TDFeEmitidosControle::EsqueceUltimaEmpresa() {
  std::lock_guard<std::mutex> l(mutexEmpresa);
  UltimaEmpresaAtiva.clear();
}

std::string TDFeEmitidosControle::Cabecalho() const {
  return dados_.EmpresaAtivaRazao + "\n" + dados_.EmpresaAtivaCNPJ + " - " + dados_.EmpresaAtivaMunicipio + " - " +
         dados_.EmpresaAtivaUF;
}

TFiltroEmitidos TDFeEmitidosControle::Filtro() const {
  TFiltroEmitidos f;
  f.EmpresaID = dados_.EmpresaAtivaID;
  f.Ate = platform::Date();
  // 720 hours before today is 30 days back, so the default period is the last 30 days.
  f.De = platform::IncHour(f.Ate, -720);
  return f;
}

bool TDFeEmitidosControle::AplicaNFe(TMemTable& lida) {
  // TransfereTabela moves the worker's rows into the list that the grid shows.
  platform::TransfereTabela(lida, tableNFe);
  return TemNFe();
}

bool TDFeEmitidosControle::AplicaCTe(TMemTable& lida) {
  platform::TransfereTabela(lida, tableCTe);
  if (TemCTe()) return true;
  // Unlike AplicaNFe, an empty CT-e result closes its table.
  tableCTe.Close();
  return false;
}

bool TDFeEmitidosControle::TemNFe() const { return PrimeiroID(tableNFe, "NFSAIDA_ID") > 0; }

bool TDFeEmitidosControle::TemCTe() const { return PrimeiroID(tableCTe, "CTESAIDA_ID") > 0; }

void TDFeEmitidosControle::SelecionaTodos(bool marcado) {
  if (!tableNFe.Active() || tableNFe.IsEmpty()) return;
  // Controls are disabled so the grid refreshes once instead of once per row.
  tableNFe.DisableControls();
  try {
    tableNFe.SetFieldOfVisibleRows("seleciona", marcado);
    tableNFe.First();
  } catch (...) {
    // On a failure, an edit in progress is cancelled and the grid re-enabled before rethrowing, so
    // it is not left frozen.
    if (tableNFe.State() != platform::TDataSetState::dsBrowse) tableNFe.Cancel();
    tableNFe.EnableControls();
    throw;
  }
  tableNFe.EnableControls();
}

void TDFeEmitidosControle::OrdenaNFe(const std::string& campo) {
  if (!tableNFe.Active() || !tableNFe.FindField(campo)) return;
  tableNFe.DisableControls();
  // Ordering is done by the table's index; a field the table lacks was already ignored above.
  tableNFe.SetIndexFieldNames(campo);
  tableNFe.EnableControls();
}

bool TDFeEmitidosControle::FiltraSelecionados() {
  try {
    if (!tableNFe.Active()) return false;
    // The record handler is cleared so only the expression below decides which rows stay visible.
    tableNFe.SetOnFilterRecord({});
    tableNFe.SetFilter("seleciona = True");
    tableNFe.SetFiltered(true);
    // Zero ticked rows, like an exception, falls through to removing the filter.
    if (tableNFe.RecordCount() > 0) return true;
  } catch (const std::exception&) {
  }
  RemoveFiltroNFe();
  return false;
}

void TDFeEmitidosControle::RemoveFiltroNFe() {
  tableNFe.SetFiltered(false);
  if (tableNFe.Active()) tableNFe.First();
}

std::vector<TXmlEmitido> TDFeEmitidosControle::XmlsVisiveis() const {
  std::vector<TXmlEmitido> out;
  if (!tableNFe.Active()) return out;
  const auto chave = static_cast<std::size_t>(tableNFe.FieldByName("NFSAIDA_CHAVE").Index());
  const auto xml = static_cast<std::size_t>(tableNFe.FieldByName("NFSAIDA_XML_AUTORIZADO").Index());
  // Walks RecordCount rows by index, which gives only the ticked notes while FiltraSelecionados is
  // in effect.
  for (int r = 0; r < tableNFe.RecordCount(); ++r) {
    TXmlEmitido n;
    n.Chave = tableNFe.CellText(r, chave);
    // A cell that does not hold bytes leaves Xml empty, so TemXml is false for it.
    if (const auto* bytes = std::get_if<std::string>(&tableNFe.Cell(r, xml))) n.Xml = *bytes;
    n.TemXml = !n.Xml.empty();
    out.push_back(std::move(n));
  }
  return out;
}

int TDFeEmitidosControle::NFSaidaIDAtual() const {
  // RecNo below 1 means no current row.
  if (!tableNFe.Active() || tableNFe.IsEmpty() || tableNFe.RecNo() < 1) return 0;
  return tableNFe.FieldByName("NFSAIDA_ID").AsInteger();
}

bool TDFeEmitidosControle::PossuiXMLAutorizado() const {
  if (!tableNFe.Active() || tableNFe.IsEmpty()) return false;
  return !tableNFe.FieldByName("NFSAIDA_XML_AUTORIZADO").AsBytes().empty();
}

TPedidoDanfe TDFeEmitidosControle::PreparaDanfe() const {
  TPedidoDanfe p;
  p.NFSaidaID = std::to_string(NFSaidaIDAtual());
  // Random number followed by the id: a draw of 123 for id 45 gives "12345".
  p.NomeArquivo = std::to_string(NumeroAleatorio(55786581)) + p.NFSaidaID;
  p.Endereco = EnderecoDanfe(dados_.EmpresaAtivaID, p.NomeArquivo);
  return p;
}

}  // namespace manager
