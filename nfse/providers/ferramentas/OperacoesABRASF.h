#pragma once
// The operations of the ABRASF web-service contracts in one table, for both
// layouts: each with its method, its operation name and the element of its
// answer. A dialect builds its binding from it (BindingABRASFv1,
// BindingABRASFv2) with a function that makes the service of one operation,
// renaming only what its service renames.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nfse/framework/WebserviceNFSe.h"

namespace nfse {

// The namespace that services published without one of their own declare
// (prefix "tem"); SOAP actions follow it with an interface or the operation.
inline constexpr const char* kNameSpaceServicoPadrao = "http://tempuri.org/";

// One operation: the method, the operation's name ("ConsultarNfseServicoTomado")
// and the element of its answer ("ConsultarNfseServicoTomadoResposta").
struct TOperacaoABRASF {
  TMetodo Metodo;
  std::string Operacao;
  std::string Resposta;
};

using TServicoDaOperacao = std::function<TServicoNFSe(const TOperacaoABRASF&)>;

// The six operations of the ABRASF 1.00 contract (batch, batch situation,
// batch consult, consult by RPS, NFS-e consult, cancellation), changed by
// what a service binds besides them or leaves out.
struct TOperacoesBindingABRASFv1 {
  // Operations of the ABRASF 2 contract the service also offers (the direct issue).
  std::vector<TMetodo> Mais;
  // Operations of the contract the service does not bind (the client refuses them).
  std::vector<TMetodo> Fora;
};
std::map<TMetodo, TServicoNFSe> BindingABRASFv1(const TServicoDaOperacao& AServico,
                                                const TOperacoesBindingABRASFv1& AOperacoes = {});
// The ten operations the ABRASF 2 base sends; the methods of AFora are left
// out (the client refuses them).
std::map<TMetodo, TServicoNFSe> BindingABRASFv2(const TServicoDaOperacao& AServico,
                                                const std::vector<TMetodo>& AFora = {});

// The operation's name, the range consult as "ConsultarNfseFaixa" (the name
// several services give it in place of "ConsultarNfsePorFaixa").
std::string OperacaoFaixa(const TOperacaoABRASF& AOperacao);
// The operation's name in lower camel case ("consultarNfseServicoTomado").
std::string OperacaoMinuscula(const TOperacaoABRASF& AOperacao);
// The root element of the operation's request message, named as its answer
// with "Envio" for "Resposta" ("ConsultarNfseRpsEnvio").
std::string MensagemEnvio(const TOperacaoABRASF& AOperacao);
// The same of the ABRASF 1.00 operation of a method; empty for a method the
// 1.00 contract does not have.
std::string MensagemEnvio(TMetodo AMetodo);
// The answer element, the range consult's as "ConsultarNfsePorFaixaResposta"
// (the name several services give it in place of "ConsultarNfseFaixaResposta").
std::string RespostaPorFaixa(const TOperacaoABRASF& AOperacao);

// A default namespace declaration (" xmlns=\"<NameSpace>\"") that a service
// wants taken off its messages after they are validated (and signed): the
// first one, or every one with Todas. Nothing when NameSpace is empty.
struct TRetiradaNameSpace {
  std::string NameSpace;
  bool Todas = false;
};
void RetirarNameSpace(std::string& AEnvio, const TRetiradaNameSpace& ARetirada);

}  // namespace nfse
