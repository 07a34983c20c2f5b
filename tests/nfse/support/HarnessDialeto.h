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
//   resposta-sem-notas.xml      (optional) the reply with which a service
//                               whose schema allows no empty list says that
//                               no note was found; sem-notas.tsv: its rows,
//                               as erros.tsv
//
// (or "faixa", the consult by range of the notes 101 to 102, or "rps", the
// consult by RPS 7/A/1, for the layouts that have neither).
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
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <typeinfo>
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
  Faixa,          // ConsultarNFSePorFaixa("101", "102"): a layout without the consult of services taken
  PorRps,         // ConsultarNFSePorRps("7", "A", "1"): a layout without any consult of notes
  Lote,           // ConsultarLoteRps("P123", "12"): a layout whose only consult is the batch's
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
  // The row that asks by period refuses the consult of a note it issued by
  // number as well (X001, nothing sent); false for a dialect that offers it.
  bool RecusaPrestadoPorNumero = true;
  // The dialect presents the company's certificate to the service; when not,
  // the fake service takes connections without one and the request must
  // come without it.
  bool CertificadoCliente = true;
  // More open schemas below the schema folder (path, target namespace), for
  // dialects that validate each operation against a file of its own.
  std::vector<std::pair<std::string, std::string>> OutrosSchemas;
  // The service speaks SOAP 1.2 (its faults and the replies of the other
  // operations too).
  bool Soap12 = false;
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
  // The dialect's clean-up takes the accents off its replies: the texts of a
  // failure are looked for without them.
  bool RespostaSemAcentos = false;
  // The path the consult goes to (a REST service with a path per operation).
  std::string Caminho = "/ws";
  // The request body as compared with the fixture: the values that change
  // at each request (a nonce, a time) replaced by fixed texts.
  std::function<std::string(const std::string&)> Normalizar;

  std::string NomeConsulta() const {
    switch (Consulta) {
      case TConsultaDialeto::Periodo: return "periodo";
      case TConsultaDialeto::Faixa: return "faixa";
      case TConsultaDialeto::PorRps: return "rps";
      case TConsultaDialeto::Lote: return "lote";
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
  // The response of the row's consult (the consult by RPS has its own).
  const nfse::TNFSeWebserviceResponse& RespostaDaConsulta();
  // The consult's result against the folder's campos.tsv (the reply with
  // notes) or erros.tsv (the reply with messages, which leaves no note;
  // another file of rows of the folder when named).
  void ConferirCampos();
  void ConferirMensagens(const std::string& ATsv = "erros.tsv");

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
// A signed note (signed by xmlsec1, its indentation and a description of two
// lines kept) in the answer of the row's consult, the answer given to
// AResposta to be made the service's reply: the note is read, and kept and
// saved as the service sent it, its signature still verifying.
void TestarNotaComoVeio(const TCasoDialeto& c, const std::function<std::string(const std::string&)>& AResposta);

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
// Each consult (default: the four) raises "Serviço não implementado para
// este provedor." before anything is sent, leaving no error row, and the
// component is idle again; the factory built the row's class. With
// ACodigoPeriodo, the consult of the notes issued in a period ends instead
// in that one error row, without a note and nothing sent (a request the
// provider cannot make without a setting).
void TestarConsultasRecusadas(const TCasoDialeto& c,
                              const std::vector<TConsultaPrograma>& AConsultas =
                                  {std::begin(kConsultasPrograma), std::end(kConsultasPrograma)},
                              const std::string& ACodigoPeriodo = {});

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

// ---- Other operations of a dialect, once each through the fake service ----

// One operation of a dialect as it must go and come back. Where the reply
// comes from:
//   - Nome: the fixture resposta-<Nome>.xml of the row's folder, and the
//     request is compared whole with envio-<Nome>.xml (every signature as
//     "<Signature/>", the fake service's address as "{servico}");
//   - Modelo: the reply's SOAP body (SOAP 1.2 on Soap12 rows) around the
//     standard answer of the RPS 1 input (PadraoNota1001): "{resposta}" the
//     answer as XML, "{escapada}" escaped, "{conteudo}" its children;
//   - Retorno: the reply's SOAP 1.1 body as it is (the row's own input,
//     Executar; see OperacoesLigadasABRASFv1); RespostaInteira: the whole
//     reply as it is;
//   - else the wrapper the runner is given (EmbrulhoResposta) around
//     Resposta or the standard answer of the RPS 7 input (PadraoNota101).
// The operation runs with that input unless the row gives Executar; what it
// read is checked by Verificar, else by the input's standard check (rows
// with Nome or Retorno: none).
struct TOperacaoDialeto {
  nfse::TMetodo Metodo = nfse::TMetodo::tmTodos;
  std::string Nome;
  // The SOAP action it sends (the fake answers on it; "{servico}": the fake
  // service's address).
  std::string Acao;
  // Pieces the request body holds, in this order (besides the whole request
  // of the fixture when the reply is resposta-<Nome>.xml).
  std::vector<std::string> Trechos;
  std::string Caminho = "/ws";  // the path it is sent to
  std::function<void(nfse::TVORuNFSe&)> Executar;
  // The operation's response, when not that of Metodo (RespostaDaOperacao);
  // it must end without error rows (but Erros) and with Sucesso. A row with
  // neither (Metodo tmTodos) leaves that to Verificar. Without Executar (and
  // with a source of its reply), RespostaDe runs the operation and gives the
  // response it fills.
  std::function<const nfse::TNFSeWebserviceResponse&(nfse::TVORuNFSe&)> RespostaDe;
  // The ABRASF answer, when not the standard one.
  std::string Resposta;
  std::string Modelo;
  // The reply's SOAP body as it is (in the row's SOAP version).
  std::string Retorno;
  // The whole reply as the service sends it (text/xml: an envelope of the
  // dialect's SOAP version, or a text that is none), in place of Retorno.
  std::string RespostaInteira;
  // The standard answer's element, when not the ABRASF one of the
  // operation, and texts replaced in it (its dates in another layout).
  std::string ElementoResposta;
  std::vector<std::pair<std::string, std::string>> Trocas;
  std::function<void(nfse::TVORuNFSe&)> Verificar;

  // ---- Services over plain HTTP (REST, JSON, forms) ----
  // Set-up of the environment before the operation (settings, notes, the
  // fake service's token rule).
  std::function<void(AmbienteDialeto&)> Preparar;
  // The reply as the service sends it, in place of the other sources.
  std::optional<fakes::Reply> RespostaHttp;
  // The last request's verb, target (path and query as sent), content type
  // (without its parameters for a multipart form) and body exactly (a form's
  // body: its parts, each "name|file name|type|content" on a line, see
  // CorpoDoPedido), each checked when given; AjustarCorpo puts marks in
  // place of values of the moment before the body is compared.
  std::string MetodoHttp, Alvo, TipoConteudo, Corpo;
  std::function<std::string(const std::string&)> AjustarCorpo;
  // The rows ("Codigo: Descricao"; one ending in "*" matches any text that
  // starts so) the response ends with, in place of none; the response is a
  // success only without them.
  std::vector<std::string> Erros;
  // The requests sent (the last is checked); 0: nothing may be sent.
  std::size_t Pedidos = 1;
  // Checks of the response and the environment.
  std::function<void(AmbienteDialeto&, const nfse::TNFSeWebserviceResponse&)> Conferir;
};

// The body of a request as TOperacaoDialeto::Corpo gives it.
std::string CorpoDoPedido(const fakes::RequisicaoNFSe& ARequisicao);

// The response an operation fills.
const nfse::TNFSeWebserviceResponse& RespostaDaOperacao(nfse::TVORuNFSe& n, nfse::TMetodo AMetodo);

// A fixed input of the operations with the standard answers and checks
// that go with it.
struct TPadraoOperacoes {
  void (*Executar)(nfse::TVORuNFSe&, nfse::TMetodo);
  std::string (*Resposta)(nfse::TMetodo, const std::string& AElemento);
  void (*Verificar)(nfse::TVORuNFSe&, nfse::TMetodo);
  // Messages are not validated against the open schema (the answers'
  // operations are run on any dialect's form).
  bool SemSchemas;
};

// RPS 7/A ("Conserto", 100.00) in batch "12" for an issue or a
// substitution (of note 101), protocol "P123", RPS 7/A/1, notes "101" to
// "101" for the range and note "101" for the services provided, the period
// of the row's consult for the services taken, cancellation of note 101
// (code 1, verification code "CV101", reason "Erro", key "K101"). Its
// answers: the batch's protocol "P123", the synchronous batch, the direct
// issue and the consults with NotaAbrasf2(), the cancellation confirmed on
// 2024-03-10 11:00, the substitution of note 101 by note 102.
extern const TPadraoOperacoes PadraoNota101;
// A returned note (CompNfse) of number ANumero, RPS 7 series A, issued on
// ADataEmissao (the dialect's date layout).
std::string NotaAbrasf2(const std::string& ANumero = "101", const std::string& ADataEmissao = "2024-03-05T10:00:00");
// The ABRASF 2 answer of PadraoNota101 for an operation (in the ABRASF
// namespace) holding the note given.
std::string RespostaAbrasf2(nfse::TMetodo AMetodo, const std::string& ANota = NotaAbrasf2());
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

// RPS "1"/"A" ("Serviço & peça", 100.00) in batch "1" (the mode of the
// method), protocol "PROT-77", RPS 1/A/1, notes 1001 to 1001, services
// provided and taken in March 2024, cancellation of note 1001 (series "A",
// code "1", a reason, verification code "CV-1001"), substitution of 1001 by
// RPS "2"/"A". Its answers (RespostaPadrao): the batch "PROT-77"; a
// synchronous batch, an issue, the consults of notes and of a batch
// (situation "4") the note 1001 of RPS "1"/"A"; the cancellation of note
// 1001; the substitution of 1001 by 1002.
extern const TPadraoOperacoes PadraoNota1001;
std::string RespostaPadrao(nfse::TMetodo AMetodo, const std::string& AElemento = {});
void ExecutarOperacao(nfse::TVORuNFSe& n, nfse::TMetodo AMetodo);
// The rows of the standard ABRASF 2 binding ("nfse:<op>Request", the answer
// escaped in "outputXML"), all but the services taken; a dialect changes
// what its binding changes (Linha).
std::vector<TOperacaoDialeto> LinhasPadraoABRASFv2();
TOperacaoDialeto& Linha(std::vector<TOperacaoDialeto>& ALinhas, nfse::TMetodo AMetodo);

// Each operation on a fresh component (no consult after an issue or a
// cancellation unless its set-up asks for it): exactly one request (or the
// row's Pedidos, the last checked), with the action, the path and the pieces
// (or the whole request of its fixture; over plain HTTP the verb, target,
// content type and body), the reply read without error rows (or with the
// row's Erros), then the checks.
void TestarOperacoes(const TCasoDialeto& c, const std::vector<TOperacaoDialeto>& AOperacoes,
                     const TEmbrulhoResposta& AEmbrulhar = {});

// A dialect's consult or operation against a service that fails: a SOAP
// fault, an HTML error page under HTTP 503, an empty body and a reply that
// is not XML each end in error rows, never in a note read, a success or an
// exception. The fault (unless FalhaSoapComoResposta) ends in exactly one
// row "X999: Erro de Conexão: soap:Server - Falha interna do serviço"
// ("soap:Receiver" on Soap12 rows), the empty body in exactly one "X999"
// row "Erro de Conexão: ...", and the page's first row is "X999" (on a
// FalhaSoapComoResposta row, which reads the page as its answer, a row of
// its reading).
// An empty body is an exchange error ("WebService retornou um XML vazio."
// raised by the transport), never the reading's "X201" of an empty answer.
struct TFalhasDialeto {
  // The operation (Metodo and Acao, run with PadraoNota1001's input, or its
  // own Preparar, Executar and RespostaDe, or a RespostaDe that runs it;
  // Caminho the path it goes to); none: the row's consult.
  TOperacaoDialeto Operacao;
  // The error page's first row is "X999" (as every row's is; the option
  // names it for a dialect whose client reads such a page).
  bool PaginaX999 = false;
  // Every failure ends in exactly one "X999" row "Erro de Conexão: ...".
  bool SempreX999 = false;
  // The operation takes a reply that is not XML as its answer (eISS's
  // issue): that row is left out.
  bool TextoAceito = false;
};
void TestarFalhas(const TCasoDialeto& c, const TFalhasDialeto& AFalhas = {});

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

// ---- The factory ----

// A provider class the factory must build (the object of that class itself,
// not a parent's).
struct TClasseFabrica {
  std::string Nome;
  std::function<bool(nfse::IVORuNFSeProvider*)> DoTipo;
};
template <class T>
TClasseFabrica ClasseFabrica(const std::string& ANome) {
  return {ANome, [](nfse::IVORuNFSeProvider* p) { return typeid(*p) == typeid(T); }};
}
// The provider a municipality of that provider and version selects, read
// from a municipality table in a file (nullptr: none).
std::shared_ptr<nfse::IVORuNFSeProvider> ProvedorSelecionado(const std::string& AProvedor, const std::string& AVersao);
// Each class for every row of the class table that names it (a class for
// any version tried at two versions); one row per class.
void TestarClassesDaFabrica(const std::vector<TClasseFabrica>& AClasses);

}  // namespace testnfse

// The harness's tests of one dialect.
#define NFSE_TESTES_DIALETO(Nome, Caso)                                            \
  TEST(Dialeto##Nome, PedidoEResposta) { testnfse::TestarPedidoEResposta(Caso); } \
  TEST(Dialeto##Nome, MensagensDoServico) { testnfse::TestarMensagens(Caso); }    \
  TEST(Dialeto##Nome, ListaVazia) { testnfse::TestarListaVazia(Caso); }           \
  TEST(Dialeto##Nome, OperacoesNaoOferecidas) { testnfse::TestarRecusas(Caso); }

// The failures of a dialect's consult (options: TFalhasDialeto) and its
// other operations.
#define NFSE_TESTES_FALHAS(Nome, Caso, ...) \
  TEST(Dialeto##Nome, ServicoComFalha) { testnfse::TestarFalhas(Caso __VA_OPT__(, ) __VA_ARGS__); }
#define NFSE_TESTES_OPERACOES(Nome, Caso, Operacoes) \
  TEST(Dialeto##Nome, OutrasOperacoes) { testnfse::TestarOperacoes(Caso, Operacoes); }
