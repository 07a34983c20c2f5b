/*
 * Drives the company's folder lists and its product-code rules from one table of per-list
 * definitions: names, SQL text and messages. Each list's read and write looks up its definition,
 * builds a table of that shape, sends it through a REST entity for the list's table and then reads
 * the list again, so the caller's table shows what the server holds. Checks on typed folders raise
 * EVORuException with the message shown to the user. The rule functions read the item types and
 * rules, create one rule per type when the company has none, and update a rule's two editable
 * columns.
 */
#include "admin/ListasConfiguracao.h"

#include <vector>

#include "admin/ConfirmacaoServidor.h"
#include "admin/GravacaoCentral.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace admin {

using platform::TFieldType;
using platform::TMemTable;

const std::array<TDefinicaoLista, kQuantidadeListas>& DefinicoesListas() {
  // Entries are indexed by casting TListaDiretorio to a number, so their order must match the
  // enum's order. Only the two copy lists have a user column and an opening SQL text.
  static const std::array<TDefinicaoLista, kQuantidadeListas> listas{{
      {TListaDiretorio::CopiaNFe, "CONFIGURACAO_DIR_NFE", "CFDIRNFE_ID", "CFDIRNFE_FK_EMP", "CFDIRNFE_DIR",
       "CFDIRNFE_FK_USUARIO", "GERA_ID_CONFIG_DIR_NFE",
       "SELECT * FROM dbo.CONFIGURACAO_DIR_NFE C WHERE CFDIRNFE_FK_EMP = ",
       "SELECT * FROM dbo.CONFIGURACAO_DIR_NFE C WHERE C.CFDIRNFE_FK_EMP = ",
       "gravando local de cópia xml NF-e. aguarde...", "Local informado já está na lista de copia xml NF-e."},
      {TListaDiretorio::CopiaCTe, "CONFIGURACAO_DIR_CTE", "CFDIRCTE_ID", "CFDIRCTE_FK_EMP", "CFDIRCTE_DIR",
       "CFDIRCTE_FK_USUARIO", "GERA_ID_CONFIG_DIR_CTE",
       "SELECT * FROM dbo.CONFIGURACAO_DIR_CTE C WHERE CFDIRCTE_FK_EMP = ",
       "SELECT * FROM dbo.CONFIGURACAO_DIR_CTE C WHERE C.CFDIRCTE_FK_EMP = ",
       "gravando local de cópia xml NF-e. aguarde...", "Local informado já está na lista de copia xml CT-e."},
      {TListaDiretorio::NFeSaida, "CONFIGURACAO_NFE_SAIDA_DIR", "CFGDIRNFESAIDA_ID", "CFGDIRNFESAIDA_FK_EMPRESA",
       "CFGDIRNFESAIDA_DIR", nullptr, "GERA_ID_CONFIG_DIR_SAIDA",
       "SELECT * FROM dbo.CONFIGURACAO_NFE_SAIDA_DIR C WHERE CFGDIRNFESAIDA_FK_EMPRESA = ", nullptr,
       "gravando local busca nf-e saida. aguarde...",
       "Local informado já está na lista de diretório de busca NF-e Saída."},
      {TListaDiretorio::CTeSaida, "CONFIGURACAO_DIR_CTE_SAIDA", "CFGDIRCTESAIDA_ID", "CFGDIRCTESAIDA_FK_EMPRESA",
       "CFGDIRCTESAIDA_DIRETORIO", nullptr, "GERA_ID_CONFIG_DIR_CTE_SAIDA",
       "SELECT * FROM dbo.CONFIGURACAO_DIR_CTE_SAIDA C WHERE CFGDIRCTESAIDA_FK_EMPRESA = ", nullptr,
       "gravando local de busca ct-e saida. aguarde...",
       "Local informado já está na lista de diretório de busca CT-e Saída."},
      {TListaDiretorio::Servicos, "CONFIGURACAO_DIR_SERVICOS", "CFGDIRSERV_ID", "CFGDIRSERV_FK_EMPRESA",
       "CFGDIRSERV_DIRETORIO", nullptr, "GERA_ID_CONFIG_DIR_SAIDA_SERV",
       "SELECT * FROM dbo.CONFIGURACAO_DIR_SERVICOS C WHERE CFGDIRSERV_FK_EMPRESA = ", nullptr,
       "gravando local de busca serviços. aguarde...",
       "Local informado já está na lista de diretório de busca Serviços."},
  }};
  return listas;
}

const TDefinicaoLista& DefinicaoLista(TListaDiretorio lista) {
  return DefinicoesListas()[static_cast<std::size_t>(lista)];
}

void DeclaraLista(TListaDiretorio lista, TMemTable& t) {
  const auto& d = DefinicaoLista(lista);
  t.Close();
  t.FieldDefs().Clear();
  t.FieldDefs().Add(d.CampoID, TFieldType::ftInteger);
  t.FieldDefs().Add(d.CampoEmpresa, TFieldType::ftInteger);
  t.FieldDefs().Add(d.CampoDiretorio, TFieldType::ftString, 200);
  // Only lists with a user column get a fourth field, so the table shape matches the list's table.
  if (d.CampoUsuario) t.FieldDefs().Add(d.CampoUsuario, TFieldType::ftInteger);
  t.Open();
}

void LeLista(TListaDiretorio lista, const std::string& idEmpresa, TMemTable& t, bool abertura) {
  const auto& d = DefinicaoLista(lista);
  DeclaraLista(lista, t);
  // The opening SQL text is used only when one is defined; otherwise the list SQL is used. The
  // company id is appended as it is, for example SqlLista + "12".
  LeListaCentral(t, std::string(abertura && d.SqlAbertura ? d.SqlAbertura : d.SqlLista) + idEmpresa);
}

namespace {

bool Listado(TListaDiretorio lista, const std::string& diretorio, const TMemTable& atual) {
  // The comparison is exact and case-sensitive against each stored cell, while the caller has
  // already trimmed the new text; without the folder column nothing counts as listed.
  if (const auto* campo = atual.FindField(DefinicaoLista(lista).CampoDiretorio))
    for (int r = 0; r < atual.RecordCount(); ++r)
      if (atual.CellText(r, campo->Index()) == diretorio) return true;
  return false;
}

}  // namespace

std::string DiretorioParaAdicionar(TListaDiretorio lista, const std::string& texto, const TMemTable& atual) {
  const std::string diretorio = platform::Trim(texto);
  // An add the user asked for raises on a blank or duplicate folder, while DiretorioDigitado below
  // only returns empty in those cases.
  if (diretorio.empty()) throw EVORuException("Informe o local do diretório antes de gravar!");
  if (Listado(lista, diretorio, atual)) throw EVORuException(DefinicaoLista(lista).JaListado);
  return diretorio;
}

std::string DiretorioDigitado(TListaDiretorio lista, const std::string& texto, const TMemTable& atual) {
  const std::string diretorio = platform::Trim(texto);
  // An empty result means nothing to add, so "Salvar" can skip the list without an error.
  return diretorio.empty() || Listado(lista, diretorio, atual) ? std::string() : diretorio;
}

void AdicionaDiretorio(TListaDiretorio lista, const TDadosBasico& dados, const std::string& diretorio,
                       TMemTable& lido) {
  const auto& d = DefinicaoLista(lista);
  TRestEntityTrelvano rest(d.Tabela, d.CampoID, false);
  TMemTable novo;
  DeclaraLista(lista, novo);
  // The new row takes an id from the list's own sequence before it is built.
  const int id = NovoID(rest, d.Sequencia);
  novo.Append();
  novo.FieldByName(d.CampoID).SetAsInteger(id);
  novo.FieldByName(d.CampoEmpresa).SetAsString(dados.EmpresaAtivaID);
  novo.FieldByName(d.CampoDiretorio).SetAsString(diretorio);
  if (d.CampoUsuario) novo.FieldByName(d.CampoUsuario).SetAsString(dados.UsuarioLogadoID);
  // The row is posted before it is sent, so the table holds one complete record for put.
  novo.Post();
  ConfirmaGravacao(rest.put(novo), "Não foi possível gravar o diretório no servidor.");
  // The list is read again after the write so that `lido` holds the server's rows, including the
  // new id.
  LeLista(lista, dados.EmpresaAtivaID, lido);
}

std::string IdParaRemover(TListaDiretorio lista, TMemTable& t) {
  // The id comes from the table's current row, that is the row selected in the grid, not from the
  // first row.
  const auto* campo = t.Active() && !t.IsEmpty() ? t.FindField(DefinicaoLista(lista).CampoID) : nullptr;
  const std::string id = campo ? campo->AsString() : std::string();
  if (id.empty() || id == "0") throw EVORuException("Não há dados para serem excluídos.");
  return id;
}

void RemoveDiretorio(TListaDiretorio lista, const std::string& idEmpresa, const std::string& id, TMemTable& lido) {
  const auto& d = DefinicaoLista(lista);
  TRestEntityTrelvano rest(d.Tabela, d.CampoID, false);
  TMemTable vazio;
  DeclaraLista(lista, vazio);
  // The delete sends an empty table of the list's shape, and the key is carried only by `id`.
  ConfirmaGravacao(rest.Delete(vazio, id), "Não foi possível excluir o diretório no servidor.");
  LeLista(lista, idEmpresa, lido);
}

void DeclaraTiposItem(TMemTable& t) {
  DeclaraCampos(t, {{"TP_ID", TFieldType::ftInteger}, {"TP_DESCRICAO", TFieldType::ftString, 50}});
}

void LeTiposItem(TMemTable& t) {
  DeclaraTiposItem(t);
  TRestEntityTrelvano rest("TIPO_ITEM", "TP_ID", false);
  // LeTabela's result is ignored: when the read fails the table stays open and empty, so no types
  // are offered.
  LeTabela(rest, t, "SELECT * FROM TIPO_ITEM WHERE TP_ID NOT IN(43,44,45,46) ORDER BY TP_ID ");
}

void DeclaraRegras(TMemTable& t) {
  DeclaraCampos(t, {{"CDA_ID", TFieldType::ftInteger},
                    {"CDA_FK_EMPRESA", TFieldType::ftInteger},
                    {"CDA_FK_TIPO_ITEM", TFieldType::ftInteger},
                    {"CDA_GERA_CODIGO", TFieldType::ftBoolean},
                    {"CDA_TXT_INICIAL", TFieldType::ftString, 3},
                    {"CDA_ULT_SEQUENCIAL", TFieldType::ftInteger},
                    {"TP_ID", TFieldType::ftInteger},
                    {"TP_DESCRICAO", TFieldType::ftString, 50}});
}

TRegrasLidas BuscaRegrasCodigoProduto(const std::string& idEmpresa, TMemTable& regras) {
  DeclaraRegras(regras);
  LeListaCentral(regras,
                 " SELECT *  FROM CONFIG_GERA_COD_PRODUTO  INNER JOIN TIPO_ITEM ON(TP_ID = CDA_FK_TIPO_ITEM)  WHERE "
                 "CDA_FK_EMPRESA = " +
                     idEmpresa + "  ORDER BY TP_DESCRICAO");
  // Existentes only when the first row's CDA_ID is above 0. This also moves the cursor of `regras`
  // to its first row.
  return PrimeiroInteiro(regras, "CDA_ID") > 0 ? TRegrasLidas::Existentes : TRegrasLidas::Nenhuma;
}

std::string CriaRegrasCodigoProduto(const std::string& idEmpresa, TMemTable& tipos, TMemTable& regras) {
  // Declaring the rule table when it is closed gives the appends below the columns they copy into.
  if (!regras.Active()) DeclaraRegras(regras);
  // Without a read of types there is nothing to create, so the empty message means no failure.
  if (!tipos.Active()) return {};
  std::vector<std::string> semRegra;
  std::string motivo;  // of the first type left without a rule
  for (tipos.First(); !tipos.Eof(); tipos.Next()) {
    TRestEntityTrelvano rest("CONFIG_GERA_COD_PRODUTO", "CDA_ID", false);
    int id = 0;
    try {
      id = NovoID(rest, "GERA_ID_CONFIG_GERA_COD_PROD");
    } catch (const std::exception& e) {
      // Without ids nothing more can be written: this type and the rest go without.
      if (motivo.empty()) motivo = e.what();
      // The loop starts at the current type, so the type whose id failed is listed along with
      // every type after it.
      for (; !tipos.Eof(); tipos.Next()) semRegra.push_back(tipos.FieldByName("TP_DESCRICAO").AsString());
      break;
    }
    // The row sent carries the rule's own columns only.
    TMemTable regra;
    // The table sent holds only the six rule columns; the type id and description are added only
    // to `regras`, for the grid.
    DeclaraCampos(regra, {{"CDA_ID", TFieldType::ftInteger},
                          {"CDA_FK_EMPRESA", TFieldType::ftInteger},
                          {"CDA_FK_TIPO_ITEM", TFieldType::ftInteger},
                          {"CDA_GERA_CODIGO", TFieldType::ftBoolean},
                          {"CDA_TXT_INICIAL", TFieldType::ftString, 3},
                          {"CDA_ULT_SEQUENCIAL", TFieldType::ftInteger}});
    const int tipo = tipos.FieldByName("TP_ID").AsInteger();
    regra.Append();
    regra.FieldByName("CDA_ID").SetAsInteger(id);
    regra.FieldByName("CDA_FK_EMPRESA").SetAsString(idEmpresa);
    regra.FieldByName("CDA_FK_TIPO_ITEM").SetAsInteger(tipo);
    regra.FieldByName("CDA_GERA_CODIGO").SetAsBoolean(false);
    regra.FieldByName("CDA_TXT_INICIAL").SetAsString("");
    regra.FieldByName("CDA_ULT_SEQUENCIAL").SetAsInteger(1);
    regra.Post();
    const std::string resposta = rest.put(regra);
    if (!GravouComSucesso(resposta)) {
      // Only the first failure's reply is kept as the reason; later refusals only add their type's
      // name.
      if (motivo.empty()) motivo = platform::Trim(resposta);
      semRegra.push_back(tipos.FieldByName("TP_DESCRICAO").AsString());
      continue;
    }
    regras.Append();
    // Each column is copied by name, so the columns of `regras` must include every column of
    // `regra`.
    for (std::size_t i = 0; i < regra.FieldCount(); ++i)
      regras.FieldByName(regra.Fields(i).FieldName()).SetValue(regra.Fields(i).Value());
    regras.FieldByName("TP_ID").SetAsInteger(tipo);
    regras.FieldByName("TP_DESCRICAO").SetAsString(tipos.FieldByName("TP_DESCRICAO").AsString());
    regras.Post();
  }
  if (semRegra.empty()) return {};
  std::string tiposSemRegra;
  // Names are joined with ", ", for example types "A" and "B" give "A, B".
  for (const auto& t : semRegra) tiposSemRegra += (tiposSemRegra.empty() ? "" : ", ") + t;
  return ComResposta("Não foi possível criar a regra do código do produto destes tipos de item: " + tiposSemRegra + ".",
                     motivo);
}

std::string PrefixoRegra(const std::string& texto) {
  // The cut counts code points, not bytes, so a multi-byte letter is never split: "ÇÃOX" becomes
  // "ÇÃO".
  const std::u32string letras = platform::Utf8ToCodePoints(texto);
  return platform::CodePointsToUtf8(std::u32string_view(letras).substr(0, 3));
}

void GravaRegraCodigoProduto(int cdaId, bool geraCodigo, const std::string& prefixo) {
  TMemTable regra;
  // Only the key and the two editable columns are sent, so the rule's other columns keep their
  // stored values.
  DeclaraCampos(regra, {{"CDA_ID", TFieldType::ftInteger},
                        {"CDA_GERA_CODIGO", TFieldType::ftBoolean},
                        {"CDA_TXT_INICIAL", TFieldType::ftString, 3}});
  regra.Append();
  regra.FieldByName("CDA_ID").SetAsInteger(cdaId);
  regra.FieldByName("CDA_GERA_CODIGO").SetAsBoolean(geraCodigo);
  regra.FieldByName("CDA_TXT_INICIAL").SetAsString(PrefixoRegra(prefixo));
  regra.Post();
  TRestEntityTrelvano rest("CONFIG_GERA_COD_PRODUTO", "CDA_ID", false);
  // post updates the row whose key is the rule's id.
  ConfirmaGravacao(rest.post(regra, std::to_string(cdaId)), "Não foi possível gravar a regra do código do produto.");
}

}  // namespace admin
