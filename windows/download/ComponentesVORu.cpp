/*
 * Adapts the real NF-e, CT-e and NFS-e components to the download run's narrow interfaces. Each
 * adapter writes a TConfigComponenteDFe into the component's own settings and runs one call. It
 * then copies the reply the component's service object keeps into the run's plain structs. An
 * exception from the call is rethrown as EServicoDFe, carrying the status, response time, address
 * and sent flag read back from that same service object. Limpa and RenovaComponenteNFSe swap in a
 * fresh component that carries over only the trusted authorities, the stop request and, for NFS-e,
 * the per-note file setting.
 */
#include "windows/download/ComponentesVORu.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "dfe/core/Configuracoes.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/core/DFeWebService.h"
#include "dfe/core/Exceptions.h"

#if defined(TRELVANO_COM_COMPONENTES_DFE)
#include "dfe/cte/VORuCTe.h"
#include "dfe/cte/pcnConversaoCTe.h"
#include "dfe/nfe/VORuNFe.h"
#include "dfe/nfe/pcnConversaoNFe.h"
#endif

namespace download {
namespace {

// A new component of the same class: the settings that are no company's
// (the authorities it trusts, the stop request) go over to it.
template <class Componente>
std::unique_ptr<Componente> NovoComoOAnterior(Componente& anterior) {
  // Only these two settings are copied. Everything else the old object held (certificate, folders,
  // replies) is left behind, and it goes with the old object when the caller's unique_ptr is
  // overwritten.
  auto novo = std::make_unique<Componente>();
  novo->SSL().ArquivoCA = anterior.SSL().ArquivoCA;
  novo->SSL().Interrupcao = anterior.SSL().Interrupcao;
  return novo;
}

}  // namespace

void DescreveCertificado(dfe::TConfiguracoes& cf, const TConfigComponenteDFe& c) {
  auto& cert = cf.Certificados();
  // The file-path form is always emptied. The serial and PFX forms are written even when empty, so
  // the form the set-up left blank replaces whatever an earlier set-up put there.
  cert.SetArquivoPFX("");
  cert.SetNumeroSerie(c.NumeroSerie);
  cert.SetDadosPFX(c.DadosPFX);
  cert.SetSenha(c.Senha);
  // Emptying both forms leaves a loaded certificate in place: it goes too.
  if (c.NumeroSerie.empty() && c.DadosPFX.empty())
    if (auto* ssl = cf.SSL()) ssl->DescarregarCertificado();
}

void RenovaComponenteNFSe(std::unique_ptr<nfse::TVORuNFSe>& componente) {
  // A missing component stays missing, so its consult remains left out.
  if (!componente) return;
  auto novo = NovoComoOAnterior(*componente);
  // The per-note file setting is carried over because CriaComponentesVORu sets it differently for
  // issued and taken services, and a renewal must keep that difference.
  novo->Configuracoes().Arquivos().Salvar = componente->Configuracoes().Arquivos().Salvar;
  componente = std::move(novo);
}

#if defined(TRELVANO_COM_COMPONENTES_DFE)
namespace {

// The settings both families share.
void AplicaComum(dfe::TConfiguracoes& cf, const TConfigComponenteDFe& c) {
  // Each of these fields is written on every call, so none keeps a value from a previous company's
  // set-up.
  auto& ws = cf.WebServices();
  ws.SetAmbiente(c.Producao ? dfe::TpcnTipoAmbiente::taProducao : dfe::TpcnTipoAmbiente::taHomologacao);
  ws.SetUF(c.UF);
  ws.SetTimeOut(c.TimeOut);
  ws.SetTentativas(c.Tentativas);
  // The interval is an int in the set-up and is cast to the unsigned type the component takes.
  ws.SetIntervaloTentativas(static_cast<uint32_t>(c.IntervaloTentativas));
  ws.Salvar = c.SalvarWebServices;
  ws.SetSSLType(c.SSLType);
  auto& ar = cf.Arquivos();
  ar.SetPathSalvar(c.PathSalvar.string());
  ar.DownloadDFe().PathDownload = c.PathDownload.string();
  ar.SetPathSchemas(c.PathSchemas.string());
  auto& g = cf.Geral();
  g.Salvar = c.SalvarGeral;
  g.ExibirErroSchema = true;
  DescreveCertificado(cf, c);
  g.SetSSLLib(c.UsarCapicom ? dfe::TSSLLib::libCapicom : dfe::TSSLLib::libWinCrypt);
}

// Copies field by field, so the run holds no reference into the component's collection, which the
// next call renews.
TDocumentoDistribuido Documento(const dfe::TdocZipCollectionItem& d) {
  TDocumentoDistribuido o;
  o.NSU = d.NSU;
  o.schema = d.schema;
  o.XML = d.XML;
  o.Erro = d.Erro;
  o.resDFe.chDFe = d.resDFe.chDFe;
  o.resDFe.CNPJCPF = d.resDFe.CNPJCPF;
  o.resDFe.xNome = d.resDFe.xNome;
  o.resDFe.dhEmi = d.resDFe.dhEmi;
  o.resDFe.cSitDFe = d.resDFe.cSitDFe;
  o.resEvento.chDFe = d.resEvento.chDFe;
  o.resEvento.CNPJCPF = d.resEvento.CNPJCPF;
  o.resEvento.dhEvento = d.resEvento.dhEvento;
  o.resEvento.tpEvento = d.resEvento.tpEvento;
  o.resEvento.nSeqEvento = d.resEvento.nSeqEvento;
  const auto& p = d.procEvento;
  o.procEvento.CNPJ = p.CNPJ;
  o.procEvento.chDFe = p.chDFe;
  o.procEvento.dhEvento = p.dhEvento;
  o.procEvento.tpEvento = p.tpEvento;
  o.procEvento.emitCNPJ = p.detEvento().emit.CNPJ;
  o.procEvento.emitxNome = p.detEvento().emit.xNome;
  o.procEvento.CTedhEmi = p.detEvento().CTe.dhEmi;
  // A procEvento whose own nSeqEvento is 0 takes the one in its RetinfEvento. For example, 0 with
  // RetinfEvento.nSeqEvento 2 gives 2, while 0 in both stays 0, meaning the first event.
  o.procEvento.nSeqEvento = p.nSeqEvento != 0 ? p.nSeqEvento : p.RetinfEvento().nSeqEvento;
  o.procEvento.RetinfEvento.chDFe = p.RetinfEvento().chDFe;
  o.procEvento.RetinfEvento.CNPJDest = p.RetinfEvento().CNPJDest;
  o.procEvento.RetinfEvento.tpEvento = p.RetinfEvento().tpEvento;
  o.procEvento.RetinfEvento.dhRegEvento = p.RetinfEvento().dhRegEvento;
  return o;
}

TRetornoDistribuicao Retorno(dfe::TRetDistDFeInt& r) {
  TRetornoDistribuicao o;
  o.cStat = r.cStat;
  o.xMotivo = r.xMotivo;
  o.dhRespUTC = r.dhRespUTC;
  o.ultNSU = r.ultNSU;
  o.maxNSU = r.maxNSU;
  // Documents keep the order the reply's collection holds, from index 0 to Count()-1.
  for (int i = 0; i < r.docZip.Count(); ++i) o.docZip.push_back(Documento(r.docZip.Items(i)));
  return o;
}

// Runs a distribution call; a refusal carries the reply's status and the
// service's address. The reply is looked up after the call: the service
// object renews it on every run.
template <class Fn, class Resposta>
TRetornoDistribuicao Distribui(Resposta resposta, const dfe::TDFeWebService& servico, int timeOutMs, Fn chamada) {
  try {
    // The call's own exception is replaced. Its text becomes the user message through
    // TextoDaFalhaParaUsuario with the time-out, and the status and dhRespUTC come from whatever
    // reply the service object holds after the failure.
    chamada();
  } catch (const std::exception& e) {
    throw EServicoDFe(dfe::TextoDaFalhaParaUsuario(e, timeOutMs), resposta().cStat, resposta().dhRespUTC, servico.URL(),
                      servico.Transmitido());
  }
  // Reached only when the call did not throw. Accepted statuses come back as an ordinary return,
  // and the caller must inspect cStat.
  return Retorno(resposta());
}

// Holds its TVORuNFe through a pointer so that Limpa can replace the whole component. config_
// mirrors the last Configura that succeeded and supplies the time-out for failure messages.
class TComponenteNFeVORu : public IComponenteNFe {
 public:
  void Configura(const TConfigComponenteDFe& c) override {
    // The component is written first. If ConfiguraVORuNFe throws on the schema version, config_
    // keeps the previous set-up.
    ConfiguraVORuNFe(nfe(), c);
    config_ = c;
  }
  const TConfigComponenteDFe& Configuracao() const override { return config_; }
  void Limpa() override {
    // config_ returns to its defaults, so messages use TimeOut 45000 until the next Configura.
    nfe_ = NovoComoOAnterior(nfe());
    config_ = {};
  }
  // Set on the current component; Limpa passes it on to the replacement through NovoComoOAnterior.
  void SetInterrupcao(const std::atomic<bool>* interrompe) override { nfe().SSL().Interrupcao = interrompe; }

  TRetornoDistribuicao DistribuicaoDFePorUltNSU(int cUF, const std::string& cnpj, const std::string& ultNSU) override {
    // The reply is passed as an accessor because it is read only after the call has run and the
    // service has renewed it.
    return Distribui(Resposta(), nfe().WebServices().DistribuicaoDFe(), config_.TimeOut,
                     [&] { nfe().DistribuicaoDFePorUltNSU(cUF, cnpj, ultNSU); });
  }
  TRetornoDistribuicao DistribuicaoDFePorChaveNFe(int cUF, const std::string& cnpj, const std::string& chave) override {
    return Distribui(Resposta(), nfe().WebServices().DistribuicaoDFe(), config_.TimeOut,
                     [&] { nfe().DistribuicaoDFePorChaveNFe(cUF, cnpj, chave); });
  }

  std::vector<TRetornoEvento> EnviarEvento(const TEventoManifesto& ev) override {
    auto& lote = nfe().EventoNFe().Evento;
    // The batch is cleared, so it holds only this one event built from ev.
    lote.Clear();
    auto& ie = lote.New().InfEvento;
    ie.tpAmb = ev.Producao ? dfe::TpcnTipoAmbiente::taProducao : dfe::TpcnTipoAmbiente::taHomologacao;
    ie.chNFe = ev.chNFe;
    ie.CNPJ = ev.CNPJ;
    ie.dhEvento = ev.dhEvento;
    ie.tpEvento = ev.tpEvento;
    ie.SetcOrgao(ev.cOrgao);
    try {
      nfe().EnviarEvento(1);
    } catch (const std::exception& e) {
      auto& envio = nfe().WebServices().EnvEvento();
      // Only the status, address and sent flag are read from the event service; the response time
      // is passed as 0.
      throw EServicoDFe(dfe::TextoDaFalhaParaUsuario(e, config_.TimeOut), envio.EventoRetorno().cStat, 0, envio.URL(),
                        envio.Transmitido());
    }
    auto& retorno = nfe().WebServices().EnvEvento().EventoRetorno();
    std::vector<TRetornoEvento> r;
    // One TRetornoEvento per retEvento, in order. If the reply listed none, an empty vector comes
    // back without an exception.
    for (int i = 0; i < retorno.retEvento.Count(); ++i)
      r.push_back({retorno.retEvento.Items(i).RetInfEvento.cStat, retorno.retEvento.Items(i).RetInfEvento.xMotivo});
    return r;
  }

  TSituacaoConsultada ConsultaSituacao(const std::string& chave) override {
    auto& consulta = nfe().WebServices().Consulta();
    // The consult object is reused across calls, so it is cleared and given the key before each
    // run.
    consulta.Clear();
    consulta.SetNFeChave(chave);
    try {
      consulta.Executar();
    } catch (const std::exception& e) {
      throw EServicoDFe(dfe::TextoDaFalhaParaUsuario(e, config_.TimeOut), consulta.cStat(), consulta.DhRespostaUTC(),
                        consulta.URL(), consulta.Transmitido());
    }
    // cStatCancelamento is the status of retCancNFe and stays 0 when the reply holds no
    // cancellation record.
    return {consulta.cStat(), consulta.retCancNFe().cStat, consulta.protNFe().dhRecbto, consulta.DhResposta(),
            consulta.DhRespostaUTC()};
  }

 private:
  std::function<dfe::TRetDistDFeInt&()> Resposta() {
    // Captures this and reads nfe_ only when invoked, so it reaches the component current at that
    // moment, even one Limpa put in place.
    return [this]() -> dfe::TRetDistDFeInt& { return nfe().WebServices().DistribuicaoDFe().retDistDFeInt(); };
  }
  dfe::nfe::TVORuNFe& nfe() { return *nfe_; }

  std::unique_ptr<dfe::nfe::TVORuNFe> nfe_ = std::make_unique<dfe::nfe::TVORuNFe>();
  TConfigComponenteDFe config_;
};

// The CT-e interface asks only for distribution by last NSU, so no event or situation consult is
// adapted here.
class TComponenteCTeVORu : public IComponenteCTe {
 public:
  void Configura(const TConfigComponenteDFe& c) override {
    // Same order as the NF-e adapter: config_ changes only when ConfiguraVORuCTe succeeds.
    ConfiguraVORuCTe(*cte_, c);
    config_ = c;
  }
  const TConfigComponenteDFe& Configuracao() const override { return config_; }
  void Limpa() override {
    cte_ = NovoComoOAnterior(*cte_);
    config_ = {};
  }
  void SetInterrupcao(const std::atomic<bool>* interrompe) override { cte_->SSL().Interrupcao = interrompe; }
  TRetornoDistribuicao DistribuicaoDFePorUltNSU(int cUF, const std::string& cnpj, const std::string& ultNSU) override {
    return Distribui([this]() -> dfe::TRetDistDFeInt& { return cte_->WebServices().DistribuicaoDFe().retDistDFeInt(); },
                     cte_->WebServices().DistribuicaoDFe(), config_.TimeOut,
                     [&] { cte_->DistribuicaoDFePorUltNSU(cUF, cnpj, ultNSU); });
  }

 private:
  std::unique_ptr<dfe::cte::TVORuCTe> cte_ = std::make_unique<dfe::cte::TVORuCTe>();
  TConfigComponenteDFe config_;
};

}  // namespace

// When the version is refused, the common settings are already written.
// TConfiguradorComponentes::Configura then discards the component through Limpa.
void ConfiguraVORuNFe(dfe::nfe::TVORuNFe& nfe, const TConfigComponenteDFe& c) {
  auto& cf = nfe.Configuracoes();
  AplicaComum(cf, c);
  cf.Arquivos().PathEvento = c.PathEvento.string();
  cf.Arquivos().SalvarEvento = c.SalvarEvento;
  bool ok = false;
  // TextoToVersaoDF reports through ok rather than by throwing. MontaConfiguracaoDFe has already
  // checked the text against kVersoesNFe.
  auto versao = dfe::nfe::TextoToVersaoDF(ok, c.VersaoDF);
  if (!ok) throw std::runtime_error("Versão do schema NF-e \"" + c.VersaoDF + "\" não reconhecida.");
  cf.Geral().SetVersaoDF(versao);
}

void ConfiguraVORuCTe(dfe::cte::TVORuCTe& cte, const TConfigComponenteDFe& c) {
  auto& cf = cte.Configuracoes();
  AplicaComum(cf, c);
  // CT-e has no event folder; only the flag for saving events is set.
  cf.Arquivos().SalvarEvento = c.SalvarEvento;
  bool ok = false;
  auto versao = dfe::cte::TextoToVersaoCTe(ok, c.VersaoDF);
  if (!ok) throw std::runtime_error("Versão do schema CT-e \"" + c.VersaoDF + "\" não reconhecida.");
  cf.Geral().SetVersaoDF(versao);
}

// Lets the window check availability before calling CriaComponentesVORu, which raises in builds
// without the components.
bool ComponentesVORuDisponiveis() { return true; }

// Each adapter wraps its own component, so the five DFe uses share no state. None is configured
// yet: each needs Configura, or the configurator's NFS-e set-up, before its first call.
TComponentesDFe CriaComponentesVORu() {
  TComponentesDFe c;
  c.NFeConsulta = std::make_unique<TComponenteNFeVORu>();
  c.NFeCiencia = std::make_unique<TComponenteNFeVORu>();
  c.NFeDownload = std::make_unique<TComponenteNFeVORu>();
  c.CTeConsulta = std::make_unique<TComponenteCTeVORu>();
  c.CTeDownload = std::make_unique<TComponenteCTeVORu>();
  c.NFSeConsultaNew = std::make_unique<nfse::TVORuNFSe>();
  c.NFSTomados = std::make_unique<nfse::TVORuNFSe>();
  // The component writes no note file for the issued services (the consult
  // writes its own) and one per note read for the taken services.
  c.NFSeConsultaNew->Configuracoes().Arquivos().Salvar = false;
  c.NFSTomados->Configuracoes().Arquivos().Salvar = true;
  return c;
}

#else

// Build without the real components: availability is false and creation always raises.
bool ComponentesVORuDisponiveis() { return false; }

TComponentesDFe CriaComponentesVORu() {
  throw std::runtime_error("Os componentes de NF-e e CT-e não fazem parte desta compilação.");
}

#endif

}  // namespace download
