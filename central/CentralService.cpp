#include "central/CentralService.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "central/ReportService.h"
#include "platform/Base64.h"

namespace central {

std::vector<std::string> SplitPath(const std::string& s) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

bool IsId(const std::string& s) {
  return !s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), ::isdigit);
}

namespace {

std::vector<std::string> Split(const std::string& s) { return SplitPath(s); }

// Bytes of a list's reply made at a time.
constexpr std::size_t kPedacoDaLista = 64 * 1024;

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

CentralReply Text(int status, const std::string& text) {
  CentralReply r;
  r.status = status;
  r.body = text;
  r.contentType = "text/plain; charset=utf-8";
  return r;
}

CentralReply Json(const nlohmann::ordered_json& j) {
  CentralReply r;
  r.body = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return r;
}

CentralReply Success(const std::string& what) {
  nlohmann::ordered_json j;
  j["RESULT"] = CentralService::SuccessText(what);
  return Json(j);
}

// The dashboard views. Counts and dates come back as text in the column VALOR.
const DashboardView kViews[] = {
    // Received NF-e the management window shows as "Não Manifestada" (a
    // cancelled note can no longer be manifested). The queue's own status is
    // what the download reached and stays as it was when the user manifests
    // the note afterwards, so the tile reads the notes themselves.
    {"TDSViewTrelvanoNFSemManifestar",
     "SELECT CAST(COUNT(*) AS TEXT) AS VALOR FROM NFE WHERE NFE_FK_EMPRESA = ?1 AND NFE_TIPO = 'N' "
     "AND NFE_SIT_MANIFESTO = 'S' AND IFNULL(NFE_SITUACAO, 'A') <> 'C'"},
    // Date and time of the company's last NF-e consult; the program turns "-" into "/".
    {"TDSViewTrelvanoUltConsulta",
     "SELECT strftime('%d-%m-%Y %H:%M:%S', CONS_DTHR_CONSULTA_SEFAZ) AS VALOR "
     "FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = ?1 AND CONS_DTHR_CONSULTA_SEFAZ IS NOT NULL"},
    // Number of the issued NF-e that reached the server last.
    {"TDSViewTrelvanoUltNFSaida",
     "SELECT CAST(NFSAIDA_NUMERO AS TEXT) AS VALOR FROM NF_SAIDA WHERE NFSAIDA_FK_EMPRESA = ?1 "
     "ORDER BY NFSAIDA_DATA_HORA DESC, NFSAIDA_ID DESC LIMIT 1"},
    // Received NF-e issued in the current month (NFE holds the received CT-e
    // too, of kind "C"). The month is the range from its first day to the
    // next month's ("yyyy-mm-dd" in ?2 and ?3: the stored dates and times
    // compare with them as texts), which the index of the company's notes by
    // date serves. It is Brasília's month, the documents' own time, whatever
    // the zone of the machine the server runs on (MesCorrente).
    {"TDSViewTrelvanoNFEntradaMes",
     "SELECT CAST(COUNT(*) AS TEXT) AS VALOR FROM NFE WHERE NFE_FK_EMPRESA = ?1 AND NFE_TIPO = 'N' "
     "AND NFE_DATA_EMISSAO >= ?2 AND NFE_DATA_EMISSAO < ?3",
     true},
    // Issued NF-e of the current month.
    {"TDSViewTrelvanoNFSaidaMes",
     "SELECT CAST(COUNT(*) AS TEXT) AS VALOR FROM NF_SAIDA WHERE NFSAIDA_FK_EMPRESA = ?1 "
     "AND NFSAIDA_DATA_EMISSAO >= ?2 AND NFSAIDA_DATA_EMISSAO < ?3",
     true},
    // Received CT-e issued in the current month, counted as the NF-e beside
    // them. The queue is no count of CT-e: its rows of kind "C" are also the
    // CT-e's events (dated by the CT-e's issue) and CT-e closed without a
    // document.
    {"TDSViewTrelvanoCTeEntradaMes",
     "SELECT CAST(COUNT(*) AS TEXT) AS VALOR FROM NFE WHERE NFE_FK_EMPRESA = ?1 AND NFE_TIPO = 'C' "
     "AND NFE_DATA_EMISSAO >= ?2 AND NFE_DATA_EMISSAO < ?3",
     true},
    // Documents whose XML is still to be downloaded: waiting rows and typed
    // keys (the condition spelled as the index of waiting rows is declared).
    {"TDSViewTrelvanoDownloadPendente",
     "SELECT N.NFPROC_FK_EMPRESA, N.NFPROC_CHAVE, N.NFPROC_TIPO, N.NFPROC_REGISTRO_PROCESSADO, "
     "N.NFPROC_CNPJ_EMIT, N.NFPROC_RAZAO_EMIT, N.NFPROC_FK_USUARIO, U.CTUSU_NOME, "
     "N.NFPROC_DATA_HORA_GRAVACAO FROM NFE_PROCESSAMENTO N "
     "LEFT OUTER JOIN CT_USUARIO U ON (U.CTUSU_ID = N.NFPROC_FK_USUARIO) "
     "WHERE N.NFPROC_FK_EMPRESA = ?1 "
     "AND (N.NFPROC_REGISTRO_PROCESSADO = 'P' OR N.NFPROC_REGISTRO_PROCESSADO = 'F') AND IFNULL(N.NFPROC_SITUACAO_NFE, 1) <> 3 ORDER BY N.NFPROC_DATA_HORA_GRAVACAO"},
};

}  // namespace

std::pair<std::string, std::string> MesCorrente(std::time_t agora) {
  // Brasília keeps UTC-3 all year (no summer time since 2019).
  const std::time_t brasilia = agora - 3 * 60 * 60;
  std::tm tm{};
  gmtime_r(&brasilia, &tm);
  int ano = tm.tm_year + 1900, mes = tm.tm_mon + 1;
  char inicio[32], fim[32];
  std::snprintf(inicio, sizeof inicio, "%04d-%02d-01", ano, mes);
  if (++mes > 12) {
    mes = 1;
    ++ano;
  }
  std::snprintf(fim, sizeof fim, "%04d-%02d-01", ano, mes);
  return {inicio, fim};
}

const DashboardView* FindDashboardView(const std::string& viewClass) {
  for (const auto& v : kViews)
    if (viewClass == v.viewClass) return &v;
  return nullptr;
}

std::string CentralService::SuccessText(const std::string& what) { return "Sucess: " + what; }

CentralService::CentralService(CentralDatabase& db, std::filesystem::path dataDir)
    : db_(db), dataDir_(std::move(dataDir)) {}

CentralReply CentralService::Handle(const std::string& method, const std::string& path, std::string body) {
  try {
    for (const char* view : {"TDSViewTrelvano/Trelvano/", "TDSViewArquivos/Arquivos/"})
      if (StartsWith(path, view)) return Table(method, path.substr(std::string(view).size()), body, false);
    if (StartsWith(path, "TDSViewTrelvano2/Trelvano2/"))
      return Table(method, path.substr(std::string("TDSViewTrelvano2/Trelvano2/").size()), body, true);
    if (StartsWith(path, "TdmReport/")) return ReportService(db_, dataDir_).Handle(method, path.substr(10));

    auto parts = Split(path);
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    if (method != "GET") return Text(405, "ERRO: método " + method + " não aceito em " + path);
    if (parts.size() >= 2 && parts[0] == "TDSViewDocumento" && parts[1] == "GetFile")
      return UpdatePackage();
    if (parts.size() == 3 && parts[0] == "TDSViewTrelvano" && parts[1] == "getUltimaConsulta") {
      if (!IsId(parts[2])) return Text(400, "ERRO: id de empresa inválido: " + parts[2]);
      auto rows = db_.Query(
          "SELECT strftime('%d/%m/%Y %H:%M:%S', CONS_DTHR_CONSULTA_SEFAZ) AS VALOR "
          "FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = ?1 AND CONS_DTHR_CONSULTA_SEFAZ IS NOT NULL",
          {parts[2]});
      return Json(rows.empty() ? nlohmann::ordered_json::array({nlohmann::ordered_json::object()}) : rows);
    }
    if (parts.size() == 3 && parts[0] == "TDSViewTrelvanoMethodos" && parts[1] == "deleteCategoria") {
      if (!IsId(parts[2])) return Text(400, "ERRO: id de empresa inválido: " + parts[2]);
      // Categories left without a name (added and never named) are removed;
      // notes classified under one of them lose that classification instead
      // of pointing at a category that no longer exists.
      auto before = db_.Query("SELECT COUNT(*) AS N FROM CATEGORIA WHERE CAT_FK_EMPRESA = ?1", {parts[2]});
      const std::string semNome = "SELECT CAT_ID FROM CATEGORIA WHERE CAT_FK_EMPRESA = " + parts[2] +
                                  " AND TRIM(IFNULL(CAT_DESCRICAO, '')) = ''";
      db_.Execute("UPDATE NFE SET NFE_FK_CATEGORIA = NULL WHERE NFE_FK_EMPRESA = " + parts[2] +
                  " AND NFE_FK_CATEGORIA IN (" + semNome + ");"
                  "DELETE FROM CATEGORIA WHERE CAT_ID IN (" + semNome + ");");
      auto after = db_.Query("SELECT COUNT(*) AS N FROM CATEGORIA WHERE CAT_FK_EMPRESA = ?1", {parts[2]});
      auto removed = before[0]["N"].get<long long>() - after[0]["N"].get<long long>();
      return Success(std::to_string(removed) + " categoria(s) sem nome excluída(s)");
    }
    if (parts.size() == 3) {
      if (const auto* view = FindDashboardView(parts[0])) {
        if (parts[1] != std::string(view->viewClass).substr(7))
          return Text(404, "ERRO: caminho desconhecido: " + path);
        if (!IsId(parts[2])) return Text(400, "ERRO: id de empresa inválido: " + parts[2]);
        std::vector<std::string> params{parts[2]};
        if (view->mes) {
          const auto [inicio, fim] = MesCorrente(agora_ ? agora_() : std::time(nullptr));
          params.push_back(inicio);
          params.push_back(fim);
        }
        auto rows = db_.Query(view->sql, params);
        bool list = parts[0] == "TDSViewTrelvanoDownloadPendente";
        if (rows.empty() && !list) rows = nlohmann::ordered_json::array({nlohmann::ordered_json::object()});
        return Json(rows);
      }
    }
    return Text(404, "ERRO: caminho desconhecido: " + path);
  } catch (const CentralError& e) {
    return Text(e.Status(), e.what());
  } catch (const std::exception& e) {
    return Text(500, std::string("ERRO: ") + e.what());
  }
}

namespace {

// Parses a write's body and notes the first member that an object names
// twice (the JSON parser alone would silently keep the last value).
nlohmann::json ParseSemMembroRepetido(const std::string& body, std::string& repetido) {
  std::vector<std::set<std::string>> abertos;
  auto aoLer = [&](int, nlohmann::json::parse_event_t evento, nlohmann::json& valor) {
    switch (evento) {
      case nlohmann::json::parse_event_t::object_start: abertos.emplace_back(); break;
      case nlohmann::json::parse_event_t::object_end:
        if (!abertos.empty()) abertos.pop_back();
        break;
      case nlohmann::json::parse_event_t::key:
        if (!abertos.empty() && !abertos.back().insert(valor.get<std::string>()).second && repetido.empty())
          repetido = valor.get<std::string>();
        break;
      default: break;
    }
    return true;
  };
  return nlohmann::json::parse(body, aoLer, false);
}

}  // namespace

CentralReply CentralService::Table(const std::string& method, const std::string& rest, std::string& body,
                                   bool twoKeys) {
  if (method == "GET") {
    // The rows go out as they are read, a piece at a time: however many
    // there are, the reply is never held whole.
    std::shared_ptr<CentralDatabase::RowStream> rows = db_.ReadStream(UnescapePathSql(rest));
    CentralReply r;
    if (rows->Next(r.body, kPedacoDaLista)) {
      r.more = [rows](std::string& more) { return rows->Next(more, kPedacoDaLista); };
      r.detach = [rows] { rows->Detach(); };
    }
    return r;
  }

  auto parts = Split(rest);
  nlohmann::json record;
  if (method == "PUT" || method == "POST") {
    std::string repetido;
    record = ParseSemMembroRepetido(body, repetido);
    std::string().swap(body);
    if (record.is_discarded()) return Text(400, "ERRO: o corpo do pedido não é JSON válido");
    // Which of two values would be meant is unknown: nothing is written.
    if (!repetido.empty())
      return Text(400, "ERRO: o corpo do pedido repete o membro \"" + repetido + "\"");
  }
  if (method == "PUT") {
    if (parts.size() == 2 && parts[1].empty()) parts.pop_back();
    if (parts.size() != 1 || parts[0].empty()) return Text(400, "ERRO: PUT espera /TABELA");
    // A document the table keeps already is not written again; the sender
    // gets its success all the same (the row it meant to write is there).
    if (!db_.Insert(parts[0], record)) return Success("registro já existente em " + parts[0] + "; nada foi incluído");
    Written(parts[0]);
    return Success("registro incluído em " + parts[0]);
  }
  if (method == "POST") {
    // One key: TABLE/KEY/VALUE/ ; two keys: TABLE/KEY1/VALUE1/KEY2/VALUE2.
    if (!twoKeys && parts.size() == 4 && parts[3].empty()) parts.pop_back();
    size_t expected = twoKeys ? 5 : 3;
    if (parts.size() != expected)
      return Text(400, twoKeys ? "ERRO: POST espera /TABELA/CHAVE1/VALOR1/CHAVE2/VALOR2"
                               : "ERRO: POST espera /TABELA/CHAVE/VALOR/");
    std::vector<std::pair<std::string, std::string>> keys = {{parts[1], parts[2]}};
    if (twoKeys) keys.emplace_back(parts[3], parts[4]);
    for (const auto& k : keys)
      if (k.first.empty() || k.second.empty()) return Text(400, "ERRO: chave ou valor da chave vazio em " + rest);
    int n = db_.Update(parts[0], keys, record);
    Written(parts[0]);
    return Success(std::to_string(n) + " registro(s) alterado(s) em " + parts[0]);
  }
  if (method == "DELETE") {
    if (parts.size() != 3 || parts[1].empty() || parts[2].empty())
      return Text(400, "ERRO: DELETE espera /TABELA/CHAVE/VALOR");
    int n = db_.Delete(parts[0], {{parts[1], parts[2]}});
    Written(parts[0]);
    return Success(std::to_string(n) + " registro(s) excluído(s) de " + parts[0]);
  }
  return Text(405, "ERRO: método " + method + " não aceito");
}

CentralReply CentralService::UpdatePackage() {
  auto dir = dataDir_ / "updates";
  std::error_code ec;
  std::filesystem::path newest;
  std::filesystem::file_time_type newestTime{};
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    auto ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (!e.is_regular_file() || ext != ".zip") continue;
    auto t = e.last_write_time();
    if (newest.empty() || t > newestTime) {
      newest = e.path();
      newestTime = t;
    }
  }
  if (newest.empty()) return Text(404, "ERRO: nenhum pacote de atualização disponível");
  std::ifstream in(newest, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  nlohmann::ordered_json j;
  j["UPDATE"] = platform::EncodeBase64(bytes.str());
  return Json(j);
}

}  // namespace central
