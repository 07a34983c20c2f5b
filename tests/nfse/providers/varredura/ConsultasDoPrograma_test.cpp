// The download window's two NFS-e consults on every provider class, started
// as the window starts them: the notes the company issued (by period, or as
// the services-provided consult of note "1" for the providers the window
// names) and the services it took (by period, and by taker for the
// municipalities the window asks so), on a component set up as the window
// sets it up (the company's CNPJ, registration and name; no web-service
// user, password or key). Each consult either reaches the service with the
// operation, SOAP action and message its provider gives, or ends before
// anything is sent as its provider says: one error row ("X001", "X999" of
// the client's refusal, a missing value), or the raised "Serviço não
// implementado para este provedor.". A class whose consult changes road
// shows up as a row that no longer matches.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ConsultasDaJanela.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/support/VarreduraClasses.h"
#include "platform/DateTime.h"
#include "windows/download/ConsultaNFSe.h"

namespace varredura_consultas_programa {

// What one consult did, as one line.
//   "envia <ação> | <operação> | <mensagem>": one request; the SOAP action
//     (the fake service's address as "{servico}"), the operation (the
//     first element of the SOAP body, or the path and query of a request
//     without envelope) and the root element of the message (empty when
//     the message is not XML);
//   "recusa <código>[: <texto>]": one error row, nothing sent ("X999"
//     alone: the client's refusal "Erro de Conexão: Serviço não
//     implementado para este provedor.");
//   "levanta": "Serviço não implementado para este provedor." raised,
//     nothing sent.
std::string Envia(const std::string& AAcao, const std::string& AOperacao, const std::string& AMensagem) {
  // Builds the line of a consult that reached the service, with the fields joined by " | ". An
  // empty field stays empty, so Envia("", "/ws", "X") gives "envia  | /ws | X", with two spaces
  // after "envia". Resultado builds its actual line through this same function, so expected and
  // actual are formatted alike.
  return "envia " + AAcao + " | " + AOperacao + " | " + AMensagem;
}
// The text is appended only when given: Recusa("X001") gives "recusa X001" and Recusa("X999", "t")
// gives "recusa X999: t". Resultado drops the description of every code other than X999, so rows
// name those codes alone.
std::string Recusa(const std::string& ACodigo, const std::string& ATexto = {}) {
  return "recusa " + ACodigo + (ATexto.empty() ? "" : ": " + ATexto);
}
// Resultado yields this bare word only for the exact raised message with no request sent and no
// error row. Any other raise gives a longer line that matches no row.
const std::string kLevanta = "levanta";
// An X999 row carrying exactly this description is reported as bare "recusa X999". An X999 row
// with any other text keeps that text in the line, as kSemUsuarioIPM does for IPM.
const std::string kRecusaDoCliente = "Erro de Conexão: Serviço não implementado para este provedor.";

// The expected outcome of a class's consults, from its provider's
// documented road.
struct TConsultasDaClasse {
  // The key of Tabela. PorClasse fills the map with emplace, so if a class appeared twice only its
  // first row would count.
  std::string Classe;
  std::string Prestados;       // the issued notes (as the window asks them)
  std::string Tomados;         // the taken ones, by period
  // Left empty for every class the window does not ask by taker; the sweep then skips that consult
  // and compares empty with empty. UmaLinhaPorClasse requires this field to be non-empty for
  // exactly the classes in ClassesPorTomador.
  std::string PorTomador = {};  // the taken ones, by taker: the classes the window asks so
};

// ABRASF 2 consults whose binding names the operation after the consult:
// the SOAP action AAcao + name, the operation element APrefixo + name +
// ASufixo, the message "<name>Envio"; the standard binding's is
// "http://nfse.abrasf.org.br/<name>" in "nfse:<name>Request".
const std::string kPrestado = "ConsultarNfseServicoPrestado";
const std::string kTomado = "ConsultarNfseServicoTomado";
// An empty AAcao stays empty instead of becoming the bare name, for bindings that send no action.
// For example, EnviaConsulta(kTomado, "", "e:") gives "envia  | e:ConsultarNfseServicoTomado |
// ConsultarNfseServicoTomadoEnvio".
std::string EnviaConsulta(const std::string& ANome, const std::string& AAcao, const std::string& APrefixo,
                          const std::string& ASufixo = {}) {
  return Envia(AAcao.empty() ? std::string() : AAcao + ANome, APrefixo + ANome + ASufixo, ANome + "Envio");
}
std::string EnviaAbrasf2(const std::string& ANome) {
  return EnviaConsulta(ANome, "http://nfse.abrasf.org.br/", "nfse:", "Request");
}
// IPM 1.00's multipart form needs the web-service user, which the window
// leaves empty: every exchange stops before anything is sent.
const std::string kSemUsuarioIPM =
    "Erro de Conexão: O provedor IPM necessita que a propriedade: Configuracoes.Geral.Emitente.WSUser seja informada.";

// One row per class. The ABRASF 2 classes whose client offers the consult
// of services provided send the notes issued in a period as that consult,
// with the dates (their providers' road is the range consult, whose message
// has no dates: a period consult would return the notes of no period); a
// class without it sends the range consult ("ConsultarNfseFaixaEnvio") or
// ends in its client's refusal. São Paulo sends the notes issued in a period
// as its consult of issued notes ("PedidoConsultaNFePeriodo"), not as a
// consult by number without a number ("X108"). Both mends: nfse/README.md.
const std::vector<TConsultasDaClasse> kConsultasDasClasses{
    {"TVORuNFSeProvider4R200", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderABase201", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderADPM203", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderAEG202",
     EnviaConsulta(kPrestado, "urn:uWSPortalInteg-IWSPortalInteg#", "urn:"),
     EnviaConsulta(kTomado, "urn:uWSPortalInteg-IWSPortalInteg#", "urn:")},
    {"TVORuNFSeProviderAbaco",
     Envia("http://nfse.teste.gov.br/wsaction/ACONSULTARNFSE.Execute",
           "e:ConsultarNfse.Execute",
           "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderAbaco101",
     Envia("http://nfse.teste.gov.br/wsaction/ACONSULTARNFSE.Execute",
           "e:ConsultarNfse.Execute",
           "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderAbaco204",
     Envia("http://nfse.teste.gov.br/wsaction/AA24_CONSULTARNFSESERVICOPRESTADO.Execute",
           "e:A24_ConsultarNfseServicoPrestado.Execute",
           "ConsultarNfseServicoPrestadoEnvio"),
     Envia("http://nfse.teste.gov.br/wsaction/AA24_CONSULTARNFSESERVICOTOMADO.Execute",
           "e:A24_ConsultarNfseServicoTomado.Execute",
           "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderActcon201",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/ws/", "nfse:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/ws/", "nfse:", "Request")},
    {"TVORuNFSeProviderActcon202",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/ws/", "nfse:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/ws/", "nfse:", "Request")},
    {"TVORuNFSeProviderAdm201", Recusa("X119"), Recusa("X119")},
    {"TVORuNFSeProviderAgili", Recusa("X105"), kLevanta},
    {"TVORuNFSeProviderAspec", kLevanta, kLevanta},
    {"TVORuNFSeProviderAssessorPublico", kLevanta, kLevanta},
    {"TVORuNFSeProviderAsten202",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/", "nfse:"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/", "nfse:")},
    {"TVORuNFSeProviderBHISS", Recusa("X001"), Recusa("X001")},
    {"TVORuNFSeProviderBauhaus", kLevanta, kLevanta},
    {"TVORuNFSeProviderBetha", Envia("", "ns3:ConsultarNfseEnvio", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderBetha202",
     Envia("ConsultarNfseServicoPrestadoEnvio",
           "tns:ConsultarNfseServicoPrestado",
           "ConsultarNfseServicoPrestadoEnvio"),
     Envia("ConsultarNfseServicoTomadoEnvio", "tns:ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderCIGA",
     Envia("http://nfse.abrasf.org.br/ConsultarNfse", "nfse:ConsultarNfseRequest", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderCTA200", kLevanta, kLevanta},
    {"TVORuNFSeProviderCTAConsult", kLevanta, kLevanta},
    {"TVORuNFSeProviderCenti202", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderCitta203",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/", "nfse:", "Envio"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/", "nfse:", "Envio")},
    {"TVORuNFSeProviderConam", kLevanta, kLevanta},
    {"TVORuNFSeProviderContass", Envia("", "e:ConsultarNfse", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderCoplan201",
     Envia("Tributarioaction/ANFSE_WEB_SERVICE.CONSULTARNFSESERVICOPRESTADO",
           "trib:nfse_web_service.CONSULTARNFSESERVICOPRESTADO",
           "ConsultarNfseServicoPrestadoEnvio"),
     Envia("Tributarioaction/ANFSE_WEB_SERVICE.CONSULTARNFSESERVICOTOMADO",
           "trib:nfse_web_service.CONSULTARNFSESERVICOTOMADO",
           "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderDBSeller", Envia("", "e:ConsultarNfse", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderDBSeller204", EnviaConsulta(kPrestado, "", "e:"), EnviaConsulta(kTomado, "", "e:")},
    {"TVORuNFSeProviderDSF", Envia("", "nfse:ConsultarNfseV3", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderDSF200", EnviaConsulta(kPrestado, "", "nfse:"), EnviaConsulta(kTomado, "", "nfse:")},
    {"TVORuNFSeProviderDSF203", EnviaConsulta(kPrestado, "", "nfse:"), EnviaConsulta(kTomado, "", "nfse:")},
    // Without a consult of services provided: the range consult.
    {"TVORuNFSeProviderDataSmart202",
     Envia("http://nfse.teste.gov.br/wsConsultarNfseFaixa", "dat:ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio"),
     Recusa("X999")},
    {"TVORuNFSeProviderDeISS203",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/ws/", "tns:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/ws/", "tns:", "Request")},
    {"TVORuNFSeProviderDesenvolve203", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderDigifred200",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/", "ns2:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/", "ns2:", "Request")},
    {"TVORuNFSeProviderEL", kLevanta, kLevanta},
    {"TVORuNFSeProviderEL204",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/", "nfse:"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/", "nfse:")},
    {"TVORuNFSeProviderElmar202",
     Envia("", "/ws", "ConsultarNfseServicoPrestadoEnvio"),
     Envia("", "/ws", "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderEloTech203",
     EnviaConsulta(kPrestado, "", "", "Envio"),
     EnviaConsulta(kTomado, "", "", "Envio")},
    {"TVORuNFSeProviderEquiplano", kLevanta, kLevanta},
    {"TVORuNFSeProviderEtherium203",
     Envia("http://nfse.teste.gov.br/wsConsultarNfsePorFaixa", "ConsultarNfsePorFaixa", "ConsultarNfseFaixaEnvio"),
     Recusa("X999")},
    {"TVORuNFSeProviderEtherium204",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/ws#", "ws:"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/ws#", "ws:")},
    {"TVORuNFSeProviderFGMaiss", kLevanta, kLevanta},
    {"TVORuNFSeProviderFISSLex",
     Envia("FISS-LEXaction/AWS_CONSULTANFSE.Execute", "fiss:WS_ConsultaNfse.Execute", "Prestador"),
     Recusa("X001")},
    {"TVORuNFSeProviderFacundo", kLevanta, kLevanta},
    {"TVORuNFSeProviderFiorilli200",
     Envia("consultarNfseServicoPrestado", "ws:consultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio"),
     Envia("consultarNfseServicoTomado", "ws:consultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderFisco203",
     Envia("http://nfse.teste.gov.br/ws/consultarNfseServicoPrestado",
           "nfse:consultarNfseServicoPrestado",
           "ConsultarNfseServicoPrestadoEnvio"),
     Envia("http://nfse.teste.gov.br/ws/consultarNfseServicoTomado",
           "nfse:consultarNfseServicoTomado",
           "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderFuturize202", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderGeisWeb", kLevanta, kLevanta},
    {"TVORuNFSeProviderGestaoISS202", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderGiap", kLevanta, kLevanta},
    {"TVORuNFSeProviderGinfes", Envia("", "ns1:ConsultarNfseV3", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderGiss204", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderGovBr",
     Envia("http://tempuri.org/INFSEConsultas/ConsultarNfse", "tem:ConsultarNfse", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderGovDigital200", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderGovDigital201", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderGoverna", kLevanta, kLevanta},
    {"TVORuNFSeProviderHorus",
     Envia("https://teste.horusnfse.com.br/service?wsdl#ConsultarNfseEnvio",
           "ser:ConsultarNfseEnvio",
           "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderIPM", Recusa("X999", kSemUsuarioIPM), Recusa("X999", kSemUsuarioIPM)},
    {"TVORuNFSeProviderIPM101", Envia("", "/ws?formato_saida=2", ""), Envia("", "/ws?formato_saida=2", "")},
    {"TVORuNFSeProviderIPM204",
     Envia("net.atende#ConsultarNfseServicoPrestadoEnvio",
           "net:ConsultarNfseServicoPrestadoEnvio",
           "ConsultarNfseServicoPrestadoEnvio"),
     Recusa("X999")},
    {"TVORuNFSeProviderISSBarueri",
     kLevanta,
     Envia("http://www.barueri.sp.gov.br/nfe/ConsultaNFeRecebidaPeriodo",
           "nfe:ConsultaNFeRecebidaPeriodo",
           "NFeRecebidaPeriodo")},
    {"TVORuNFSeProviderISSCamacari201", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderISSCambe", Envia("", "ConsultarNFSeRequest", "servicosTomados"), kLevanta},
    {"TVORuNFSeProviderISSCampinas", kLevanta, kLevanta},
    // The window asks Campinas by period, not by number "1".
    {"TVORuNFSeProviderISSCampinas203", EnviaConsulta(kPrestado, "", "nfse:"), EnviaConsulta(kTomado, "", "nfse:")},
    {"TVORuNFSeProviderISSCuritiba",
     Envia("http://iss.curitiba.pr.gov.br/ConsultarNfse", "ConsultarNfse", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderISSDSF", kLevanta, kLevanta},
    {"TVORuNFSeProviderISSDigital200", EnviaConsulta(kPrestado, "", "ws:"), EnviaConsulta(kTomado, "", "ws:")},
    {"TVORuNFSeProviderISSFortaleza", Envia("", "ns1:ConsultarNfseV3", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderISSGoiania200", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderISSIntel",
     Envia("http://nfse.teste.gov.br/ws/ConsultarNfse", "urn:ConsultarNfse", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderISSJoinville204", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderISSLegal203", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderISSLencois", kLevanta, kLevanta},
    {"TVORuNFSeProviderISSMap", kLevanta, kLevanta},
    {"TVORuNFSeProviderISSNatal", Envia("", "wsn:ConsultarNfseRequest", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderISSNet",
     Envia("http://www.issnetonline.com.br/webservice/nfd/ConsultarNfse", "ConsultarNfse", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderISSNet204",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/", "nfse:"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/", "nfse:")},
    {"TVORuNFSeProviderISSPortoVelho200", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderISSRecife",
     Envia("http://nfse.recife.pe.gov.br/ConsultarNfse", "ConsultarNfseRequest", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderISSRio",
     Envia("http://notacarioca.rio.gov.br/ConsultarNfse", "ConsultarNfseRequest", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderISSSJP",
     Envia("ConsultarNfseV3", "nfse:nfse_ConsultarNfseV3", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderISSSalvador",
     Envia("http://tempuri.org/IConsultaNfse/ConsultarNfse", "tem:ConsultarNfse", "ConsultarNfseEnvio"),
     Recusa("X001")},
    // The window asks São Paulo by taker.
    {"TVORuNFSeProviderISSSaoPaulo",
     Envia("http://www.prefeitura.sp.gov.br/nfe/ws/consultaNFeEmitidas",
           "nfe:ConsultaNFeEmitidasRequest",
           "PedidoConsultaNFePeriodo"),
     Recusa("X127"),
     Envia("http://www.prefeitura.sp.gov.br/nfe/ws/consultaNFeRecebidas",
           "nfe:ConsultaNFeRecebidasRequest",
           "PedidoConsultaNFePeriodo")},
    {"TVORuNFSeProviderISSVitoria200",
     EnviaConsulta(kPrestado, "http://www.abrasf.org.br/nfse.xsd/", ""),
     EnviaConsulta(kTomado, "http://www.abrasf.org.br/nfse.xsd/", "")},
    {"TVORuNFSeProviderISSe201",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/ws/#", "ws:"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/ws/#", "ws:")},
    {"TVORuNFSeProviderInfisc", Envia("", "obterLoteNotaFiscalRequest", "pedidoLoteNFSe"), kLevanta},
    {"TVORuNFSeProviderInfisc101", Envia("", "obterLoteNotaFiscalRequest", "pedidoLoteNFSe"), kLevanta},
    {"TVORuNFSeProviderInfisc201", EnviaConsulta(kPrestado, "", ""), EnviaConsulta(kTomado, "", "")},
    {"TVORuNFSeProviderInfisc203", EnviaConsulta(kPrestado, "", ""), EnviaConsulta(kTomado, "", "")},
    {"TVORuNFSeProviderIntertec", kLevanta, kLevanta},
    {"TVORuNFSeProviderIsaneto203",
     EnviaConsulta(kPrestado, "", "nfse:", "Request"),
     EnviaConsulta(kTomado, "", "nfse:", "Request")},
    {"TVORuNFSeProviderKalana", Envia("", "wsn:ConsultarNfseRequest", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderLexsom",
     Envia("http://tempuri.org/ConsultaNFSE", "ConsultaNFSE", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderLibre204", EnviaConsulta(kPrestado, "", "nfse:"), EnviaConsulta(kTomado, "", "nfse:")},
    {"TVORuNFSeProviderLink3200",
     Envia("consultarNfseServicoPrestado", "tns:consultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio"),
     Envia("consultarNfseServicoTomado", "tns:consultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderMegaSoft200", Recusa("X001"), Recusa("X001")},
    {"TVORuNFSeProviderMetropolisWeb", Envia("", "end:ConsultarNfse", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderMitra200",
     EnviaConsulta(kPrestado, "", "ns2:", "Request"),
     EnviaConsulta(kTomado, "", "ns2:", "Request")},
    {"TVORuNFSeProviderModernizacaoPublica202",
     EnviaConsulta(kPrestado, "", "def:"),
     EnviaConsulta(kTomado, "", "def:")},
    {"TVORuNFSeProviderNEAInformatica200",
     EnviaConsulta(kPrestado, "", "nfse:"),
     EnviaConsulta(kTomado, "", "nfse:")},
    {"TVORuNFSeProviderNFEletronica",
     Envia("http://www.nfeletronica.com.br/ws_nf/WS_NF_Serv.asmx/ConsultaXmlNota", "ws:ConsultaXmlNota", "numNota"),
     Recusa("X001")},
    {"TVORuNFSeProviderNFSeBrasil",
     Envia("urn:loterpswsdl#tm_lote_rps_service.consultarNFSE", "urn:tm_lote_rps_service.consultarNFSE", ""),
     Envia("urn:loterpswsdl#tm_lote_rps_service.consultarNFSE", "urn:tm_lote_rps_service.consultarNFSE", "")},
    {"TVORuNFSeProviderNotaInteligente200", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderPRODAUB204", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderPadraoNacional", kLevanta, kLevanta},
    {"TVORuNFSeProviderPrescon", Recusa("X125"), kLevanta},
    {"TVORuNFSeProviderPriMax", kLevanta, kLevanta},
    {"TVORuNFSeProviderProdata201",
     EnviaConsulta(kPrestado, "http://services.nfse/", "ser:", "Request"),
     EnviaConsulta(kTomado, "http://services.nfse/", "ser:", "Request")},
    {"TVORuNFSeProviderPronim",
     Envia("http://tempuri.org/INFSEConsultas/ConsultarNfse", "tem:ConsultarNfse", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderPronim202",
     EnviaConsulta(kPrestado, "http://tempuri.org/INFSEConsultas/", "tem:"),
     EnviaConsulta(kTomado, "http://tempuri.org/INFSEConsultas/", "tem:")},
    {"TVORuNFSeProviderPronim203",
     EnviaConsulta(kPrestado, "http://tempuri.org/INFSEConsultas/", "tem:"),
     EnviaConsulta(kTomado, "http://tempuri.org/INFSEConsultas/", "tem:"),
     EnviaConsulta(kTomado, "http://tempuri.org/INFSEConsultas/", "tem:")},
    // It binds the services provided, yet refuses the period consult as its
    // provider does (no range consult).
    {"TVORuNFSeProviderPublicSoft203",
     Recusa("X999"),
     Envia("", "/ws/api/consultar-nfse-servico-tomado-envio", "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderPublica", Envia("", "ns2:ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderRLZ", kLevanta, kLevanta},
    {"TVORuNFSeProviderRLZ203", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderSH3200", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderSSInformatica203", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderSaatri201",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/Infse/", "nfse:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/Infse/", "nfse:", "Request")},
    {"TVORuNFSeProviderSaatri203",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/Infse/", "nfse:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/Infse/", "nfse:", "Request")},
    {"TVORuNFSeProviderSafeWeb200",
     Envia("http://tempuri.org/ConsultarNfseFaixa", "ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio"),
     Recusa("X999")},
    {"TVORuNFSeProviderSam", kLevanta, kLevanta},
    {"TVORuNFSeProviderSiam200", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderSiapNet200", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderSiapSistemas203", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderSiappa", kLevanta, kLevanta},
    {"TVORuNFSeProviderSiat", kLevanta, kLevanta},
    {"TVORuNFSeProviderSigCorp203",
     EnviaConsulta(kPrestado, "http://tempuri.org/", "tem:"),
     EnviaConsulta(kTomado, "http://tempuri.org/", "tem:")},
    {"TVORuNFSeProviderSigCorp204",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/ws/#", "ws:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/ws/#", "ws:", "Request")},
    {"TVORuNFSeProviderSigISS", kLevanta, kLevanta},
    {"TVORuNFSeProviderSigISS101", kLevanta, kLevanta},
    {"TVORuNFSeProviderSigISS103", kLevanta, kLevanta},
    {"TVORuNFSeProviderSigISSWeb", kLevanta, kLevanta},
    {"TVORuNFSeProviderSigep200", Recusa("X119"), Recusa("X119")},
    {"TVORuNFSeProviderSilTecnologia", Envia("", "ns2:consultarNfse", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderSilTecnologia203",
     Envia("", "nfse:consultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio"),
     Envia("", "nfse:consultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderSimplISS",
     Envia("http://www.sistema.com.br/Sistema.Ws.Nfse/INfseService/ConsultarNfse",
           "sis:ConsultarNfse",
           "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderSimplISS203",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/INfseService/", "nfse:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/INfseService/", "nfse:", "Request")},
    {"TVORuNFSeProviderSimple", Envia("", "tem:ListarNotas", "dDataInicial"), kLevanta},
    {"TVORuNFSeProviderSintese204",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/ws/", "nfse:", "Envio"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/ws/", "nfse:", "Envio")},
    {"TVORuNFSeProviderSisPMJP202", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderSmarAPD", kLevanta, kLevanta},
    {"TVORuNFSeProviderSmarAPD203",
     Envia("", "nfse:consultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio"),
     Envia("", "nfse:consultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderSmarAPD204",
     Envia("", "nfse:consultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio"),
     Envia("", "nfse:consultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderSmart4", kLevanta, kLevanta},
    {"TVORuNFSeProviderSoftPlan", kLevanta, kLevanta},
    {"TVORuNFSeProviderSpeedGov", Envia("", "nfse:ConsultarNfse", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderSudoeste202", EnviaConsulta(kPrestado, "", "def:"), EnviaConsulta(kTomado, "", "def:")},
    {"TVORuNFSeProviderSysISS202",
     Envia("wsaction/AWS.CONSULTARNFSESERVICOPRESTADO",
           "ws:ws.CONSULTARNFSESERVICOPRESTADO",
           "ConsultarNfseServicoPrestadoEnvio"),
     Envia("wsaction/AWS.CONSULTARNFSESERVICOTOMADO",
           "ws:ws.CONSULTARNFSESERVICOTOMADO",
           "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderSystemPro201", Envia("", "ns2:ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio"), Recusa("X999")},
    {"TVORuNFSeProviderTcheInfo204", Recusa("X999"), Recusa("X999")},
    {"TVORuNFSeProviderTecnos201",
     Envia("http://tempuri.org/mConsultaNFSeServicosPrestados",
           "mConsultaNFSeServicosPrestados",
           "ConsultarNfseServicoPrestadoEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderThema", Envia("urn:consultarNfse", "consultarNfse", "ConsultarNfseEnvio"), Recusa("X001")},
    {"TVORuNFSeProviderTinus",
     Envia("http://www.tinus.com.br/WSNFSE.ConsultarNfse.ConsultarNfse", "tin:ConsultarNfse", "Arg"),
     Recusa("X001")},
    {"TVORuNFSeProviderTinus102",
     Envia("http://www.abrasf.org.br/nfse.xsd/WSNFSE.ConsultarNfse.ConsultarNfse",
           "tin:ConsultarNfse",
           "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderTiplan",
     Envia("http://www.nfe.com.br/ConsultarNfse", "ConsultarNfseRequest", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderTiplan203", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderTributus204",
     EnviaConsulta(kPrestado, "https://www.tributosmunicipais.com.br/nfse/api/", "api:", "Request"),
     EnviaConsulta(kTomado, "https://www.tributosmunicipais.com.br/nfse/api/", "api:", "Request")},
    {"TVORuNFSeProviderVersaTecnologia200",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/webservices/2.02/servicos#", "ns1:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/webservices/2.02/servicos#", "ns1:", "Request")},
    {"TVORuNFSeProviderVersaTecnologia201",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/webservice/servicos#", "ns1:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/webservice/servicos#", "ns1:", "Request")},
    {"TVORuNFSeProviderVersaTecnologia202",
     EnviaConsulta(kPrestado, "http://nfse.teste.gov.br/webservices/2.02/servicos#", "ns1:", "Request"),
     EnviaConsulta(kTomado, "http://nfse.teste.gov.br/webservices/2.02/servicos#", "ns1:", "Request")},
    {"TVORuNFSeProviderVirtual202",
     Envia("http://nfse.abrasf.org.braction/awsnfsebarradogarcas.CONSULTARNFSESERVICOPRESTADO",
           "nfse:ConsultarNfseServicoPrestadoRequest",
           "ConsultarNfseServicoPrestadoEnvio"),
     Envia("http://nfse.abrasf.org.braction/awsnfsebarradogarcas.CONSULTARNFSESERVICOTOMADO",
           "nfse:ConsultarNfseServicoTomadoRequest",
           "ConsultarNfseServicoTomadoEnvio")},
    {"TVORuNFSeProviderWebFisco", kLevanta, kLevanta},
    {"TVORuNFSeProviderWebISS",
     Envia("http://tempuri.org/INfseServices/ConsultarNfse", "ConsultarNfse", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProviderWebISS202", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
    {"TVORuNFSeProviderXTRTecnologia", kLevanta, kLevanta},
    {"TVORuNFSeProvidereGoverneISS", kLevanta, kLevanta},
    {"TVORuNFSeProvidereISS", kLevanta, kLevanta},
    {"TVORuNFSeProvidereReceita202",
     Envia("https://www.ereceita.net.br/ConsultarNfseFaixa",
           "nfs:ConsultarNfseFaixaRequest",
           "ConsultarNfseFaixaEnvio"),
     Recusa("X999")},
    {"TVORuNFSeProviderfintelISS200",
     EnviaConsulta(kPrestado, "http://www.fintel.com.br/WebService/", "web:"),
     EnviaConsulta(kTomado, "http://www.fintel.com.br/WebService/", "web:")},
    {"TVORuNFSeProviderfintelISS202",
     EnviaConsulta(kPrestado, "http://www.fintel.com.br/WebService/", "web:"),
     EnviaConsulta(kTomado, "http://www.fintel.com.br/WebService/", "web:")},
    {"TVORuNFSeProviderfintelISS204",
     EnviaConsulta(kPrestado, "http://nfse.abrasf.org.br/", "nfse:"),
     EnviaConsulta(kTomado, "http://nfse.abrasf.org.br/", "nfse:")},
    {"TVORuNFSeProvidergeNFe",
     Envia("urn:NFSE#ConsultarNfse", "ns1:ConsultarNfseRequest", "ConsultarNfseEnvio"),
     Recusa("X001")},
    {"TVORuNFSeProvideriiBrasil204", EnviaAbrasf2(kPrestado), EnviaAbrasf2(kTomado)},
};

// ---- Running the consults ----

std::string NomeLocal(const std::string& ANome) {
  // Strips the prefix up to the first colon: "soap:Envelope" gives "Envelope", "Envelope" stays as
  // it is, and "a:b:c" gives "b:c".
  const std::size_t p = ANome.find(':');
  return p == std::string::npos ? ANome : ANome.substr(p + 1);
}

// The name of the first element of a text (past a declaration or comment);
// empty when the text holds none.
std::string PrimeiroElemento(const std::string& ATexto) {
  // i is the position of the '<' being examined; each pass searches onward from it.
  std::size_t i = 0;
  while ((i = ATexto.find('<', i)) != std::string::npos) {
    // A '<' followed by '?' or '!' opens a declaration or comment, not an element, so the search
    // steps one past it and looks for the next '<'. A '<' that is the text's last character falls
    // through and yields an empty name.
    if (i + 1 < ATexto.size() && (ATexto[i + 1] == '?' || ATexto[i + 1] == '!')) {
      ++i;
      continue;
    }
    // The name ends at the first blank, '/' or '>': "<ns2:Foo a=\"1\">" gives "ns2:Foo" and
    // "<Foo/>" gives "Foo". With no terminator the name runs to the end of the text. The prefix is
    // kept; callers strip it with NomeLocal when they need the local name.
    const std::size_t f = ATexto.find_first_of(" \t\r\n/>", i + 1);
    return ATexto.substr(i + 1, f == std::string::npos ? std::string::npos : f - i - 1);
  }
  // No element was found, as for an empty message or one that is not XML. Rows such as IPM101's
  // expect this empty root.
  return {};
}

// The operation of a request: the first element inside its SOAP body, or
// its path and query when it has no envelope.
std::string Operacao(const fakes::RequisicaoNFSe& q) {
  const std::string& corpo = q.body;
  // The root's local name decides how the operation is read, so "soap:Envelope", "s:Envelope" and
  // an unprefixed "Envelope" are all treated as envelopes.
  const std::string raiz = NomeLocal(PrimeiroElemento(corpo));
  // Without an envelope, including an empty body, the operation is the request's target (path plus
  // query), as in the "/ws?formato_saida=2" expected for IPM101.
  if (raiz != "Envelope") return q.target;
  // The Body is located first by a prefixed ":Body", then by an unprefixed "<Body". The first
  // match is its opening tag, since the closing tag comes after it.
  std::size_t b = corpo.find(":Body");
  if (b == std::string::npos) b = corpo.find("<Body");
  // fim is the '>' that closes the Body's start tag, so any attributes on Body are skipped. A
  // missing Body leaves fim at npos.
  const std::size_t fim = b == std::string::npos ? b : corpo.find('>', b);
  // The operation is the first element after that tag, with its prefix kept (as in the rows'
  // "nfse:...Request"). The message root, by contrast, is stripped in Resultado. An envelope
  // without a Body gives an empty operation.
  return fim == std::string::npos ? std::string() : PrimeiroElemento(corpo.substr(fim + 1));
}

// Runs one consult and turns what it did into one line in the format of Envia, Recusa or kLevanta.
// AAntes is the number of requests recorded before this consult, so earlier consults on the same
// environment are not counted.
std::string Resultado(testnfse::AmbienteDialeto& a, std::size_t AAntes, const std::function<void()>& AConsultar) {
  std::string levantada;
  // Exceptions are caught here rather than propagated, so a raising consult still yields a
  // comparable line and the class's later consults still run.
  try {
    AConsultar();
  } catch (const std::exception& e) {
    levantada = e.what();
  }
  // The result is always read from ConsultaNFSe, whichever consult ran. Its error rows and
  // ArquivoEnvio are read right after this consult, before the next one starts.
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  // auto deduces a non-reference type, so the recorded requests are copied and stay fixed while
  // this function reads them.
  const auto requisicoes = a.servico.Requisicoes();
  // The requests this consult sent: for example, 3 recorded with AAntes 2 gives 1.
  const std::size_t enviados = requisicoes.size() - AAntes;
  // A raise matches kLevanta only when it is the exact message, nothing went out and no error row
  // was left. Otherwise the line carries the message and the request count, such as "levanta
  // <text> (pedidos: 1)", so the mismatch shows what happened.
  if (!levantada.empty())
    return levantada == "Serviço não implementado para este provedor." && enviados == 0 && r.Erros.Count() == 0
               ? kLevanta
               : "levanta " + levantada + " (pedidos: " + std::to_string(enviados) + ")";
  // When nothing was sent, the consult must have ended in exactly one error row. Zero or several
  // rows give a line naming the count, which matches no row of the table.
  if (enviados == 0) {
    if (r.Erros.Count() != 1) return "nada enviado, " + std::to_string(r.Erros.Count()) + " linhas de erro";
    const auto& e = r.Erros.Items(0);
    // The client's own refusal collapses to bare "recusa X999". Another X999 text, such as IPM's
    // missing-user message, stays in the line, and any other code is reported without its text.
    if (e.Codigo == "X999" && e.Descricao == kRecusaDoCliente) return Recusa("X999");
    if (e.Codigo == "X999") return Recusa("X999", e.Descricao);
    return Recusa(e.Codigo);
  }
  // More than one request for a single consult gives "<n> pedidos", which no row expects.
  if (enviados > 1) return std::to_string(enviados) + " pedidos";
  // With exactly one new request, the last one recorded belongs to this consult.
  const auto& q = requisicoes.back();
  // The action and operation pass through ComServicoMarcado, so the fake service's address reads
  // as "{servico}". The message root comes from ArquivoEnvio with its prefix stripped, and is
  // empty when that text holds no element.
  return Envia(a.ComServicoMarcado(q.acao), a.ComServicoMarcado(Operacao(q)), NomeLocal(PrimeiroElemento(r.ArquivoEnvio)));
}

// Built once, on first use, from kConsultasDasClasses and keyed by class. A function-local static
// is initialised only once, even under concurrent first calls.
const std::map<std::string, TConsultasDaClasse>& Tabela() {
  static const std::map<std::string, TConsultasDaClasse> tabela = consultas_da_janela::PorClasse(kConsultasDasClasses);
  return tabela;
}

TEST(VarreduraConsultasDoPrograma, UmaLinhaPorClasse) {
  std::vector<std::string> nomes;
  for (const TConsultasDaClasse& c : kConsultasDasClasses) nomes.push_back(c.Classe);
  // The table is checked against the sweep's own class list first; the by-taker rows are checked
  // next.
  testnfse::ConferirTabelaDaVarredura(nomes);
  // The window asks by taker in São Paulo and Mirassol: their classes, and
  // only they, have an expected outcome of that consult.
  const auto& porTomador = consultas_da_janela::ClassesPorTomador();
  // Exactly two classes come out of the municipalities the window asks by taker. A different count
  // means the window's list or those municipalities' classes changed.
  EXPECT_EQ(porTomador.size(), 2u);
  // A row has a by-taker expectation if and only if its class is in that set. This way each such
  // class is swept on that consult, and no other class is.
  for (const TConsultasDaClasse& c : kConsultasDasClasses)
    EXPECT_EQ(!c.PorTomador.empty(), porTomador.count(c.Classe) > 0) << c.Classe;
}

// Runs for every swept class: it looks up the class's row, sets the component up as the window
// does, answers every request with an empty SOAP 1.1 reply, and compares the three consults' lines
// with the row.
NFSE_VARREDURA(ConsultasDoPrograma, [](const testnfse::TClasseVarrida& c) {
  const auto linha = Tabela().find(c.Classe);
  // A class the sweep finds but the table lacks fails here instead of passing unchecked.
  ASSERT_NE(linha, Tabela().end()) << "classe sem linha na tabela";
  const TConsultasDaClasse& esperado = linha->second;
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(c);
  caso.CertificadoCliente = false;  // the service takes connections with or without one
  // The window's set-up: the company's data, no web-service credentials,
  // requests and replies saved.
  caso.Preparar = [](nfse::TVORuNFSe& n) {
    // Only the company name is added to the environment's set-up. No web-service user, password or
    // key is set, which is why IPM 1.00's exchanges stop before sending.
    n.Configuracoes().Geral().Emitente.RazSocial = "Empresa Teste Ltda";
    n.Configuracoes().WebServices().Salvar = true;
  };
  testnfse::AmbienteDialeto a(caso);
  // Every class in the table must resolve to a provider; without one the consults cannot run.
  ASSERT_TRUE(a.nfse.Provider());
  // The default reply is an empty SOAP 1.1 envelope for any request, so whatever a consult sends
  // gets an answer and only the request it built is compared.
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11(""));
  // One fixed period, with the start before the end, serves every consult of the class.
  const platform::TDateTime fim = platform::EncodeDate(2024, 3, 20);
  const platform::TDateTime inicio = platform::EncodeDate(2024, 2, 1);
  // The company's CNPJ as configured, passed to the taken-services consults the way the window
  // passes it.
  const std::string cnpj = a.nfse.Configuracoes().Geral().Emitente.CNPJ;

  // The first page of each, as the window asks it.
  const std::string prestados =
      Resultado(a, 0, [&] { download::PedePaginaPrestados(a.nfse, inicio, fim, 1); });
  // The count is taken just before this consult, so the issued-notes consult's requests are
  // excluded. false selects the consult by period; true, below, selects the one by taker.
  const std::string tomados = Resultado(a, a.servico.Requisicoes().size(), [&] {
    download::PedePaginaTomados(a.nfse, false, cnpj, inicio, fim, 1);
  });
  // Run only for classes whose row expects it; for the others both sides are empty and the
  // comparison holds.
  const std::string porTomador =
      esperado.PorTomador.empty() ? std::string() : Resultado(a, a.servico.Requisicoes().size(), [&] {
        download::PedePaginaTomados(a.nfse, true, cnpj, inicio, fim, 1);
      });
  // Each line is compared on its own, with a label naming the consult, so one class can report
  // several mismatches at once.
  EXPECT_EQ(prestados, esperado.Prestados) << "notas emitidas";
  EXPECT_EQ(tomados, esperado.Tomados) << "serviços tomados por período";
  EXPECT_EQ(porTomador, esperado.PorTomador) << "serviços tomados por tomador";
});

}  // namespace varredura_consultas_programa
