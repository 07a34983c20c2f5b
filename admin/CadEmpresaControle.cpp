/*
 * Backs the company register: the list of the logged user's companies, the state, municipality and
 * program-option tables behind the combo boxes, the checks and writes of a save, and the login
 * context for the user register. FDados, set by SetDadosBasicos, feeds the list's user filter and
 * the columns every save writes. iState picks the path in GravaEmpresa. An insert goes through
 * InsereEmpresa, CriaPerfilAdministrador, VinculaCriador and, for a client of the firm,
 * CriaIntegracao; an edit reads the row by id, edits it and posts it. The memory tables are
 * declared again before each read that fills them.
 */
#include "admin/CadEmpresaControle.h"

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace admin {
namespace {

using platform::TFieldType;

// The CNPJ form that is stored and searched: the characters ".", "/" and "-" passed to
// RemoveCaracter, then trimmed.
std::string SemMascara(const std::string& cnpj) { return platform::Trim(TCNUtils::RemoveCaracter(cnpj, "./-")); }

// The columns of EMPRESA the register writes. Columns it never writes
// (EMP_CNAE, the version stamp ...) are left out, so an update keeps their
// stored values and an insert leaves them empty; so is EMP_ID_GO, written
// only by the insert of a company of a client of the firm (`comIdGO`).
void DeclaraEmpresa(platform::TMemTable& t, bool comIdGO = false) {
  DeclaraCampos(t, {{"EMP_ID", TFieldType::ftInteger},
                    {"EMP_RAZAO", TFieldType::ftString, 60},
                    {"EMP_CNPJ", TFieldType::ftString, 20},
                    {"EMP_FK_UF", TFieldType::ftInteger},
                    {"EMP_FK_CIDADE", TFieldType::ftInteger},
                    {"EMP_CERTIFICADO", TFieldType::ftString, 100},
                    {"EMP_SITUACAO", TFieldType::ftString, 2},
                    {"EMP_CLIENTE_PELM", TFieldType::ftString, 2},
                    {"EMP_VERSAO_SCHEMA", TFieldType::ftString, 6},
                    {"EMP_VERSAO_SHEMA_CTE", TFieldType::ftString, 6},
                    {"EMP_INSC_MUNICIPAL", TFieldType::ftString, 18},
                    {"EMP_ARQ_CERTIFICADO", TFieldType::ftBlob},
                    {"EMP_NOME_ARQUIVO", TFieldType::ftString, TamanhoNomeArquivoCertificado},
                    {"EMP_DATA_VENC_CERT", TFieldType::ftDateTime},
                    {"EMP_FK_USUARIO", TFieldType::ftInteger},
                    {"EMP_SENHA_CERTIFICADO", TFieldType::ftString}});
  // The extra column is added with the table closed and then reopened, after the common columns
  // are declared.
  if (comIdGO) {
    t.Close();
    t.FieldDefs().Add("EMP_ID_GO", TFieldType::ftInteger);
    t.Open();
  }
}

// Gives 0 when the column is missing or the index is out of range. For example, -1 from a combo
// box with nothing selected gives 0.
int IdNaPosicao(const platform::TMemTable& t, const char* campo, int indice) {
  const auto* f = t.FindField(campo);
  if (!f || indice < 0 || indice >= t.RecordCount()) return 0;
  return static_cast<int>(platform::ValueAsInt64(t.Cell(indice, static_cast<std::size_t>(f->Index()))));
}

// The column's values as text in table order; an empty vector when the column is missing.
std::vector<std::string> Coluna(const platform::TMemTable& t, const char* campo) {
  std::vector<std::string> out;
  const auto* f = t.FindField(campo);
  if (!f) return out;
  for (int r = 0; r < t.RecordCount(); ++r) out.push_back(t.CellText(r, static_cast<std::size_t>(f->Index())));
  return out;
}

}  // namespace

// Declares the tables up front, so the list and combo-box code find their fields even before any
// load.
TCadEmpresaControle::TCadEmpresaControle() {
  DeclaraLista(tableViewEmpresa);
  DeclaraCampos(tableUF, {{"UF_ID", TFieldType::ftInteger}, {"UF_SIGLA", TFieldType::ftString, 2}});
  DeclaraCampos(tableCidade, {{"MI_ID", TFieldType::ftInteger},
                              {"MI_NOME", TFieldType::ftString, 60},
                              {"MI_FK_UF", TFieldType::ftInteger}});
  DeclaraCampos(tableOpcaoSistema, {{"OPP_ID", TFieldType::ftInteger},
                                    {"OPP_DESCRICAO", TFieldType::ftString, 50},
                                    {"OPP_OBSERVACAO", TFieldType::ftString, 100}});
  DeclaraCampos(tableSearch, {{"EMP_ID", TFieldType::ftInteger}, {"EMP_RAZAO", TFieldType::ftString, 60}});
}

TCadEmpresaControle::~TCadEmpresaControle() = default;

// With a profile, both the profile's edit flag and the master flag are needed, so staff of the
// firm are not enough there. Without a profile, staff ("S") or master users may edit.
bool TCadEmpresaControle::PodeEditar(const TDadosBasico& d, const TPerfilUsuario* perfil) {
  if (perfil) return perfil->EmpresaEditar && d.UsuarioMaster;
  if (d.UsuarioFuncionarioPelm == "S") return true;
  return d.UsuarioMaster;
}

// The reasons follow PodeEditar's branches: the profile lacks the right, the profile has it but
// the user is not master, or there is no profile.
std::string TCadEmpresaControle::MotivoSemEdicao(const TDadosBasico& d, const TPerfilUsuario* perfil) {
  if (PodeEditar(d, perfil)) return {};
  if (perfil && !perfil->EmpresaEditar)
    return "Incluir e alterar empresas não é permitido pelo perfil do usuário nesta empresa (\"" + perfil->Descricao +
           "\"): o perfil precisa do direito de editar o cadastro de empresas.";
  if (perfil) return "Incluir e alterar empresas é permitido apenas a usuários master com o direito de editar no perfil.";
  return "Incluir e alterar empresas é permitido apenas à equipe da Pelm e a usuários master.";
}

void TCadEmpresaControle::DeclaraLista(platform::TMemTable& t) {
  DeclaraCampos(t, {{"EMP_SITUACAO", TFieldType::ftString, 2},
                    {"EMP_ID", TFieldType::ftInteger},
                    {"EMP_RAZAO", TFieldType::ftString, 60},
                    {"EMP_CNPJ", TFieldType::ftString, 20},
                    {"EMP_INSC_MUNICIPAL", TFieldType::ftString, 18},
                    {"MI_NOME", TFieldType::ftString, 60},
                    {"EMP_DATA_VENC_CERT", TFieldType::ftDate},
                    {"UF_SIGLA", TFieldType::ftString, 2},
                    {"EMP_CERTIFICADO", TFieldType::ftString, 100},
                    {"EMP_NOME_ARQUIVO", TFieldType::ftString, TamanhoNomeArquivoCertificado},
                    {"MI_ID", TFieldType::ftInteger},
                    {"EMP_ID_GO", TFieldType::ftInteger},
                    {"EMP_SENHA_CERTIFICADO", TFieldType::ftString}});
}

// Non-blank text filters as a substring with LIKE "%...%". A CNPJ search is stripped of mask
// characters first, so "12.345" matches the stored "12345...". An `ordem` of 1 sorts by CNPJ; any
// other value sorts by legal name.
std::string TCadEmpresaControle::SqlLista(TCampoPesquisaEmpresa campo, const std::string& texto, int ordem) const {
  std::string sql =
      "SELECT     E.EMP_ID, E.EMP_RAZAO,E.EMP_CNPJ,E.EMP_SITUACAO, E.EMP_DATA_VENC_CERT,E.EMP_ID_GO,     "
      "E.EMP_INSC_MUNICIPAL, M.MI_NOME, UF.UF_SIGLA, M.MI_ID, E.EMP_CERTIFICADO,E.EMP_SENHA_CERTIFICADO,     "
      "E.EMP_NOME_ARQUIVO  FROM dbo.USUARIO_EMPRESA UE  INNER JOIN dbo.EMPRESA E ON(E.EMP_ID = USUEMP_FK_EMPRESA)   "
      "INNER JOIN dbo.MUNICIPIOS_IBGE M ON(M.MI_ID = E.EMP_FK_CIDADE)   INNER JOIN dbo.UF ON(UF.UF_ID = "
      "E.EMP_FK_UF)   WHERE UE.USUEMP_FK_USUARIO =  " +
      FDados.UsuarioLogadoID;
  if (!platform::Trim(texto).empty()) {
    if (campo == TCampoPesquisaEmpresa::Razao)
      sql += " AND EMP_RAZAO LIKE " + platform::QuotedStr("%" + platform::Trim(texto) + "%");
    else
      sql += " AND EMP_CNPJ LIKE " + platform::QuotedStr("%" + SemMascara(texto) + "%");
  }
  sql += ordem == 1 ? " ORDER BY EMP_CNPJ" : " ORDER BY EMP_RAZAO";
  return sql;
}

bool TCadEmpresaControle::getDados(platform::TMemTable& destino, TCampoPesquisaEmpresa campo,
                                   const std::string& texto, int ordem) const {
  // Declared before the id check, so `destino` has its columns even when false is returned.
  DeclaraLista(destino);
  if (!IdValido(FDados.UsuarioLogadoID)) return false;
  LeListaCentral(destino, SqlLista(campo, texto, ordem));
  return true;
}

bool TCadEmpresaControle::CarregaUF() {
  LeListaCentral(tableUF, "SELECT * FROM dbo.UF ORDER BY UF_SIGLA");
  // Success is judged by PrimeiroInteiro of the id column being above zero, as in the other loads.
  return PrimeiroInteiro(tableUF, "UF_ID") > 0;
}

bool TCadEmpresaControle::CarregaCidades(const std::string& uf) {
  LeListaCentral(tableCidade,
                 "SELECT M.MI_ID,M.MI_NOME,M.MI_FK_UF FROM dbo.MUNICIPIOS_IBGE M INNER JOIN dbo.UF ON(UF_ID = "
                 "M.MI_FK_UF) WHERE UF.UF_SIGLA = " +
                     platform::QuotedStr(uf) + " ORDER BY M.MI_NOME ");
  return PrimeiroInteiro(tableCidade, "MI_ID") > 0;
}

bool TCadEmpresaControle::CarregaOpcoesPrograma() {
  TRestEntityTrelvano rest("", "", false);
  LeTabela(rest, tableOpcaoSistema, "SELECT * FROM OPCAO_PROGRAMA ORDER BY OPP_ID");
  return PrimeiroInteiro(tableOpcaoSistema, "OPP_ID") > 0;
}

std::vector<std::string> TCadEmpresaControle::SiglasUF() const { return Coluna(tableUF, "UF_SIGLA"); }
std::vector<std::string> TCadEmpresaControle::NomesCidades() const { return Coluna(tableCidade, "MI_NOME"); }
int TCadEmpresaControle::IdUF(int indice) const { return IdNaPosicao(tableUF, "UF_ID", indice); }
int TCadEmpresaControle::IdCidade(int indice) const { return IdNaPosicao(tableCidade, "MI_ID", indice); }

// Exact, case-sensitive match. The first match wins, and its index lines up with the combo box
// filled from SiglasUF.
int TCadEmpresaControle::IndiceUF(const std::string& sigla) const {
  const auto siglas = SiglasUF();
  for (std::size_t i = 0; i < siglas.size(); ++i)
    if (siglas[i] == sigla) return static_cast<int>(i);
  return -1;
}

// Scans the rows in order, so the index matches the position in NomesCidades.
int TCadEmpresaControle::IndiceCidade(int miId) const {
  for (int i = 0; i < tableCidade.RecordCount(); ++i)
    if (IdCidade(i) == miId) return i;
  return -1;
}

TDadosEmpresa TCadEmpresaControle::CarregaCampos() {
  auto& t = tableViewEmpresa;
  // Raises when the grid's table is closed or empty, before any field is read.
  if (!t.Active() || t.IsEmpty()) throw EVORuException("Nenhum registro encontrado para alteração.");
  TDadosEmpresa d;
  d.ID = t.FieldByName("EMP_ID").AsString();
  d.Razao = t.FieldByName("EMP_RAZAO").AsString();
  // Shown masked, while SemMascara strips it again on save.
  d.CNPJ = TCNUtils::MascaraCNPJ(t.FieldByName("EMP_CNPJ").AsString(), true);
  // Only "A" counts as active; ColunasEmpresa writes "A" or "I" back.
  d.Ativo = t.FieldByName("EMP_SITUACAO").AsString() == "A";
  d.InscricaoMunicipal = t.FieldByName("EMP_INSC_MUNICIPAL").AsString();
  d.UF = t.FieldByName("UF_SIGLA").AsString();
  d.Cidade = t.FieldByName("MI_NOME").AsString();
  d.CidadeID = t.FieldByName("MI_ID").AsInteger();
  TCertificadoEmpresa::MostraColunas(t, d);
  return d;
}

std::string TCadEmpresaControle::UFDaLinha() {
  auto& t = tableViewEmpresa;
  // Empty when there is no current row. CidadeDaLinha likewise gives 0.
  return t.Active() && !t.IsEmpty() ? t.FieldByName("UF_SIGLA").AsString() : std::string();
}

int TCadEmpresaControle::CidadeDaLinha() {
  auto& t = tableViewEmpresa;
  return t.Active() && !t.IsEmpty() ? t.FieldByName("MI_ID").AsInteger() : 0;
}

void TCadEmpresaControle::ValidaGravacao(const TDadosEmpresa& d, bool& focoRazao) {
  using platform::Trim;
  focoRazao = false;
  // The legal name, CNPJ and certificate serial come from a selected certificate, so if any is
  // blank the user is sent to pick one and focus goes to the legal name.
  if (Trim(d.Razao).empty() || Trim(d.CNPJ).empty() || Trim(d.SerieCertificado).empty()) {
    focoRazao = true;
    throw EVORuException("Erro. Selecione um certificado digital para obter os dados da empresa.");
  }
  // A new certificate file needs its password; without a file, the password may stay blank.
  if (!Trim(d.ArquivoCertificado).empty() && Trim(d.Senha).empty())
    throw EVORuException("Informe a senha do certificado digital!");
  if (d.UF.empty()) throw EVORuException("Selecione a UF da empresa.");
  if (d.Cidade.empty()) throw EVORuException("Selecione o municipio da empresa.");
  // Runs only after the fields on the page passed their checks.
  Certificado.ConfereArquivoNovo(d);
  if (!Trim(d.Senha).empty()) TCNUtils::Criptografia("E", d.Senha, ChaveCriptografia);
}

TGravacaoEmpresa TCadEmpresaControle::Grava(const TDadosEmpresa& d) {
  // The CNPJ check comes first, so a taken CNPJ writes nothing.
  if (EmpresaJaCadastrada(d)) return TGravacaoEmpresa::JaCadastrada;
  return GravaEmpresa(d) ? TGravacaoEmpresa::Gravada : TGravacaoEmpresa::Erro;
}

bool TCadEmpresaControle::EmpresaJaCadastrada(const TDadosEmpresa& d) {
  TRestEntityTrelvano rest("EMPRESA", "EMP_ID", false);
  std::string sql = "SELECT E.EMP_ID,E.EMP_RAZAO FROM dbo.EMPRESA E WHERE E.EMP_CNPJ = " +
                    platform::QuotedStr(SemMascara(d.CNPJ));
  // An edit may keep its own CNPJ but not take another company's.
  if (iState == TState::TAlterando && IdValido(d.ID)) sql += " AND E.EMP_ID <> " + d.ID;
  LeTabela(rest, tableSearch, sql);
  return PrimeiroInteiro(tableSearch, "EMP_ID") > 0;
}

void TCadEmpresaControle::ColunasEmpresa(const TDadosEmpresa& d) {
  auto& t = tableEdicaoEmpresa;
  t.FieldByName("EMP_RAZAO").SetAsString(platform::Trim(d.Razao));
  t.FieldByName("EMP_CNPJ").SetAsString(SemMascara(d.CNPJ));
  t.FieldByName("EMP_SITUACAO").SetAsString(d.Ativo ? "A" : "I");
  // The state and municipality are set only when chosen (id > 0). An edit without a choice keeps
  // the stored ones; an insert leaves them empty.
  if (d.CidadeID > 0) t.FieldByName("EMP_FK_CIDADE").SetAsInteger(d.CidadeID);
  if (d.UFID > 0) t.FieldByName("EMP_FK_UF").SetAsInteger(d.UFID);
  t.FieldByName("EMP_INSC_MUNICIPAL").SetAsString(platform::Trim(d.InscricaoMunicipal));
  // Both follow the user who saves, on insert and on every edit.
  t.FieldByName("EMP_CLIENTE_PELM").SetAsString(FDados.UsuarioClientePelm ? "S" : "N");
  // Set only with a valid logged-user id; otherwise an edit keeps the stored user.
  if (IdValido(FDados.UsuarioLogadoID)) t.FieldByName("EMP_FK_USUARIO").SetAsString(FDados.UsuarioLogadoID);
  Certificado.GravaColunas(t, d);
}

bool TCadEmpresaControle::InsereEmpresa(const TDadosEmpresa& d, int& idEmpresa) {
  TRestEntityTrelvano rest("EMPRESA", "EMP_ID", false);
  // A client of the firm gives the new company the id in the firm's client
  // system of the company he works in (the login context's); without one
  // the column stays empty.
  const bool comIdGO = FDados.UsuarioClientePelm && IdValido(FDados.EmpresaIDGO);
  // EMP_ID_GO exists in the table only when it will be filled, so other inserts leave the column
  // empty on the server.
  DeclaraEmpresa(tableEdicaoEmpresa, comIdGO);
  // The condition 1=2 reads no rows, only the structure that the new row is appended into.
  if (!LeTabela(rest, tableEdicaoEmpresa, "SELECT * FROM dbo.EMPRESA WHERE 1=2")) return false;
  idEmpresa = rest.getID("GERA_ID_EMPRESA");
  // An id below 1 is taken as a failed generation, and nothing is written.
  if (idEmpresa < 1) return false;
  auto& t = tableEdicaoEmpresa;
  t.Append();
  t.FieldByName("EMP_ID").SetAsInteger(idEmpresa);
  ColunasEmpresa(d);
  if (comIdGO) t.FieldByName("EMP_ID_GO").SetAsString(FDados.EmpresaIDGO);
  // The schema versions are set only on insert; an edit keeps the stored ones.
  t.FieldByName("EMP_VERSAO_SCHEMA").SetAsString("4.00");
  t.FieldByName("EMP_VERSAO_SHEMA_CTE").SetAsString("3.00");
  t.Post();
  return GravouComSucesso(rest.put(t));
}

int TCadEmpresaControle::CriaPerfilAdministrador(const std::string& idEmpresa) {
  if (!IdValido(idEmpresa)) return 0;
  TRestEntityTrelvano rest("PERFIL_USUARIO", "PERF_ID", false);
  DeclaraCampos(tablePerfil, {{"PERF_ID", TFieldType::ftInteger},
                              {"PERF_DESCRICAO", TFieldType::ftString, 50},
                              {"PERF_FK_EMPRESA", TFieldType::ftInteger}});
  // As with the company, an empty read of PERFIL_USUARIO gives the structure for the new row.
  if (!LeTabela(rest, tablePerfil, "SELECT * FROM PERFIL_USUARIO WHERE 1=2")) return 0;
  const int id = rest.getID("S_PERFIL_USUARIO");
  if (id < 1) return 0;
  tablePerfil.Append();
  tablePerfil.FieldByName("PERF_ID").SetAsInteger(id);
  tablePerfil.FieldByName("PERF_DESCRICAO").SetAsString("ADMINISTRADOR");
  tablePerfil.FieldByName("PERF_FK_EMPRESA").SetAsString(idEmpresa);
  tablePerfil.Post();
  // No link may point at a profile that was not written.
  if (!GravouComSucesso(rest.put(tablePerfil))) return 0;

  // Rights are written only after the profile is written, one row per program option, each with
  // access and edit set to "S".
  if (!CarregaOpcoesPrograma()) return 0;
  bool direitos = true;
  const auto opcoes = Coluna(tableOpcaoSistema, "OPP_ID");
  for (const auto& opcao : opcoes) {
    // A new entity and a freshly declared table each turn, so every right row is appended alone
    // and written by its own put.
    TRestEntityTrelvano d("PERFIL_USUARIO_DIREITO", "PUD_FK_PERFIL_USUARIO", false);
    DeclaraCampos(tablePerfilDireito, {{"PUD_FK_PERFIL_USUARIO", TFieldType::ftInteger},
                                       {"PUD_FK_OPCAO_PROGRAMA", TFieldType::ftInteger},
                                       {"PUD_PERMISSAO_ACESSAR", TFieldType::ftString, 1},
                                       {"PUD_PERMISSAO_EDITAR", TFieldType::ftString, 1}});
    LeTabela(d, tablePerfilDireito, "SELECT * FROM PERFIL_USUARIO_DIREITO WHERE 1=2");
    tablePerfilDireito.Append();
    tablePerfilDireito.FieldByName("PUD_FK_PERFIL_USUARIO").SetAsInteger(id);
    tablePerfilDireito.FieldByName("PUD_FK_OPCAO_PROGRAMA").SetAsString(opcao);
    tablePerfilDireito.FieldByName("PUD_PERMISSAO_ACESSAR").SetAsString("S");
    tablePerfilDireito.FieldByName("PUD_PERMISSAO_EDITAR").SetAsString("S");
    tablePerfilDireito.Post();
    // The put is placed first in the && so it runs even after an earlier right failed. Every
    // option is tried and any failure turns the result into 0.
    direitos = GravouComSucesso(d.put(tablePerfilDireito)) && direitos;
  }
  // A profile without all its rights would lock its users out of options.
  return direitos ? id : 0;
}

bool TCadEmpresaControle::VinculaCriador(int idEmpresa, int idPerfil) {
  TRestEntityTrelvano rest("USUARIO_EMPRESA", "USUEMP_ID", false);
  const int id = rest.getID("GERA_ID_USUARIO_EMPRESA");
  if (id < 1) return false;
  auto& t = tableEdicaoUsuarioEmpresa;
  DeclaraCampos(t, {{"USUEMP_ID", TFieldType::ftInteger},
                    {"USUEMP_FK_USUARIO", TFieldType::ftInteger},
                    {"USUEMP_FK_EMPRESA", TFieldType::ftInteger},
                    {"USUEMP_PERMISSAO_ACESSO", TFieldType::ftString, 2},
                    {"USUEMP_FK_PERFIL_USUARIO", TFieldType::ftInteger}});
  if (!LeTabela(rest, t,
                "SELECT U.USUEMP_ID,U.USUEMP_FK_USUARIO,U.USUEMP_FK_EMPRESA,U.USUEMP_PERMISSAO_ACESSO FROM "
                "dbo.USUARIO_EMPRESA U WHERE 1=2"))
    return false;
  t.Append();
  t.FieldByName("USUEMP_ID").SetAsInteger(id);
  t.FieldByName("USUEMP_FK_USUARIO").SetAsString(FDados.UsuarioLogadoID);
  t.FieldByName("USUEMP_FK_EMPRESA").SetAsInteger(idEmpresa);
  // With no profile (0), the creator is still linked, with the profile column empty.
  if (idPerfil > 0) t.FieldByName("USUEMP_FK_PERFIL_USUARIO").SetAsInteger(idPerfil);
  // The creator gets access "T" to the new company.
  t.FieldByName("USUEMP_PERMISSAO_ACESSO").SetAsString("T");
  t.Post();
  return GravouComSucesso(rest.put(t));
}

// Written only for clients of the firm, with the product, supplier and relation flags set to "S".
bool TCadEmpresaControle::CriaIntegracao(int idEmpresa) {
  TRestEntityTrelvano rest("INTEGRACAO", "INTEG_FK_EMPRESA", false);
  auto& t = tableIntegracao;
  DeclaraCampos(t, {{"INTEG_FK_EMPRESA", TFieldType::ftInteger},
                    {"INTEG_PRODUTO", TFieldType::ftString, 2},
                    {"INTEG_FORNECEDOR", TFieldType::ftString, 2},
                    {"INTEG_RELACAO", TFieldType::ftString, 2}});
  if (!LeTabela(rest, t, "SELECT * FROM dbo.INTEGRACAO WHERE 1=2")) return false;
  t.Append();
  t.FieldByName("INTEG_FK_EMPRESA").SetAsInteger(idEmpresa);
  t.FieldByName("INTEG_PRODUTO").SetAsString("S");
  t.FieldByName("INTEG_FORNECEDOR").SetAsString("S");
  t.FieldByName("INTEG_RELACAO").SetAsString("S");
  t.Post();
  return GravouComSucesso(rest.put(t));
}

bool TCadEmpresaControle::GravaEmpresa(const TDadosEmpresa& d) {
  // Without a valid logged-user id, no path writes anything.
  if (!IdValido(FDados.UsuarioLogadoID)) return false;
  if (iState == TState::TInsert) {
    int idEmpresa = 0;
    if (!InsereEmpresa(d, idEmpresa)) return false;
    // The profile receives the new company's id as text.
    const int perfil = CriaPerfilAdministrador(std::to_string(idEmpresa));
    // Every write counts: a company without its profile, link or
    // integration row is reported as a failed save.
    bool ok = perfil > 0;
    // Each write is called before the && so it runs whatever came before. For example, a failed
    // profile (0) still links the creator and writes the integration, and the save reports
    // failure.
    ok = VinculaCriador(idEmpresa, perfil) && ok;
    if (FDados.UsuarioClientePelm) ok = CriaIntegracao(idEmpresa) && ok;
    return ok;
  }
  // The edit path needs the row's id and reads that single row. If no row with a positive EMP_ID
  // comes back, nothing is posted.
  if (!IdValido(d.ID)) return false;
  TRestEntityTrelvano rest("EMPRESA", "EMP_ID", false);
  DeclaraEmpresa(tableEdicaoEmpresa);
  if (!LeTabela(rest, tableEdicaoEmpresa, "SELECT * FROM dbo.EMPRESA E WHERE E.EMP_ID = " + d.ID)) return false;
  if (PrimeiroInteiro(tableEdicaoEmpresa, "EMP_ID") < 1) return false;
  tableEdicaoEmpresa.Edit();
  ColunasEmpresa(d);
  tableEdicaoEmpresa.Post();
  // The edit goes out with post keyed by the row's id, while the insert goes out with put.
  return GravouComSucesso(rest.post(tableEdicaoEmpresa, d.ID));
}

std::unique_ptr<TDadosBasico> TCadEmpresaControle::ContextoVinculo() {
  auto& t = tableViewEmpresa;
  // Raises when no company row is current, before anything is copied.
  if (!t.Active() || t.IsEmpty())
    throw EVORuException(
        "Erro. Nenhuma empresa selecionada! \rPor favor selecione uma empresa para relacionar com usuário!");
  // The logged user as he is (his flags decide what the user register lets
  // him do and what the users he creates receive), the company of the row.
  auto d = std::make_unique<TDadosBasico>();
  // The user fields are copied one by one from FDados. The company fields come from the grid's
  // current row, with the CNPJ masked as on the data page.
  d->UsuarioLogadoID = FDados.UsuarioLogadoID;
  d->UsuarioLogadoNome = FDados.UsuarioLogadoNome;
  d->UsuarioLogadoAdmin = FDados.UsuarioLogadoAdmin;
  d->UsuarioLogadoEmail = FDados.UsuarioLogadoEmail;
  d->UsuarioLogadoVisuArquivos = FDados.UsuarioLogadoVisuArquivos;
  d->UsuarioFuncionarioPelm = FDados.UsuarioFuncionarioPelm;
  d->UsuarioMaster = FDados.UsuarioMaster;
  d->UsuarioClientePelm = FDados.UsuarioClientePelm;
  d->TypeTLS = FDados.TypeTLS;
  d->EmpresaAtivaID = t.FieldByName("EMP_ID").AsString();
  d->EmpresaAtivaRazao = t.FieldByName("EMP_RAZAO").AsString();
  d->EmpresaAtivaCNPJ = TCNUtils::MascaraCNPJ(t.FieldByName("EMP_CNPJ").AsString(), true);
  d->EmpresaAtivaMunicipio = t.FieldByName("MI_NOME").AsString();
  d->EmpresaAtivaUF = t.FieldByName("UF_SIGLA").AsString();
  return d;
}

}  // namespace admin
