#include "nfse/providers/abrasf2/Sintese.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The message element each operation's wrapper is named after, and the
// action names that differ from the operation's ("ConsultarNfseFaixa",
// "ConsultarNfseRps").
std::string Mensagem(TMetodo AMetodo) {
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return "EnviarLoteRpsEnvio";
    case TMetodo::tmRecepcionarSincrono: return "EnviarLoteRpsSincronoEnvio";
    case TMetodo::tmGerar: return "GerarNfseEnvio";
    case TMetodo::tmConsultarLote: return "ConsultarLoteRpsEnvio";
    case TMetodo::tmConsultarNFSePorFaixa: return "ConsultarNfseFaixaEnvio";
    case TMetodo::tmConsultarNFSePorRps: return "ConsultarNfseRpsEnvio";
    case TMetodo::tmConsultarNFSeServicoPrestado: return "ConsultarNfseServicoPrestadoEnvio";
    case TMetodo::tmConsultarNFSeServicoTomado: return "ConsultarNfseServicoTomadoEnvio";
    case TMetodo::tmCancelarNFSe: return "CancelarNfseEnvio";
    default: return "SubstituirNfseEnvio";
  }
}

TServicoNFSe OperacaoSintese(const TOperacaoABRASF& o) {
  const std::string acao =
      o.Metodo == TMetodo::tmConsultarNFSePorRps ? std::string("ConsultarNfseRps") : OperacaoFaixa(o);
  TServicoNFSe s = ServicoPadraoABRASFv2(acao, Mensagem(o.Metodo), o.Resposta);
  s.Acao = "{SoapActionDoCliente}" + acao;
  return s;
}

}  // namespace

std::string TVORuNFSeWebserviceSintese204::SoapAction() const {
  std::string acao = FInfo ? FInfo->SoapAction : std::string();
  if (acao.empty() && FInfo) acao = FInfo->NameSpace;
  if (!acao.empty() && acao.back() != '/') acao += '/';
  return acao;
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceSintese204::MarcasDoCliente() const {
  return {{"{SoapActionDoCliente}", SoapAction()}};
}

std::string TVORuNFSeWebserviceSintese204::TratarXmlRetornado(const std::string& aXML) {
  return TVORuNFSeWebserviceSoap11::TratarXmlRetornado(
      limpeza::RemoverDeclaracaoXml(limpeza::RecodificarUtf8ComDeclaracao(aXML)));
}

const TDialetoABRASFv2& TVORuNFSeProviderSintese204::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04", .VersaoAtrib = "2.04", .AtribVerLote = "versao", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoSintese),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe,
                  &TConfigAssinar::CancelarNFSe},
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

}  // namespace nfse
