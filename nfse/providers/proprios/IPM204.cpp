/*
 * Adapts the IPM service's ABRASF 2.04 layout. Each operation goes out as SOAP 1.1, with the
 * message's root content wrapped in a "net:" element of the same name, and is authenticated with
 * HTTP Basic from the emitter's web-service user and password. Replies first pass through
 * LimparRetornoIPM204, which turns JSON, plain-text and HTML-trailed answers into XML or an ABRASF
 * message list before the provider reads them. Issue, lot consult, range consult and
 * service-rendered consult read each CompNfse of the reply's list, whose Nfse may sit under an
 * "item" element, and store it in the matching note of the owner's list.
 */
#include "nfse/providers/proprios/IPM204.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/IPM.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using dfe::TVORuXmlNode;

const std::string kNsIPM204(kNameSpaceIPM204);

// One ABRASF message.
std::string ListaComMensagem(const std::string& ACodigo, std::string_view AMensagem) {
  // Correcao is left empty because the sources this list is built from (a JSON "retorno" or a
  // "<retorno><msg>" reply) carry only a code and a text.
  return "<ListaMensagemRetorno><MensagemRetorno><Codigo>" + mensagem::Escapar(ACodigo) + "</Codigo><Mensagem>" +
         mensagem::Escapar(AMensagem) + "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno>";
}

// One operation: the message's content inside "net:<its root>", the action
// "<namespace>#<root>", the answer inside "return".
TServicoNFSe ServicoIPM204(const std::string& ARaiz, const std::string& AResposta) {
  // Example: ARaiz "CancelarNfseEnvio" gives the action "<namespace>#CancelarNfseEnvio" and the
  // body "<net:CancelarNfseEnvio>{dados}</net:CancelarNfseEnvio>". {dados} receives the message's
  // root content as ConteudoDaRaizIPM204 cuts it, so the message's own root tag is replaced by the
  // prefixed one.
  return {.Acao = kNsIPM204 + "#" + ARaiz,
          .Corpo = "<net:" + ARaiz + ">{dados}</net:" + ARaiz + ">",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {"return", AResposta},
          .Namespaces = {"xmlns:net=\"" + kNsIPM204 + "\""},
          .CabecalhoSoap = {},
          .AjusteMensagem = &ConteudoDaRaizIPM204};
}

const TDialetoABRASFv2& DialetoIPM204() {
  // Built on the first call and shared by every provider afterwards. ConsultarServicoTomado is the
  // one ABRASF v2 service left out, and it has no entry in the address table either. QuebradeLinha
  // holds two characters, a backslash and an "n".
  static const TDialetoABRASFv2 d{
      .Configuracao = {.AtribVerLote = std::string(),
                       .Identificador = std::string(),
                       .UseCertificateHTTP = false,
                       .Servicos = ServicosABRASFv2Sem({&TVORuNFSeServicosDispobilizados::ConsultarServicoTomado})},
      .Web = {.Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .MetodoHttp = "POST",
              .UseOuterXml = true,
              .Servicos = {{TMetodo::tmRecepcionar, ServicoIPM204("EnviarLoteRpsEnvio", "EnviarLoteRpsResposta")},
                           {TMetodo::tmConsultarLote, ServicoIPM204("ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta")},
                           {TMetodo::tmConsultarNFSePorRps,
                            ServicoIPM204("ConsultarNfseRpsEnvio", "ConsultarNFSePorRpsResposta")},
                           {TMetodo::tmConsultarNFSePorFaixa,
                            ServicoIPM204("ConsultarNfseFaixaEnvio", "ConsultarNfseFaixaResposta")},
                           {TMetodo::tmConsultarNFSeServicoPrestado,
                            ServicoIPM204("ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseServicoPrestadoResposta")},
                           {TMetodo::tmCancelarNFSe, ServicoIPM204("CancelarNfseEnvio", "CancelarNfseResposta")},
                           {TMetodo::tmGerar, ServicoIPM204("GerarNfseEnvio", "GerarNfseResposta")},
                           {TMetodo::tmRecepcionarSincrono,
                            ServicoIPM204("EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoResposta")},
                           {TMetodo::tmSubstituirNFSe, ServicoIPM204("SubstituirNfseEnvio", "SubstituirNfseResposta")}},
              .Limpezas = {&LimparRetornoIPM204}},
      .QuebradeLinha = "\\n",
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .RequerLogin = true,
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

// The "Nfse" of a CompNfse: under its "item" when it has one.
TVORuXmlNode* NfseDoComp(const TVORuXmlNode* AComp) {
  // A CompNfse without "item" is searched directly; the result is null when neither level has an
  // "Nfse".
  const TVORuXmlNode* item = Filho(AComp, "item");
  return Filho(item ? item : AComp, "Nfse");
}

}  // namespace

// ---- Reply clean-up and client ---------------------------------------------------------------------

std::string LimparRetornoIPM204(std::string_view ARetorno) {
  // Recoding adds a declaration, which is then stripped, so the JSON test and every later step see
  // bare text.
  const std::string texto = limpeza::RemoverDeclaracaoXml(limpeza::RecodificarUtf8ComDeclaracao(ARetorno));
  // Only a text holding both '{"' and '":"' is tried as JSON. The parse raises nothing and marks a
  // text it cannot read as discarded.
  if (texto.find("{\"") != std::string::npos && texto.find("\":\"") != std::string::npos) {
    const json::TJson documento = json::TJson::parse(texto, nullptr, false);
    // A text that only looks like JSON is read as the others are.
    if (!documento.is_discarded()) {
      const json::TJson* retorno = documento.is_object() ? json::MembroJson(documento, "retorno") : nullptr;
      // Valid JSON without an object "retorno" yields an empty reply.
      if (!retorno || !retorno->is_object()) return {};
      return limpeza::DecodificarEntidadesXml(
          ListaComMensagem(json::TextoJson(*retorno, "code"), json::TextoJson(*retorno, "msg")));
    }
  }
  std::string xml = AjustarRetornoIPM(texto);
  // Example: "<retorno><msg>Erro</msg><code>5</code></retorno>" becomes an ABRASF list with Codigo
  // 5 and Mensagem Erro.
  if (xml.find("<retorno><msg>") != std::string::npos)
    xml = ListaComMensagem(ExtrairTagXml(xml, "code", false, true), ExtrairTagXml(xml, "msg", false, true));
  // Entities are decoded only after the list is built; an "&" the decoding leaves bare is then
  // escaped so the text still parses.
  xml = limpeza::DecodificarEntidadesXml(xml);
  return platform::Trim(limpeza::EscaparEComercialSolto(xml));
}

// Returns what lies between the end of the first real opening tag and the last "</", skipping "<?"
// and "<!" openings. Example: "<?xml version="1.0"?><A x="1"><B/></A>" gives "<B/>". A text
// without "<" comes back whole. A self-closing root, an unclosed tag or no closing tag gives an
// empty string.
std::string ConteudoDaRaizIPM204(std::string_view AMensagem) {
  std::size_t abre = AMensagem.find('<');
  // The bound check stops the skip at a "<" that ends the text; that "<" then finds no ">" and
  // yields an empty string.
  while (abre != std::string_view::npos && abre + 1 < AMensagem.size() &&
         (AMensagem[abre + 1] == '?' || AMensagem[abre + 1] == '!'))
    abre = AMensagem.find('<', abre + 1);
  if (abre == std::string_view::npos) return std::string(AMensagem);
  const std::size_t fimAbre = AMensagem.find('>', abre);
  // fimAbre lies past abre, so fimAbre - 1 stays within the text.
  if (fimAbre == std::string_view::npos || AMensagem[fimAbre - 1] == '/') return {};
  const std::size_t fecha = AMensagem.rfind("</");
  if (fecha == std::string_view::npos || fecha <= fimAbre) return {};
  return std::string(AMensagem.substr(fimAbre + 1, fecha - fimAbre - 1));
}

std::string TVORuNFSeWebserviceIPM204::AjustarRetorno(const std::string& Retorno) const {
  return AjustarRetornoIPM(Retorno);
}

void TVORuNFSeWebserviceIPM204::DefinirCabecalhosHttp(THttpHeader& AHeaders) {
  const TEmitenteConfNFSe& emitente = FPConfiguracoes->Geral().Emitente;
  // The header is sent on every exchange, whatever the operation, even when user and password are
  // empty.
  AHeaders.AddHeader("Authorization", AutorizacaoBasicaIPM(emitente.WSUser, emitente.WSSenha));
}

// ---- Reader ---------------------------------------------------------------------------------------------

std::string TNFSeR_IPM204::NormatizarXml(const std::string& aXml) {
  // A line break typed into a text stays CR LF only as character
  // references: the parser reads a CR LF written as such as LF.
  std::string texto = platform::ReplaceAll(TNFSeR_ABRASFv2::NormatizarXml(aXml), "&amp;#13;", "&#13;");
  // Collapsing each CR LF pair to CR before expanding every CR back to CR LF leaves each CR
  // reference followed by exactly one LF. For example, "a&#13;&#10;b&#13;c" becomes
  // "a&#13;&#10;b&#13;&#10;c".
  texto = platform::ReplaceAll(platform::ReplaceAll(texto, "&#13;&#10;", "&#13;"), "&#13;", "&#13;&#10;");
  return platform::Trim(texto);
}

bool TNFSeR_IPM204::LerXmlNfse(TVORuXmlNode* ARoot) {
  TVORuXmlNode* item = Filho(ARoot, "item");
  TVORuXmlNode* nfse = Filho(item ? item : ARoot, "Nfse");
  // Without an "Nfse" at either level, the root itself is read as the InfNfse parent.
  LerInfNfse(nfse ? nfse : ARoot);
  // Cancellation and substitution are read from the root, not from the Nfse found above.
  LerNfseCancelamento(ARoot);
  LerNfseSubstituicao(ARoot);
  LerCampoLink();
  // Always reports success.
  return true;
}

// ---- Provider ---------------------------------------------------------------------------------------------

const TDialetoABRASFv2& TVORuNFSeProviderIPM204::Dialeto() const { return DialetoIPM204(); }

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderIPM204::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_IPM204>(shared_from_this(), ANFSe);
}

std::unique_ptr<TNFSeWClass> TVORuNFSeProviderIPM204::CriarGeradorXml(TNFSe& ANFSe) {
  return std::make_unique<TNFSeW_IPM204>(shared_from_this(), ANFSe);
}

std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderIPM204::CriarServiceClient(TMetodo AMetodo) {
  return CriarClienteDialeto<TVORuNFSeWebserviceIPM204>(AMetodo, URLObrigatoria(AMetodo));
}

void TVORuNFSeProviderIPM204::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    // DataRecebimento is parsed with the provider's FpFormatoDataRecebimento layout.
    Response.Data = dfe::ObterConteudoDoNo(Filho(raiz, "DataRecebimento"), FpFormatoDataRecebimento).AsDateTime();
    Response.Protocolo = Texto(raiz, "Protocolo");
    // Notes are read only for synchronous-lot and single-RPS sends; any other mode stops after the
    // date and protocol.
    if (Response.ModoEnvio != TmodoEnvio::meLoteSincrono && Response.ModoEnvio != TmodoEnvio::meUnitario) return;
    int posicao = 0;
    for (TVORuXmlNode* comp : CompsDaLista(raiz, Response, false)) {
      const TVORuXmlNode* inf = Filho(NfseDoComp(comp), "InfNfse");
      // A CompNfse without InfNfse ends the reading of the whole list, so later comps stay unread.
      if (!inf) return;
      // posicao counts from 1 in list order and is passed to NotaDoNfse together with the Nfse.
      LerNotaDoRetorno(Response, NotaDoNfse(NfseDoComp(comp), ++posicao), [&] {
        // With several notes, NumeroNota and CodigoVerificacao keep the values of the last one
        // read.
        Response.NumeroNota = Texto(inf, "Numero");
        Response.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
        // A note issued without RPS (or of an RPS the list lacks) is a new
        // note.
        CarregarNotaDoRps(Texto(IdentificacaoRpsDaNota(inf), "Numero"), comp->OuterXml());
      });
    }
  });
}

void TVORuNFSeProviderIPM204::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    Response.Situacao = Texto(raiz, "Situacao");
    // Situacao falls back to SituacaoLoteRps when the reply has no "Situacao".
    if (Response.Situacao.empty()) Response.Situacao = Texto(raiz, "SituacaoLoteRps");
    int posicao = 0;
    for (TVORuXmlNode* comp : CompsDaLista(raiz, Response, false)) {
      TVORuXmlNode* nfse = NfseDoComp(comp);
      bool parar = false;
      const bool lida = LerNotaDoRetorno(Response, NotaDoNfse(nfse, ++posicao), [&] {
        // A comp without an Nfse, or one ProcessarCompNfse rejects, records "X203" and stops the
        // list.
        if (!nfse || !ProcessarCompNfse(nfse, comp, Response)) {
          Response.Erros.NovoCodigo("X203");
          parar = true;
        }
      });
      if (parar) return;
      // Once any note is read, the situation becomes "4", whatever the reply reported.
      if (lida) Response.Situacao = "4";
    }
  });
}

void TVORuNFSeProviderIPM204::LerNotasDaLista(TNFSeConsultaNFSeResponse& Response) {
  // The list holds exactly the notes of this reply.
  TNotasFiscais& notas = Owner().NotasFiscais();
  // The list is cleared before the reply is read, so a reply with no readable notes also leaves it
  // empty.
  notas.Clear();
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    int posicao = 0;
    for (TVORuXmlNode* comp : CompsDaLista(raiz, Response, false)) {
      const TVORuXmlNode* inf = Filho(NfseDoComp(comp), "InfNfse");
      // The first CompNfse whose InfNfse has no Numero ends the reading; notes already loaded stay
      // in the list.
      if (!Filho(inf, "Numero")) return;
      LerNotaDoRetorno(Response, NotaDoNfse(NfseDoComp(comp), ++posicao), [&] {
        // The note is looked up by its NFS-e number and is saved only when CarregarXmlNfse returns
        // one.
        TNotaFiscal* nota = CarregarXmlNfse(notas.FindByNFSe(Texto(inf, "Numero")), comp->OuterXml());
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

// Range and service-rendered consults share the same list reading.
void TVORuNFSeProviderIPM204::TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  LerNotasDaLista(Response);
}
void TVORuNFSeProviderIPM204::TratarRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) {
  LerNotasDaLista(Response);
}

}  // namespace nfse
