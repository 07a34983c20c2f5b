/*
 * Loads, creates and saves one company's CONFIGURACAO row through the REST entity for that table,
 * and converts it to and from the panel's values. BuscaConfiguracao must run first: it fills
 * tableConfiguracao, sets iState and Carregada, and keeps in lidos_ the row's values in the text
 * form ValoresGravados produces. GravaConfiguracao compares lidos_, the user's values and a fresh
 * read of the server's row, then writes only the columns that comparison lets through. After
 * writing, it updates lidos_ and reads tableConfigGravada back, which AtualizaContexto copies into
 * the shared login context. Every compared value is a column name mapped to text, so NSU numbers
 * and dates pass through one normalised form.
 */
#include "admin/ConfigSistemaControle.h"

#include <cmath>
#include <map>
#include <cstdint>

#include "admin/ConfirmacaoServidor.h"
#include "admin/GravacaoCentral.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"

namespace admin {

using platform::TFieldType;

namespace {

// Table name and key column given to every TRestEntityTrelvano here; the key column's value is
// also how each read tells whether the company's row came back.
constexpr const char* kTabela = "CONFIGURACAO";
constexpr const char* kChave = "CONFIG_FK_EMP";

// The "S"/"N" text the row's flag columns store for a checkbox.
const char* SN(bool v) { return v ? "S" : "N"; }

// An NSU edit's text: empty gives 0; anything but up to 15 digits is refused.
double NSUDoTexto(const std::string& texto, const char* rotulo) {
  // Surrounding blanks are dropped first, so " 42 " is read as 42.
  const std::string t = platform::Trim(texto);
  if (t.empty()) return 0;
  // Fifteen digits keep every accepted value below 2^53, so the returned double holds it exactly
  // and stoll cannot overflow; a sign, a point or an inner space is refused, e.g. "12 34".
  if (t.size() > 15 || t.find_first_not_of("0123456789") != std::string::npos)
    throw EVORuException(std::string("O valor de \"") + rotulo + "\" não é um número: " + t);
  return static_cast<double>(std::stoll(t));
}

}  // namespace

// Rounds to the nearest whole number and prints it without decimals, e.g. 123.0 gives "123"; NaN
// or infinity gives "0". Stored and typed NSUs both end up in this text, so they compare equal as
// strings.
std::string TextoNSU(double nsu) {
  if (!std::isfinite(nsu)) return "0";
  return std::to_string(static_cast<std::int64_t>(std::llround(nsu)));
}

// Declares the columns of both tables; tableConfigGravada gets only the five columns that the
// read-back after a save selects and AtualizaContexto uses.
TConfigSistemaControle::TConfigSistemaControle(TDadosBasico& dados) : dados_(dados) {
  DeclaraCampos(tableConfiguracao, {{"CONFIG_FK_EMP", TFieldType::ftInteger},
                                    {"CONFIG_USAR_CAPICOM", TFieldType::ftString, 2},
                                    {"CONFIG_AMBIENTE_WEBSERVICE", TFieldType::ftString, 2},
                                    {"CONFIG_ULT_NSU", TFieldType::ftFloat},
                                    {"CONFIG_UTL_NSU_CTE", TFieldType::ftFloat},
                                    {"CONFIG_ULT_NSU_SERV_NACIONAL", TFieldType::ftFloat},
                                    {"CONFIG_LOCAL_NFSAIDA", TFieldType::ftString, 200},
                                    {"CONFIG_LOCAL_CTESAIDA", TFieldType::ftString, 200},
                                    {"CONFIG_LOCAL_NFSERVICOS", TFieldType::ftString, 200},
                                    {"CONFIG_USAR_CENTRO_CUSTO", TFieldType::ftString, 2},
                                    {"CONFIG_TIPO_CENTRO_CUSTO", TFieldType::ftString, 2},
                                    {"CONFIG_FK_USUARIO", TFieldType::ftInteger},
                                    {"CONFIG_RELACAO_PROD_DESC", TFieldType::ftString, 1},
                                    {"CONFIG_USA_CERTIF_BD", TFieldType::ftString, 1},
                                    {"CONFIG_PROXY_PORTA", TFieldType::ftInteger},
                                    {"CONFIG_INTERVALO_CONSUL", TFieldType::ftInteger},
                                    {"CONFIG_DATA_INICIO_CONSULTA", TFieldType::ftDateTime},
                                    {"CONFIG_NAO_EXIBIR_ESTOQUE", TFieldType::ftString, 1},
                                    {"CONFIG_PATH_GRAVAR_XML_ENT", TFieldType::ftString, 200},
                                    {"CONFIG_REL_PROD_COD_FORNECEDOR", TFieldType::ftString, 1},
                                    {"CONFIG_GERA_COD_AUT", TFieldType::ftString, 1}});
  DeclaraCampos(tableConfigGravada, {{"CONFIG_FK_EMP", TFieldType::ftInteger},
                                     {"CONFIG_USAR_CAPICOM", TFieldType::ftString},
                                     {"CONFIG_AMBIENTE_WEBSERVICE", TFieldType::ftString},
                                     {"CONFIG_USAR_CENTRO_CUSTO", TFieldType::ftString},
                                     {"CONFIG_TIPO_CENTRO_CUSTO", TFieldType::ftString}});
}

// Only the exact text "S" marks staff; for anyone else a null profile means no editing.
bool TConfigSistemaControle::PodeEditar(const TDadosBasico& dados, const TPerfilUsuario* perfil) {
  if (dados.UsuarioFuncionarioPelm == "S") return true;
  return perfil && perfil->ConfigSistemaEditar;
}

// Fills `tabela` with the active company's row; callers test the key column with PrimeiroInteiro
// to tell whether a row came back. The load and each save use this same query, so the save
// compares like with like.
void TConfigSistemaControle::LeConfiguracao(platform::TMemTable& tabela) const {
  TRestEntityTrelvano rest(kTabela, kChave, false);
  const std::string resposta = rest.get(
      tabela,
      TCNUtils::adjustParameter(
          "SELECT    CONFIG_DATA_INICIO_CONSULTA,    C.CONFIG_FK_EMP,C.CONFIG_AMBIENTE_WEBSERVICE,"
          "C.CONFIG_LOCAL_CTESAIDA,C.CONFIG_RELACAO_PROD_DESC,     C.CONFIG_LOCAL_NFSAIDA,C.CONFIG_LOCAL_NFSERVICOS,"
          "C.CONFIG_ULT_NSU ,C.CONFIG_PATH_GRAVAR_XML_ENT,     C.CONFIG_USAR_CAPICOM,C.CONFIG_UTL_NSU_CTE, "
          "C.CONFIG_USAR_CENTRO_CUSTO,C.CONFIG_TIPO_CENTRO_CUSTO,CONFIG_USA_CERTIF_BD,    "
          "C.CONFIG_NAO_EXIBIR_ESTOQUE, C.CONFIG_REL_PROD_COD_FORNECEDOR, C.CONFIG_GERA_COD_AUT, "
          "C.CONFIG_ULT_NSU_SERV_NACIONAL  FROM dbo.CONFIGURACAO C  WHERE C.CONFIG_FK_EMP =   " +
          dados_.EmpresaAtivaID));
  // Without the row the window would show defaults and a save would write
  // them over the stored settings: a read the server did not answer stops here.
  if (LeituraFalhou(resposta))
    throw EVORuException(ComResposta("Não foi possível ler a configuração da empresa.", resposta));
}

void TConfigSistemaControle::BuscaConfiguracao() {
  LeConfiguracao(tableConfiguracao);
  // An existing row: edit mode, and its values become the baseline a later save compares against.
  if (PrimeiroInteiro(tableConfiguracao, kChave) >= 1) {
    iState = TState::tsEdit;
    lidos_ = ValoresGravados(CamposDaLinha(tableConfiguracao));
    Carregada = true;
    return;
  }
  // No row yet: one is created with the defaults below (homologation environment, NSUs 0, flags
  // off, the logged user as creator), so a save always has a server row to update.
  iState = TState::tsInsert;
  auto& t = tableConfiguracao;
  t.EmptyDataSet();
  t.Append();
  t.FieldByName("CONFIG_FK_EMP").SetAsString(dados_.EmpresaAtivaID);
  t.FieldByName("CONFIG_USAR_CAPICOM").SetAsString("N");
  t.FieldByName("CONFIG_AMBIENTE_WEBSERVICE").SetAsString("H");
  t.FieldByName("CONFIG_ULT_NSU").SetAsFloat(0);
  t.FieldByName("CONFIG_UTL_NSU_CTE").SetAsFloat(0);
  t.FieldByName("CONFIG_ULT_NSU_SERV_NACIONAL").SetAsFloat(0);
  t.FieldByName("CONFIG_USAR_CENTRO_CUSTO").SetAsString("N");
  t.FieldByName("CONFIG_FK_USUARIO").SetAsString(dados_.UsuarioLogadoID);
  t.FieldByName("CONFIG_RELACAO_PROD_DESC").SetAsString("N");
  t.Post();
  {
    TRestEntityTrelvano rest(kTabela, kChave, false);
    // The put reply must report success, or the load raises before Carregada is set.
    ConfirmaGravacao(rest.put(t), "Não foi possível criar a configuração da empresa.");
  }
  // Read again so tableConfiguracao and lidos_ hold what the server actually stored, not just what
  // was sent.
  LeConfiguracao(tableConfiguracao);
  if (PrimeiroInteiro(tableConfiguracao, kChave) < 1)
    throw EVORuException("A configuração criada para a empresa não foi encontrada no servidor.");
  // What the save compares with is the row as created, not the defaults
  // the controls show (today's date is written when kept).
  lidos_ = ValoresGravados(CamposDaLinha(tableConfiguracao));
  Carregada = true;
}

// In insert mode the panel starts blank except for today's date and "0" for two NSUs; the
// national-service NSU stays empty, which a save reads as 0.
TCamposConfiguracao TConfigSistemaControle::CarregaCampos() const {
  if (iState == TState::tsInsert) {
    TCamposConfiguracao c;
    c.DataInicio = platform::Date();
    c.NSUNFe = "0";
    c.UltimoNSUCte = "0";
    return c;
  }
  return CamposDaLinha(tableConfiguracao);
}

// Flags compare the exact stored text, so any other value shows unchecked. Client-only options are
// read only for client users; for others they stay false, and ValoresGravados never writes them
// for such users.
TCamposConfiguracao TConfigSistemaControle::CamposDaLinha(const platform::TMemTable& t) const {
  TCamposConfiguracao c;
  const auto texto = [&](const char* campo) { return t.FieldByName(campo).AsString(); };
  c.NSUNFe = TextoNSU(t.FieldByName("CONFIG_ULT_NSU").AsFloat());
  c.UltimoNSUCte = TextoNSU(t.FieldByName("CONFIG_UTL_NSU_CTE").AsFloat());
  c.UltNSUServNacional = TextoNSU(t.FieldByName("CONFIG_ULT_NSU_SERV_NACIONAL").AsFloat());
  if (dados_.UsuarioClientePelm) {
    c.TrabalharComCentroCusto = texto("CONFIG_USAR_CENTRO_CUSTO") == "S";
    c.RelacionarProdutoFornecedor = texto("CONFIG_RELACAO_PROD_DESC") == "S";
    c.CentroCustoValor = texto("CONFIG_TIPO_CENTRO_CUSTO") == "V";
    c.CentroCustoPercentual = texto("CONFIG_TIPO_CENTRO_CUSTO") == "P";
    c.NaoExibeTelaRelacaoItens = texto("CONFIG_NAO_EXIBIR_ESTOQUE") == "S";
    c.RelacionarProdFornecedor = texto("CONFIG_REL_PROD_COD_FORNECEDOR") == "S";
  }
  c.UsaCertificadoCadEmpresa = texto("CONFIG_USA_CERTIF_BD") == "S";
  c.AmbienteProducao = texto("CONFIG_AMBIENTE_WEBSERVICE") == "P";
  c.DirXMLPorFornecedor = texto("CONFIG_PATH_GRAVAR_XML_ENT");
  c.GeraCodProdAuto = texto("CONFIG_GERA_COD_AUT") == "S";
  const auto& data = t.FieldByName("CONFIG_DATA_INICIO_CONSULTA");
  // A null date becomes 0, which the save treats as "keep the stored date".
  c.DataInicio = data.IsNull() ? 0 : platform::DateOf(data.AsDateTime());
  return c;
}

// Builds the text each column would be written with. Only keys set here are compared on save, so a
// column absent from the map (client options for non-client users, an empty date) is never
// written.
TValoresLinha TConfigSistemaControle::ValoresGravados(const TCamposConfiguracao& c) const {
  TValoresLinha v;
  v["CONFIG_AMBIENTE_WEBSERVICE"] = c.AmbienteProducao ? "P" : "H";
  // The round trip normalises the typed text: " 0042 " becomes "42" and an empty edit becomes "0",
  // matching TextoNSU of the stored number.
  v["CONFIG_ULT_NSU"] = TextoNSU(NSUDoTexto(c.NSUNFe, "Ultimo NSU NF-e"));
  v["CONFIG_UTL_NSU_CTE"] = TextoNSU(NSUDoTexto(c.UltimoNSUCte, "Ultimo NSU CT-e"));
  v["CONFIG_ULT_NSU_SERV_NACIONAL"] = TextoNSU(NSUDoTexto(c.UltNSUServNacional, "Ultimo NSU Serv. Nacional"));
  // The client's options are shown to client users only; anyone else
  // leaves them as stored.
  if (dados_.UsuarioClientePelm) {
    v["CONFIG_USAR_CENTRO_CUSTO"] = SN(c.TrabalharComCentroCusto);
    // With neither radio button set, "P" is written.
    v["CONFIG_TIPO_CENTRO_CUSTO"] = c.CentroCustoValor ? "V" : "P";
    v["CONFIG_RELACAO_PROD_DESC"] = SN(c.RelacionarProdutoFornecedor);
    v["CONFIG_NAO_EXIBIR_ESTOQUE"] = SN(c.NaoExibeTelaRelacaoItens);
    v["CONFIG_REL_PROD_COD_FORNECEDOR"] = SN(c.RelacionarProdFornecedor);
  }
  v["CONFIG_USA_CERTIF_BD"] = SN(c.UsaCertificadoCadEmpresa);
  // An empty date leaves the stored one.
  if (c.DataInicio != 0) v["CONFIG_DATA_INICIO_CONSULTA"] = platform::FormatDateTime("yyyy-mm-dd", c.DataInicio);
  v["CONFIG_GERA_COD_AUT"] = SN(c.GeraCodProdAuto);
  // A path of only blanks is written as empty text; any other path is kept untrimmed.
  v["CONFIG_PATH_GRAVAR_XML_ENT"] =
      platform::Trim(c.DirXMLPorFornecedor).empty() ? std::string() : c.DirXMLPorFornecedor;
  return v;
}

TResultadoGravacao TConfigSistemaControle::GravaConfiguracao(const TCamposConfiguracao& c,
                                                             const TDecisaoConflitos& decisao) {
  // Any exception below, including an invalid NSU or an unconfirmed write, ends in r.Erro with Ok
  // false; lidos_ and tableConfigGravada change only after the server confirms.
  TResultadoGravacao r;
  try {
    if (!Carregada) throw EVORuException("A configuração da empresa não foi carregada.");
    // Computed before the server read, so a bad NSU fails without sending any request.
    const TValoresLinha digitados = ValoresGravados(c);
    // The row as the server holds it now: what another workstation saved,
    // or a download stored, since this opening read it.
    platform::TMemTable atual;
    // A separate table, so tableConfiguracao and the panel keep the values from the load.
    LeConfiguracao(atual);
    if (PrimeiroInteiro(atual, kChave) < 1)
      throw EVORuException("A configuração da empresa não foi encontrada no servidor.");
    // Three views of the row in one text form: as loaded, as typed, and as the server holds it
    // now; the server's row goes through CamposDaLinha and ValoresGravados so it is normalised
    // exactly as the typed values are.
    const TAlteracoes alteracoes = Alteracoes(lidos_, digitados, ValoresGravados(CamposDaLinha(atual)), decisao);
    // With conflicts nothing is written; the caller asks the user and calls again with the
    // decision.
    if (!alteracoes.Conflitos.empty()) {
      r.Conflitos = alteracoes.Conflitos;
      return r;
    }
    if (alteracoes.Gravar.empty()) {
      // Nothing of the user's to write: no write, and the user is told so.
      r.Ok = r.SemAlteracoes = true;
      return r;
    }

    // Only the columns that change, beside the ones every save writes.
    platform::TMemTable t;
    // These fixed columns go with every save: the key, CAPICOM "N", the saving user, and 0 for
    // proxy port and query interval.
    t.FieldDefs().Add(kChave, TFieldType::ftInteger);
    t.FieldDefs().Add("CONFIG_USAR_CAPICOM", TFieldType::ftString, 2);
    t.FieldDefs().Add("CONFIG_FK_USUARIO", TFieldType::ftInteger);
    t.FieldDefs().Add("CONFIG_PROXY_PORTA", TFieldType::ftInteger);
    t.FieldDefs().Add("CONFIG_INTERVALO_CONSUL", TFieldType::ftInteger);
    for (const auto& campo : alteracoes.Gravar) {
      // Type and size come from the load table's declaration; a column not declared there is sent
      // as an unsized string.
      const auto* def = tableConfiguracao.FieldDefs().Find(campo);
      t.FieldDefs().Add(campo, def ? def->DataType : TFieldType::ftString, def ? def->Size : 0);
    }
    t.Open();
    t.Append();
    t.FieldByName(kChave).SetAsString(dados_.EmpresaAtivaID);
    t.FieldByName("CONFIG_USAR_CAPICOM").SetAsString("N");
    t.FieldByName("CONFIG_FK_USUARIO").SetAsString(dados_.UsuarioLogadoID);
    t.FieldByName("CONFIG_PROXY_PORTA").SetAsInteger(0);
    t.FieldByName("CONFIG_INTERVALO_CONSUL").SetAsInteger(0);
    for (const auto& campo : alteracoes.Gravar) {
      // at raises if a column to write has no typed value; the catch reports that as an error.
      const std::string& valor = digitados.at(campo);
      auto& f = t.FieldByName(campo);
      // The date is set from the control's date value rather than its yyyy-mm-dd text; NSU columns
      // get the digits parsed back, e.g. "42" becomes 42.0.
      if (campo == "CONFIG_DATA_INICIO_CONSULTA")
        f.SetAsDateTime(platform::DateOf(c.DataInicio));
      else if (f.DataType() == TFieldType::ftFloat)
        f.SetAsFloat(static_cast<double>(std::stoll(valor)));
      else
        f.SetAsString(valor);
    }
    t.Post();
    {
      TRestEntityTrelvano rest(kTabela, kChave, false);
      // The post reply must report success before any local state changes.
      ConfirmaGravacao(rest.post(t, dados_.EmpresaAtivaID), "O servidor não confirmou a gravação.");
    }
    // The written columns become the new baseline, so a second save in the same opening compares
    // against what was just written.
    for (const auto& campo : alteracoes.Gravar) lidos_[campo] = digitados.at(campo);
    TRestEntityTrelvano rest(kTabela, kChave, false);
    // Refreshes the five columns that AtualizaContexto copies into the login context.
    LeTabela(rest, tableConfigGravada,
             "SELECT C.CONFIG_FK_EMP, C.CONFIG_USAR_CAPICOM, C.CONFIG_AMBIENTE_WEBSERVICE,C.CONFIG_USAR_CENTRO_CUSTO,"
             "C.CONFIG_TIPO_CENTRO_CUSTO FROM dbo.CONFIGURACAO C WHERE C.CONFIG_FK_EMP = " +
                 dados_.EmpresaAtivaID);
    r.Ok = true;
  } catch (const std::exception& e) {
    r.Erro = e.what();
  }
  return r;
}

const TApresentacaoCampos& TConfigSistemaControle::Apresentacao() {
  // The label map and both functions are built once, on the first call, and shared by every
  // caller.
  static const std::map<std::string, std::string> rotulos = {
      {"CONFIG_AMBIENTE_WEBSERVICE", "Ambiente webservice"},
      {"CONFIG_ULT_NSU", "Ultimo NSU NF-e"},
      {"CONFIG_UTL_NSU_CTE", "Ultimo NSU CT-e"},
      {"CONFIG_ULT_NSU_SERV_NACIONAL", "Ultimo NSU Serv. Nacional"},
      {"CONFIG_USAR_CENTRO_CUSTO", "Trabalhar com centro de custo nas entradas"},
      {"CONFIG_TIPO_CENTRO_CUSTO", "Centro custo valor / percentual"},
      {"CONFIG_RELACAO_PROD_DESC", "Relacionar Produto x Fornecedor usando descrição item"},
      {"CONFIG_NAO_EXIBIR_ESTOQUE", "Não exibir mais, tela relação de itens"},
      {"CONFIG_REL_PROD_COD_FORNECEDOR", "Relacionar Produto com o código do fornecedor"},
      {"CONFIG_USA_CERTIF_BD", "Usar certificado configurado no cadastro da empresa"},
      {"CONFIG_DATA_INICIO_CONSULTA", "Data Inicio Consulta"},
      {"CONFIG_GERA_COD_AUT", "Gera Codigo Produto automaticamente"},
      {"CONFIG_PATH_GRAVAR_XML_ENT", "Diretório para gravar xml separado por fornecedor"},
  };
  static const TApresentacaoCampos apresentacao{
      [](const std::string& campo) {
        // Label for a column; an unknown column is shown by its own name.
        const auto r = rotulos.find(campo);
        return r == rotulos.end() ? campo : r->second;
      },
      [](const std::string& campo, const std::string& valor) -> std::string {
        // Environment and cost-centre codes are spelled out, the yyyy-mm-dd date is reordered to
        // dd/mm/yyyy, S/N of any other column becomes marcado/desmarcado, and anything else is
        // shown unchanged.
        if (campo == "CONFIG_AMBIENTE_WEBSERVICE") return valor == "P" ? "PRODUÇÃO" : "HOMOLOGAÇÃO";
        if (campo == "CONFIG_TIPO_CENTRO_CUSTO") return valor == "V" ? "valor" : "percentual";
        if (campo == "CONFIG_DATA_INICIO_CONSULTA" && valor.size() == 10)
          return valor.substr(8, 2) + "/" + valor.substr(5, 2) + "/" + valor.substr(0, 4);
        if (valor == "S") return "marcado";
        if (valor == "N") return "desmarcado";
        return valor;
      }};
  return apresentacao;
}

void TConfigSistemaControle::AtualizaContexto() {
  auto& t = tableConfigGravada;
  // Does nothing until a save has read tableConfigGravada back with a key above 0; then the
  // environment, CAPICOM and cost-centre values reach the shared TDadosBasico.
  if (PrimeiroInteiro(t, kChave) <= 0) return;
  dados_.EmpresaAtivaAmbiente = t.FieldByName("CONFIG_AMBIENTE_WEBSERVICE").AsString();
  dados_.EmpresaAtivaUsaCapicom = t.FieldByName("CONFIG_USAR_CAPICOM").AsString() == "S";
  dados_.EmpresaAtivaUsaCC = t.FieldByName("CONFIG_USAR_CENTRO_CUSTO").AsString() == "S";
  dados_.EmpresaAtivaTipoCC = t.FieldByName("CONFIG_TIPO_CENTRO_CUSTO").AsString();
}

}  // namespace admin
