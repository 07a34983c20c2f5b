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
#include "nfse/support/RespostaEmCDATA.h"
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
  // For a provider that answers none of the program's consults
  // (TestarConsultasRecusadas): the code its consult of notes issued by
  // period ends in without a request; empty: that consult is refused too.
  std::string CodigoPeriodo;

  std::string NomeConsulta() const {
    return Consulta == TConsultaDialeto::Periodo ? "periodo" : "servico-tomado";
  }
  std::string ArquivoEnvio() const { return Envio.empty() ? "envio-" + NomeConsulta() + ".xml" : Envio; }
};

// The refusal checked on the ABRASF 1 layouts, which offer the batch
// situation: the access token.
void RecusarToken(nfse::TVORuNFSe& n);

// The first "<Signature ...>...</Signature>" of a text as "<Signature/>";
// empty when there is none.
std::string SemValoresDaAssinatura(const std::string& texto);

std::string Dinheiro(double v);

// A field of a note as text, by the name used in campos.tsv.
std::string Campo(const nfse::TNFSe& n, const std::string& nome);

// The lines of a tab-separated fixture file, split at the tabs.
std::vector<std::vector<std::string>> LinhasTsv(const std::string& relativo);

// What a consult left, as lines: every field of every note (all the names
// Campo knows), then the rows of Erros and of Alertas.
std::vector<std::string> Resultado(nfse::TVORuNFSe& n, const nfse::TNFSeWebserviceResponse& r);

// A component on the row's provider and version, on the fake service.
struct AmbienteDialeto : AmbienteNFSe {
  explicit AmbienteDialeto(const TCasoDialeto& c);

  // The reply of the row's consult: a fixture file of the row's folder, or
  // (ResponderTexto) the bytes given.
  void Responder(const std::string& arquivo);
  void ResponderTexto(const std::string& resposta);
  // The row's consult for the fixed input.
  void Consultar();
  const nfse::TNFSeConsultaNFSeResponse& Resposta() { return nfse.WebService().ConsultaNFSe; }
  // The consult's result against the folder's campos.tsv (the reply with
  // notes) or erros.tsv (the reply with messages, which leaves no note).
  void ConferirCampos();
  void ConferirMensagens();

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
// The row's reply with notes and its reply with messages, each sent as the
// fixture has it (the answer escaped) and with the answer in CDATA, give the
// same notes and messages, and those of campos.tsv and erros.tsv.
void TestarRespostaEmCDATA(const TCasoDialeto& c);
// The program's four consults (notes issued by period and by number, notes
// taken by period and by taker) on a provider that answers none of them:
// the factory builds the row's class, and each consult raises "Serviço não
// implementado para este provedor." with the status back to idle and
// nothing sent (the consult by period, on a row with CodigoPeriodo, ends in
// that code instead, nothing sent); the consult by verification code ends
// in "X001".
void TestarConsultasRecusadas(const TCasoDialeto& c);

}  // namespace testnfse

// The harness's tests of one dialect.
// The program's consults on a provider that answers none of them.
#define NFSE_CONSULTAS_RECUSADAS(Nome, Caso) \
  TEST(Dialeto##Nome, ConsultasDoPrograma) { testnfse::TestarConsultasRecusadas(Caso); }

#define NFSE_TESTES_DIALETO(Nome, Caso)                                            \
  TEST(Dialeto##Nome, PedidoEResposta) { testnfse::TestarPedidoEResposta(Caso); } \
  TEST(Dialeto##Nome, MensagensDoServico) { testnfse::TestarMensagens(Caso); }    \
  TEST(Dialeto##Nome, ListaVazia) { testnfse::TestarListaVazia(Caso); }           \
  TEST(Dialeto##Nome, OperacoesNaoOferecidas) { testnfse::TestarRecusas(Caso); }
