/*
 * Builds Sintese's 2.04 dialect: each operation takes the standard ABRASF 2 wrapper with an action
 * marker that MarcasDoCliente fills from SoapAction, and every raw reply is re-encoded before the
 * base class reads it.
 */
#include "nfse/providers/abrasf2/Sintese.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The wrapper is named after the message element; the action after the
// operation, "ConsultarNfseFaixa" and "ConsultarNfseRps" for those two.
TServicoNFSe OperacaoSintese(const TOperacaoABRASF& o) {
  // The consult by RPS uses "ConsultarNfseRps"; other names come from OperacaoFaixa.
  const std::string acao =
      o.Metodo == TMetodo::tmConsultarNFSePorRps ? std::string("ConsultarNfseRps") : OperacaoFaixa(o);
  TServicoNFSe s = ServicoPadraoABRASFv2(acao, MensagemEnvio(o), o.Resposta);
  s.Acao = "{SoapActionDoCliente}" + acao;
  return s;
}

}  // namespace

std::string TVORuNFSeWebserviceSintese204::SoapAction() const {
  std::string acao = FInfo ? FInfo->SoapAction : std::string();
  if (acao.empty() && FInfo) acao = FInfo->NameSpace;
  // Example: a SoapAction "abc" with no trailing slash becomes "abc/"; when both sources are
  // empty, the result stays empty.
  if (!acao.empty() && acao.back() != '/') acao += '/';
  return acao;
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceSintese204::MarcasDoCliente() const {
  return {{"{SoapActionDoCliente}", SoapAction()}};
}

std::string TVORuNFSeWebserviceSintese204::TratarXmlRetornado(const std::string& aXML) {
  // The declaration is removed after re-encoding, before the base class takes the body.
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
