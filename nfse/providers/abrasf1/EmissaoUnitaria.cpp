#include "nfse/providers/abrasf1/EmissaoUnitaria.h"

#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

using dfe::TVORuXmlNode;
using mensagem::Filho;

void TVORuNFSeProviderEmissaoUnitariaABRASFv1::PrepararEmitir(TNFSeEmiteResponse& Response) {
  if (Response.ModoEnvio != TmodoEnvio::meUnitario) {
    TVORuNFSeProviderDialetoABRASFv1::PrepararEmitir(Response);
    return;
  }
  const int quantidade = Owner().NotasFiscais().Count();
  if (quantidade == 0) Response.Erros.NovoCodigo("X002");
  if (quantidade > Response.MaxRps)
    Response.Erros.NovoCodigo("X003", TextoRpsAcimaDoMaximo(Response.MaxRps, quantidade));
  if (Response.Erros.Count() > 0) return;
  const TConfigMsgDados& m = ConfigMsgDados();
  std::string lista;
  if (!GerarListaRps(Response, ConfigAssinar().RpsGerarNFSe, ComDoisPontos(m.PrefixoTS), lista)) return;
  lista = platform::ReplaceAll(platform::ReplaceAll(lista, "\r", ""), "\n", "");
  const std::string ns =
      m.GerarNFSe.xmlns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(m.GerarNFSe.xmlns) + "\"";
  Response.ArquivoEnvio = "<GerarNfseEnvio" + ns + ">" + lista + "</GerarNfseEnvio>";
}

void TVORuNFSeProviderEmissaoUnitariaABRASFv1::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  if (Response.ModoEnvio != TmodoEnvio::meUnitario) {
    TVORuNFSeProviderDialetoABRASFv1::TratarRetornoEmitir(Response);
    return;
  }
  if (Response.ArquivoRetorno.empty()) {
    Response.Erros.NovoCodigo("X999", "WebService retornou um XML vazio.");
    return;
  }
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response, "ListaMensagemRetorno");
    LerMensagensRetorno(&raiz, Response, "ListaMensagemRetornoLote");
    Response.Data = DataFilho(&raiz, "DataRecebimento", dfe::TVORuTipoCampo::tcDatHor);
    Response.Protocolo = mensagem::Texto(&raiz, "Protocolo");
    LerNotasEmitidas(raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
  });
}

bool TVORuNFSeProviderEmissaoUnitariaABRASFv1::GuardarPorRps(const TVORuXmlNode* AComp) {
  const TVORuXmlNode* numero = Filho(Filho(Filho(Filho(AComp, "Nfse"), "InfNfse"), "IdentificacaoRps"), "Numero");
  if (!numero) return false;
  TNotaFiscal* nota =
      CarregarXmlNfse(Owner().NotasFiscais().FindByRps(platform::Trim(numero->Content())), XmlCompleto(AComp));
  if (nota) SalvarXmlNfse(*nota);
  return true;
}

}  // namespace nfse
