#pragma once
// TVORuNFSe: the NFS-e component. It holds the NFS-e configuration, selects
// the provider of the configured municipality (writing
// Configuracoes().Geral().SetCodigoMunicipio selects it), keeps the notes the
// operations read or build (NotasFiscais) and one response per operation
// (WebService), and runs each operation through the provider: clear the
// operation's response, copy the arguments into it, call the provider.
//
//   TVORuNFSe nfse;
//   auto& c = nfse.Configuracoes();
//   c.WebServices().SetAmbiente(...); c.Arquivos().SetPathSchemas(...); ...
//   c.Geral().SetCodigoMunicipio(3550308);          // selects the provider
//   nfse.ConsultarNFSeServicoTomadoPorPeriodo(ini, fim);
//   nfse.WebService().ConsultaNFSe.Sucesso, .Erros; nfse.NotasFiscais()
//
// Operations raise only for missing set-up ("Nenhum provedor selecionado")
// and for what a provider refuses outright; errors of the remote service and
// of the exchange are rows of the response. One component is used by one
// thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/core/VORuDFe.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/Respostas.h"
#include "nfse/framework/SegredosNFSe.h"

namespace nfse {

// A printer of the auxiliary document of notes (none is assigned in the
// system).
class TVORuNFSeDANFSEClass {
 public:
  virtual ~TVORuNFSeDANFSEClass() = default;
  virtual void ImprimirDANFSE(TNFSe& ANFSe) = 0;
  // The component the printer prints for (set when it is assigned).
  TVORuNFSe* VORuNFSe = nullptr;
};

// How TVORuNFSe::GravarArquivo writes a file.
enum class TGravacaoNFSe {
  // Through the component's XML writer (TVORuDFe::Gravar): the folder of the
  // name, else the folder given, else Arquivos.PathSalvar, created when
  // missing; the UTF-8 declaration put in front.
  Xml,
  // The bytes as they are, with the same folders; the "<-><->" marks taken
  // out (the plain-text request and reply files).
  Texto,
  // The bytes as they are, to the full name given, whose folder the folder
  // settings have made; an empty content leaves a file of that name as it is
  // (the notes, RPS, events and cancellations in a plain format).
  Direta,
  // As Direta, and the bytes are never changed: a PDF as the service sent
  // it, whose compressed streams no mask could read and any could damage.
  Binaria,
};

class TVORuNFSe : public dfe::TVORuDFe, public IVORuNFSeDonoNotas {
 public:
  TVORuNFSe();
  ~TVORuNFSe() override;

  TConfiguracoesNFSe& Configuracoes();
  const std::shared_ptr<IVORuNFSeProvider>& Provider() const { return FProvider; }
  TNotasFiscais& NotasFiscais() { return *FNotasFiscais; }
  TWebServices& WebService() { return *FWebService; }
  TStatusVORuNFSe Status() const { return FStatus; }
  TVORuNFSeDANFSEClass* DANFSE() const { return FDANFSE; }
  void SetDANFSE(TVORuNFSeDANFSEClass* valor);

  // ---- Provider selection ----
  void SetProvedor(TnfseProvedor aProvedor, TVersaoNFSe aVersao);
  void SetProvider();
  // Loads the municipality table into the component, once.
  void LerCidades();
  // Stores the status and, when it changed, calls OnStatusChange.
  void SetStatus(TStatusVORuNFSe stNewStatus);
  // The identifier a note's files are named by; raises "Não foi informado o
  // objeto TNFSe para gerar a chave!" without a note.
  std::string GetNumID(const TNFSe& ANFSe) override;
  std::string GetNumID(const TNFSe* ANFSe);
  std::string LinkNFSe(const std::string& ANumNFSe, const std::string& ACodVerificacao,
                       const std::string& AChaveAcesso = {}, const std::string& AValorServico = {},
                       const std::string& AID = {});
  std::string GerarIntegridade(const std::string& AXML);

  // ---- Consults of notes ----
  void ConsultarNFSePorPeriodo(platform::TDateTime aDataInicial, platform::TDateTime aDataFinal, int aPagina = 1,
                               const std::string& aNumeroLote = {},
                               TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoPrestadoPorNumero(const std::string& aNumero, int aPagina = 1,
                                             platform::TDateTime aDataInicial = 0,
                                             platform::TDateTime aDataFinal = 0,
                                             TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorPeriodo(platform::TDateTime aDataInicial, platform::TDateTime aDataFinal,
                                            int aPagina = 1, TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                            platform::TDateTime aDataInicial = 0,
                                            platform::TDateTime aDataFinal = 0,
                                            TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSePorNumero(const std::string& aNumero, int aPagina = 1);
  void ConsultarNFSePorFaixa(const std::string& aNumeroInicial, const std::string& aNumeroFinal, int aPagina = 1);
  void ConsultarNFSePorChave(const std::string& aChave);
  void ObterDANFSE(const std::string& aChave);
  void ConsultarNFSeServicoPrestadoPorPeriodo(platform::TDateTime aDataInicial, platform::TDateTime aDataFinal,
                                              int aPagina = 1, TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoPrestadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                              platform::TDateTime aDataInicial = 0,
                                              platform::TDateTime aDataFinal = 0,
                                              TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoPrestadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                    int aPagina = 1, platform::TDateTime aDataInicial = 0,
                                                    platform::TDateTime aDataFinal = 0,
                                                    TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorNumero(const std::string& aNumero, int aPagina = 1,
                                           platform::TDateTime aDataInicial = 0, platform::TDateTime aDataFinal = 0,
                                           TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorPrestador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                              platform::TDateTime aDataInicial = 0,
                                              platform::TDateTime aDataFinal = 0,
                                              TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeServicoTomadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                  int aPagina = 1, platform::TDateTime aDataInicial = 0,
                                                  platform::TDateTime aDataFinal = 0,
                                                  TtpPeriodo aTipoPeriodo = TtpPeriodo::tpEmissao);
  void ConsultarNFSeGenerico(const TInfConsultaNFSe& aInfConsultaNFSe);
  void ConsultarNFSe();

  // ---- National distribution ----
  void ConsultarDFe(int64_t aNSU);
  void ConsultarDFe(const std::string& aChave);

  // ---- Other operations ----
  void GerarLote(const std::string& aLote, int aqMaxRps = 50, TmodoEnvio aModoEnvio = TmodoEnvio::meAutomatico);
  void Emitir(const std::string& aLote, TmodoEnvio aModoEnvio = TmodoEnvio::meAutomatico, bool aImprimir = true);
  void ConsultarSituacao(const std::string& AProtocolo, const std::string& ANumLote = {});
  void ConsultarLoteRps(const std::string& AProtocolo, const std::string& ANumLote = {});
  void ConsultarNFSePorRps(const std::string& ANumRPS, const std::string& ASerie, const std::string& ATipo,
                           const std::string& ACodVerificacao = {}, const std::string& ACNPJTomador = {},
                           const std::string& ANumLote = {});
  void ConsultarDPSPorChave(const std::string& aChave);
  void ConsultarLinkNFSe(const TInfConsultaLinkNFSe& AInfConsultaLinkNFSe);
  void CancelarNFSe(TInfCancelamento& aInfCancelamento);
  void SubstituirNFSe(const std::string& ANumNFSe, const std::string& ASerieNFSe, const std::string& ACodCancelamento,
                      const std::string& AMotCancelamento = {}, const std::string& ANumLote = {},
                      const std::string& ACodVerificacao = {}, const std::string& ANumNFSeSub = {});
  void SubstituirNFSe(const TInfCancelamento& aInfCancelamento);
  void GerarToken();
  void EnviarEvento(const TInfEvento& aInfEvento);
  void ConsultarEvento(const std::string& aChave);
  void ConsultarEvento(const std::string& aChave, TtpEvento atpEvento);
  void ConsultarEvento(const std::string& aChave, TtpEvento atpEvento, int aNumSeq);
  void ConsultarParametros(TParamMunic ATipoParamMunic, const std::string& ACodigoServico = {},
                           platform::TDateTime ACompetencia = 0, const std::string& ANumeroBeneficio = {});
  void ConsultarSeqRps();

  // ---- Files and secrets ----
  // Every file the NFS-e component saves is written here (requests,
  // envelopes, replies, token and session exchanges, batches, RPS, notes,
  // events, cancellations, PDFs), its content passed through SemSegredos
  // first (but a Binaria one). A failure raises as the save steps say:
  // "Erro ao salvar." with the cause for Xml and Texto, the file system's
  // error for Direta and Binaria.
  void GravarArquivo(const std::string& ANome, const std::string& AConteudo, TGravacaoNFSe AForma,
                     const std::string& APasta = {});
  // The same, held back until the operation that runs now has read its
  // reply (GravarArquivosAdiados): the files of an exchange that hands out a
  // secret (a token, a session), which can be masked only once the provider
  // has taken it.
  void AdiarArquivo(std::string ANome, std::string AConteudo, TGravacaoNFSe AForma, std::string APasta = {});
  // Writes the files held back, masked with the secrets known now.
  void GravarArquivosAdiados();
  // A value a service handed out that is a secret from now on (a session
  // identifier a provider keeps). The token of WebService().GerarToken is
  // one without being given here.
  void GuardarSegredo(const std::string& AValor);
  // The text with every form of every secret of the component replaced by
  // "***" (TSegredosNFSe): the issuer's web-service password, secret phrase,
  // access and authorisation keys (unless one of them repeats the company's
  // CNPJ, registration or web-service user, data the documents carry), the
  // tokens and the values kept by GuardarSegredo.
  std::string SemSegredos(std::string Texto) override;

  // ---- IVORuNFSeDonoNotas ----
  IVORuNFSeProviderNotas* ProviderNotas() override { return FProvider.get(); }
  std::string GetPathRPS(TDateTime Data, const std::string& CNPJ, const std::string& IE) override;
  bool EmissaoPathNFSe() override;

  // ---- TVORuDFe ----
  std::unique_ptr<dfe::TConfiguracoes> CriarConfiguracoes() override;
  std::string GetNomeModeloDFe() override;
  std::string GetNameSpaceURI() override;
  // kLimiteRespostaNFSe: a provider's list may hold thousands of notes.
  std::size_t LimiteDaResposta() override;
  void Notification(const void* AComponent, bool Remocao) override;
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem = {},
                   const std::vector<std::string>& sCC = {}, const std::vector<std::string>& Anexos = {},
                   const std::string& StreamNFe = {}, const std::string& NomeArq = {},
                   const std::vector<std::string>& sReplyTo = {}, const std::vector<std::string>& sBCC = {}) override;

 private:
  // Runs the consult that follows a done issue or cancellation; the
  // provider's refusal of that consult ("Serviço não implementado ...")
  // does not undo the operation.
  void ConsultaDeSeguimento(const std::function<void()>& AConsultar);
  IVORuNFSeProvider& ProviderObrigatorio();
  // Clears the consult response and returns its input (steps 1 and 2 of
  // every consult wrapper start here).
  TInfConsultaNFSe& NovaConsulta(TtpConsulta ATipo);
  // A consult of a period (and a number, or a party's CNPJ and registration).
  void ConsultarPeriodo(TtpConsulta ATipo, platform::TDateTime aDataInicial, platform::TDateTime aDataFinal,
                        int aPagina, TtpPeriodo aTipoPeriodo, const std::string& aNumero = {},
                        std::string TInfConsultaNFSe::*ACampoCNPJ = nullptr,
                        std::string TInfConsultaNFSe::*ACampoIM = nullptr, const std::string& aCNPJ = {},
                        const std::string& aInscMun = {});
  void SubstituirComPreCondicoes(const TInfCancelamento& aInfCancelamento, bool AComCodMunicipioDoArgumento);
  void Aguardar(uint32_t AMilissegundos);
  // Runs an operation of the provider so that nothing it gives out carries
  // a secret: the files it held back are written, the rows of every
  // response are masked, and an exception leaves with its text masked.
  void ExecutarNoProvedor(const std::function<void()>& AOperacao);
  void OcultarSegredosDasRespostas();

  std::shared_ptr<IVORuNFSeProvider> FProvider;
  TVORuNFSeDANFSEClass* FDANFSE = nullptr;
  std::unique_ptr<TNotasFiscais> FNotasFiscais;
  TStatusVORuNFSe FStatus = TStatusVORuNFSe::stNFSeIdle;
  std::unique_ptr<TWebServices> FWebService;
  TSegredosNFSe FSegredos;
  std::vector<std::string> FSegredosGuardados;
  struct TArquivoAdiado {
    std::string Nome, Conteudo;
    TGravacaoNFSe Forma;
    std::string Pasta;
  };
  std::vector<TArquivoAdiado> FArquivosAdiados;
};

}  // namespace nfse
