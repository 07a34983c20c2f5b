/*
 * Defines the Saatri dialect for layouts 2.01 and 2.03 from a single builder that differs only in
 * the version string. Also defines the fixed-Id UsernameToken its client sends. Each operation
 * keeps the standard binding, takes its answer element from RespostaPorFaixa, and has its SOAP
 * action placed under the service namespace followed by /Infse/.
 */
#include "nfse/providers/abrasf2/Saatri.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

TServicoNFSe OperacaoSaatri(const TOperacaoABRASF& o) {
  TServicoNFSe s = ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request", RespostaPorFaixa(o));
  // For example, operation RecepcionarLoteRps gets the action "<service
  // namespace>/Infse/RecepcionarLoteRps".
  s.Acao = std::string(kServicoABRASFv2) + "/Infse/" + o.Operacao;
  return s;
}

TDialetoABRASFv2 DialetoSaatri(const std::string& AVersao) {
  return TDialetoABRASFv2{
      .Configuracao = {.VersaoDados = AVersao, .VersaoAtrib = AVersao, .CabecalhoPadrao = true, .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoSaatri),
              .Limpezas = {&limpeza::DecodificarRetirarQuebras}},
      .RequerLogin = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
}

}  // namespace

TUsernameTokenWSS TVORuNFSeWebserviceSaatri201::TokenWSSecurity() {
  const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
  // The Id is a constant, so every request carries the same one. User and password are read from
  // the issuer configuration on each call.
  return {.Id = "UsernameToken-18", .Usuario = e.WSUser, .Senha = e.WSSenha};
}

const TDialetoABRASFv2& TVORuNFSeProviderSaatri201::Dialeto() const {
  // The dialect is a function-local static, built on the first call and reused after that. The
  // 2.01 and 2.03 providers each keep their own copy.
  static const TDialetoABRASFv2 d = DialetoSaatri("2.01");
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderSaatri203::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoSaatri("2.03");
  return d;
}

}  // namespace nfse
