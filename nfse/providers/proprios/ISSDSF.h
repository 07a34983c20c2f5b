#pragma once
// The DSF family's own layout over SOAP 1.1 ("ReqEnvioLoteRPS",
// "ReqConsultaLote", "ReqConsultaNFSeRPS", "ReqConsultaNotas",
// "ReqCancelamentoNFSe", "ConsultaSeqRps"), each request sent in a CDATA
// section of "mensagemXml" inside its "lot:" operation. Municipalities are
// named by their TOM codes. The batch (asynchronous, synchronous or test)
// carries the signature of each RPS's fixed-width text and is signed whole;
// the consults of a batch, of an RPS, of notes between two dates and of the
// last RPS number and the cancellation complete it. The program's consults
// are refused before anything is sent.
//
// Campinas's own format (ISSCampinas 1.00) is the same layout with its own
// RPS signature and message rule; Siat is it with the asynchronous batch and
// a client of four operations that escapes the message.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/ISSDSFGerarXml.h"
#include "nfse/providers/proprios/ISSDSFLerXml.h"

namespace nfse {

// The operations are rows of the provider's table (empty SOAP action, the
// message in CDATA, "xmlns:lot" the table's namespace).
class TVORuNFSeWebserviceISSDSF : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSDSF
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceISSDSF, TNFSeR_ISSDSF,
                                         TNFSeW_ISSDSF> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The fixed-width text the RPS signature signs.
  std::string TextoAssinaturaRps(const TNFSe& ANFSe) const;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // The family's writer writes the "RPS" element the batch carries, kept
  // as it is.
  std::string AjustarTagRps(const std::string& AXml) override { return AXml; }
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response) override;
  void TratarRetornoConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response) override;
  // The notes issued between two dates.
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;

  // Errors of "Erros"/"Erro" (code, description else the element's text,
  // "RPS <n>" of its ChaveRPS as correction) and alerts of
  // "Alertas"/"Alerta".
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

  // The two fields of the signature text that differ in the family: the
  // tax letter and the taker.
  virtual std::string CampoTributacao(const TNFSe& ANFSe) const;
  virtual std::string CampoTomador(const std::string& ADigitos) const;
  // Whether an error without code and description is skipped (its text
  // being its description otherwise).
  virtual bool ErroVazio(const std::string& ACodigo, const std::string& ADescricao,
                         const std::string& ATexto) const;

 private:
  void GerarAssinaturaRps(TNFSe& ANFSe);
  static std::string ObterNumeroNFe(const dfe::TVORuXmlNode* ANota);
  static std::string ObterNumeroRps(const dfe::TVORuXmlNode* ANota);

  // "<ns1:ARaiz ...declarations and schema location...>" + AConteudo + "</ns1:ARaiz>".
  std::string Pedido(const std::string& ARaiz, const std::string& ASchema, const std::string& AConteudo);
  // CodCidade (or ANomeCidade) and CPFCNPJRemetente.
  std::string CidadeERemetente(const std::string& ANomeCidade = "CodCidade");
  // Parses the reply and finds its element (the root when it has the name,
  // else its child); ALer gets it, or nullptr.
  template <class F>
  void LerRetorno(TNFSeWebserviceResponse& Response, const std::string& AElemento, F ALer);
  // The Nota items of the element's list as notes; AAchar finds each one's
  // note of the list.
  template <class F>
  void LerNotas(TNFSeWebserviceResponse& Response, const dfe::TVORuXmlNode* AElemento, const std::string& ALista,
                F AAchar);
};

class TVORuNFSeWebserviceISSCampinas : public TVORuNFSeWebserviceISSDSF {
 public:
  using TVORuNFSeWebserviceISSDSF::TVORuNFSeWebserviceISSDSF;
};

class TVORuNFSeProviderISSCampinas
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderISSDSF, TVORuNFSeWebserviceISSCampinas, TNFSeR_ISSCampinas,
                                         TNFSeW_ISSCampinas> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  // The note's kind of taxation; the taker with its kind of document first.
  std::string CampoTributacao(const TNFSe& ANFSe) const override;
  std::string CampoTomador(const std::string& ADigitos) const override;
  // Code and description alone decide.
  bool ErroVazio(const std::string& ACodigo, const std::string& ADescricao, const std::string& ATexto) const override;
};

// Siat: four operations, each message escaped in "mensagemXml".
class TVORuNFSeWebserviceSiat : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSiat
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderISSDSF, TVORuNFSeWebserviceSiat, TNFSeR_Siat, TNFSeW_Siat> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
};

}  // namespace nfse
