/*
 * Runs the management window's reads on the central server into in-memory tables. LeTabela wraps
 * each select and turns a failure reply or an exception into the text of a TLeitura. The Carrega
 * functions first declare or clear the table's fields, then read through LeTabela and judge the
 * result by the first row.
 */
#include "windows/manager/RepositorioGerenciar.h"

#include <exception>

#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"
#include "windows/manager/ConsultasGerenciar.h"
#include "windows/manager/TabelasGerenciar.h"

namespace gerenciar {

using platform::TMemTable;

namespace {

// The first row's integer `campo` (0 without rows or field).
long long PrimeiroId(TMemTable& t, const char* campo) {
  auto* f = t.FindField(campo);
  if (!f || t.RecordCount() < 1) return 0;
  // The cursor is moved to the first row before reading, since the load may leave it elsewhere; a
  // null id also counts as 0.
  t.First();
  return f->IsNull() ? 0 : f->AsLargeInt();
}

}  // namespace

TLeitura LeTabela(TMemTable& tabela, const std::string& sql, const platform::TAoProgredirLeitura& progresso) {
  TLeitura r;
  try {
    TRestEntityTrelvano rest("", "", false);
    const std::string resposta = rest.getLista(tabela, TCNUtils::adjustParameter(sql), progresso);
    // A reply that RespostaDeFalha flags becomes the error text as is, and Ok stays false.
    if (RespostaDeFalha(resposta)) {
      r.Erro = resposta;
      return r;
    }
    r.Ok = true;
  } catch (const std::exception& e) {
    // Any std::exception from the escaping or the REST call becomes the error text instead of
    // leaving the function.
    r.Erro = e.what();
  }
  return r;
}

bool CarregaConfiguracaoEmpresa(TMemTable& tableConfigEmpresa, const std::string& idEmpresa) {
  try {
    tableConfigEmpresa.Close();
    // With the field definitions cleared, the reply's columns shape this table, unlike the tables
    // set up by the Declara functions.
    tableConfigEmpresa.FieldDefs().Clear();
    if (!LeTabela(tableConfigEmpresa, SQLConfiguracaoEmpresa(idEmpresa)).Ok) return false;
    auto* serie = tableConfigEmpresa.FindField("EMP_CERTIFICADO");
    if (!serie || tableConfigEmpresa.RecordCount() < 1) return false;
    tableConfigEmpresa.First();
    return !serie->AsString().empty();
  } catch (...) {
    return false;
  }
}

bool ConfiguracaoUsaCentroCusto(const TMemTable& t) {
  try {
    const auto* f = t.FindField("CONFIG_USAR_CENTRO_CUSTO");
    return f && t.RecordCount() > 0 && f->AsString() == "S";
  } catch (...) {
    return false;
  }
}

bool CarregaEventosNota(TMemTable& tableViewEvento, const std::string& idNota, std::string* erro) {
  DeclaraEventos(tableViewEvento);
  const TLeitura r = LeTabela(tableViewEvento, SQLEventosNota(idNota));
  if (!r.Ok && erro) *erro = r.Erro;
  // The answer comes from the table's first row even when the read failed; the reason is only kept
  // when a pointer was given.
  return PrimeiroId(tableViewEvento, "NFE_EVENTOS_ID") > 0;
}

bool CarregaXMLNota(TMemTable& tableViewXML, const std::string& idNota, std::string* erro) {
  DeclaraXML(tableViewXML);
  const TLeitura r = LeTabela(tableViewXML, SQLXMLNota(idNota));
  if (!r.Ok) {
    if (erro) *erro = r.Erro;
    return false;
  }
  // The && stops early, so FieldByName only runs once PrimeiroId has found the NFEXML_ID field
  // with a row above 0.
  return PrimeiroId(tableViewXML, "NFEXML_ID") > 0 && !tableViewXML.FieldByName("NFEXML_ARQUIVO").AsString().empty();
}

}  // namespace gerenciar
