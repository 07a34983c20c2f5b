#pragma once
// SiapNet (layout 2.00): the standard ABRASF 2 binding (the asynchronous
// batch answering in "RecepcionarLoteRpsResposta"); its notes carry
// municipality codes without their check digit, read by its own reader.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The municipality codes of the addresses and the service completed with
// their check digit; the addresses without the "Logradouro" fall-back; the
// retained tax kept in ValorIss as well.
class TNFSeR_SiapNet200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;

 protected:
  void LerEnderecoPrestador(dfe::TVORuXmlNode* ANode, const std::string& AGrupo) override;
  void LerServico(dfe::TVORuXmlNode* ANode) override;
  void LerEnderecoTomador(dfe::TVORuXmlNode* ANode) override;

 private:
  // Endereco, Numero, Complemento, Bairro, the completed code, Uf and Cep
  // of the element; the name (and, when missing, the state) of the code.
  void LerEnderecoSemDigito(dfe::TVORuXmlNode* E, TEndereco& AEndereco);
  // "name/state" of a completed code (both empty when unknown).
  std::string NomeUF(const std::string& ACodigo);
};
class TNFSeW_SiapNet200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSiapNet200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSiapNet200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSiapNet200, TNFSeR_SiapNet200, TNFSeW_SiapNet200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
