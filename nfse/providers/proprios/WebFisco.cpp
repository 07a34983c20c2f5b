/*
 * The WebFisco family's SOAP client and provider. The client fills the "{SoapActionURL}" and
 * "{SoapActionEnvio}" marks of the actions with the members' base address and the issue path of
 * the environment in use. The provider checks the login configuration and builds flat requests
 * that begin with the login and CNPJ elements of Identificacao. The issue instead puts those
 * elements inside the writer's RPS record. Every reply is one record read from "return"/"item".
 * Its "okk" says "OK" or holds the error. Consults load and save the note they describe, and a
 * cancellation succeeds when "okk" holds an address.
 */
#include "nfse/providers/proprios/WebFisco.h"

#include <cmath>

#include "dfe/core/XmlReader.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"
#include "nfse/providers/proprios/TextoProprio.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using dfe::TVORuXmlNode;
using proprio::CampoTexto;

// The message goes into the body as it is; the answer is the record in
// "return"/"item".
TServicoNFSe ServicoWebFisco(const std::string& AAcao) {
  // The action is the client's base-address mark followed by a path or, for the issue, the
  // environment mark. A send therefore needs both marks of MarcasDoCliente.
  return {.Acao = "{SoapActionURL}" + AAcao,
          .CaminhoResposta = {"return", "item"},
          .Namespaces = {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""}};
}

// Only issue, the two consults and cancel have actions. Both consults share the one "ConsultaNfe"
// path, and the "tipo" element of the message tells them apart.
const TDialetoWebNFSe kWebWebFisco{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerar, ServicoWebFisco("{SoapActionEnvio}")},
                 {TMetodo::tmConsultarNFSe, ServicoWebFisco("wsnfeconsultaxml.php/ConsultaNfe")},
                 {TMetodo::tmConsultarNFSePorRps, ServicoWebFisco("wsnfeconsultaxml.php/ConsultaNfe")},
                 {TMetodo::tmCancelarNFSe, ServicoWebFisco("wsnfecancela.php/CancelaNfe")}},
    // The login's user (the component masks the password by its value; a
    // user is no secret it knows of).
    .Credenciais = {"usuario"},
};

// One RPS per issue, a login and a certificate required, and no schema validation. These match the
// four services that have actions in kWebWebFisco.
const TConfiguracaoDialetoNFSe kConfiguracaoWebFisco{
    .Identificador = "",
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true,
                                                .ConsultarRps = true,
                                                .ConsultarNfse = true,
                                                .CancelarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerLogin = true},
    .ValidarSchemas = false,
};

// Turns each "&amp;" into "&", so "a.php?x=1&amp;y=2" becomes "a.php?x=1&y=2".
std::string SemAmpEscapadoWebFisco(const std::string& ATexto) { return platform::ReplaceAll(ATexto, "&amp;", "&"); }

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceWebFisco::SoapAction() const {
  // Only the production environment uses the production path. Any other environment gets the test
  // path.
  return FPConfiguracoes->WebServices().Ambiente() == dfe::TpcnTipoAmbiente::taProducao
             ? "wsnfeenvia.php/EnvNfe"
             : "wsnfe_teste_homologacao.php/EnvNfe";
}

std::string TVORuNFSeWebserviceWebFisco::SoapActionURL() const {
  const std::string base = BaseURL();
  // With no base address the mark becomes empty, and the actions keep only their paths.
  return base.empty() ? std::string() : base + "issqn/wservice/";
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceWebFisco::MarcasDoCliente() const {
  return {{"{SoapActionURL}", SoapActionURL()}, {"{SoapActionEnvio}", SoapAction()}};
}

std::string TVORuNFSeWebserviceFGMaiss::SoapActionURL() const {
  std::string base = BaseURL();
  if (base.empty()) return {};
  // The host without any port of its own, then 443.
  const std::size_t inicio = base.find("//") == std::string::npos ? 0 : base.find("//") + 2;
  const std::size_t porta = base.find(':', inicio);
  base.erase(porta == std::string::npos ? base.size() - 1 : porta);
  return base + ":443/issqn/wservice/";
}

std::string TVORuNFSeWebservicePriMax::SoapActionURL() const {
  // An empty or absent table entry falls back to the WebFisco form built from the base address.
  return FInfo && !FInfo->SoapAction.empty() ? FInfo->SoapAction : TVORuNFSeWebserviceWebFisco::SoapActionURL();
}

// ---- Provider ------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderWebFisco::ConfiguracaoDialeto() const { return &kConfiguracaoWebFisco; }
const TDialetoWebNFSe* TVORuNFSeProviderWebFisco::DialetoWeb() const { return &kWebWebFisco; }

bool TVORuNFSeProviderWebFisco::ConfiguracaoInformada(TNFSeWebserviceResponse& Response) {
  const TGeralConfNFSe& g = Owner().Configuracoes().Geral();
  // The checks run in this order and report only the first missing item, so a request with nothing
  // configured gets one "X130" row.
  const char* falta = g.Emitente.CNPJ.empty()      ? "X130"
                      : g.Emitente.WSUser.empty()  ? "X119"
                      : g.Emitente.WSSenha.empty() ? "X120"
                      : g.CNPJPrefeitura.empty()   ? "X133"
                                                   : nullptr;
  if (falta) Response.Erros.NovoCodigo(falta);
  return !falta;
}

std::string TVORuNFSeProviderWebFisco::Identificacao() {
  const TGeralConfNFSe& g = Owner().Configuracoes().Geral();
  // The user, password and issuer CNPJ are trimmed, but the municipality's CNPJ goes as given. The
  // order of the four elements is usuario, pass, prf, usr.
  return CampoTexto("usuario", platform::Trim(g.Emitente.WSUser)) +
         CampoTexto("pass", platform::Trim(g.Emitente.WSSenha)) + CampoTexto("prf", g.CNPJPrefeitura) +
         CampoTexto("usr", platform::Trim(g.Emitente.CNPJ));
}

std::string TVORuNFSeProviderWebFisco::MensagemConsulta(const std::string& ANumero, const std::string& ATipo) {
  return "<ConsultaNfe>" + Identificacao() + CampoTexto("ctr", ANumero) + CampoTexto("tipo", ATipo) + "</ConsultaNfe>";
}

void TVORuNFSeProviderWebFisco::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const std::string& numero = Response.InfConsultaNFSe.NumeroIniNFSe;
  // The missing number is checked before the configuration, so it is the only error reported in
  // that case.
  if (numero.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  if (!ConfiguracaoInformada(Response)) return;
  // The consult by number is sent as the dialect's note consult.
  Response.Metodo = TMetodo::tmConsultarNFSe;
  Response.ArquivoEnvio = MensagemConsulta(numero, "1");
}

void TVORuNFSeProviderWebFisco::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  if (!ConfiguracaoInformada(Response)) return;
  Response.ArquivoEnvio = MensagemConsulta(Response.NumeroRps, "2");
}

void TVORuNFSeProviderWebFisco::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Either number identifies the note. With neither, "X134" is reported before the reason and the
  // configuration are checked.
  if (c.NumeroNFSe.empty() && c.NumeroRps == 0) {
    Response.Erros.NovoCodigo("X134");
    return;
  }
  if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
    return;
  }
  if (!ConfiguracaoInformada(Response)) return;
  // The RPS number takes precedence when both are given. NumeroRps 15 with NumeroNFSe "20" sends
  // ctr "15" and tipo "2".
  const bool porRps = c.NumeroRps != 0;
  Response.ArquivoEnvio = "<CancelaNfe>" + Identificacao() +
                          CampoTexto("ctr", porRps ? std::to_string(c.NumeroRps) : c.NumeroNFSe) +
                          CampoTexto("tipo", porRps ? "2" : "1") + CampoTexto("obs", c.MotCancelamento) +
                          "</CancelaNfe>";
}

// The issue sends the RPS record as the writer made it, the login and the
// issuer first in it (they are not kept in the saved RPS).
void TVORuNFSeProviderWebFisco::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The login goes right after the first '>', which in the writer's record closes the opening
  // "EnvioRps" tag. A self-closing tag, or a text with no '>', is sent unchanged.
  std::string rps = Params.Xml;
  const std::size_t inicio = rps.find('>');
  if (inicio != std::string::npos && rps.compare(inicio - 1, 1, "/") != 0) rps.insert(inicio + 1, Identificacao());
  Response.ArquivoEnvio = rps;
}

void TVORuNFSeProviderWebFisco::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                    const std::string& AListTag, const std::string& AMessageTag) {
  // With no list tag, the messages are read from the root's own children.
  const TVORuXmlNode* lista = AListTag.empty() ? nullptr : Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  if (!lista) return;
  for (const TVORuXmlNode* mensagem : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    TNFSeEventoCollectionItem& erro = Response.Erros.New();
    erro.Codigo = Texto(mensagem, "Codigo");
    erro.Descricao = Texto(mensagem, "Descricao");
    // A message such as "okk" has no "Codigo" or "Descricao" children, so its trimmed text becomes
    // the description and the code stays empty.
    if (erro.Descricao.empty()) erro.Descricao = platform::Trim(mensagem->Content());
  }
}

void TVORuNFSeProviderWebFisco::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = doc.Root();
    // A record without its result is no success (it would end without an
    // error row): its absence is the reading's error.
    FilhoObrigatorio(raiz, "okk");
    Response.Situacao = Texto(raiz, "okk");
    // Only the exact text "OK" is success. Any other "okk" text becomes an error row through
    // LerMensagensRetorno.
    Response.Sucesso = Response.Situacao == "OK";
    if (!Response.Sucesso) LerMensagensRetorno(raiz, Response, "", "okk");
  });
}

template <class TResposta>
void TVORuNFSeProviderWebFisco::LerConsulta(TResposta& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = doc.Root();
    Response.Situacao = Texto(raiz, "okk");
    Response.NumeroRps = Texto(raiz, "nfenumerorps");
    Response.NumeroNota = Texto(raiz, "nfenumero");
    // The date's integer day plus the time's fraction gives one value: day 45000 with a time of
    // 0.5 gives 45000.5.
    Response.Data = std::floor(dfe::ObterConteudoDoNo(Filho(raiz, "nfedata"), dfe::TVORuTipoCampo::tcDat).AsDateTime()) +
                    dfe::ObterConteudoDoNo(Filho(raiz, "nfehora"), dfe::TVORuTipoCampo::tcHor).AsDateTime();
    Response.CodigoVerificacao = Texto(raiz, "nfeautenticacao");
    Response.Link = SemAmpEscapadoWebFisco(Texto(raiz, "nfelink"));
    // "nfestatus" is compared without regard to case, so "sim" also marks the note cancelled.
    if (platform::UpperCase(Texto(raiz, "nfestatus")) == "SIM") Response.DescSituacao = "NFSe Cancelada";
    Response.Sucesso = Response.Situacao == "OK";
    if (!Response.Sucesso) LerMensagensRetorno(raiz, Response, "", "okk");
    // The note is looked up by the RPS number first, then by the note number. The whole record's
    // XML is loaded, and the note is saved only when loading yields one.
    TNotaFiscal* nota = NotaDoRps(Response.NumeroRps);
    if (!nota) nota = NotaDoRps(Response.NumeroNota);
    if (TNotaFiscal* carregada = CarregarXmlNfse(nota, raiz->OuterXml())) SalvarXmlNfse(*carregada);
  });
}

void TVORuNFSeProviderWebFisco::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  // Both consults share LerConsulta, because their replies are the same record.
  LerConsulta(Response);
}

void TVORuNFSeProviderWebFisco::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerConsulta(Response);
}

// A cancelled note's address is the answer; any other text is the error.
void TVORuNFSeProviderWebFisco::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TRetCancelamento& r = Response.RetCancelamento;
    // The "okk" text is kept as the message either way. Its "&amp;"-restored form is tested as the
    // link.
    r.MsgCanc = Texto(doc.Root(), "okk");
    r.Link = SemAmpEscapadoWebFisco(r.MsgCanc);
    const bool cancelada =
        r.Link.rfind("https", 0) == 0 || r.Link.rfind("http:", 0) == 0 || r.Link.rfind("www.", 0) == 0;
    Response.Sucesso = cancelada;
    r.Sucesso = cancelada ? "SIM" : "NÃO";
    if (!cancelada) {
      r.Link.clear();
      // The service's text is the reason the cancellation was refused.
      Response.Erros.New().Descricao = r.MsgCanc;
    }
  });
}

}  // namespace nfse
