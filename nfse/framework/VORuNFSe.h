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

#include "dfe/core/VORuDFe.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/Respostas.h"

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

  // ---- IVORuNFSeDonoNotas ----
  IVORuNFSeProviderNotas* ProviderNotas() override { return FProvider.get(); }
  std::string GetPathRPS(TDateTime Data, const std::string& CNPJ, const std::string& IE) override;
  bool EmissaoPathNFSe() override;

  // ---- TVORuDFe ----
  std::unique_ptr<dfe::TConfiguracoes> CriarConfiguracoes() override;
  std::string GetNomeModeloDFe() override;
  std::string GetNameSpaceURI() override;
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

  std::shared_ptr<IVORuNFSeProvider> FProvider;
  TVORuNFSeDANFSEClass* FDANFSE = nullptr;
  std::unique_ptr<TNotasFiscais> FNotasFiscais;
  TStatusVORuNFSe FStatus = TStatusVORuNFSe::stNFSeIdle;
  std::unique_ptr<TWebServices> FWebService;
};

}  // namespace nfse
