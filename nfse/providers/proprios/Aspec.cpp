#include "nfse/providers/proprios/Aspec.h"

#include "dfe/core/Exceptions.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/NotaJson.h"
#include "platform/Codepage.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using json::TJson;
using json::TextoJson;

const TDialetoWebNFSe kWebAspec{
    .Transporte = TTransporteNFSe::Rest,
    .MimeType = "application/json",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerar, {}}},
    .Limpezas = {&limpeza::RemoverDeclaracaoXml, &limpeza::SubstituirTexto<"\"}\"}", "\"}}">},
};

const TConfiguracaoDialetoNFSe kConfiguracaoAspec{
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true},
};

// A text the service wrote as UTF-8 and that came read as single bytes:
// its characters as Windows-1252 bytes, read again as UTF-8 (unchanged when
// they are no UTF-8).
std::string RelidoComoUtf8(const std::string& ATexto) {
  const std::string bytes = platform::Utf8ToCp1252(ATexto);
  return platform::IsValidUtf8(bytes) ? bytes : ATexto;
}

// The service's error object ("Message"): one error with the code inside
// its "Code" (characters 6 to 8), its texts and details, the items of
// "DetailError" last first.
void LerErroAspec(const TJson& ARaiz, TNFSeWebserviceResponse& Response) {
  const TJson* obj = json::MembroJson(ARaiz, "Message");
  if (!obj || !obj->is_object()) return;
  std::string detalhe;
  if (const TJson* itens = json::MembroJson(*obj, "DetailError"); itens && itens->is_array())
    for (const TJson& item : *itens) detalhe = (item.is_string() ? item.get<std::string>() : json::EscreverJson(item)) + "\r" + detalhe;
  const std::string codigo = TextoJson(*obj, "Code");
  TNFSeEventoCollectionItem& e = Response.Erros.New();
  e.Codigo = codigo.size() > 5 ? platform::Trim(codigo.substr(5, 3)) : std::string();
  e.Descricao = platform::TrimRight(TextoJson(*obj, "Message") + "\r" + TextoJson(*obj, "MessageDev"));
  e.Correcao = platform::TrimRight(TextoJson(*obj, "Detail") + "\r" + TextoJson(*obj, "DetailDev") + "\r" + detalhe);
}

}  // namespace

// ---- Provider ---------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderAspec::ConfiguracaoDialeto() const { return &kConfiguracaoAspec; }
const TDialetoWebNFSe* TVORuNFSeProviderAspec::DialetoWeb() const { return &kWebAspec; }

void TVORuNFSeProviderAspec::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  ConfigurarLeiauteJson(*this);
  ConfigGeral().Autenticacao.RequerChaveAutorizacao = true;
}

std::string TVORuNFSeProviderAspec::AjustarTagRps(const std::string& AXml) { return AXml; }

void TVORuNFSeProviderAspec::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  Response.ArquivoEnvio = Params.Xml;
}

void TVORuNFSeProviderAspec::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  const std::string& retorno = Response.ArquivoRetorno;
  if (retorno.empty()) {
    Response.Erros.NovoCodigo("X201");
    return;
  }
  if (retorno.front() == '[') {
    // An error as one object in brackets; a text that does not read is the
    // error itself.
    std::string texto = retorno;
    if (texto.back() == ']') texto = texto.substr(1, texto.size() - 2);
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    const TJson objeto = TJson::parse(texto, nullptr, false);
    e.Descricao = objeto.is_object() ? RelidoComoUtf8(TextoJson(objeto, "msg")) : retorno;
    Response.Sucesso = false;
    return;
  }
  if (retorno.front() != '{') {
    // A reply that is no JSON (an HTML page of the server) is no issued
    // note: an error, not a success without number.
    Response.Erros.NovoCodigo("X999", "O WebService não retornou um JSON válido: " + retorno.substr(0, 200));
    return;
  }
  const TJson raiz = json::LerObjetoJson(retorno);
  try {
    LerErroAspec(raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    if (!Response.Sucesso) return;
    Response.NumeroNota = TextoJson(raiz, "numeroNFSe");
    Response.CodigoVerificacao = TextoJson(raiz, "codigoVerificacao");
    if (TextoJson(raiz, "msg").find("AMBIENTE DE TESTE") != std::string::npos) {
      Response.Sucesso = false;
      Response.NumeroNota.clear();
      Response.DescSituacao = "ATENÇÃO! AMBIENTE DE TESTE PARA VALIDAÇÃO DE INTEGRAÇÃO.";
      TNFSeEventoCollectionItem& e = Response.Erros.New();
      e.Codigo = "X999";
      e.Descricao = TextoJson(raiz, "Mensagem");
      e.Correcao = "ENTRAR EM CONTATO COM A PREFEITURA PARA PEDIR A MUDANÇA PARA AMBIENTE EM PRODUÇÃO DO CNPJ DO EMISSOR";
    }
  } catch (const std::exception& e) {
    Response.Sucesso = false;
    Response.Erros.NovoCodigo("X999", e.what());
  }
}

// ---- Reader ------------------------------------------------------------------------------------------

std::string TNFSeR_Aspec::ComQuebras(const std::string& ATexto) const {
  if (FpQuebradeLinha.empty()) return ATexto;
  std::string r;
  std::size_t i = 0, p;
  while ((p = platform::FindText(ATexto, FpQuebradeLinha, i)) != std::string::npos) {
    r += ATexto.substr(i, p - i) + "\r\n";
    i = p + FpQuebradeLinha.size();
  }
  return r + ATexto.substr(i);
}

}  // namespace nfse
