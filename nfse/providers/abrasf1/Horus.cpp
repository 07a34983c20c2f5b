#include "nfse/providers/abrasf1/Horus.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/ProvedorABRASFv2.h"

namespace nfse {

std::string TVORuNFSeProviderHorus::ServicoDoAlias(const std::string& AAlias) {
  return "https://" + AAlias + ".horusnfse.com.br/service?wsdl";
}

void TVORuNFSeProviderHorus::Configuracao() {
  TVORuNFSeProviderComClasses::Configuracao();
  auto definir = [](TWebserviceInfo& info, const std::string& alias) {
    info.NameSpace = ServicoDoAlias(alias);
    info.SoapAction = info.NameSpace + "#";
  };
  definir(ConfigWebServices().Producao, ConfigGeral().Params.ValorParametro("AliasCidade"));
  definir(ConfigWebServices().Homologacao, "teste");
}

const TDialetoABRASFv1& TVORuNFSeProviderHorus::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpaceABRASFv2,
                       .VersaoDados = "1.00",
                       .VersaoAtrib = "1.00",
                       .AtribVerLote = "versao"},
      .Web = {.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                const std::string elemento = "ser:" + MensagemEnvio(o);
                return TServicoNFSe{.Acao = "{SoapAction}" + MensagemEnvio(o),
                                    .Corpo = "<" + elemento + "><xml>{dados}</xml></" + elemento + ">",
                                    .Embutir = TEmbutirMensagem::emTexto,
                                    .CaminhoResposta = {"return", o.Resposta},
                                    .Namespaces = {"xmlns:ser=\"{NameSpace}\""}};
              }),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RetirarEspacosEntreTags,
                           &limpeza::RemoverDeclaracaoXml}},
  };
  return d;
}

}  // namespace nfse
