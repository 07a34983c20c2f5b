/*
 * Implements the NFS-e component's operations. Each public operation requires a selected provider,
 * clears the matching response in the web-service holder, copies its arguments into that response
 * and hands a provider method to ExecutarNoProvedor, so results and errors are read afterwards
 * from WebService(). Provider selection stores provider and version in the general configuration,
 * obtains a provider from the manager and copies the provider's authentication, services and
 * particularities back into the configuration. The consult wrappers share NovaConsulta and
 * ConsultarPeriodo, which fill the one ConsultaNFSe input; issuing and cancelling may chain
 * follow-up consults. The status, announced through OnStatusChange, is shared by all of them.
 */
#include "nfse/framework/VORuNFSe.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "dfe/core/XmlTexto.h"
#include "nfse/framework/Exceptions.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/Codepage.h"
#include "platform/Inteiros.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using util::Digitos;
using util::Linhas;

// A reason as the services take it: one line (line breaks become ";") and
// without accents.
std::string LimparMotivo(const std::string& motivo) {
  // Line breaks are first brought to a single "\n" form so that a Windows break counts once:
  // "a\r\nb" becomes "a\nb" and then "a;b", not "a;;b"; a lone "\r" is handled the same way.
  std::string t = platform::ReplaceAll(platform::ReplaceAll(motivo, "\r\n", "\n"), "\r", "\n");
  return dfe::RetirarAcentos(platform::ReplaceAll(t, "\n", ";"));
}

}  // namespace

// The notes list gets this component as its owner, which is how the notes reach GetNumID,
// GetPathRPS and the provider through IVORuNFSeDonoNotas.
TVORuNFSe::TVORuNFSe()
    : FNotasFiscais(std::make_unique<TNotasFiscais>(this)), FWebService(std::make_unique<TWebServices>()) {}

// A destructor must not throw, so a failure while writing the held-back files is swallowed. The
// members are then released in the body in a fixed order, the notes (which point back at this
// component) first and the provider last.
TVORuNFSe::~TVORuNFSe() {
  // Files an operation run outside the component's operations held back.
  try {
    GravarArquivosAdiados();
  } catch (...) {
  }
  FNotasFiscais.reset();
  FWebService.reset();
  FProvider.reset();
}

// The base class creates the configuration through CriarConfiguracoes, which here always builds a
// TConfiguracoesNFSe, so the downcast matches the object's real type.
TConfiguracoesNFSe& TVORuNFSe::Configuracoes() {
  return static_cast<TConfiguracoesNFSe&>(dfe::TVORuDFe::Configuracoes());
}

std::unique_ptr<dfe::TConfiguracoes> TVORuNFSe::CriarConfiguracoes() {
  return std::make_unique<TConfiguracoesNFSe>(this);
}

std::string TVORuNFSe::GetNomeModeloDFe() { return "NFSe"; }
std::string TVORuNFSe::GetNameSpaceURI() { return {}; }
std::size_t TVORuNFSe::LimiteDaResposta() { return dfe::kLimiteRespostaNFSe; }

// Assigning the same printer again does nothing. The old printer's back-pointer is cleared only
// when it still names this component, so a printer already moved to another component keeps that
// link.
void TVORuNFSe::SetDANFSE(TVORuNFSeDANFSEClass* valor) {
  if (FDANFSE == valor) return;
  if (FDANFSE && FDANFSE->VORuNFSe == this) FDANFSE->VORuNFSe = nullptr;
  FDANFSE = valor;
  if (FDANFSE) FDANFSE->VORuNFSe = this;
}

// When the assigned printer is being removed, its pointer is dropped so that Emitir never prints
// through a destroyed object.
void TVORuNFSe::Notification(const void* AComponent, bool Remocao) {
  dfe::TVORuDFe::Notification(AComponent, Remocao);
  if (Remocao && FDANFSE && AComponent == static_cast<const void*>(FDANFSE)) FDANFSE = nullptr;
}

void TVORuNFSe::EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                            const std::vector<std::string>& sCC, const std::vector<std::string>& Anexos,
                            const std::string& StreamNFe, const std::string& NomeArq,
                            const std::vector<std::string>& sReplyTo, const std::vector<std::string>& sBCC) {
  // The status shows e-mail while sending; on any exception it is put back to idle before the
  // exception is rethrown, so a failed send never leaves the component reporting e-mail.
  SetStatus(TStatusVORuNFSe::stNFSeEmail);
  try {
    dfe::TVORuDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
  } catch (...) {
    SetStatus(TStatusVORuNFSe::stNFSeIdle);
    throw;
  }
  SetStatus(TStatusVORuNFSe::stNFSeIdle);
}

// ---- Provider selection ------------------------------------------------------------------------

void TVORuNFSe::SetProvedor(TnfseProvedor aProvedor, TVersaoNFSe aVersao) {
  // Provider and version are stored even for proNenhum, but then no provider is built and any
  // provider selected earlier stays in FProvider.
  Configuracoes().Geral().Provedor = aProvedor;
  Configuracoes().Geral().Versao = aVersao;
  if (aProvedor != TnfseProvedor::proNenhum) SetProvider();
}

void TVORuNFSe::SetProvider() {
  // The old provider is released before the manager builds the new one. If the manager returns
  // null, FProvider stays empty and every operation raises through ProviderObrigatorio.
  FProvider.reset();
  FProvider = TVORuNFSeProviderManager::GetProvider(*this);
  if (!FProvider) return;
  auto& conf = Configuracoes();
  TConfigGeral& cg = FProvider->ConfigGeral();
  // The external services table of the file settings goes into the provider's configuration.
  // Authentication, offered services and particularities flow the other way, from the provider
  // into the general configuration, where callers read them.
  cg.TabServicosExt = conf.Arquivos().TabServicosExt();
  conf.Geral().Autenticacao = cg.Autenticacao;
  conf.Geral().ServicosDisponibilizados = cg.ServicosDisponibilizados;
  conf.Geral().Particularidades = cg.Particularidades;
}

void TVORuNFSe::LerCidades() {
  // Once the parameters are loaded, later calls return at once.
  if (IniParamsCarregado()) return;
  dfe::TWebServicesConf& ws = Configuracoes().WebServices();
  // Parameters already set on the web-service configuration are used as they are. Otherwise the
  // trimmed parameters file is read, and when that text is empty the built-in resource is read
  // instead; the text is then made UTF-8 and split into lines.
  if (ws.Params().empty()) {
    // The table is Windows-1252 text (a replacement file may be UTF-8).
    std::string texto = platform::Trim(ws.LerParamsArquivo());
    if (texto.empty()) texto = ws.LerParamsRecurso();
    ws.SetParams(Linhas(platform::EnsureUtf8(texto)));
  }
  CarregarParamsIni(true);
}

void TVORuNFSe::SetStatus(TStatusVORuNFSe stNewStatus) {
  // Setting the current status again raises no event, so OnStatusChange fires only on a real
  // change.
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

IVORuNFSeProvider& TVORuNFSe::ProviderObrigatorio() {
  // Every operation starts here, so a component with no provider fails before any response is
  // cleared.
  if (!FProvider) throw EVORuNFSeException(std::string(kNenhumProvedorSelecionado));
  return *FProvider;
}

std::string TVORuNFSe::GetNumID(const TNFSe& ANFSe) {
  // A note with its own number is named by that number and its service series; an RPS not yet
  // turned into a note uses the RPS number and series.
  const bool temNumero = !ANFSe.Numero.empty();
  const std::string numero = temNumero ? ANFSe.Numero : ANFSe.IdentificacaoRps.Numero;
  const std::string serie = temNumero ? ANFSe.SeriePrestacao : ANFSe.IdentificacaoRps.Serie;
  const std::string cnpj = Digitos(ANFSe.Prestador.IdentificacaoPrestador.CpfCnpj);
  auto& conf = Configuracoes();
  if (conf.Geral().Provedor == TnfseProvedor::proPadraoNacional) {
    // The access key, only as the 50 digits a national note's key has.
    const std::string chave = Digitos(ANFSe.infNFSe.ID);
    if (platform::ChaveDeAcessoNoCaminho(chave, platform::kDigitosChaveNFSeNacional)) return chave;
  }
  // With long names on, the name comes from the state code, issue date, issuer digits and number,
  // whatever the provider; the number is parsed as a 64-bit integer, and text that does not parse
  // gives 0.
  if (conf.Arquivos().NomeLongoNFSe)
    return GerarNomeLongoNFSe(conf.WebServices().UFCodigo(), ANFSe.DataEmissao, cnpj,
                              platform::StrToInt64Def(numero, 0), 56);
  // Each issuer numbers its notes on its own: a note of another issuer than
  // the component's (the services taken, whose replies list the notes of
  // many suppliers) carries its issuer's CPF/CNPJ, so that two suppliers'
  // notes of one number and series are two files. The component's own notes
  // keep the number and series alone.
  if (!cnpj.empty() && cnpj != Digitos(conf.Geral().Emitente.CNPJ)) return cnpj + "-" + numero + serie;
  // Example: Numero "123", SeriePrestacao "A" and the provider's CNPJ equal to the configured
  // issuer give "123A". Another provider's CNPJ 12345678000199 gives "12345678000199-123A". A note
  // without a provider CPF/CNPJ also gives "123A".
  return numero + serie;
}

std::string TVORuNFSe::GetNumID(const TNFSe* ANFSe) {
  // The pointer overload only adds the null check; the work is in the reference overload.
  if (!ANFSe) throw EVORuNFSeException("Não foi informado o objeto TNFSe para gerar a chave!");
  return GetNumID(*ANFSe);
}

std::string TVORuNFSe::LinkNFSe(const std::string& ANumNFSe, const std::string& ACodVerificacao,
                                const std::string& AChaveAcesso, const std::string& AValorServico,
                                const std::string& AID) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  auto& conf = Configuracoes();
  TLinkNFSeParam p;
  // The environment code is shifted down by one, so code 1 becomes 0 and code 2 becomes 1 in the
  // link parameters.
  p.Ambiente = conf.WebServices().AmbienteCodigo() - 1;
  p.ProLinkURL = provedor.ConfigWebServices().Producao.LinkURL;
  p.HomLinkURL = provedor.ConfigWebServices().Homologacao.LinkURL;
  p.NumNFSe = ANumNFSe;
  p.CodVerificacao = ACodVerificacao;
  p.ChaveAcesso = AChaveAcesso;
  p.ValorServico = AValorServico;
  p.ID = AID;
  p.CNPJ = conf.Geral().Emitente.CNPJ;
  p.InscMun = conf.Geral().Emitente.InscMun;
  p.xMunicipio = conf.Geral().xMunicipio();
  // The link is built by the first note in the list when there is one; otherwise an empty note
  // builds it from the parameters alone.
  if (FNotasFiscais->Count() > 0) return FNotasFiscais->Items(0).NFSe().LinkNFSe(&p);
  TNFSe vazia;
  return vazia.LinkNFSe(&p);
}

std::string TVORuNFSe::GerarIntegridade(const std::string& AXML) {
  std::string texto;
  // Only bytes 33 to 126 are kept, so spaces, tabs, line breaks and every byte of a multibyte
  // UTF-8 character are dropped: "<a> b\n" becomes "<a>b".
  for (char c : AXML) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 33 && u <= 126) texto += c;
  }
  // The issuer's web-service access key is appended after the filtered XML. The whole text is
  // converted to Windows-1252, hashed with SHA-512 and the hex result lowercased.
  texto += Configuracoes().Geral().Emitente.WSChaveAcesso;
  return platform::LowerCase(
      SSL().CalcHash(platform::Utf8ToCp1252(texto), dfe::TSSLDgst::dgstSHA512, dfe::TSSLHashOutput::outHexa, false));
}

// ---- Consults of notes -------------------------------------------------------------------------------

TInfConsultaNFSe& TVORuNFSe::NovaConsulta(TtpConsulta ATipo) {
  // Every consult of notes shares this one response, so a new consult discards the rows and notes
  // of the previous one. XML is the default return; ObterDANFSE switches it to PDF afterwards.
  TNFSeConsultaNFSeResponse& r = FWebService->ConsultaNFSe;
  r.Clear();
  r.InfConsultaNFSe.tpConsulta = ATipo;
  r.InfConsultaNFSe.tpRetorno = TtpRetorno::trXml;
  return r.InfConsultaNFSe;
}

void TVORuNFSe::ConsultarNFSe() {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  // The provider is looked up before the call, so a missing provider raises before
  // ExecutarNoProvedor runs.
  ExecutarNoProvedor([&provedor] { provedor.ConsultaNFSe(); });
}

void TVORuNFSe::ConsultarPeriodo(TtpConsulta ATipo, platform::TDateTime aDataInicial, platform::TDateTime aDataFinal,
                                 int aPagina, TtpPeriodo aTipoPeriodo, const std::string& aNumero,
                                 std::string TInfConsultaNFSe::*ACampoCNPJ, std::string TInfConsultaNFSe::*ACampoIM,
                                 const std::string& aCNPJ, const std::string& aInscMun) {
  TInfConsultaNFSe& c = NovaConsulta(ATipo);
  c.DataInicial = aDataInicial;
  c.DataFinal = aDataFinal;
  c.tpPeriodo = aTipoPeriodo;
  c.Pagina = aPagina;
  // A single number is sent as a range whose start and end are both that number.
  if (!aNumero.empty()) c.NumeroIniNFSe = c.NumeroFinNFSe = aNumero;
  // The member pointers choose which party's fields receive the CNPJ and registration: the taker,
  // provider or intermediary fields. Null pointers leave all of them as Clear left them.
  if (ACampoCNPJ) c.*ACampoCNPJ = aCNPJ;
  if (ACampoIM) c.*ACampoIM = aInscMun;
  ConsultarNFSe();
}

void TVORuNFSe::ConsultarNFSePorPeriodo(platform::TDateTime aDataInicial, platform::TDateTime aDataFinal,
                                        int aPagina, const std::string& aNumeroLote, TtpPeriodo aTipoPeriodo) {
  // This wrapper does not go through ConsultarPeriodo because it also fills the batch number,
  // which that helper has no argument for.
  TInfConsultaNFSe& c = NovaConsulta(TtpConsulta::tcPorPeriodo);
  c.DataInicial = aDataInicial;
  c.DataFinal = aDataFinal;
  c.tpPeriodo = aTipoPeriodo;
  c.Pagina = aPagina;
  c.NumeroLote = aNumeroLote;
  ConsultarNFSe();
}

void TVORuNFSe::ConsultarNFSeServicoPrestadoPorNumero(const std::string& aNumero, int aPagina,
                                                      platform::TDateTime aDataInicial,
                                                      platform::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoPrestado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo, aNumero);
}

void TVORuNFSe::ConsultarNFSeServicoTomadoPorPeriodo(platform::TDateTime aDataInicial, platform::TDateTime aDataFinal,
                                                     int aPagina, TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoTomado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo);
}

void TVORuNFSe::ConsultarNFSeServicoTomadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun,
                                                     int aPagina, platform::TDateTime aDataInicial,
                                                     platform::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoTomado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo, {},
                   &TInfConsultaNFSe::CNPJTomador, &TInfConsultaNFSe::IMTomador, aCNPJ, aInscMun);
}

void TVORuNFSe::ConsultarNFSePorNumero(const std::string& aNumero, int aPagina) {
  TInfConsultaNFSe& c = NovaConsulta(TtpConsulta::tcPorNumero);
  c.NumeroIniNFSe = c.NumeroFinNFSe = aNumero;
  c.Pagina = aPagina;
  ConsultarNFSe();
}

void TVORuNFSe::ConsultarNFSePorFaixa(const std::string& aNumeroInicial, const std::string& aNumeroFinal,
                                      int aPagina) {
  TInfConsultaNFSe& c = NovaConsulta(TtpConsulta::tcPorFaixa);
  c.NumeroIniNFSe = aNumeroInicial;
  c.NumeroFinNFSe = aNumeroFinal;
  c.Pagina = aPagina;
  ConsultarNFSe();
}

void TVORuNFSe::ConsultarNFSePorChave(const std::string& aChave) {
  NovaConsulta(TtpConsulta::tcPorChave).ChaveNFSe = aChave;
  ConsultarNFSe();
}

void TVORuNFSe::ObterDANFSE(const std::string& aChave) {
  TInfConsultaNFSe& c = NovaConsulta(TtpConsulta::tcPorChave);
  c.tpRetorno = TtpRetorno::trPDF;
  c.ChaveNFSe = aChave;
  ConsultarNFSe();
}

void TVORuNFSe::ConsultarNFSeServicoPrestadoPorPeriodo(platform::TDateTime aDataInicial,
                                                       platform::TDateTime aDataFinal, int aPagina,
                                                       TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoPrestado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo);
}

void TVORuNFSe::ConsultarNFSeServicoPrestadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun,
                                                       int aPagina, platform::TDateTime aDataInicial,
                                                       platform::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoPrestado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo, {},
                   &TInfConsultaNFSe::CNPJTomador, &TInfConsultaNFSe::IMTomador, aCNPJ, aInscMun);
}

void TVORuNFSe::ConsultarNFSeServicoPrestadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                             int aPagina, platform::TDateTime aDataInicial,
                                                             platform::TDateTime aDataFinal,
                                                             TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoPrestado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo, {},
                   &TInfConsultaNFSe::CNPJInter, &TInfConsultaNFSe::IMInter, aCNPJ, aInscMun);
}

void TVORuNFSe::ConsultarNFSeServicoTomadoPorNumero(const std::string& aNumero, int aPagina,
                                                    platform::TDateTime aDataInicial, platform::TDateTime aDataFinal,
                                                    TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoTomado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo, aNumero);
}

void TVORuNFSe::ConsultarNFSeServicoTomadoPorPrestador(const std::string& aCNPJ, const std::string& aInscMun,
                                                       int aPagina, platform::TDateTime aDataInicial,
                                                       platform::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoTomado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo, {},
                   &TInfConsultaNFSe::CNPJPrestador, &TInfConsultaNFSe::IMPrestador, aCNPJ, aInscMun);
}

void TVORuNFSe::ConsultarNFSeServicoTomadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                           int aPagina, platform::TDateTime aDataInicial,
                                                           platform::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  ConsultarPeriodo(TtpConsulta::tcServicoTomado, aDataInicial, aDataFinal, aPagina, aTipoPeriodo, {},
                   &TInfConsultaNFSe::CNPJInter, &TInfConsultaNFSe::IMInter, aCNPJ, aInscMun);
}

void TVORuNFSe::ConsultarNFSeGenerico(const TInfConsultaNFSe& aInfConsultaNFSe) {
  // The whole input is copied, including tpConsulta and tpRetorno as the caller set them, so
  // nothing here forces XML.
  FWebService->ConsultaNFSe.Clear();
  FWebService->ConsultaNFSe.InfConsultaNFSe = aInfConsultaNFSe;
  ConsultarNFSe();
}

// ---- National distribution -----------------------------------------------------------------------------

void TVORuNFSe::ConsultarDFe(int64_t aNSU) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultarDFeResponse& r = FWebService->ConsultarDFe;
  r.Clear();
  // A consult by NSU clears the key, and a consult by key sets NSU to -1, so the provider sees
  // only one of the two inputs filled.
  r.NSU = aNSU;
  r.ChaveNFSe.clear();
  ExecutarNoProvedor([&provedor] { provedor.ConsultarDFe(); });
}

void TVORuNFSe::ConsultarDFe(const std::string& aChave) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultarDFeResponse& r = FWebService->ConsultarDFe;
  r.Clear();
  r.NSU = -1;
  r.ChaveNFSe = aChave;
  ExecutarNoProvedor([&provedor] { provedor.ConsultarDFe(); });
}

// ---- Other operations --------------------------------------------------------------------------------------

void TVORuNFSe::GerarLote(const std::string& aLote, int aqMaxRps, TmodoEnvio aModoEnvio) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  // Building a batch fills the Gerar response, apart from the Emite response that Emitir uses.
  TNFSeEmiteResponse& r = FWebService->Gerar;
  r.Clear();
  r.NumeroLote = aLote;
  r.MaxRps = aqMaxRps;
  r.ModoEnvio = aModoEnvio;
  ExecutarNoProvedor([&provedor] { provedor.GeraLote(); });
}

void TVORuNFSe::Aguardar(uint32_t AMilissegundos) {
  // A zero wait returns at once. Any other wait blocks the calling thread for the whole time.
  if (AMilissegundos > 0) std::this_thread::sleep_for(std::chrono::milliseconds(AMilissegundos));
}

void TVORuNFSe::ConsultaDeSeguimento(const std::function<void()>& AConsultar) {
  // The consult that follows a done issue or cancellation only completes
  // it: a provider that does not offer that consult leaves the operation's
  // success as it is, its own response untouched.
  try {
    ExecutarNoProvedor(AConsultar);
  } catch (const dfe::EVORuDFeException& e) {
    // Only an exception whose message equals kServicoNaoImplementado exactly is absorbed, leaving
    // the status idle; any other error, or an exception of another type, still propagates.
    if (std::string_view(e.what()) != kServicoNaoImplementado) throw;
    SetStatus(TStatusVORuNFSe::stNFSeIdle);
  }
}

void TVORuNFSe::Emitir(const std::string& aLote, TmodoEnvio aModoEnvio, bool aImprimir) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  auto& conf = Configuracoes();
  TNFSeEmiteResponse& emite = FWebService->Emite;
  emite.Clear();
  emite.NumeroLote = aLote;
  emite.ModoEnvio = aModoEnvio;
  ExecutarNoProvedor([&provedor] { provedor.Emite(); });
  // A rejected send stops here, so neither the follow-up consults nor the printing run after
  // errors.
  if (emite.Erros.Count() > 0) return;

  // Follow-up consults run only when the configuration asks for them, the send was an asynchronous
  // batch, and there is a protocol or a batch number to look it up by.
  if (conf.Geral().ConsultaLoteAposEnvio && emite.ModoEnvio == TmodoEnvio::meLoteAssincrono &&
      (!emite.Protocolo.empty() || !emite.NumeroLote.empty())) {
    bool consultouSituacao = false;
    if (provedor.ConfigGeral().ConsultaSitLote) {
      consultouSituacao = true;
      TNFSeConsultaSituacaoResponse& sit = FWebService->ConsultaSituacao;
      sit.Clear();
      sit.Protocolo = emite.Protocolo;
      sit.NumeroLote = emite.NumeroLote;
      Aguardar(conf.WebServices().AguardarConsultaRet);
      // The pause between tries is at least one second: a configured 200 ms becomes 1000 ms, and
      // 1500 ms stays 1500 ms.
      const uint32_t intervalo = std::max<uint32_t>(conf.WebServices().IntervaloTentativas(), 1000);
      ConsultaDeSeguimento([&] {
        for (int tentativa = 0; tentativa < conf.WebServices().Tentativas(); ++tentativa) {
          provedor.ConsultaSituacao();
          // A situation of 3 or more ends the tries early. Text that is not a number reads as 0,
          // so polling goes on until Tentativas tries are spent; with zero tries the provider is
          // never asked.
          if (platform::StrToIntDef(sit.Situacao, 0) >= 3) break;
          Aguardar(intervalo);
        }
      });
    }
    if (provedor.ConfigGeral().ConsultaLote) {
      TNFSeConsultaLoteRpsResponse& lote = FWebService->ConsultaLoteRps;
      lote.Clear();
      lote.Protocolo = emite.Protocolo;
      // The batch number goes into the lot consult only for providers that look batches up by it;
      // others get the protocol alone.
      if (provedor.ConfigMsgDados().UsarNumLoteConsLote) lote.NumeroLote = emite.NumeroLote;
      // The initial wait already happened before the situation consult, so it is not repeated for
      // the lot consult.
      if (!consultouSituacao) Aguardar(conf.WebServices().AguardarConsultaRet);
      ConsultaDeSeguimento([&provedor] { provedor.ConsultaLoteRps(); });
    }
  }

  if (FDANFSE) {
    // The status passes through printing whenever a printer is assigned, even when aImprimir is
    // false; only notes marked Confirmada are printed.
    SetStatus(TStatusVORuNFSe::stNFSeImprimir);
    if (aImprimir)
      for (int i = 0; i < FNotasFiscais->Count(); ++i)
        if (FNotasFiscais->Items(i).Confirmada) FDANFSE->ImprimirDANFSE(FNotasFiscais->Items(i).NFSe());
    SetStatus(TStatusVORuNFSe::stNFSeIdle);
  }
}

void TVORuNFSe::ConsultarSituacao(const std::string& AProtocolo, const std::string& ANumLote) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultaSituacaoResponse& r = FWebService->ConsultaSituacao;
  r.Clear();
  r.Protocolo = AProtocolo;
  r.NumeroLote = ANumLote;
  ExecutarNoProvedor([&provedor] { provedor.ConsultaSituacao(); });
}

void TVORuNFSe::ConsultarLoteRps(const std::string& AProtocolo, const std::string& ANumLote) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultaLoteRpsResponse& r = FWebService->ConsultaLoteRps;
  r.Clear();
  r.Protocolo = AProtocolo;
  r.NumeroLote = ANumLote;
  ExecutarNoProvedor([&provedor] { provedor.ConsultaLoteRps(); });
}

void TVORuNFSe::ConsultarNFSePorRps(const std::string& ANumRPS, const std::string& ASerie, const std::string& ATipo,
                                    const std::string& ACodVerificacao, const std::string& ACNPJTomador,
                                    const std::string& ANumLote) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultaNFSeporRpsResponse& r = FWebService->ConsultaNFSeporRps;
  r.Clear();
  r.NumeroRps = ANumRPS;
  r.SerieRps = ASerie;
  r.TipoRps = ATipo;
  r.CodigoVerificacao = ACodVerificacao;
  r.CNPJCPFTomador = ACNPJTomador;
  r.NumeroLote = ANumLote;
  ExecutarNoProvedor([&provedor] { provedor.ConsultaNFSeporRps(); });
}

void TVORuNFSe::ConsultarDPSPorChave(const std::string& aChave) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultaNFSeporRpsResponse& r = FWebService->ConsultaNFSeporRps;
  r.Clear();
  // A DPS key travels in the RPS-number field of the by-RPS response, with the series, type and
  // other inputs left empty.
  r.NumeroRps = aChave;
  ExecutarNoProvedor([&provedor] { provedor.ConsultaNFSeporRps(); });
}

void TVORuNFSe::ConsultarLinkNFSe(const TInfConsultaLinkNFSe& AInfConsultaLinkNFSe) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultaLinkNFSeResponse& r = FWebService->ConsultaLinkNFSe;
  r.Clear();
  r.InfConsultaLinkNFSe = AInfConsultaLinkNFSe;
  ExecutarNoProvedor([&provedor] { provedor.ConsultaLinkNFSe(); });
}

void TVORuNFSe::CancelarNFSe(TInfCancelamento& aInfCancelamento) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  auto& conf = Configuracoes();
  TNFSeCancelaNFSeResponse& r = FWebService->CancelaNFSe;
  r.Clear();
  // The caller's own structure is changed: a zero municipality is replaced by the configured one,
  // and the caller sees that value after the call.
  if (aInfCancelamento.CodMunicipio == 0) aInfCancelamento.CodMunicipio = conf.Geral().CodigoMunicipio();
  TInfCancelamento& c = r.InfCancelamento;
  c = aInfCancelamento;
  c.MotCancelamento = LimparMotivo(aInfCancelamento.MotCancelamento);
  // When only the key is known, the note number is taken as the nine characters from offset 21 of
  // the key. A key of 25 characters yields the four characters left after offset 21, and one of 21
  // or fewer characters leaves the number empty.
  if (!c.ChaveNFSe.empty() && c.NumeroNFSe.empty() && c.ChaveNFSe.size() > 21) c.NumeroNFSe = c.ChaveNFSe.substr(21, 9);
  ExecutarNoProvedor([&provedor] { provedor.CancelaNFSe(); });

  // The follow-up consult runs only when the configuration asks for it and the provider offers
  // consults of notes.
  if (conf.Geral().ConsultaAposCancelar && provedor.ConfigGeral().ConsultaNFSe) {
    const std::string numero = c.NumeroNFSe, lote = c.NumeroLote;
    TInfConsultaNFSe& consulta =
        NovaConsulta(provedor.ConfigGeral().ConsultaPorFaixa ? TtpConsulta::tcPorFaixa : TtpConsulta::tcPorNumero);
    consulta.NumeroIniNFSe = consulta.NumeroFinNFSe = numero;
    consulta.NumeroLote = lote;
    consulta.Pagina = 1;
    ConsultaDeSeguimento([&provedor] { provedor.ConsultaNFSe(); });
  }
}

void TVORuNFSe::SubstituirComPreCondicoes(const TInfCancelamento& a, bool AComCodMunicipioDoArgumento) {
  // The number, cancellation code and at least one RPS in the list are checked before the provider
  // is required and before the response is cleared.
  if (a.NumeroNFSe.empty()) GerarException("ERRO: Numero da NFS-e não informada");
  if (a.CodCancelamento.empty()) GerarException("ERRO: Código de Cancelamento não informado");
  if (FNotasFiscais->Count() == 0) GerarException("ERRO: Nenhum RPS adicionado ao Lote");
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeSubstituiNFSeResponse& r = FWebService->SubstituiNFSe;
  r.Clear();
  TInfCancelamento& c = r.InfCancelamento;
  // Fields are copied one by one, so anything else the argument carries, such as the access key,
  // does not reach the provider.
  c.NumeroNFSe = a.NumeroNFSe;
  c.SerieNFSe = a.SerieNFSe;
  c.CodCancelamento = a.CodCancelamento;
  c.MotCancelamento = LimparMotivo(a.MotCancelamento);
  c.NumeroLote = a.NumeroLote;
  c.CodVerificacao = a.CodVerificacao;
  c.NumeroNFSeSubst = a.NumeroNFSeSubst;
  // The argument's municipality is used only by the structure overload and only when it is
  // non-zero; the string overload always sends the configured one.
  c.CodMunicipio = AComCodMunicipioDoArgumento && a.CodMunicipio != 0 ? a.CodMunicipio
                                                                       : Configuracoes().Geral().CodigoMunicipio();
  ExecutarNoProvedor([&provedor] { provedor.SubstituiNFSe(); });
}

void TVORuNFSe::SubstituirNFSe(const std::string& ANumNFSe, const std::string& ASerieNFSe,
                               const std::string& ACodCancelamento, const std::string& AMotCancelamento,
                               const std::string& ANumLote, const std::string& ACodVerificacao,
                               const std::string& ANumNFSeSub) {
  TInfCancelamento a;
  a.NumeroNFSe = ANumNFSe;
  a.SerieNFSe = ASerieNFSe;
  a.CodCancelamento = ACodCancelamento;
  a.MotCancelamento = AMotCancelamento;
  a.NumeroLote = ANumLote;
  a.CodVerificacao = ACodVerificacao;
  a.NumeroNFSeSubst = ANumNFSeSub;
  SubstituirComPreCondicoes(a, false);
}

void TVORuNFSe::SubstituirNFSe(const TInfCancelamento& aInfCancelamento) {
  SubstituirComPreCondicoes(aInfCancelamento, true);
}

void TVORuNFSe::GerarToken() {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  FWebService->GerarToken.Clear();
  ExecutarNoProvedor([&provedor] { provedor.GerarToken(); });
}

void TVORuNFSe::EnviarEvento(const TInfEvento& aInfEvento) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeEnviarEventoResponse& r = FWebService->EnviarEvento;
  r.Clear();
  // Only the registration request is carried over, field by field, with its reason made one line
  // without accents; other parts of the caller's event are not copied.
  TpedRegEvento& para = r.InfEvento.pedRegEvento;
  const TpedRegEvento& de = aInfEvento.pedRegEvento;
  para.tpAmb = de.tpAmb;
  para.verAplic = de.verAplic;
  para.dhEvento = de.dhEvento;
  para.chNFSe = de.chNFSe;
  para.nPedRegEvento = de.nPedRegEvento;
  para.tpEvento = de.tpEvento;
  para.cMotivo = de.cMotivo;
  para.xMotivo = LimparMotivo(de.xMotivo);
  para.chSubstituta = de.chSubstituta;
  ExecutarNoProvedor([&provedor] { provedor.EnviarEvento(); });
}

void TVORuNFSe::ConsultarEvento(const std::string& aChave) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultarEventoResponse& r = FWebService->ConsultarEvento;
  r.Clear();
  r.ChaveNFSe = aChave;
  // Without a type the event consult asks for no particular type and sequence 0.
  r.tpEvento = TtpEvento::teNenhum;
  r.nSeqEvento = 0;
  ExecutarNoProvedor([&provedor] { provedor.ConsultarEvento(); });
}

void TVORuNFSe::ConsultarEvento(const std::string& aChave, TtpEvento atpEvento) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultarEventoResponse& r = FWebService->ConsultarEvento;
  r.Clear();
  r.ChaveNFSe = aChave;
  r.tpEvento = atpEvento;
  r.nSeqEvento = 0;
  ExecutarNoProvedor([&provedor] { provedor.ConsultarEvento(); });
}

void TVORuNFSe::ConsultarEvento(const std::string& aChave, TtpEvento atpEvento, int aNumSeq) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultarEventoResponse& r = FWebService->ConsultarEvento;
  r.Clear();
  r.ChaveNFSe = aChave;
  r.tpEvento = atpEvento;
  // A sequence of zero or below is sent as 1: -5 and 0 both become 1, and 3 stays 3.
  r.nSeqEvento = aNumSeq <= 0 ? 1 : aNumSeq;
  ExecutarNoProvedor([&provedor] { provedor.ConsultarEvento(); });
}

void TVORuNFSe::ConsultarParametros(TParamMunic ATipoParamMunic, const std::string& ACodigoServico,
                                    platform::TDateTime ACompetencia, const std::string& ANumeroBeneficio) {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  TNFSeConsultarParamResponse& r = FWebService->ConsultarParam;
  r.Clear();
  r.tpParamMunic = ATipoParamMunic;
  // The municipality always comes from the configuration, not from an argument.
  r.CodigoMunicipio = Configuracoes().Geral().CodigoMunicipio();
  r.CodigoServico = ACodigoServico;
  r.Competencia = ACompetencia;
  r.NumeroBeneficio = ANumeroBeneficio;
  ExecutarNoProvedor([&provedor] { provedor.ConsultarParam(); });
}

void TVORuNFSe::ConsultarSeqRps() {
  IVORuNFSeProvider& provedor = ProviderObrigatorio();
  FWebService->ConsultarSeqRps.Clear();
  ExecutarNoProvedor([&provedor] { provedor.ConsultarSeqRps(); });
}

// ---- Notes list ------------------------------------------------------------------------------------------------

std::string TVORuNFSe::GetPathRPS(TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  // Both notes-list hooks only forward to the file settings, so the folders of RPS and notes
  // follow Arquivos.
  return Configuracoes().Arquivos().GetPathRPS(Data, CNPJ, IE);
}

bool TVORuNFSe::EmissaoPathNFSe() { return Configuracoes().Arquivos().EmissaoPathNFSe; }

}  // namespace nfse
