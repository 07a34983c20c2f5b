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
// (or "faixa", the consult by range of the notes 101 to 102, or "rps", the
// consult by RPS 7/A/1, for the layouts that have neither).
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
  Faixa,          // ConsultarNFSePorFaixa("101", "102"): a layout without the consult of services taken
  PorRps,         // ConsultarNFSePorRps("7", "A", "1"): a layout without any consult of notes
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
  // Set-up of the component after the harness's (credentials, environment),
  // before the municipality selects the provider.
  std::function<void(nfse::TVORuNFSe&)> Preparar;
  // The layout's client binds no consult of services taken: that consult
  // ends in "X999" with the client's refusal, nothing sent (the rows of the
  // consults Faixa and PorRps check it).
  bool ServicoTomadoRecusado = false;
  // The dialect follows no response path, or speaks no SOAP, so a SOAP
  // fault's body is read as its answer (no fault check): that reply ends in
  // an error row of the reading, without notes, instead of "X999".
  bool FalhaSoapComoResposta = false;

  std::string NomeConsulta() const {
    switch (Consulta) {
      case TConsultaDialeto::Periodo: return "periodo";
      case TConsultaDialeto::Faixa: return "faixa";
      case TConsultaDialeto::PorRps: return "rps";
      case TConsultaDialeto::ServicoTomado: break;
    }
    return "servico-tomado";
  }
  std::string ArquivoEnvio() const { return Envio.empty() ? "envio-" + NomeConsulta() + ".xml" : Envio; }
};

// The refusal checked on the ABRASF 1 layouts, which offer the batch
// situation: the access token.
void RecusarToken(nfse::TVORuNFSe& n);

// The first "<Signature ...>...</Signature>" of a text as "<Signature/>"
// (escaped as text: "&lt;Signature/&gt;"); empty when there is none.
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
  // The response of the row's consult (the consult by RPS has its own).
  const nfse::TNFSeWebserviceResponse& RespostaDaConsulta();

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
// The row's consult against a service that fails: a SOAP fault (HTTP 500,
// its text in the row), an HTML error page (HTTP 503) and a reply that is
// not XML: each one "X999" row, no note, no exception.
void TestarFalhas(const TCasoDialeto& c);

// ---- The other operations of an ABRASF 2 binding ----

// A returned note (CompNfse) of number ANumero, RPS 7 series A, issued on
// ADataEmissao (the dialect's date layout).
std::string NotaAbrasf2(const std::string& ANumero = "101", const std::string& ADataEmissao = "2024-03-05T10:00:00");
// The ABRASF 2 answer of an operation (in the ABRASF namespace) holding the
// note given: the batch's protocol "P123", the synchronous batch, the
// direct issue and the consults with the note, the cancellation confirmed on
// 2024-03-10, the substitution of note 101 by note 102.
std::string RespostaAbrasf2(nfse::TMetodo AMetodo, const std::string& ANota = NotaAbrasf2());

// One operation of a dialect run once through the fake service.
struct TOperacaoDialeto {
  nfse::TMetodo Metodo;
  std::string Acao;                   // the SOAP action it sends (the fake answers on it)
  std::vector<std::string> Trechos;   // pieces the request body holds
  std::string Caminho = "/ws";        // the path it is sent to
  // The ABRASF answer, when not RespostaAbrasf2(Metodo), and the check of
  // what was read, when not the standard one of the method.
  std::string Resposta;
  std::function<void(nfse::TVORuNFSe&)> Conferir;
};
// The dialect's reply around an ABRASF 2 answer (the envelope, the escaped
// result element ...).
using TEmbrulhoResposta = std::function<fakes::Reply(nfse::TMetodo, const std::string& AResposta)>;
// How a reply carries the ABRASF answer.
enum class TFormaResposta { Xml, Escapada, CDATA };
// A reply whose root element holds the answer inside the elements named
// (outermost first), as XML (its declaration removed), escaped or in a CDATA
// section; with no element named, the answer is the whole reply (or body);
// inside a SOAP 1.1 envelope unless ASoap is false.
TEmbrulhoResposta EmbrulhoResposta(std::vector<std::string> AElementos,
                                   TFormaResposta AForma = TFormaResposta::Escapada, bool ASoap = true);
// The ten operations of the ABRASF 2 contract with their names
// ("RecepcionarLoteRps" ... "SubstituirNfse"); the range consult as
// "ConsultarNfsePorFaixa".
std::vector<std::pair<nfse::TMetodo, std::string>> OperacoesAbrasf2();

// Each operation on a fresh component: one note in the list for an issue
// (batch "12", the mode of the method) or a substitution (of note 101),
// protocol "P123", RPS 7/A/1, note 101 for the range ("101" to "101") and
// services-provided consults, the period of the row's consult for the
// services taken, cancellation of note 101 (code 1, verification code
// "CV101", reason "Erro", key "K101"); exactly one request, with the action,
// path and pieces; then what the standard answer reads.
void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoDialeto>& AOperacoes,
                     const TEmbrulhoResposta& AEmbrulhar);

}  // namespace testnfse

// The harness's tests of one dialect.
#define NFSE_TESTES_DIALETO(Nome, Caso)                                            \
  TEST(Dialeto##Nome, PedidoEResposta) { testnfse::TestarPedidoEResposta(Caso); } \
  TEST(Dialeto##Nome, MensagensDoServico) { testnfse::TestarMensagens(Caso); }    \
  TEST(Dialeto##Nome, ListaVazia) { testnfse::TestarListaVazia(Caso); }           \
  TEST(Dialeto##Nome, OperacoesNaoOferecidas) { testnfse::TestarRecusas(Caso); }

// The replies of a failing service for one dialect.
#define NFSE_TESTES_FALHAS_DIALETO(Nome, Caso) \
  TEST(Dialeto##Nome, ServicoComFalha) { testnfse::TestarFalhas(Caso); }
