/*
 * Implements the SigISS provider for 1.00, 1.01 and 1.03. The Preparar methods check the required
 * inputs, record the first missing one as an error code, and otherwise build the request body. The
 * TratarRetorno methods pass the reply through LerRetorno, which strips the encoding attributes,
 * parses the reply and collects its messages, then hands the root to an operation-specific reader.
 * The web dialect comes from one template whose only varying part is the consult operation. 1.01
 * changes only the cancellation wrapper; 1.03 also has its own consult, cancellation and CPF
 * login.
 */
#include "nfse/providers/proprios/SigISS.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;

// The SOAP action is the "{SoapAction}" base, then "#", then the operation name, and the "urn"
// prefix is declared on the same base, so the action and the body namespace stay in step.
TServicoNFSe ServicoSigISS(const std::string& AOperacao) {
  return {.Acao = "{SoapAction}#" + AOperacao,
          .Namespaces = {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"", "xmlns:urn=\"{SoapAction}\""}};
}

// AConsulta is the only part that differs between versions. The clean-ups run in list order:
// entities are decoded before the prefixes, the XML declaration and the spaces between tags are
// removed.
TDialetoWebNFSe WebSigISS(const std::string& AConsulta) {
  return {.Transporte = TTransporteNFSe::Soap11,
          .MimeType = "text/xml",
          .MetodoHttp = "POST",
          .UseOuterXml = true,
          .Servicos = {{TMetodo::tmGerar, ServicoSigISS("GerarNota")},
                       {TMetodo::tmConsultarNFSe, ServicoSigISS(AConsulta)},
                       {TMetodo::tmCancelarNFSe, ServicoSigISS("CancelarNota")}},
          .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RetirarPrefixosPadrao,
                       &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarEspacosEntreTags}};
}

const std::string kNsSigISS = "urn:sigiss_ws";

// One RPS per request, sent unitarily; the dialect's line-break text is "|" and schemas are not
// validated.
const TConfiguracaoDialetoNFSe kConfiguracaoSigISS{
    .NameSpace = kNsSigISS,
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true, .ConsultarNfse = true, .CancelarNfse = true},
    .QuebradeLinha = std::string("|"),
    .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerLogin = true},
    .NumMaxRpsEnviar = 1,
    .ValidarSchemas = false,
};

// The SOAP-encoding declaration and type attributes of the service's
// replies, each taken off as written.
std::string LimparRetorno(std::string texto) {
  // Each attribute is removed only when it matches this exact text, leading space included; an
  // array type of a size other than [1], or with different spacing, stays in the reply.
  for (const char* atributo :
       {" xmlns:ns1=\"urn:sigiss_ws\"", " xsi:type=\"tns:tcDadosNota\"", " xsi:type=\"tns:tcRetornoNota\"",
        " xsi:type=\"xsd:int\"", " xsi:type=\"xsd:string\"",
        " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"tns:tcEstruturaDescricaoErros[1]\"",
        " xsi:type=\"tns:tcEstruturaDescricaoErros\""})
    texto = platform::ReplaceAll(texto, atributo, "");
  return texto;
}

std::string Link(const dfe::TVORuXmlNode* ANo) {
  // Escaped ampersands in the print link become plain "&" between its parameters.
  return platform::ReplaceAll(Texto(ANo, "LinkImpressao"), "&amp;", "&");
}

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderSigISS::ConfiguracaoDialeto() const { return &kConfiguracaoSigISS; }
const TDialetoWebNFSe* TVORuNFSeProviderSigISS::DialetoWeb() const {
  // Built once on the first call and reused; 1.00 and 1.01 consult through
  // "ConsultarNotaPrestador".
  static const TDialetoWebNFSe web = WebSigISS("ConsultarNotaPrestador");
  return &web;
}
const TDialetoWebNFSe* TVORuNFSeProviderSigISS103::DialetoWeb() const {
  static const TDialetoWebNFSe web = WebSigISS("ConsultarNfseServicoPrestado");
  return &web;
}

std::string TVORuNFSeProviderSigISS::Login() { return LoginSigISS(Owner().Configuracoes().Geral().Emitente, false); }

std::string TVORuNFSeProviderSigISS103::LoginComCpf() {
  return LoginSigISS(Owner().Configuracoes().Geral().Emitente, true);
}

// The 1.03 namespace is the municipality's production SOAP action base: no
// SigISS municipality gives a homologation one, and the namespace is the
// same in both environments.
std::string TVORuNFSeProviderSigISS103::NameSpace103() { return NameSpaceDaTabela("SoapAction", true); }

template <class F>
void TVORuNFSeProviderSigISS::LerRetorno(TNFSeWebserviceResponse& Response, F ALer) {
  // The entities were decoded once by the reply's clean-up: the text parses
  // as it is once the encoding attributes are off.
  Response.ArquivoRetorno = LimparRetorno(Response.ArquivoRetorno);
  // Messages are read before ALer runs, so each operation reader sees the errors and alerts
  // already in Response; the cleaned text is also what stays in ArquivoRetorno.
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, "DescricaoErros", "item");
    ALer(raiz);
  });
}

// ---- Issuing ---------------------------------------------------------------------------------------

void TVORuNFSeProviderSigISS::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The writer's "GerarNota" document already carries the login and the RPS, so it is the whole
  // message body.
  Response.ArquivoEnvio = Params.Xml;
}

void TVORuNFSeProviderSigISS::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](dfe::TVORuXmlNode* raiz) {
    const dfe::TVORuXmlNode* r = Filho(raiz, "RetornoNota");
    // A reply without "RetornoNota" leaves only the messages LerRetorno read; the authenticity
    // code is kept as the protocol.
    if (!r) return;
    Response.Situacao = Texto(r, "Resultado");
    Response.Protocolo = Texto(r, "autenticidade");
    Response.NumeroNota = Texto(r, "Nota");
    Response.Link = Link(r);
  });
}

// ---- Consult by number -----------------------------------------------------------------------------

void TVORuNFSeProviderSigISS::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const std::string& numero = Response.InfConsultaNFSe.NumeroIniNFSe;
  // An empty note number records code X108 and leaves the method and the message unset.
  if (numero.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  Response.Metodo = TMetodo::tmConsultarNFSe;
  Response.ArquivoEnvio = "<ConsultarNotaPrestador xmlns=\"" + kNsSigISS + "\">" + Elemento("DadosPrestador", Login()) +
                          ElementoTexto("Nota", numero) + "</ConsultarNotaPrestador>";
}

void TVORuNFSeProviderSigISS::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  LerRetorno(Response, [&](dfe::TVORuXmlNode* raiz) {
    // A reply without the note's record (a note not found, a refused login)
    // holds only messages: it is no note, and none is stored or saved.
    const dfe::TVORuXmlNode* d = Filho(raiz, "DadosNota");
    if (!d) return;
    Response.NumeroRps = Texto(d, "num_rps");
    Response.Situacao = Texto(d, "StatusNFe");
    Response.NumeroNota = Texto(d, "nota");
    Response.CodigoVerificacao = Texto(d, "autenticidade");
    Response.Protocolo = Response.CodigoVerificacao;
    Response.Link = Link(d);
    // The whole parsed root goes to CarregarNotaDoRps with the RPS number; the note reader takes
    // "DadosNota" from it.
    CarregarNotaDoRps(Response.NumeroRps, raiz->OuterXml());
  });
}

void TVORuNFSeProviderSigISS103::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const std::string& numero = Response.InfConsultaNFSe.NumeroIniNFSe;
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // Checks run in the order number, user, password, and only the first missing one is recorded: an
  // empty number and an empty user give X108 alone. Any error already in Response also stops the
  // request.
  if (numero.empty()) Response.Erros.NovoCodigo("X108");
  else if (e.WSUser.empty()) Response.Erros.NovoCodigo("X119");
  else if (e.WSSenha.empty()) Response.Erros.NovoCodigo("X120");
  if (Response.Erros.Count() > 0) return;
  Response.Metodo = TMetodo::tmConsultarNFSe;
  Response.ArquivoEnvio = "<ConsultarNfseServicoPrestado xmlns=\"" + NameSpace103() + "\">" +
                          Elemento("ConsultarNfseServicoPrestadoEnvio",
                                   LoginComCpf() + ElementoTexto("numero_nfse", numero)) +
                          "</ConsultarNfseServicoPrestado>";
}

void TVORuNFSeProviderSigISS103::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  LerRetorno(Response, [&](dfe::TVORuXmlNode* raiz) {
    // The identification fields are optional; without "DadosNfse" the response keeps them but no
    // note is loaded.
    const dfe::TVORuXmlNode* nfse = campos::Caminho(raiz, {"RetornoNota", "EspelhoNfse", "Nfse"});
    if (!nfse) return;
    if (const dfe::TVORuXmlNode* id = Filho(nfse, "IdentificacaoNfse")) {
      Response.NumeroNota = Texto(id, "Numero");
      Response.CodigoVerificacao = Texto(id, "CodigoVerificacao");
      Response.Protocolo = Response.CodigoVerificacao;
      Response.Link = Link(id);
      Response.Situacao = Texto(id, "StatusNfse");
    }
    const dfe::TVORuXmlNode* dados = Filho(nfse, "DadosNfse");
    if (!dados) return;
    Response.NumeroRps = Texto(dados, "RpsNumero");
    // The note is the content of "RetornoNota" without its own tags.
    const dfe::TVORuXmlNode* retorno = Filho(raiz, "RetornoNota");
    // Without the "RetornoNota" tags, the stored text starts at "EspelhoNfse", which
    // TNFSeR_SigISS::TipoDoDocumento treats as a mirror. retorno is not null because the path
    // above ran through it.
    const std::string xml = limpeza::ExtrairConteudoElemento(raiz->OuterXml(), retorno->LocalName());
    CarregarNotaDoRps(Response.NumeroRps, xml);
  });
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderSigISS::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The number is checked first, then the reason (X110); only the first missing one is recorded,
  // and any earlier error also stops the message.
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  else if (c.MotCancelamento.empty()) Response.Erros.NovoCodigo("X110");
  if (Response.Erros.Count() > 0) return;
  // DadosCancelamento decides how the login and the note data are grouped, so 1.01 changes only
  // that wrapper.
  Response.ArquivoEnvio = "<CancelarNota xmlns=\"" + kNsSigISS + "\">" +
                          DadosCancelamento(Login(), ElementoTexto("nota", c.NumeroNFSe) +
                                                         ElementoTexto("motivo", c.MotCancelamento) +
                                                         ElementoTexto("email", c.email)) +
                          "</CancelarNota>";
}

std::string TVORuNFSeProviderSigISS::DadosCancelamento(const std::string& ALogin, const std::string& ANota) {
  return Elemento("DadosCancelaNota", ALogin + ANota);
}

std::string TVORuNFSeProviderSigISS101::DadosCancelamento(const std::string& ALogin, const std::string& ANota) {
  // Example: login L and note data N give "DadosPrestador" holding L, followed by
  // "DescricaoCancelaNota" holding N; the base puts L and then N inside one "DadosCancelaNota".
  return Elemento("DadosPrestador", ALogin) + Elemento("DescricaoCancelaNota", ANota);
}

void TVORuNFSeProviderSigISS103::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // 1.03 needs a cancellation code (X109) instead of a reason, and the reason is not sent; the
  // login, note, code and e-mail sit in one "DescricaoCancelaNota".
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  else if (c.CodCancelamento.empty()) Response.Erros.NovoCodigo("X109");
  if (Response.Erros.Count() > 0) return;
  Response.ArquivoEnvio = "<CancelarNota xmlns=\"" + NameSpace103() + "\">" +
                          Elemento("DescricaoCancelaNota", LoginComCpf() + ElementoTexto("nota", c.NumeroNFSe) +
                                                               ElementoTexto("cod_cancelamento", c.CodCancelamento) +
                                                               ElementoTexto("email", c.email)) +
                          "</CancelarNota>";
}

void TVORuNFSeProviderSigISS::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](dfe::TVORuXmlNode* raiz) {
    const dfe::TVORuXmlNode* r = Filho(raiz, "RetornoNota");
    // Unlike issuing, no authenticity code is read, so Protocolo keeps its earlier value.
    if (!r) return;
    Response.Situacao = Texto(r, "Resultado");
    Response.NumeroNota = Texto(r, "Nota");
    Response.Link = Link(r);
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

bool TVORuNFSeProviderSigISS::EhAlerta(const std::string& ACodigo, const std::string& AErro,
                                       const std::string& AProcesso) {
  auto semErro = [](const std::string& t) {
    return t.empty() || t == "Sem erros" || t.find("sucesso") != std::string::npos;
  };
  // A message is a notice when its error text or its process text is empty, is "Sem erros" or
  // contains "sucesso" (case-sensitive), or when its code starts with "A". An empty process text
  // therefore always makes a notice.
  return semErro(AErro) || (!ACodigo.empty() && ACodigo[0] == 'A') || semErro(AProcesso);
}

void TVORuNFSeProviderSigISS::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  // The list is looked for under AListTag, then under "Mensagens", and finally the items are taken
  // directly from the node.
  if (!lista) lista = Filho(RootNode, "Mensagens");
  if (!lista) lista = RootNode;
  for (const dfe::TVORuXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string codigo = Texto(item, "id"), erro = Texto(item, "DescricaoErro"),
                      processo = Texto(item, "DescricaoProcesso");
    const bool alerta = EhAlerta(codigo, erro, processo);
    // Notices without process text are dropped. Example: id "101", error "CNPJ invalido" and
    // process "Falha" give an error; id "0", error "Sem erros" and process "Nota gerada com
    // sucesso" give an alert.
    if (alerta && processo.empty()) continue;
    TNFSeEventoCollectionItem& m = alerta ? Response.Alertas.New() : Response.Erros.New();
    // The process text becomes the description and the error text the correction, for errors and
    // alerts alike.
    m.Codigo = codigo;
    m.Descricao = processo;
    m.Correcao = erro;
  }
}

}  // namespace nfse
