#pragma once
// The toolkit of the ABRASF 2 dialects. A dialect is a table
// (TDialetoABRASFv2): the framework's configuration table, its web side
// (transport, SOAP action, body and response path per operation offered,
// namespaces, the named clean-up steps of its replies), the ABRASF 2 values
// the framework table does not hold, and its reader tweaks. Its provider
// class derives from TVORuNFSeProviderDialetoABRASFv2, returns the table
// and overrides a step only where its service has logic of its own.
// See nfse/README.md ("Dialect toolkit").
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/XmlTipos.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv2.h"
#include "nfse/bases/ProvedorABRASFv2.h"
#include "nfse/providers/ferramentas/OperacoesABRASF.h"

namespace nfse {

// The ABRASF service namespace of the standard binding (prefix "nfse").
inline constexpr const char* kServicoABRASFv2 = "http://nfse.abrasf.org.br";

// When the dialect's signing flags (TDialetoABRASFv2::Assinar) are turned on.
enum class TCondicaoAssinatura {
  Sempre,
  // Only when the configuration leaves signing to the provider
  // (taConfigProvedor) and the municipality's "Assinar" parameter does not
  // hold "NaoAssinar".
  ConfigProvedorSalvoNaoAssinar,
};

// Reader tweaks: the typed-read kinds of the dates (also those the
// provider's reply steps read) and the element of the cancellation date.
struct TAjustesLeitorABRASFv2 {
  dfe::TVORuTipoCampo DataEmissao = dfe::TVORuTipoCampo::tcDatHor;
  dfe::TVORuTipoCampo Competencia = dfe::TVORuTipoCampo::tcDat;
  dfe::TVORuTipoCampo DataEmissaoRps = dfe::TVORuTipoCampo::tcDatHor;
  dfe::TVORuTipoCampo DataHoraCancelamento = dfe::TVORuTipoCampo::tcDatHor;
  dfe::TVORuTipoCampo DataRecebimento = dfe::TVORuTipoCampo::tcDatHor;
  std::string ElementoDataCancelamento = "DataHora";
  // "DataHora" of the cancellation confirmation's information.
  dfe::TVORuTipoCampo DataHora = dfe::TVORuTipoCampo::tcDatHor;
};

struct TDialetoABRASFv2 {
  TConfiguracaoDialetoNFSe Configuracao;
  TDialetoWebNFSe Web;
  std::optional<std::string> QuebradeLinha;
  std::optional<bool> ConsultaPorFaixaPreencherNumNfseFinal;
  std::optional<bool> RequerLogin;
  std::vector<bool TConfigAssinar::*> Assinar;
  TCondicaoAssinatura CondicaoAssinar = TCondicaoAssinatura::Sempre;
  TAjustesLeitorABRASFv2 Leitor;
  // ConfigMsgDados.GerarPrestadorLoteRps: the batch wraps the company in "Prestador".
  bool GerarPrestadorLoteRps = false;
  // The messages carry no namespace (SetXmlNameSpace with an empty text, last).
  bool SemNameSpace = false;
  // Taken off the request after the validation.
  TRetiradaNameSpace RetirarNameSpace;
  // ConfigGeral values the framework table does not hold: the consult after
  // a cancellation, the verification code a cancellation requires, and the
  // whole authentication record (RequerLogin, when set, is applied after it).
  std::optional<bool> ConsultaNFSe;
  std::optional<bool> CancPreencherCodVerificacao;
  std::optional<TVORuNFSeAutenticacao> Autenticacao;
  // ConfigMsgDados.GerarNSLoteRps (the batch element repeats the namespace)
  // and UsarNumLoteConsLote (the batch consult sends the batch number).
  bool GerarNSLoteRps = false;
  bool UsarNumLoteConsLote = false;
  // No message is validated against a schema (ConfigSchemas.Validar off).
  bool SemValidarSchema = false;
  // The messages in the municipality table's "XMLNameSpace" of the
  // environment in use (the standard header rebuilt with it), required by
  // the operations Web.Servicos binds.
  bool XMLNameSpaceDaTabela = false;
  // More general values of some services: the reason a cancellation
  // requires and the Simples Nacional option printed.
  std::optional<bool> CancPreencherMotivo;
  std::optional<bool> ImprimirOptanteSN;
  // Messages with a namespace or a document element of their own (set after
  // Configuracao.NameSpace).
  std::vector<std::pair<TDocElement TConfigMsgDados::*, std::string>> NameSpacesMensagens;
  std::vector<std::pair<TDocElement TConfigMsgDados::*, std::string>> DocElementos;
  // The header rebuilt in a namespace of its own (GerarCabecalho).
  std::string NameSpaceCabecalho;
  // A service message with exactly this code is an alert, also without a
  // text, and never an error; other codes follow the "L000" rule.
  std::string CodigoAlerta;
};

// The ten services the ABRASF 2 base offers, less those named.
TVORuNFSeServicosDispobilizados ServicosABRASFv2Sem(
    std::initializer_list<bool TVORuNFSeServicosDispobilizados::*> AFora);

// The first child of that name (any prefix) of a reply's element; raises
// "Elemento <nome> não encontrado no retorno." when it (or the node) is
// missing: a reply step's failure, which the step reports as "X999".
dfe::TVORuXmlNode* FilhoObrigatorio(const dfe::TVORuXmlNode* ANo, std::string_view ANome);

// The date ("DataHora") and the request of a cancellation's confirmation
// into ARet: "Pedido" / "InfPedidoCancelamento" (its code) /
// "IdentificacaoNfse" (number, CNPJ or CPF, registration, municipality),
// each of the three required.
void LerConfirmacaoCancelamento(const dfe::TVORuXmlNode* AConfirmacao, TRetCancelamento& ARet);

// AInserido put before the first occurrence of AAncora; the text unchanged
// when it holds no such anchor.
std::string InserirAntes(const std::string& ATexto, std::string_view AAncora, const std::string& AInserido);

// One operation of the standard ABRASF 2 binding: "nfse:<op>Request" with
// the header and the message escaped in "nfseCabecMsg" / "nfseDadosMsg",
// the action "<ABRASF service>/<op>", the answer under "outputXML".
TServicoNFSe ServicoPadraoABRASFv2(const std::string& AOperacao, const std::string& ARequest,
                                   const std::string& AResposta);
// How a dialect writes the header-and-message form of the ABRASF 2 binding.
struct TFormaCabecalhoDados {
  std::string Prefixo;        // of the operation element, with its colon ("tns:")
  std::string Atributos;      // of the operation element, each after a blank
  std::string PrefixoFilhos;  // of "nfseCabecMsg" and "nfseDadosMsg"
  std::string Envoltorio;     // an element around the two ("parameters")
  std::string Sufixo;         // after the message, inside the operation element
};
// "<" + Prefixo + AElemento + Atributos + ">", the header ("{cabecalho}") in
// "nfseCabecMsg" and the message ("{dados}") in "nfseDadosMsg", Sufixo, and
// the closing tag: the body of a service that embeds both as text.
std::string CorpoCabecalhoDados(const std::string& AElemento, const TFormaCabecalhoDados& AForma = {});

// The standard operation under another prefix, bound to ANameSpace:
// CorpoCabecalhoDados(ARequest, {.Prefixo = APrefixo + ":"}), the action and
// the answer path given.
TServicoNFSe ServicoCabecalhoEDados(const std::string& APrefixo, const std::string& ANameSpace,
                                    const std::string& ARequest, std::string AAcao,
                                    std::vector<std::string> ACaminhoResposta);
// The body of an operation that sends the message alone inside one element:
// "<AOperacao AAtributos><AElemento>{dados}</AElemento></AOperacao>"
// (AOperacao with its prefix, AAtributos empty or starting with a blank).
std::string CorpoEmElemento(const std::string& AOperacao, const std::string& AElemento,
                            const std::string& AAtributos = {});
// "<def:op>" with the escaped header in "Nfsecabecmsg" and the escaped
// message in "Nfsedadosmsg", an empty SOAP action, the answer under
// "<op>Return", "def" bound to ANameSpace (marks allowed): the carriage of
// the services generated with that default prefix.
TServicoNFSe ServicoNfsecabecmsg(const TOperacaoABRASF& AOperacao, const std::string& ANameSpace);
// The standard binding of every operation the ABRASF 2 base offers.
std::map<TMetodo, TServicoNFSe> BindingPadraoABRASFv2();
// The web side of a service on the standard binding: SOAP 1.1, every
// operation of BindingPadraoABRASFv2, and the most frequent clean-up of its
// replies (entities decoded once, declaration removed, standard prefixes
// removed). A dialect that departs copies it and changes what differs.
TDialetoWebNFSe WebPadraoABRASFv2();
// The standard binding with a clean-up of the dialect's own.
TDialetoWebNFSe WebPadraoABRASFv2(std::vector<TLimpezaRetorno> ALimpezas);
// An operation whose body is "<APrefixo:AOperacao>" + the message as XML +
// ASufixo (marks allowed) + the closing tag, the action the bare operation
// name, one response tag and the namespace declarations given.
TServicoNFSe ServicoXmlDireto(const std::string& APrefixo, const std::string& AOperacao, const std::string& ASufixo,
                              const std::string& AResposta, std::vector<std::string> ANamespaces);

// The municipality's "SubVersao" parameter as an integer; 0 when absent or
// not a number. Some dialects choose their request form by it.
int SubVersaoMunicipio(const TConfigGeral& AGeral);

// A reader that reads the dates with the dialect's kinds.
class TNFSeR_DialetoABRASFv2 : public TNFSeR_ABRASFv2 {
 public:
  TNFSeR_DialetoABRASFv2(std::shared_ptr<IVORuNFSeProvider> AOwner, TNFSe& ANFSe, const TAjustesLeitorABRASFv2& A)
      : TNFSeR_ABRASFv2(std::move(AOwner), ANFSe), FAjustes(A) {}

 protected:
  platform::TDateTime LerDataEmissao(dfe::TVORuXmlNode* ANode) override;
  platform::TDateTime LerCompetencia(dfe::TVORuXmlNode* ANode) override;
  platform::TDateTime LerDataEmissaoRps(dfe::TVORuXmlNode* ANode) override;
  platform::TDateTime LerDataHoraCancelamento(dfe::TVORuXmlNode* ANode) override;
  platform::TDateTime LerDataHora(dfe::TVORuXmlNode* ANode) override;

 private:
  TAjustesLeitorABRASFv2 FAjustes;
};

class TVORuNFSeProviderDialetoABRASFv2 : public TVORuNFSeProviderABRASFv2 {
 public:
  using TVORuNFSeProviderABRASFv2::TVORuNFSeProviderABRASFv2;

 protected:
  virtual const TDialetoABRASFv2& Dialeto() const = 0;

  // The reader tweaks in use: the table's, unless the dialect chooses them
  // by the municipality (read once the configuration has loaded it).
  virtual TAjustesLeitorABRASFv2 AjustesLeitor() { return Dialeto().Leitor; }

  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override { return &Dialeto().Configuracao; }
  const TDialetoWebNFSe* DialetoWeb() const override { return &Dialeto().Web; }
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The component works against the homologation environment.
  bool EmHomologacao() const;
  // The note of a consult-by-RPS reply: "Numero", "CodigoVerificacao" and
  // "DataEmissao" of AInfNfse into the response; the note of the list with
  // that number, else with the RPS number given, else a new one, loaded from
  // the CompNfse and saved.
  void GuardarNotaDaConsultaPorRps(dfe::TVORuXmlNode* AComp, dfe::TVORuXmlNode* AInfNfse,
                                   const std::string& ANumeroRps, TNFSeConsultaNFSeporRpsResponse& Response);
  // For a dialect whose issue builds a batch only in the two batch modes:
  // any other mode (single RPS, test send) writes the message element
  // around the RPS and gives true.
  bool EmitirSemLote(TNFSeEmiteResponse& Response, const TNFSeParamsResponse& Params);
  // The ABRASF 2 cancellation request with the component's municipality in
  // place of the request's and no second namespace on InfPedidoCancelamento.
  void CancelamentoComMunicipioDoComponente(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params);

 public:
  // CodigoAlerta first, then the "L000" rule.
  bool VerificarAlerta(const std::string& ACodigo, const std::string& AMensagem, const std::string& ACorrecao) override;
  bool VerificarErro(const std::string& ACodigo, const std::string& AMensagem, const std::string& ACorrecao) override;
};

// A dialect whose form depends on the municipality's "SubVersao": the value
// is read when the provider is configured and kept by this object.
class TVORuNFSeProviderDialetoSubVersao : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;
  int SubVersao() const { return FSubVersao; }

 protected:
  void Configuracao() override;

 private:
  int FSubVersao = 0;
};

}  // namespace nfse
