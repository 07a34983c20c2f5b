/*
 * Sudoeste 2.02 provider. A static dialect table binds every ABRASF 2 operation through
 * ServicoNfsecabecmsg, using the municipality table's namespace, and cleans replies in a fixed
 * order. LerMensagensRetorno turns the service's message items into errors, accepting either of
 * two tag names for each field.
 */
#include "nfse/providers/abrasf2/Sudoeste.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The service namespace is the municipality table's.
TServicoNFSe OperacaoSudoeste(const TOperacaoABRASF& o) { return ServicoNfsecabecmsg(o, "{NameSpace}"); }

// The service's "@@RETORNO" marks removed and the text trimmed.
std::string SemMarcasDeRetorno(std::string_view texto) {
  // Every "@@RETORNO" is removed before trimming, so blanks around a removed mark are trimmed too:
  // "@@RETORNO <a/> " gives "<a/>".
  return platform::Trim(platform::ReplaceAll(std::string(texto), "@@RETORNO", ""));
}

// The first child's text of the two names, the second when the first is
// missing or empty.
std::string TextoOu(const dfe::TVORuXmlNode* ANo, std::string_view ANome, std::string_view AAlternativo) {
  std::string t = mensagem::Texto(ANo, ANome);
  // An empty first child counts as missing, so "Codigo" present but blank falls back to "ErroID".
  return t.empty() ? mensagem::Texto(ANo, AAlternativo) : t;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderSudoeste202::Dialeto() const {
  using namespace limpeza;
  // Built once on the first call. The return marks are stripped first, before entities are decoded
  // and the declaration removed.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .AtribVerLote = "versao", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoSudoeste),
              .Limpezas = {&SemMarcasDeRetorno, &DecodificarEntidadesXml, &RemoverDeclaracaoXml,
                           &RetirarEspacosEntreTags, &RetirarPrefixosPadrao}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .CancPreencherMotivo = true,
  };
  return d;
}

void TVORuNFSeProviderSudoeste202::LerMensagensRetorno(dfe::TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                                                       const std::string& AListTag, const std::string&) {
  if (!ARootNode) return;
  dfe::TVORuXmlNode* lista = mensagem::Filho(ARootNode, AListTag);
  if (!lista) lista = ARootNode;
  // Each "Erro" child, in any namespace, is one message. With none, the list node itself is read
  // as one message.
  dfe::TVORuXmlNodeArray itens = lista->Childrens().FindAllAnyNs("Erro");
  if (itens.empty()) itens.push_back(lista);
  for (const dfe::TVORuXmlNode* item : itens) {
    const std::string codigo = TextoOu(item, "Codigo", "ErroID");
    const std::string texto = TextoOu(item, "Mensagem", "ErroMensagem");
    const std::string correcao = TextoOu(item, "Correcao", "ErroSolucao");
    // An item with no code, text or correction adds nothing. AMessageTag is not used, and every
    // entry goes to Erros.
    if (codigo.empty() && texto.empty() && correcao.empty()) continue;
    // For example "<Erro><ErroID>E1</ErroID><ErroMensagem>x</ErroMensagem></Erro>" gives code
    // "E1", text "x" and an empty correction.
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = codigo;
    e.Descricao = texto;
    e.Correcao = correcao;
  }
}

}  // namespace nfse
