/*
 * Reads and writes, through the central server's REST entities, the company data the download run
 * needs: configuration, certificate, the consult lock, the last NSU per consult, the NF-e and CT-e
 * NSU tables, the NFE_PROCESSAMENTO queue and the copy folders. A repository built for a consult
 * holds a TMemoriaConsulta. It caches answers (certificate, event types, folders, and the batches
 * LeLote reads) and hands out ids fetched several at a time. Writes tell that memory which key or
 * batch changed. Without the memory, every call goes to the server.
 */
#include "windows/download/RepositorioDownload.h"

#include "admin/GravacaoCentral.h"
#include "windows/download/AcessoCentral.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "dfe/nfe/Descompactacao.h"
#include "platform/Text.h"
#include "server/RestEntityTrelvano.h"
#include "windows/download/MemoriaConsulta.h"

namespace download {

using platform::TFieldType;
using platform::TMemTable;

// Quotes each text value that the queries here put into SQL.
std::string QuotedStr(const std::string& s) { return platform::QuotedStr(s); }

namespace {

using namespace central;

// The NFE_PROCESSAMENTO columns that InsereProcessamento fills and LeProcessamento reads.
const Campos kProcessamento = {
    {"NFPROC_ID", TFieldType::ftInteger},
    {"NFPROC_FK_EMPRESA", TFieldType::ftInteger},
    {"NFPROC_CHAVE", TFieldType::ftString},
    {"NFPROC_TIPO", TFieldType::ftString},
    {"NFPROC_SITUACAO_NFE", TFieldType::ftInteger},
    {"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime},
    {"NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString},
    {"NFPROC_CNPJ_EMIT", TFieldType::ftString},
    {"NFPROC_RAZAO_EMIT", TFieldType::ftString},
    {"NFPROC_DATA_EVENTO", TFieldType::ftDateTime},
    {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString},
    {"NFPROD_COD_EVENTO", TFieldType::ftString},
    {"NFPROC_CSTAT", TFieldType::ftString},
    {"NFPROC_XML", TFieldType::ftBlob},
    {"NFPROC_XML_EVENTO", TFieldType::ftBlob},
    {"NFPROC_FK_USUARIO", TFieldType::ftInteger},
};

// The names that differ between the NF-e and CT-e NSU tables: table, column prefix, id sequence,
// date column and an empty read.
struct TabelaNSU {
  const char* tabela;
  const char* prefixo;
  const char* sequencia;
  const char* campoData;
  const char* leituraVazia;
};
const TabelaNSU& NSUDe(TFamiliaDFe f) {
  static const TabelaNSU nfe{"CONFIGURACAO_NSU", "CONFIG_NSU", "GERA_ID_CONFIG_NSU", "CONFIG_NSU_DATA_CONSULTA",
                             "SELECT C.* FROM dbo.CONFIGURACAO_NSU C WHERE 1=2"};
  static const TabelaNSU cte{"CONFIGURACAO_NSU_CTE", "CONFIG_NSU_CTE", "GERA_ID_CONFIG_NSU_CTE",
                             "CONFIG_NSU_CTE_DATA", "SELECT * FROM dbo.CONFIGURACAO_NSU_CTE WHERE 1=2"};
  // Any family other than NFe gets the CT-e names.
  return f == TFamiliaDFe::NFe ? nfe : cte;
}

// An event that says no sequence number is the first.
int SequenciaEvento(int nSeqEvento) { return nSeqEvento > 0 ? nSeqEvento : 1; }

}  // namespace

TRepositorioDownload::TRepositorioDownload(std::string empresaID, std::string usuarioID, bool daConsulta)
    : empresaID_(std::move(empresaID)),
      usuarioID_(std::move(usuarioID)),
      memoria_(daConsulta ? std::make_shared<TMemoriaConsulta>() : nullptr) {}

// With the memory, ids come from a queue per sequence, refilled IdsPorVez at a time when it runs
// empty. The sort makes the ids rise in the order the rows are written. With a batch size of 1, or
// when the batch comes back empty, one id is asked for each call.
int TRepositorioDownload::NovoId(TRestEntityTrelvano& rest, const std::string& sequencia) const {
  if (!memoria_) return rest.getID(sequencia);
  auto& ids = memoria_->Ids(sequencia);
  if (ids.empty() && memoria_->IdsPorVez() > 1) {
    auto novos = rest.getIDs(sequencia, memoria_->IdsPorVez());
    // The rows keep the order in which the run writes them.
    std::sort(novos.begin(), novos.end());
    ids.assign(novos.begin(), novos.end());
  }
  if (ids.empty()) return rest.getID(sequencia);
  const int id = ids.front();
  ids.pop_front();
  return id;
}

void TRepositorioDownload::DeclaraProcessamento(TMemTable& tabela) { Declara(tabela, kProcessamento); }

// The configuration is read afresh and the cached certificate is dropped, so LeCertificadoEmpresa
// reads it from the server again. The result is false when there is no row or the first column is
// missing.
bool TRepositorioDownload::CarregaConfiguracaoEmpresa(TMemTable& tabela) const {
  tabela.Close();
  tabela.FieldDefs().Clear();
  Le(tabela,
     "SELECT    C.CONFIG_AMBIENTE_WEBSERVICE,C.CONFIG_ULT_NSU,C.CONFIG_USAR_CAPICOM,C.CONFIG_UTL_NSU_CTE,"
     "CAST(C.CONFIG_DATA_INICIO_CONSULTA AS DATE)AS CONFIG_DATA_INICIO_CONSULTA,     S.EMP_ARQ_CERTIFICADO, "
     "S.EMP_CERTIFICADO,S.EMP_INSC_MUNICIPAL,S.EMP_SENHA_CERTIFICADO, C.CONFIG_USA_CERTIF_BD,      "
     "S.EMP_VERSAO_SCHEMA,S.EMP_VERSAO_SHEMA_CTE,C.CONFIG_ULT_NSU_SERV_NACIONAL  FROM dbo.CONFIGURACAO C  "
     "INNER JOIN dbo.EMPRESA S ON(S.EMP_ID  = C.CONFIG_FK_EMP)  WHERE C.CONFIG_FK_EMP =  " +
         empresaID_);
  if (memoria_) memoria_->Certificado.reset();
  if (tabela.RecordCount() < 1 || !tabela.FindField("CONFIG_AMBIENTE_WEBSERVICE")) return false;
  tabela.First();
  return true;
}

void TRepositorioDownload::LeCertificadoEmpresa(std::string& senha, std::string& pfxBase64) const {
  // The cached pair is (password, base64 pfx).
  if (memoria_ && memoria_->Certificado) {
    senha = memoria_->Certificado->first;
    pfxBase64 = memoria_->Certificado->second;
    return;
  }
  TMemTable t;
  Declara(t, {{"EMP_ID", TFieldType::ftInteger},
              {"EMP_ARQ_CERTIFICADO", TFieldType::ftBlob},
              {"EMP_SENHA_CERTIFICADO", TFieldType::ftString}});
  Le(t, "SELECT EMP_ID,EMP_SENHA_CERTIFICADO,EMP_ARQ_CERTIFICADO FROM EMPRESA WHERE EMP_ID = " + empresaID_,
     "EMPRESA", "EMP_ID");
  // A missing company raises instead of giving empty credentials.
  if (t.RecordCount() < 1) throw EErroCentral("empresa " + empresaID_ + " não encontrada.");
  t.First();
  senha = t.FieldByName("EMP_SENHA_CERTIFICADO").AsString();
  pfxBase64 = t.FieldByName("EMP_ARQ_CERTIFICADO").AsBytes();
  if (memoria_) memoria_->Certificado.emplace(senha, pfxBase64);
}

std::string TRepositorioDownload::LeUltimaConsulta() const {
  TMemTable t;
  Declara(t, {{"VALOR", TFieldType::ftString}});
  TRestEntityTrelvano rest("TDSViewTrelvano/getUltimaConsulta", false);
  return rest.getUiltmaConsulta(t, empresaID_);
}

// Any failure, whether thrown or reported by the server, gives false; no exception reaches the
// caller.
bool TRepositorioDownload::GravaUltimaConsulta(platform::TDateTime agora) const {
  try {
    TMemTable t;
    Declara(t, {{"CONS_FK_EMPRESA", TFieldType::ftInteger},
                {"CONS_DTHR_CONSULTA_SEFAZ", TFieldType::ftDateTime},
                {"CONS_FK_CT_USUARIO", TFieldType::ftInteger}});
    TRestEntityTrelvano rest("EMPRESA_CONSULTA_SEFAZ", "CONS_FK_EMPRESA", false);
    auto lido = rest.get(t, "SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + empresaID_);
    if (Falhou(lido)) return false;
    // A first id below 1 means the company has no row yet: it is appended and sent with put. An
    // existing row is edited and sent with post, keyed by the company.
    bool novo = PrimeiroInteiro(t, "CONS_FK_EMPRESA") < 1;
    if (novo) {
      t.Append();
      t.FieldByName("CONS_FK_EMPRESA").SetAsString(empresaID_);
    } else {
      t.Edit();
    }
    t.FieldByName("CONS_DTHR_CONSULTA_SEFAZ").SetAsDateTime(agora);
    t.FieldByName("CONS_FK_CT_USUARIO").SetAsString(usuarioID_);
    t.Post();
    auto reply = novo ? rest.put(t) : rest.post(t, empresaID_);
    return admin::GravouComSucesso(reply);
  } catch (...) {
    return false;
  }
}

// Without a row, hora stays empty and data stays 0.
void TRepositorioDownload::LeTrava(std::string& hora, platform::TDateTime& data) const {
  TMemTable t;
  Declara(t, {{"CONFIG_FK_EMP", TFieldType::ftInteger},
              {"CONFIG_HORA_CONSULTA", TFieldType::ftString},
              {"CONFIG_DATA_CONSULTA", TFieldType::ftDate}});
  Le(t, "SELECT CONFIG_FK_EMP,CONFIG_HORA_CONSULTA,CAST(CONFIG_DATA_CONSULTA AS DATE)AS CONFIG_DATA_CONSULTA "
        "FROM dbo.CONFIGURACAO WHERE CONFIG_FK_EMP = " + empresaID_);
  hora.clear();
  data = 0;
  if (t.RecordCount() < 1) return;
  t.First();
  hora = t.FieldByName("CONFIG_HORA_CONSULTA").AsString();
  data = t.FieldByName("CONFIG_DATA_CONSULTA").AsDateTime();
}

void TRepositorioDownload::GravaTrava(const std::string& hora, platform::TDateTime data) const {
  TMemTable t;
  Declara(t, {{"CONFIG_FK_EMP", TFieldType::ftInteger},
              {"CONFIG_HORA_CONSULTA", TFieldType::ftString},
              {"CONFIG_DATA_CONSULTA", TFieldType::ftDateTime}});
  TRestEntityTrelvano rest("CONFIGURACAO", "CONFIG_FK_EMP", false);
  // Recording reads the row by its time; clearing reads it as the lock test does.
  std::string sql = hora.empty()
                        ? "SELECT CONFIG_FK_EMP,CONFIG_HORA_CONSULTA,CAST(CONFIG_DATA_CONSULTA AS DATE)AS "
                          "CONFIG_DATA_CONSULTA FROM dbo.CONFIGURACAO WHERE CONFIG_FK_EMP = "
                        : "SELECT CONFIG_FK_EMP,CONFIG_HORA_CONSULTA FROM dbo.CONFIGURACAO WHERE CONFIG_FK_EMP = ";
  auto lido = rest.get(t, sql + empresaID_);
  // A failed read or a missing row raises before anything is written.
  if (Falhou(lido)) throw EErroCentral(lido);
  if (t.RecordCount() < 1) throw EErroCentral("configuração da empresa " + empresaID_ + " não encontrada.");
  t.First();
  t.Edit();
  t.FieldByName("CONFIG_HORA_CONSULTA").SetAsString(hora);
  t.FieldByName("CONFIG_DATA_CONSULTA").SetAsDateTime(data);
  t.Post();
  GravaUmaVez(rest, [&] { return rest.post(t, empresaID_); });
}

namespace {

// The column of a consult's last NSU and the read each consult makes of it.
struct TabelaUltimoNSU {
  const char* coluna;
  const char* leitura;
};
const TabelaUltimoNSU& UltimoNSUDe(TConsultaPorNSU c) {
  static const TabelaUltimoNSU nfe{"CONFIG_ULT_NSU",
                                   "SELECT CONFIG_FK_EMP,CONFIG_ULT_NSU,CONFIG_UTL_NSU_CTE FROM dbo.CONFIGURACAO "
                                   "WHERE CONFIG_FK_EMP = "};
  // The CT-e entry reuses the NF-e read, which selects both columns.
  static const TabelaUltimoNSU cte{"CONFIG_UTL_NSU_CTE", nfe.leitura};
  static const TabelaUltimoNSU nacional{"CONFIG_ULT_NSU_SERV_NACIONAL",
                                        "SELECT    CONFIG_FK_EMP, CONFIG_ULT_NSU_SERV_NACIONAL  FROM dbo.CONFIGURACAO  "
                                        "WHERE CONFIG_FK_EMP =  "};
  // Any value other than NFe or CTe maps to the national column.
  return c == TConsultaPorNSU::NFe ? nfe : c == TConsultaPorNSU::CTe ? cte : nacional;
}

// A stored number as the update's key compares it with the column.
std::string TextoDoValor(double v) {
  // Integral values below 9e15 are printed without decimals, so 12345.0 gives "12345". Other
  // values use %.17g, which is enough digits to give back the same double.
  if (v == std::trunc(v) && std::fabs(v) < 9e15) return std::to_string(static_cast<int64_t>(v));
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.17g", v);
  return texto;
}

// Turns a store of the last NSU makes when the row keeps changing under it:
// each turn follows another workstation's store.
constexpr int kVoltasUltimoNSU = 8;

}  // namespace

// Stores the value only forward. Each turn reads the stored value and returns it when it is
// already at or past nsu. Otherwise the update is keyed on the value just read, so it succeeds
// only if no one stored in between. Example: stored 100, nsu 120 gives a post keyed on "100" that
// returns 120. If another workstation stored 130 meanwhile, that post does not succeed, and the
// next turn returns 130.
int64_t TRepositorioDownload::GravaUltimoNSU(TConsultaPorNSU consulta, int64_t nsu) const {
  const auto& u = UltimoNSUDe(consulta);
  for (int volta = 0; volta < kVoltasUltimoNSU; ++volta) {
    TMemTable lido;
    Declara(lido, {{"CONFIG_FK_EMP", TFieldType::ftInteger}, {u.coluna, TFieldType::ftFloat}});
    Le(lido, u.leitura + empresaID_, "CONFIGURACAO", "CONFIG_FK_EMP");
    if (lido.RecordCount() < 1) throw EErroCentral("configuração da empresa " + empresaID_ + " não encontrada.");
    lido.First();
    // A null column is told apart from 0: a null column is written without a key.
    const bool vazio = lido.FieldByName(u.coluna).IsNull();
    const double guardado = vazio ? 0 : lido.FieldByName(u.coluna).AsFloat();
    if (!vazio && guardado >= static_cast<double>(nsu)) return static_cast<int64_t>(guardado);
    TMemTable t;
    Declara(t, {{"CONFIG_FK_EMP", TFieldType::ftInteger}, {u.coluna, TFieldType::ftFloat}});
    t.Append();
    t.FieldByName("CONFIG_FK_EMP").SetAsString(empresaID_);
    t.FieldByName(u.coluna).SetAsFloat(static_cast<double>(nsu));
    t.Post();
    if (vazio) {
      // A column never written has no value to key the update on: it is
      // written as it is, and the next turn reads what came of it.
      TRestEntityTrelvano rest("CONFIGURACAO", "CONFIG_FK_EMP", false);
      rest.post(t, empresaID_);
      continue;
    }
    TRestEntityTrelvano rest("CONFIGURACAO", "CONFIG_FK_EMP", u.coluna, false);
    if (admin::GravouComSucesso(rest.post(t, empresaID_, TextoDoValor(guardado)))) return nsu;
    // The row no longer held what was read (another workstation stored
    // meanwhile), or the answer did not come: what is stored now decides.
  }
  // After kVoltasUltimoNSU (8) turns without a successful store, the method raises instead of
  // looping on.
  throw EErroCentral("o último nsu da empresa mudou a cada tentativa de gravação; o nsu " + std::to_string(nsu) +
                     " não foi gravado.");
}

// A value already known to the memory is returned. Otherwise the method looks for a row of the
// family's table with this number, company and key.
bool TRepositorioDownload::ExisteNSU(TFamiliaDFe familia, const std::string& nsu, const std::string& chave) const {
  if (memoria_)
    if (const auto sabido = memoria_->NSURegistrado(familia, nsu, chave)) return *sabido;
  const auto& d = NSUDe(familia);
  std::string p = d.prefixo;
  TMemTable t;
  Le(t, std::string("SELECT * FROM dbo.") + d.tabela + " WHERE " + p + "_NUMERO = " + QuotedStr(nsu) + " AND " +
            p + "_FK_EMP = " + empresaID_ + " AND " + p + "_CHAVE = " + QuotedStr(chave));
  // Found means the first row's id is above 0.
  return PrimeiroInteiro(t, (p + "_ID").c_str()) > 0;
}

// Rebuilds `t` with the family's six NSU columns and a single row. An id below 1 raises after the
// table is opened and before any row is appended.
void TRepositorioDownload::RegistroNSU(TMemTable& t, TFamiliaDFe familia, int id, double nsu,
                                       const std::string& chave, const std::string& retorno,
                                       platform::TDateTime agora) const {
  const auto& d = NSUDe(familia);
  std::string p = d.prefixo;
  t.Close();
  t.FieldDefs().Clear();
  t.FieldDefs().Add(p + "_ID", TFieldType::ftInteger);
  t.FieldDefs().Add(p + "_FK_EMP", TFieldType::ftInteger);
  t.FieldDefs().Add(d.campoData, TFieldType::ftDateTime);
  t.FieldDefs().Add(p + "_RETORNO", TFieldType::ftString);
  t.FieldDefs().Add(p + "_NUMERO", TFieldType::ftFloat);
  t.FieldDefs().Add(p + "_CHAVE", TFieldType::ftString);
  t.Open();
  if (id < 1) throw EErroCentral(std::string("não foi possível obter um novo id de ") + d.sequencia + ".");
  t.Append();
  t.FieldByName(p + "_ID").SetAsInteger(id);
  t.FieldByName(p + "_FK_EMP").SetAsString(empresaID_);
  t.FieldByName(d.campoData).SetAsDateTime(agora);
  t.FieldByName(p + "_RETORNO").SetAsString(retorno);
  t.FieldByName(p + "_NUMERO").SetAsFloat(nsu);
  t.FieldByName(p + "_CHAVE").SetAsString(chave);
  t.Post();
}

// The memory learns of this NSU only after GravaUmaVez returns.
void TRepositorioDownload::GravaNSU(TFamiliaDFe familia, double nsu, const std::string& chave,
                                    const std::string& retorno, platform::TDateTime agora) const {
  const auto& d = NSUDe(familia);
  TRestEntityTrelvano rest(d.tabela, std::string(d.prefixo) + "_ID", false);
  TMemTable t;
  RegistroNSU(t, familia, NovoId(rest, d.sequencia), nsu, chave, retorno, agora);
  GravaUmaVez(rest, [&] { return rest.put(t); });
  if (memoria_) memoria_->NSUGravado(familia, static_cast<int64_t>(nsu), chave);
}

// Does nothing without the memory or with an empty list. All rows go out in a single putVarios.
// Answers are matched to the rows by position, and only the rows that were stored enter the
// memory.
void TRepositorioDownload::GravaNSUs(TFamiliaDFe familia, const std::vector<std::pair<int64_t, std::string>>& nsus,
                                     platform::TDateTime agora) const {
  if (!memoria_ || nsus.empty()) return;
  const auto& d = NSUDe(familia);
  TRestEntityTrelvano rest(d.tabela, std::string(d.prefixo) + "_ID", false);
  std::vector<std::unique_ptr<TMemTable>> registros;
  std::vector<TMemTable*> enviar;
  // Each row gets its own table and id, in the order of nsus. `registros` owns the tables, and
  // `enviar` holds raw pointers to them for the call.
  for (const auto& [nsu, chave] : nsus) {
    registros.push_back(std::make_unique<TMemTable>());
    RegistroNSU(*registros.back(), familia, NovoId(rest, d.sequencia), static_cast<double>(nsu), chave, "1", agora);
    enviar.push_back(registros.back().get());
  }
  const auto respostas = rest.putVarios(enviar);
  for (std::size_t i = 0; i < nsus.size(); ++i)
    if (admin::GravouComSucesso(respostas[i])) memoria_->NSUGravado(familia, nsus[i].first, nsus[i].second);
}

// Only NF-e rows (TIPO 'N') in state N, P or F count. When several rows match, the first row the
// server returns is used.
std::optional<TNotaProcessamento> TRepositorioDownload::ExisteNotaProcessamento(const std::string& chave) const {
  if (memoria_)
    if (const auto sabido = memoria_->NotaNaFila(chave)) return *sabido;
  TMemTable t;
  Le(t,
     "SELECT N.NFPROC_CHAVE,N.NFPROC_ID,N.NFPROC_TIPO,NFPROC_REGISTRO_PROCESSADO,NFPROC_SITUACAO_MANIFESTO FROM "
     "dbo.NFE_PROCESSAMENTO N WHERE ((N.NFPROC_REGISTRO_PROCESSADO = " + QuotedStr("N") +
         ") OR (N.NFPROC_REGISTRO_PROCESSADO = " + QuotedStr("P") + ") OR (N.NFPROC_REGISTRO_PROCESSADO = " +
         QuotedStr("F") + ")) AND N.NFPROC_TIPO = " + QuotedStr("N") + " AND N.NFPROC_FK_EMPRESA = " + empresaID_ +
         " AND N.NFPROC_CHAVE = " + QuotedStr(chave),
     "NFE_PROCESSAMENTO", "NFPROC_ID");
  long long id = PrimeiroInteiro(t, "NFPROC_ID");
  if (id < 1) return std::nullopt;
  return TNotaProcessamento{static_cast<int>(id), PrimeiroTexto(t, "NFPROC_REGISTRO_PROCESSADO"),
                            PrimeiroTexto(t, "NFPROC_SITUACAO_MANIFESTO")};
}

// Matches rows of the given type whose event XML is empty. TEM_XML tells whether the document XML
// is present.
std::optional<TRepositorioDownload::TNaFila> TRepositorioDownload::JaNaFila(const std::string& chave,
                                                                          const std::string& tipo) const {
  TMemTable t;
  Le(t, "SELECT N.NFPROC_ID, CASE WHEN ISNULL(LEN(N.NFPROC_XML), 0) = 0 THEN 'N' ELSE 'S' END AS TEM_XML FROM "
        "dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_FK_EMPRESA = " + empresaID_ + " AND N.NFPROC_CHAVE = " +
            QuotedStr(chave) + " AND N.NFPROC_TIPO = " + QuotedStr(tipo) +
            " AND ISNULL(LEN(N.NFPROC_XML_EVENTO), 0) = 0");
  long long id = PrimeiroInteiro(t, "NFPROC_ID");
  if (id < 1) return std::nullopt;
  return TNaFila{static_cast<int>(id), PrimeiroTexto(t, "TEM_XML") == "S"};
}

// Matches rows holding an event XML with this event code. Sequences are compared here, after the
// read, by scanning each stored document; a missing or non-positive sequence counts as 1.
std::vector<TRepositorioDownload::TEventoNaFila> TRepositorioDownload::EventosNaFila(
    const std::string& chave, const std::string& tipo, const std::string& codEvento, int nSeqEvento) const {
  TMemTable t;
  Declara(t, {{"NFPROC_ID", TFieldType::ftInteger}, {"NFPROC_XML_EVENTO", TFieldType::ftBlob}});
  Le(t, "SELECT N.NFPROC_ID, N.NFPROC_XML_EVENTO FROM dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_FK_EMPRESA = " +
            empresaID_ + " AND N.NFPROC_CHAVE = " + QuotedStr(chave) + " AND N.NFPROC_TIPO = " + QuotedStr(tipo) +
            " AND ISNULL(LEN(N.NFPROC_XML_EVENTO), 0) > 0 AND ISNULL(N.NFPROD_COD_EVENTO, '') = " +
            QuotedStr(codEvento));
  std::vector<TEventoNaFila> linhas;
  // An inactive table gives no rows.
  if (!t.Active()) return linhas;
  const int sequencia = SequenciaEvento(nSeqEvento);
  for (t.First(); !t.Eof(); t.Next()) {
    const int id = t.FieldByName("NFPROC_ID").AsInteger();
    const std::string documento = t.FieldByName("NFPROC_XML_EVENTO").AsBytes();
    // Rows with an id of 0 or below are skipped. Each kept row also records whether its document
    // is a summary.
    if (id > 0 && SequenciaDoEvento(documento) == sequencia) linhas.push_back({id, ResumoDeEvento(documento)});
  }
  return linhas;
}

int SequenciaDoEvento(const std::string& documento) {
  // A CT-e event travels packed; an archive that cannot be read holds no
  // sequence (nor anything else a later run could tell apart).
  std::string xml = documento;
  // A document starting with this four-byte prefix is unpacked first, up to kMaxEvento (4 MiB). A
  // failure gives 1.
  if (documento.rfind("PK\x03\x04", 0) == 0) {
    constexpr std::size_t kMaxEvento = 4u * 1024 * 1024;
    try {
      xml = dfe::DescompactarDocumento(documento, kMaxEvento);
    } catch (const std::exception&) {
      return 1;
    }
  }
  // The first nSeqEvento is the event's own (its registration repeats it).
  for (std::size_t p = xml.find("nSeqEvento>"); p != std::string::npos; p = xml.find("nSeqEvento>", p + 1)) {
    const char antes = p > 0 ? xml[p - 1] : '\0';
    if (antes != '<' && antes != ':') continue;
    std::size_t i = p + 11;
    int n = 0, digitos = 0;
    // Reads at most four digits. A value is accepted only with 1 to 3 digits followed by '<', so
    // "nSeqEvento>12<" gives 12 while four digits are passed over.
    for (; i < xml.size() && xml[i] >= '0' && xml[i] <= '9' && digitos < 4; ++i, ++digitos) n = n * 10 + (xml[i] - '0');
    if (digitos > 0 && digitos < 4 && i < xml.size() && xml[i] == '<') return SequenciaEvento(n);
  }
  // No usable occurrence gives 1, the same as an event without a sequence.
  return 1;
}

bool ResumoDeEvento(const std::string& xml) {
  // A summary's document is a resEvento element; the event itself
  // (procEventoNFe) holds no element of that name.
  for (std::size_t p = xml.find("resEvento"); p != std::string::npos; p = xml.find("resEvento", p + 1)) {
    const char antes = p > 0 ? xml[p - 1] : '\0';
    // The nine letters must be followed by '>', '/' or whitespace, so a longer name that starts
    // with resEvento does not match.
    const char depois = p + 9 < xml.size() ? xml[p + 9] : '\0';
    if ((antes == '<' || antes == ':') && (depois == '>' || depois == '/' || depois == ' ' || depois == '\t' ||
                                            depois == '\r' || depois == '\n'))
      return true;
  }
  return false;
}

// An NF-e counts as stored only when its NFE row has an XML of file type 1 or 2.
bool TRepositorioDownload::VerificaNFeGravada(const std::string& chave) const {
  if (memoria_)
    if (const auto sabido = memoria_->NFeGravada(chave)) return *sabido;
  TMemTable t;
  Le(t,
     "SELECT NFE_ID FROM dbo.NFE  INNER JOIN dbo.NFE_XML XML ON(XML.NFEXML_FK_NFE = NFE_ID AND "
     "XML.NFEXML_TP_ARQUIVO IN(" + QuotedStr("1") + "," + QuotedStr("2") + ")) WHERE NFE.NFE_FK_EMPRESA = " +
         empresaID_ + " AND NFE.NFE_CHAVE = " + QuotedStr(chave),
     "NFE", "NFE_ID");
  return PrimeiroInteiro(t, "NFE_ID") > 0;
}

// An empty result is cached too, so an unknown code is asked for only once per consult repository.
std::string TRepositorioDownload::BuscaCodigoTipoEvento(const std::string& codigo) const {
  if (memoria_)
    if (const auto sabido = memoria_->TiposEvento.find(codigo); sabido != memoria_->TiposEvento.end())
      return sabido->second;
  TMemTable t;
  Le(t, "SELECT T.* FROM dbo.TIPO_EVENTOS T WHERE T.TPE_CODIGO = " + QuotedStr(codigo));
  std::string registrado = PrimeiroTexto(t, "TPE_CODIGO");
  if (memoria_) memoria_->TiposEvento[codigo] = registrado;
  return registrado;
}

// An id of 0 takes a new id from the sequence; any other id is used as given. An id still below 1
// raises before the row is built.
void TRepositorioDownload::InsereProcessamento(TLinhaProcessamento l, platform::TDateTime agora) const {
  TMemTable t;
  DeclaraProcessamento(t);
  TRestEntityTrelvano rest("NFE_PROCESSAMENTO", "NFPROC_ID", false);
  if (l.NFPROC_ID == 0) l.NFPROC_ID = NovoId(rest, "GERA_ID_PROCESSAMENTO");
  if (l.NFPROC_ID < 1) throw EErroCentral("não foi possível obter um novo id de GERA_ID_PROCESSAMENTO.");
  t.Append();
  // Empty texts and zero dates leave their columns unset instead of writing empty values.
  auto texto = [&](const char* campo, const std::string& v) {
    if (!v.empty()) t.FieldByName(campo).SetAsString(v);
  };
  auto data = [&](const char* campo, platform::TDateTime v) {
    if (v != 0) t.FieldByName(campo).SetAsDateTime(v);
  };
  t.FieldByName("NFPROC_ID").SetAsInteger(l.NFPROC_ID);
  t.FieldByName("NFPROC_FK_EMPRESA").SetAsString(empresaID_);
  texto("NFPROC_CHAVE", l.NFPROC_CHAVE);
  texto("NFPROC_TIPO", l.NFPROC_TIPO);
  if (l.NFPROC_SITUACAO_NFE) t.FieldByName("NFPROC_SITUACAO_NFE").SetAsInteger(*l.NFPROC_SITUACAO_NFE);
  // The recording time defaults to `agora` when the row brings none.
  data("NFPROC_DATA_HORA_GRAVACAO", l.NFPROC_DATA_HORA_GRAVACAO != 0 ? l.NFPROC_DATA_HORA_GRAVACAO : agora);
  texto("NFPROC_REGISTRO_PROCESSADO", l.NFPROC_REGISTRO_PROCESSADO);
  texto("NFPROC_CNPJ_EMIT", l.NFPROC_CNPJ_EMIT);
  texto("NFPROC_RAZAO_EMIT", l.NFPROC_RAZAO_EMIT);
  data("NFPROC_DATA_EVENTO", l.NFPROC_DATA_EVENTO);
  texto("NFPROC_SITUACAO_MANIFESTO", l.NFPROC_SITUACAO_MANIFESTO);
  texto("NFPROD_COD_EVENTO", l.NFPROD_COD_EVENTO);
  if (!l.NFPROC_XML.empty()) t.FieldByName("NFPROC_XML").SetAsBytes(l.NFPROC_XML);
  if (!l.NFPROC_XML_EVENTO.empty()) t.FieldByName("NFPROC_XML_EVENTO").SetAsBytes(l.NFPROC_XML_EVENTO);
  if (!usuarioID_.empty()) t.FieldByName("NFPROC_FK_USUARIO").SetAsString(usuarioID_);
  t.Post();
  // Whatever the answer, the run asks the server about this key again.
  if (memoria_) memoria_->Escreveu(l.NFPROC_CHAVE);
  GravaUmaVez(rest, [&] { return rest.put(t); });
}

// A missing row raises; otherwise the table is left on its first record.
void TRepositorioDownload::LeProcessamento(int id, TMemTable& tabela) const {
  DeclaraProcessamento(tabela);
  Le(tabela, "SELECT * FROM dbo.NFE_PROCESSAMENTO WHERE NFPROC_ID = " + std::to_string(id), "NFE_PROCESSAMENTO",
     "NFPROC_ID");
  if (tabela.RecordCount() < 1) throw EErroCentral("registro " + std::to_string(id) + " não encontrado no processamento.");
  tabela.First();
}

// When the table has a key column, the memory forgets only that key. Without it, the changed key
// is unknown, so the whole batch is forgotten.
void TRepositorioDownload::AtualizaProcessamento(TMemTable& tabela, int id) const {
  TRestEntityTrelvano rest("NFE_PROCESSAMENTO", "NFPROC_ID", false);
  if (memoria_) {
    if (auto* chave = tabela.FindField("NFPROC_CHAVE"))
      memoria_->Escreveu(chave->AsString());
    else
      memoria_->EsqueceLote();
  }
  GravaUmaVez(rest, [&] { return rest.post(tabela, std::to_string(id)); });
}

// Only the id is known here, not the key, so the whole batch is forgotten.
void TRepositorioDownload::ApagaProcessamento(int id) const {
  if (memoria_) memoria_->EsqueceLote();
  TMemTable t;
  TRestEntityTrelvano rest("NFE_PROCESSAMENTO", "NFPROC_ID", false);
  ExigeSucesso(rest.Delete(t, std::to_string(id)));
}

// Rows of the given state, excluding situation 3, oldest recording first. For state F, the IS NULL
// clause keeps rows with no event code, which the <> comparison alone would drop because SQL
// compares NULL as unknown.
std::vector<TPendente> TRepositorioDownload::ListaProcessamento(const std::string& registro) const {
  std::string sql =
      "SELECT N.NFPROC_ID,N.NFPROC_SITUACAO_MANIFESTO,N.NFPROC_CHAVE,N.NFPROC_TIPO,N.NFPROD_COD_EVENTO,"
      "N.NFPROC_RAZAO_EMIT FROM dbo.NFE_PROCESSAMENTO N WHERE N.NFPROC_REGISTRO_PROCESSADO = " +
      QuotedStr(registro) + " AND N.NFPROC_FK_EMPRESA = " + empresaID_ + " AND N.NFPROC_SITUACAO_NFE <> " +
      QuotedStr("3");
  if (registro == "F")
    sql += " AND ((NFPROD_COD_EVENTO <> " + QuotedStr("110111") + ") OR (NFPROD_COD_EVENTO IS NULL)) ";
  sql += " ORDER BY N.NFPROC_DATA_HORA_GRAVACAO ";
  TMemTable t;
  Declara(t, {{"NFPROC_ID", TFieldType::ftInteger},
              {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString},
              {"NFPROC_CHAVE", TFieldType::ftString},
              {"NFPROC_TIPO", TFieldType::ftString},
              {"NFPROD_COD_EVENTO", TFieldType::ftString},
              {"NFPROC_RAZAO_EMIT", TFieldType::ftString}});
  Le(t, sql);
  std::vector<TPendente> linhas;
  for (t.First(); !t.Eof(); t.Next())
    linhas.push_back({t.FieldByName("NFPROC_ID").AsInteger(), t.FieldByName("NFPROC_SITUACAO_MANIFESTO").AsString(),
                      t.FieldByName("NFPROC_CHAVE").AsString(), t.FieldByName("NFPROC_TIPO").AsString(),
                      t.FieldByName("NFPROD_COD_EVENTO").AsString(), t.FieldByName("NFPROC_RAZAO_EMIT").AsString()});
  return linhas;
}

// The result is cached per family, an empty list included. Rows are walked only when the first row
// has an id above 0.
std::vector<std::string> TRepositorioDownload::DiretoriosCopia(TFamiliaDFe familia) const {
  if (memoria_)
    if (const auto sabido = memoria_->Diretorios.find(familia); sabido != memoria_->Diretorios.end())
      return sabido->second;
  bool nfe = familia == TFamiliaDFe::NFe;
  TMemTable t;
  if (nfe)
    Le(t, "SELECT * FROM dbo.CONFIGURACAO_DIR_NFE WHERE CFDIRNFE_FK_EMP = " + empresaID_, "CONFIGURACAO_DIR_NFE",
       "CFDIRNFE_ID");
  else
    Le(t, "SELECT * FROM dbo.CONFIGURACAO_DIR_CTE WHERE CFDIRCTE_FK_EMP =  " + empresaID_);
  std::vector<std::string> dirs;
  if (PrimeiroInteiro(t, nfe ? "CFDIRNFE_ID" : "CFDIRCTE_ID") > 0)
    for (t.First(); !t.Eof(); t.Next()) dirs.push_back(t.FieldByName(nfe ? "CFDIRNFE_DIR" : "CFDIRCTE_DIR").AsString());
  if (memoria_) memoria_->Diretorios[familia] = dirs;
  return dirs;
}

// Preloads into the memory what single reads would otherwise ask for one at a time: the family's
// NSU rows in [nsuDe, nsuAte] and, for NF-e, the queue rows and stored NF-e of the given keys. An
// empty range (nsuDe > nsuAte) skips the NSU read. Keys are upper-cased as they are stored.
// Without the memory, nothing is read.
void TRepositorioDownload::LeLote(TFamiliaDFe familia, int64_t nsuDe, int64_t nsuAte,
                                  const std::vector<std::string>& chaves, int documentos) const {
  if (!memoria_) return;
  TMemoriaConsulta::TLote lote;
  lote.Familia = familia;
  const auto& d = NSUDe(familia);
  const std::string p = d.prefixo;
  if (nsuDe <= nsuAte) {
    TMemTable t;
    Le(t, "SELECT C." + p + "_NUMERO, C." + p + "_CHAVE FROM dbo." + d.tabela + " C WHERE C." + p + "_FK_EMP = " +
              empresaID_ + " AND C." + p + "_NUMERO >= " + std::to_string(nsuDe) + " AND C." + p +
              "_NUMERO <= " + std::to_string(nsuAte));
    lote.NSUDe = nsuDe;
    lote.NSUAte = nsuAte;
    auto* numero = t.FindField((p + "_NUMERO").c_str());
    auto* chave = t.FindField((p + "_CHAVE").c_str());
    // Rows with a null number are skipped; float numbers are truncated to integers.
    if (numero && chave)
      for (t.First(); !t.Eof(); t.Next())
        if (!numero->IsNull())
          lote.NSUs.emplace(static_cast<int64_t>(numero->AsFloat()), platform::AnsiUpperCase(chave->AsString()));
  }
  if (familia == TFamiliaDFe::NFe && !chaves.empty()) {
    std::string lista;
    // Each key is quoted and joined with commas into the IN list.
    for (const auto& c : chaves) lista += (lista.empty() ? "" : ",") + QuotedStr(c);
    TMemTable fila;
    Le(fila,
       "SELECT N.NFPROC_CHAVE,N.NFPROC_ID,N.NFPROC_TIPO,NFPROC_REGISTRO_PROCESSADO,NFPROC_SITUACAO_MANIFESTO FROM "
       "dbo.NFE_PROCESSAMENTO N WHERE ((N.NFPROC_REGISTRO_PROCESSADO = " + QuotedStr("N") +
           ") OR (N.NFPROC_REGISTRO_PROCESSADO = " + QuotedStr("P") + ") OR (N.NFPROC_REGISTRO_PROCESSADO = " +
           QuotedStr("F") + ")) AND N.NFPROC_TIPO = " + QuotedStr("N") + " AND N.NFPROC_FK_EMPRESA = " +
           empresaID_ + " AND N.NFPROC_CHAVE IN (" + lista + ")");
    if (fila.RecordCount() > 0 && fila.FindField("NFPROC_ID"))
      for (fila.First(); !fila.Eof(); fila.Next()) {
        TNotaProcessamento n{fila.FieldByName("NFPROC_ID").AsInteger(),
                             fila.FieldByName("NFPROC_REGISTRO_PROCESSADO").AsString(),
                             fila.FieldByName("NFPROC_SITUACAO_MANIFESTO").AsString()};
        if (n.NFPROC_ID < 1) continue;
        // The read of one key takes its first row, the oldest.
        auto [linha, nova] = lote.Fila.emplace(platform::AnsiUpperCase(fila.FieldByName("NFPROC_CHAVE").AsString()), n);
        // On a repeated key, a row with a lower id replaces the one kept.
        if (!nova && n.NFPROC_ID < linha->second.NFPROC_ID) linha->second = n;
      }
    TMemTable gravadas;
    Le(gravadas,
       "SELECT NFE.NFE_CHAVE FROM dbo.NFE  INNER JOIN dbo.NFE_XML XML ON(XML.NFEXML_FK_NFE = NFE_ID AND "
       "XML.NFEXML_TP_ARQUIVO IN(" + QuotedStr("1") + "," + QuotedStr("2") + ")) WHERE NFE.NFE_FK_EMPRESA = " +
           empresaID_ + " AND NFE.NFE_CHAVE IN (" + lista + ")");
    if (gravadas.RecordCount() > 0 && gravadas.FindField("NFE_CHAVE"))
      for (gravadas.First(); !gravadas.Eof(); gravadas.Next())
        lote.Gravadas.insert(platform::AnsiUpperCase(gravadas.FieldByName("NFE_CHAVE").AsString()));
    // Every key asked is recorded in the batch, whether or not it was found.
    for (const auto& c : chaves) lote.Chaves.insert(platform::AnsiUpperCase(c));
  }
  memoria_->ConheceLote(std::move(lote), documentos);
}

}  // namespace download
