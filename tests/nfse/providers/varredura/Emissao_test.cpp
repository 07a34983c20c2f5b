// The issue on every provider class: with one complete note and again with
// two, GerarLote and Emitir in each send mode either reach the service with
// messages that are well formed, hold the element the provider's signing
// step names, carry the note's texts intact ("&", "<", ">", quotes, accents)
// and, where the provider's schema is published, validate against it; or
// end in the error row the provider's rules give (a mode the service does
// not bind, too few or too many RPS, a writer that writes nothing). Never an
// exception, never an empty message, never a success without a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "MensagemDoServico.h"
#include "NotaCompleta.h"
#include "nfse/framework/MensagemGerada.h"
#include "nfse/support/TextosLivres.h"
#include "nfse/support/VarreduraClasses.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/Fixtures.h"
#include "support/SchemasXml.h"

namespace emissao_varredura {

using nfse::TmodoEnvio;
using nfse::TVORuNFSe;

constexpr TmodoEnvio kModos[] = {TmodoEnvio::meAutomatico, TmodoEnvio::meLoteAssincrono, TmodoEnvio::meLoteSincrono,
                                 TmodoEnvio::meUnitario, TmodoEnvio::meTeste};
const char* const kNomesModos[] = {"automático", "lote assíncrono", "lote síncrono", "unitário", "teste"};

// The expected outcome of Emitir in each mode (automático, lote assíncrono,
// lote síncrono, unitário, teste), with one note and with two:
//   envia   the messages reach the service (and GerarLote builds the batch);
//   recusa  the message is built (GerarLote gives it) but the service's
//           binding has no operation for the mode: "X999 Erro de Conexão:
//           Serviço não implementado para este provedor.", nothing sent;
//   X...    the first error row, nothing sent, and GerarLote ends the same:
//           X001 a mode the layout does not offer (or a schema "***"), X003
//           more RPS than the mode takes, X005 fewer, X803 the provider's
//           writer wrote no RPS, X999 a step that refuses before building.
struct TLinhaEmissao {
  std::string Classe;  // without "TVORuNFSeProvider"
  std::string UmaNota;
  std::string DuasNotas;
  // The provider's schema below tests/fixtures/nfse/schemas-provedores/
  // (or, named "Schemas/NFSe/...", the set the program ships, for a
  // published set whose source folder lacks a file it imports), against which the message of every mode that sends is validated (the
  // one-RPS mode's own, when its message has another schema), and its
  // target namespace, which the municipality table gives the dialects that
  // take their message namespace from it (empty: none). A direct issue
  // ("GerarNfseEnvio") takes one RPS in every published schema: a mode that
  // sends two at once is not validated.
  std::string Schema;
  std::optional<std::string> NameSpace;
  std::optional<std::string> SchemaUnitario;
  // The elements that hold a signature in a mode when they are not the ones
  // the provider's signing flags name (a step of the provider moves it).
  std::map<TmodoEnvio, std::vector<std::string>> Assinados;
  // Replies the issue needs before its message is sent (a session).
  std::function<void(fakes::FakeNFSe&)> Responder;
};

// The outcomes follow each provider's rules: the ABRASF 1.00 base serves the batch
// (asynchronous, and in the automatic mode) and refuses the other modes with
// X001; the standard ABRASF 2 binding binds no test send, and a dialect's
// binding leaves out what its service does not offer (recusa); the direct
// issue takes NumMaxRpsGerar RPS (one, unless the dialect takes more).
const std::vector<TLinhaEmissao>& TabelaEmissao() {
  static const std::vector<TLinhaEmissao> t{
      // Not validated against its schema: its published schema (nfsev20.xsd) departs from ABRASF 2.01 where the ABRASF
      // 2 writer follows it (no Id on the declaration, dates with a time); no writer of its own is defined.
      {.Classe = "4R200", .UmaNota = "envia recusa envia recusa recusa", .DuasNotas = "envia recusa envia X003 recusa"},
      {"ABase201", "envia envia recusa recusa recusa", "envia envia recusa X003 recusa"},
      {"ADPM203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"AEG202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Abaco", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {"Abaco101", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {"Abaco204", "envia envia recusa recusa recusa", "envia envia recusa X003 recusa"},
      // Not validated against its schema: its 2.01 schema names the taker "TomadorServico", as ABRASF 2.04 does; no
      // writer of its own is defined.
      {.Classe = "Actcon201",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa"},
      {.Classe = "Actcon202",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "ACTCON/nfse_v202.xsd",
       .NameSpace = "http://nfejf.portalfacil.com.br/nfseserv/schema/nfse_v202.xsd"},
      {"Adm201", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"Agili", "X005 X005 X005 X803 X005", "X803 X803 X803 X003 X803"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"Aspec", "X803 X803 X803 X803 X803", "X003 X803 X803 X003 X803"},
      {"AssessorPublico", "envia envia recusa recusa recusa", "envia envia recusa X003 recusa"},
      // Not validated against its schema: the dialect puts the access token in the batch, which the published schema
      // does
      // not know.
      {.Classe = "Asten202", .UmaNota = "envia envia envia envia recusa", .DuasNotas = "envia envia envia X003 recusa"},
      {.Classe = "BHISS",
       .UmaNota = "envia envia X001 envia X001",
       .DuasNotas = "envia envia X001 envia X001",
       .Schema = "BHISS/nfse.xsd"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"Bauhaus", "X803 X803 X803 X803 X803", "X003 X803 X803 X003 X803"},
      {.Classe = "Betha",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "BETHA/servico_enviar_lote_rps_envio_v01.xsd"},
      {.Classe = "Betha202",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "BETHA/nfse_v202.xsd",
       .NameSpace = "http://www.betha.com.br/e-nota-contribuinte-ws"},
      {"CIGA", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"CTA200", "X803 X803 X803 X803 X803", "X803 X803 X803 X003 X803"},
      // Not validated against its schema: neither the layout's RPS writer nor its 32-character token is defined.
      {.Classe = "CTAConsult", .UmaNota = "envia X001 X001 envia X001", .DuasNotas = "X003 X001 X001 X003 X001"},
      // Not validated against its schema: as 4R200 (no Id, dates with a time); the data does not establish the file as
      // the version in use.
      {.Classe = "Centi202",
       .UmaNota = "envia recusa recusa envia recusa",
       .DuasNotas = "X003 recusa recusa X003 recusa"},
      {"Citta203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Conam", "envia envia recusa recusa recusa", "envia envia recusa X003 recusa"},
      {"Contass", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {"Coplan201", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"DBSeller", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {"DBSeller204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {.Classe = "DSF",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "DSF/SJCSP/nfse.xsd"},
      {"DSF200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"DSF203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"DataSmart202", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {"DeISS203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {.Classe = "Desenvolve203",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "DESENVOLVECIDADE/nfsev203.xsd"},
      {"Digifred200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // The issue opens a session, whose reply names its hash, before the batch.
      // Not validated against its schema: the schema describes the batch the message carries in CDATA, not the message
      // the provider builds around it.
      {.Classe = "EL",
       .UmaNota = "envia envia recusa recusa recusa",
       .DuasNotas = "envia envia recusa X003 recusa",
       .Responder =
           [](fakes::FakeNFSe& f) {
             f.ResponderPadrao(fakes::FakeNFSe::Soap11("<resposta><return>HASH-1</return></resposta>"));
           }},
      {"EL204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Elmar202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // Not validated against its schema: its schema departs from ABRASF 2.03 (no Id on the declaration, another order
      // of the service); no writer of its own is defined.
      {.Classe = "EloTech203",
       .UmaNota = "envia envia envia recusa recusa",
       .DuasNotas = "envia envia envia X003 recusa"},
      {"Equiplano", "envia envia X001 X001 X001", "envia envia X001 X003 X001"},
      {"Etherium203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Etherium204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"FGMaiss", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {.Classe = "FISSLex",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "FISSLEX/nfse.xsd",
       .NameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd"},
      {"Facundo", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {.Classe = "Fiorilli200",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "FIORILLI/nfse_v201.xsd"},
      {"Fisco203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Futurize202", "envia envia envia envia recusa", "X003 envia envia X003 recusa"},
      {"GeisWeb", "envia X001 envia X001 X001", "envia X001 envia X003 X001"},
      {"GestaoISS202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"Giap", "X803 X803 X803 X803 X803", "X803 X803 X803 X003 X803"},
      {.Classe = "Ginfes",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "GINFES_V03/servico_enviar_lote_rps_envio_v03.xsd",
       .NameSpace = "http://www.ginfes.com.br/servico_enviar_lote_rps_envio_v03.xsd"},
      {"Giss204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"GovBr", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {.Classe = "GovDigital200",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "GOVDIGITAL/nfse.xsd"},
      {.Classe = "GovDigital201",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "GOVDIGITAL/nfse.xsd"},
      {"Governa", "envia envia recusa recusa recusa", "envia envia recusa X003 recusa"},
      {"Horus", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"IPM", "X803 X803 X803 X803 X803", "X003 X803 X803 X003 X803"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"IPM101", "X803 X803 X803 X803 X803", "X003 X803 X803 X003 X803"},
      {"IPM204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"ISSBarueri", "envia envia recusa recusa recusa", "envia envia recusa X003 recusa"},
      {"ISSCamacari201", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"ISSCambe", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {"ISSCampinas", "envia envia envia X001 envia", "envia envia envia X003 envia"},
      {"ISSCampinas203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {.Classe = "ISSCuritiba",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "EGOVERNE/nfse.xsd",
       .NameSpace = "http://isscuritiba.curitiba.pr.gov.br/iss/nfse.xsd"},
      {.Classe = "ISSDSF",
       .UmaNota = "envia envia envia X001 envia",
       .DuasNotas = "envia envia envia X003 envia",
       .Schema = "DSF/ReqEnvioLoteRPS.xsd"},
      {"ISSDigital200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"ISSFortaleza", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      // The signature of the issue moved into the RPS, after the declaration.
      {.Classe = "ISSGoiania200",
       .UmaNota = "envia recusa recusa envia recusa",
       .DuasNotas = "X003 recusa recusa X003 recusa",
       .Assinados = {{TmodoEnvio::meUnitario, {"Rps"}}}},
      {"ISSIntel", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      // Not validated against its schema: the dialect gives the messages a namespace per environment; the published
      // schema has none.
      {.Classe = "ISSJoinville204",
       .UmaNota = "envia envia recusa recusa recusa",
       .DuasNotas = "envia envia recusa X003 recusa"},
      {"ISSLegal203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"ISSLencois", "envia X001 X001 envia X001", "X003 X001 X001 X003 X001"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"ISSMap", "X803 X803 X803 X803 X803", "X003 X803 X803 X003 X803"},
      {.Classe = "ISSNatal",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "NATALENSE/nfse.xsd",
       .NameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd"},
      {"ISSNet", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {.Classe = "ISSNet204",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "ISSNET/nfse_v2-04.xsd"},
      {"ISSPortoVelho200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"ISSRecife", "envia envia X001 envia X001", "envia envia X001 X003 X001"},
      {.Classe = "ISSRio",
       .UmaNota = "envia envia X001 envia X001",
       .DuasNotas = "envia envia X001 X003 X001",
       .Schema = "CARIOCA/nfse_pcrj_v01.xsd",
       .NameSpace = "http://notacarioca.rio.gov.br/WSNacional/XSD/1/nfse_pcrj_v01.xsd"},
      {.Classe = "ISSSJP",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "GINFES_SJP/servico_enviar_lote_rps_envio_v03.xsd",
       .NameSpace = "http://nfe.sjp.pr.gov.br/servico_enviar_lote_rps_envio_v03.xsd"},
      {.Classe = "ISSSalvador",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "SALVADOR_BA/nfse_salvador.xsd",
       .NameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd"},
      {.Classe = "ISSSaoPaulo",
       .UmaNota = "envia envia X001 envia envia",
       .DuasNotas = "envia envia X001 X003 envia",
       .Schema = "PAULISTANA/PedidoEnvioLoteRPS_v01.xsd",
       .NameSpace = "http://www.prefeitura.sp.gov.br/nfe",
       .SchemaUnitario = "PAULISTANA/PedidoEnvioRPS_v01.xsd"},
      {.Classe = "ISSVitoria200",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "VITORIA_ES/nfse v2 01.xsd"},
      {"ISSe201", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // Not validated against its schema: the layout's writer is not defined; the one written departs from the
      // published layout.
      {.Classe = "Infisc",
       .UmaNota = "envia envia recusa recusa recusa",
       .DuasNotas = "envia envia recusa X003 recusa"},
      // Not validated against its schema: as Infisc.
      {.Classe = "Infisc101",
       .UmaNota = "envia envia recusa recusa recusa",
       .DuasNotas = "envia envia recusa X003 recusa"},
      {"Infisc201", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Infisc203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"Intertec", "X803 X803 X803 X803 X803", "X803 X803 X803 X003 X803"},
      // The message's root is left out: its content, the batch's signature
      // included, goes into the operation element.
      {.Classe = "Isaneto203",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Assinados = {{TmodoEnvio::meLoteAssincrono, {"RecepcionarLoteRpsRequest"}},
                     {TmodoEnvio::meLoteSincrono, {"RecepcionarLoteRpsSincronoRequest"}}}},
      {"Kalana", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {.Classe = "Lexsom",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "LEXSOM/NFSE.xsd",
       .NameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd"},
      {"Libre204", "envia envia recusa recusa recusa", "envia envia recusa X003 recusa"},
      {"Link3200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // Not validated against its schema: the data does not establish the file as the version in use, and its
      // GerarNfseEnvio takes an RPS of its own (identified by the number alone, issued at a date and time), not the
      // ABRASF 2 RPS the issue writes.
      {.Classe = "MegaSoft200", .UmaNota = "envia X001 X001 envia X001", .DuasNotas = "X003 X001 X001 X003 X001"},
      {.Classe = "MetropolisWeb",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "METROPOLIS/nfse.xsd",
       .NameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd"},
      {"Mitra200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {.Classe = "ModernizacaoPublica202",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "MODERNIZACAO_PUBLICA/nfse v2 02.xsd"},
      {"NEAInformatica200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"NFEletronica", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {"NFSeBrasil", "envia envia X001 X001 envia", "envia envia X001 X001 envia"},
      {"NotaInteligente200", "envia envia recusa envia recusa", "envia envia recusa X003 recusa"},
      {"PRODAUB204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // Two RPS in a batch mode (which the service does not bind) are two documents, no message.
      {"PadraoNacional", "envia recusa recusa envia recusa", "X003 X803 X803 X003 X803"},
      {"Prescon", "X999 X999 X999 X999 X999", "X999 X999 X999 X003 X999"},
      {"PriMax", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {"Prodata201", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // Not validated here: the dialect takes the ABRASF namespace off the message once its schema has validated
      // it (Schemas_test.cpp validates the issue against the set the program ships).
      {.Classe = "Pronim", .UmaNota = "envia envia X001 X001 X001", .DuasNotas = "envia envia X001 X001 X001"},
      {"Pronim202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Pronim203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // The direct issue is not validated: the dialect takes the namespace off its message.
      {.Classe = "PublicSoft203",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "PUBLIC_SOFT/nfse.xsd",
       .SchemaUnitario = ""},
      {"Publica", "envia envia X001 envia X001", "envia envia X001 X003 X001"},
      {"RLZ", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {.Classe = "RLZ203",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "RLZ_INFORMATICA_02/XSDRLZ_Informatica_02.xsd"},
      {.Classe = "SH3200",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "Schemas/NFSe/SH3/2.00/nfse.xsd"},
      {"SSInformatica203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Saatri201", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Saatri203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"SafeWeb200", "envia envia recusa recusa recusa", "envia envia recusa X003 recusa"},
      {"Sam", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {"Siam200", "envia recusa envia recusa recusa", "envia recusa envia X003 recusa"},
      {"SiapNet200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"SiapSistemas203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Siappa", "envia recusa envia recusa recusa", "envia recusa envia X003 recusa"},
      {"Siat", "envia envia recusa X001 recusa", "envia envia recusa X003 recusa"},
      {"SigCorp203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"SigCorp204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"SigISS", "envia recusa recusa envia recusa", "X003 X003 X003 X003 X003"},
      {"SigISS101", "envia recusa recusa envia recusa", "X003 X003 X003 X003 X003"},
      {"SigISS103", "envia recusa recusa envia recusa", "X003 X003 X003 X003 X003"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"SigISSWeb", "X803 X803 X803 X803 X803", "X003 X803 X803 X003 X803"},
      {"Sigep200", "envia recusa envia envia recusa", "envia recusa envia X003 recusa"},
      {"SilTecnologia", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {"SilTecnologia203", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // Not validated here: the dialect writes the message's root under the service's prefix once its schema has
      // validated it (Schemas_test.cpp validates the issue against the set the program ships).
      {.Classe = "SimplISS", .UmaNota = "envia envia X001 X001 X001", .DuasNotas = "envia envia X001 X001 X001"},
      {"SimplISS203", "envia envia recusa envia recusa", "envia envia recusa X003 recusa"},
      {"Simple", "envia recusa envia recusa recusa", "envia recusa envia X003 recusa"},
      {"Sintese204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {.Classe = "SisPMJP202",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "SISPMJP/nfse v2 02.xsd"},
      // Not validated against its schema: as the layout says, the batch carries its signature in "tbnfd" and the
      // retained tax as "True" or "False" (its RPS reading), which the published WSEntradaNfd.xsd does not allow;
      // SmarAPD_test.cpp checks the rest against it.
      {.Classe = "SmarAPD",
       .UmaNota = "envia envia recusa recusa recusa",
       .DuasNotas = "envia envia recusa X003 recusa"},
      {.Classe = "SmarAPD203",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "SMARAPD/nfse_v2-03.xsd"},
      {.Classe = "SmarAPD204",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "SMARAPD/nfse_v2-04.xsd"},
      {"Smart4", "envia recusa envia recusa recusa", "envia recusa envia X003 recusa"},
      // Two RPS in a batch mode (which the service does not bind) are two documents, no message.
      {"SoftPlan", "envia recusa recusa envia recusa", "X003 X803 X803 X003 X803"},
      // Not validated against its schema: the dialect's namespace host is not the one of the published schema (matched
      // by
      // namespace only).
      {.Classe = "SpeedGov", .UmaNota = "envia envia X001 X001 X001", .DuasNotas = "envia envia X001 X001 X001"},
      {"Sudoeste202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"SysISS202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"SystemPro201", "envia recusa envia envia recusa", "envia recusa envia X003 recusa"},
      {"TcheInfo204", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {"Tecnos201", "envia X001 envia recusa X001", "envia X001 envia X003 X001"},
      {"Thema", "envia envia envia recusa recusa", "envia envia envia X003 recusa"},
      // Version 1.00 names the message's root "Arg".
      // Not validated against its schema: version 1.00 names the message's root "Arg"; the schema's root is
      // EnviarLoteRpsEnvio.
      {.Classe = "Tinus",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Assinados = {{TmodoEnvio::meLoteAssincrono, {"Rps", "Arg"}}}},
      {"Tinus102", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {.Classe = "Tiplan",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "Schemas/NFSe/Tiplan/1.00/nfse.xsd"},
      {.Classe = "Tiplan203",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia envia recusa",
       .Schema = "TIPLAN/nfse_v2-03.xsd"},
      {"Tributus204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"VersaTecnologia200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"VersaTecnologia201", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"VersaTecnologia202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"Virtual202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"WebFisco", "envia recusa recusa envia recusa", "X003 recusa recusa X003 recusa"},
      {.Classe = "WebISS",
       .UmaNota = "envia envia X001 X001 X001",
       .DuasNotas = "envia envia X001 X001 X001",
       .Schema = "WEBISS/servico_enviar_lote_rps_envio.xsd",
       .NameSpace = "http://www.abrasf.org.br/nfse"},
      {"WebISS202", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"XTRTecnologia", "X803 X803 X803 X803 X803", "X003 X803 X803 X003 X803"},
      {"eGoverneISS", "envia envia recusa envia recusa", "envia envia recusa X003 recusa"},
      // The layout's RPS writer is not defined (the program never issues): it writes nothing.
      {"eISS", "X803 X803 X803 X803 X803", "X803 X803 X803 X003 X803"},
      {.Classe = "eReceita202",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa",
       .Schema = "E_RECEITA/nfse v2 02.xsd"},
      {"fintelISS200", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      // Not validated against its schema: the dialect drops the batch's versao attribute, which the published schema
      // requires.
      {.Classe = "fintelISS202",
       .UmaNota = "envia envia envia envia recusa",
       .DuasNotas = "envia envia envia X003 recusa"},
      {"fintelISS204", "envia envia envia envia recusa", "envia envia envia X003 recusa"},
      {"geNFe", "envia envia X001 X001 X001", "envia envia X001 X001 X001"},
      {"iiBrasil204", "envia envia envia envia recusa", "X003 envia envia X003 recusa"},
  };
  return t;
}

// ---- The provider's schemas --------------------------------------------------------------------------

// The schema's verdict on a message: empty when it validates, else the
// validator's messages. The providers' published schemas the tests use are
// in tests/fixtures/nfse/schemas-provedores/, or those the program ships
// (each compiled once).
std::string ValidarContraSchema(const std::string& AMensagem, const std::string& ASchema) {
  const std::string arquivo = ASchema.starts_with("Schemas/")
                                  ? std::string(TRELVANO_SOURCE_DIR) + "/resources/data/" + ASchema
                                  : testsupport::Fixture("nfse/schemas-provedores/" + ASchema);
  try {
    return testsupport::SchemaXsd::De(arquivo).Erros(AMensagem);
  } catch (const std::exception& e) {
    return std::string("schema que não compila: ") + e.what();
  }
}

// ---- The environment ---------------------------------------------------------------------------------

// The class on São Paulo's code (a real municipality: the layouts that
// write TOM codes find one) with the sweep's table values, the national
// provider's section on the fake service too, every request answered, the
// issuer with the free text as its name. One fake service and application
// folder serve every class (starting and stopping a TLS server per class
// would take most of the sweep's time); each class gets its municipality
// table and a component of its own.
struct TAmbienteEmissao {
  explicit TAmbienteEmissao(const testnfse::TClasseVarrida& AClasse, const TLinhaEmissao& ALinha)
      : caso(CasoSemCertificadoExigido(AClasse)), a(Compartilhado(caso)) {
    a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11(""));
    if (ALinha.Responder) ALinha.Responder(a.servico);
    const std::string ws = a.servico.Url("/ws"), nacional = a.servico.Url("/nacional");
    std::string extra = caso.SecaoExtra;
    if (ALinha.NameSpace) extra = platform::ReplaceAll(extra, "http://nfse.teste.gov.br/xsd", *ALinha.NameSpace);
    testnfse::GravarTabelaMunicipios(
        a.home.path(), "[3550308]\nNome=São Paulo\nUF=SP\nProvedor=" + caso.Provedor + "\nVersao=" + caso.Versao +
                           "\nProRecepcionar=" + ws + "\nHomRecepcionar=" + ws + "\n" + extra +
                           "\n[PadraoNacional]\nProRecepcionar=" + nacional + "\nHomRecepcionar=" + nacional + "\n");
    a.Configurar(nfse);
    if (caso.Preparar) caso.Preparar(nfse);
    auto& g = nfse.Configuracoes().Geral();
    g.Emitente.InscMun = "12345678";
    g.Emitente.WSSenha = "senha-123";
    g.Emitente.RazSocial = testnfse::kTextoLivre;
    g.ConsultaLoteAposEnvio = false;
    g.SetCodigoMunicipio(3550308);
  }
  static testnfse::TCasoDialeto CasoSemCertificadoExigido(const testnfse::TClasseVarrida& AClasse) {
    testnfse::TCasoDialeto c = testnfse::CasoDaVarredura(AClasse);
    // Some services take no client certificate: the fake takes both.
    c.CertificadoCliente = false;
    return c;
  }
  static testnfse::AmbienteDialeto& Compartilhado(const testnfse::TCasoDialeto& ACaso) {
    static testnfse::AmbienteDialeto ambiente(ACaso);
    return ambiente;
  }
  testnfse::TCasoDialeto caso;
  testnfse::AmbienteDialeto& a;
  TVORuNFSe nfse;
};

// ---- The checks ----------------------------------------------------------------------------------------

std::vector<std::string> Saidas(const std::string& ATexto) {
  std::vector<std::string> r;
  std::istringstream in(ATexto);
  for (std::string s; in >> s;) r.push_back(s);
  return r;
}

std::string Linhas(const nfse::TNFSeEventoCollection& AErros) {
  std::string r;
  for (int i = 0; i < AErros.Count(); ++i) r += AErros.Items(i).Codigo + " " + AErros.Items(i).Descricao + "\n";
  return r;
}

// The local names of the elements the provider's signing flags sign in the
// mode: the RPS and the message's own element.
std::vector<std::string> AssinadosPelaConfiguracao(nfse::IVORuNFSeProvider& P, TmodoEnvio AModo) {
  const TmodoEnvio modo = AModo == TmodoEnvio::meAutomatico ? P.ConfigGeral().ModoEnvio : AModo;
  const nfse::TConfigAssinar& a = P.ConfigAssinar();
  const nfse::TConfigMsgDados& m = P.ConfigMsgDados();
  const bool lote =
      modo == TmodoEnvio::meLoteAssincrono || modo == TmodoEnvio::meLoteSincrono || modo == TmodoEnvio::meTeste;
  const bool unitario = modo == TmodoEnvio::meUnitario;
  const auto local = [](const std::string& nome) { return nome.substr(nome.find(':') + 1); };
  std::vector<std::string> r;
  if ((a.Rps && lote) || (a.RpsGerarNFSe && unitario)) r.push_back(local(m.XmlRps.DocElemento));
  const nfse::TDocElement& e = modo == TmodoEnvio::meLoteSincrono ? m.LoteRpsSincrono
                               : unitario                         ? m.GerarNFSe
                                                                  : m.LoteRps;
  if ((a.LoteRps && lote) || (a.LoteGerarNFSe && unitario)) r.push_back(local(e.DocElemento));
  return r;
}

// The batch GerarLote built: every note's RPS and the message sound, the
// message valid against the provider's schema when the row names one.
void ConferirLoteGerado(TAmbienteEmissao& E, const TLinhaEmissao& L, bool AValidar) {
  const auto& r = E.nfse.WebService().Gerar;
  ASSERT_TRUE(r.Sucesso) << Linhas(r.Erros);
  for (int i = 0; i < E.nfse.NotasFiscais().Count(); ++i)
    EXPECT_EQ(nfse::FalhaDoTextoGerado(E.nfse.NotasFiscais().Items(i).XmlRps), "") << "RPS " << i;
  const testnfse::TMensagemDoServico m = testnfse::MensagemDoTexto(r.ArquivoEnvio);
  EXPECT_EQ(m.Falha, "");
  const bool unitario = r.ModoEnvio == TmodoEnvio::meUnitario;
  if (unitario && E.nfse.NotasFiscais().Count() > 1) return;
  const std::string& schema = unitario && L.SchemaUnitario ? *L.SchemaUnitario : L.Schema;
  if (!AValidar || schema.empty()) return;
  EXPECT_EQ(ValidarContraSchema(r.ArquivoEnvio, schema), "") << r.ArquivoEnvio;
}

// What Emitir sent: every request well formed down to its innermost
// document, the signed elements there, the free texts intact.
void ConferirEnvio(TAmbienteEmissao& E, const TLinhaEmissao& L, TmodoEnvio AModo, std::size_t AAntes) {
  const auto pedidos = E.a.servico.RequisicoesDesde(AAntes);
  ASSERT_FALSE(pedidos.empty()) << "nada chegou ao serviço: " << Linhas(E.nfse.WebService().Emite.Erros);
  testnfse::TMensagemDoServico tudo;
  for (std::size_t i = 0; i < pedidos.size(); ++i) {
    const testnfse::TMensagemDoServico m = testnfse::MensagemDoServico(pedidos[i]);
    EXPECT_EQ(m.Falha, "") << pedidos[i].path;
    tudo.Textos.insert(tudo.Textos.end(), m.Textos.begin(), m.Textos.end());
    tudo.Assinados.insert(tudo.Assinados.end(), m.Assinados.begin(), m.Assinados.end());
  }
  EXPECT_TRUE(tudo.TemTexto(testnfse::kTextoLivre)) << "o texto da nota não chegou intacto";
  const TmodoEnvio modo = AModo == TmodoEnvio::meAutomatico ? E.nfse.Provider()->ConfigGeral().ModoEnvio : AModo;
  const auto proprios = L.Assinados.find(modo);
  const std::vector<std::string> assinados =
      proprios == L.Assinados.end() ? AssinadosPelaConfiguracao(*E.nfse.Provider(), modo) : proprios->second;
  for (const std::string& elemento : assinados)
    EXPECT_TRUE(tudo.TemAssinado(elemento)) << "sem assinatura em " << elemento;
}

// One operation in one mode with the expected outcome.
void ExecutarEmissao(TAmbienteEmissao& E, const TLinhaEmissao& L, int ANotas, int AModo, const std::string& ASaida) {
  const TmodoEnvio modo = kModos[AModo];
  SCOPED_TRACE(std::to_string(ANotas) + " nota(s), modo " + kNomesModos[AModo] + ", esperado " + ASaida);
  const bool monta = ASaida == "envia" || ASaida == "recusa";

  E.nfse.NotasFiscais().Clear();
  for (int i = 0; i < ANotas; ++i) testnfse::NotaCompleta(E.nfse, i, E.caso.Classe);
  try {
    E.nfse.GerarLote("1", 50, modo);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "GerarLote: exceção " << e.what();
    return;
  }
  const auto& g = E.nfse.WebService().Gerar;
  if (monta) {
    ConferirLoteGerado(E, L, ASaida == "envia");
  } else if (ASaida == "X005") {
    // A batch that is only built takes any number of RPS: when it is
    // built, it is sound.
    if (g.Sucesso) ConferirLoteGerado(E, L, false);
  } else {
    EXPECT_FALSE(g.Sucesso);
    ASSERT_GT(g.Erros.Count(), 0);
    EXPECT_EQ(g.Erros.Items(0).Codigo, ASaida) << Linhas(g.Erros);
  }

  E.nfse.NotasFiscais().Clear();
  for (int i = 0; i < ANotas; ++i) testnfse::NotaCompleta(E.nfse, i, E.caso.Classe);
  const std::size_t antes = E.a.servico.QuantasRequisicoes();
  try {
    E.nfse.Emitir("1", modo, false);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "Emitir: exceção " << e.what();
    return;
  }
  const auto& r = E.nfse.WebService().Emite;
  if (ASaida == "envia") {
    ConferirEnvio(E, L, modo, antes);
    return;
  }
  // The RPS never went out (a session around the issue may have).
  for (const fakes::RequisicaoNFSe& pedido : E.a.servico.RequisicoesDesde(antes))
    EXPECT_FALSE(testnfse::MensagemDoServico(pedido).TemTexto(testnfse::kTextoLivre))
        << "RPS enviado sem esperar: " << pedido.path;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_GT(r.Erros.Count(), 0);
  if (ASaida == "recusa") {
    EXPECT_EQ(r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao,
              "X999 Erro de Conexão: Serviço não implementado para este provedor.");
  } else {
    EXPECT_EQ(r.Erros.Items(0).Codigo, ASaida) << Linhas(r.Erros);
  }
}

const TLinhaEmissao* LinhaDaClasse(const std::string& AClasse) {
  for (const TLinhaEmissao& l : TabelaEmissao())
    if ("TVORuNFSeProvider" + l.Classe == AClasse) return &l;
  return nullptr;
}

TEST(VarreduraEmissaoTabela, UmaLinhaPorClasse) {
  std::vector<std::string> nomes;
  for (const TLinhaEmissao& l : TabelaEmissao()) {
    nomes.push_back("TVORuNFSeProvider" + l.Classe);
    EXPECT_EQ(Saidas(l.UmaNota).size(), std::size(kModos)) << l.Classe;
    EXPECT_EQ(Saidas(l.DuasNotas).size(), std::size(kModos)) << l.Classe;
  }
  testnfse::ConferirTabelaDaVarredura(nomes);
}

NFSE_VARREDURA(Emissao, [](const testnfse::TClasseVarrida& c) {
  const TLinhaEmissao* linha = LinhaDaClasse(c.Classe);
  ASSERT_NE(linha, nullptr) << "sem linha na tabela";
  TAmbienteEmissao e(c, *linha);
  ASSERT_TRUE(e.nfse.Provider());
  for (int notas : {1, 2}) {
    const std::vector<std::string> saidas = Saidas(notas == 1 ? linha->UmaNota : linha->DuasNotas);
    for (std::size_t m = 0; m < saidas.size() && m < std::size(kModos); ++m)
      ExecutarEmissao(e, *linha, notas, static_cast<int>(m), saidas[m]);
  }
});

}  // namespace emissao_varredura
