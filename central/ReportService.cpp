/*
 * Answers GET requests under "TdmReport/": Handle splits the path into a route and the rest, then
 * hands off to Document for a DANFE or DACTE by id, to ServiceNote for a DANFSE, or to Report for
 * a listing built from a select the client sends. Each path checks ids and the file name, reads
 * rows through db_, and checks that the stored document or rows belong to the company named. It
 * then renders into that company's folder under dataDir_ by way of WriteAtomically and replies
 * with the file's relative path. An Excel report is the exception: it is read back and returned as
 * Base64. Every refusal is thrown by Refuse as a CentralError that carries a status.
 */
#include "central/ReportService.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "central/JsonValues.h"
#include "central/SqlTranslator.h"
#include "central/TempDocuments.h"
#include "central/report/Dacte.h"
#include "central/report/Danfe.h"
#include "central/report/Danfse.h"
#include "central/report/DocumentoFiscal.h"
#include "central/report/RelatorioNotas.h"
#include "central/report/RenderError.h"
#include "platform/Base64.h"
#include "server/CNUtils.h"

namespace central {

namespace rep = central::report;

// Kind's order must match the infos table in Document, which is indexed by static_cast<int>(kind).
enum class ReportService::Kind { Danfe, DanfeSaida, Dacte, Danfse };

namespace {

// Being [[noreturn]] lets a caller end on a refusal with no return after it, as Handle does on its
// last line.
[[noreturn]] void Refuse(int status, const std::string& msg) { throw CentralError(status, "ERRO: " + msg); }

// The program chooses the file name; it becomes part of a path on disk, so
// only letters, digits, "-" and "_" are accepted.
void CheckFileName(const std::string& name) {
  // For example "nota_01" passes, while "../x" fails at its first '.', so no name can leave the
  // company folder.
  bool ok = !name.empty() && name.size() <= 128 &&
            std::all_of(name.begin(), name.end(),
                        [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
  if (!ok) Refuse(400, "nome de arquivo inválido: " + name);
}

// "dd.mm.yyyy" with a real date.
bool IsDate(const std::string& d) {
  // Example: "29.02.2023" has the right shape and days[1] is 29, but 2023 is not a leap year, so
  // it fails below; "31.04.2024" fails against days[3] = 30. Checking the digits first keeps the
  // stoi calls from throwing.
  if (d.size() != 10 || d[2] != '.' || d[5] != '.') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(d[i]))) return false;
  int day = std::stoi(d.substr(0, 2)), month = std::stoi(d.substr(3, 2)), year = std::stoi(d.substr(6));
  // February is allowed 29 here, and the leap-year rule is applied separately on the last line.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > days[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// The stored bytes of an XML column: the reply carries a blob as Base64 and
// a text column as it is; either way the XML comes back.
std::string XmlBytes(const nlohmann::ordered_json& v) {
  std::string s = AsText(v);
  // Up to two rounds of Base64 decoding, so Base64 of Base64 still yields XML. Whitespace and any
  // of the BOM's bytes are skipped before looking for '<'. Text that never starts with '<' gives
  // an empty string, which Document treats as no stored XML.
  for (int round = 0; round < 2; ++round) {
    auto first = s.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && s[first] == '<') return s;
    std::string decoded;
    if (!platform::TryDecodeBase64(s, decoded)) break;
    s = std::move(decoded);
  }
  auto first = s.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return first != std::string::npos && s[first] == '<' ? s : std::string();
}

// The stored bytes of a service note's file: XML as the other documents,
// or the JSON some providers answer in; any other text as it is.
std::string NoteFileBytes(const nlohmann::ordered_json& v) {
  std::string s = AsText(v);
  auto isDocument = [](const std::string& t) {
    auto first = t.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return first != std::string::npos && (t[first] == '<' || t[first] == '{' || t[first] == '[');
  };
  // Unlike XmlBytes, the last decoded text is returned even when it is not XML or JSON;
  // TipoDoArquivo decides afterwards what it is.
  for (int round = 0; round < 2 && !isDocument(s); ++round) {
    std::string decoded;
    if (!platform::TryDecodeBase64(s, decoded)) break;
    s = std::move(decoded);
  }
  return s;
}

CentralReply JsonReply(const nlohmann::ordered_json& j) {
  CentralReply r;
  // The replace handler swaps invalid UTF-8 in stored text instead of letting dump throw.
  r.body = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return r;
}

std::string ReadFile(const std::filesystem::path& f) {
  // A file that cannot be opened yields an empty string, which Report refuses as an empty
  // workbook.
  std::ifstream in(f, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

template <typename Render>
void WriteAtomically(const std::filesystem::path& final, Render render) {
  // The document is rendered under a writing name and renamed only once it is complete, so the
  // final name never holds a partial file. On any exception the partial file is removed and the
  // error rethrown.
  auto tmp = WritingName(final);
  try {
    render(tmp);
    MakePrivate(tmp);
    std::filesystem::rename(tmp, final);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    throw;
  }
}

struct KindInfo {
  const char* route;
  const char* suffix;
  // Each KindInfo pairs a route with the suffix added to the client's file name.
  const char* what;  // in the refusal texts
};

}  // namespace

ReportService::ReportService(CentralDatabase& db, std::filesystem::path dataDir)
    : db_(db), dataDir_(std::move(dataDir)) {}

std::filesystem::path ReportService::CompanyFolder(const std::string& companyId) {
  // Every file of a company goes under Documents/Temp/<MD5 of its id>, so repeated requests for
  // the same id reuse one folder.
  return std::filesystem::path("Documents") / "Temp" / TCNUtils::geraMD5(companyId);
}

CentralReply ReportService::Handle(const std::string& method, const std::string& path) {
  if (method != "GET") Refuse(405, "método " + method + " não aceito em TdmReport/" + path);
  // Example: "getDanfe/12/nota" gives route "getDanfe" and rest "12/nota". A path with no slash
  // gives an empty rest.
  auto slash = path.find('/');
  std::string route = path.substr(0, slash);
  std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  const std::pair<const char*, Kind> documents[] = {{"getDanfe", Kind::Danfe},
                                                    {"getDanfeSaida", Kind::DanfeSaida},
                                                    {"getDacte", Kind::Dacte},
                                                    {"getDanfse", Kind::Danfse}};
  for (const auto& [name, kind] : documents) {
    if (route != name) continue;
    auto parts = SplitPath(rest);
    // Document routes take exactly an id and a file name.
    if (parts.size() != 2) Refuse(400, "TdmReport/" + route + " espera /ID/ARQUIVO");
    if (!IsId(parts[0])) Refuse(400, "id de documento inválido: " + parts[0]);
    CheckFileName(parts[1]);
    return Document(kind, parts[0], parts[1]);
  }
  // The report routes pass rest on unchecked; Report splits and validates it.
  if (route == "GetRelatorioSimples") return Report(false, false, rest);
  if (route == "GetRelatorioSimplesExcel") return Report(false, true, rest);
  if (route == "GetRelatorioConfirmadas") return Report(true, false, rest);
  if (route == "GetRelatorioConfirmadasExcel") return Report(true, true, rest);
  Refuse(404, "caminho desconhecido: TdmReport/" + path);
}

CentralReply ReportService::Document(Kind kind, const std::string& id, const std::string& file) {
  static const KindInfo infos[] = {{"getDanfe", "-nfe.pdf", "NF-e"},
                                   {"getDanfeSaida", "-nfe.pdf", "NF-e emitida"},
                                   {"getDacte", "-cte.pdf", "CT-e"},
                                   {"getDanfse", "-nfse.pdf", "NFS-e"}};
  const auto& info = infos[static_cast<int>(kind)];

  // The document's own row names its company and key.
  nlohmann::ordered_json row;
  // Each query aliases its columns to EMPRESA and CHAVE, so the code below reads every kind the
  // same way; the NF-e query also covers CT-e rows.
  switch (kind) {
    case Kind::Danfe:
    case Kind::Dacte:
      // Cancelled: the row says so, or a cancellation event of the note is
      // stored and its row not brought up to date yet.
      row = db_.Query("SELECT NFE_FK_EMPRESA AS EMPRESA, NFE_CHAVE AS CHAVE, CASE WHEN NFE_SITUACAO = 'C' OR EXISTS "
                      "(SELECT 1 FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = NFE_ID AND NFE_EVENTOS_FK_TP_EVENTO = 181) "
                      "THEN 'C' ELSE '' END AS CANCELADA FROM NFE WHERE NFE_ID = ?1",
                      {id});
      break;
    case Kind::DanfeSaida:
      row = db_.Query("SELECT NFSAIDA_FK_EMPRESA AS EMPRESA, NFSAIDA_CHAVE AS CHAVE, NFSAIDA_XML_AUTORIZADO AS XML, "
                      "CASE WHEN NFSAIDA_SITUACAO = '2' THEN 'C' ELSE '' END AS CANCELADA "
                      "FROM NF_SAIDA WHERE NFSAIDA_ID = ?1",
                      {id});
      break;
    case Kind::Danfse:
      row = db_.Query("SELECT NFSTM_FK_EMPRESA AS EMPRESA, '' AS CHAVE, NFSTM_NUMERO, NFSTM_COD_VERIFICACAO, "
                      "NFSTM_DATA_EMISSAO, NFSTM_VALOR, NFSTM_SITUACAO, NFSTM_CNPJ_EMIT, NFSTM_RAZAO_EMIT, "
                      "NFSTM_COD_UF, NFSTM_COD_MUNICIPIO, NFSTM__MUNICIPIO, NFSTM_OUTRAS_INFO, NFSTM__INFO_COMPL "
                      "FROM NFS_TOMADOS WHERE NFSTM_ID = ?1",
                      {id});
      break;
  }
  if (row.empty()) Refuse(404, std::string(info.what) + " de id " + id + " não encontrada no servidor");
  std::string company = AsText(row[0]["EMPRESA"]);
  std::string rowKey = AsText(row[0]["CHAVE"]);
  // The company is looked up even when EMPRESA is empty; the combined check below refuses both
  // cases with one message.
  auto emp = db_.Query("SELECT EMP_CNPJ, EMP_RAZAO FROM EMPRESA WHERE EMP_ID = ?1", {company});
  if (company.empty() || emp.empty())
    Refuse(404, "a empresa da " + std::string(info.what) + " de id " + id + " não está cadastrada");
  std::string companyDoc = rep::NormalizarDocumento(AsText(emp[0]["EMP_CNPJ"]));
  // A DANFSE leaves here with its row and company. The XML search below applies only to the other
  // kinds.
  if (kind == Kind::Danfse) return ServiceNote(row[0], emp[0], id, file);

  // The stored XML: the note's file rows (full XML first, then the summary),
  // then the processing queue's copy.
  std::string xml;
  if (kind == Kind::DanfeSaida) {
    xml = XmlBytes(row[0]["XML"]);
  } else {
    // The full XML (type '1') comes first, then the summary ('2'), then any other type, newest
    // first within each. Only the first row that yields XML is kept.
    auto x = db_.Query("SELECT NFEXML_ARQUIVO AS XML FROM NFE_XML WHERE NFEXML_FK_NFE = ?1 "
                       "AND NFEXML_ARQUIVO IS NOT NULL ORDER BY CASE NFEXML_TP_ARQUIVO WHEN '1' THEN 0 "
                       "WHEN '2' THEN 1 ELSE 2 END, NFEXML_ID DESC",
                       {id});
    for (const auto& r : x)
      if (xml.empty()) xml = XmlBytes(r["XML"]);
    if (xml.empty() && !rowKey.empty()) {
      // The processing queue is searched by key and company only when no file row gave XML: type
      // "C" for a CT-e, "N" otherwise.
      auto p = db_.Query("SELECT NFPROC_XML AS XML FROM NFE_PROCESSAMENTO WHERE NFPROC_CHAVE = ?1 "
                         "AND NFPROC_FK_EMPRESA = ?2 AND NFPROC_TIPO = ?3 AND NFPROC_XML IS NOT NULL "
                         "ORDER BY NFPROC_ID DESC",
                         {rowKey, company, kind == Kind::Dacte ? "C" : "N"});
      for (const auto& r : p)
        if (xml.empty()) xml = XmlBytes(r["XML"]);
    }
  }
  if (xml.empty()) Refuse(404, "o XML da " + std::string(info.what) + " de id " + id + " não está armazenado no servidor");

  try {
    rep::XmlTree tree(xml);
    auto ident = rep::Identificar(tree.Root());
    // A received NF-e also accepts a summary; an issued NF-e needs the full NF-e; a CT-e route
    // needs a CT-e.
    bool rightKind = kind == Kind::Dacte ? ident.tipo == rep::TipoDocumento::CTe
                     : kind == Kind::DanfeSaida
                         ? ident.tipo == rep::TipoDocumento::NFe
                         : ident.tipo == rep::TipoDocumento::NFe || ident.tipo == rep::TipoDocumento::ResumoNFe;
    if (!rightKind) Refuse(422, "o XML armazenado para a " + std::string(info.what) + " de id " + id + " é de outro tipo de documento");
    // The key is compared only when both the row and the XML carry one.
    if (!rowKey.empty() && !ident.chave.empty() && rep::NormalizarDocumento(rowKey) != ident.chave)
      Refuse(409, "o XML armazenado não é o da " + std::string(info.what) + " de chave " + rowKey);
    // A document is rendered only into the folder of a company that takes
    // part in it: the issuer for an issued note, any named party otherwise
    // (a summary names only its issuer and is tied to the row by its key).
    bool belongs = kind == Kind::DanfeSaida ? ident.emitente == companyDoc
                   : ident.tipo == rep::TipoDocumento::ResumoNFe
                       ? !rowKey.empty()
                       : std::find(ident.participantes.begin(), ident.participantes.end(), companyDoc) !=
                             ident.participantes.end();
    if (companyDoc.empty() || !belongs)
      Refuse(403, "a " + std::string(info.what) + " de id " + id + " não pertence à empresa " + company);

    auto folder = CompanyFolder(company);
    PrivateFolder(dataDir_, folder);
    auto relative = folder / (file + info.suffix);
    // CANCELADA is "C" only as the queries derive it above; an issued note is cancelled when its
    // situation is '2'.
    const bool cancelled = AsText(row[0]["CANCELADA"]) == "C";
    WriteAtomically(dataDir_ / relative, [&](const std::filesystem::path& out) {
      switch (kind) {
        case Kind::Danfe:
        case Kind::DanfeSaida: rep::GerarDanfe(tree.Root(), out, cancelled); break;
        case Kind::Dacte: rep::GerarDacte(tree.Root(), out, cancelled); break;
        case Kind::Danfse: break;
      }
    });
    nlohmann::ordered_json j;
    j["RESULT"] = CentralService::SuccessText("/" + relative.generic_string());
    return JsonReply(j);
  } catch (const rep::RenderError& e) {
    Refuse(422, std::string("não foi possível gerar o documento: ") + e.what());
  }
}

// The DANFSE of a taken note, from what the program stored for it: the
// note's file (XML or JSON of whatever layout its provider writes) and its
// row. A file of another kind of document is refused; a note is rendered
// only into the folder of a company that is one of its parties (a file that
// names no taker stands for the company that took it).
CentralReply ReportService::ServiceNote(const nlohmann::ordered_json& row, const nlohmann::ordered_json& company,
                                        const std::string& id, const std::string& file) {
  const std::string companyId = AsText(row["EMPRESA"]);
  std::string bytes;
  // The newest file row that yields non-empty text is used.
  for (const auto& r : db_.Query("SELECT NFSTMDS_XML_ARQUIVO AS XML FROM NFS_TOMADOS_XML WHERE NFSTMDS_XML_FK_NFS = ?1 "
                                 "AND NFSTMDS_XML_ARQUIVO IS NOT NULL ORDER BY NFSTMDS_XML_ID DESC",
                                 {id}))
    if (bytes.empty()) bytes = NoteFileBytes(r["XML"]);
  if (bytes.empty()) Refuse(404, "o XML da NFS-e de id " + id + " não está armazenado no servidor");
  // A file whose kind cannot be told is still accepted; only a file recognised as another document
  // is refused.
  if (auto tipo = rep::TipoDoArquivo(bytes);
      tipo != rep::TipoDocumento::NFSe && tipo != rep::TipoDocumento::Desconhecido)
    Refuse(422, "o XML armazenado para a NFS-e de id " + id + " é de outro tipo de documento");

  rep::RegistroNFSe registro;
  registro.numero = AsText(row["NFSTM_NUMERO"]);
  registro.codigoVerificacao = AsText(row["NFSTM_COD_VERIFICACAO"]);
  registro.emissao = AsText(row["NFSTM_DATA_EMISSAO"]);
  registro.valor = AsText(row["NFSTM_VALOR"]);
  registro.situacao = AsText(row["NFSTM_SITUACAO"]);
  registro.cnpjPrestador = AsText(row["NFSTM_CNPJ_EMIT"]);
  registro.razaoPrestador = AsText(row["NFSTM_RAZAO_EMIT"]);
  registro.uf = AsText(row["NFSTM_COD_UF"]);
  registro.codigoMunicipio = AsText(row["NFSTM_COD_MUNICIPIO"]);
  registro.municipio = AsText(row["NFSTM__MUNICIPIO"]);
  registro.outrasInformacoes = AsText(row["NFSTM_OUTRAS_INFO"]);
  registro.informacoesComplementares = AsText(row["NFSTM__INFO_COMPL"]);
  // The taker is filled from the company row, so a file that names no taker is read as taken by
  // this company.
  registro.cnpjTomador = AsText(company["EMP_CNPJ"]);
  registro.razaoTomador = AsText(company["EMP_RAZAO"]);
  // Turns an IBGE municipality code into "name - UF", into the name alone when there is no
  // matching UF, or into empty text when the code is unknown.
  const auto nota = rep::LerNotaServico(bytes, registro, [this](const std::string& code) {
    auto m = db_.Query("SELECT MI_NOME || IFNULL(' - ' || UF_SIGLA, '') AS NOME FROM MUNICIPIOS_IBGE "
                       "LEFT JOIN UF ON UF_ID = MI_FK_UF WHERE MI_CODIGO = ?1",
                       {code});
    return m.empty() ? std::string() : AsText(m[0]["NOME"]);
  });
  const auto partes = rep::Participantes(nota);
  const std::string companyDoc = rep::NormalizarDocumento(registro.cnpjTomador);
  // The company's CNPJ must be among the parties LerNotaServico finds in the note.
  if (companyDoc.empty() || std::find(partes.begin(), partes.end(), companyDoc) == partes.end())
    Refuse(403, "a NFS-e de id " + id + " não pertence à empresa " + companyId);
  try {
    auto folder = CompanyFolder(companyId);
    PrivateFolder(dataDir_, folder);
    auto relative = folder / (file + "-nfse.pdf");
    WriteAtomically(dataDir_ / relative, [&](const std::filesystem::path& out) { rep::GerarDanfse(nota, out); });
    nlohmann::ordered_json j;
    j["RESULT"] = CentralService::SuccessText("/" + relative.generic_string());
    return JsonReply(j);
  } catch (const rep::RenderError& e) {
    Refuse(422, std::string("não foi possível gerar o documento: ") + e.what());
  }
}

CentralReply ReportService::Report(bool confirmed, bool excel, const std::string& rest) {
  // company/file/select/from/to; a select that still holds "/" is joined back.
  auto parts = SplitPath(rest);
  if (parts.size() < 5) Refuse(400, "o relatório espera /EMPRESA/ARQUIVO/SELECT/DE/ATE");
  std::string company = parts[0], file = parts[1];
  std::string from = parts[parts.size() - 2], to = parts.back();
  std::string select;
  for (size_t i = 2; i + 2 < parts.size(); ++i) select += (i > 2 ? "/" : "") + parts[i];
  if (!IsId(company)) Refuse(400, "id de empresa inválido: " + company);
  CheckFileName(file);
  if (!IsDate(from) || !IsDate(to)) Refuse(400, "período inválido: " + from + " a " + to + " (esperado dd.mm.aaaa)");
  auto emp = db_.Query("SELECT EMP_RAZAO, EMP_CNPJ FROM EMPRESA WHERE EMP_ID = ?1", {company});
  if (emp.empty()) Refuse(404, "empresa " + company + " não cadastrada");

  // The select runs as any read: translated, one statement, read only. A
  // select that fails is an error, never an empty report.
  TranslatedSql t;
  // The same unescaped text is both translated and described in the report header.
  const std::string pedido = UnescapePathSql(select);
  try {
    t = TranslateSql(pedido, [this](const std::string& c) { return db_.KindOf(c); });
  } catch (const SqlTranslationError& e) {
    Refuse(400, std::string("a consulta do relatório não pôde ser executada: ") + e.what());
  }
  // A sequence request is refused: only a read of rows can feed a report.
  if (t.sequence) Refuse(400, "a consulta do relatório deve ser uma leitura de notas");
  nlohmann::ordered_json rows;
  try {
    // A failing query becomes a 400 carrying the database's message, never an empty report.
    rows = db_.Query(t.sql);
  } catch (const CentralError& e) {
    Refuse(400, std::string("a consulta do relatório não pôde ser executada: ") + e.what());
  }

  rep::DadosRelatorio dados;
  dados.tipo = confirmed ? rep::TipoRelatorio::Confirmadas : rep::TipoRelatorio::Simples;
  dados.empresa = AsText(emp[0]["EMP_RAZAO"]);
  dados.cnpj = AsText(emp[0]["EMP_CNPJ"]);
  dados.pedido = rep::DescreverPedido(pedido, from, to);
  // A select that returns no rows gives a report with no lines.
  for (const auto& r : rows) {
    // The reports list notes: a select whose rows are no notes is refused
    // rather than printed as a table of blanks.
    if (!r.contains("NFE_NUMERO") && !r.contains("NFE_CHAVE"))
      Refuse(400, "a consulta do relatório não traz notas (NFE_NUMERO ou NFE_CHAVE)");
    rep::LinhaRelatorio linha;
    for (auto it = r.begin(); it != r.end(); ++it) {
      std::string key = it.key();
      // Keys are upper-cased so the NFE_FK_EMPRESA lookup below matches whatever case the select
      // used.
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
      linha[key] = AsText(it.value());
    }
    // The report goes into this company's folder: rows of another company
    // have no place in it.
    auto owner = linha.find("NFE_FK_EMPRESA");
    // Rows that lack the owner column, or leave it empty, are accepted.
    if (owner != linha.end() && !owner->second.empty() && owner->second != company)
      Refuse(403, "a consulta do relatório trouxe notas de outra empresa (" + owner->second + ")");
    dados.linhas.push_back(std::move(linha));
  }

  auto folder = CompanyFolder(company);
  PrivateFolder(dataDir_, folder);
  nlohmann::ordered_json j;
  try {
    if (excel) {
      // The workbook is written under a writing name, read into memory and removed whether the
      // read succeeds or fails, so nothing stays on disk.
      auto xlsx = WritingName(dataDir_ / folder / (file + ".xlsx"));
      std::string bytes;
      try {
        rep::GerarRelatorioXlsx(dados, xlsx);
        bytes = ReadFile(xlsx);
      } catch (...) {
        std::error_code ec;
        std::filesystem::remove(xlsx, ec);
        throw;
      }
      std::error_code ec;
      std::filesystem::remove(xlsx, ec);
      // An empty read means the workbook could not be read back, and it is refused.
      if (bytes.empty()) Refuse(500, "a planilha do relatório ficou vazia");
      j["RESULT"] = CentralService::SuccessText("planilha com " + std::to_string(dados.linhas.size()) + " nota(s)");
      j["EXCEL"] = platform::EncodeBase64(bytes);
    } else {
      auto relative = folder / (file + ".pdf");
      WriteAtomically(dataDir_ / relative, [&](const std::filesystem::path& out) { rep::GerarRelatorioPdf(dados, out); });
      j["RESULT"] = CentralService::SuccessText("/" + relative.generic_string());
    }
  } catch (const rep::RenderError& e) {
    // Report rendering failures reply 500, while document rendering failures reply 422.
    Refuse(500, std::string("não foi possível gerar o relatório: ") + e.what());
  }
  return JsonReply(j);
}

}  // namespace central
