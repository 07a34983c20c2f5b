#include "nfse/providers/DialetoABRASFv1.h"

namespace nfse {

void TVORuNFSeProviderDialetoABRASFv1::Configuracao() {
  TVORuNFSeProviderABRASFv1::Configuracao();
  const TDialetoABRASFv1& d = Dialeto();
  if (d.NameSpaceDaTabela) {
    SetXmlNameSpace(InfoAmbiente().NameSpace);
    if (d.Configuracao.CabecalhoPadrao) ConfigMsgDados().DadosCabecalho = GerarCabecalho("");
  }
  for (bool TConfigAssinar::*flag : d.Assinar) ConfigAssinar().*flag = true;
  if (d.SemNameSpace) SetXmlNameSpace("");
}

void TVORuNFSeProviderDialetoABRASFv1::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderABRASFv1::ValidarSchema(Response, AMetodo);
  RetirarNameSpace(Response.ArquivoEnvio, Dialeto().RetirarNameSpace);
}

}  // namespace nfse
