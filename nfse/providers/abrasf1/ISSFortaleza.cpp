/*
 * Adapts the Ginfes version-3 dialect for Fortaleza and takes over the cancellation's request and
 * reply. The dialect is built once from DialetoGinfesV03, and its binding, reply cleanups, signed
 * messages, line-break mark and the cancellation's signed element are then replaced.
 * PrepararCancelaNFSe writes Response.ArquivoEnvio by hand, using the prefixes and namespace of
 * the dialect's cancellation parameters. TratarRetornoCancelaNFSe reads the messages, then the
 * root's "Sucesso" and "DataHora" from the reply.
 */
#include "nfse/providers/abrasf1/ISSFortaleza.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/abrasf1/Ginfes.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;
using dfe::TVORuXmlNode;

const TDialetoABRASFv1& DialetoISSFortaleza() {
  static const TDialetoABRASFv1 d = [] {
    TDialetoABRASFv1 r = DialetoGinfesV03("/servico_cancelar_nfse_envio", "servico_cancelar_nfse_envio_v02.xsd");
    r.Web.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
      const bool cancelamento = o.Metodo == TMetodo::tmCancelarNFSe;
      // Only the cancellation keeps the bare operation name and goes without the "Cabecalho"
      // header. For an operation "Op" the element is "ns1:OpV3", while the cancellation's is
      // "ns1:" followed by its own name.
      const std::string elemento = "ns1:" + o.Operacao + (cancelamento ? "" : "V3");
      const std::string mensagem = MensagemEnvio(o);
      // "ns1" is the service namespace of the environment in use, the
      // municipality table's "NameSpace": without it nothing is sent.
      return TServicoNFSe{.Acao = "",
                          .Corpo = "<" + elemento + " xmlns:ns1=\"{NameSpace}\">" +
                                   (cancelamento ? "" : "<Cabecalho>{cabecalho}</Cabecalho>") + "<" + mensagem +
                                   ">{dados}</" + mensagem + "></" + elemento + ">",
                          .Embutir = TEmbutirMensagem::emTexto,
                          .CaminhoResposta = {o.Resposta, o.Resposta}};
    });
    // Replaces Ginfes 3's reply cleanups. Besides decoding entities, the reply is recoded to
    // UTF-8, its declaration is dropped, and spaces between tags, line breaks and standard
    // prefixes are removed.
    r.Web.Limpezas = {&RecodificarUtf8ComDeclaracao, &RemoverDeclaracaoXml,  &DecodificarEntidadesXml,
                      &RetirarEspacosEntreTags,      &RetirarQuebrasDeLinha, &RetirarPrefixosPadrao};
    // The consult of the notes issued in a period goes signed, as the
    // consult by number: it is signed under the range consult's flag.
    r.Assinar = {&TConfigAssinar::LoteRps,       &TConfigAssinar::ConsultarSituacao,
                 &TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSeRps,
                 &TConfigAssinar::ConsultarNFSe, &TConfigAssinar::ConsultarNFSePorFaixa,
                 &TConfigAssinar::CancelarNFSe};
    r.QuebradeLinha = ";";
    // The cancellation is signed at its "Prestador".
    r.Elementos.push_back(
        {.Elemento = &TConfigMsgDados::CancelarNFSe, .DocElemento = "CancelarNfseEnvio", .InfElemento = "Prestador"});
    return r;
  }();
  return d;
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderISSFortaleza::Dialeto() const { return DialetoISSFortaleza(); }

void TVORuNFSeProviderISSFortaleza::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Without a number no request is built and ArquivoEnvio is left untouched; the error "X108" is
  // the only result.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  // The prefixes, root tag and namespace all come from ParamsDaMensagem over the dialect's
  // cancellation settings.
  const TNFSeParamsResponse p = ParamsDaMensagem(ConfigMsgDados().CancelarNFSe, "CancelarNfseEnvio");
  const std::string raiz = p.Prefixo + p.TagEnvio;
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // The namespace text loses "_v03.xsd", so a declaration ending in "x_v03.xsd" is written ending
  // in "x". The CNPJ keeps its digits only, so one written with dots, slash and dash goes out as
  // 14 digits. The municipal registration and the number are escaped.
  Response.ArquivoEnvio =
      "<" + raiz + platform::ReplaceAll(p.NameSpace, "_v03.xsd", "") + ">" +
      mensagem::Elemento(p.Prefixo + "Prestador",
                         mensagem::Elemento(p.Prefixo2 + "Cnpj", util::Digitos(emitente.CNPJ)) +
                             GerarTagInscMunicipal(mensagem::Escapar(emitente.InscMun), p.Prefixo2)) +
      mensagem::Elemento(p.Prefixo + "NumeroNfse", mensagem::Escapar(c.NumeroNFSe)) + "</" + raiz + ">";
}

void TVORuNFSeProviderISSFortaleza::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    // Success means no error was found among the returned messages, whatever "Sucesso" says.
    Response.Sucesso = Response.Erros.Count() == 0;
    TRetCancelamento& ret = Response.RetCancelamento;
    // "true" in any letter case becomes "True"; any other text becomes "False".
    ret.Sucesso = platform::LowerCase(mensagem::Texto(&raiz, "Sucesso")) == "true" ? "True" : "False";
    ret.DataHora = DataFilho(&raiz, "DataHora", FpFormatoDataHora);
  });
}

}  // namespace nfse
