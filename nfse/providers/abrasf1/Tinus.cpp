/*
 * Configures the Tinus dialects. The 1.00 provider uses its production namespace, and the 1.02
 * provider uses the ABRASF v2 namespace. Both use a binding whose envelope declares "tin" and
 * whose actions repeat the operation name. Outside production, the 1.00 provider swaps in a
 * binding with the homologation namespace and rewrites the host labels in the validated message.
 * At version 1.00 it also renames the message root to "Arg". The NFS-e consult clears the
 * component's notes and reads the returned list even when errors came, provided the list is
 * present.
 */
#include "nfse/providers/abrasf1/Tinus.h"

#include "nfse/bases/ProvedorABRASFv2.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/OperacoesABRASF.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The binding whose envelope declares ANameSpace as "tin" and whose SOAP
// actions begin with APrefixoAcao.
TDialetoWebNFSe WebTinus(const std::string& ANameSpace, const std::string& APrefixoAcao) {
  // For the operation "ConsultarNfse", the action becomes APrefixoAcao +
  // "ConsultarNfse.ConsultarNfse", and the answer is read under "ConsultarNfseResult".
  return {.Servicos = BindingABRASFv1([&](const TOperacaoABRASF& o) {
            return TServicoNFSe{.Acao = APrefixoAcao + o.Operacao + "." + o.Operacao,
                                .Corpo = "<tin:" + o.Operacao + ">{dados}</tin:" + o.Operacao + ">",
                                .CaminhoResposta = {o.Operacao + "Result"},
                                .Namespaces = {"xmlns:tin=\"" + ANameSpace + "\""}};
          })};
}

// The homologation binding also uses this prefix, so only its envelope namespace changes.
const std::string kAcaoTinus = std::string(TVORuNFSeProviderTinus::kNameSpaceProducao) + "/WSNFSE.";

// The first two labels of the hosts ("www.tinus"), which the messages of
// the homologation environment rewrite.
std::string DoisRotulos(std::string_view uri) {
  const std::string host(uri.substr(uri.find("//") + 2));
  return host.substr(0, host.find('.', host.find('.') + 1));
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderTinus::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpaceProducao, .Schema = "nfsetinus.xsd", .Identificador = "id"},
      .Web = WebTinus(kNameSpaceProducao, kAcaoTinus),
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

const TDialetoABRASFv1& TVORuNFSeProviderTinus102::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpaceABRASFv2, .Schema = "nfse.xsd", .Identificador = "Id"},
      .Web = WebTinus(kNameSpaceABRASFv2, std::string(kNameSpaceABRASFv2) + "/WSNFSE."),
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

// Any environment code other than 1 counts as homologation.
bool TVORuNFSeProviderTinus::NaHomologacao() const {
  return Owner().Configuracoes().WebServices().AmbienteCodigo() != 1;
}

const TDialetoWebNFSe* TVORuNFSeProviderTinus::DialetoWeb() const {
  // Built once, on the first call, and shared by every instance.
  static const TDialetoWebNFSe homologacao = WebTinus(kNameSpaceHomologacao, kAcaoTinus);
  return NaHomologacao() ? &homologacao : &Dialeto().Web;
}

// The 1.02 layout has no homologation binding of its own.
const TDialetoWebNFSe* TVORuNFSeProviderTinus102::DialetoWeb() const { return &Dialeto().Web; }

// Validation runs first, on the production names. Only afterwards are the host labels swapped, and
// every occurrence of the root name is replaced, so the opening and closing tags both become
// "Arg".
void TVORuNFSeProviderTinus::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderDialetoABRASFv1::ValidarSchema(Response, AMetodo);
  std::string& envio = Response.ArquivoEnvio;
  if (NaHomologacao())
    envio = platform::ReplaceAll(envio, DoisRotulos(kNameSpaceProducao), DoisRotulos(kNameSpaceHomologacao));
  if (ConfigGeral().Versao == TVersaoNFSe::ve100)
    if (const std::string raiz = MensagemEnvio(AMetodo); !raiz.empty())
      envio = platform::ReplaceAll(envio, raiz, "Arg");
}

// The notes are cleared first so that notes from an earlier call do not mix with this reply.
void TVORuNFSeProviderTinus::TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](const dfe::TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    if (Response.Erros.Count() == 0 || mensagem::Filho(&raiz, "ListaNfse")) LerListaNfse(&raiz, Response);
  });
}

}  // namespace nfse
