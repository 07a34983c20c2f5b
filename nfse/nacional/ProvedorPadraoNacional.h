#pragma once
// TVORuNFSeProviderPadraoNacional: the provider of the national NFS-e
// environment, a REST API that takes and returns JSON with every fiscal
// document (DPS, NFS-e, event) inside a member as Base64 of gzip. Two bases
// serve it (the "PadraoNacional" section of the municipality table): the
// issuing API (DPS issue, consults by key, DPS, DANFSe, events, municipal
// parameters) and the distribution API (documents by NSU, events of a key).
//
// Each Preparar step leaves the request path in FpPath (and in ArquivoEnvio,
// which the client sends as the trace of a GET) and the verb in FpMethod;
// for the two POSTs ValidarSchema turns the signed document into the JSON
// body. Every reply step starts with the same prologue (messages, success,
// processing date) and decodes its documents the same way.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/nacional/RespostaJsonNacional.h"

namespace nfse {

// The REST client of one national exchange: the message (a path for a GET,
// the JSON body for a POST) goes unchanged, the reply comes back whole.
class TVORuNFSeWebservicePadraoNacional : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;

  std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorChave(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string EnviarEvento(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarEvento(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarDFe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarParam(const std::string& ACabecalho, const std::string& AMSG) override;

 private:
  std::string Trocar(const std::string& AMSG);
};

class TVORuNFSeProviderPadraoNacional : public TVORuNFSeProviderProprio {
 public:
  using TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;

  // The national codes of the special taxation regime ("0" to "6").
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const override;

  const std::string& Path() const { return FpPath; }
  const std::string& Method() const { return FpMethod; }

  // A document of the last distribution reply that could not be read (its
  // NSU is no number, or its content does not decode or is no document),
  // besides its X999 or X203 error row: its place in "LoteDFe", its NSU as
  // the reply wrote it, the summary made for it (-1 when its NSU is no
  // number, as no summary is made then) and the error's text.
  struct TDocumentoNaoLido {
    int Posicao = 0;
    std::string NSU;
    int Resumo = -1;
    std::string Erro;
  };
  const std::vector<TDocumentoNaoLido>& DocumentosNaoLidos() const { return FpNaoLidos; }

 protected:
  void Configuracao() override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override;
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararEnviarEvento(TNFSeEnviarEventoResponse& Response) override;
  void TratarRetornoEnviarEvento(TNFSeEnviarEventoResponse& Response) override;
  void PrepararConsultarEvento(TNFSeConsultarEventoResponse& Response) override;
  void TratarRetornoConsultarEvento(TNFSeConsultarEventoResponse& Response) override;
  void PrepararConsultarDFe(TNFSeConsultarDFeResponse& Response) override;
  void TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& Response) override;
  void PrepararConsultarParam(TNFSeConsultarParamResponse& Response) override;
  void TratarRetornoConsultarParam(TNFSeConsultarParamResponse& Response) override;
  void PrepararConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) override;

 private:
  using TLeituraJson = std::function<void(const nacional::TJson&)>;
  // The prologue of every reply: X201 for an empty reply; the JSON object
  // (a reply that is not one raises); the message lists; Sucesso; Data from
  // the processing-date member (ISO 8601, or "DD-MM-YYYY" with
  // ADataSemHora); then ALeitura. A failure inside adds X999 and keeps what
  // was read; it and an empty reply are a reply that could not be read.
  void LerRetorno(TNFSeWebserviceResponse& Response, const char* AMembroData, const TLeituraJson& ALeitura,
                  bool ADataSemHora = false);
  // An event document (procEventoNFSe): the response's event fields, the
  // event file; returns the event id.
  std::string LerEvento(const std::string& AXml, TNFSeWebserviceResponse& Response);
  // The NFS-e of a reply by key or by issue ("nfseXmlGZipB64"): X203 when
  // there is none; else loaded into the note of its DPS number (or a new
  // one) and saved. ALerNumero: NumeroNota and Data from the NFS-e.
  void CarregarNFSePorRps(const nacional::TJson& AJson, TNFSeWebserviceResponse& Response, bool ALerNumero);
  // Sets ArquivoEnvio, FpPath and FpMethod of a GET.
  void DefinirGet(TNFSeWebserviceResponse& Response, std::string APath);

  std::string FpPath;
  std::string FpMethod = "GET";
  std::string FpChave;
  int FpTipoConsultaEvento = 1;
  std::vector<TDocumentoNaoLido> FpNaoLidos;
};

}  // namespace nfse
