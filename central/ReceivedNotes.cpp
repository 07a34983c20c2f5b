/*
 * Writes received NF-e and CT-e documents, and their events, into the central tables through one
 * transaction, and derives each document's situation and manifest state from its events. Save
 * finds or creates the NFE row keyed by company, key and kind. When that row already exists, Save
 * only raises its situation. Only for a full document with no stored XML yet does it fill the
 * document columns, store the XML, and add any items and references not already there. AddEvent
 * matches an incoming event to an existing row by type and sequence, or to a row without a
 * sequence that it then completes, before it inserts a new row. DeriveFromEvents reads all events
 * in time order to set the manifest and the cancellation.
 */
#include "central/ReceivedNotes.h"

#include <cctype>
#include <ctime>
#include <map>

#include "central/JsonValues.h"
#include "server/CNUtils.h"

namespace central {

namespace {

// Event types of TIPO_EVENTOS the derivation reads (fixed ids of the schema).
constexpr std::int64_t kCancelamento = 181, kConfirmacao = 184, kCiencia = 185, kDesconhecimento = 186,
                       kNaoRealizada = 187, kDesacordoCTe = 210, kConfirmacaoCTePelm = 226;
// The correction letter: a note may have several, numbered by their sequence.
const char* const kCodigoCartaCorrecao = "110110";

// The issuer's CNPJ or CPF as the lists show it ("61.585.865/0001-51").
std::string Masked(const std::string& document) {
  // Only 14 digits (CNPJ) or 11 digits (CPF) are masked; any other length is stored exactly as it
  // came.
  const std::string d = DigitsOf(document);
  return d.size() == 14 || d.size() == 11 ? TCNUtils::MascaraCNPJ(d, true) : document;
}

// Empty text is stored as NULL, so optional columns such as the issue date or an item's order
// number stay empty rather than holding an empty string.
SqlValue TextOrNull(const std::string& s) { return s.empty() ? SqlValue(nullptr) : SqlValue(s); }

// Orders situations so RaiseSituation can only move upward: cancelled 'C' is 2, denied 'D' is 1,
// and every other letter, including authorised 'A' and the zero char, is 0.
int Rank(char situation) { return situation == 'C' ? 2 : situation == 'D' ? 1 : 0; }

// The columns of a document's row that come from the document itself.
SqlFields DocumentFields(char kind, const ReceivedDocument& d, const std::string& companyDocument) {
  // Used both to create a row and to complete an existing one, so it holds only columns the
  // document itself supplies; keys, registration date and state flags are added by Save.
  SqlFields f{{"NFE_NUMERO", d.number},
              {"NFE_SERIE", d.series},
              {"NFE_DATA_EMISSAO", TextOrNull(d.issued)},
              {"NFE_VALOR", d.value},
              {"NFE_CNPJ_EMIT", Masked(d.issuerDocument)},
              {"NFE_RAZAO_EMIT", d.issuerName},
              {"NFE_INFO_ADICIONAL", TextOrNull(d.additionalInfo)}};
  if (kind == 'C') {
    // A CT-e counts as taken by the company when the taker's digits equal the company's digits, so
    // a masked and an unmasked CNPJ compare equal; an empty taker never matches.
    const bool tomador = !d.takerDocument.empty() && DigitsOf(d.takerDocument) == DigitsOf(companyDocument);
    f.emplace_back("NFE_TOMADOR_CTE", std::string(tomador ? "S" : "N"));
  } else if (!d.items.empty()) {
    // New items are related to no product yet.
    f.emplace_back("NFE_REL_PROD", std::string("N"));
  }
  return f;
}

}  // namespace

// Formats the current local time through localtime_r; the default format yields 19 characters,
// within the 32-byte buffer.
std::string NowText(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// Takes the lowest NFE_ID when several rows share company, key and kind, so repeated calls keep
// answering with the same row.
std::int64_t ReceivedNotes::Find(std::int64_t company, const std::string& key, char kind) {
  auto r = tx_.Query(
      "SELECT NFE_ID FROM NFE WHERE NFE_FK_EMPRESA = ? AND NFE_CHAVE = ? AND NFE_TIPO = ? "
      "ORDER BY NFE_ID LIMIT 1",
      {company, key, std::string(1, kind)});
  return r.empty() ? 0 : AsInt(r[0]["NFE_ID"]);
}

// Only an archive of type '1' counts; Save writes exactly that type, so this tells whether the
// full document is already stored.
bool ReceivedNotes::HasStoredXml(std::int64_t id) {
  return !tx_.Query("SELECT NFEXML_ID FROM NFE_XML WHERE NFEXML_FK_NFE = ? AND NFEXML_TP_ARQUIVO = '1' LIMIT 1", {id})
              .empty();
}

ReceivedNotes::Saved ReceivedNotes::Save(std::int64_t company, char kind, const ReceivedDocument& d,
                                         const std::string& xml, const std::string& companyDocument,
                                         std::int64_t user) {
  Saved s;
  // Looking up first keeps one row per company, key and kind: a summary seen earlier, or a
  // document sent again, lands on the existing row.
  s.id = Find(company, d.key, kind);
  if (s.id == 0) {
    SqlFields f = DocumentFields(kind, d, companyDocument);
    // Columns set only at creation: a missing situation (the zero char) becomes authorised 'A',
    // the manifest starts at 'S', and a user id of 0 or less is stored as NULL.
    f.insert(f.end(), {{"NFE_FK_EMPRESA", company},
                       {"NFE_CHAVE", d.key},
                       {"NFE_SITUACAO", std::string(1, d.situation ? d.situation : 'A')},
                       {"NFE_DATA_CADASTRO", NowText()},
                       {"NFE_SIT_MANIFESTO", std::string("S")},
                       {"NFE_TIPO", std::string(1, kind)},
                       {"NFE_FK_USUARIO_ALTEROU", user > 0 ? SqlValue(user) : SqlValue(nullptr)},
                       {"NFE_SIT_NF_PELM", std::string("P")},
                       {"NFE_SIT_NF_CLIENTE", std::string("N")},
                       {"NFE_INTEGRADO", std::string("N")}});
    // DocumentFields sets NFE_TOMADOR_CTE only for CT-e rows, so every other kind gets 'N' here.
    if (kind != 'C') f.emplace_back("NFE_TOMADOR_CTE", std::string("N"));
    s.id = tx_.Insert("NFE", f);
    s.created = true;
  } else {
    // An existing row never has its situation lowered; a row already cancelled stays 'C' when an
    // authorised summary arrives again.
    RaiseSituation(s.id, d.situation);
  }
  // Summaries (not full) and documents whose XML is already stored stop here, so the XML, items
  // and references are written at most once per row.
  if (!d.full || HasStoredXml(s.id)) return s;
  // The document completes a row known from its summary (or from nothing).
  if (!s.created) tx_.Update("NFE", DocumentFields(kind, d, companyDocument), "NFE_ID = ?", {s.id});
  // The XML goes in as bytes with archive type '1', the marker HasStoredXml looks for on the next
  // Save.
  tx_.Insert("NFE_XML",
             {{"NFEXML_FK_NFE", s.id}, {"NFEXML_TP_ARQUIVO", std::string("1")}, {"NFEXML_ARQUIVO", SqlBytes{xml}}});
  // Items are added only when the row has none at all, so existing items are never duplicated or
  // mixed with new ones.
  const bool hasItems = !tx_.Query("SELECT NFPROD_ID FROM NFE_PROD WHERE NFPROD_FK_NFE = ? LIMIT 1", {s.id}).empty();
  if (!hasItems)
    for (const auto& i : d.items)
      tx_.Insert("NFE_PROD", {{"NFPROD_FK_NFE", s.id},
                              {"NFPROD_CODPROD_EMIT", i.code},
                              {"NFPROD_DESCPROD_EMIT", i.description},
                              {"NFPROD_QTDE", i.quantity},
                              {"NFPROD_VALOR_UNITARIO", i.unitValue},
                              {"NFPROD_VALOR_TOTAL", i.total},
                              {"NFPROD_CFOP", i.cfop},
                              {"NFPROD_NCM", i.ncm},
                              {"NFPROD_NUM_PED", TextOrNull(i.order)},
                              {"NFPROD_NUM_ITEM_PED", TextOrNull(i.orderItem)},
                              {"NFPROD_CONTROLE_ESTOQUE", std::string("N")}});
  // Each referenced key is checked against NFE_REF for this note before it is inserted.
  for (const auto& ref : d.referencedKeys)
    if (tx_.Query("SELECT NREF_ID FROM NFE_REF WHERE NREF_FK_NFE = ? AND NREF_CHAVE_NFE_REF = ?", {s.id, ref}).empty())
      tx_.Insert("NFE_REF", {{"NREF_FK_NFE", s.id}, {"NREF_CHAVE_NFE_REF", ref}});
  return s;
}

void ReceivedNotes::RaiseSituation(std::int64_t id, char situation) {
  // Rank-0 situations (authorised or absent) return at once and never touch the row.
  if (Rank(situation) == 0) return;
  auto r = tx_.Query("SELECT NFE_SITUACAO FROM NFE WHERE NFE_ID = ?", {id});
  if (r.empty()) return;
  const std::string atual = AsText(r[0]["NFE_SITUACAO"]);
  // A stored empty situation counts as 'A'. Example: stored 'D' (rank 1) and incoming 'C' (rank 2)
  // updates to 'C'; stored 'C' and incoming 'D' leaves the row as it is.
  if (Rank(atual.empty() ? 'A' : atual[0]) < Rank(situation))
    tx_.Update("NFE", {{"NFE_SITUACAO", std::string(1, situation)}}, "NFE_ID = ?", {id});
}

bool ReceivedNotes::AddEvent(std::int64_t id, const DocumentEvent& e) {
  // The event code is resolved to its TIPO_EVENTOS id; an unknown code returns false with nothing
  // written.
  auto tipo = tx_.Query("SELECT TPE_ID FROM TIPO_EVENTOS WHERE TPE_CODIGO = ?", {e.code});
  if (tipo.empty()) return false;
  const std::int64_t tpe = AsInt(tipo[0]["TPE_ID"]);
  // A missing time becomes now and a sequence of 0 or less becomes 1; the matching below compares
  // against these defaults.
  const std::string when = e.when.empty() ? NowText() : e.when;
  const std::int64_t sequence = e.sequence > 0 ? e.sequence : 1;
  // An event is the document's, its type's and its sequence's: each
  // correction letter of a note is an event of its own. A row without a
  // sequence (a manifest the management window recorded, a row written
  // before the sequence was kept) stands for the first event of its type;
  // a correction letter's, only for the one registered at its time.
  const auto rows = tx_.Query(
      "SELECT NFE_EVENTOS_ID AS ID, NFE_EVENTOS_SEQUENCIA AS SEQ, NFE_EVENTOS_DATA_HORA = ?1 AS MESMA_HORA, "
      "NFE_EVENTOS_JUSTIFICATIVA AS JUSTIFICATIVA FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = ?2 AND "
      "NFE_EVENTOS_FK_TP_EVENTO = ?3 ORDER BY NFE_EVENTOS_ID",
      {when, id, tpe});
  const nlohmann::ordered_json* same = nullptr;
  // First pass: a row already carrying this exact sequence is the same event.
  for (const auto& r : rows)
    if (AsInt(r["SEQ"]) == sequence) {
      same = &r;
      break;
    }
  // Second pass, only when no sequence matched: a row without a sequence is taken when its time
  // equals this event's time, or, for any type but the correction letter, when this is sequence 1.
  // Example: a manifest row stored without a sequence matches an incoming sequence-1 confirmation
  // at any time; a correction letter of sequence 2 matches such a row only at the same time.
  if (!same)
    for (const auto& r : rows)
      if (AsInt(r["SEQ"]) == 0 &&
          (AsInt(r["MESMA_HORA"]) == 1 || (e.code != kCodigoCartaCorrecao && sequence == 1))) {
        same = &r;
        break;
      }
  if (same) {
    // The event itself, after its summary: the row takes what the summary
    // did not say.
    SqlFields f;
    // Only gaps are filled, the sequence when the row had none and the justification when the
    // row's is empty; values already recorded are never overwritten.
    if (AsInt((*same)["SEQ"]) == 0) f.emplace_back("NFE_EVENTOS_SEQUENCIA", sequence);
    if (AsText((*same)["JUSTIFICATIVA"]).empty() && !e.justification.empty())
      f.emplace_back("NFE_EVENTOS_JUSTIFICATIVA", e.justification);
    if (!f.empty()) tx_.Update("NFE_EVENTOS", f, "NFE_EVENTOS_ID = ?", {AsInt((*same)["ID"])});
    // A matched event returns true even when nothing needed updating, so a repeated delivery
    // leaves the table unchanged.
    return true;
  }
  // The id comes from the sequence the management window takes its ids from.
  tx_.Insert("NFE_EVENTOS", {{"NFE_EVENTOS_ID", tx_.NextValue("GERA_ID_NFE_EVENTO", "NFE_EVENTOS", "NFE_EVENTOS_ID")},
                             {"NFE_EVENTOS_FK_NFE", id},
                             {"NFE_EVENTOS_FK_TP_EVENTO", tpe},
                             {"NFE_EVENTOS_DATA_HORA", when},
                             {"NFE_DATA_CADASTRO", NowText()},
                             {"NFE_EVENTOS_INTEGRADO", std::string("N")},
                             {"NFE_EVENTOS_JUSTIFICATIVA", TextOrNull(e.justification)},
                             {"NFE_EVENTOS_SEQUENCIA", sequence}});
  return true;
}

bool ReceivedNotes::DeriveFromEvents(std::int64_t id) {
  auto nota = tx_.Query("SELECT NFE_TIPO, NFE_SITUACAO, NFE_SIT_MANIFESTO FROM NFE WHERE NFE_ID = ?", {id});
  if (nota.empty()) return false;
  const bool cte = AsText(nota[0]["NFE_TIPO"]) == "C";
  const std::map<std::int64_t, const char*> decisivos =
      cte ? std::map<std::int64_t, const char*>{{kDesacordoCTe, "A"}, {kConfirmacaoCTePelm, "M"}}
          : std::map<std::int64_t, const char*>{{kConfirmacao, "F"}, {kDesconhecimento, "D"}, {kNaoRealizada, "N"}};
  std::string manifesto = "S";
  bool ciencia = false, cancelada = false, decidido = false;
  // Events are read oldest first, by time then id, so the last decisive event wins; a confirmation
  // followed later by operation not performed leaves 'N'.
  for (const auto& ev : tx_.Query("SELECT NFE_EVENTOS_FK_TP_EVENTO AS T FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = ? "
                                  "ORDER BY NFE_EVENTOS_DATA_HORA, NFE_EVENTOS_ID",
                                  {id})) {
    const std::int64_t t = AsInt(ev["T"]);
    if (auto it = decisivos.find(t); it != decisivos.end()) {
      manifesto = it->second;
      decidido = true;
    }
    ciencia = ciencia || t == kCiencia;
    cancelada = cancelada || t == kCancelamento;
  }
  // An acknowledgement only counts for an NF-e with no decisive event; a CT-e without one stays
  // 'S'.
  if (!decidido && ciencia && !cte) manifesto = "C";
  SqlFields f;
  // Only differing columns are written, and nothing at all when both already match; the situation
  // is only ever set to cancelled here, never cleared.
  if (AsText(nota[0]["NFE_SIT_MANIFESTO"]) != manifesto) f.emplace_back("NFE_SIT_MANIFESTO", manifesto);
  if (cancelada && AsText(nota[0]["NFE_SITUACAO"]) != "C") f.emplace_back("NFE_SITUACAO", std::string("C"));
  if (!f.empty()) tx_.Update("NFE", f, "NFE_ID = ?", {id});
  return true;
}

}  // namespace central
