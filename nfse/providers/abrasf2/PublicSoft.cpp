/*
 * Sets up a REST provider: each method POSTs its bare XML message to a path of its own, with
 * headers from the table, and the whole reply is the answer. A token request sends the access key
 * instead of the token, and a reply that is not XML is wrapped as one ABRASF message so the usual
 * reading reports it. Period consults are refused before sending, the token is read from
 * "Mensagem", and batch issues adjust the namespace parameters before the shared message builder
 * runs.
 */
#include "nfse/providers/abrasf2/PublicSoft.h"

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/Respostas.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// The path of each operation below the municipality's address.
std::string CaminhoPublicSoft(TMetodo AMetodo) {
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return "/api/enviar-lote-rps-envio";
    case TMetodo::tmRecepcionarSincrono: return "/api/enviar-lote-rps-sincrono-envio";
    case TMetodo::tmGerar: return "/api/gerar-nfse-envio";
    case TMetodo::tmConsultarLote: return "/api/consultar-lote-rps-envio";
    case TMetodo::tmConsultarNFSePorRps: return "/api/consultar-nfse-rps-envio";
    case TMetodo::tmConsultarNFSeServicoPrestado: return "/api/consultar-nfse-servico-prestado-envio";
    case TMetodo::tmConsultarNFSeServicoTomado: return "/api/consultar-nfse-servico-tomado-envio";
    case TMetodo::tmCancelarNFSe: return "/api/cancelar-nfse-envio";
    case TMetodo::tmSubstituirNFSe: return "/api/substituir-nfse-envio";
    // Of the methods Servicos() registers, only tmGerarToken reaches this branch.
    default: return "/api/gerar-token";
  }
}

// The message as it is (the asynchronous batch after an XML declaration);
// the whole reply is the answer.
TServicoNFSe OperacaoPublicSoft(TMetodo AMetodo) {
  return {.Acao = "",
          .Corpo = AMetodo == TMetodo::tmRecepcionar ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>{dados}" : "{dados}",
          .Embutir = TEmbutirMensagem::emXml,
          .Caminho = CaminhoPublicSoft(AMetodo)};
}

std::map<TMetodo, TServicoNFSe> Servicos() {
  std::map<TMetodo, TServicoNFSe> r;
  using enum TMetodo;
  // Ten methods, the range consult not among them; PrepararConsultaNFSe refuses the period consult
  // it would serve.
  for (TMetodo m : {tmRecepcionar, tmConsultarLote, tmConsultarNFSePorRps, tmConsultarNFSeServicoPrestado,
                    tmConsultarNFSeServicoTomado, tmCancelarNFSe, tmGerar, tmRecepcionarSincrono, tmSubstituirNFSe,
                    tmGerarToken})
    r.emplace(m, OperacaoPublicSoft(m));
  return r;
}

}  // namespace

void TVORuNFSeWebservicePublicSoft203::DefinirCabecalhosHttp(THttpHeader& AHeaders) {
  // The operations take their headers from the table (the token as
  // "{Token}", so one the service refuses with HTTP 401 is dropped); the
  // token request sends the access key in its place.
  TVORuNFSeWebserviceRest::DefinirCabecalhosHttp(AHeaders);
  if (Metodo() == TMetodo::tmGerarToken) {
    const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
    AHeaders.AddHeader("codigoCidade", e.WSSenha);
    AHeaders.AddHeader("token", e.WSChaveAcesso);
  }
  // Only environment code 1 adds "producao: true"; any other code sends no such header.
  if (FPConfiguracoes->WebServices().AmbienteCodigo() == 1) AHeaders.AddHeader("producao", "true");
}

std::string TVORuNFSeWebservicePublicSoft203::TratarXmlRetornado(const std::string& aXML) {
  // Only a reply with both '<' and '>' goes the XML way; a bare text such as "Token inválido"
  // becomes the "Mensagem" of a single item with empty code and correction, so the usual list
  // reading sees it.
  if (aXML.find('<') != std::string::npos && aXML.find('>') != std::string::npos)
    return TVORuNFSeWebserviceRest::TratarXmlRetornado(aXML);
  return limpeza::DecodificarEntidadesXml(
      "<a><ListaMensagemRetorno><MensagemRetorno><Codigo></Codigo><Mensagem>" + EscaparTextoXml(aXML) +
      "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno></a>");
}

const TDialetoABRASFv2& TVORuNFSeProviderPublicSoft203::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.Servicos = [] {
                         // The ABRASF 2 set from ServicosABRASFv2Sem with an empty list, plus the
                         // token request.
                         TVORuNFSeServicosDispobilizados s = ServicosABRASFv2Sem({});
                         s.GerarToken = true;
                         return s;
                       }()},
      .Web = {.Transporte = TTransporteNFSe::Rest,
              .MimeType = "application/xml",
              .MetodoHttp = "POST",
              .Servicos = Servicos(),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarQuebrasDeLinha, &RetirarPrefixosPadrao},
              .CabecalhosHttp = {{"codigoCidade", "{WSSenha}"}, {"token", "{Token}"}}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
      .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerLogin = true, .RequerChaveAcesso = true},
      .SemValidarSchema = true,
  };
  return d;
}

void TVORuNFSeProviderPublicSoft203::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // Other consult types go to the shared preparation; a period consult is recorded as the
  // range-consult method with error X999, and no message is built here.
  if (Response.InfConsultaNFSe.tpConsulta != TtpConsulta::tcPorPeriodo) {
    TVORuNFSeProviderComClasses::PrepararConsultaNFSe(Response);
    return;
  }
  Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  Response.Erros.NovoCodigo("X999", std::string(kServicoNaoImplementado));
}

void TVORuNFSeProviderPublicSoft203::PrepararGerarToken(TNFSeGerarTokenResponse& Response) {
  // Clears the response and leaves the outgoing file empty: the credentials go in the headers
  // DefinirCabecalhosHttp adds for tmGerarToken.
  Response.Clear();
  Response.ArquivoEnvio.clear();
}

void TVORuNFSeProviderPublicSoft203::TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) {
  // "Mensagem" under any prefix and in any letter case.
  const std::string texto = limpeza::ConteudoElementoOuVazio(Response.ArquivoRetorno, "Mensagem");
  // The test looks for lower-case "erro": a "Mensagem" of "abc123" becomes the token with Sucesso
  // left as it is, while one holding "erro" has the reply parsed for its messages, a parse failure
  // becoming X999 with the exception text.
  if (texto.find("erro") == std::string::npos) {
    Response.Token = texto;
    return;
  }
  try {
    dfe::TVORuXmlDocument documento;
    documento.LoadFromXml(Response.ArquivoRetorno);
    LerMensagensRetorno(documento.Root(), Response);
  } catch (const std::exception& e) {
    Response.Erros.NovoCodigo("X999", e.what());
  }
  // Success only when no error was recorded.
  Response.Sucesso = Response.Erros.Count() == 0;
}

void TVORuNFSeProviderPublicSoft203::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // Asynchronous, synchronous and test modes count as batches: a NameSpace value N becomes " N"
  // and NameSpace2 and IdAttr are emptied; single issues send NameSpace empty. The base builder
  // then works from these Params.
  const bool lote = Response.ModoEnvio == TmodoEnvio::meLoteAssincrono ||
                    Response.ModoEnvio == TmodoEnvio::meLoteSincrono || Response.ModoEnvio == TmodoEnvio::meTeste;
  if (lote) {
    Params.NameSpace = " " + Params.NameSpace;
    Params.NameSpace2.clear();
    Params.IdAttr.clear();
  } else {
    Params.NameSpace.clear();
  }
  TVORuNFSeProviderComClasses::GerarMsgDadosEmitir(Response, Params);
}

}  // namespace nfse
