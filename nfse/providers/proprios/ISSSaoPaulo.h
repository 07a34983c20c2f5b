#pragma once
// The São Paulo provider: the municipality's own XML layout, each request
// signed as a whole and sent as escaped text inside a SOAP 1.1 body; replies
// carry the municipal document as escaped text in "RetornoXML".
//
// The consults of notes by period (services taken, and the notes the company
// issued) read every page the service has: after a page that brought notes
// not seen before, the next page is asked, until a page brings none.
//
// Issuing sends a batch, a test batch or a single RPS; each RPS carries the
// signature of its fixed-width text (CalcularAssinaturaRps) and the request
// is signed whole.
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/ISSSaoPauloLerXml.h"
#include "nfse/providers/proprios/ISSSaoPauloGerarXml.h"

namespace nfse {

// The namespace of the municipality's schemas, also the stem of its SOAP actions.
inline constexpr std::string_view kNameSpaceSaoPaulo = "http://www.prefeitura.sp.gov.br/nfe";

// The client of the web table's operations.
class TVORuNFSeWebserviceISSSaoPaulo : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSSaoPaulo
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceISSSaoPaulo, TNFSeR_ISSSaoPaulo,
                                         TNFSeW_ISSSaoPaulo> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The consult of notes; a consult by period goes on over the next pages.
  void ConsultaNFSe() override;

  // The text the RPS signature is made of: fixed-width fields of the note.
  std::string TextoAssinaturaRps(const TNFSe& ANFSe) const;
  // The cancellation's text: municipal registration (8) and NFS-e number (12).
  static std::string TextoAssinaturaCancelamento(const std::string& AInscMun, const std::string& ANumeroNFSe);
  // Signs the RPS text (SHA-1 with the company's key, Base64) into Assinatura.
  void CalcularAssinaturaRps(TNotaFiscal& ANota);

  // The RPS and NFS-e numbers of a note element (ChaveRPS / ChaveNFe); empty
  // when the group or the number is missing.
  static std::string ObterNumeroNFSe(const dfe::TVORuXmlNode* ANo);
  static std::string ObterNumeroRps(const dfe::TVORuXmlNode* ANo);

  // Most pages one consult reads (a guard against a service that keeps
  // answering).
  static constexpr int kMaxPaginas = 500;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // The batch, test batch or single RPS: every RPS signed (its signature
  // text) and written, the header with the sender, the period and totals.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;

  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) const override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, std::string_view s) const override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const override;

  // Each "Erro" child of the root becomes an error row, each "Alerta" with a
  // description an alert row.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // The header of every request: the sender's document and what follows.
  std::string Cabecalho(const std::string& AConteudo) const;
  std::string Remetente() const;
  // The period request (both kinds) with the document consulted.
  void PrepararPeriodo(TNFSeConsultaNFSeResponse& Response, const std::string& ADocumento);
  // Reads a reply that lists notes, each into its note of the list (by RPS
  // number, else by NFS-e number) or as a new note.
  void LerListaNotas(TNFSeWebserviceResponse& Response);
  // The messages and the situation of a reply (the whole reply of a
  // cancellation); the parsed document stays with the caller.
  dfe::TVORuXmlNode* LerCabecalhoRetorno(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response);

  // Paging state of one consult: the NFS-e numbers already read, the new
  // ones of the last page, and whether the page read is a further page.
  std::set<std::string> FNumerosLidos;
  int FNovasNaPagina = 0;
  bool FPaginaSeguinte = false;
};

}  // namespace nfse
