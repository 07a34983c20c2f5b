#pragma once
// AssessorPublico: an own upper-case XML layout ("NFSE" with "IDENTIFICACAO"
// and "NOTAS"/"NOTA") carried in one SOAP operation, "Nfse.Execute", whose
// "Operacao" number names the service (1 batch, 2 cancellation, 3 batch
// consult, 4 consult of a note of a batch), with the web-service user and
// the MD5 digest of the password. The program's consults (by period, of
// services provided or taken) are refused before anything is sent.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/AssessorPublicoLerXml.h"
#include "nfse/providers/proprios/AssessorPublicoGerarXml.h"

namespace nfse {

// The password as the service checks it: its Windows-1252 bytes as typed,
// digested with MD5, in 32 lower-case hexadecimal digits.
std::string HashSenhaAssessorPublico(const std::string& ASenha);

// The client of the web table's operations.
class TVORuNFSeWebserviceAssessorPublico : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderAssessorPublico
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceAssessorPublico, TNFSeR_AssessorPublico,
                                         TNFSeW_AssessorPublico> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // Each RPS reduced to its "NOTA"; the batch names the competence of the
  // first RPS.
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  // A note of a batch: the batch number and the note's number.
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Each AMessageTag child of the node's AListTag child (or of the node)
  // is an error whose description is its "ERRO".
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // The identification every request starts with: the company's registration.
  std::string Identificacao(const std::string& AConteudo) const;
  // The notes of a batch or number consult's reply.
  void LerNotas(TNFSeWebserviceResponse& Response);
};

}  // namespace nfse
