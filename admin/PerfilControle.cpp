/*
 * Logic of the profile editor, kept apart from its widgets. It builds profile searches from the
 * active company's id, reads the offered options and one profile joined with its rights, and turns
 * these into option rows with ticked boxes. GravaPerfil writes the profile row first and only then
 * the rights, one row per option, each inserted or updated by profile and option. Failures are
 * gathered into a result instead of being raised. The three public tables hold the records of the
 * last save.
 */
#include "admin/PerfilControle.h"

#include <memory>

#include "admin/ConfirmacaoServidor.h"
#include "admin/GravacaoCentral.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace admin {

using platform::TFieldType;
using platform::TMemTable;

namespace {

// The permission columns store "S" or "N", which MontaListaOpcoes compares against when it reads
// them back.
const char* SN(bool v) { return v ? "S" : "N"; }

// Single quotes are doubled inside the literal: O'X becomes 'O''X'.
std::string Aspas(const std::string& texto) { return "'" + platform::ReplaceAll(texto, "'", "''") + "'"; }

// Each failure goes on its own line, separated by "\r".
void Acrescenta(std::string& erros, const std::string& erro) { erros += (erros.empty() ? "" : "\r") + erro; }

// Fills the rights record `t` (in insert or edit mode) for option `o`.
void PoeDireito(TMemTable& t, int idPerfil, const TOpcaoPerfil& o) {
  t.FieldByName("PUD_FK_PERFIL_USUARIO").SetAsInteger(idPerfil);
  t.FieldByName("PUD_FK_OPCAO_PROGRAMA").SetAsInteger(o.OPP_ID);
  t.FieldByName("PUD_PERMISSAO_ACESSAR").SetAsString(SN(o.Acessa));
  t.FieldByName("PUD_PERMISSAO_EDITAR").SetAsString(SN(o.Editar));
  t.Post();
}

std::string FalhaDireito(const TOpcaoPerfil& o, const std::string& resposta) {
  return ComResposta("Não foi possível gravar os direitos da opção " + o.OPP_DESCRICAO + ".", resposta);
}

}  // namespace

TPerfilControle::TPerfilControle(const TDadosBasico& dados) : dados_(dados) {}

// A null permission object gives false.
bool TPerfilControle::PodeEditar(const TPerfilUsuario* perfil) { return perfil && perfil->PerfilEditar; }

void TPerfilControle::DeclaraListaPerfil(TMemTable& t) {
  DeclaraCampos(t, {{"PERF_ID", TFieldType::ftInteger},
                    {"PERF_DESCRICAO", TFieldType::ftString, 50},
                    {"PERF_FK_EMPRESA", TFieldType::ftInteger}});
}

void TPerfilControle::DeclaraOpcoes(TMemTable& t) {
  DeclaraCampos(t, {{"OPP_ID", TFieldType::ftInteger}, {"OPP_DESCRICAO", TFieldType::ftString, 50}});
}

void TPerfilControle::DeclaraDadoPerfil(TMemTable& t) {
  DeclaraCampos(t, {{"PERF_ID", TFieldType::ftInteger},
                    {"PERF_DESCRICAO", TFieldType::ftString, 50},
                    {"PERF_FK_EMPRESA", TFieldType::ftInteger},
                    {"PUD_FK_PERFIL_USUARIO", TFieldType::ftInteger},
                    {"PUD_FK_OPCAO_PROGRAMA", TFieldType::ftInteger},
                    {"PUD_PERMISSAO_ACESSAR", TFieldType::ftString, 1},
                    {"PUD_PERMISSAO_EDITAR", TFieldType::ftString, 1},
                    {"OPP_DESCRICAO", TFieldType::ftString, 50},
                    {"OPP_ID", TFieldType::ftInteger}});
}

void TPerfilControle::DeclaraDireitos(TMemTable& t) {
  DeclaraCampos(t, {{"PUD_FK_PERFIL_USUARIO", TFieldType::ftInteger},
                    {"PUD_FK_OPCAO_PROGRAMA", TFieldType::ftInteger},
                    {"PUD_PERMISSAO_ACESSAR", TFieldType::ftString, 1},
                    {"PUD_PERMISSAO_EDITAR", TFieldType::ftString, 1}});
}

std::string TPerfilControle::SqlPerfis(TCampoPesquisaPerfil campo, const std::string& texto) const {
  std::string sql = "SELECT * FROM PERFIL_USUARIO P WHERE P.PERF_FK_EMPRESA = " + dados_.EmpresaAtivaID;
  // A blank search returns every profile of the active company.
  if (platform::Trim(texto).empty()) return sql;
  if (campo == TCampoPesquisaPerfil::ID) {
    // The id goes into the SQL text: only a whole number may.
    if (!IdValido(platform::Trim(texto))) return {};
    return sql + " AND PERF_ID = " + platform::Trim(texto);
  }
  // The description search uses the untrimmed text with % on both sides, so "ven" matches any
  // description that contains it.
  return sql + " AND PERF_DESCRICAO LIKE " + Aspas("%" + texto + "%");
}

void TPerfilControle::BuscaPerfis(TCampoPesquisaPerfil campo, const std::string& texto, TMemTable& t) const {
  DeclaraListaPerfil(t);
  const std::string sql = SqlPerfis(campo, texto);
  // Nothing is read for a rejected ID search, so the list shows no rows.
  if (sql.empty()) return;
  LeListaCentral(t, sql);
}

void TPerfilControle::BuscaOpcoes(TMemTable& t) const {
  DeclaraOpcoes(t);
  std::string sql = "SELECT * FROM OPCAO_PROGRAMA WHERE OPP_ID NOT IN(4,5) ";
  if (!dados_.UsuarioClientePelm) sql += " AND OPP_ID NOT IN(8,9,11) ";
  sql += " ORDER BY OPP_ID ";
  LeListaCentral(t, sql);
}

void TPerfilControle::BuscaDireitosPerfil(const std::string& id, TMemTable& t) const {
  DeclaraDadoPerfil(t);
  LeListaCentral(t,
                 "SELECT P.*,D.*,O.OPP_DESCRICAO,O.OPP_ID FROM PERFIL_USUARIO P LEFT OUTER JOIN PERFIL_USUARIO_DIREITO D "
                 "ON(D.PUD_FK_PERFIL_USUARIO = P.PERF_ID) LEFT OUTER JOIN OPCAO_PROGRAMA O ON(O.OPP_ID = "
                 "D.PUD_FK_OPCAO_PROGRAMA) WHERE P.PERF_FK_EMPRESA = " +
                     dados_.EmpresaAtivaID + " AND P.PERF_ID = " + id + " ORDER BY O.OPP_ID ");
}

std::vector<TOpcaoPerfil> TPerfilControle::MontaListaOpcoes(TState estado, TMemTable& opcoes, TMemTable& dadoPerfil) {
  std::vector<TOpcaoPerfil> lista;
  if (!opcoes.Active()) return lista;
  for (opcoes.First(); !opcoes.Eof(); opcoes.Next()) {
    TOpcaoPerfil o;
    o.OPP_ID = opcoes.FieldByName("OPP_ID").AsInteger();
    o.OPP_DESCRICAO = opcoes.FieldByName("OPP_DESCRICAO").AsString();
    // Locate moves the cursor of `dadoPerfil` to the option's rights row. Without such a row, or
    // with TInsert, both boxes stay unticked.
    if (estado == TState::TAlterando && dadoPerfil.Active() && dadoPerfil.Locate("OPP_ID", std::int64_t{o.OPP_ID})) {
      o.Acessa = dadoPerfil.FieldByName("PUD_PERMISSAO_ACESSAR").AsString() == "S";
      o.Editar = dadoPerfil.FieldByName("PUD_PERMISSAO_EDITAR").AsString() == "S";
    }
    lista.push_back(o);
  }
  return lista;
}

TResultadoGravacaoPerfil TPerfilControle::GravaPerfil(TState estado, const std::string& idPerfil,
                                                      const std::string& descricao,
                                                      const std::vector<TOpcaoPerfil>& opcoes) {
  TResultadoGravacaoPerfil r;
  // The description is trimmed and uppercased, so "  vendas " is saved as "VENDAS".
  const std::string texto = platform::AnsiUpperCase(platform::Trim(descricao));
  int id = 0;
  try {
    if (estado == TState::TInsert) {
      TRestEntityTrelvano rest("PERFIL_USUARIO", "PERF_ID", false);
      DeclaraListaPerfil(tableListaPerfil);
      // This query matches no rows, so the table is open and empty for the single new record.
      LeTabela(rest, tableListaPerfil, "SELECT * FROM PERFIL_USUARIO P WHERE 1=2 ");
      id = NovoID(rest, "S_PERFIL_USUARIO");
      tableListaPerfil.Append();
      tableListaPerfil.FieldByName("PERF_ID").SetAsInteger(id);
      tableListaPerfil.FieldByName("PERF_DESCRICAO").SetAsString(texto);
      tableListaPerfil.FieldByName("PERF_FK_EMPRESA").SetAsString(dados_.EmpresaAtivaID);
      tableListaPerfil.Post();
      ConfirmaGravacao(rest.put(tableListaPerfil), "Não foi possível gravar o perfil.");
    } else {
      if (!IdValido(idPerfil)) throw EVORuException("Nenhum perfil selecionado para gravar.");
      TRestEntityTrelvano rest("PERFIL_USUARIO", "PERF_ID", false);
      DeclaraListaPerfil(tableUpdatePerfil);
      LeTabela(rest, tableUpdatePerfil, "SELECT * FROM dbo.PERFIL_USUARIO WHERE PERF_ID = " + idPerfil);
      // The profile must exist on the server before it is edited; an id that is 0 or missing is
      // taken as not found.
      if (PrimeiroInteiro(tableUpdatePerfil, "PERF_ID") <= 0)
        throw EVORuException("O perfil não foi encontrado no servidor.");
      tableUpdatePerfil.Edit();
      tableUpdatePerfil.FieldByName("PERF_DESCRICAO").SetAsString(texto);
      tableUpdatePerfil.Post();
      ConfirmaGravacao(rest.post(tableUpdatePerfil, idPerfil), "Não foi possível gravar o perfil.");
      // The numeric id is reused below as the key of every rights row.
      id = std::stoi(idPerfil);
    }
  } catch (const std::exception& e) {
    r.Sucesso = false;
    r.Erros = e.what();
    return r;
  }
  r.PerfilGravado = true;

  // The rights, one row per option shown; a failed one does not stop the others.
  const bool novo = estado == TState::TInsert;
  // New rows go in by the profile; existing ones are updated by both keys.
  auto entidade = novo ? std::make_unique<TRestEntityTrelvano>("PERFIL_USUARIO_DIREITO", "PUD_FK_PERFIL_USUARIO", false)
                       : std::make_unique<TRestEntityTrelvano>("PERFIL_USUARIO_DIREITO", "PUD_FK_PERFIL_USUARIO",
                                                               "PUD_FK_OPCAO_PROGRAMA", false);
  auto& rest = *entidade;
  DeclaraDireitos(tableUpdateDadosPerfil);
  // When editing, the stored rights are read first; if that read fails, the profile stays saved
  // (PerfilGravado true) but the result reports failure.
  if (!novo &&
      !LeTabela(rest, tableUpdateDadosPerfil,
                "SELECT * FROM PERFIL_USUARIO_DIREITO WHERE PUD_FK_PERFIL_USUARIO = " + std::to_string(id))) {
    // Without the stored rows an existing right would be taken for a new one.
    r.Sucesso = false;
    r.Erros = "Não foi possível ler os direitos gravados do perfil. Os direitos não foram gravados.";
    return r;
  }
  for (const auto& o : opcoes) {
    // Rows without a real option id are skipped.
    if (o.OPP_ID <= 0) continue;
    try {
      auto& t = tableUpdateDadosPerfil;
      std::string resposta;
      // An existing row is edited and sent with both keys; otherwise a new row is appended and
      // inserted. A new profile always takes the insert path.
      if (!novo && t.Locate("PUD_FK_PERFIL_USUARIO;PUD_FK_OPCAO_PROGRAMA",
                            {std::int64_t{id}, std::int64_t{o.OPP_ID}})) {
        t.Edit();
        PoeDireito(t, id, o);
        resposta = rest.post(t, std::to_string(id), std::to_string(o.OPP_ID));
      } else {
        t.Append();
        PoeDireito(t, id, o);
        resposta = rest.put(t);
      }
      // A refused option only adds its line to the errors; the loop goes on with the next option.
      if (!GravouComSucesso(resposta)) {
        r.Sucesso = false;
        Acrescenta(r.Erros, FalhaDireito(o, resposta));
      }
    } catch (const std::exception& e) {
      r.Sucesso = false;
      Acrescenta(r.Erros, FalhaDireito(o, e.what()));
    }
  }
  return r;
}

}  // namespace admin
