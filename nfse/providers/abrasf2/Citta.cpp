/*
 * Builds the Citta provider's transport and its renaming of outgoing messages. Each ABRASF
 * operation becomes a SOAP call whose action is the ABRASF service namespace plus the operation
 * name, and whose body is the message alone. After the base schema validation, ValidarSchema looks
 * the method up in a static replacement table. It then rewrites the outgoing text so the root, and
 * in batches each RPS, carries the service's names with the "nfse" prefix that OperacaoCitta
 * declares. Tax situation codes are mapped through two tables paired by position.
 */
#include "nfse/providers/abrasf2/Citta.h"

#include <map>
#include <utility>
#include <vector>

#include "dfe/core/XmlTipos.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The action is the service namespace, a slash and o.Operacao; "{dados}" stands for the whole
// message as the body.
TServicoNFSe OperacaoCitta(const TOperacaoABRASF& o) {
  return {.Acao = std::string(kServicoABRASFv2) + "/" + o.Operacao,
          .Corpo = "{dados}",
          .Embutir = TEmbutirMensagem::emXml,
          .Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""}};
}

using TTrocas = std::vector<std::pair<std::string, std::string>>;

// Every occurrence of each text (start and end tags alike) replaced, per
// operation. An RPS of a batch becomes "rps" only where its start tag is
// followed directly by the declaration and its end tag follows "Servico>".
const std::map<TMetodo, TTrocas>& Trocas() {
  // Built once. lote appends these two pairs after a batch root's own pair, so the root is
  // replaced first and the RPS tags after it.
  static const TTrocas rps{{"<Rps><InfDecla", "<rps><InfDecla"}, {"Servico></Rps>", "Servico></rps>"}};
  auto lote = [&](const std::string& de, const std::string& para) {
    TTrocas t{{de, para}};
    t.insert(t.end(), rps.begin(), rps.end());
    return t;
  };
  static const std::map<TMetodo, TTrocas> trocas{
      {TMetodo::tmRecepcionar, lote("EnviarLoteRpsEnvio", "nfse:RecepcionarLoteRpsEnvio")},
      {TMetodo::tmRecepcionarSincrono, lote("EnviarLoteRpsSincronoEnvio", "nfse:RecepcionarLoteRpsSincronoEnvio")},
      {TMetodo::tmConsultarLote, {{"ConsultarLoteRpsEnvio", "nfse:ConsultarLoteRpsEnvio"}}},
      {TMetodo::tmConsultarNFSePorRps, {{"ConsultarNfseRpsEnvio", "nfse:ConsultarNfseRpsEnvio"}}},
      {TMetodo::tmConsultarNFSePorFaixa, {{"ConsultarNfseFaixaEnvio", "nfse:ConsultarNfsePorFaixaEnvio"}}},
      {TMetodo::tmConsultarNFSeServicoPrestado,
       {{"ConsultarNfseServicoPrestadoEnvio", "nfse:ConsultarNfseServicoPrestadoEnvio"}}},
      {TMetodo::tmConsultarNFSeServicoTomado,
       {{"ConsultarNfseServicoTomadoEnvio", "nfse:ConsultarNfseServicoTomadoEnvio"}}},
      {TMetodo::tmCancelarNFSe, {{"CancelarNfseEnvio", "nfse:CancelarNfseEnvio"}}},
      {TMetodo::tmGerar, {{"GerarNfseEnvio", "nfse:GerarNfseEnvio"}}},
      {TMetodo::tmSubstituirNFSe, {{"SubstituirNfseEnvio", "nfse:SubstituirNfseEnvio"}}},
  };
  return trocas;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderCitta203::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .AtribVerLote = "versao"},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoCitta)},
      .RetirarNameSpace = {.NameSpace = kNameSpaceABRASFv2, .Todas = true},
  };
  return d;
}

void TVORuNFSeProviderCitta203::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(Response, AMetodo);
  // A method without an entry keeps the message exactly as the base validation left it.
  const auto trocas = Trocas().find(AMetodo);
  if (trocas == Trocas().end()) return;
  // Plain text replacement in table order. The text "ConsultarLoteRpsEnvio" occurs in both
  // "<ConsultarLoteRpsEnvio" and "</ConsultarLoteRpsEnvio>", so one pair renames the start and end
  // tags alike.
  for (const auto& [de, para] : trocas->second) Response.ArquivoEnvio = platform::ReplaceAll(Response.ArquivoEnvio, de, para);
}

TnfseSituacaoTributaria TVORuNFSeProviderCitta203::StrToSituacaoTributaria(bool& ok, std::string_view s) const {
  using enum TnfseSituacaoTributaria;
  // kTextos and kValores are paired by index, so an entry added to one must go into the other at
  // the same place.
  static constexpr std::string_view kTextos[] = {"1", "0", "2", ""};
  static constexpr TnfseSituacaoTributaria kValores[] = {stRetencao, stNormal, stSubstituicao, stNenhum};
  return dfe::TextoToEnumerado(ok, s, kTextos, kValores);
}

}  // namespace nfse
