/*
 * Turns the company's configuration row into component set-ups and applies them, one kind of
 * consult at a time. Every Configura* call passes through the Configura template. A failure
 * already recorded for the kind stops it at once; otherwise the kind's preparation runs, and any
 * exception clears the component, is noted in the context and logged, and leaves as
 * EConfiguracaoDFe. MontaConfiguracaoDFe builds the NF-e or CT-e set-up from the row, the private
 * folders and the certificate, while PreparaNFSe writes NFS-e settings straight into the
 * component. VerificaValidade caches the expiry of the last certificate seen, so a repeated
 * certificate is read only once.
 */
#include "windows/download/ConfiguradorComponentes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "admin/ValidadeCertificado.h"
#include "platform/AppFolder.h"
#include "platform/ArquivoSecreto.h"
#include "platform/CertStore.h"
#include "platform/Pkcs12.h"
#include "platform/Base64.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/PastasXML.h"

namespace download {
namespace {

// Raised wherever the row, or its certificate serial, is missing; it is classed as
// SemConfiguracao.
const char* const kSemConfiguracao =
    "Antes de iniciar a consulta, é necessário informar algumas informações sobre a empresa.";

// Schema versions the components know.
constexpr std::array<std::string_view, 4> kVersoesNFe{"2.00", "3.00", "3.10", "4.00"};
// Checked in MontaConfiguracaoDFe, so an unknown version is reported with a hint to correct the
// company's record before any component sees it.
constexpr std::array<std::string_view, 3> kVersoesCTe{"2.00", "3.00", "4.00"};

// A missing field reads as empty, so an absent column acts like an unfilled one. For example, no
// CONFIG_USA_CERTIF_BD means the store serial is used.
std::string Campo(platform::TMemTable& t, const char* nome) {
  auto* f = t.FindField(nome);
  return f ? f->AsString() : std::string();
}

}  // namespace

// Reads the configuration the component last accepted. After Limpa, Producao is back to its
// default false, so this says homologação.
std::string TConfiguradorComponentes::Ambiente(const IComponenteDFe& Componente) {
  return Componente.Configuracao().Producao ? "produção" : "homologação";
}

template <class Prepara, class Limpa>
void TConfiguradorComponentes::Configura(TTipoConsulta tipo, Prepara prepara, Limpa limpa) {
  // A kind already marked as failed is not tried again. The component is still cleared so nothing
  // of the previous company stays, and the recorded cause is raised without a new log line.
  if (const std::string* causa = ctx_.FalhaConfiguracao(tipo)) {
    limpa();
    throw EConfiguracaoDFe(*causa);
  }
  try {
    prepara();
  } catch (const std::exception& e) {
    // The cause is noted before the component is cleared and the failure is classified.
    ctx_.AnotaCausaConfiguracao(tipo, e.what());
    // Whatever the set-up had written (the next company's folders beside the
    // previous company's certificate, say) goes with the component.
    limpa();
    const auto* falha = dynamic_cast<const EConfiguracaoDFe*>(&e);
    // Exceptions that are not EConfiguracaoDFe, such as a schema version the component refused,
    // are classed as Outra.
    const TFalhaConfiguracao qual = falha ? falha->Falha() : TFalhaConfiguracao::Outra;
    if (falha && falha->Transitoria()) {
      // What the server would have said is not known: this set-up fails,
      // the next one reads again.
      ctx_.AdicionaLog(ctx_.LinhaConfiguracaoNaoLida(tipo, e.what()));
      // Raised as transitory again, and unlike the branches below, nothing is registered for the
      // kind.
      throw EConfiguracaoDFe(e.what(), qual, true);
    }
    if (qual == TFalhaConfiguracao::CertificadoVencido) {
      // One certificate serves every kind: none is asked for the company,
      // and the log says it once.
      for (auto t : {TTipoConsulta::NFe, TTipoConsulta::CTe, TTipoConsulta::NFSePrestados, TTipoConsulta::NFSeTomados})
        ctx_.RegistraFalhaConfiguracao(t, e.what(), true);
      ctx_.AdicionaLog(e.what());
      throw EConfiguracaoDFe(e.what(), qual);
    }
    // Any other failure is registered for this kind only, and the log says its consult was
    // cancelled.
    ctx_.RegistraFalhaConfiguracao(tipo, e.what());
    ctx_.AdicionaLog(ctx_.LinhaConsultaCancelada(tipo));
    throw EConfiguracaoDFe(e.what(), qual);
  }
}

// A read error leaves ConfigCarregada false and becomes SemConfiguracao. It is transitory only
// when the exception is ELeituraCentral, and in that case the next set-up reads again.
void TConfiguradorComponentes::CarregaConfiguracao() {
  try {
    ctx_.ConfigCarregada = ctx_.Repositorio.CarregaConfiguracaoEmpresa(ctx_.ConfigEmpresa);
  } catch (const std::exception& e) {
    ctx_.ConfigCarregada = false;
    throw EConfiguracaoDFe(std::string("Erro. Não foi possível obter dados da configuração da empresa. ") + e.what(),
                           TFalhaConfiguracao::SemConfiguracao, dynamic_cast<const ELeituraCentral*>(&e) != nullptr);
  }
}

// Returns false instead of raising, since Configura has already logged the failure. The second
// check covers a load that returned without error but reported no configuration.
bool TConfiguradorComponentes::ConfiguraComponenteNFe(IComponenteNFe& Componente) {
  try {
    Configura(
        TTipoConsulta::NFe,
        [&] {
          if (!ctx_.ConfigCarregada) CarregaConfiguracao();
          if (!ctx_.ConfigCarregada) throw EConfiguracaoDFe(kSemConfiguracao, TFalhaConfiguracao::SemConfiguracao);
          auto config = MontaConfiguracaoDFe(ctx_.ConfigEmpresa, ctx_.Dados, ctx_.Repositorio, true);
          // The fixed 45000 ms of the set-up is replaced by the window's time-out for DFe
          // exchanges.
          config.TimeOut = ctx_.Componentes.TimeOutDFe;
          // Expiry is checked before Configura touches the component, so an expired certificate
          // never reaches it.
          VerificaValidade(config);
          Componente.Configura(config);
        },
        [&] { Componente.Limpa(); });
    return true;
  } catch (const EConfiguracaoDFe&) {
    return false;  // logged
  }
}

// Unlike the NF-e set-up, a failure leaves to the caller as EConfiguracaoDFe, and true is returned
// only on success.
bool TConfiguradorComponentes::ConfiguraComponenteCTe(IComponenteCTe& Componente) {
  Configura(
      TTipoConsulta::CTe,
      [&] {
        if (!ctx_.ConfigCarregada) CarregaConfiguracao();
        if (!ctx_.ConfigCarregada) throw EConfiguracaoDFe(kSemConfiguracao, TFalhaConfiguracao::SemConfiguracao);
        auto config = MontaConfiguracaoDFe(ctx_.ConfigEmpresa, ctx_.Dados, ctx_.Repositorio, false);
        config.TimeOut = ctx_.Componentes.TimeOutDFe;
        VerificaValidade(config);
        Componente.Configura(config);
      },
      [&] { Componente.Limpa(); });
  return true;
}

namespace {

// With CONFIG_USA_CERTIF_BD other than "S", the store serial from EMP_CERTIFICADO is used. With
// "S", the PFX and password come from the repository: the PFX is base64-decoded and the password
// passed through TCNUtils::Criptografia.
void Certificado(TConfigComponenteDFe& c, platform::TMemTable& row, const TRepositorioDownload& repositorio) {
  if (Campo(row, "CONFIG_USA_CERTIF_BD") != "S") {
    c.NumeroSerie = Campo(row, "EMP_CERTIFICADO");
    if (c.NumeroSerie.empty()) throw EConfiguracaoDFe(kSemConfiguracao, TFalhaConfiguracao::SemConfiguracao);
    c.UsarCapicom = Campo(row, "CONFIG_USAR_CAPICOM") == "S";
    return;
  }
  std::string senha, pfx;
  try {
    repositorio.LeCertificadoEmpresa(senha, pfx);
    // The PFX is decoded only when a password came; an empty password is refused just below,
    // whatever the PFX holds.
    if (!senha.empty()) {
      c.DadosPFX = platform::DecodeBase64(pfx);
      c.Senha = TCNUtils::Criptografia("D", senha, ChaveCriptografia);
    }
  } catch (const std::exception& e) {
    // Repository failures become LeituraCertificado and are transitory only for a central read
    // error.
    throw EConfiguracaoDFe(std::string("Ocorreu um erro ao dados da empresa, usando certificado pelo BD. ") + e.what(),
                           TFalhaConfiguracao::LeituraCertificado, dynamic_cast<const ELeituraCentral*>(&e) != nullptr);
  }
  if (senha.empty())
    throw EConfiguracaoDFe("Erro. Não foi definida a senha do certificado no cadastro da empresa.",
                           TFalhaConfiguracao::SenhaCertificado);
  // Without the PFX there is no certificate to describe: the component would
  // be left with none, or with one it loaded before.
  if (c.DadosPFX.empty())
    throw EConfiguracaoDFe("Erro. Não foi gravado o certificado digital no cadastro da empresa.",
                           TFalhaConfiguracao::LeituraCertificado);
}

}  // namespace

TConfigComponenteDFe MontaConfiguracaoDFe(platform::TMemTable& row, const admin::TDadosBasico& dados,
                                          const TRepositorioDownload& repositorio, bool nfe, TUsoComponentes uso) {
  // Fields are read from the first record, so the row is rewound.
  row.First();
  // The schema folder is checked before any company folder is created.
  auto schemas = platform::AppFolder() / "Schemas" / (nfe ? "NFe" : "CTe");
  if (!std::filesystem::is_directory(schemas))
    throw EConfiguracaoDFe(nfe ? "Pasta schema não localizada." : "Pasta schema CT-e não localizada.",
                           TFalhaConfiguracao::PastaSchema);

  auto pasta = PastaEmpresa(dados.EmpresaAtivaCNPJ);
  std::vector<const char*> subpastas{"Download", "Salvar", "Temp"};
  if (nfe) subpastas.push_back("Evento");
  // The company's documents: its folder readable by this account alone, also
  // one an older program made open.
  for (const char* s : subpastas) platform::CriarPastasPrivadas(pasta / s);
  platform::FecharPastaPrivada(pasta);

  TConfigComponenteDFe c;
  // Anything but "P", an empty field included, selects homologation.
  c.Producao = Campo(row, "CONFIG_AMBIENTE_WEBSERVICE") == "P";
  c.UF = dados.EmpresaAtivaUF;
  c.PathSalvar = pasta / "Salvar";
  c.PathDownload = pasta / "Download";
  if (nfe) c.PathEvento = pasta / "Evento";
  c.PathSchemas = schemas;

  const bool gerenciar = uso == TUsoComponentes::Gerenciar;
  // The management window sends CT-e events in the 4.00 layout whatever the company row says.
  c.VersaoDF = !nfe && gerenciar ? std::string("4.00") : Campo(row, nfe ? "EMP_VERSAO_SCHEMA" : "EMP_VERSAO_SHEMA_CTE");
  // Under Gerenciar a CT-e always passes with 4.00. For the download run, a CT-e row holding
  // "1.04" would fail here.
  bool conhecida = nfe ? std::find(kVersoesNFe.begin(), kVersoesNFe.end(), c.VersaoDF) != kVersoesNFe.end()
                       : std::find(kVersoesCTe.begin(), kVersoesCTe.end(), c.VersaoDF) != kVersoesCTe.end();
  if (!conhecida)
    throw EConfiguracaoDFe(std::string("Versão do schema ") + (nfe ? "NF-e" : "CT-e") + " \"" + c.VersaoDF +
                           "\" não reconhecida. Informe a versão no cadastro da empresa.");

  // Fixed retry policy of ten tries 2000 ms apart. The ConfiguraComponente* callers then replace
  // TimeOut with the window's value.
  c.TimeOut = 45000;
  c.Tentativas = 10;
  c.IntervaloTentativas = 2000;
  // Web-service and general files are saved only for NF-e, and event files only for the management
  // window.
  c.SalvarWebServices = nfe;
  c.SalvarGeral = nfe;
  c.SalvarEvento = gerenciar;
  c.SSLType = dados.TypeTLS;
  // The certificate is read last, so a folder or version failure is reported before any repository
  // read.
  Certificado(c, row, repositorio);
  return c;
}

namespace {

// When a set-up's certificate expires, in this computer's time; 0 when it
// cannot be read here.
platform::TDateTime VencimentoCertificado(const TConfigComponenteDFe& c) {
  // Any failure, such as a wrong password or a serial not in the store, yields 0.
  try {
    std::time_t fim = 0;
    if (!c.DadosPFX.empty()) {
      fim = platform::ReadPkcs12(c.DadosPFX, c.Senha).certificate.NotAfter();
    } else if (!c.NumeroSerie.empty()) {
      platform::CertStore loja(platform::CertStore::FolderFor("My", false));
      // The serial is looked up upper-cased with spaces removed, so "0a 1b" is looked up as
      // "0A1B".
      const auto* entrada = loja.FindBySerial(platform::UpperCase(TCNUtils::RemoveCaracter(c.NumeroSerie, " ")));
      if (!entrada) return 0;
      fim = entrada->certificate.NotAfter();
    }
    // NotAfter is epoch seconds in UTC; it is converted to local time, and a non-positive value
    // stays 0.
    return fim > 0 ? platform::UTCToLocal(platform::UnixToDateTime(fim)) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

void TConfiguradorComponentes::VerificaValidade(const TConfigComponenteDFe& config) {
  // The serial and PFX joined by a newline identify the certificate. A different one rereads the
  // expiry; the same one reuses the cached value, even a cached 0.
  const std::string certificado = config.NumeroSerie + '\n' + config.DadosPFX;
  if (certificado != certificadoVisto_) {
    certificadoVisto_ = certificado;
    vencimentoVisto_ = VencimentoCertificado(config);
  }
  // Returns quietly unless admin::CertificadoVencido judges the cached expiry past ctx_.Agora().
  if (!admin::CertificadoVencido(vencimentoVisto_, ctx_.Agora())) return;
  throw EConfiguracaoDFe("o certificado digital da empresa " + ctx_.Dados.EmpresaAtivaRazao + " (cnpj " + ctx_.CNPJ() +
                             ") venceu em " + platform::FormatDateTime("dd/mm/yyyy", vencimentoVisto_) +
                             ". nenhuma consulta foi feita para a empresa.",
                         TFalhaConfiguracao::CertificadoVencido);
}

std::filesystem::path TConfiguradorComponentes::PreparaNFSe(nfse::TVORuNFSe& Componente, bool tomados,
                                                          bool verificaInscricao) {
  auto& row = ctx_.ConfigEmpresa;
  // Also reloads when the row has no store serial, so a row read without one is read again before
  // the NFS-e set-up.
  if (!ctx_.ConfigCarregada || Campo(row, "EMP_CERTIFICADO").empty()) {
    CarregaConfiguracao();
    if (!ctx_.ConfigCarregada) throw EConfiguracaoDFe(kSemConfiguracao, TFalhaConfiguracao::SemConfiguracao);
  }
  row.First();
  std::filesystem::path base = ctx_.PastaEmpresa() / "NFSe";
  if (tomados) base /= "Tomados";
  // When asked to check and no municipal registration exists, the empty path comes back before any
  // folder or setting is written. ConfiguraComponenteNFSe takes that as the cue to drop the
  // consult.
  if (verificaInscricao && Campo(row, "EMP_INSC_MUNICIPAL").empty()) return {};

  for (const char* s : {"Salvar", "XML"}) platform::CriarPastasPrivadas(base / s);
  platform::FecharPastaPrivada(ctx_.PastaEmpresa());
  auto& cf = Componente.Configuracoes();
  auto& ar = cf.Arquivos();
  ar.SetPathSalvar((base / "Salvar").string());
  ar.PathNFSe = (base / "XML").string();
  // The NFS-e schema path is given with a trailing separator.
  ar.SetPathSchemas((platform::AppFolder() / "Schemas" / "NFSe").string() + "/");
  auto& ws = cf.WebServices();
  // The NFS-e consults always ask the production services, whatever
  // environment the company's NF-e configuration names.
  ws.SetAmbiente(dfe::TpcnTipoAmbiente::taProducao);
  ws.SetTimeOut(ctx_.Componentes.TimeOutNFSe);
  ws.SetTentativas(10);
  ws.SetIntervaloTentativas(2000);
  ws.Salvar = true;
  cf.Geral().ExibirErroSchema = true;

  TConfigComponenteDFe c;
  Certificado(c, row, ctx_.Repositorio);
  // The NFS-e certificate goes through the same expiry check and cache as the DFe set-ups.
  VerificaValidade(c);
  DescreveCertificado(cf, c);
  const bool doBanco = !c.DadosPFX.empty();
  // A PFX from the database uses the company's TLS type; a store certificate leaves the type at
  // LT_all.
  ws.SetSSLType(doBanco ? ctx_.Dados.TypeTLS : platform::TSSLType::LT_all);
  cf.Geral().SetSSLLib(c.UsarCapicom ? dfe::TSSLLib::libCapicom : dfe::TSSLLib::libWinCrypt);
  // The NFS-e component is used directly, so the stop request is wired here instead of through
  // SetInterrupcao.
  Componente.SSL().Interrupcao = ctx_.Interrupcao();
  return base;
}

// Returns false only when the company has no municipal registration. That case is still recorded
// and logged by Configura, and every other failure is raised.
bool TConfiguradorComponentes::ConfiguraComponenteNFSe(std::unique_ptr<nfse::TVORuNFSe>& Componente) {
  bool semInscricao = false;
  try {
    Configura(
        TTipoConsulta::NFSePrestados,
        [&] {
          if (PreparaNFSe(*Componente, false, true).empty()) {
            semInscricao = true;
            throw EConfiguracaoDFe("inscrição municipal não informada. opção de consulta nfs-e cancelada.");
          }
          auto& row = ctx_.ConfigEmpresa;
          auto& g = Componente->Configuracoes().Geral();
          g.Emitente.CNPJ = ctx_.CNPJ();
          g.Emitente.InscMun = TCNUtils::RemoveCaracter(Campo(row, "EMP_INSC_MUNICIPAL"), "./-*");
          g.Emitente.RazSocial = ctx_.Dados.EmpresaAtivaRazao;
          // The provider the previous set-up of this component chose (empty
          // the first time, and after a set-up that failed).
          ctx_.AdicionaLog(g.xProvedor());
          Componente->Configuracoes().WebServices().SetUF(ctx_.Dados.EmpresaAtivaUF);
          // The IBGE code is trimmed and must parse as an integer: " 1234567 " becomes 1234567,
          // while an empty code raises.
          const auto codigo = platform::TryStrToInt(platform::Trim(ctx_.Dados.EmpresaAtivaCodIBGE));
          if (!codigo)
            throw EConfiguracaoDFe("Código IBGE do município da empresa inválido: \"" +
                                   ctx_.Dados.EmpresaAtivaCodIBGE + "\". Corrija o cadastro da empresa.");
          g.SetCodigoMunicipio(*codigo);
        },
        [&] { RenovaComponenteNFSe(Componente); });
  } catch (const EConfiguracaoDFe&) {
    if (semInscricao) return false;
    throw;
  }
  return true;
}

// No registration check for the services taken; their folders go under NFSe/Tomados, and failures
// propagate to the caller.
bool TConfiguradorComponentes::ConfiguraComponenteNFSeTomados(std::unique_ptr<nfse::TVORuNFSe>& Componente) {
  Configura(
      TTipoConsulta::NFSeTomados, [&] { PreparaNFSe(*Componente, true, false); },
      [&] { RenovaComponenteNFSe(Componente); });
  return true;
}

}  // namespace download
