#pragma once
// NFSeBrasil: the ABRASF 1 vocabulary of the RPS and the NFS-e, but a
// service of SOAP RPC operations ("tm_lote_rps_service") taking plain
// parameters: the batch as escaped text, or one number (protocol, RPS,
// NFS-e), each followed by three user parameters (municipality code,
// company CNPJ and the access key in lower case as validation hash). Its
// replies carry an envelope of their own ("RespostaLoteRps" with "status",
// "protocolo", "erros", "avisos" and "notas"), whose notes
// TNFSeR_NFSeBrasil reads. No client certificate; a send test; no batch
// situation. Every consult sends the initial NFS-e number, whatever its
// kind (a consult by period sends none).
#include <string>
#include <utility>
#include <vector>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/abrasf1/NFSeBrasilLerXml.h"

namespace nfse {

class TNFSeW_NFSeBrasil : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};

// Closes every request with the user parameters ("{DadosUsuario}").
class TVORuNFSeWebserviceNFSeBrasil : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // "codMunicipio", "cnpjPrestador" and "hashValidador", typed as strings.
  std::string DadosUsuario() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
};

class TVORuNFSeProviderNFSeBrasil
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceNFSeBrasil,
                                         TNFSeR_NFSeBrasil, TNFSeW_NFSeBrasil> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The service's messages: a list of "erros"/"erro" (any list and item
  // names) as error rows and "avisos"/"aviso" as alerts, text only.
  void LerMensagensRetorno(const dfe::TVORuXmlNode* R, TNFSeWebserviceResponse& Response,
                           const std::string& L = "ListaMensagemRetorno",
                           const std::string& M = "MensagemRetorno") override;

 protected:
  // Also the messages' namespace from the municipality table's
  // "XMLNameSpace" of the environment in use.
  void Configuracao() override;
  const TDialetoABRASFv1& Dialeto() const override;
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // The consults and the cancellation send a number alone.
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

 private:
  // A reply without the service's envelope (a plain error text in
  // "return") as an envelope holding that text as its one error.
  static std::string NormatizarRetornoLote(const std::string& ARetorno);
  // The notes of a batch or RPS consult reply ("RespostaLoteRps"/"notas").
  void LerNotasDoLote(TNFSeWebserviceResponse& Response, bool APorRps);

  // The declarations of the messages' namespace: with the prefix "xs", as
  // the default namespace, and of the XML Schema instance namespace when
  // the table's value names it.
  std::string FNameSpaces;
};

}  // namespace nfse
