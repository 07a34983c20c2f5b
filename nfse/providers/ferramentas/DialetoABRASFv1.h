#pragma once
// The toolkit of the ABRASF 1.00 dialects, the counterpart of
// DialetoABRASFv2.h: a dialect is a table (TDialetoABRASFv1) of its
// configuration values, its web side (one TServicoNFSe per operation of the
// ABRASF 1 contract it binds, built with BindingABRASFv1, and the clean-up
// steps of its replies) and its signing flags. Its provider class derives
// from TVORuNFSeProviderDialetoABRASFv1, returns the table and overrides a
// step only where its service has logic of its own. Notes are read by the
// ABRASF 1 reader. See nfse/README.md ("ABRASF 1 dialects").
#include <optional>
#include <string>
#include <vector>

#include "dfe/core/XmlTipos.h"
#include "nfse/bases/ProvedorABRASFv1.h"
#include "nfse/providers/ferramentas/OperacoesABRASF.h"

namespace nfse {

// The names of one message element that a dialect changes: the namespace
// written on its root, its root and its signed element.
struct TElementoMensagem {
  TDocElement TConfigMsgDados::*Elemento = nullptr;
  std::optional<std::string> xmlns;
  std::optional<std::string> DocElemento;
  std::optional<std::string> InfElemento;
};

struct TDialetoABRASFv1 {
  TConfiguracaoDialetoNFSe Configuracao;
  TDialetoWebNFSe Web;
  std::vector<bool TConfigAssinar::*> Assinar;
  // The messages (and a CabecalhoPadrao header) take the municipality
  // table's "NameSpace" of the environment in use: the provider's own
  // namespace, the one its envelope declares.
  bool NameSpaceDaTabela = false;
  // The messages carry no namespace; applied last, so a header built before
  // keeps its namespace.
  bool SemNameSpace = false;
  // Taken off the request after the validation.
  TRetiradaNameSpace RetirarNameSpace;
  // Message elements with names of their own (the namespace of a single
  // message, e.g. the types namespace under XmlRps; its root or signed
  // element), applied after the namespace of them all and SemNameSpace.
  std::vector<TElementoMensagem> Elementos;
  // What the dialect needs besides the message (ConfigGeral.Autenticacao).
  std::optional<TVORuNFSeAutenticacao> Autenticacao;
  // ConfigGeral.QuebradeLinha.
  std::optional<std::string> QuebradeLinha;
  std::optional<bool> CancPreencherMotivo;
  // ConfigGeral.ConsultaSitLote, ConsultaLote and ConsultaNFSe.
  std::optional<bool> ConsultaSitLote;
  std::optional<bool> ConsultaLote;
  std::optional<bool> ConsultaNFSe;
  // ConfigSchemas.Validar (false: no request is validated), after the schema
  // names.
  std::optional<bool> ValidarSchemas;
  // How the batch receipt's "DataRecebimento" is read.
  std::optional<dfe::TVORuTipoCampo> FormatoDataRecebimento;
};

// One operation as "<op>Request" in the service's namespace AServico (which
// the SOAP action also begins with), the message escaped in "inputXML" and
// the answer element under "outputXML"; no header.
TServicoNFSe ServicoInputXml(const std::string& AServico, const TOperacaoABRASF& AOperacao);

class TVORuNFSeProviderDialetoABRASFv1 : public TVORuNFSeProviderABRASFv1 {
 public:
  using TVORuNFSeProviderABRASFv1::TVORuNFSeProviderABRASFv1;

 protected:
  virtual const TDialetoABRASFv1& Dialeto() const = 0;

  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override { return &Dialeto().Configuracao; }
  const TDialetoWebNFSe* DialetoWeb() const override { return &Dialeto().Web; }
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;

  // The reply of an issue that returns its notes (a synchronous batch or a
  // direct issue): "X999" for an empty reply; the messages of
  // "ListaMensagemRetorno", then of "ListaMensagemRetornoLote" (a reply
  // with the second list only reports its messages twice: the first reading
  // falls back to it), "DataRecebimento" (FpFormatoDataRecebimento),
  // "Protocolo", the notes (LerNotasEmitidas); Sucesso when it has no error
  // rows.
  void LerRetornoEmissaoComNotas(TNFSeEmiteResponse& Response);
  // The returned notes of that reply (ARaiz: its root): each "CompNfse" of
  // "ListaNfse" ("X202" without the list, "X203" without notes) into the
  // note of its RPS number, or into a new note, saved.
  virtual void LerNotasEmitidas(const dfe::TVORuXmlNode& ARaiz, TNFSeEmiteResponse& Response);
  // AComp (a returned "CompNfse") loaded into the note of its RPS number
  // (Nfse/InfNfse/IdentificacaoRps/Numero), or into a new note when none has
  // it or the note was issued without RPS, and saved.
  void GuardarPorRps(const dfe::TVORuXmlNode* AComp);
};

}  // namespace nfse
