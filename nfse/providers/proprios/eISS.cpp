/*
 * Implements the eISS provider: a REST JSON dialect that first gets a bearer token with the access
 * key, CNPJ and city code, then posts the notes as one Base64-encoded batch. AjustarTagRps adds a
 * trailing comma to each note, and GerarMsgDadosEmitir drops the last one and wraps the list in
 * {"Notas":[...]}. A reply starting with "{" is read for a "message" that becomes error "X999".
 */
#include "nfse/providers/proprios/eISS.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Base64.h"
#include "platform/Text.h"

namespace nfse {

namespace {

const TDialetoWebNFSe kWebeISS{
    .Transporte = TTransporteNFSe::Rest,
    .MimeType = "application/json",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerarToken,
                  {.Caminho = "/Api/Integracao/Token"}},
                 {TMetodo::tmRecepcionar, {.Caminho = "/Api/Importacao/NotaFiscal/Prestador"}}},
    .Limpezas = {&limpeza::RecodificarUtf8ComDeclaracao, &limpeza::RemoverDeclaracaoXml,
                 &limpeza::RetirarQuebrasDeLinha, &limpeza::SubstituirTexto<"\"}\"}", "\"}}">},
    .CabecalhosHttp = {{"Authorization", "Bearer {Token}"}, {"Connection", "keep-alive"}, {"Accept", "*/*"}},
    .StatusHttpDeErro = true,
};

const TConfiguracaoDialetoNFSe kConfiguracaoeISS{
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true, .GerarToken = true},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAcesso = true},
    .ConsultaNFSe = false,
    .ValidarSchemas = false,
    .FormatoArquivos = TFormatoArq::tfaJson,
};

// A JSON reply's non-empty "message" as the row "X999".
void LerMensagemJson(const std::string& ATexto, TNFSeWebserviceResponse& Response) {
  const std::string mensagem = json::TextoJson(json::LerObjetoJson(ATexto), "message");
  if (mensagem.empty()) return;
  TNFSeEventoCollectionItem& e = Response.Erros.New();
  e.Codigo = "X999";
  e.Descricao = mensagem;
}

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProvidereISS::ConfiguracaoDialeto() const { return &kConfiguracaoeISS; }
const TDialetoWebNFSe* TVORuNFSeProvidereISS::DialetoWeb() const { return &kWebeISS; }

// Two notes A and B reach GerarMsgDadosEmitir as "A,B,".
std::string TVORuNFSeProvidereISS::AjustarTagRps(const std::string& AXml) { return AXml + ","; }

void TVORuNFSeProvidereISS::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  std::string notas = Params.Xml;
  if (!notas.empty()) notas.pop_back();
  // From "A,B," this builds {"Notas":[A,B]} with every CR and LF removed before encoding. An empty
  // input gives {"Notas":[]}.
  const std::string lote = platform::ReplaceAll(platform::ReplaceAll("{\"Notas\":[" + notas + "]}", "\r", ""), "\n", "");
  Response.ArquivoEnvio = platform::EncodeBase64(lote);
}

void TVORuNFSeProvidereISS::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    // Only a reply starting with "{" is read as JSON; any other reply adds no error here.
    if (Response.ArquivoRetorno.front() == '{') LerMensagemJson(Response.ArquivoRetorno, Response);
  });
}

void TVORuNFSeProvidereISS::PrepararGerarToken(TNFSeGerarTokenResponse& Response) {
  const TGeralConfNFSe& g = Owner().Configuracoes().Geral();
  // The city code is written as decimal text through std::to_string.
  Response.ArquivoEnvio = json::EscreverJson({{"AccessKey", g.Emitente.WSChaveAcesso},
                                              {"Documento", g.Emitente.CNPJ},
                                              {"CodigoCidade", std::to_string(g.CodigoMunicipio())}});
}

void TVORuNFSeProvidereISS::TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) {
  // A refused request (an HTML page, a JSON error) is never taken as the token.
  if (RecusaHttp(Response)) return;
  campos::LerRetornoComGuarda(Response, [&] {
    // Any accepted reply not starting with "{" is stored whole as the token. A JSON reply is read
    // only for its "message".
    if (Response.ArquivoRetorno.front() != '{')
      Response.Token = Response.ArquivoRetorno;
    else
      LerMensagemJson(Response.ArquivoRetorno, Response);
  });
}

}  // namespace nfse
