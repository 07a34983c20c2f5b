#pragma once
// The shared test harness of the NFS-e dialects. A dialect's tests are a
// fixture folder plus one table row (TCasoDialeto) and one line:
//
//   NFSE_TESTES_DIALETO(Fiorilli, (testnfse::TCasoDialeto{.Pasta = "fiorilli", ...}))
//
// The row names the consult it runs (Consulta): the services taken (the
// ABRASF 2 layouts) or the notes issued in a period (the ABRASF 1 layouts,
// which have no consult of services). The folder tests/fixtures/nfse/<Pasta>/
// holds, with <consulta> "servico-tomado" or "periodo":
//   envio-<consulta>.xml        the exact HTTP body the consult sends for the
//                               fixed input below (another file of the folder
//                               when the row names one in Envio)
//   resposta-<consulta>.xml     the service's reply with notes
//   campos.tsv                  "note<TAB>field<TAB>value" lines: what the reply
//                               reads into the notes (fields: see Campo)
//   resposta-erro.xml           a reply with the service's messages
//   erros.tsv                   "list<TAB>code<TAB>text" lines (list: Erros or
//                               Alertas), all the rows that reply gives, in
//                               order (errors first)
//   resposta-vazia.xml          a reply with an empty list
//
// The fixed input: the test municipality 9999101 (the row's provider and
// version, all addresses on the fake service's "/ws"), company CNPJ
// 11222333000181 and registration 12345, the period 2024-03-01 to
// 2024-03-31 (of issue), page 1. The harness also checks the SOAP action, a
// namespace declaration of the envelope, the client certificate, and the
// refusals: a consult by key (and, on the rows that ask by period, the
// consult of services taken) ends in "X001" without a request, and an
// operation the dialect does not offer (Recusada) raises "Serviço não
// implementado para este provedor.".
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/framework/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace testnfse {

// The consult a row runs.
enum class TConsultaDialeto {
  ServicoTomado,  // ConsultarNFSeServicoTomadoPorPeriodo
  Periodo,        // ConsultarNFSePorPeriodo (the notes the company issued)
};

struct TCasoDialeto {
  std::string Pasta;           // below tests/fixtures/nfse/
  std::string Provedor;        // the table's provider value ("Fiorilli")
  std::string Versao;          // "2.00"
  std::string Classe;          // the class the factory must build
  std::string Acao;            // SOAP action of the services-taken consult
  std::string NameSpace;       // a declaration the envelope carries
  std::vector<std::string> Namespaces;  // root elements of the open test schema
  // A class registered for this test only (a dialect of the tests).
  nfse::TCriadorProvedorNFSe Criador = nullptr;
  // More lines of the test municipality's section ("ProXMLNameSpace=...\n").
  std::string SecaoExtra;
  // Where the open test schema goes below the schema folder (default
  // "<Provedor>/<Versao>/nfse.xsd") and its target namespace.
  std::string Schema;
  std::string SchemaNameSpace = "http://www.abrasf.org.br/nfse.xsd";
  // The consult is signed: the request must hold one XML signature, which
  // is compared as "<Signature/>" (its values change with the certificate).
  bool Assinado = false;
  TConsultaDialeto Consulta = TConsultaDialeto::ServicoTomado;
  // The file of the expected request, when not "envio-<consulta>.xml" (a
  // version that shares the folder's replies).
  std::string Envio;
  // An operation the dialect does not offer (default: the batch situation).
  std::function<void(nfse::TVORuNFSe&)> Recusada;
  // The dialect presents the company's certificate to the service; when not,
  // the fake service takes connections without one and the request must
  // come without it.
  bool CertificadoCliente = true;

  std::string NomeConsulta() const {
    return Consulta == TConsultaDialeto::Periodo ? "periodo" : "servico-tomado";
  }
  std::string ArquivoEnvio() const { return Envio.empty() ? "envio-" + NomeConsulta() + ".xml" : Envio; }
};

// The refusal checked on the ABRASF 1 layouts, which offer the batch
// situation: the access token.
void RecusarToken(nfse::TVORuNFSe& n);

// The first "<Signature ...>...</Signature>" of a text as "<Signature/>"
// (of a message carried escaped, the same escaped); empty when there is none.
std::string SemValoresDaAssinatura(const std::string& texto);

std::string Dinheiro(double v);

// A field of a note as text, by the name used in campos.tsv.
std::string Campo(const nfse::TNFSe& n, const std::string& nome);

// The lines of a tab-separated fixture file, split at the tabs.
std::vector<std::vector<std::string>> LinhasTsv(const std::string& relativo);

// A component on the row's provider and version, on the fake service.
struct AmbienteDialeto : AmbienteNFSe {
  explicit AmbienteDialeto(const TCasoDialeto& c);

  // The reply of the row's consult.
  void Responder(const std::string& arquivo);
  // The row's consult for the fixed input.
  void Consultar();
  const nfse::TNFSeConsultaNFSeResponse& Resposta() { return nfse.WebService().ConsultaNFSe; }

  TCasoDialeto caso;
  std::unique_ptr<RegistroTemporario> registro;
  nfse::TVORuNFSe nfse;
};

// The harness's four tests of a row (the macro below names them). They are
// compiled once, here, not in every dialect's test file.
void TestarPedidoEResposta(const TCasoDialeto& c);
void TestarMensagens(const TCasoDialeto& c);
void TestarListaVazia(const TCasoDialeto& c);
void TestarRecusas(const TCasoDialeto& c);

// ---- Every operation of a dialect's binding, once through the fake service ----

// The operations of the ABRASF 2 bindings, each run for a fixed input
// (ExecutarOperacao) and answered with a standard answer (RespostaPadrao).
enum class TOperacaoDialeto {
  LoteAssincrono,   // RPS "1"/"A" in an asynchronous batch "1"
  LoteSincrono,     // the same batch, synchronous
  Unitario,         // the same RPS alone (GerarNfse)
  ConsultaLote,     // protocol "PROT-77"
  ConsultaRps,      // RPS "1", series "A", type "1"
  Faixa,            // notes 1001 to 1001
  ServicoPrestado,  // services provided, March 2024
  ServicoTomado,    // services taken, March 2024
  Cancelamento,     // note 1001, code "1", series "A", a reason
  Substituicao,     // note 1001 by RPS "2"/"A"
};

// One operation of a dialect's binding as it must go and come back.
struct TLinhaOperacao {
  TOperacaoDialeto Operacao;
  std::string Acao;    // the SOAP action sent (the fake's route)
  std::string Trecho;  // a piece the request body holds
  // The reply's SOAP body: "{resposta}" stands for the standard answer as
  // XML, "{escapada}" for it escaped, "{conteudo}" for its children.
  std::string Resposta;
  // The answer's element, when not the ABRASF one of the operation.
  std::string ElementoResposta;
  // Texts replaced in the standard answer (its dates in another layout).
  std::vector<std::pair<std::string, std::string>> Trocas;
  // What the reply must give; without it, the standard result (see
  // RespostaPadrao).
  std::function<void(nfse::TVORuNFSe&)> Verificar;
};

// The standard answer of an operation in the ABRASF message namespace (the
// ABRASF answer element, or AElemento): the batch "PROT-77"; a synchronous
// batch, an issue, the consults of notes and of a batch (situation "4") the
// note 1001 of RPS "1"/"A"; the cancellation of note 1001; the
// substitution of 1001 by 1002.
std::string RespostaPadrao(TOperacaoDialeto AOperacao, const std::string& AElemento = {});
void ExecutarOperacao(nfse::TVORuNFSe& n, TOperacaoDialeto AOperacao);
const nfse::TNFSeWebserviceResponse& RespostaDaOperacao(nfse::TVORuNFSe& n, TOperacaoDialeto AOperacao);

// The rows of the standard ABRASF 2 binding ("nfse:<op>Request", the answer
// escaped in "outputXML"), all but the services taken; a dialect changes
// what its binding changes (Linha).
std::vector<TLinhaOperacao> LinhasPadraoABRASFv2();
TLinhaOperacao& Linha(std::vector<TLinhaOperacao>& ALinhas, TOperacaoDialeto AOperacao);

// Each row in a fresh environment of the row's dialect (schemas not
// validated): one request with the action and the piece, the reply read
// without error rows.
void TestarOperacoes(const TCasoDialeto& c, const std::vector<TLinhaOperacao>& linhas, bool ASoap12 = false);
// The operation of the row answered by a SOAP fault (HTTP 500), an HTML
// error page (HTTP 503) and a text that is not XML (HTTP 200): each ends in
// error rows, with no note and no exception; the fault in "X999" with its
// text.
void TestarFalhas(const TCasoDialeto& c, const TLinhaOperacao& linha, bool ASoap12 = false);

}  // namespace testnfse

// The harness's tests of one dialect.
#define NFSE_TESTES_DIALETO(Nome, Caso)                                            \
  TEST(Dialeto##Nome, PedidoEResposta) { testnfse::TestarPedidoEResposta(Caso); } \
  TEST(Dialeto##Nome, MensagensDoServico) { testnfse::TestarMensagens(Caso); }    \
  TEST(Dialeto##Nome, ListaVazia) { testnfse::TestarListaVazia(Caso); }           \
  TEST(Dialeto##Nome, OperacoesNaoOferecidas) { testnfse::TestarRecusas(Caso); }
