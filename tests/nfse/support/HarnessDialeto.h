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
//                               when the row names one in Envio), the fake
//                               service's address written "{servico}"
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
// consult of services taken, or the code the row names) ends in "X001"
// without a request, and an
// operation the dialect does not offer (Recusada) raises "Serviço não
// implementado para este provedor.".
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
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
  // The consult is signed: the request must hold an XML signature (also one
  // escaped as text), which is compared as "<Signature/>" (its values change
  // with the certificate); a consult not marked so must hold none.
  bool Assinado = false;
  TConsultaDialeto Consulta = TConsultaDialeto::ServicoTomado;
  // The file of the expected request, when not "envio-<consulta>.xml" (a
  // version that shares the folder's replies).
  std::string Envio;
  // An operation the dialect does not offer (default: the batch situation).
  std::function<void(nfse::TVORuNFSe&)> Recusada;
  // The row that asks by period: the code its consult of services taken
  // ends in, without a request ("X001"; "X999" for a client that refuses
  // the operation after the message is built).
  std::string CodigoServicoTomado = "X001";
  // The dialect presents the company's certificate to the service; when not,
  // the fake service takes connections without one and the request must
  // come without it.
  bool CertificadoCliente = true;
  // More open schemas below the schema folder (path, target namespace), for
  // dialects that validate each operation against a file of its own.
  std::vector<std::pair<std::string, std::string>> OutrosSchemas;
  // The service speaks SOAP 1.2 (its faults too).
  bool Soap12 = false;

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
// Every signature of a text, also one escaped as element text
// ("&lt;Signature ...&lt;/Signature&gt;"), as "<Signature/>" (escaped:
// "&lt;Signature/&gt;").
std::string SemValoresDasAssinaturas(std::string texto);

std::string Dinheiro(double v);

// "&", "<" and ">" escaped, as a service carries a message as text; and the
// three back (the message a request carries as text).
std::string Escapado(const std::string& xml);
std::string Desescapado(const std::string& texto);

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
  // The text with the fake service's address ("https://127.0.0.1:<port>")
  // written "{servico}", as request fixtures write it.
  std::string ComServicoMarcado(const std::string& texto) const;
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

// ---- The program's four consults -------------------------------------------------------

// The consults the download window runs: the notes the company issued in a
// period, one it issued by number, the services taken in a period and those
// taken by a taker.
enum class TConsultaPrograma { Periodo, PrestadoPorNumero, ServicoTomado, TomadoPorTomador };
inline constexpr TConsultaPrograma kConsultasPrograma[] = {TConsultaPrograma::Periodo,
                                                           TConsultaPrograma::PrestadoPorNumero,
                                                           TConsultaPrograma::ServicoTomado,
                                                           TConsultaPrograma::TomadoPorTomador};
// "periodo", "prestado-numero", "servico-tomado", "tomado-tomador": the
// request file of a consult is "envio-<name>.xml".
std::string NomeConsulta(TConsultaPrograma AConsulta);
// The consult for the fixed input (number "123"; taker 33444555000166,
// registration 7788).
void ConsultarPrograma(nfse::TVORuNFSe& n, TConsultaPrograma AConsulta);

struct TPedidoPrograma {
  TConsultaPrograma Consulta;
  std::string Acao;  // the request's SOAP action
};
// Each consult sends exactly the folder's "envio-<name>.xml" (a signed
// row's signature compared as "<Signature/>") with its action, and reads
// the folder's empty reply as a list without notes.
void TestarConsultasDoPrograma(const TCasoDialeto& c, const std::vector<TPedidoPrograma>& APedidos);
// Each consult raises "Serviço não implementado para este provedor."
// before anything is sent, and the component is idle again.
void TestarConsultasRecusadas(const TCasoDialeto& c, const std::vector<TConsultaPrograma>& AConsultas);

// The class the factory builds for each version of the row's provider
// (pairs of version and class; an empty class: no provider).
void TestarClassesPorVersao(const TCasoDialeto& c,
                            const std::vector<std::pair<std::string, std::string>>& AVersoes);

// ---- Replies that are not the service's answer ------------------------------------------

// One operation of a dialect run through the component, and its response.
struct TOperacaoResposta {
  std::function<void(nfse::TVORuNFSe&)> Executar;
  std::function<const nfse::TNFSeWebserviceResponse&(nfse::TVORuNFSe&)> Resposta;
};
// The row's consult as such an operation.
TOperacaoResposta OperacaoConsulta(const TCasoDialeto& c);
// A SOAP fault, a text that is not XML and an empty SOAP body, each
// answering the operation: the fault and the text end in an "X999" row
// (never an exception), the empty answer in "X201"; no success and no note.
void TestarRespostasInvalidas(const TCasoDialeto& c, const TOperacaoResposta& AOperacao);

// The row's consult against a service that fails: a SOAP fault (one
// "X999" "Erro de Conexão: " with the fault's code and text), an HTML error
// page under HTTP 503, an empty body ("X999") and a reply that is not XML
// each end in error rows, never in a note or an exception.
void TestarFalhas(const TCasoDialeto& c);

// One more operation of a dialect through the fake service, on a new
// component of the row (the batch not consulted after it is sent, nor the
// note after its cancellation): the request it sends for its fixed input
// and what it reads from the reply.
struct TOperacaoDialeto {
  std::string Nome;
  std::string Acao;  // the SOAP action of its request (the route of the reply)
  std::function<void(nfse::TVORuNFSe&)> Executar;
  // The operation's response, which must end without error rows and with
  // Sucesso (none: the checks below see to it).
  std::function<const nfse::TNFSeWebserviceResponse&(nfse::TVORuNFSe&)> Resposta;
  // The checks of what the reply gave.
  std::function<void(nfse::TVORuNFSe&)> Verificar;
  // The reply: the content of a SOAP 1.1 body; empty: the row folder's
  // resposta-<Nome>.xml.
  std::string Retorno;
  // Texts the request's body holds, in this order; none: the body is the
  // row folder's envio-<Nome>.xml (every signature as "<Signature/>", the
  // fake service's address as "{servico}").
  std::vector<std::string> Pedido;
  // The whole reply as the service sends it (text/xml: an envelope of the
  // dialect's SOAP version, or a text that is none), in place of Retorno.
  std::string RespostaInteira;
};
// Each operation once; APreparar sets up each component before it runs.
void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoDialeto>& AOperacoes,
                     const std::function<void(nfse::TVORuNFSe&)>& APreparar = {});

// The request body of the row's consult in homologation (the component's
// environment switched after its provider was made), the fake service's
// address written "{servico}"; empty when nothing was sent.
std::string CorpoEmHomologacao(const TCasoDialeto& c);

// The other operations of the ABRASF 1.00 contract with their fixed input
// and the checks of the answers each ABRASF 1 folder writes for them:
//   situacao      ConsultarSituacao("P123"): batch 1, situation 4
//   lote          ConsultarLoteRps("P123"): one note, 7001 (code AB7001)
//   rps           ConsultarNFSePorRps("10", "A", "1"): note 7001
//   cancelamento  NFS-e 7001, code 2: cancelled on 2024-04-01 10:05, success
//   emissao       batch 1 (meLoteAssincrono) of one RPS (NotaDeEmissao):
//                 protocol P123 received on 2024-03-05 10:30
// AAcoes: the SOAP action of each method (none: empty).
std::vector<TOperacaoDialeto> OperacoesABRASFv1(const std::map<nfse::TMetodo, std::string>& AAcoes = {});
// The actions of a service whose SOAP action is a prefix followed by the
// ABRASF name of the operation ("RecepcionarLoteRps", "ConsultarNfsePorRps"...).
std::map<nfse::TMetodo, std::string> AcoesABRASFv1(const std::string& APrefixo);
// The RPS the issue tests send: number 10, series A, 2024-03-05 10:00,
// item 07.02, 1000.00 at 5 %, the test company to Construtora Alfa.
void NotaDeEmissao(nfse::TVORuNFSe& n);

}  // namespace testnfse

// The harness's tests of one dialect.
#define NFSE_TESTES_DIALETO(Nome, Caso)                                            \
  TEST(Dialeto##Nome, PedidoEResposta) { testnfse::TestarPedidoEResposta(Caso); } \
  TEST(Dialeto##Nome, MensagensDoServico) { testnfse::TestarMensagens(Caso); }    \
  TEST(Dialeto##Nome, ListaVazia) { testnfse::TestarListaVazia(Caso); }           \
  TEST(Dialeto##Nome, OperacoesNaoOferecidas) { testnfse::TestarRecusas(Caso); }

// The failures of a dialect's consult and its other operations.
#define NFSE_TESTES_FALHAS(Nome, Caso) \
  TEST(Dialeto##Nome, ServicoComFalha) { testnfse::TestarFalhas(Caso); }
#define NFSE_TESTES_OPERACOES(Nome, Caso, Operacoes) \
  TEST(Dialeto##Nome, OutrasOperacoes) { testnfse::TestarOperacoes(Caso, Operacoes); }
