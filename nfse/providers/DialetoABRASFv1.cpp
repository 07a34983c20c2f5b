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
  if (d.QuebradeLinha) ConfigGeral().QuebradeLinha = *d.QuebradeLinha;
  for (const auto& [elemento, ns] : d.NameSpacesMensagens) (ConfigMsgDados().*elemento).xmlns = ns;
  if (!d.NameSpaceServicoProducao.empty()) ConfigWebServices().Producao.NameSpace = d.NameSpaceServicoProducao;
  if (!d.NameSpaceServicoHomologacao.empty())
    ConfigWebServices().Homologacao.NameSpace = d.NameSpaceServicoHomologacao;
  if (!d.ValidarSchemas) ConfigSchemas().Validar = false;
  if (d.SemNameSpace) SetXmlNameSpace("");
}

TServicoNFSe ServicoInputXml(const std::string& AServico, const TOperacaoABRASF& AOperacao) {
  const std::string elemento = AOperacao.Operacao + "Request";
  return TServicoNFSe{.Acao = AServico + AOperacao.Operacao,
                      .Corpo = "<" + elemento + " xmlns=\"" + AServico + "\"><inputXML>{dados}</inputXML></" +
                               elemento + ">",
                      .Embutir = TEmbutirMensagem::emTexto,
                      .CaminhoResposta = {"outputXML", AOperacao.Resposta}};
}

void TVORuNFSeProviderDialetoABRASFv1::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderABRASFv1::ValidarSchema(Response, AMetodo);
  RetirarNameSpace(Response.ArquivoEnvio, Dialeto().RetirarNameSpace);
}

}  // namespace nfse
