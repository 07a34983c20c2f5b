/*
 * Handles the company's voided number ranges. Valida checks and trims a typed range. SetContexto
 * must run first, because the list and range SQL, Grava and Carrega all use the company id it
 * stores. Grava reads the same range before it inserts a new row under a server-made id. Carrega
 * fills a caller's table, and Aplica then moves that table into tblNumInut. PreparaExclusao reads
 * tblNumInut's current row to decide whether Exclui may delete it.
 */
#include "windows/manager/NumeracaoInutilizada.h"

#include <cstdint>

#include "platform/DateTime.h"
#include "platform/MemTableJson.h"
#include "platform/MemTableTransfer.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace manager {

using platform::TFieldType;
using platform::QuotedStr;
using platform::TMemTable;

namespace {

// The text ends with "= " so that SqlLista can append the company id directly. SqlFaixa adds its
// AND clauses after that.
const char* const kSqlLista =
    "SELECT     NFENI_ID, NFENI_FK_EMPRESA,     NFENI_DE, NFENI_ATE, NFENI_SERIE,     NFENI_FK_USUARIO, "
    "NFENI_DATA_HORA,     NFENI_INTEGRADO FROM     dbo.NFE_NUMERACAO_INUTILIZADA N WHERE     N.NFENI_FK_EMPRESA = ";

// Present, digits only and at most `largura` of them.
void Confere(const std::string& valor, std::size_t largura, const char* mensagem, const char* mensagemLargura) {
  // The digit check runs before the width check, so a value that is not numeric always gets the
  // first message.
  if (!TCNUtils::isNumeric(valor)) throw EVORuException(mensagem);
  if (valor.size() > largura) throw EVORuException(mensagemLargura);
}

// A reply counts as success when it contains "Sucess:" anywhere.
bool Sucesso(const std::string& resposta) { return resposta.find("Sucess:") != std::string::npos; }

std::string Motivo(const std::string& resposta) {
  const std::string m = platform::Trim(resposta);
  // A blank reply is replaced by a fixed reason, so the error text is never left bare.
  return m.empty() ? "o servidor não respondeu" : m;
}

}  // namespace

// The list table has its columns from construction, so a grid can be bound to it before any read.
TNumeracaoInutilizada::TNumeracaoInutilizada() { DefineCampos(tblNumInut); }

void TNumeracaoInutilizada::SetContexto(const std::string& empresaID, const std::string& usuarioID) {
  empresaID_ = empresaID;
  usuarioID_ = usuarioID;
}

void TNumeracaoInutilizada::DefineCampos(TMemTable& t) {
  auto& d = t.FieldDefs();
  // The old definitions are cleared, so the same table can be redefined. Widths 9 and 3 match the
  // limits that Valida checks.
  d.Clear();
  d.Add("NFENI_ID", TFieldType::ftInteger);
  d.Add("NFENI_FK_EMPRESA", TFieldType::ftInteger);
  d.Add("NFENI_DE", TFieldType::ftWideString, 9);
  d.Add("NFENI_ATE", TFieldType::ftWideString, 9);
  d.Add("NFENI_SERIE", TFieldType::ftWideString, 3);
  d.Add("NFENI_FK_USUARIO", TFieldType::ftInteger);
  d.Add("NFENI_DATA_HORA", TFieldType::ftDateTime);
  d.Add("NFENI_INTEGRADO", TFieldType::ftWideString, 1);
}

TFaixaInutilizada TNumeracaoInutilizada::Valida(const TFaixaInutilizada& digitada) {
  // Each part is trimmed before it is checked, so " 12 " passes as "12" and the trimmed range is
  // what is returned.
  TFaixaInutilizada f{platform::Trim(digitada.De), platform::Trim(digitada.Ate), platform::Trim(digitada.Serie)};
  Confere(f.De, 9, "Informe o início do Intervalo [De].", "O número De deve ter no máximo 9 dígitos.");
  Confere(f.Ate, 9, "Informe o término do Intervalo [Até].", "O número Até deve ter no máximo 9 dígitos.");
  Confere(f.Serie, 3, "Informe a Série.", "A Série deve ter no máximo 3 dígitos.");
  const std::int64_t de = std::stoll(f.De);
  const std::int64_t ate = std::stoll(f.Ate);
  if (ate < de) throw EVORuException("O número De deve ser menor ou igual ao de Até.");
  // The count includes both ends. De 1 to Até 50 holds 50 numbers and passes. Até 51 holds 51 and
  // fails. De equal to Até holds 1.
  if (ate - de + 1 > 50) throw EVORuException("A Faixa máxima de Inutilização deve ser de 50 registros.");
  return f;
}

std::string TNumeracaoInutilizada::SqlLista() const { return kSqlLista + empresaID_; }

std::string TNumeracaoInutilizada::SqlFaixa(const TFaixaInutilizada& f) const {
  return SqlLista() + " " + "AND " + "    N.NFENI_DE = " + QuotedStr(f.De) + " " + "AND " +
         "    N.NFENI_ATE = " + QuotedStr(f.Ate) + " " + "AND " + "    N.NFENI_SERIE = " + QuotedStr(f.Serie);
}

TGravacaoFaixa TNumeracaoInutilizada::Grava(const TFaixaInutilizada& faixa) const {
  const std::string erro = "Erro ao salvar a Faixa de Numeração Inutilizada. ";
  // A company id that is not numeric stops the write before any request is sent.
  if (!TCNUtils::isNumeric(empresaID_)) throw EVORuException(erro + "Nenhuma empresa ativa.");
  TMemTable existente;
  DefineCampos(existente);
  {
    TRestEntityTrelvano leitura("", "", false);
    const std::string resposta = leitura.get(existente, TCNUtils::adjustParameter(SqlFaixa(faixa)));
    // Only a reply that starts with "ERRO" aborts. Any other reply lets the duplicate check read
    // whatever the table holds.
    if (resposta.rfind("ERRO", 0) == 0) throw EVORuException(erro + Motivo(resposta));
  }
  if (existente.Active() && !existente.IsEmpty()) {
    existente.First();
    // Only a first row whose id is not "0" counts as a duplicate. A row with id 0 does not block
    // the insert.
    if (existente.FieldByName("NFENI_ID").AsString() != "0") return TGravacaoFaixa::JaCadastrada;
  }

  TRestEntityTrelvano rest("NFE_NUMERACAO_INUTILIZADA", "NFENI_ID", false);
  const int id = rest.getID("GERA_ID_NFE_INUTILIZADA");
  // An id below 1 means the server gave none, and nothing is written.
  if (id < 1) throw EVORuException(erro + "Não foi possível obter o código do registro no servidor.");
  TMemTable nova;
  DefineCampos(nova);
  nova.Open();
  nova.Append();
  nova.FieldByName("NFENI_ID").SetAsInteger(id);
  nova.FieldByName("NFENI_FK_EMPRESA").SetAsString(empresaID_);
  nova.FieldByName("NFENI_DE").SetAsString(faixa.De);
  nova.FieldByName("NFENI_ATE").SetAsString(faixa.Ate);
  nova.FieldByName("NFENI_SERIE").SetAsString(faixa.Serie);
  // The user id is written only when it is numeric. Otherwise the field stays null.
  if (TCNUtils::isNumeric(usuarioID_)) nova.FieldByName("NFENI_FK_USUARIO").SetAsString(usuarioID_);
  nova.FieldByName("NFENI_DATA_HORA").SetAsDateTime(platform::Now());
  // New ranges start as not integrated ("N"). PreparaExclusao refuses rows marked "S".
  nova.FieldByName("NFENI_INTEGRADO").SetAsString("N");
  nova.Post();
  const std::string resposta = rest.put(nova);
  if (!Sucesso(resposta)) throw EVORuException(erro + Motivo(resposta));
  return TGravacaoFaixa::Gravada;
}

bool TNumeracaoInutilizada::Carrega(TMemTable& destino) const {
  // Without a numeric company the destination is left untouched and no read is made.
  if (!TCNUtils::isNumeric(empresaID_)) return false;
  DefineCampos(destino);
  LeListaCentral(destino, SqlLista());
  return true;
}

void TNumeracaoInutilizada::Exclui(const std::string& nfeniID) const {
  TMemTable vazia;
  TRestEntityTrelvano rest("NFE_NUMERACAO_INUTILIZADA", "NFENI_ID", false);
  // The delete sends an empty table together with the id.
  const std::string resposta = rest.Delete(vazia, nfeniID);
  if (!Sucesso(resposta)) throw EVORuException("Ocorreu um erro ao excluir o registro. " + Motivo(resposta));
}

void TNumeracaoInutilizada::Aplica(TMemTable& lida) {
  platform::TransfereTabela(lida, tblNumInut);
  // An empty or inactive result closes the list instead of leaving an empty open table.
  if (!tblNumInut.Active() || tblNumInut.IsEmpty()) {
    tblNumInut.Close();
    return;
  }
  tblNumInut.First();
  // A single row whose id is 0 also closes the list, the same way Grava ignores such a row.
  if (tblNumInut.FieldByName("NFENI_ID").AsInteger() == 0) tblNumInut.Close();
}

TExclusaoFaixa TNumeracaoInutilizada::PreparaExclusao(std::string& nfeniID) const {
  // The id is cleared first, so every refusal leaves the caller with an empty id.
  nfeniID.clear();
  if (!tblNumInut.Active() || tblNumInut.IsEmpty() || tblNumInut.RecNo() < 1) return TExclusaoFaixa::SemRegistro;
  if (tblNumInut.FieldByName("NFENI_INTEGRADO").AsString() == "S") return TExclusaoFaixa::Integrada;
  nfeniID = tblNumInut.FieldByName("NFENI_ID").AsString();
  // A missing id or an id of "0" is treated as no record at all.
  return nfeniID.empty() || nfeniID == "0" ? TExclusaoFaixa::SemRegistro : TExclusaoFaixa::Pode;
}

}  // namespace manager
