#pragma once
// The operations of a dialect besides the consult of the harness row, each
// once through the fake service: what the component is asked, the reply the
// service gives, the texts the request holds and the outcome read. Also the
// row's consult against the failures of a service (a SOAP fault, an HTML
// page, an empty reply).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nfse/framework/VORuNFSe.h"
#include "nfse/support/HarnessDialeto.h"

namespace testnfse {

struct TOperacaoDialeto {
  std::string Nome;
  // The SOAP action the request carries (the route of the reply).
  std::string Acao;
  std::function<void(nfse::TVORuNFSe&)> Executar;
  // The content of the reply's SOAP 1.1 body.
  std::string Resposta;
  // Texts the request's body holds, in this order.
  std::vector<std::string> Pedido;
  std::function<void(nfse::TVORuNFSe&)> Conferir;
  // An open schema for the message (below the schema folder, and its
  // target namespace), when the operation has a schema file of its own.
  std::string Schema;
  std::string SchemaNameSpace;
};

// How a dialect carries one operation of the ABRASF 1.00 contract: its SOAP
// action, the reply around the ABRASF answer, the texts of the request and
// the schema file of the message (when it has one of its own).
struct TLigacaoAbrasf1 {
  std::string Acao;
  std::function<std::string(const std::string& resposta)> Envolver;
  std::vector<std::string> Pedido;
  std::string Schema;
  std::string SchemaNameSpace;
};

// The answer between two texts, escaped (the service returns it as the text
// of an element) or as it is.
std::function<std::string(const std::string&)> Entre(const std::string& antes, const std::string& depois,
                                                     bool escapada = true);

// The ABRASF 1.00 operations of the map, each with a fixed request and
// answer: the batch "7" of RPS "1" (receipt with protocol "PROT-77"), its
// situation ("4"), its notes (NFS-e 901), the NFS-e of RPS "1" and the
// cancellation of NFS-e 901.
std::vector<TOperacaoDialeto> OperacoesAbrasf1(const std::map<nfse::TMetodo, TLigacaoAbrasf1>& ligacoes);
// The ABRASF 1.00 answer of one of those operations (without namespace).
std::string RespostaAbrasf1(nfse::TMetodo metodo);

// The ABRASF 2.0x operations of the map, in the same way: the asynchronous,
// synchronous and direct issues of RPS "1" (batch "7"), the batch, RPS,
// range and services-provided consults of NFS-e 901, its cancellation and
// its substitution by NFS-e 902.
std::vector<TOperacaoDialeto> OperacoesAbrasf2(const std::map<nfse::TMetodo, TLigacaoAbrasf1>& ligacoes);
std::string RespostaAbrasf2(nfse::TMetodo metodo);

// The content of an answer's root element (a service that returns the
// answer's children inside its result element).
std::string ConteudoDaRaiz(const std::string& resposta);

// Each operation on a new component of the row (set up by APreparar), with
// one request each (the batch is not consulted after it is sent).
void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoDialeto>& operacoes,
                     const std::function<void(nfse::TVORuNFSe&)>& APreparar = {});

// The row's consult when the service answers with a SOAP fault ("X999" with
// the fault's text), an HTML page or an empty body ("X999"): error rows, no
// notes, nothing raised.
void TestarFalhasDoServico(const TCasoDialeto& c);

// The row's schema file as an open schema that takes every ABRASF request.
void AbrirSchemaDaLinha(const AmbienteDialeto& a);

// A note whose RPS has the number (series "A", type 1), for the issues.
void AdicionarRps(nfse::TVORuNFSe& n, const std::string& numero);

// "Codigo: Descricao" of every row.
std::vector<std::string> LinhasDe(const nfse::TNFSeEventoCollection& erros);

}  // namespace testnfse
