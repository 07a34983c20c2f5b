/*
 * Builds the NFSeBrasil client and provider. A dialect table maps each method to an RPC operation
 * whose body puts the payload in "{dados}" and ends with "{DadosUsuario}". The client fills that
 * marker with its user parameters. Configuracao derives the message namespace declarations into
 * FNameSpaces, which PrepararEmitir then uses, so it must run before an emission. The batch goes
 * out as text inside a LoteRps envelope built here, and consults and cancellation send a bare
 * number. Batch and RPS consult replies pass through LerNotasDoLote, which first wraps a plain
 * error text in the service's envelope and then loads each note's CompNfse.
 */
#include "nfse/providers/abrasf1/NFSeBrasil.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;
using dfe::TVORuXmlNode;

// The XML Schema instance namespace, declared both on every operation and, when the table asks for
// it, in FNameSpaces.
constexpr const char* kNameSpaceXsi = "http://www.w3.org/2001/XMLSchema-instance";

// One RPC operation of the service: its element, its parameter (typed as a
// string when it carries XML) and the user parameters.
TServicoNFSe ServicoNFSeBrasil(const std::string& elemento, const std::string& acao, const std::string& parametro, bool tipado,
                     std::vector<std::string> resposta) {
  // For example, "consultarRPS" with "numeroRPS" untyped gives the action
  // "urn:loterpswsdl#tm_lote_rps_service.consultarRPS" and a body that wraps
  // "<numeroRPS>{dados}</numeroRPS>{DadosUsuario}" in "<urn:tm_lote_rps_service.consultarRPS
  // ...>". The element and the action differ only for the send test.
  const std::string op = "urn:tm_lote_rps_service." + elemento;
  return {.Acao = "urn:loterpswsdl#tm_lote_rps_service." + acao,
          .Corpo = "<" + op + " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><" + parametro +
                   (tipado ? " xsi:type=\"xsd:string\"" : "") + ">{dados}</" + parametro + ">{DadosUsuario}</" + op +
                   ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = std::move(resposta),
          .Namespaces = {"xmlns:urn=\"urn:loterpswsdl\"", std::string("xmlns:xsi=\"") + kNameSpaceXsi + "\""}};
}

// Built once, on the first call, as a function-local static. Schema validation and the
// batch-situation step are off, and the NFS-e consult's document element is
// "ConsultarNfsePorRpsEnvio".
const TDialetoABRASFv1& DialetoNFSeBrasil() {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Schema = "rps.xsd",
                       .AtribVerLote = "versao=\"1\"",
                       .Prefixo = "xs",
                       .UseCertificateHTTP = false,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .ConsultarLote = true,
                                                                   .ConsultarRps = true,
                                                                   .ConsultarNfse = true,
                                                                   .CancelarNfse = true,
                                                                   .TestarEnvio = true}},
      .Web = {.Servicos =
                  {
                      {TMetodo::tmRecepcionar,
                       ServicoNFSeBrasil("importarLoteRPS", "importarLoteRPS", "xml", true, {"return", "RespostaLoteRps"})},
                      {TMetodo::tmConsultarLote,
                       ServicoNFSeBrasil("consultarLoteRPS", "consultarLoteRPS", "protocolo", false, {"return"})},
                      {TMetodo::tmConsultarNFSePorRps,
                       ServicoNFSeBrasil("consultarRPS", "consultarRPS", "numeroRPS", false, {"return"})},
                      {TMetodo::tmConsultarNFSe, ServicoNFSeBrasil("consultarNFSE", "consultarNFSE", "numeroNFSE", false,
                                                         {"return", "ConsultarNfseResposta"})},
                      // The cancellation answers as the NFS-e consult.
                      {TMetodo::tmCancelarNFSe, ServicoNFSeBrasil("cancelarNFSE", "cancelarNFSE", "numeroNFSE", false,
                                                        {"return", "ConsultarNfseResposta"})},
                      {TMetodo::tmTeste,
                       ServicoNFSeBrasil("testarLoteRPSRequest", "testarLoteRPS", "xml", true, {"return", "RespostaLoteRps"})},
                  },
              // Decoded once, then the amounts' currency sign, a "&" the
              // decoding set free and leftovers of CDATA sections.
              .Limpezas = {&RecodificarUtf8ComDeclaracao, &DecodificarEntidadesXml, &RemoverDeclaracaoXml,
                           &RemoverDeclaracaoXml, &RetirarMarcasCDATA, &RetirarEspacosEntreTags, &RetirarPrefixosPadrao,
                           &RetirarQuebrasDeLinha, &SubstituirTexto<"R$", "">, &EscaparEComercialSolto,
                           &SubstituirTexto<"]]", "">}},
      .Elementos = {{.Elemento = &TConfigMsgDados::ConsultarNFSe, .DocElemento = "ConsultarNfsePorRpsEnvio"}},
      .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAcesso = true},
      .ConsultaSitLote = false,
      .ValidarSchemas = false,
  };
  // Every call returns the same object, so callers may keep the reference.
  return d;
}

std::string ElementoTextoNFSeBrasil(const std::string& nome, const std::string& valor) {
  // Only the value is escaped; the element name is written as given, so callers pass fixed names.
  return "<" + nome + " xsi:type=\"xsd:string\">" + EscaparTextoXml(valor) + "</" + nome + ">";
}

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceNFSeBrasil::DadosUsuario() const {
  // The municipality code is written with std::to_string, the CNPJ is reduced to its digits, and
  // the access key is lower-cased before it becomes "hashValidador".
  const TGeralConfNFSe& geral = FPConfiguracoes->Geral();
  return ElementoTextoNFSeBrasil("codMunicipio", std::to_string(geral.CodigoMunicipio())) +
         ElementoTextoNFSeBrasil("cnpjPrestador", util::Digitos(geral.Emitente.CNPJ)) +
         ElementoTextoNFSeBrasil("hashValidador", platform::LowerCase(geral.Emitente.WSChaveAcesso));
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceNFSeBrasil::MarcasDoCliente() const {
  // The one client marker; each operation body built by ServicoNFSeBrasil ends with it.
  return {{"{DadosUsuario}", DadosUsuario()}};
}

// ---- Provider --------------------------------------------------------------------------------------------

const TDialetoABRASFv1& TVORuNFSeProviderNFSeBrasil::Dialeto() const { return DialetoNFSeBrasil(); }

void TVORuNFSeProviderNFSeBrasil::Configuracao() {
  // Runs the base configuration first; the lines below then replace its namespace.
  TVORuNFSeProviderComClasses::Configuracao();
  // The table's value is the schema's namespace, in the municipality table
  // followed by a declaration of the XML Schema instance namespace.
  const std::string& valor = NameSpaceDaTabela("XMLNameSpace");
  // The text before the first double quote. With no quote, find gives npos and substr keeps the
  // whole value.
  const std::string uri = valor.substr(0, valor.find('"'));
  SetXmlNameSpace(uri);
  // Cleared first, so an empty URI leaves no declarations from an earlier configuration.
  FNameSpaces.clear();
  if (uri.empty()) return;
  const std::string ns = mensagem::Escapar(uri);
  FNameSpaces = " xmlns:xs=\"" + ns + "\" xmlns=\"" + ns + "\"";
  // Appended only when the table value mentions "xmlns:xsi"; the URI itself is always the fixed
  // one.
  if (valor.find("xmlns:xsi") != std::string::npos) FNameSpaces += std::string(" xmlns:xsi=\"") + kNameSpaceXsi + "\"";
}

void TVORuNFSeProviderNFSeBrasil::LerMensagensRetorno(const TVORuXmlNode* R, TNFSeWebserviceResponse& Response,
                                                      const std::string& L, const std::string& M) {
  // A null node adds nothing and leaves Sucesso and the other fields as they were.
  if (!R) return;
  // Every message of every list (a list may hold several).
  auto ler = [R](const std::string& lista, const std::string& item, TNFSeEventoCollection& destino) {
    // Lists and items are matched in any namespace. Empty texts are skipped, so an empty "erro"
    // does not count as an error.
    for (const TVORuXmlNode* l : R->Childrens().FindAllAnyNs(lista))
      for (const TVORuXmlNode* i : l->Childrens().FindAllAnyNs(item))
        if (std::string t = dfe::ObterConteudoDoNo(i, dfe::TVORuTipoCampo::tcStr).AsString(); !t.empty())
          destino.New().Descricao = std::move(t);
  };
  // Errors use the caller's list and item names; alerts always use "avisos"/"aviso".
  ler(L, M, Response.Erros);
  ler("avisos", "aviso", Response.Alertas);
}

void TVORuNFSeProviderNFSeBrasil::PrepararEmitir(TNFSeEmiteResponse& Response) {
  // Synchronous and unitary modes record X001 but do not stop. The request is still built, in
  // GerarMsgDadosEmitir's plain form.
  if (Response.ModoEnvio == TmodoEnvio::meLoteSincrono || Response.ModoEnvio == TmodoEnvio::meUnitario)
    Response.Erros.NovoCodigo("X001");
  // A failed RPS count check leaves the request unbuilt.
  if (!ConferirQuantidadeRps(Response)) return;
  TNFSeParamsResponse p;
  p.TagEnvio = ConfigMsgDados().LoteRps.DocElemento;
  p.NameSpace = FNameSpaces;
  p.Prefixo = ComDoisPontos(ConfigMsgDados().Prefixo);
  std::string lista;
  if (!GerarListaRps(Response, ConfigAssinar().Rps, "", lista)) return;
  // Carriage returns and line feeds are stripped from the RPS list before it is embedded.
  p.Xml = platform::ReplaceAll(platform::ReplaceAll(lista, "\r", ""), "\n", "");
  p.Versao = " versao=\"1\"";
  const std::string& id = ConfigGeral().Identificador;
  // Added only when an identifier attribute is configured. For example, "Id" with batch "12" gives
  // ` Id="12"`.
  if (!id.empty()) p.IdAttr = " " + id + "=\"" + mensagem::Escapar(Response.NumeroLote) + "\"";
  p.NameSpace2 = ConfigMsgDados().GerarNSLoteRps ? p.NameSpace : std::string();
  GerarMsgDadosEmitir(Response, p);
}

void TVORuNFSeProviderNFSeBrasil::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& P) {
  // Every mode other than asynchronous gets just the prefixed root around the RPS list, with no
  // LoteRps header.
  if (Response.ModoEnvio != TmodoEnvio::meLoteAssincrono) {
    const std::string raiz = P.Prefixo + P.TagEnvio;
    Response.ArquivoEnvio = "<" + raiz + P.NameSpace + ">" + P.Xml + "</" + raiz + ">";
    return;
  }
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  const std::string& t = P.Prefixo2;
  // In the asynchronous form the outer tag takes no prefix, while the inner elements use Prefixo2.
  // QuantidadeRps counts all of the owner's notes, not the list's entries.
  Response.ArquivoEnvio = "<" + P.TagEnvio + P.NameSpace + "><LoteRps codMunicipio=\"" +
                          std::to_string(Owner().Configuracoes().Geral().CodigoMunicipio()) + "\"" + P.Versao +
                          P.NameSpace2 + P.IdAttr + ">" +
                          mensagem::Elemento(t + "NumeroLote", mensagem::Escapar(Response.NumeroLote)) +
                          mensagem::Elemento(t + "Cnpj", util::Digitos(emitente.CNPJ)) +
                          GerarTagInscMunicipal(mensagem::Escapar(emitente.InscMun), t) +
                          mensagem::Elemento(t + "QuantidadeRps", std::to_string(Owner().NotasFiscais().Count())) +
                          mensagem::Elemento(t + "ListaRps", P.Xml) + "</LoteRps></" + P.TagEnvio + ">";
}

void TVORuNFSeProviderNFSeBrasil::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response, "erros", "erro");
    // Success depends only on the error rows; "status" is copied verbatim into Situacao.
    Response.Sucesso = Response.Erros.Count() == 0;
    Response.Situacao = mensagem::Texto(&raiz, "status");
    Response.Protocolo = mensagem::Texto(&raiz, "protocolo");
    // A protocol without any digit, such as an error text, is dropped.
    if (util::Digitos(Response.Protocolo).empty()) Response.Protocolo.clear();
  });
}

std::string TVORuNFSeProviderNFSeBrasil::NormatizarRetornoLote(const std::string& ARetorno) {
  // A reply holding "RespostaLoteRps" anywhere is taken as it is.
  if (ARetorno.find("RespostaLoteRps") != std::string::npos) return ARetorno;
  // The text decoded once and escaped again as element content.
  const std::string texto = DecodificarEntidadesUmaVez(ExtrairConteudoElemento(ARetorno, "return"));
  // The "<a>" root makes RespostaLoteRps a child of the root, so LerNotasDoLote finds it the same
  // way as in a normal reply.
  return "<a><RespostaLoteRps><erros><erro>" + mensagem::Escapar(texto) + "</erro></erros></RespostaLoteRps></a>";
}

void TVORuNFSeProviderNFSeBrasil::LerNotasDoLote(TNFSeWebserviceResponse& Response, bool APorRps) {
  // An empty reply records X201 and is not parsed.
  if (Response.ArquivoRetorno.empty()) {
    Response.Erros.NovoCodigo("X201");
    return;
  }
  // A default that the reply's "status" overwrites below, and that becomes "4" once a note is
  // read.
  Response.Situacao = "3";
  Response.ArquivoRetorno = NormatizarRetornoLote(Response.ArquivoRetorno);
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    const TVORuXmlNode* resposta = mensagem::Filho(&raiz, "RespostaLoteRps");
    if (!resposta) {
      // A missing envelope is X202 for an RPS consult and X201 for a batch consult.
      Response.Erros.NovoCodigo(APorRps ? "X202" : "X201");
      return;
    }
    LerMensagensRetorno(resposta, Response, "erros", "erro");
    Response.Sucesso = Response.Erros.Count() == 0;
    Response.Situacao = mensagem::Texto(resposta, "status");
    if (APorRps) Response.Protocolo = mensagem::Texto(resposta, "protocolo");
    const TVORuXmlNode* notas = mensagem::Filho(resposta, "notas");
    if (!notas) {
      Response.Erros.NovoCodigo("X202");
      return;
    }
    const auto lista = notas->Childrens().FindAllAnyNs("nota");
    // An empty note list records X203, and the loop below then does nothing.
    if (lista.empty()) Response.Erros.NovoCodigo("X203");
    int posicao = 0;
    for (const TVORuXmlNode* n : lista) {
      const TVORuXmlNode* xml = mensagem::Filho(n, "xml");
      if (!xml) {
        // A note without "xml" records X203 and ends the loop, so the notes after it are not read.
        Response.Erros.NovoCodigo("X203");
        return;
      }
      // Positions start at 1, counted per note in reply order.
      const bool lida = LerNotaDoRetorno(Response, NotaDoComp(mensagem::Filho(xml, "CompNfse"), ++posicao), [&] {
        const TVORuXmlNode* inf =
            mensagem::Filho(mensagem::Filho(mensagem::Filho(xml, "CompNfse"), "Nfse"), "InfNfse");
        if (!inf) throw dfe::EVORuDFeException("nota sem CompNfse/Nfse/InfNfse.");
        const std::string numero = mensagem::Texto(inf, "Numero");
        // The RPS consult copies each note's data into the response, so with several notes the
        // last one read wins.
        if (APorRps) {
          Response.NumeroNota = numero;
          Response.idNota = AtributoDe(inf, "Id");
          Response.CodigoVerificacao = mensagem::Texto(inf, "CodigoVerificacao");
          Response.Data = DataFilho(inf, "DataEmissao", dfe::TVORuTipoCampo::tcDatVcto);
        }
        // The note is matched in the owner's list by its NFS-e number, and it is saved only when
        // CarregarXmlNfse returns one.
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(numero), XmlCompleto(xml));
        if (nota) SalvarXmlNfse(*nota);
      });
      if (lida) Response.Situacao = "4";
    }
  });
}

void TVORuNFSeProviderNFSeBrasil::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // The protocol alone is the request payload.
  Response.ArquivoEnvio = Response.Protocolo;
}

void TVORuNFSeProviderNFSeBrasil::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerNotasDoLote(Response, false);
}

void TVORuNFSeProviderNFSeBrasil::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  Response.ArquivoEnvio = Response.NumeroRps;
}

void TVORuNFSeProviderNFSeBrasil::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerNotasDoLote(Response, true);
}

void TVORuNFSeProviderNFSeBrasil::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // The method is set explicitly here, and the payload is the initial NFS-e number only.
  Response.Metodo = TMetodo::tmConsultarNFSe;
  Response.ArquivoEnvio = Response.InfConsultaNFSe.NumeroIniNFSe;
}

void TVORuNFSeProviderNFSeBrasil::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // The cancellation sends only the NFS-e number; no reason code goes with it.
  Response.ArquivoEnvio = Response.InfCancelamento.NumeroNFSe;
}

}  // namespace nfse
