#pragma once
// The Barueri provider: the municipality's own system, its messages fixed
// XML in the provider's namespace carried as a CDATA string inside a SOAP
// 1.2 body. The program uses its consult of services taken; sending RPS
// files (positional text, Base64), cancelling (the note's RPS again, marked
// cancelled, as a file of its own), the status and the download of a
// delivered file are offered too.
//
// The note of an imported file is the municipality's document, fetched from
// "<address>/nfe/xmlNFe.ashx" when the municipality table gives the address
// of the environment in use ("ProDocumentoNFe" / "HomDocumentoNFe" of the
// municipality's or the provider's section); without it, or when the fetch
// brings no document, the note is read from the return file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/ISSBarueriLerXml.h"
#include "nfse/providers/proprios/ISSBarueriGerarXml.h"

namespace nfse {

// The namespace of the municipality's NF-e service, also the stem of its SOAP actions.
inline constexpr std::string_view kNameSpaceBarueri = "http://www.barueri.sp.gov.br/nfe";

// The client of the web table's operations.
class TVORuNFSeWebserviceISSBarueri : public TVORuNFSeWebserviceSoap12 {
 public:
  using TVORuNFSeWebserviceSoap12::TVORuNFSeWebserviceSoap12;
};

class TVORuNFSeProviderISSBarueri
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceISSBarueri, TNFSeR_ISSBarueri,
                                         TNFSeW_ISSBarueri> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::string AjustarTagRps(const std::string& AXml) override;
  std::string AjustarQuebraDeLinha(const std::string& AXml, const std::string& AQuebraDeLinha) override;

  // Checks ("X111", "X002", "X003"), then the records of every note.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // The file (header, the notes' records, trailer) in NFeLoteEnviarArquivo.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // Checks ("X108", "X109", "X110", "X002", all reported); the note by its
  // RPS number, else its NFS-e number, else the first; its RPS marked
  // cancelled, sent as a file of its own named "Rps-Canc-<key>.txt".
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;

  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) const override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, std::string_view s) const override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const override;
  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, std::string_view s) const override;

  // The list element (AListTag) among the node's children: one error row
  // unless its "Codigo" is "OK200".
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // Parses the reply into ADoc and reads its message list; the root.
  dfe::TVORuXmlNode* LerRaiz(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response);
  // A message of the file operations: the company's registration and
  // document, then AConteudo, in the element AElemento.
  std::string MensagemArquivo(const std::string& AElemento, const std::string& AConteudo) const;
  // The error rows of the return file's lines that carry error codes.
  static void LerErrosDoArquivo(const std::vector<std::string>& ALinhas, TNFSeWebserviceResponse& Response);

  // The file's identification by its first note: the delivery's own
  // identification, else the RPS number; the current time
  // ("yyyymmddzzz") when that note is cancelled.
  static std::string IdentificacaoArquivo(const TNFSe& APrimeira);
  // The whole file: header, the records given, trailer with the line count
  // and the totals of the notes.
  std::string ArquivoRps(const std::string& ARegistros, const std::string& AIdentificacao,
                         const std::vector<const TNFSe*>& ANotas);
  // NFeLoteEnviarArquivo with the file's name and bytes.
  std::string MensagemEnvioArquivo(const std::string& ANome, const std::string& AArquivo) const;
  // The note's records, written again and saved.
  std::string RegistrosDaNota(TNotaFiscal& ANota);
  // The reply of a delivered file: messages and "ProtocoloRemessa".
  void LerProtocoloRemessa(TNFSeWebserviceResponse& Response);
  // The address of the municipality's note documents in the environment in
  // use (no "/" at the end); empty when the table has none.
  std::string EnderecoDocumentos();
  // The note document at that link; empty when it cannot be had.
  std::string BaixarDocumento(const std::string& ALink);
};

// The header (type 1: registration, "PMB002", identification) and the
// trailer (type 9: line count, service total, withheld total) of an RPS
// file, each ending in CR LF.
std::string RegistroCabecalhoBarueri(const std::string& AInscMun, const std::string& AIdentificacao);
std::string RegistroRodapeBarueri(int ALinhas, double AServicos, double ARetencoes);

}  // namespace nfse
