/*
 * Drives the user register of the active company without any widget. It lists the USUARIO_EMPRESA
 * links joined to CT_USUARIO accounts and their profiles, and sorts a typed address into linked,
 * existing or new. It fills TDadosUsuario from the list row or from the account check, and saves
 * account and link through TRestEntityTrelvano. A save runs GravaUsuario, then GravaConta on
 * CT_USUARIO, then GravaVinculo on USUARIO_EMPRESA; iState chooses insert or edit in both. FDados
 * gives the company to the list, link and profile queries, and FContaPendente carries an account
 * written by one save into the next when its link failed.
 */
#include "admin/CadUsuarioControle.h"

#include <openssl/rand.h>

#include "admin/GravacaoCentral.h"
#include "admin/SendEmail.h"
#include "platform/AppFolder.h"
#include "platform/Hash.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace admin {
namespace {

using platform::TFieldType;

// Columns of a CT_USUARIO row as the account check and the account save read and write it;
// CTUSU_HASH holds the 32 hex digits of GeraHashAtivacao.
void DeclaraUsuario(platform::TMemTable& t) {
  DeclaraCampos(t, {{"CTUSU_ID", TFieldType::ftInteger},
                    {"CTUSU_EMAIL", TFieldType::ftString, 100},
                    {"CTUSU_NOME", TFieldType::ftString, 40},
                    {"CTUSU_SENHA", TFieldType::ftString},
                    {"CTUSU_SITUACAO", TFieldType::ftString, 2},
                    {"CTUSU_ADMIN", TFieldType::ftString, 2},
                    {"CTUSU_LIBERADO", TFieldType::ftString, 1},
                    {"CTUSU_HASH", TFieldType::ftString, 32},
                    {"CTUSU_FK_USUARIO", TFieldType::ftInteger},
                    {"CTUSU_CLIENTE_PELM", TFieldType::ftString, 1},
                    {"CTUSU_MASTER", TFieldType::ftString, 1}});
}

// Columns of a USUARIO_EMPRESA row for GravaVinculo; the insert clears USUEMP_DATA_LIMITE and the
// edit leaves it as read.
void DeclaraVinculo(platform::TMemTable& t) {
  DeclaraCampos(t, {{"USUEMP_ID", TFieldType::ftInteger},
                    {"USUEMP_FK_USUARIO", TFieldType::ftInteger},
                    {"USUEMP_FK_EMPRESA", TFieldType::ftInteger},
                    {"USUEMP_FK_PERFIL_USUARIO", TFieldType::ftInteger},
                    {"USUEMP_DOC_DIGITAIS_ACESSO", TFieldType::ftString, 1},
                    {"USUEMP_DATA_LIMITE", TFieldType::ftDateTime}});
}

// Turns a stored CTUSU_SENHA back into the typed password with ChaveCriptografia; an empty stored
// value gives an empty password without calling the decryption.
std::string Restaura(const std::string& senha) {
  if (senha.empty()) return {};
  try {
    return TCNUtils::Criptografia("D", senha, ChaveCriptografia);
  } catch (const std::exception&) {
    return {};  // not a scrambled value: no password
  }
}

std::string Minusculo(const std::string& email) { return platform::LowerCase(platform::Trim(email)); }

}  // namespace

// Declares the columns of the grid table, the link check, the account check and the profiles, so
// the field lookups of the other methods find them before any read.
TCadUsuarioControle::TCadUsuarioControle() {
  DeclaraLista(tbListaUsuario);
  DeclaraCampos(tbChecaUsuarioEmpresa, {{"USUEMP_ID", TFieldType::ftInteger}});
  DeclaraUsuario(tbChecaUsuario);
  DeclaraCampos(tablePerfil, {{"PERF_ID", TFieldType::ftInteger},
                              {"PERF_DESCRICAO", TFieldType::ftString, 50},
                              {"PERF_FK_EMPRESA", TFieldType::ftInteger}});
}

// The first call with EmpresaAtivaID "12" and nothing remembered returns true and keeps "12"; a
// second call with "12" returns false. An empty company id on the first call equals the empty
// remembered value, so false is returned.
bool TCadUsuarioControle::TrocaEmpresa() {
  if (FDados.EmpresaAtivaID == UltimaEmpresaAtiva) return false;
  UltimaEmpresaAtiva = FDados.EmpresaAtivaID;
  return true;
}

std::string TCadUsuarioControle::Cabecalho() const { return CabecalhoEmpresa(FDados); }

// A profile, when given, decides alone, even for firm staff; without one, only
// UsuarioFuncionarioPelm equal to "S" allows editing.
bool TCadUsuarioControle::PodeEditar(const TDadosBasico& d, const TPerfilUsuario* perfil) {
  if (perfil) return perfil->UsuarioEditar;
  return d.UsuarioFuncionarioPelm == "S";
}

// The same account columns as DeclaraUsuario plus CPF and phone, then the link columns and the
// profile description, matching the C.*, U.* and PERF_DESCRICAO of SqlLista.
void TCadUsuarioControle::DeclaraLista(platform::TMemTable& t) {
  DeclaraCampos(t, {{"CTUSU_SITUACAO", TFieldType::ftString, 2},
                    {"CTUSU_ID", TFieldType::ftInteger},
                    {"CTUSU_EMAIL", TFieldType::ftString, 100},
                    {"CTUSU_NOME", TFieldType::ftString, 40},
                    {"CTUSU_SENHA", TFieldType::ftString},
                    {"CTUSU_ADMIN", TFieldType::ftString, 2},
                    {"CTUSU_LIBERADO", TFieldType::ftString, 1},
                    {"CTUSU_HASH", TFieldType::ftString, 32},
                    {"CTUSU_FK_USUARIO", TFieldType::ftInteger},
                    {"CTUSU_CLIENTE_PELM", TFieldType::ftString, 1},
                    {"CTUSU_MASTER", TFieldType::ftString, 1},
                    {"CTUSU_CPF", TFieldType::ftString, 14},
                    {"CTUSU_TELEFONE", TFieldType::ftString, 15},
                    {"USUEMP_ID", TFieldType::ftInteger},
                    {"USUEMP_FK_USUARIO", TFieldType::ftInteger},
                    {"USUEMP_FK_EMPRESA", TFieldType::ftInteger},
                    {"USUEMP_FK_PERFIL_USUARIO", TFieldType::ftInteger},
                    {"USUEMP_PERMISSAO_ACESSO", TFieldType::ftString, 2},
                    {"USUEMP_DOC_DIGITAIS_ACESSO", TFieldType::ftString, 1},
                    {"USUEMP_DATA_LIMITE", TFieldType::ftDateTime},
                    {"PERF_DESCRICAO", TFieldType::ftString, 50}});
}

// The company id is appended as text. The LEFT OUTER JOIN keeps links without a profile, with an
// empty PERF_DESCRICAO. Example: campo Email, texto "ana" and ordem 2 add " AND CTUSU_EMAIL LIKE
// '%ana%' ORDER BY CTUSU_NOME".
std::string TCadUsuarioControle::SqlLista(TCampoPesquisaUsuario campo, const std::string& texto, int ordem) const {
  std::string sql =
      "SELECT C.*,U.*,PERF_DESCRICAO FROM USUARIO_EMPRESA U  INNER JOIN dbo.CT_USUARIO C ON(C.CTUSU_ID = "
      "U.USUEMP_FK_USUARIO) LEFT OUTER JOIN PERFIL_USUARIO ON(PERF_ID = U.USUEMP_FK_PERFIL_USUARIO) WHERE "
      "U.USUEMP_FK_EMPRESA =  " +
      FDados.EmpresaAtivaID;
  // A blank search adds no filter; the pattern itself uses the text as typed, untrimmed.
  if (!platform::Trim(texto).empty())
    sql += std::string(campo == TCampoPesquisaUsuario::Nome ? " AND CTUSU_NOME LIKE " : " AND CTUSU_EMAIL LIKE ") +
           platform::QuotedStr("%" + texto + "%");
  // Only ordem 1 sorts by e-mail; any other value sorts by name.
  sql += ordem == 1 ? " ORDER BY CTUSU_EMAIL" : " ORDER BY CTUSU_NOME";
  return sql;
}

bool TCadUsuarioControle::getDados(platform::TMemTable& destino, TCampoPesquisaUsuario campo,
                                   const std::string& texto, int ordem) const {
  // The columns are declared before the id check, so on false the caller still has a table with
  // the list's layout.
  DeclaraLista(destino);
  if (!IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, SqlLista(campo, texto, ordem));
  return true;
}

// The only form check is an "@" anywhere: " X@Y " passes and returns "x@y".
std::string TCadUsuarioControle::ValidaEmailNovo(const std::string& digitado) {
  const std::string email = Minusculo(digitado);
  if (email.empty()) throw EVORuException("Erro. E-Mail inválido.");
  if (email.find('@') == std::string::npos) throw EVORuException("Erro. E-Mail inválido. Verifique!");
  return email;
}

// Compares with the trimmed address as given, without lower-casing it; a USUEMP_ID above zero in
// the first row means the address is already linked to the active company.
bool TCadUsuarioControle::EmailVinculadoEmpresa(const std::string& email) {
  TRestEntityTrelvano rest("", "", false);
  LeTabela(rest, tbChecaUsuarioEmpresa,
           "SELECT E.USUEMP_ID FROM dbo.USUARIO_EMPRESA E INNER JOIN dbo.CT_USUARIO C ON(C.CTUSU_ID = "
           "E.USUEMP_FK_USUARIO) WHERE E.USUEMP_FK_EMPRESA = " +
               FDados.EmpresaAtivaID + " AND C.CTUSU_EMAIL = " + platform::QuotedStr(platform::Trim(email)));
  return PrimeiroInteiro(tbChecaUsuarioEmpresa, "USUEMP_ID") > 0;
}

// The whole account row stays in tbChecaUsuario, where CarregaUsuarioExistente later reads it; a
// CTUSU_ID above zero in the first row means the account was found.
bool TCadUsuarioControle::UsuarioCadastrado(const std::string& email) {
  TRestEntityTrelvano rest("", "", false);
  LeTabela(rest, tbChecaUsuario,
           "SELECT C.* FROM dbo.CT_USUARIO C WHERE C.CTUSU_EMAIL = " + platform::QuotedStr(platform::Trim(email)));
  return PrimeiroInteiro(tbChecaUsuario, "CTUSU_ID") > 0;
}

// Always returns true; a failure shows only as an exception from LeListaCentral.
bool TCadUsuarioControle::CarregaPerfis() {
  LeListaCentral(tablePerfil, "SELECT * FROM PERFIL_USUARIO P WHERE P.PERF_FK_EMPRESA = " + FDados.EmpresaAtivaID);
  return true;
}

// Names in row order; a table without a PERF_DESCRICAO column gives an empty list.
std::vector<std::string> TCadUsuarioControle::CarregaComboPerfil() const {
  std::vector<std::string> nomes;
  const auto* f = tablePerfil.FindField("PERF_DESCRICAO");
  if (!f) return nomes;
  for (int r = 0; r < tablePerfil.RecordCount(); ++r)
    nomes.push_back(tablePerfil.CellText(r, static_cast<std::size_t>(f->Index())));
  return nomes;
}

// Returns the PERF_ID of the first row whose description equals nome exactly, so with two profiles
// of the same name the first one wins; 0 when nothing matches or a column is missing.
int TCadUsuarioControle::IdPerfil(const std::string& nome) const {
  const auto* id = tablePerfil.FindField("PERF_ID");
  const auto* desc = tablePerfil.FindField("PERF_DESCRICAO");
  if (!id || !desc) return 0;
  for (int r = 0; r < tablePerfil.RecordCount(); ++r)
    if (tablePerfil.CellText(r, static_cast<std::size_t>(desc->Index())) == nome)
      return static_cast<int>(platform::ValueAsInt64(tablePerfil.Cell(r, static_cast<std::size_t>(id->Index()))));
  return 0;
}

// The profiles are loaded in every case, a refused address included. For a linked address
// UsuarioCadastrado is not called, so tbChecaUsuario keeps whatever an earlier check left there.
TEmailNovo TCadUsuarioControle::VerificaEmail(const std::string& email) {
  const bool vinculado = EmailVinculadoEmpresa(email);
  CarregaPerfis();
  if (vinculado) return TEmailNovo::Vinculado;
  return UsuarioCadastrado(email) ? TEmailNovo::Existente : TEmailNovo::Novo;
}

// Reads row 0 of the account check; a missing column or an empty table gives an empty string. The
// profile stays empty, so ValidaGravacao asks for one, and the e-mail edit stays enabled.
TDadosUsuario TCadUsuarioControle::CarregaUsuarioExistente() const {
  const platform::TMemTable& t = tbChecaUsuario;
  auto campo = [&](const char* nome) {
    const auto* f = t.FindField(nome);
    return f && !t.IsEmpty() ? t.CellText(0, static_cast<std::size_t>(f->Index())) : std::string();
  };
  TDadosUsuario d;
  d.ID = campo("CTUSU_ID");
  d.Nome = campo("CTUSU_NOME");
  d.Email = campo("CTUSU_EMAIL");
  d.Senha = d.ConfirmaSenha = Restaura(campo("CTUSU_SENHA"));
  // Only "A" counts as active; any other situation value, an empty one included, shows as
  // inactive.
  d.Ativo = campo("CTUSU_SITUACAO") == "A";
  d.EmailHabilitado = true;
  d.ArquivosDigitais = false;
  return d;
}

// Only the address and the disabled e-mail edit are set; ID stays empty, so the save creates an
// account, and Ativo keeps its default of true.
TDadosUsuario TCadUsuarioControle::NovoEndereco(const std::string& digitado) {
  TDadosUsuario d;
  d.Email = digitado;
  d.EmailHabilitado = false;
  return d;
}

// FieldByName reads the list's current row. USUEMP_DOC_DIGITAIS_ACESSO "R" marks digital files as
// checked and any other value does not; a null access limit becomes 0.
TDadosUsuario TCadUsuarioControle::CarregaCampos() {
  if (!tbListaUsuario.Active() || tbListaUsuario.IsEmpty()) throw EVORuException("Não há dados para serem editados!");
  auto& t = tbListaUsuario;
  TDadosUsuario d;
  d.ID = t.FieldByName("CTUSU_ID").AsString();
  d.Nome = t.FieldByName("CTUSU_NOME").AsString();
  d.Email = t.FieldByName("CTUSU_EMAIL").AsString();
  d.Senha = d.ConfirmaSenha = Restaura(t.FieldByName("CTUSU_SENHA").AsString());
  d.Ativo = t.FieldByName("CTUSU_SITUACAO").AsString() == "A";
  d.ArquivosDigitais = t.FieldByName("USUEMP_DOC_DIGITAIS_ACESSO").AsString() == "R";
  const auto& limite = t.FieldByName("USUEMP_DATA_LIMITE");
  d.DataAcesso = limite.IsNull() ? 0 : limite.AsDateTime();
  d.Perfil = t.FieldByName("PERF_DESCRICAO").AsString();
  return d;
}

// The ini file is read again on every call.
std::string TCadUsuarioControle::EmailMantenedor() {
  platform::TMemIniFile ini(platform::AppFolder() / "cadastro.ini");
  return Minusculo(ini.ReadString("USUARIOS", "MANTENEDOR"));
}

// The checks run in order: a new address always shows the password; then an edited address equal
// to the logged one, both trimmed and lower-cased so "ANA@x " matches "ana@x"; then the logged
// user being the maintainer. An empty logged e-mail matches neither.
bool TCadUsuarioControle::SenhaVisivel(const std::string& emailEditado, bool enderecoNovo) const {
  if (enderecoNovo) return true;
  const std::string logado = Minusculo(FDados.UsuarioLogadoEmail);
  if (!logado.empty() && Minusculo(emailEditado) == logado) return true;
  const std::string mantenedor = EmailMantenedor();
  return !mantenedor.empty() && mantenedor == logado;
}

// The checks stop at the first failure. The passwords are compared trimmed, so "abc " and "abc"
// pass, while the save encrypts d.Senha as typed; the profile name is not trimmed.
void TCadUsuarioControle::ValidaGravacao(const TDadosUsuario& d) {
  using platform::Trim;
  if (Trim(d.Nome).empty()) throw EVORuException("Informe nome do usuário.");
  if (Trim(d.Email).empty()) throw EVORuException("Informe e-mail do usuário.");
  if (Trim(d.Senha).empty()) throw EVORuException("Informe uma senha para usuário.");
  if (Trim(d.ConfirmaSenha).empty()) throw EVORuException("Confirme a senha do usuário.");
  if (Trim(d.Senha) != Trim(d.ConfirmaSenha)) throw EVORuException("As senhas informadas não são iguais.");
  if (d.Perfil.empty()) throw EVORuException("Selecione um perfil de usuário.");
  // A password the scrambler cannot store is refused here, before anything is written.
  TCNUtils::Criptografia("E", d.Senha, ChaveCriptografia);
}

// 16 random bytes give 32 hex digits, the full length of CTUSU_HASH; a failing generator raises
// rather than return a code.
std::string TCadUsuarioControle::GeraHashAtivacao() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw EVORuException("Não foi possível gerar o código de ativação da conta.");
  return platform::ToHex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes), true);
}

// Writes the CT_USUARIO row and fills the id, new-account flag and hash of r; any failed read, id
// or write returns false, and r.Gravado is left to the caller.
bool TCadUsuarioControle::GravaConta(const TDadosUsuario& d, const std::string& hash, TGravacaoUsuario& r) {
  TRestEntityTrelvano rest("CT_USUARIO", "CTUSU_ID", false);
  DeclaraUsuario(tbEdicaoUsuario);
  const std::string cliente = FDados.UsuarioClientePelm ? "S" : "N";
  if (iState == TState::TInsert) {
    // The condition 1=2 reads no row, so the table has its columns but starts empty before Append.
    if (!LeTabela(rest, tbEdicaoUsuario, "SELECT C.* FROM dbo.CT_USUARIO C WHERE 1=2")) return false;
    const int id = rest.getID("GERA_ID_USUARIO");
    // An id below 1 from GERA_ID_USUARIO stops the save before anything is written.
    if (id < 1) return false;
    auto& t = tbEdicaoUsuario;
    t.Append();
    t.FieldByName("CTUSU_ID").SetAsInteger(id);
    t.FieldByName("CTUSU_EMAIL").SetAsString(Minusculo(d.Email));
    // A new account is stored as an administrator ("S"), not yet released ("N"), with the
    // activation hash.
    t.FieldByName("CTUSU_ADMIN").SetAsString("S");
    t.FieldByName("CTUSU_NOME").SetAsString(d.Nome);
    t.FieldByName("CTUSU_SENHA").SetAsString(TCNUtils::Criptografia("E", d.Senha, ChaveCriptografia));
    t.FieldByName("CTUSU_SITUACAO").SetAsString(d.Ativo ? "A" : "I");
    t.FieldByName("CTUSU_LIBERADO").SetAsString("N");
    // CTUSU_FK_USUARIO records the logged user only when that id is valid; otherwise the column is
    // left untouched.
    if (IdValido(FDados.UsuarioLogadoID)) t.FieldByName("CTUSU_FK_USUARIO").SetAsString(FDados.UsuarioLogadoID);
    t.FieldByName("CTUSU_HASH").SetAsString(hash);
    // Set when the account is created and kept by every later edit.
    t.FieldByName("CTUSU_CLIENTE_PELM").SetAsString(cliente);
    t.FieldByName("CTUSU_MASTER").SetAsString(cliente);
    t.Post();
    if (!GravouComSucesso(rest.put(t))) return false;
    r.IDConta = std::to_string(id);
    r.ContaNova = true;
    r.Hash = hash;
    // Kept until the link is written, so a retry with this id knows the account is new and reuses
    // its hash.
    FContaPendente = {r.IDConta, Minusculo(d.Email), hash};
    return true;
  }
  // On edit, only the name, password, situation and writing user change; e-mail, hash, release and
  // client flags keep their stored values. No row for d.ID returns false.
  if (!LeTabela(rest, tbEdicaoUsuario, "SELECT C.* FROM dbo.CT_USUARIO C WHERE CTUSU_ID = " + d.ID)) return false;
  if (PrimeiroInteiro(tbEdicaoUsuario, "CTUSU_ID") < 1) return false;
  auto& t = tbEdicaoUsuario;
  t.Edit();
  t.FieldByName("CTUSU_NOME").SetAsString(d.Nome);
  t.FieldByName("CTUSU_SENHA").SetAsString(TCNUtils::Criptografia("E", d.Senha, ChaveCriptografia));
  t.FieldByName("CTUSU_SITUACAO").SetAsString(d.Ativo ? "A" : "I");
  if (IdValido(FDados.UsuarioLogadoID)) t.FieldByName("CTUSU_FK_USUARIO").SetAsString(FDados.UsuarioLogadoID);
  t.Post();
  // r.IDConta is set before the write, so the caller has the id even when the post fails.
  r.IDConta = d.ID;
  return GravouComSucesso(rest.post(t, d.ID));
}

// A profile name that is empty or absent from tablePerfil gives 0 and leaves
// USUEMP_FK_PERFIL_USUARIO untouched. Digital files are stored as "R" when checked and as "T"
// otherwise.
bool TCadUsuarioControle::GravaVinculo(const TDadosUsuario& d, const std::string& idConta) {
  TRestEntityTrelvano rest("USUARIO_EMPRESA", "USUEMP_ID", false);
  DeclaraVinculo(tbEdicaoUsuarioEmpresa);
  auto& t = tbEdicaoUsuarioEmpresa;
  const int perfil = d.Perfil.empty() ? 0 : IdPerfil(d.Perfil);
  if (iState == TState::TInsert) {
    // The same empty read as the account insert; GERA_ID_USUARIO_EMPRESA supplies the new link id.
    if (!LeTabela(rest, t, "SELECT * FROM dbo.USUARIO_EMPRESA E WHERE 1=2")) return false;
    const int id = rest.getID("GERA_ID_USUARIO_EMPRESA");
    if (id < 1) return false;
    t.Append();
    t.FieldByName("USUEMP_ID").SetAsInteger(id);
    t.FieldByName("USUEMP_FK_USUARIO").SetAsString(idConta);
    t.FieldByName("USUEMP_FK_EMPRESA").SetAsString(FDados.EmpresaAtivaID);
    t.FieldByName("USUEMP_DATA_LIMITE").Clear();
    t.FieldByName("USUEMP_DOC_DIGITAIS_ACESSO").SetAsString(d.ArquivosDigitais ? "R" : "T");
    if (perfil > 0) t.FieldByName("USUEMP_FK_PERFIL_USUARIO").SetAsInteger(perfil);
    t.Post();
    return GravouComSucesso(rest.put(t));
  }
  // The edit finds the link by account and company and updates the first row found; no row returns
  // false.
  if (!LeTabela(rest, t,
                "SELECT * FROM dbo.USUARIO_EMPRESA E WHERE USUEMP_FK_USUARIO = " + idConta +
                    " AND USUEMP_FK_EMPRESA = " + FDados.EmpresaAtivaID))
    return false;
  const int id = PrimeiroInteiro(t, "USUEMP_ID");
  if (id < 1) return false;
  t.Edit();
  // The access limit is kept as stored: the register does not edit it.
  t.FieldByName("USUEMP_DOC_DIGITAIS_ACESSO").SetAsString(d.ArquivosDigitais ? "R" : "T");
  if (perfil > 0) t.FieldByName("USUEMP_FK_PERFIL_USUARIO").SetAsInteger(perfil);
  t.Post();
  return GravouComSucesso(rest.post(t, std::to_string(id)));
}

// An invalid company id, or a non-empty invalid account id, writes nothing. In TInsert with an id,
// the account already exists and only the link is written. In TAlterando without an id, nothing is
// written. Otherwise GravaConta runs first, and its failure stops the save before the link.
TGravacaoUsuario TCadUsuarioControle::GravaUsuario(const TDadosUsuario& d, const std::string& hash) {
  TGravacaoUsuario r;
  if (!IdValido(FDados.EmpresaAtivaID)) return r;
  if (!d.ID.empty() && !IdValido(d.ID)) return r;
  if (iState == TState::TInsert && !d.ID.empty()) {
    // An existing account (found by e-mail, or written by a save whose link
    // failed): only the link is written.
    r.IDConta = d.ID;
    // Example: a save creates account 57 and its link fails, so r.IDConta is "57", Gravado is
    // false and 57 is pending. The next save comes with ID "57", skips the account, sets ContaNova
    // and takes the pending hash instead of the hash argument, which matches the stored
    // CTUSU_HASH.
    if (d.ID == FContaPendente.ID) {
      r.ContaNova = true;
      r.Hash = FContaPendente.Hash;
    }
  } else if (iState == TState::TAlterando && d.ID.empty()) {
    return r;
  } else if (!GravaConta(d, hash, r)) {
    return r;
  }
  r.Gravado = GravaVinculo(d, r.IDConta);
  // The pending account is forgotten only when it was linked in this save; a failed link keeps it
  // for the next try.
  if (r.Gravado && r.ContaNova) FContaPendente = {};
  return r;
}

// Only an exception fills erro; when EnviarEmail returns false, erro is left as it was. The
// address is sent trimmed and lower-cased.
bool TCadUsuarioControle::EnviaEmailAtivacao(const TDadosUsuario& d, const std::string& hash,
                                              std::string& erro) const {
  try {
    TSendEmail email;
    email.SetNomeDestinatario(platform::Trim(d.Nome));
    email.SetEmailDestinatario(Minusculo(d.Email));
    email.SetTituloEmail("Trelvano - Brudeck.");
    email.SetEmailVerificacao(true);
    email.SetMime(TMime::mmhtml);
    email.SetHash(hash);
    return email.EnviarEmail();
  } catch (const std::exception& e) {
    erro = e.what();
    return false;
  }
}

void TCadUsuarioControle::LimpaContaPendente() { FContaPendente = {}; }

}  // namespace admin
