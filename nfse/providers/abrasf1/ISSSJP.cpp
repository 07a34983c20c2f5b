/*
 * Sets up the ISSSJP dialect in its version-3 schemas: each method maps to a "nfse_<operation>V3"
 * SOAP element with the header in "arg0" and the data in "arg1". The batch and the NFS-e consult
 * travel as CDATA and the others escaped. Two consults get an "Id" attribute spliced into their
 * root after the base builds them.
 */
#include "nfse/providers/abrasf1/ISSSJP.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using namespace limpeza;

// The path is appended directly, so it must start with "/", as every caller's does.
std::string NameSpaceISSSJP(const char* caminho) { return std::string(TVORuNFSeProviderISSSJP::kNameSpaceServico) + caminho; }

TServicoNFSe ServicoISSSJP(const TOperacaoABRASF& o) {
  // The batch and the NFS-e consult go as CDATA, the others escaped.
  const bool cdata = o.Metodo == TMetodo::tmRecepcionar || o.Metodo == TMetodo::tmConsultarNFSe;
  const std::string acao = o.Operacao + "V3";
  const std::string elemento = "nfse:nfse_" + acao;
  // The action is the bare operation name plus "V3", with no namespace in front. The answer is
  // read from "return" and then from o.Resposta.
  return {.Acao = acao,
          .Corpo = "<" + elemento + "><arg0>{cabecalho}</arg0><arg1>{dados}</arg1></" + elemento + ">",
          .Embutir = cdata ? TEmbutirMensagem::emCDATA : TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", o.Resposta},
          .Namespaces = {"xmlns:nfse=\"" + std::string(TVORuNFSeProviderISSSJP::kNameSpaceServico) + "\""}};
}

const TDialetoABRASFv1& DialetoISSSJP() {
  // Built once. The header is a fixed version-3 element. The range consult shares the NFS-e
  // consult's namespace, and the cancellation is not in the signed list.
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Schema = std::string(kSchemaNaoOferecido),
                       .PrefixoTS = "tipos",
                       .Schemas = {{TMetodo::tmRecepcionar, "servico_enviar_lote_rps_envio_v03.xsd"},
                                   {TMetodo::tmConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v03.xsd"},
                                   {TMetodo::tmConsultarLote, "servico_consultar_lote_rps_envio_v03.xsd"},
                                   {TMetodo::tmConsultarNFSePorRps, "servico_consultar_nfse_rps_envio_v03.xsd"},
                                   {TMetodo::tmConsultarNFSe, "servico_consultar_nfse_envio_v03.xsd"},
                                   {TMetodo::tmCancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd"}},
                       .Cabecalho = "<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + NameSpaceISSSJP("/cabecalho_v03.xsd") +
                                    "\"><versaoDados>3</versaoDados></ns2:cabecalho>"},
      .Web = {.Servicos = BindingABRASFv1(&ServicoISSSJP),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarPrefixosPadrao}},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe,
                  &TConfigAssinar::ConsultarNFSePorFaixa},
      .Elementos =
          {{.Elemento = &TConfigMsgDados::XmlRps, .xmlns = NameSpaceISSSJP("/tipos_v03.xsd")},
           {.Elemento = &TConfigMsgDados::LoteRps, .xmlns = NameSpaceISSSJP("/servico_enviar_lote_rps_envio_v03.xsd")},
           {.Elemento = &TConfigMsgDados::ConsultarSituacao,
            .xmlns = NameSpaceISSSJP("/servico_consultar_situacao_lote_rps_envio_v03.xsd")},
           {.Elemento = &TConfigMsgDados::ConsultarLote,
            .xmlns = NameSpaceISSSJP("/servico_consultar_lote_rps_envio_v03.xsd")},
           {.Elemento = &TConfigMsgDados::ConsultarNFSeRps,
            .xmlns = NameSpaceISSSJP("/servico_consultar_nfse_rps_envio_v03.xsd")},
           {.Elemento = &TConfigMsgDados::ConsultarNFSe, .xmlns = NameSpaceISSSJP("/servico_consultar_nfse_envio_v03.xsd")},
           {.Elemento = &TConfigMsgDados::ConsultarNFSePorFaixa,
            .xmlns = NameSpaceISSSJP("/servico_consultar_nfse_envio_v03.xsd")},
           {.Elemento = &TConfigMsgDados::CancelarNFSe, .xmlns = NameSpaceISSSJP("/servico_cancelar_nfse_envio_v03.xsd")}},
  };
  return d;
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderISSSJP::Dialeto() const { return DialetoISSSJP(); }

void TVORuNFSeProviderISSSJP::GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response,
                                                           TNFSeParamsResponse& P) {
  // The escaped batch number becomes the Id value. It is stored in P before the base runs and is
  // spliced in afterwards.
  P.IdAttr = " Id=\"" + mensagem::Escapar(Response.NumeroLote) + "\"";
  TVORuNFSeProviderDialetoABRASFv1::GerarMsgDadosConsultaLoteRps(Response, P);
  // The splice index assumes the text begins with "<", then the prefix and the tag name exactly as
  // held in P. For example, with an empty prefix and a 21-character tag name, the attribute goes
  // in at index 22, right after the name.
  Response.ArquivoEnvio.insert(P.Prefixo.size() + P.TagEnvio.size() + 1, P.IdAttr);
}

void TVORuNFSeProviderISSSJP::GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& P) {
  // The Id is util::Digitos of the issuer's CNPJ. It is spliced into the root at the same position
  // as in the batch consult.
  P.IdAttr = " Id=\"" + util::Digitos(Owner().Configuracoes().Geral().Emitente.CNPJ) + "\"";
  TVORuNFSeProviderDialetoABRASFv1::GerarMsgDadosConsultaNFSe(Response, P);
  Response.ArquivoEnvio.insert(P.Prefixo.size() + P.TagEnvio.size() + 1, P.IdAttr);
}

}  // namespace nfse
