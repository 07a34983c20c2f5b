#include "nfse/providers/abrasf1/Pronim.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

using namespace limpeza;

// The batch reception, issue, cancellation and substitution belong to the
// contract "INFSEGeracao", the consults to "INFSEConsultas"; every SOAP
// action is the service namespace, the contract and the operation. The
// answer is under "<operation>Result", save two result names of the
// service's own.
TServicoNFSe OperacaoPronim(const TOperacaoABRASF& o, TEmbutirMensagem embutir) {
  const bool geracao = o.Metodo == TMetodo::tmRecepcionar || o.Metodo == TMetodo::tmRecepcionarSincrono ||
                       o.Metodo == TMetodo::tmGerar || o.Metodo == TMetodo::tmCancelarNFSe ||
                       o.Metodo == TMetodo::tmSubstituirNFSe;
  const std::string op = o.Metodo == TMetodo::tmRecepcionarSincrono ? "EnviarLoteRpsSincrono" : o.Operacao;
  std::string resultado = op + "Result";
  if (o.Metodo == TMetodo::tmGerar) resultado = "GerarNfseResponseResult";
  if (o.Metodo == TMetodo::tmConsultarNFSePorFaixa) resultado = "ConsultarNfseResult";
  return {.Acao = std::string(kNameSpaceServicoPadrao) + (geracao ? "INFSEGeracao/" : "INFSEConsultas/") + op,
          .Corpo = "<tem:" + op + "><tem:xmlEnvio>{dados}</tem:xmlEnvio></tem:" + op + ">",
          .Embutir = embutir,
          .CaminhoResposta = {resultado, o.Resposta},
          .Namespaces = {"xmlns:tem=\"" + std::string(kNameSpaceServicoPadrao) + "\""},
          .CabecalhoSoap = "{cabecalho}"};
}

// Line breaks go with the blanks after the decoding: removed before it, they
// would take the "<" and ">" of a note's text.
const std::vector<TLimpezaRetorno> kLimpezasPronim{&DecodificarEntidadesXml, &RemoverDeclaracaoXml,
                                                   &RetirarEspacosEntreTags};

// The header of the service: "tem:cabecalho" with the version attribute and
// the data version.
std::string CabecalhoPronim(const std::string& atributo, const std::string& versao) {
  return "<tem:cabecalho versao=\"" + atributo + "\"><tem:versaoDados>" + versao + "</tem:versaoDados></tem:cabecalho>";
}

TDialetoABRASFv2 DialetoPronim(const char* versao, const char* atributo) {
  return TDialetoABRASFv2{
      .Configuracao = {.VersaoDados = versao, .VersaoAtrib = atributo, .Cabecalho = CabecalhoPronim(atributo, versao)},
      .Web = {.Servicos = BindingABRASFv2(
                  [](const TOperacaoABRASF& o) { return OperacaoPronim(o, TEmbutirMensagem::emCDATA); }),
              .Limpezas = kLimpezasPronim},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::CancelarNFSe},
      // Every default ABRASF 2 namespace declaration leaves the request,
      // also from a signed message.
      .RetirarNameSpace = {.NameSpace = kNameSpaceABRASFv2, .Todas = true},
  };
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderPronim::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "id", .UseCertificateHTTP = false, .Cabecalho = CabecalhoPronim("1.00", "1.00")},
      .Web = {.Servicos = BindingABRASFv1(
                  [](const TOperacaoABRASF& o) { return OperacaoPronim(o, TEmbutirMensagem::emTexto); }),
              .Limpezas = kLimpezasPronim},
      .Assinar = {&TConfigAssinar::LoteRps},
      .RetirarNameSpace = {.NameSpace = TVORuNFSeProviderABRASFv1::kNameSpaceABRASFv1, .Todas = true},
  };
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderPronim202::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoPronim("2.02", "202");
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderPronim203::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoPronim("2.03", "203");
  return d;
}

}  // namespace nfse
