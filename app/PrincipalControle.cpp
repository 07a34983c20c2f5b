/*
 * The controller behind the main window: it reads the companies the logged user may use and
 * activates one by reading its profile row and configuration through a REST facade. Activation
 * fills the shared context and the user's profile, then reports each step to the view through
 * IPrincipalVisao. Context writes and view calls are wrapped in Ui(...), while the reads run in
 * the caller's flow, which may be the background task that AtivaEmpresaEmSegundoPlano starts in
 * tarefa_. tbEmpresas is filled by CarregaEmpresas and read back row by row by Linha. Free helpers
 * build the company SQL, the header texts, the certificate warning and the activation failure
 * message.
 */
#include "app/PrincipalControle.h"

#include <initializer_list>
#include <utility>

#include "admin/ValidadeCertificado.h"
#include "platform/AppFolder.h"
#include "platform/Errors.h"
#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace app {

using platform::TFieldType;
using platform::TMemTable;

namespace {

// Closes the table, replaces its field definitions and reopens it, so the table is open and holds
// exactly these fields before any read fills it.
void Declara(TMemTable& t, std::initializer_list<std::pair<const char*, TFieldType>> campos) {
  t.Close();
  t.FieldDefs().Clear();
  for (const auto& [nome, tipo] : campos) t.FieldDefs().Add(nome, tipo);
  t.Open();
}

// A read through a facade without a table; the SQL text is escaped for the path.
std::string Le(TMemTable& t, const std::string& sql) {
  TRestEntityTrelvano rest("", "", false);
  return rest.get(t, TCNUtils::adjustParameter(sql));
}

// The same; a read the server's client reports as failed raises its text.
void LeOuFalha(TMemTable& t, const std::string& sql) {
  const std::string resposta = Le(t, sql);
  // rfind at position 0 is a prefix test, so only a reply that starts with "ERRO" throws. For
  // example, "ERRO GET: timeout" is raised whole, and MensagemFalhaAtivacao trims it later.
  if (resposta.rfind("ERRO", 0) == 0) throw EVORuException(resposta);
}

// An inactive or empty table, or a missing field, gives 0, so callers' "> 0" checks treat all of
// these as not found. Otherwise the cursor moves to the first row and that row's value is
// returned.
int InteiroDaPrimeiraLinha(TMemTable& t, const char* campo) {
  if (!t.Active() || t.IsEmpty() || !t.FindField(campo)) return 0;
  t.First();
  return t.FieldByName(campo).AsInteger();
}

// A missing field gives an empty string instead of throwing.
std::string Texto(const TMemTable& t, const char* campo) {
  const auto* f = t.FindField(campo);
  return f ? f->AsString() : std::string();
}

}  // namespace

// The first key read as "TRUE" wins, from the newest version to the oldest. The three version keys
// default to "TRUE", so an ini without them gives TLS 1.2, and LT_all is reached only when all
// three are set otherwise. Example: LT_TLSv1_2=FALSE with the others absent gives LT_TLSv1_1.
admin::TSSLType EscolheTLS(const platform::TMemIniFile& ini) {
  using admin::TSSLType;
  if (ini.ReadString("CONEXAO", "LT_TLSv1_2", "TRUE") == "TRUE") return TSSLType::LT_TLSv1_2;
  if (ini.ReadString("CONEXAO", "LT_TLSv1_1", "TRUE") == "TRUE") return TSSLType::LT_TLSv1_1;
  if (ini.ReadString("CONEXAO", "LT_TLSv1_0", "TRUE") == "TRUE") return TSSLType::LT_TLSv1;
  if (ini.ReadString("CONEXAO", "LT_all", "") == "TRUE") return TSSLType::LT_all;
  return TSSLType::LT_TLSv1_2;
}

admin::TSSLType EscolheTLS() {
  try {
    // Any exception while opening or reading the ini gives TLS 1.2, the same as the final
    // fallback.
    return EscolheTLS(platform::TMemIniFile(platform::AppFolder() / u8"configuração.ini"));
  } catch (const std::exception&) {
    return admin::TSSLType::LT_TLSv1_2;
  }
}

// A zero due date means none is known, so no warning is given. Otherwise the warning appears when
// the certificate has expired or is due within 20 days. With agora on day D, a due date of D+15
// gets the second text and D+25 gets none. Data is filled only when Texto is.
TAvisoCertificado AvisoCertificado(platform::TDateTime vencimento, platform::TDateTime agora) {
  TAvisoCertificado aviso;
  if (vencimento == 0) return aviso;
  if (admin::CertificadoVencido(vencimento, agora))
    aviso.Texto = "Certificado digital vencido!";
  else if (vencimento < agora + 20)
    aviso.Texto = "Certificado digital próximo da validade!";
  else
    return aviso;
  aviso.Data = "Data validade: " + platform::FormatDateTime("dd/mm/yyyy", vencimento);
  return aviso;
}

std::string SqlEmpresas(const admin::TDadosBasico& dados) {
  const std::string campos =
      "SELECT ES.EMP_ID,ES.EMP_RAZAO,ES.EMP_CNPJ, M.MI_NOME, M.MI_CODIGO, UF.UF_SIGLA, "
      "ES.EMP_VERSAO,ES.EMP_ID_GO,CAST(ES.EMP_DATA_VENC_CERT AS DATE)AS EMP_DATA_VENC_CERT ";
  const std::string cidade =
      "INNER JOIN dbo.MUNICIPIOS_IBGE M ON(M.MI_ID = ES.EMP_FK_CIDADE)  INNER JOIN dbo.UF ON(UF.UF_ID = "
      "M.MI_FK_UF) ";
  // A user with UsuarioFuncionarioPelm equal to "S" sees every active company; anyone else sees
  // only active companies linked to them in USUARIO_EMPRESA. Both lists are ordered by name, and
  // the columns match tbEmpresas' fields.
  if (dados.UsuarioFuncionarioPelm == "S")
    return campos + "FROM dbo.EMPRESA ES " + cidade + "WHERE ES.EMP_SITUACAO = 'A' ORDER BY ES.EMP_RAZAO ";
  return campos +
         "FROM dbo.USUARIO_EMPRESA E  INNER JOIN dbo.EMPRESA ES ON(ES.EMP_ID = E.USUEMP_FK_EMPRESA) " + cidade +
         "WHERE E.USUEMP_FK_USUARIO =  " + dados.UsuarioLogadoID + " AND  EMP_SITUACAO = 'A' ORDER BY ES.EMP_RAZAO ";
}

std::string TextoEmpresaAtiva(const admin::TDadosBasico& d) {
  // Two lines separated by \r\n: "[ id ] name", then the CNPJ and "municipality - UF".
  return "[ " + d.EmpresaAtivaID + " ] " + d.EmpresaAtivaRazao + "\r\n" + d.EmpresaAtivaCNPJ + "  " +
         d.EmpresaAtivaMunicipio + " - " + d.EmpresaAtivaUF;
}

std::string TituloEmpresaAtiva(const admin::TDadosBasico& d) {
  // An empty active ID is the state LimpaEmpresaAtiva leaves behind.
  return d.EmpresaAtivaID.empty() ? "Nenhuma Empresa Ativa !" : "Empresa Ativa.";
}

std::string MensagemFalhaAtivacao(const std::string& razao, const std::string& motivo) {
  std::string m = motivo;
  // Each prefix is tested once, in this order, against the text already trimmed, so the longer
  // forms come first. "ERRO GET: x" becomes "x", while testing "ERRO " first would leave "GET: x".
  for (const char* prefixo : {"ERRO GET: ", "ERRO. ", "ERRO "})
    if (m.rfind(prefixo, 0) == 0) m = m.substr(std::string(prefixo).size());
  return "Não foi possível ativar a empresa " + razao +
         ": o servidor central não respondeu como esperado.\rNenhuma empresa está ativa. Tente novamente em "
         "alguns instantes.\rMotivo: " + m;
}

// Keeps references to the owner's unique_ptrs, so it reads and replaces whatever context and
// profile the owner holds at the time. It declares the five tables with fields named as the
// queries' columns.
TPrincipalControle::TPrincipalControle(std::unique_ptr<admin::TDadosBasico>& dados,
                                       std::unique_ptr<admin::TPerfilUsuario>& perfil)
    : dados_(dados), perfil_(perfil) {
  Declara(tbEmpresas, {{"EMP_ID", TFieldType::ftInteger},
                       {"EMP_RAZAO", TFieldType::ftString},
                       {"EMP_CNPJ", TFieldType::ftString},
                       {"MI_NOME", TFieldType::ftString},
                       {"MI_CODIGO", TFieldType::ftString},
                       {"UF_SIGLA", TFieldType::ftString},
                       {"EMP_VERSAO", TFieldType::ftString},
                       {"EMP_ID_GO", TFieldType::ftInteger},
                       {"EMP_DATA_VENC_CERT", TFieldType::ftDate}});
  Declara(TablePerfilUsuario,
          {{"USUEMP_FK_PERFIL_USUARIO", TFieldType::ftInteger}, {"USUEMP_DOC_DIGITAIS_ACESSO", TFieldType::ftString}});
  Declara(tableConfig, {{"CONFIG_FK_EMP", TFieldType::ftInteger},
                        {"CONFIG_AMBIENTE_WEBSERVICE", TFieldType::ftString},
                        {"CONFIG_USAR_CENTRO_CUSTO", TFieldType::ftString},
                        {"CONFIG_TIPO_CENTRO_CUSTO", TFieldType::ftString},
                        {"CONFIG_USAR_CAPICOM", TFieldType::ftString},
                        {"CONFIG_NAO_EXIBIR_ESTOQUE", TFieldType::ftString},
                        {"CONFIG_PATH_GRAVAR_XML_ENT", TFieldType::ftString}});
  Declara(tableComunicadoEmp, {{"CMD_TEXTO", TFieldType::ftString},
                               {"CMD_SITUACAO", TFieldType::ftString},
                               {"CMEMP_ID", TFieldType::ftInteger},
                               {"CMEMP_FK_COMUNICADO", TFieldType::ftInteger},
                               {"CMEMP_FK_EMPRESA", TFieldType::ftInteger},
                               {"CMEMP_EXIBE", TFieldType::ftString}});
  Declara(tableEmpAtualiza, {{"EMP_ID", TFieldType::ftInteger}, {"EMP_VERSAO", TFieldType::ftString}});
}

// Waits for a running background activation, with no processing callback, before the tables and
// references are gone.
TPrincipalControle::~TPrincipalControle() { Aguarda({}); }

void TPrincipalControle::CarregaEmpresas() {
  // The list is emptied first, so a null context or a failed read leaves the caller with no
  // companies.
  ListaEmpresas.clear();
  if (!dados_) return;
  if (!tbEmpresas.Active()) tbEmpresas.Open();  // closed by a user change
  tbEmpresas.EmptyDataSet();
  try {
    LeListaCentral(tbEmpresas, SqlEmpresas(*dados_));
  } catch (...) {
    // No company of a list that could not be read stays on offer.
    if (tbEmpresas.Active()) tbEmpresas.EmptyDataSet();
    // The read failure is rethrown after the table is emptied, so the window still sees the error.
    throw;
  }
  if (!tbEmpresas.Active()) return;
  for (tbEmpresas.First(); !tbEmpresas.Eof(); tbEmpresas.Next())
    ListaEmpresas.push_back(tbEmpresas.FieldByName("EMP_ID").AsString());
  // The cursor is left on the first row.
  tbEmpresas.First();
}

bool TPrincipalControle::Linha(int linha, TEmpresaLinha& out) {
  // linha is 0-based while SetRecNo is 1-based, so row 0 is record 1. The call moves tbEmpresas'
  // cursor.
  if (!tbEmpresas.Active() || linha < 0 || linha >= tbEmpresas.RecordCount()) return false;
  tbEmpresas.SetRecNo(linha + 1);
  out.EMP_ID = tbEmpresas.FieldByName("EMP_ID").AsInteger();
  out.EMP_RAZAO = Texto(tbEmpresas, "EMP_RAZAO");
  out.EMP_CNPJ = Texto(tbEmpresas, "EMP_CNPJ");
  out.MI_NOME = Texto(tbEmpresas, "MI_NOME");
  out.MI_CODIGO = Texto(tbEmpresas, "MI_CODIGO");
  out.UF_SIGLA = Texto(tbEmpresas, "UF_SIGLA");
  out.EMP_VERSAO = Texto(tbEmpresas, "EMP_VERSAO");
  out.EMP_ID_GO = Texto(tbEmpresas, "EMP_ID_GO");
  const auto& venc = tbEmpresas.FieldByName("EMP_DATA_VENC_CERT");
  // A null due date becomes 0, which AvisoCertificado reads as unknown; DateOf drops the time
  // part.
  out.EMP_DATA_VENC_CERT = venc.IsNull() ? 0 : platform::DateOf(venc.AsDateTime());
  return true;
}

// Reads the profile for the company already recorded as active in the context.
bool TPrincipalControle::getPerfilEmpresa() { return LePerfilEmpresa(dados_->EmpresaAtivaID); }

bool TPrincipalControle::LePerfilEmpresa(const std::string& idEmpresa) {
  TablePerfilUsuario.EmptyDataSet();
  LeOuFalha(TablePerfilUsuario,
            "SELECT U.USUEMP_FK_PERFIL_USUARIO,U.USUEMP_DOC_DIGITAIS_ACESSO FROM USUARIO_EMPRESA U "
            "WHERE U.USUEMP_FK_EMPRESA = " +
                idEmpresa + " AND U.USUEMP_FK_USUARIO = " + dados_->UsuarioLogadoID);
  // True only when a row with a positive profile id came back; a failed read has already thrown
  // through LeOuFalha.
  return InteiroDaPrimeiraLinha(TablePerfilUsuario, "USUEMP_FK_PERFIL_USUARIO") > 0;
}

// Writes the running program's version into the company row only when the stored one differs. The
// row is read through a facade on EMPRESA keyed by EMP_ID, edited, then posted back by its id. Any
// error is swallowed.
void TPrincipalControle::AtualizaVersaoEmpresa(const std::string& idEmpresa) {
  try {
    TRestEntityTrelvano rest("EMPRESA", "EMP_ID", false);
    tableEmpAtualiza.EmptyDataSet();
    const std::string sql = "SELECT E.EMP_ID,E.EMP_VERSAO FROM dbo.EMPRESA E WHERE E.EMP_ID = " + idEmpresa;
    rest.get(tableEmpAtualiza, TCNUtils::adjustParameter(sql));
    if (!tableEmpAtualiza.Active() || tableEmpAtualiza.IsEmpty()) return;
    tableEmpAtualiza.First();
    if (tableEmpAtualiza.FieldByName("EMP_VERSAO").AsString() == TextoVersaoPrincipal()) return;
    tableEmpAtualiza.Edit();
    tableEmpAtualiza.FieldByName("EMP_VERSAO").SetAsString(TextoVersaoPrincipal());
    tableEmpAtualiza.Post();
    rest.post(tableEmpAtualiza, idEmpresa);
  } catch (const std::exception&) {
    // The version stamp is informative only.
  }
}

bool TPrincipalControle::getComunicado() {
  try {
    tableComunicadoEmp.EmptyDataSet();
    Le(tableComunicadoEmp,
       "SELECT * FROM COMUNICADO_EMP CE INNER JOIN COMUNICADO C ON(C.CMC_ID = CMEMP_FK_COMUNICADO) "
       "WHERE CMEMP_FK_EMPRESA = " +
           dados_->EmpresaAtivaID + " AND CMEMP_EXIBE = 'S' AND C.CMD_SITUACAO = 'A'");
    // An empty reply and an error both give false, since Le raises nothing. A true result leaves
    // the matching notice rows in tableComunicadoEmp for the caller to read.
    return InteiroDaPrimeiraLinha(tableComunicadoEmp, "CMEMP_ID") > 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool TPrincipalControle::LeConfiguracao(const std::string& idEmpresa) {
  tableConfig.EmptyDataSet();
  LeOuFalha(tableConfig,
            "SELECT C.CONFIG_FK_EMP, C.CONFIG_USAR_CAPICOM, C.CONFIG_AMBIENTE_WEBSERVICE,C.CONFIG_USAR_CENTRO_CUSTO,  "
            "C.CONFIG_TIPO_CENTRO_CUSTO,CONFIG_NAO_EXIBIR_ESTOQUE,CONFIG_PATH_GRAVAR_XML_ENT FROM dbo.CONFIGURACAO C "
            "WHERE C.CONFIG_FK_EMP = " +
                idEmpresa);
  // True when a configuration row exists for the company; a failed read throws.
  return InteiroDaPrimeiraLinha(tableConfig, "CONFIG_FK_EMP") >= 1;
}

void TPrincipalControle::LimpaEmpresaAtiva() {
  auto& d = *dados_;
  d.EmpresaAtivaID.clear();
  d.EmpresaAtivaRazao.clear();
  d.EmpresaAtivaCNPJ.clear();
  d.EmpresaAtivaMunicipio.clear();
  d.EmpresaAtivaCodIBGE.clear();
  d.EmpresaAtivaUF.clear();
  d.UsuarioPerfil.clear();
  perfil_.reset();
  // AplicaConfiguracao(false) clears the configuration-derived fields as well, leaving the context
  // with no company.
  AplicaConfiguracao(false);
}

void TPrincipalControle::AplicaConfiguracao(bool temConfig) {
  auto& d = *dados_;
  // Without a configuration row nothing of the previous company may stay:
  // the download refuses a company whose environment is empty.
  d.EmpresaAtivaAmbiente.clear();
  d.EmpresaAtivaUsaCapicom = false;
  d.EmpresaAtivaUsaCC = false;
  d.EmpresaAtivaTipoCC.clear();
  d.COnfigPathXMLFornecedor.clear();
  if (!temConfig) return;
  d.EmpresaAtivaAmbiente = Texto(tableConfig, "CONFIG_AMBIENTE_WEBSERVICE");
  d.EmpresaAtivaUsaCapicom = Texto(tableConfig, "CONFIG_USAR_CAPICOM") == "S";
  d.EmpresaAtivaUsaCC = Texto(tableConfig, "CONFIG_USAR_CENTRO_CUSTO") == "S";
  d.EmpresaAtivaTipoCC = Texto(tableConfig, "CONFIG_TIPO_CENTRO_CUSTO");
  d.ConfigNaoExibirTelaEstoque = false;
  d.COnfigPathXMLFornecedor = Texto(tableConfig, "CONFIG_PATH_GRAVAR_XML_ENT");
}

bool TPrincipalControle::AtivaEmpresa(const TEmpresaLinha& e, IPrincipalVisao& visao) {
  if (!dados_) return false;
  // Nothing of the previous company stays active while this one is being
  // activated: no company, no profile, the tiles as without a company.
  Ui([&] {
    LimpaEmpresaAtiva();
    visao.PreparaAtivacao();
  });
  if (contadorPainel_) *contadorPainel_ = 11;
  // Keeps the dashboard from starting a refresh during the first steps; a
  // refresh already running keeps the flag and releases it itself.
  bool guardou = false;
  if (guardaPainel_) {
    bool livre = false;
    // The flag changes from false to true only if it was free; only then is guardou set, so this
    // call never releases a flag held by a running refresh.
    guardou = guardaPainel_->compare_exchange_strong(livre, true);
  }
  // liberaGuarda may run more than once: after the first call guardou is false, so later calls do
  // nothing.
  auto liberaGuarda = [&] {
    if (guardou) guardaPainel_->store(false);
    guardou = false;
  };
  const std::string id = std::to_string(e.EMP_ID);
  const bool funcionario = dados_->UsuarioFuncionarioPelm == "S";

  // The reads the company cannot be active without: its profile row and its
  // configuration. The context is filled only when both came.
  bool temPerfil = false, temConfig = false;
  std::string idPerfil;
  bool visuArquivos = false;
  // A throw from either read aborts the activation: the context is cleared again, the view is
  // told, and false is returned. A missing profile row does not abort it.
  try {
    temPerfil = LePerfilEmpresa(id);
    if (temPerfil) {
      // Read while TablePerfilUsuario still holds the row LePerfilEmpresa left on its first
      // record.
      idPerfil = TablePerfilUsuario.FieldByName("USUEMP_FK_PERFIL_USUARIO").AsString();
      visuArquivos = TablePerfilUsuario.FieldByName("USUEMP_DOC_DIGITAIS_ACESSO").AsString() == "T";
    }
    temConfig = LeConfiguracao(id);
  } catch (const std::exception& ex) {
    liberaGuarda();
    const std::string mensagem = MensagemFalhaAtivacao(e.EMP_RAZAO, ex.what());
    Ui([&] {
      LimpaEmpresaAtiva();
      visao.AtualizaPermissoes();
      visao.FalhaAtivacao(mensagem);
    });
    return false;
  }

  try {
    Ui([&] {
      auto& d = *dados_;
      d.EmpresaAtivaID = id;
      d.EmpresaAtivaRazao = e.EMP_RAZAO;
      d.EmpresaAtivaCNPJ = TCNUtils::MascaraCNPJ(e.EMP_CNPJ, true);
      d.EmpresaAtivaMunicipio = e.MI_NOME;
      d.EmpresaAtivaCodIBGE = e.MI_CODIGO;
      d.EmpresaAtivaUF = e.UF_SIGLA;
      // EMP_ID_GO is copied only for client users, and the file-viewing right changes only when a
      // profile row came back.
      if (d.UsuarioClientePelm) d.EmpresaIDGO = e.EMP_ID_GO;
      d.UsuarioPerfil = idPerfil;
      if (temPerfil) d.UsuarioLogadoVisuArquivos = visuArquivos;
      AplicaConfiguracao(temConfig);
    });
    liberaGuarda();

    // The version stamp is skipped for staff users and when the company already carries this
    // version.
    if (e.EMP_VERSAO != TextoVersaoPrincipal() && !funcionario) AtualizaVersaoEmpresa(id);

    // The profile is built outside Ui and swapped in together with the permission refresh, so the
    // view redraws with the new profile. Without a profile id, perfil_ stays null from
    // LimpaEmpresaAtiva.
    if (!idPerfil.empty()) {
      auto novo = std::make_unique<admin::TPerfilUsuario>(id, idPerfil);
      Ui([&] {
        perfil_ = std::move(novo);
        visao.AtualizaPermissoes();
      });
    } else {
      Ui([&] { visao.AtualizaPermissoes(); });
    }

    Ui([&] { visao.LimpaLogConsulta(); });

    // Notices are shown to non-staff users only, and only the first matching one.
    if (!funcionario && getComunicado()) {
      tableComunicadoEmp.First();
      const std::string texto = tableComunicadoEmp.FieldByName("CMD_TEXTO").AsString();
      const int cmemp = tableComunicadoEmp.FieldByName("CMEMP_ID").AsInteger();
      Ui([&] { visao.MostraComunicado(texto, cmemp); });
    }
  } catch (const std::exception&) {
    // The version stamp and the notice are informative; the company is active.
  }
  liberaGuarda();
  return true;
}

bool TPrincipalControle::AtivaEmpresaEmSegundoPlano(const TEmpresaLinha& empresa, IPrincipalVisao& visao,
                                                    std::function<void()> inicio, std::function<void()> fim) {
  // Runs inicio, the activation and fim inside tarefa_. The company is captured by copy but the
  // view by reference, so the view must outlive the task. AtivaEmpresa's result is discarded, and
  // this call returns whatever tarefa_.Inicia returns.
  return tarefa_.Inicia([this, empresa, &visao, inicio = std::move(inicio), fim = std::move(fim)] {
    if (inicio) Ui(inicio);
    AtivaEmpresa(empresa, visao);
    if (fim) Ui(fim);
  });
}

// Blocks on tarefa_, passing processa through unchanged.
void TPrincipalControle::Aguarda(const std::function<void()>& processa) { tarefa_.Aguarda(processa); }

}  // namespace app
