/*
 * Builds the Centi 2.02 dialect on the REST/JSON transport. It has services for three methods
 * only: issue, consult by RPS and cancellation. Each service body is the bare "{dados}" message,
 * and the webservice class fills the "{Operacao}" mark according to the environment. The provider
 * maps Centi's yes/no and tax-situation codes through parallel text and value tables. It reads
 * replies through LerRetorno callbacks over the compositions that CompsDaLista returns, and writes
 * its own cancellation message.
 */
#include "nfse/providers/abrasf2/Centi.h"

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using mensagem::Elemento;
using mensagem::Escapar;
using mensagem::Filho;
using mensagem::Texto;

// This namespace is fixed in the dialect rather than taken from the municipality table.
constexpr const char* kNameSpaceCenti = "http://www.centi.com.br/files/nfse.xsd";

// The message itself, which the transport puts into the JSON object. The
// action, which the JSON transport never puts on the wire, is the municipality
// table's "SoapAction" (the base the actions share) followed by the operation.
TServicoNFSe ServicoCenti(const std::string& AOperacao, const std::string& AResposta) {
  // Example: "GerarNfse" in homologation becomes "{SoapAction}GerarNfseHomologacao" once
  // "{Operacao}" is replaced. In production the ending is empty. The answer path has a single
  // element, the answer name.
  return {.Acao = "{SoapAction}" + AOperacao + "{Operacao}",
          .Corpo = "{dados}",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {AResposta}};
}

// The text and value arrays are parallel, so index i of one matches index i of the other, and both
// must keep the same length. An empty text maps to snNao.
constexpr std::string_view kTextosSimNaoCenti[] = {"S", "N", ""};
constexpr TnfseSimNao kValoresSimNaoCenti[] = {TnfseSimNao::snSim, TnfseSimNao::snNao, TnfseSimNao::snNao};
// An empty situation text maps to stNenhum. Reading uses "0" for normal, which the writer below
// does not produce.
constexpr std::string_view kTextosSituacaoCenti[] = {"0", "1", "2", ""};
constexpr TnfseSituacaoTributaria kValoresSituacaoCenti[] = {
    TnfseSituacaoTributaria::stNormal, TnfseSituacaoTributaria::stRetencao, TnfseSituacaoTributaria::stSubstituicao,
    TnfseSituacaoTributaria::stNenhum};

}  // namespace

std::string TVORuNFSeWebserviceCenti202::Operacao() const {
  // Only environment code 2 yields "Homologacao"; every other code yields an empty string.
  return FPConfiguracoes->WebServices().AmbienteCodigo() == 2 ? "Homologacao" : "";
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceCenti202::MarcasDoCliente() const {
  // This is the only mark the client adds, and it fills the ending of the action built by
  // ServicoCenti.
  return {{"{Operacao}", Operacao()}};
}

const TDialetoABRASFv2& TVORuNFSeProviderCenti202::Dialeto() const {
  // Only the three methods listed have a service entry. ModoEnvio meUnitario sends one RPS per
  // request.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = kNameSpaceCenti,
                       .VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .ModoEnvio = TmodoEnvio::meUnitario},
      .Web = {.Transporte = TTransporteNFSe::Rest2,
              .MimeType = "application/json",
              .MetodoHttp = "POST",
              .Servicos = {{TMetodo::tmGerar, ServicoCenti("GerarNfse", "GerarNfseResposta")},
                           {TMetodo::tmConsultarNFSePorRps, ServicoCenti("ConsultarNfseRps", "ConsultarNfseRpsResposta")},
                           {TMetodo::tmCancelarNFSe, ServicoCenti("CancelarNfse", "CancelarNfseResposta")}}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe,
                  &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
      .ConsultaNFSe = false,
      .CancPreencherCodVerificacao = true,
  };
  return d;
}

TnfseSimNao TVORuNFSeProviderCenti202::StrToSimNao(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSimNaoCenti, kValoresSimNaoCenti);
}

std::string TVORuNFSeProviderCenti202::SituacaoTributariaToStr(TnfseSituacaoTributaria t) const {
  // stSubstituicao and every other value write an empty string.
  switch (t) {
    case TnfseSituacaoTributaria::stRetencao: return "1";
    case TnfseSituacaoTributaria::stNormal: return "2";
    default: return {};
  }
}

TnfseSituacaoTributaria TVORuNFSeProviderCenti202::StrToSituacaoTributaria(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSituacaoCenti, kValoresSituacaoCenti);
}

// The descriptions carry the reply codes: "1" for retention, "0" for normal, "2" for substitution.
std::string TVORuNFSeProviderCenti202::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) const {
  switch (t) {
    case TnfseSituacaoTributaria::stRetencao: return "1 - Sim";
    case TnfseSituacaoTributaria::stNormal: return "0 - Não";
    case TnfseSituacaoTributaria::stSubstituicao: return "2 - Substituição";
    default: return {};
  }
}

void TVORuNFSeProviderCenti202::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    // The receipt date is parsed with FpFormatoDataRecebimento, and the protocol is read in every
    // mode. Notes are read only in synchronous batch or unit mode.
    Response.Data = dfe::ObterConteudoDoNo(Filho(raiz, "DataRecebimento"), FpFormatoDataRecebimento).AsDateTime();
    Response.Protocolo = Texto(raiz, "Protocolo");
    if (Response.ModoEnvio != TmodoEnvio::meLoteSincrono && Response.ModoEnvio != TmodoEnvio::meUnitario) return;
    // posicao numbers the compositions from 1. The number given to LerNotaDoRetorno is read
    // leniently with Filho, while the callback itself insists on Nfse and InfNfse through
    // FilhoObrigatorio.
    int posicao = 0;
    for (TVORuXmlNode* comp : CompsDaLista(raiz, Response, false)) {
      TVORuXmlNode* nfse = Filho(comp, "Nfse");
      LerNotaDoRetorno(Response, {Texto(Filho(nfse, "InfNfse"), "Numero"), {}, ++posicao}, [&] {
        TVORuXmlNode* inf = FilhoObrigatorio(FilhoObrigatorio(comp, "Nfse"), "InfNfse");
        Response.NumeroNota = Texto(inf, "Numero");
        Response.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
        // The RPS is found from the plain text of IdentificacaoRps. Centi sends that as a value,
        // not as a group with number, series and type.
        GuardarCompNfse(comp, NotaDoRps(Texto(inf, "IdentificacaoRps")));
      });
    }
  });
}

void TVORuNFSeProviderCenti202::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    const auto comps = CompsDaLista(raiz, Response, false);
    // An empty list leaves the response as it is, with no error added here. Only the first
    // composition is ever used.
    if (comps.empty()) return;
    TVORuXmlNode* comp = comps.front();
    // A cancellation without its confirmation says nothing of the date; the
    // note itself is still read.
    LerCancelamento(comp, Response);
    TVORuXmlNode* nfse = Filho(comp, "Nfse");
    // X203 is raised after the cancellation has been read, so a composition with a cancellation
    // but no note still records it.
    if (!nfse) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    TVORuXmlNode* inf = FilhoObrigatorio(nfse, "InfNfse");
    GuardarNotaDaConsultaPorRps(comp, inf, Texto(inf, "IdentificacaoRps"), Response);
  });
}

void TVORuNFSeProviderCenti202::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& P) {
  const TInfCancelamento& c = Response.InfCancelamento;
  const auto& geral = Owner().Configuracoes().Geral();
  // Example: "  erro  " becomes "<DescricaoCancelamento>erro</DescricaoCancelamento>", and an
  // all-blank reason leaves P.Motivo empty. P.Motivo is overwritten here, which replaces whatever
  // the caller had put in it.
  const std::string motivo = platform::Trim(c.MotCancelamento);
  P.Motivo = motivo.empty() ? std::string() : Elemento("DescricaoCancelamento", Escapar(motivo));
  // P.CodigoVerificacao is a ready-made fragment. The note key goes in as an "Id" element, not as
  // an attribute.
  const std::string identificacao =
      Elemento("Numero", Escapar(c.NumeroNFSe)) + Elemento("CpfCnpj", GerarTagCpfCnpj(geral.Emitente.CNPJ, "")) +
      GerarTagInscMunicipal(Escapar(geral.Emitente.InscMun), "") +
      Elemento("CodigoMunicipio", std::to_string(geral.CodigoMunicipio())) + P.CodigoVerificacao + P.Motivo +
      Elemento("Id", Escapar(c.ChaveNFSe));
  // Unlike the Asten message, InfPedidoCancelamento gets no P.IdAttr.
  Response.ArquivoEnvio = "<CancelarNfseEnvio" + P.NameSpace + "><Pedido><InfPedidoCancelamento>" +
                          Elemento("IdentificacaoNfse", identificacao) +
                          Elemento("CodigoCancelamento", Escapar(c.CodCancelamento)) +
                          "</InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
}

void TVORuNFSeProviderCenti202::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    const auto comps = CompsDaLista(raiz, Response, false);
    if (comps.empty()) return;
    // If the first composition has no Nfse or InfNfse, no X204 is raised. Example: a Status of "2"
    // adds X204, and "3" adds nothing.
    TVORuXmlNode* inf = Filho(Filho(comps.front(), "Nfse"), "InfNfse");
    if (inf && Texto(inf, "Status") != "3") Response.Erros.NovoCodigo("X204");
  });
}

}  // namespace nfse
