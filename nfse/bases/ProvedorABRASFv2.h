#pragma once
// TVORuNFSeProviderABRASFv2: the provider base of the ABRASF 2.0x layout
// (versions 2.00 to 2.04), parent of the municipal dialects that speak it.
// It writes the ABRASF 2 request messages (issue in its four forms, batch
// and by-RPS consults, cancellation, substitution, the consults by range,
// services provided and services taken), reads the replies into errors,
// alerts (the "L000" rule), summaries and notes, and refuses the operations
// the layout does not offer. It has no transport: each dialect gives its web
// side (DialetoWeb) and may override single steps.
#include <memory>
#include <string>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "platform/DateTime.h"

namespace nfse {

// The namespace of the ABRASF 2 messages.
inline constexpr const char* kNameSpaceABRASFv2 = "http://www.abrasf.org.br/nfse.xsd";

class TVORuNFSeProviderABRASFv2 : public TVORuNFSeProvider {
 public:
  using TVORuNFSeProvider::TVORuNFSeProvider;

  // Reads the service's messages under ARootNode into Erros and Alertas.
  virtual void LerMensagensRetorno(dfe::TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                                   const std::string& AListTag = "ListaMensagemRetorno",
                                   const std::string& AMessageTag = "MensagemRetorno");
  // The classification of one message: an alert when its code holds "L000",
  // else an error; a message with neither text nor correction is dropped.
  virtual bool VerificarAlerta(const std::string& ACodigo, const std::string& AMensagem, const std::string& ACorrecao);
  virtual bool VerificarErro(const std::string& ACodigo, const std::string& AMensagem, const std::string& ACorrecao);
  // The cancellation and substitution indications of a returned CompNfse.
  virtual void LerCancelamento(dfe::TVORuXmlNode* ANode, TNFSeWebserviceResponse& Response);
  void LerSubstituicao(dfe::TVORuXmlNode* ANode, TNFSeWebserviceResponse& Response);
  // One returned note (the Nfse node and its CompNfse) into a summary row
  // and the notes list; false when it lacks InfNfse or the declaration.
  bool ProcessarCompNfse(dfe::TVORuXmlNode* ANodeNfse, dfe::TVORuXmlNode* ANodeComp,
                         TNFSeConsultaLoteRpsResponse& Response);
  bool ProcessarCompNfse(dfe::TVORuXmlNode* ANodeNfse, dfe::TVORuXmlNode* ANodeComp,
                         TNFSeConsultaNFSeResponse& Response);

 protected:
  void Configuracao() override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;

  // ---- Issue ----
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // ---- Batch consult and consult by RPS ----
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // ---- NFS-e consults (dispatch on the kind) ----
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // ---- Cancellation and substitution ----
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;

  // The notes issued in a period go as the services-provided consult (its
  // message carries the dates) when the dialect offers that consult: its
  // client binds it and its schema does not refuse it. Otherwise they go as
  // the range consult, whose message has no dates.
  bool PeriodoComoServicoPrestado();

  virtual void PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                        TNFSeParamsResponse& Params);
  virtual void AssinarConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                                      TNFSeParamsResponse& Params);
  virtual void AssinarConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);

  // The namespace step of a request element into the parameters (TagEnvio,
  // Prefixo, Prefixo2, NameSpace).
  void PrepararNameSpaces(const TDocElement& AElemento, TNFSeParamsResponse& Params);
  // A party block (Prestador, Consulente, Tomador, Intermediario).
  std::string BlocoParte(const std::string& ANome, const std::string& ACpfCnpj, const std::string& AInscMun,
                         const TNFSeParamsResponse& P);
  // The return frame: "X201" for an empty reply, the messages of the root,
  // ALer on the root, "X999" for an exception (both a reply that could not
  // be read).
  template <class F>
  void LerRetorno(TNFSeWebserviceResponse& Response, F&& ALer);

  // The CompNfse of a reply's ListaNfse (or of the root, when ARaizComoLista
  // and there is no list), the list's messages read; "X202" / "X203" and
  // none when missing.
  dfe::TVORuXmlNodeArray CompsDaLista(dfe::TVORuXmlNode* ARaiz, TNFSeWebserviceResponse& Response,
                                      bool ARaizComoLista);
  // The same for the reply of an NFS-e consult, which also reads the page the
  // list announces next into ProximaPagina: "ProximaPagina" (2.01 to 2.03),
  // or "Pagina" (2.04) when it names a page after the one asked; only for a
  // consult whose message asked a page.
  dfe::TVORuXmlNodeArray CompsDaLista(dfe::TVORuXmlNode* ARaiz, TNFSeConsultaNFSeResponse& Response,
                                      bool ARaizComoLista);
  // Whether a message holds a "Pagina" element (any prefix).
  static bool MensagemPedePagina(const std::string& AMensagem);
  // Loads a CompNfse into the note found (or a new one) and saves it.
  // AEsvaziar: the CompNfse's part of the reply goes with the note, the node
  // left empty (nothing may hold a node of it).
  TNotaFiscal* GuardarCompNfse(dfe::TVORuXmlNode* AComp, TNotaFiscal* ANota, bool AEsvaziar = false);
  // What names the returned note ANfse (a CompNfse's Nfse) in an error row
  // of its reading (LerNotaDoRetorno): its number, its RPS, its place.
  static TNotaDoRetorno NotaDoNfse(const dfe::TVORuXmlNode* ANfse, int APosicao);
  // The RPS identification of a returned note's InfNfse: in its declaration
  // ("DeclaracaoPrestacaoServico", or "Rps", then
  // "InfDeclaracaoPrestacaoServico", "Rps", "IdentificacaoRps", as the
  // ABRASF 2 schemas write it), else right under "DeclaracaoPrestacaoServico"
  // (the layout some services describe); nullptr for a note without RPS.
  // ASoDeclaracao: only DeclaracaoPrestacaoServico holds it, never an Rps
  // directly under InfNfse.
  static dfe::TVORuXmlNode* IdentificacaoRpsDaNota(const dfe::TVORuXmlNode* AInfNfse, bool ASoDeclaracao = false);
  // The Nfse of a CompNfse in the reply; a dialect whose reply wraps
  // it in an element of its own (Tecnos's "tcCompNfse") takes it from there.
  virtual dfe::TVORuXmlNode* NfseEmitida(dfe::TVORuXmlNode* AComp);
  // The reply takes a note's RPS only from its
  // DeclaracaoPrestacaoServico, never from an Rps directly under InfNfse.
  bool FpEmissaoSoComDeclaracao = false;

  dfe::TVORuTipoCampo FpFormatoDataRecebimento = dfe::TVORuTipoCampo::tcDatHor;
  dfe::TVORuTipoCampo FpFormatoDataEmissao = dfe::TVORuTipoCampo::tcDatHor;
  dfe::TVORuTipoCampo FpFormatoDataHora = dfe::TVORuTipoCampo::tcDatHor;

 private:
  // What a returned note gives the reply steps: number, verification
  // code, issue date (read with FpFormatoDataEmissao) and RPS.
  struct TLeituraComp {
    std::string Numero, Codigo, NumeroRps, SerieRps;
    platform::TDateTime Emissao = 0;
  };
  // Reads the Nfse node (the RPS empty for a note without one); false
  // without "InfNfse". ASoDeclaracao: see IdentificacaoRpsDaNota.
  bool LerComp(dfe::TVORuXmlNode* ANodeNfse, TLeituraComp& L, bool ASoDeclaracao = false);
  // The optional number, period and party filters of the services consults.
  std::string FiltrosServicos(const TInfConsultaNFSe& C, const TNFSeParamsResponse& P, bool AComPrestador);
  // The namespace step of a consult's element; sets the method.
  TNFSeParamsResponse ParametrosConsulta(TNFSeConsultaNFSeResponse& Response, const TDocElement& AElemento,
                                         TMetodo AMetodo);
  // A consult message: the root, the company as AParte, the filters, the page.
  void MensagemConsulta(TNFSeConsultaNFSeResponse& Response, const TNFSeParamsResponse& P, const std::string& ARaiz,
                        const std::string& AParte);
  // Each CompNfse: its cancellation and substitution, then the note;
  // "X203" and stop for a note ProcessarCompNfse rejects (and, with
  // AX203SemNfse, for a CompNfse without Nfse, else a silent stop).
  // ADepois runs after each note stored.
  template <class R, class F>
  void ProcessarListaComp(const dfe::TVORuXmlNodeArray& AComps, R& Response, bool AX203SemNfse, F&& ADepois);
  // The reading of a list reply of the consults; ARaizComoLista: services
  // taken, whose reply may hold the notes directly under the root.
  void LerListaNfse(TNFSeConsultaNFSeResponse& Response, bool ARaizComoLista);
  // The issuer's identification of the batch and by-RPS consults.
  std::string Prestador(const std::string& P, const std::string& P2);
  // The number of the note a substitution reply names (stores the note).
  std::string NotaDaSubstituicao(dfe::TVORuXmlNode* ANode, TNFSeSubstituiNFSeResponse& Response);
};

template <class R, class F>
void TVORuNFSeProviderABRASFv2::ProcessarListaComp(const dfe::TVORuXmlNodeArray& AComps, R& Response,
                                                   bool AX203SemNfse, F&& ADepois) {
  int posicao = 0;
  for (dfe::TVORuXmlNode* comp : AComps) {
    dfe::TVORuXmlNode* nfse = comp->Childrens().FindAnyNs("Nfse");
    bool parar = false;
    const bool lida = LerNotaDoRetorno(Response, NotaDoNfse(nfse, ++posicao), [&] {
      LerCancelamento(comp, Response);
      LerSubstituicao(comp, Response);
      if (!nfse && !AX203SemNfse) {
        parar = true;
      } else if (!nfse || !ProcessarCompNfse(nfse, comp, Response)) {
        Response.Erros.NovoCodigo("X203");
        parar = true;
      }
    });
    // The note read, its part of the reply's document goes: a reply of
    // thousands of notes keeps in memory only the notes still to read.
    comp->ClearChildren();
    if (parar) return;
    if (lida) ADepois();
  }
}

template <class F>
void TVORuNFSeProviderABRASFv2::LerRetorno(TNFSeWebserviceResponse& Response, F&& ALer) {
  dfe::TVORuXmlDocument documento;
  if (Response.ArquivoRetorno.empty()) {
    Response.RespostaIlegivel("X201");
    return;
  }
  try {
    documento.LoadFromXml(Response.ArquivoRetorno);
    dfe::TVORuXmlNode* raiz = documento.Root();
    if (!raiz) {
      Response.RespostaIlegivel("X201");
      return;
    }
    LerMensagensRetorno(raiz, Response);
    ALer(raiz);
  } catch (const std::exception& e) {
    Response.RespostaIlegivel("X999", e.what());
  }
}

}  // namespace nfse
