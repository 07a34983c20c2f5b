/*
 * Sets up the CIGA provider on the ABRASF 1.00 base. CriarServiceClient makes a
 * TVORuNFSeWebserviceCIGA bound to the WebCIGA dialect. That client's TratarXmlRetornado lets the
 * SOAP 1.1 base extract the body, then gives both the raw reply and the body to LimparRetornoCIGA.
 * The reply readers, including TratarRetornoCancelaNFSe, therefore receive either the decoded
 * answer or a made-up message list with the HTML page's error text.
 */
#include "nfse/providers/abrasf1/CIGA.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/bases/DialetoSoapAbrasf.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;

constexpr const char* kNameSpaceMensagensCIGA = "http://www.abrasf.org.br/nfse.xsd";
// Matched exactly and case-sensitively in the raw page.
constexpr std::string_view kMarcaErro = "<div class=\"error\">";

const TDialetoWebNFSe& WebCIGA() {
  // The clean-up list is empty because replies are cleaned in TratarXmlRetornado instead. There is
  // no row for tmGerar.
  static const TDialetoWebNFSe web = DialetoSoapAbrasf(
      "nfse", TVORuNFSeProviderCIGA::kNameSpaceServico,
      {
          {TMetodo::tmRecepcionar, "RecepcionarLoteRpsRequest", "EnviarLoteRpsResposta", "RecepcionarLoteRps"},
          {TMetodo::tmConsultarLote, "ConsultarLoteRpsRequest", "ConsultarLoteRpsResposta", "ConsultarLoteRps"},
          {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRpsRequest", "ConsultarSituacaoLoteRpsResposta", "ConsultarSituacaoLoteRps"},
          {TMetodo::tmConsultarNFSePorRps, "ConsultarNfseRpsRequest", "ConsultarNfseRpsResposta", "ConsultarNfsePorRps"},
          {TMetodo::tmConsultarNFSe, "ConsultarNfseRequest", "ConsultarNfseResposta", "ConsultarNfse"},
          {TMetodo::tmCancelarNFSe, "CancelarNfseRequest", "CancelarNfseResposta", "CancelarNfse"},
      },
      {});
  return web;
}

// The text of a page without its tags, blanks collapsed, at most 300
// characters (a page without the service's error block).
std::string TextoDaPagina(const std::string& pagina) {
  std::string corpo = pagina;
  const std::string minusculo = platform::LowerCase(pagina);
  // The search for "<body" runs on a lowercase copy so that any case matches. Text before the body
  // is dropped only when the tag is found.
  if (const std::size_t b = minusculo.find("<body"); b != std::string::npos) corpo = pagina.substr(b);
  std::string texto;
  bool dentroDeTag = false;
  // Characters inside tags are dropped, and each tag end adds a blank. Bytes up to 0x20 become
  // blanks, so for example "<p>A</p>" yields " A ".
  for (char c : corpo) {
    if (c == '<') dentroDeTag = true;
    if (!dentroDeTag) texto += (static_cast<unsigned char>(c) <= ' ') ? ' ' : c;
    if (c == '>') {
      dentroDeTag = false;
      texto += ' ';
    }
  }
  std::string r;
  // Runs of blanks collapse to one, and leading blanks are dropped.
  for (char c : texto)
    if (c != ' ' || (!r.empty() && r.back() != ' ')) r += c;
  r = platform::Trim(r);
  if (r.size() <= 300) return r;
  std::size_t corte = 300;
  while (corte > 0 && (static_cast<unsigned char>(r[corte]) & 0xC0) == 0x80) --corte;  // not inside a letter
  return r.substr(0, corte) + "...";
}

// Control characters, which no XML text may hold, as blanks.
std::string SemControles(std::string texto) {
  // Tab, CR and LF are included. Bytes from 0x80 up are left alone, so UTF-8 text survives.
  for (char& c : texto)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return texto;
}

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceCIGA::LimparRetornoCIGA(const std::string& ARetorno, const std::string& ACorpo) {
  // The HTML test is exact and case-sensitive. Replies without it return the body with its
  // entities decoded.
  if (ARetorno.find("<!DOCTYPE html>") == std::string::npos) return limpeza::DecodificarEntidadesXml(ACorpo);
  const std::string pagina = platform::EnsureUtf8(ARetorno);  // a page in Windows-1252 too
  std::string mensagem;
  const std::size_t marca = pagina.find(kMarcaErro);
  if (marca != std::string::npos) {
    const std::size_t inicio = marca + kMarcaErro.size();
    const std::size_t fim = pagina.find("</div>", inicio);
    // A marker without a closing </div> leaves the message empty, so the row carries an empty
    // Mensagem.
    if (fim != std::string::npos) mensagem = pagina.substr(inicio, fim - inicio);
  } else {
    mensagem = "O serviço da prefeitura respondeu com uma página de erro: " + TextoDaPagina(pagina);
  }
  // The page's text decoded once and escaped again as element content, so
  // that no "<", "&" or control character of the page can break the
  // message list.
  mensagem = platform::Trim(SemControles(DecodificarEntidadesUmaVez(dfe::RetirarQuebrasDeLinha(mensagem))));
  // The <a> root lets the reader find ListaMensagemRetorno as a child. Codigo and Correcao stay
  // empty.
  return "<a><ListaMensagemRetorno><MensagemRetorno><Codigo></Codigo><Mensagem>" + mensagem::Escapar(mensagem) +
         "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno></a>";
}

std::string TVORuNFSeWebserviceCIGA::TratarXmlRetornado(const std::string& aXML) {
  // The raw reply is passed as well, because an HTML page is detected in it rather than in the
  // extracted body.
  return LimparRetornoCIGA(aXML, TVORuNFSeWebserviceSoap11::TratarXmlRetornado(aXML));
}

// ---- Provider ----------------------------------------------------------------------------------------

void TVORuNFSeProviderCIGA::Configuracao() {
  // The base configuration runs first, and the namespace, header and version attribute then
  // replace its values.
  TVORuNFSeProviderABRASFv1::Configuracao();
  SetXmlNameSpace(kNameSpaceMensagensCIGA);
  ConfigMsgDados().DadosCabecalho = GerarCabecalho("");
  ConfigWebServices().AtribVerLote = "versao";
}

std::unique_ptr<TNFSeWClass> TVORuNFSeProviderCIGA::CriarGeradorXml(TNFSe& ANFSe) {
  return std::make_unique<TNFSeW_CIGA>(shared_from_this(), ANFSe);
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderCIGA::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_CIGA>(shared_from_this(), ANFSe);
}

const TDialetoWebNFSe* TVORuNFSeProviderCIGA::DialetoWeb() const { return &WebCIGA(); }

std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderCIGA::CriarServiceClient(TMetodo AMetodo) {
  auto cliente = std::make_unique<TVORuNFSeWebserviceCIGA>(&Owner(), AMetodo, URLObrigatoria(AMetodo), "POST", "text/xml");
  // The dialect is attached before the client is returned, so each request uses WebCIGA's names.
  cliente->SetDialeto(&WebCIGA(), &InfoAmbiente());
  return cliente;
}

void TVORuNFSeProviderCIGA::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    // Success is decided from the messages alone, before the cancellation node is looked for.
    Response.Sucesso = Response.Erros.Count() == 0;
    TRetCancelamento& ret = Response.RetCancelamento;
    const TVORuXmlNode* k = NoDoCancelamento(raiz, Response);
    // Without a cancellation node, only the messages are kept.
    if (!k) return;
    ret.DataHora = DataFilho(k, "DataHoraCancelamento", FpFormatoDataHora);
    // A zero date means DataHoraCancelamento was missing, so DataHora is tried instead.
    if (ret.DataHora == 0) ret.DataHora = DataFilho(k, "DataHora", FpFormatoDataHora);
    const TVORuXmlNode* inf = mensagem::Filho(mensagem::Filho(k, "Pedido"), "InfPedidoCancelamento");
    // A reply whose cancellation node lacks the order throws rather than returning a partial
    // result.
    if (!inf || !LerPedidoCancelamento(inf, ret.Pedido))
      throw dfe::EVORuDFeException("o retorno do cancelamento não traz o pedido (Pedido/InfPedidoCancelamento/IdentificacaoNfse).");
    // When a confirmation exists, its Sucesso and DataHora replace the values read above.
    if (const TVORuXmlNode* confirmacao = mensagem::Filho(k, "InfConfirmacaoCancelamento")) {
      ret.Sucesso = mensagem::Texto(confirmacao, "Sucesso");
      ret.DataHora = DataFilho(confirmacao, "DataHora", FpFormatoDataHora);
    }
  });
}

}  // namespace nfse
