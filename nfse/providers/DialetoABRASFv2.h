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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LeitorABRASFv2.h"
#include "nfse/bases/ProvedorABRASFv2.h"
#include "nfse/providers/OperacoesABRASF.h"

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
  // ConfigMsgDados.GerarNSLoteRps: the batch repeats the message's namespace.
  bool GerarNSLoteRps = false;
  // The messages carry no namespace (SetXmlNameSpace with an empty text, last).
  bool SemNameSpace = false;
  // Taken off the request after the validation.
  TRetiradaNameSpace RetirarNameSpace;
};

// One operation of the standard ABRASF 2 binding: "nfse:<op>Request" with
// the header and the message escaped in "nfseCabecMsg" / "nfseDadosMsg",
// the action "<ABRASF service>/<op>", the answer under "outputXML".
TServicoNFSe ServicoPadraoABRASFv2(const std::string& AOperacao, const std::string& ARequest,
                                   const std::string& AResposta);
// The standard binding of every operation the ABRASF 2 base offers.
std::map<TMetodo, TServicoNFSe> BindingPadraoABRASFv2();
// The web side of a service on the standard binding: SOAP 1.1, every
// operation of BindingPadraoABRASFv2, and the most frequent clean-up of its
// replies (entities decoded once, declaration removed, standard prefixes
// removed). A dialect that departs copies it and changes what differs.
TDialetoWebNFSe WebPadraoABRASFv2();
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
