#pragma once
// The JSON dialect of Bauhaus and XTRTecnologia (and the note format eISS
// shares): documents travel as JSON objects, "DadosNota" for what the
// client sends (an RPS, a cancellation) and "DadosNfse" for the note the
// service returns; consults are GET requests with one query parameter
// ("?NumeroNfse=", "?NumeroRps="); every request carries the issuer's
// authorization key as the raw value of "Authorization". The two providers
// differ in their error replies, the services they offer and a few
// settings; each is a short class on the shared one below.
#include <memory>
#include <string>

#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSePartes.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"

namespace nfse {

struct TDadosPrestador;
struct TDadosTomador;

// The reader of the dialect's JSON documents: a note ("DadosNfse", chosen
// when the text names it) or an RPS ("DadosNota"). The text is read without
// accents, every character outside printable ASCII but the line breaks and
// the backspace as a blank; false, with nothing read, without the expected
// object.
class TNFSeR_DadosNfseJson : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;
  bool LerXml() override;
  bool LerJsonNfse(const std::string& ATexto);
  bool LerJsonRps(const std::string& ATexto);

 protected:
  // The RPS's service item fills its description from the service list.
  virtual bool DescreverItemListaServico() const { return true; }
  // A note text with the provider's line-break text as CR LF.
  virtual std::string ComQuebras(const std::string& ATexto) const;
  // An entry of "Servicos" that is no object still makes an item (its
  // fields empty); false: it is passed over.
  virtual bool ItemDeEntradaSemObjeto() const { return true; }

 private:
  bool LerDocumento(const std::string& ATexto, bool ANfse);
  void LerDados(const json::TJson& AObjeto, bool ANfse);
  void LerPrestador(const json::TJson& AObjeto);
  void LerTomador(const json::TJson& AObjeto);
  void LerEndereco(const json::TJson& APai, TEndereco& AEndereco);
  void LerServicos(const json::TJson& AObjeto);
};

// The web side of the dialect: REST with JSON, the authorization key as
// the "Authorization" header, the consults by GET with their query, the
// replies without an XML declaration and with the quote doubled before the
// last brace taken out; ASubstituicao: the substitution is offered.
TDialetoWebNFSe WebDadosNfseJson(bool ASubstituicao);

// The steps the two providers share: the consults by NFS-e and RPS number,
// the issue of one RPS, the cancellation and its reading.
class TVORuNFSeProviderDadosNfseJson : public TVORuNFSeProviderProprio {
 public:
  using TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;

 protected:
  // The settings both share (JSON files, one RPS per issue, no client
  // certificate, no namespace, no schema validation).
  void Configuracao() override;
  // The RPS's JSON as the writer made it.
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // The error, else the note's number; a note issued in the test
  // environment is an error with the service's message.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // "DadosNota" with the number, the reason and the company's registration
  // ("X108", "X110").
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;

  // The error of a reply as one error row; nothing when it is no error.
  virtual void LerErroJson(const json::TJson& ARaiz, TNFSeWebserviceResponse& Response) = 0;
  // The cancellation's "DadosNota"; ASubstituta: the substitute's number
  // follows the cancelled one's.
  std::string MensagemCancelamento(const TInfCancelamento& AInf, bool ASubstituta);
  // The reply of a cancellation or substitution: the error, else the
  // note's number and the cancellation date.
  void LerRetornoCancelamento(TNFSeWebserviceResponse& Response);

 private:
  // The reply of both consults: the error, else the note's fields into the
  // response and the reply stored as the note (by its RPS number, else its
  // NFS-e number).
  void LerRetornoConsulta(TNFSeWebserviceResponse& Response);
};

}  // namespace nfse
