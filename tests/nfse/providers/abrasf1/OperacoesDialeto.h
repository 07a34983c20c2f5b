#pragma once
// The other operations of an ABRASF dialect with answers made here: each
// operation a fixed request and the ABRASF answer of its layout, which the
// dialect's service wraps as it does (TLigacaoOperacao: its SOAP action,
// the reply around the answer, the texts its request holds), for the
// harness's TestarOperacoes. The operations whose request and reply are
// files of the row's folder are the harness's OperacoesABRASFv1.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nfse/framework/VORuNFSe.h"
#include "nfse/support/HarnessDialeto.h"

namespace testnfse {

// How a dialect carries one operation: its SOAP action, the reply around
// the ABRASF answer and the texts of the request.
struct TLigacaoOperacao {
  std::string Acao;
  std::function<std::string(const std::string& resposta)> Envolver;
  std::vector<std::string> Trechos;
};

// The answer between two texts, escaped (the service returns it as the text
// of an element) or as it is.
std::function<std::string(const std::string&)> Entre(const std::string& antes, const std::string& depois,
                                                     bool escapada = true);

// The ABRASF 1.00 operations of the map, each with a fixed request and
// answer: the batch "7" of RPS "1" (receipt with protocol "PROT-77"), its
// situation ("4"), its notes (NFS-e 901), the NFS-e of RPS "1" and the
// cancellation of NFS-e 901.
std::vector<TOperacaoDialeto> OperacoesLigadasABRASFv1(const std::map<nfse::TMetodo, TLigacaoOperacao>& ligacoes);
// The ABRASF 1.00 answer of one of those operations (without namespace).
std::string RespostaABRASFv1(nfse::TMetodo metodo);

// The ABRASF 2.0x operations of the map, in the same way: the asynchronous,
// synchronous and direct issues of RPS "1" (batch "7"), the batch, RPS,
// range and services-provided consults of NFS-e 901, its cancellation and
// its substitution by NFS-e 902.
std::vector<TOperacaoDialeto> OperacoesLigadasABRASFv2(const std::map<nfse::TMetodo, TLigacaoOperacao>& ligacoes);
std::string RespostaABRASFv2(nfse::TMetodo metodo);

// The content of an answer's root element (a service that returns the
// answer's children inside its result element).
std::string ConteudoDaRaiz(const std::string& resposta);

// A note whose RPS has the number (series "A", type 1), for the issues.
void AdicionarRps(nfse::TVORuNFSe& n, const std::string& numero);

}  // namespace testnfse
