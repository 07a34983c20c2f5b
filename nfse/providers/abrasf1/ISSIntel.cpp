/*
 * Builds ISSIntel's dialect once and reads the messages of its replies in two passes. The binding
 * wraps each message as XML in "urn:<operation>", whose namespace and action prefix are the marks
 * "{NameSpace}" and "{SoapAction}". The reply cleanups end with PaginaComoMensagem, which turns an
 * HTML error page into a message list. LerMensagensRetorno runs the base reading first, then adds
 * the errors written with lower-case child names.
 */
#include "nfse/providers/abrasf1/ISSIntel.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/ProvedorABRASFv2.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/Conversao.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;
using dfe::TVORuXmlNode;

// An HTML error page (a reply holding "center" that is a page: it has an
// "html" or "h1" element) becomes a message list with the text of its "h1"
// heading; no heading, an empty message. A note whose text says "center"
// ("Shopping Center") keeps its reply.
std::string PaginaComoMensagem(std::string_view texto) {
  // A cheap case-sensitive search comes first; only replies holding "center" are lower-cased and
  // searched again.
  if (texto.find("center") == std::string_view::npos) return std::string(texto);
  const std::string minusculo = platform::LowerCase(texto);
  // The search runs on lower-cased text, so "<HTML" and "<H1" count too, while an XML reply that
  // merely mentions "center" passes unchanged.
  if (minusculo.find("<html") == std::string::npos && minusculo.find("<h1") == std::string::npos)
    return std::string(texto);
  // The list sits under a root "a". For example, a page whose h1 reads "Erro 500" becomes one
  // MensagemRetorno with that text and an empty code and correction.
  return "<a><ListaMensagemRetorno><MensagemRetorno><Codigo></Codigo><Mensagem>" +
         ExtrairTagXml(texto, "h1", false, true) +
         "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno></a>";
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderISSIntel::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpaceABRASFv2, .AtribVerLote = "versao"},
      .Web = {.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                const std::string elemento = "urn:" + o.Operacao;
                return TServicoNFSe{.Acao = "{SoapAction}" + o.Operacao,
                                    .Corpo = "<" + elemento + ">{dados}</" + elemento + ">",
                                    .Embutir = TEmbutirMensagem::emXml,
                                    .CaminhoResposta = {o.Resposta},
                                    .Namespaces = {"xmlns:urn=\"{NameSpace}\""}};
              }),
              .Limpezas = {&DecodificarEntidadesXml, &RetirarEspacosEntreTags, &RetirarPrefixosPadrao,
                           &RetirarQuebrasDeLinha, &EscaparEComercialSolto, &PaginaComoMensagem}},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

void TVORuNFSeProviderISSIntel::LerMensagensRetorno(const TVORuXmlNode* R, TNFSeWebserviceResponse& Response,
                                                    const std::string& L, const std::string& M) {
  TVORuNFSeProviderComClasses::LerMensagensRetorno(R, Response, L, M);
  // The list is looked up again by the name L; if it is absent, the base reading alone stands.
  const TVORuXmlNode* lista = mensagem::Filho(R, L);
  if (!lista) return;
  // An item with no lower-case "mensagem" text adds nothing. An item with it becomes a new error
  // carrying its "codigo" and "correcao".
  for (const TVORuXmlNode* m : lista->Childrens().FindAllAnyNs(M)) {
    const std::string texto = mensagem::Texto(m, "mensagem");
    if (texto.empty()) continue;
    TNFSeEventoCollectionItem& item = Response.Erros.New();
    item.Codigo = mensagem::Texto(m, "codigo");
    item.Descricao = texto;
    item.Correcao = mensagem::Texto(m, "correcao");
  }
}

}  // namespace nfse
