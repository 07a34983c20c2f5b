#pragma once
// ISSGoiania (layout 2.00): only the issue of one RPS ("GerarNfse") and the
// consult by RPS, each a "ws:" operation holding the escaped message in
// "ws:ArquivoXML", no header, in the provider's message namespace; every
// other operation is refused by the client. The RPS signature goes right
// after the signed declaration; the replies of both operations are read by
// steps of their own; the code "L000" is always an alert. Municipality names
// of addresses come from "CidadesISSGoiania.txt" in the application folder.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceISSGoiania200 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
// Addresses read with the municipality's name (and, when the address has
// none, its state) from "CidadesISSGoiania.txt" in the application folder:
// lines "code;name;UF", the code without its first digit.
class TNFSeR_ISSGoiania200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;

  // The name for an IBGE code and, in AUF, its state; both empty when the
  // file, or a line for the code, is missing.
  static std::string ObterNomeMunicipioArquivo(const std::string& ACodigo, std::string& AUF);

 protected:
  // "Endereco" (never "Logradouro"), the number, complement, district, code,
  // state, country (provider only) and postal code.
  void LerEnderecoPrestador(dfe::TVORuXmlNode* ANode, const std::string& AGrupo) override;
  void LerEnderecoTomador(dfe::TVORuXmlNode* ANode) override;

 private:
  void LerEndereco(dfe::TVORuXmlNode* AGrupo, TEndereco& AEndereco, bool ACodigoPais);
};
class TNFSeW_ISSGoiania200 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderISSGoiania200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceISSGoiania200,
                                         TNFSeR_ISSGoiania200, TNFSeW_ISSGoiania200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The signature moved right after "</InfDeclaracaoPrestacaoServico>",
  // closing "Rps" and the message behind it; then the validation (off).
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // Messages, receipt date and protocol; in the synchronous modes the notes
  // of "ListaNfse", each found by its RPS number.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // The cancellation and the note of the root's "CompNfse".
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
};

}  // namespace nfse
