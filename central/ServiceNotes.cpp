/*
 * Files each national NFS-e into the company's service invoice tables through the transaction tx_,
 * which every method here shares. Save decides which side of the note the company is on by
 * comparing CNPJ digits, then SaveTaken or SaveIssued looks for the note's row first and inserts
 * only when none matches, so a note that arrives again can only cancel its row or add a missing
 * file. Cancel works from a national key alone, on both tables, and also matches taken notes by
 * the number and issuer the key carries.
 */
#include "central/ServiceNotes.h"

#include <cctype>

#include "central/JsonValues.h"
#include "central/ReceivedNotes.h"

namespace central {

namespace {

// The national key holds the issuer's CNPJ (or CPF) and the note's number:
// municipality (7), environment (1), kind of registration (1), CNPJ or CPF
// (14), number (13), year and month (4), code (9), check digit (1).
constexpr size_t kKeySize = 50, kKeyIssuerAt = 9, kKeyIssuerSize = 14, kKeyNumberAt = 23, kKeyNumberSize = 13;

// Strips padding so the key's fixed-width fields match numbers stored without it: "0000000000123"
// gives "123"; an empty or all-zero text gives "0".
std::string WithoutLeadingZeros(const std::string& s) {
  auto p = s.find_first_not_of('0');
  return p == std::string::npos ? std::string("0") : s.substr(p);
}

// Empty fields of the note are stored as NULL, never as empty texts.
SqlValue TextOrNull(const std::string& s) { return s.empty() ? SqlValue(nullptr) : SqlValue(s); }

}  // namespace

ServiceNotes::Kind ServiceNotes::Save(std::int64_t company, const std::string& companyDocument,
                                      const NationalNFSe& note, const std::string& xml, bool cancelled) {
  const std::string empresa = DigitsOf(companyDocument);
  // With no digits in the company's document no note can match it, so nothing is recorded.
  if (empresa.empty()) return Kind::Other;
  // The issuer is checked first, so a note whose issuer and taker are both the company is recorded
  // only as issued.
  if (DigitsOf(note.issuerDocument) == empresa) {
    SaveIssued(company, note, xml, cancelled);
    return Kind::Issued;
  }
  if (DigitsOf(note.takerDocument) == empresa) {
    SaveTaken(company, note, xml, cancelled);
    return Kind::Taken;
  }
  return Kind::Other;
}

std::string ServiceNotes::MunicipalityName(const NationalNFSe& note) {
  // The name is looked up only by the issuer's code; with no code it stays empty, and the place of
  // issue is used only when it is that same code.
  if (note.issuerMunicipality.empty()) return {};
  auto r = tx_.Query("SELECT MI_NOME FROM MUNICIPIOS_IBGE WHERE MI_CODIGO = ? LIMIT 1", {note.issuerMunicipality});
  if (!r.empty() && !AsText(r[0]["MI_NOME"]).empty()) return AsText(r[0]["MI_NOME"]);
  // The note names its place of issue, which is the issuer's municipality as a rule.
  return note.issuePlace == note.issuerMunicipality ? note.issuePlaceName : std::string();
}

void ServiceNotes::SaveTaken(std::int64_t company, const NationalNFSe& note, const std::string& xml, bool cancelled) {
  // The issuer's CNPJ as the download window stores and looks for it: digits.
  const std::string emitente = DigitsOf(note.issuerDocument);
  // The stored row of this note, matched by company, number and issuer digits; when several match,
  // the lowest NFSTM_ID is used.
  auto r = tx_.Query(
      "SELECT NFSTM_ID, NFSTM_SITUACAO FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = ? AND "
      "NFSTM_NUMERO = ? AND NFSTM_CNPJ_EMIT = ? ORDER BY NFSTM_ID LIMIT 1",
      {company, note.number, emitente});
  std::int64_t id = 0;
  if (r.empty()) {
    id = tx_.NextValue("GERA_ID_NFS_TOMADOS", "NFS_TOMADOS", "NFSTM_ID");
    // The state code is stored only beside a municipality code, never on its own.
    const bool temMunicipio = !note.issuerMunicipality.empty();
    tx_.Insert("NFS_TOMADOS", {{"NFSTM_ID", id},
                               {"NFSTM_FK_EMPRESA", company},
                               {"NFSTM_NUMERO", note.number},
                               {"NFSTM_SERIE", std::string("0")},
                               {"NFSTM_DATA_EMISSAO", TextOrNull(note.issued)},
                               {"NFSTM_SITUACAO", std::string(cancelled ? "C" : "R")},
                               {"NFSTM_DATA_CADASTRO", NowText()},
                               {"NFSTM_VALOR", note.servicesValue},
                               {"NFSTM_CNPJ_EMIT", emitente},
                               {"NFSTM_RAZAO_EMIT", note.issuerName},
                               {"NFSTM_INTEGRADO", std::string("N")},
                               {"NFSTM_COD_UF", temMunicipio ? TextOrNull(note.issuerState) : SqlValue(nullptr)},
                               {"NFSTM_COD_MUNICIPIO", TextOrNull(note.issuerMunicipality)},
                               {"NFSTM__MUNICIPIO", TextOrNull(MunicipalityName(note))},
                               {"NFSTM_COD_VERIFICACAO", note.key},
                               {"NFSTM_OUTRAS_INFO", TextOrNull(note.otherInfo)},
                               {"NFSTM__INFO_COMPL", TextOrNull(note.complementaryInfo)}});
  } else {
    id = AsInt(r[0]["NFSTM_ID"]);
    // A stored row only moves from R to C, when the note comes cancelled, and NFSTM_INTEGRADO goes
    // back to N with that change; a note that comes not cancelled never turns a C row back to R.
    if (cancelled && AsText(r[0]["NFSTM_SITUACAO"]) == "R")
      tx_.Update("NFS_TOMADOS", {{"NFSTM_SITUACAO", std::string("C")}, {"NFSTM_INTEGRADO", std::string("N")}},
                 "NFSTM_ID = ?", {id});
  }
  // The note's file, unless the row has one already.
  if (tx_.Query("SELECT NFSTMDS_XML_ID FROM NFS_TOMADOS_XML WHERE NFSTMDS_XML_FK_NFS = ? LIMIT 1", {id}).empty())
    tx_.Insert("NFS_TOMADOS_XML",
               {{"NFSTMDS_XML_ID", tx_.NextValue("GERA_ID_NFS_TOMADOS_XML", "NFS_TOMADOS_XML", "NFSTMDS_XML_ID")},
                {"NFSTMDS_XML_FK_NFS", id},
                {"NFSTMDS_XML_ARQUIVO", SqlBytes{xml}},
                {"NFSTMDS_XML_INTEGRADO", std::string("0")}});
}

void ServiceNotes::SaveIssued(std::int64_t company, const NationalNFSe& note, const std::string& xml, bool cancelled) {
  const std::string digitos = DigitsOf(note.number);
  // Digits only and at most 18 of them, so std::stoll cannot overflow: "00123" passes and is
  // stored as 123, while "12-3" fails because its digits "123" differ from the text.
  if (digitos.empty() || digitos != note.number || digitos.size() > 18)
    throw QueuedXmlError("o número da NFS-e emitida não é um número inteiro: \"" + note.number + "\"");
  const std::int64_t numero = std::stoll(digitos);
  auto r = tx_.Query(
      "SELECT SERV_ID, SERV_SITUACAO FROM SERVICOS WHERE SERV_FK_EMPRESA = ? AND SERV_NUMERO = ? "
      "ORDER BY SERV_ID LIMIT 1",
      {company, numero});
  if (!r.empty()) {
    // An issued note already stored is at most cancelled; its row keeps the XML it had.
    if (cancelled && AsText(r[0]["SERV_SITUACAO"]) == "A")
      tx_.Update("SERVICOS", {{"SERV_SITUACAO", std::string("C")}, {"SERV_INTEGRADO", std::string("N")}}, "SERV_ID = ?",
                 {AsInt(r[0]["SERV_ID"])});
    return;
  }
  // A new issued row holds the national key both as verification code and as protocol, and the
  // note's net value, where a taken row holds the services value.
  tx_.Insert("SERVICOS", {{"SERV_ID", tx_.NextValue("GERA_ID_SERVICOS", "SERVICOS", "SERV_ID")},
                          {"SERV_FK_EMPRESA", company},
                          {"SERV_TIPO", std::string("P")},
                          {"SERV_NUMERO", numero},
                          {"SERV_CODIGO_VERIFICACAO", note.key},
                          {"SERV_DATA_DOCUMENTO", TextOrNull(note.issued)},
                          {"SERV_PROTOCOLO", note.key},
                          {"SERV_VALOR", note.netValue},
                          {"SERV_NOME_DEST_EMIT", note.takerName},
                          {"SERV_CNPJ_DEST_EMIT", DigitsOf(note.takerDocument)},
                          {"SERV_DESCRICAO", note.serviceDescription},
                          {"SERV_COD_MUNICIPIO", TextOrNull(note.serviceMunicipality)},
                          {"SERV_COD_TRIBUTACAO_MUNICIPIO", TextOrNull(note.municipalTaxCode)},
                          {"SERV_OUTRAS_INFORMACOES", TextOrNull(note.otherInfo)},
                          {"SERV_SITUACAO", std::string(cancelled ? "C" : "A")},
                          {"SERV_INTEGRADO", std::string("N")},
                          {"SERV_XML", SqlBytes{xml}}});
}

bool ServiceNotes::Cancel(std::int64_t company, const std::string& key) {
  // Issued rows match by the key alone and only while still 'A'; n adds up the rows changed in
  // both tables.
  int n = tx_.Update("SERVICOS", {{"SERV_SITUACAO", std::string("C")}, {"SERV_INTEGRADO", std::string("N")}},
                     "SERV_FK_EMPRESA = ? AND SERV_CODIGO_VERIFICACAO = ? AND SERV_SITUACAO = 'A'", {company, key});
  // The parenthesis opened here is closed where the condition is used, after the optional
  // alternative below is appended.
  std::string where = "NFSTM_FK_EMPRESA = ? AND NFSTM_SITUACAO = 'R' AND (NFSTM_COD_VERIFICACAO = ?";
  std::vector<SqlValue> params{company, key};
  if (key.size() == kKeySize && DigitsOf(key) == key) {
    // A note stored from its municipality carries the municipality's code:
    // it is found by its number and issuer.
    where += " OR (NFSTM_NUMERO = ? AND NFSTM_CNPJ_EMIT IN (?, ?))";
    const std::string emissor = key.substr(kKeyIssuerAt, kKeyIssuerSize);
    // The number without padding, the issuer's 14 digits, and, when those hold at most 11
    // significant digits, the same without its first three zeros, as a CPF is stored:
    // "00012345678901" also matches "12345678901".
    params.insert(params.end(), {WithoutLeadingZeros(key.substr(kKeyNumberAt, kKeyNumberSize)), emissor,
                                 WithoutLeadingZeros(emissor).size() <= 11 ? emissor.substr(3) : emissor});
  }
  n += tx_.Update("NFS_TOMADOS", {{"NFSTM_SITUACAO", std::string("C")}, {"NFSTM_INTEGRADO", std::string("N")}},
                  where + ")", params);
  // Nothing changed: still true when a row of that key exists in either table (one already
  // cancelled, say), false only when neither holds it; rows found only by number and issuer are
  // not looked for here.
  if (n > 0) return true;
  return !tx_.Query(
                 "SELECT 1 AS X FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = ? AND NFSTM_COD_VERIFICACAO = ? "
                 "UNION ALL SELECT 1 FROM SERVICOS WHERE SERV_FK_EMPRESA = ? AND SERV_CODIGO_VERIFICACAO = ?",
                 {company, key, company, key})
              .empty();
}

}  // namespace central
