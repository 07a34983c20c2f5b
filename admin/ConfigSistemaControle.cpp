#include "admin/ConfigSistemaControle.h"

#include <cmath>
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

constexpr const char* kTabela = "CONFIGURACAO";
constexpr const char* kChave = "CONFIG_FK_EMP";

const char* SN(bool v) { return v ? "S" : "N"; }

// An NSU edit's text: empty gives 0; anything but up to 15 digits is refused.
double NSUDoTexto(const std::string& texto, const char* rotulo) {
  const std::string t = platform::Trim(texto);
  if (t.empty()) return 0;
  if (t.size() > 15 || t.find_first_not_of("0123456789") != std::string::npos)
    throw EVORuException(std::string("O valor de \"") + rotulo + "\" não é um número: " + t);
  return static_cast<double>(std::stoll(t));
}

}  // namespace

std::string TextoNSU(double nsu) {
  if (!std::isfinite(nsu)) return "0";
  return std::to_string(static_cast<std::int64_t>(std::llround(nsu)));
}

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

bool TConfigSistemaControle::PodeEditar(const TDadosBasico& dados, const TPerfilUsuario* perfil) {
  if (dados.UsuarioFuncionarioPelm == "S") return true;
  return perfil && perfil->ConfigSistemaEditar;
}

void TConfigSistemaControle::LeConfiguracao() {
  TRestEntityTrelvano rest(kTabela, kChave, false);
  const std::string resposta = rest.get(
      tableConfiguracao,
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
  LeConfiguracao();
  if (PrimeiroInteiro(tableConfiguracao, kChave) >= 1) {
    iState = TState::tsEdit;
    Carregada = true;
    return;
  }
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
    ConfirmaGravacao(rest.put(t), "Não foi possível criar a configuração da empresa.");
  }
  LeConfiguracao();
  if (PrimeiroInteiro(tableConfiguracao, kChave) < 1)
    throw EVORuException("A configuração criada para a empresa não foi encontrada no servidor.");
  Carregada = true;
}

TCamposConfiguracao TConfigSistemaControle::CarregaCampos() const {
  TCamposConfiguracao c;
  if (iState == TState::tsInsert) {
    c.DataInicio = platform::Date();
    c.NSUNFe = "0";
    c.UltimoNSUCte = "0";
    return c;
  }
  const auto& t = tableConfiguracao;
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
  c.DataInicio = data.IsNull() ? 0 : platform::DateOf(data.AsDateTime());
  return c;
}

bool TConfigSistemaControle::GravaConfiguracao(const TCamposConfiguracao& c, std::string& erro) {
  auto& t = tableConfiguracao;
  try {
    if (!Carregada) throw EVORuException("A configuração da empresa não foi carregada.");
    const double nsuNFe = NSUDoTexto(c.NSUNFe, "Ultimo NSU NF-e");
    const double nsuCTe = NSUDoTexto(c.UltimoNSUCte, "Ultimo NSU CT-e");
    const double nsuNacional = NSUDoTexto(c.UltNSUServNacional, "Ultimo NSU Serv. Nacional");
    t.First();
    t.Edit();
    const auto poe = [&](const char* campo, const std::string& valor) { t.FieldByName(campo).SetAsString(valor); };
    poe("CONFIG_FK_EMP", dados_.EmpresaAtivaID);
    poe("CONFIG_USAR_CAPICOM", "N");
    poe("CONFIG_AMBIENTE_WEBSERVICE", c.AmbienteProducao ? "P" : "H");
    t.FieldByName("CONFIG_ULT_NSU").SetAsFloat(nsuNFe);
    t.FieldByName("CONFIG_UTL_NSU_CTE").SetAsFloat(nsuCTe);
    t.FieldByName("CONFIG_ULT_NSU_SERV_NACIONAL").SetAsFloat(nsuNacional);
    // The client's options are shown to client users only; anyone else
    // leaves them as stored.
    if (dados_.UsuarioClientePelm) {
      poe("CONFIG_USAR_CENTRO_CUSTO", SN(c.TrabalharComCentroCusto));
      poe("CONFIG_TIPO_CENTRO_CUSTO", c.CentroCustoValor ? "V" : "P");
      poe("CONFIG_RELACAO_PROD_DESC", SN(c.RelacionarProdutoFornecedor));
      poe("CONFIG_NAO_EXIBIR_ESTOQUE", SN(c.NaoExibeTelaRelacaoItens));
      poe("CONFIG_REL_PROD_COD_FORNECEDOR", SN(c.RelacionarProdFornecedor));
    }
    poe("CONFIG_FK_USUARIO", dados_.UsuarioLogadoID);
    poe("CONFIG_USA_CERTIF_BD", SN(c.UsaCertificadoCadEmpresa));
    t.FieldByName("CONFIG_PROXY_PORTA").SetAsInteger(0);
    t.FieldByName("CONFIG_INTERVALO_CONSUL").SetAsInteger(0);
    if (c.DataInicio != 0) t.FieldByName("CONFIG_DATA_INICIO_CONSULTA").SetAsDateTime(platform::DateOf(c.DataInicio));
    poe("CONFIG_GERA_COD_AUT", SN(c.GeraCodProdAuto));
    poe("CONFIG_PATH_GRAVAR_XML_ENT",
        platform::Trim(c.DirXMLPorFornecedor).empty() ? std::string() : c.DirXMLPorFornecedor);
    t.Post();
    {
      TRestEntityTrelvano rest(kTabela, kChave, false);
      ConfirmaGravacao(rest.post(t, t.FieldByName(kChave).AsString()), "O servidor não confirmou a gravação.");
    }
    TRestEntityTrelvano rest(kTabela, kChave, false);
    LeTabela(rest, tableConfigGravada,
             "SELECT C.CONFIG_FK_EMP, C.CONFIG_USAR_CAPICOM, C.CONFIG_AMBIENTE_WEBSERVICE,C.CONFIG_USAR_CENTRO_CUSTO,"
             "C.CONFIG_TIPO_CENTRO_CUSTO FROM dbo.CONFIGURACAO C WHERE C.CONFIG_FK_EMP = " +
                 dados_.EmpresaAtivaID);
    return true;
  } catch (const std::exception& e) {
    if (t.State() == platform::TDataSetState::dsEdit) t.Cancel();
    erro = e.what();
    return false;
  }
}

void TConfigSistemaControle::AtualizaContexto() {
  auto& t = tableConfigGravada;
  if (PrimeiroInteiro(t, kChave) <= 0) return;
  dados_.EmpresaAtivaAmbiente = t.FieldByName("CONFIG_AMBIENTE_WEBSERVICE").AsString();
  dados_.EmpresaAtivaUsaCapicom = t.FieldByName("CONFIG_USAR_CAPICOM").AsString() == "S";
  dados_.EmpresaAtivaUsaCC = t.FieldByName("CONFIG_USAR_CENTRO_CUSTO").AsString() == "S";
  dados_.EmpresaAtivaTipoCC = t.FieldByName("CONFIG_TIPO_CENTRO_CUSTO").AsString();
}

}  // namespace admin
