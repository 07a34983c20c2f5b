#include "nfse/providers/abrasf2/ABase.h"

#include "dfe/core/XmlReader.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using mensagem::Filho;
using mensagem::Texto;

// The service namespace of the environment in use is the municipality
// table's "NameSpace": the "nfs" namespace and, with "/<op>", the SOAP
// action. A section without it refuses the request with nothing sent.
constexpr const char* kServicoABase = "{NameSpace}";

// The service's names of the batch consult, the consult by RPS and the
// cancellation ("Consulta…", "Cancela…").
std::string NomeOperacao(const TOperacaoABRASF& o) {
  switch (o.Metodo) {
    case TMetodo::tmConsultarLote: return "ConsultaLoteRps";
    case TMetodo::tmConsultarNFSePorRps: return "ConsultaNfseRps";
    case TMetodo::tmCancelarNFSe: return "CancelaNfse";
    default: return o.Operacao;
  }
}

TServicoNFSe OperacaoABase(const TOperacaoABRASF& o) {
  const std::string op = NomeOperacao(o);
  return {.Acao = std::string(kServicoABase) + "/" + op,
          .Corpo = CorpoCabecalhoDados(op, {.Prefixo = "nfs:",
                                            .Atributos = " xmlns:nfs=\"" + std::string(kServicoABase) + "\"",
                                            .PrefixoFilhos = "nfs:"}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Result", o.Resposta}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderABase201::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.01",
                       .VersaoAtrib = "2.01",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .UseCertificateHTTP = false,
                       .Servicos = ServicosABRASFv2Sem({&S::EnviarLoteSincrono, &S::EnviarUnitario,
                                                        &S::ConsultarFaixaNfse, &S::ConsultarServicoPrestado,
                                                        &S::ConsultarServicoTomado, &S::SubstituirNfse}),
                       .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true}},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoABase,
                                          {TMetodo::tmRecepcionarSincrono, TMetodo::tmGerar,
                                           TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSeServicoPrestado,
                                           TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmSubstituirNFSe}),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
      .ConsultaNFSe = false,
      // The messages' namespace (and the header's) is the municipality
      // table's "XMLNameSpace".
      .XMLNameSpaceDaTabela = true,
  };
  return d;
}

void TVORuNFSeProviderABase201::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    TVORuXmlNode* lista = Filho(raiz, "ListaNfse");
    TVORuXmlNode* comp = Filho(lista ? lista : raiz, "CompNfse");
    if (!comp) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // A cancellation without its confirmation says nothing of the date; the
    // note itself is still read.
    LerCancelamento(comp, Response);
    TVORuXmlNode* nfse = Filho(comp, "Nfse");
    if (!nfse) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    TVORuXmlNode* inf = Filho(nfse, "InfNfse");
    if (!inf) return;
    // A note that is not in the list yet becomes a new one.
    GuardarNotaDaConsultaPorRps(comp, inf, Texto(Filho(inf, "IdentificacaoRps"), "Numero"), Response);
  });
}

}  // namespace nfse
