#include "nfse/providers/abrasf2/ModernizacaoPublica.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"

namespace nfse {

namespace {

// The provider's service namespace (prefix "def").
constexpr const char* kServicoModernizacao = "http://DefaultNamespace";

TServicoNFSe OperacaoModernizacaoPublica(const TOperacaoABRASF& o) { return ServicoNfsecabecmsg(o, kServicoModernizacao); }

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderModernizacaoPublica202::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.Schema = "nfse_v202.xsd",
                       .VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .CabecalhoPadrao = true,
                       .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoModernizacaoPublica),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarQuebrasDeLinha}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
      .CancPreencherMotivo = true,
  };
  return d;
}

void TVORuNFSeProviderModernizacaoPublica202::LerMensagensRetorno(dfe::TVORuXmlNode* ARootNode,
                                                                 TNFSeWebserviceResponse& Response,
                                                                 const std::string& AListTag,
                                                                 const std::string& AMessageTag) {
  using mensagem::Texto;
  if (!ARootNode) return;
  dfe::TVORuXmlNode* lista = mensagem::Filho(ARootNode, AListTag);
  if (!lista) lista = ARootNode;
  for (dfe::TVORuXmlNode* erro : lista->Childrens().FindAllAnyNs("Erro")) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = Texto(erro, "ErroID");
    e.Descricao = Texto(erro, "ErroMensagem");
    e.Correcao = Texto(erro, "ErroSolucao");
  }
  // The service's published schema writes its messages as the ABRASF
  // items ("MensagemRetorno": code, message, correction); those are its
  // errors and alerts as much as the "Erro" elements.
  TVORuNFSeProviderComClasses::LerMensagensRetorno(ARootNode, Response, AListTag, AMessageTag);
}

// A cancelled note keeps the reason its confirmation gives (the service's
// schema requires one in the cancellation request it confirms).
bool TNFSeR_ModernizacaoPublica202::LerXmlNfse(dfe::TVORuXmlNode* ARoot) {
  const bool r = TNFSeR_DialetoABRASFv2::LerXmlNfse(ARoot);
  using mensagem::Filho;
  dfe::TVORuXmlNode* pedido = Filho(Filho(Filho(Filho(ARoot, "NfseCancelamento"), "Confirmacao"), "Pedido"),
                                    "InfPedidoCancelamento");
  if (const std::string motivo = mensagem::Texto(pedido, "MotivoCancelamento"); !motivo.empty())
    NFSe().MotivoCancelamento = motivo;
  return r;
}

}  // namespace nfse
