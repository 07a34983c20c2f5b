/*
 * Reads and writes the central server's rows for a note's events (NFE_EVENTOS), its manifests
 * (NFE_USUARIO_MANIFESTOU) and the first consult of its events (NFE_DUPLICIDADE_EVENTO), through
 * REST entities and in-memory tables. Reads go through LeCentral, which empties the target table
 * before and after a failed read. Inserts go through Insere: a new id from a server sequence, one
 * appended record, a put whose reply Gravacao judges. The UmaVez variants wrap an insert between
 * two reads of the ids alike, so an existing row is not doubled and a concurrent double loses to
 * the lowest id. Exceptions from the REST layer come back as failures.
 */
#include "windows/manager/EventosCentral.h"

#include <exception>
#include <vector>
#include <utility>

#include "server/RestEntityTrelvano.h"
#include "windows/manager/DocumentosGerenciar.h"
#include "windows/manager/RepositorioGerenciar.h"
#include "platform/Text.h"

namespace gerenciar {

using platform::TFieldType;
using platform::TMemTable;

namespace {

using TCampos = std::vector<std::pair<const char*, TFieldType>>;

// The full column set of NFE_EVENTOS, used to read a note's row of one type in
// GravaEventoDoArquivo; the inserts build narrower lists so that absent optional fields stay null
// on the server.
const TCampos kCamposEvento = {{"NFE_EVENTOS_ID", TFieldType::ftInteger},
                               {"NFE_EVENTOS_FK_NFE", TFieldType::ftInteger},
                               {"NFE_EVENTOS_FK_TP_EVENTO", TFieldType::ftInteger},
                               {"NFE_EVENTOS_DATA_HORA", TFieldType::ftDateTime},
                               {"NFE_DATA_CADASTRO", TFieldType::ftDateTime},
                               {"NFE_EVENTOS_INTEGRADO", TFieldType::ftString},
                               {"NFE_EVENTOS_JUSTIFICATIVA", TFieldType::ftString},
                               {"NFE_FK_USUARIO", TFieldType::ftInteger}};

// Closing before clearing the definitions lets a table that is already open, such as a caller's
// tableChecaEvento, be declared again; the table ends open and empty, with exactly these columns
// in this order.
void Declara(TMemTable& t, const TCampos& campos) {
  t.Close();
  t.FieldDefs().Clear();
  for (const auto& c : campos) t.FieldDefs().Add(c.first, c.second);
  t.Open();
}

TResultadoCentral Sucesso() { return {true, {}}; }
// The server's reason without the facade's prefixes.
TResultadoCentral Falha(const std::string& erro) { return {false, MotivoFalha(erro)}; }

// A write's reply: done only when it says "Sucess:".
TResultadoCentral Gravacao(const std::string& resposta) {
  // A substring search, so the marker counts anywhere in the reply; an empty reply gets a fixed
  // reason rather than an empty one.
  if (resposta.find("Sucess:") != std::string::npos) return Sucesso();
  return resposta.empty() ? TResultadoCentral{false, "o servidor não confirmou a gravação."} : Falha(resposta);
}

// The first row's integer field; 0 without rows.
long long PrimeiroId(TMemTable& t, const char* campo) {
  // A missing column, an empty table and a null id all give 0, which callers read as "no row"; as
  // a side effect the cursor moves to the first record.
  auto* f = t.FindField(campo);
  if (!f || t.RecordCount() < 1) return 0;
  t.First();
  return f->IsNull() ? 0 : f->AsLargeInt();
}

// Appends one record to `t` (declared with `campos`), lets `preenche` fill it
// and inserts it into `tabela`; the id comes from `sequencia`.
template <class Fn>
TResultadoCentral Insere(const char* tabela, const char* chave, const char* sequencia, const TCampos& campos,
                         Fn preenche) {
  try {
    // A fresh entity for each call; getID asks the server for the next value of the named sequence
    // before anything is written, and a value of 0 or less stops the insert with nothing sent.
    TRestEntityTrelvano rest(tabela, chave, false);
    const int id = rest.getID(sequencia);
    if (id <= 0)
      return {false, "não foi possível obter um novo código (" + std::string(sequencia) + ") do servidor."};
    // The key is set before preenche runs, so the callback fills only the other fields; Post comes
    // before put so the appended record holds its values when the table is sent.
    TMemTable t;
    Declara(t, campos);
    t.Append();
    t.FieldByName(chave).SetAsInteger(id);
    preenche(t);
    t.Post();
    return Gravacao(rest.put(t));
  } catch (const std::exception& e) {
    // Any std::exception from the entity or the table becomes a failure carrying the reason that
    // MotivoFalha takes from its message.
    return Falha(e.what());
  }
}

// The ids `leitura` gives (one integer column), in the order read.
TResultadoCentral LeIds(const std::string& leitura, const char* campo, std::vector<long long>& ids) {
  // ids is cleared first, so a failed read leaves the caller an empty list; null ids and ids of 0
  // or less are dropped. Example: rows 12, null, 15 give {12, 15}.
  ids.clear();
  TMemTable t;
  Declara(t, {{campo, TFieldType::ftInteger}});
  const TResultadoCentral lido = LeCentral(t, leitura);
  if (!lido.Ok) return lido;
  for (t.First(); !t.Eof(); t.Next())
    if (const long long id = t.FieldByName(campo).IsNull() ? 0 : t.FieldByName(campo).AsLargeInt(); id > 0)
      ids.push_back(id);
  return lido;
}

// Inserts a row (`insere`) unless `leitura`, the ids of the rows alike by
// id, finds one; after an insert, every row alike but the first is removed.
// Two workstations that insert at the same moment cannot both miss the
// other's row in the read that follows their own insert (the later of the
// two reads sees both), and both keep the same one.
template <class Fn>
TResultadoCentral InsereUmaVez(const char* tabela, const char* chave, const std::string& leitura, Fn insere,
                               bool& inserido) {
  // If the first read finds any row alike, nothing is written and inserido stays false.
  inserido = false;
  std::vector<long long> ids;
  // Without knowing whether the row exists, a new one could double it.
  if (auto lido = LeIds(leitura, chave, ids); !lido.Ok) return lido;
  if (!ids.empty()) return Sucesso();
  const TResultadoCentral gravado = insere();
  if (!gravado.Ok) return gravado;
  inserido = true;
  // The row is written; a read or removal that fails here leaves at worst
  // the double the other workstation's own check removes.
  if (!LeIds(leitura, chave, ids).Ok) return gravado;
  // The reads given to this function end with ORDER BY on the id, so after the second read ids[0]
  // is the lowest id and is the one kept.
  try {
    TRestEntityTrelvano rest(tabela, chave, false);
    TMemTable vazia;
    // Starting at 1 removes every row but the first: ids {40, 41} delete only 41. An exception
    // ends the removals and is ignored; the result stays that of the insert.
    for (std::size_t i = 1; i < ids.size(); ++i) rest.Delete(vazia, std::to_string(ids[i]));
  } catch (const std::exception&) {
  }
  return gravado;
}

// Ids of a note's events of one type in ascending order, as InsereUmaVez expects; both values are
// integers, so nothing is quoted.
std::string LeituraEventos(int idNota, int tipo) {
  return "SELECT NFE_EVENTOS_ID FROM dbo.NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " + std::to_string(idNota) +
         " AND NFE_EVENTOS_FK_TP_EVENTO = " + std::to_string(tipo) + " ORDER BY NFE_EVENTOS_ID";
}

}  // namespace

// A table that is not open yet is not emptied; LeTabela is left to fill it.
TResultadoCentral LeCentral(TMemTable& tabela, const std::string& sql) {
  if (tabela.Active()) tabela.EmptyDataSet();
  const TLeitura lido = LeTabela(tabela, sql);
  if (lido.Ok) return Sucesso();
  if (tabela.Active()) tabela.EmptyDataSet();
  return Falha(lido.Erro);
}

TResultadoCentral ChecaEvento(TMemTable& tableChecaEvento, const std::string& codigoEvento, int idNota, bool& existe) {
  existe = false;
  // existe is reset first so a failed read reports false; the code is quoted with QuotedStr while
  // the note id goes in as an integer.
  Declara(tableChecaEvento, {{"NFE_EVENTOS_ID", TFieldType::ftInteger}, {"TPE_CODIGO", TFieldType::ftString}});
  auto r = LeCentral(tableChecaEvento,
                     "SELECT E.NFE_EVENTOS_ID, T.TPE_CODIGO FROM dbo.NFE_EVENTOS E INNER JOIN dbo.TIPO_EVENTOS T "
                     "ON(T.TPE_ID = E.NFE_EVENTOS_FK_TP_EVENTO) WHERE T.TPE_CODIGO = " +
                         platform::QuotedStr(codigoEvento) + " AND E.NFE_EVENTOS_FK_NFE = " + std::to_string(idNota));
  // Any matching row whose first id is 1 or more makes existe true.
  if (r.Ok) existe = PrimeiroId(tableChecaEvento, "NFE_EVENTOS_ID") >= 1;
  return r;
}

TResultadoCentral InsereEvento(const TNovoEvento& e) {
  // The record carries only the fields written: an absent field stays null
  // on the server, where a null one would be sent as 0 or "".
  std::vector<std::pair<const char*, TFieldType>> campos = {{"NFE_EVENTOS_ID", TFieldType::ftInteger},
                                                            {"NFE_EVENTOS_FK_NFE", TFieldType::ftInteger},
                                                            {"NFE_EVENTOS_FK_TP_EVENTO", TFieldType::ftInteger},
                                                            {"NFE_EVENTOS_DATA_HORA", TFieldType::ftDateTime},
                                                            {"NFE_DATA_CADASTRO", TFieldType::ftDateTime},
                                                            {"NFE_EVENTOS_INTEGRADO", TFieldType::ftString}};
  if (!e.justificativa.empty()) campos.push_back({"NFE_EVENTOS_JUSTIFICATIVA", TFieldType::ftString});
  if (!e.usuario.empty()) campos.push_back({"NFE_FK_USUARIO", TFieldType::ftInteger});
  // The lambda captures e by reference and runs inside Insere, before this call returns; the
  // integrated flag is always written as "N".
  return Insere("NFE_EVENTOS", "NFE_EVENTOS_ID", "GERA_ID_NFE_EVENTO", campos, [&](TMemTable& t) {
    t.FieldByName("NFE_EVENTOS_FK_NFE").SetAsInteger(e.idNota);
    t.FieldByName("NFE_EVENTOS_FK_TP_EVENTO").SetAsInteger(e.tipo);
    t.FieldByName("NFE_EVENTOS_DATA_HORA").SetAsDateTime(e.dataHora);
    t.FieldByName("NFE_DATA_CADASTRO").SetAsDateTime(e.dataCadastro);
    t.FieldByName("NFE_EVENTOS_INTEGRADO").SetAsString("N");
    if (!e.justificativa.empty()) t.FieldByName("NFE_EVENTOS_JUSTIFICATIVA").SetAsString(e.justificativa);
    if (!e.usuario.empty()) t.FieldByName("NFE_FK_USUARIO").SetAsString(e.usuario);
  });
}

// The check is by note and type only: an existing row of that type counts as the same event
// whatever its date or user.
TResultadoCentral InsereEventoUmaVez(const TNovoEvento& evento, bool& inserido) {
  return InsereUmaVez(
      "NFE_EVENTOS", "NFE_EVENTOS_ID", LeituraEventos(evento.idNota, evento.tipo),
      [&] { return InsereEvento(evento); }, inserido);
}

TResultadoCentral GravaEventoDoArquivo(int idNota, int tipo, platform::TDateTime dhRegEvento,
                                       const std::string& justificativa, platform::TDateTime agora) {
  TMemTable tableEventoNFe;
  Declara(tableEventoNFe, kCamposEvento);
  auto lido = LeCentral(tableEventoNFe, "SELECT * FROM dbo.NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE = " +
                                            std::to_string(idNota) +
                                            " AND NFE_EVENTOS_FK_TP_EVENTO = " + std::to_string(tipo));
  // Without knowing whether the row exists, a new one could double it.
  if (!lido.Ok) return lido;
  // With no row of this type, or a null id in the first row, the insert path runs; otherwise the
  // first row read is changed, and since this select has no ORDER BY, with several rows that is
  // the one the server returns first.
  const long long id = PrimeiroId(tableEventoNFe, "NFE_EVENTOS_ID");
  if (id == 0) {
    // The new row takes the file's registration time and agora as its registration date; no user
    // is set, so NFE_FK_USUARIO is left out of the record.
    TNovoEvento novo;
    novo.idNota = idNota;
    novo.tipo = tipo;
    novo.dataHora = dhRegEvento;
    novo.dataCadastro = agora;
    novo.justificativa = justificativa;
    bool inserido = false;
    return InsereEventoUmaVez(novo, inserido);
  }
  try {
    // Only the fields that change: the others (the user above all) keep their values.
    TMemTable alteracao;
    std::vector<std::pair<const char*, TFieldType>> campos = {{"NFE_EVENTOS_DATA_HORA", TFieldType::ftDateTime},
                                                              {"NFE_EVENTOS_INTEGRADO", TFieldType::ftString}};
    if (!justificativa.empty()) campos.push_back({"NFE_EVENTOS_JUSTIFICATIVA", TFieldType::ftString});
    Declara(alteracao, campos);
    alteracao.Append();
    alteracao.FieldByName("NFE_EVENTOS_DATA_HORA").SetAsDateTime(dhRegEvento);
    alteracao.FieldByName("NFE_EVENTOS_INTEGRADO").SetAsString("N");
    if (!justificativa.empty()) alteracao.FieldByName("NFE_EVENTOS_JUSTIFICATIVA").SetAsString(justificativa);
    alteracao.Post();
    // post sends the declared fields for the row whose id is given, and its reply is judged by
    // Gravacao as an insert's is.
    TRestEntityTrelvano rest("NFE_EVENTOS", "NFE_EVENTOS_ID", false);
    return Gravacao(rest.post(alteracao, std::to_string(id)));
  } catch (const std::exception& e) {
    return Falha(e.what());
  }
}

TResultadoCentral InsereManifesto(int idNota, const std::string& operacao, const std::string& usuario,
                                  const std::string& empresa, platform::TDateTime agora) {
  // Unlike InsereEvento, all six columns are always written; the new id comes from
  // GERA_ID_NFE_USUARIO.
  return Insere("NFE_USUARIO_MANIFESTOU", "NFEUSU_ID", "GERA_ID_NFE_USUARIO",
                {{"NFEUSU_ID", TFieldType::ftInteger},
                 {"NFEUSU_FK_USUARIO", TFieldType::ftInteger},
                 {"NFEUSU_FK_NFE", TFieldType::ftInteger},
                 {"NFEUSU_DATA_HORA", TFieldType::ftDateTime},
                 {"NFEUSU_OPERACAO", TFieldType::ftString},
                 {"NFEUSU_FK_EMPRESA", TFieldType::ftInteger}},
                [&](TMemTable& t) {
                  t.FieldByName("NFEUSU_FK_USUARIO").SetAsString(usuario);
                  t.FieldByName("NFEUSU_FK_NFE").SetAsInteger(idNota);
                  t.FieldByName("NFEUSU_DATA_HORA").SetAsDateTime(agora);
                  t.FieldByName("NFEUSU_OPERACAO").SetAsString(operacao);
                  t.FieldByName("NFEUSU_FK_EMPRESA").SetAsString(empresa);
                });
}

TResultadoCentral InsereManifestoUmaVez(int idNota, const std::string& operacao, const std::string& usuario,
                                        const std::string& empresa, platform::TDateTime agora, bool& inserido) {
  // One row per note and operation: the check ignores user and company, so a second user's
  // manifest of the same operation does not add a row.
  return InsereUmaVez(
      "NFE_USUARIO_MANIFESTOU", "NFEUSU_ID",
      "SELECT NFEUSU_ID FROM dbo.NFE_USUARIO_MANIFESTOU WHERE NFEUSU_FK_NFE = " + std::to_string(idNota) +
          " AND NFEUSU_OPERACAO = " + platform::QuotedStr(operacao) + " ORDER BY NFEUSU_ID",
      [&] { return InsereManifesto(idNota, operacao, usuario, empresa, agora); }, inserido);
}

TResultadoCentral RegistraConsultaEventos(int idNota, const std::string& chave, const std::string& empresa,
                                          platform::TDateTime agora, bool& inserido) {
  inserido = false;
  const TCampos campos = {{"NFEDUP_ID", TFieldType::ftInteger},
                          {"NFEDUP_FK_NFE", TFieldType::ftInteger},
                          {"NFEDUP_CHAVE", TFieldType::ftString},
                          {"NFEDUP_DATA_CONSULTA", TFieldType::ftDateTime},
                          {"NFEDUP_FK_EMPRESA", TFieldType::ftInteger}};
  TMemTable tableAddDuplicidade;
  Declara(tableAddDuplicidade, campos);
  auto lido = LeCentral(tableAddDuplicidade, "SELECT N.* FROM dbo.NFE_DUPLICIDADE_EVENTO N WHERE N.NFEDUP_FK_NFE = " +
                                                 std::to_string(idNota));
  if (!lido.Ok) return lido;
  // Any existing row for the note, whatever its key or company, counts as the consult already
  // recorded: success, with inserido false.
  if (PrimeiroId(tableAddDuplicidade, "NFEDUP_ID") != 0) return Sucesso();
  // A refused record does not keep the user from the consult.
  auto gravado = Insere("NFE_DUPLICIDADE_EVENTO", "NFEDUP_ID", "GERA_ID_NFE_DUPLICIDADE", campos, [&](TMemTable& t) {
    t.FieldByName("NFEDUP_FK_NFE").SetAsInteger(idNota);
    t.FieldByName("NFEDUP_CHAVE").SetAsString(chave);
    t.FieldByName("NFEDUP_DATA_CONSULTA").SetAsDateTime(agora);
    t.FieldByName("NFEDUP_FK_EMPRESA").SetAsString(empresa);
  });
  // The insert's outcome only sets inserido; the call returns success even when the write fails,
  // while a failed read above still returns failure.
  inserido = gravado.Ok;
  return Sucesso();
}

}  // namespace gerenciar
