/*
 * Implements the ABRASF 2 dialect toolkit. Free functions build each operation's SOAP carriage:
 * body templates with "{cabecalho}" and "{dados}" marks, the action, the response path and the
 * namespace declarations. A reader reads dates with the dialect's kinds, and the provider base
 * lays a dialect's table over the ABRASF 2 base configuration. Configuracao runs the base
 * configuration first and then overwrites it, in an order that matters: the table namespace comes
 * before SemNameSpace, and per-message namespaces and the header come last. Reply helpers read
 * cancellation confirmations and returned notes, and raise when a required element is missing.
 */
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

// ANameSpace is bound to APrefixo through the single declaration in Namespaces. The children keep
// no prefix, so "ws" and "GerarNfseRequest" give
// "<ws:GerarNfseRequest><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></ws:GerarNfseRequest>",
// with both parts embedded as escaped text.
TServicoNFSe ServicoCabecalhoEDados(const std::string& APrefixo, const std::string& ANameSpace,
                                    const std::string& ARequest, std::string AAcao,
                                    std::vector<std::string> ACaminhoResposta) {
  TServicoNFSe s;
  s.Acao = std::move(AAcao);
  s.Corpo = CorpoCabecalhoDados(ARequest, {.Prefixo = APrefixo + ":"});
  s.Embutir = TEmbutirMensagem::emTexto;
  s.CaminhoResposta = std::move(ACaminhoResposta);
  s.Namespaces = {"xmlns:" + APrefixo + "=\"" + ANameSpace + "\""};
  return s;
}

// Nothing is escaped and AAtributos is pasted straight after the name, so it must begin with a
// blank. For example "ns:Op" and "xml" give "<ns:Op><xml>{dados}</xml></ns:Op>".
std::string CorpoEmElemento(const std::string& AOperacao, const std::string& AElemento, const std::string& AAtributos) {
  return "<" + AOperacao + AAtributos + "><" + AElemento + ">{dados}</" + AElemento + "></" + AOperacao + ">";
}

TServicoNFSe ServicoPadraoABRASFv2(const std::string& AOperacao, const std::string& ARequest,
                                   const std::string& AResposta) {
  return ServicoCabecalhoEDados("nfse", kServicoABRASFv2, ARequest, std::string(kServicoABRASFv2) + "/" + AOperacao,
                                {"outputXML", AResposta});
}

std::string CorpoCabecalhoDados(const std::string& AElemento, const TFormaCabecalhoDados& f) {
  const std::string& q = f.PrefixoFilhos;
  // With Envoltorio "parameters" and Sufixo "S", the result is
  // "<tns:XRequest><parameters><nfseCabecMsg>…</nfseDadosMsg></parameters>S</tns:XRequest>":
  // Sufixo sits outside the wrapper but inside the operation element.
  std::string dentro = "<" + q + "nfseCabecMsg>{cabecalho}</" + q + "nfseCabecMsg><" + q + "nfseDadosMsg>{dados}</" + q +
                       "nfseDadosMsg>";
  if (!f.Envoltorio.empty()) dentro = "<" + f.Envoltorio + ">" + dentro + "</" + f.Envoltorio + ">";
  return "<" + f.Prefixo + AElemento + f.Atributos + ">" + dentro + f.Sufixo + "</" + f.Prefixo + AElemento + ">";
}

std::map<TMetodo, TServicoNFSe> BindingPadraoABRASFv2() {
  return BindingABRASFv2([](const TOperacaoABRASF& o) {
    // Every operation's request element is its name plus "Request", and its answer element is the
    // operation's Resposta.
    return ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request", o.Resposta);
  });
}

TDialetoWebNFSe WebPadraoABRASFv2() {
  return TDialetoWebNFSe{
      .Transporte = TTransporteNFSe::Soap11,
      .MimeType = "text/xml",
      .MetodoHttp = "POST",
      .UseOuterXml = true,
      .Servicos = BindingPadraoABRASFv2(),
      .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarPrefixosPadrao},
  };
}

TDialetoWebNFSe WebPadraoABRASFv2(std::vector<TLimpezaRetorno> ALimpezas) {
  TDialetoWebNFSe web = WebPadraoABRASFv2();
  // The list replaces the standard clean-up rather than adding to it; an empty vector leaves the
  // replies with no clean-up steps.
  web.Limpezas = std::move(ALimpezas);
  return web;
}

TServicoNFSe ServicoXmlDireto(const std::string& APrefixo, const std::string& AOperacao, const std::string& ASufixo,
                              const std::string& AResposta, std::vector<std::string> ANamespaces) {
  TServicoNFSe s;
  s.Acao = AOperacao;
  s.Corpo = "<" + APrefixo + ":" + AOperacao + ">{dados}" + ASufixo + "</" + APrefixo + ":" + AOperacao + ">";
  // emXml inserts the message as XML instead of escaping it, and the action is the bare operation
  // name with no namespace.
  s.Embutir = TEmbutirMensagem::emXml;
  s.CaminhoResposta = {AResposta};
  s.Namespaces = std::move(ANamespaces);
  return s;
}

int SubVersaoMunicipio(const TConfigGeral& AGeral) {
  // The value is trimmed first, so " 2 " reads as 2; a missing or non-numeric value gives 0.
  return platform::StrToIntDef(platform::Trim(AGeral.Params.ValorParametro("SubVersao")), 0);
}

platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataEmissao(dfe::TVORuXmlNode* ANode) {
  // Each date reader takes the first child of that name and reads it with the kind chosen in
  // FAjustes. The RPS reader uses the same "DataEmissao" element but its own kind, DataEmissaoRps.
  return ObterConteudo(mensagem::Filho(ANode, "DataEmissao"), FAjustes.DataEmissao).AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerCompetencia(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "Competencia"), FAjustes.Competencia).AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataEmissaoRps(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "DataEmissao"), FAjustes.DataEmissaoRps).AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataHoraCancelamento(dfe::TVORuXmlNode* ANode) {
  // The element name itself comes from the tweaks; it is "DataHora" unless the dialect changes it.
  return ObterConteudo(mensagem::Filho(ANode, FAjustes.ElementoDataCancelamento), FAjustes.DataHoraCancelamento)
      .AsDateTime();
}
platform::TDateTime TNFSeR_DialetoABRASFv2::LerDataHora(dfe::TVORuXmlNode* ANode) {
  return ObterConteudo(mensagem::Filho(ANode, "DataHora"), FAjustes.DataHora).AsDateTime();
}

void TVORuNFSeProviderDialetoABRASFv2::Configuracao() {
  // The base runs first so that every value below overwrites its default; optionals left unset
  // keep the base value.
  TVORuNFSeProviderABRASFv2::Configuracao();
  const TDialetoABRASFv2& d = Dialeto();
  TConfigGeral& g = ConfigGeral();
  if (d.QuebradeLinha) g.QuebradeLinha = *d.QuebradeLinha;
  if (d.ConsultaPorFaixaPreencherNumNfseFinal) g.ConsultaPorFaixaPreencherNumNfseFinal = *d.ConsultaPorFaixaPreencherNumNfseFinal;
  // The whole authentication record is replaced before RequerLogin, so a RequerLogin the table
  // sets survives.
  if (d.Autenticacao) g.Autenticacao = *d.Autenticacao;
  if (d.RequerLogin) g.Autenticacao.RequerLogin = *d.RequerLogin;
  if (d.ConsultaNFSe) g.ConsultaNFSe = *d.ConsultaNFSe;
  if (d.CancPreencherCodVerificacao) g.CancPreencherCodVerificacao = *d.CancPreencherCodVerificacao;
  if (d.GerarNSLoteRps) ConfigMsgDados().GerarNSLoteRps = true;
  if (d.UsarNumLoteConsLote) ConfigMsgDados().UsarNumLoteConsLote = true;
  if (d.SemValidarSchema) ConfigSchemas().Validar = false;
  if (d.XMLNameSpaceDaTabela) {
    // Needed by the operations the client binds: the others end in its
    // refusal of a service it does not offer.
    std::vector<TMetodo> ligadas;
    for (const auto& [metodo, servico] : d.Web.Servicos) ligadas.push_back(metodo);
    SetXmlNameSpace(NameSpaceDaTabela("XMLNameSpace", false, std::move(ligadas)));
    // A header built earlier still carries the old namespace, so it is rebuilt under the new one.
    if (d.Configuracao.CabecalhoPadrao) ConfigMsgDados().DadosCabecalho = GerarCabecalho("");
  }
  // AjustesLeitor is virtual and may depend on the municipality the base configuration has just
  // loaded. The provider's reply steps reuse the same date kinds.
  const TAjustesLeitorABRASFv2 leitor = AjustesLeitor();
  FpFormatoDataEmissao = leitor.DataEmissao;
  FpFormatoDataHora = leitor.DataHoraCancelamento;
  FpFormatoDataRecebimento = leitor.DataRecebimento;
  if (d.GerarPrestadorLoteRps) ConfigMsgDados().GerarPrestadorLoteRps = true;
  // This comes after the table namespace, so SemNameSpace wins when both are set.
  if (d.SemNameSpace) SetXmlNameSpace("");
  bool assinar = true;
  // Under Sempre, assinar stays true. Otherwise both conditions must hold: signing left to the
  // provider, and no "NaoAssinar" in the "Assinar" parameter.
  if (d.CondicaoAssinar == TCondicaoAssinatura::ConfigProvedorSalvoNaoAssinar)
    assinar = ConfigAssinar().Assinaturas == TAssinaturas::taConfigProvedor &&
              !g.Params.ParamTemValor("Assinar", "NaoAssinar");
  if (assinar)
    for (bool TConfigAssinar::*flag : d.Assinar) ConfigAssinar().*flag = true;
  if (d.CancPreencherMotivo) g.CancPreencherMotivo = *d.CancPreencherMotivo;
  if (d.ImprimirOptanteSN) g.ImprimirOptanteSN = *d.ImprimirOptanteSN;
  // These run after the general namespace so that they override it for their own element only.
  for (const auto& [elemento, ns] : d.NameSpacesMensagens) (ConfigMsgDados().*elemento).xmlns = ns;
  for (const auto& [elemento, doc] : d.DocElementos) (ConfigMsgDados().*elemento).DocElemento = doc;
  // The header comes last; an empty NameSpaceCabecalho keeps whichever header was built before.
  if (!d.NameSpaceCabecalho.empty()) ConfigMsgDados().DadosCabecalho = GerarCabecalho(d.NameSpaceCabecalho);
}

bool TVORuNFSeProviderDialetoABRASFv2::VerificarAlerta(const std::string& ACodigo, const std::string& AMensagem,
                                                       const std::string& ACorrecao) {
  const std::string& sempre = Dialeto().CodigoAlerta;
  // An empty CodigoAlerta disables the match, so an empty code is not forced to be an alert.
  return (!sempre.empty() && ACodigo == sempre) ||
         TVORuNFSeProviderABRASFv2::VerificarAlerta(ACodigo, AMensagem, ACorrecao);
}

bool TVORuNFSeProviderDialetoABRASFv2::VerificarErro(const std::string& ACodigo, const std::string& AMensagem,
                                                     const std::string& ACorrecao) {
  const std::string& sempre = Dialeto().CodigoAlerta;
  // The negated match means a message carrying CodigoAlerta is never an error; every other code is
  // left to the base rule.
  return !(!sempre.empty() && ACodigo == sempre) &&
         TVORuNFSeProviderABRASFv2::VerificarErro(ACodigo, AMensagem, ACorrecao);
}

void TVORuNFSeProviderDialetoSubVersao::Configuracao() {
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  // This is read after the dialect configuration has loaded the municipality parameters, and it
  // gives 0 when "SubVersao" is absent.
  FSubVersao = SubVersaoMunicipio(ConfigGeral());
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderDialetoABRASFv2::CriarLeitorXml(TNFSe& ANFSe) {
  // The reader gets the same AjustesLeitor() kinds the reply steps use. shared_from_this requires
  // the provider to be owned by a shared_ptr.
  return CriarLeitorNFSe<TNFSeR_DialetoABRASFv2>(shared_from_this(), ANFSe, AjustesLeitor());
}

bool TVORuNFSeProviderDialetoABRASFv2::EmHomologacao() const {
  // Only ambient code 2 gives true.
  return Owner().Configuracoes().WebServices().AmbienteCodigo() == 2;
}

TVORuNFSeServicosDispobilizados ServicosABRASFv2Sem(
    std::initializer_list<bool TVORuNFSeServicosDispobilizados::*> AFora) {
  TVORuNFSeServicosDispobilizados s{.EnviarLoteAssincrono = true,
                                    .EnviarLoteSincrono = true,
                                    .EnviarUnitario = true,
                                    .ConsultarLote = true,
                                    .ConsultarRps = true,
                                    .ConsultarFaixaNfse = true,
                                    .ConsultarServicoPrestado = true,
                                    .ConsultarServicoTomado = true,
                                    .CancelarNfse = true,
                                    .SubstituirNfse = true};
  // All ten services start on and those named are switched off; repeated names are harmless, and
  // an empty list keeps all ten.
  for (bool TVORuNFSeServicosDispobilizados::*servico : AFora) s.*servico = false;
  return s;
}

bool TVORuNFSeProviderDialetoABRASFv2::EmitirSemLote(TNFSeEmiteResponse& Response, const TNFSeParamsResponse& P) {
  // In the two batch modes this returns false and leaves ArquivoEnvio untouched, so the caller
  // builds the batch.
  if (Response.ModoEnvio == TmodoEnvio::meLoteAssincrono || Response.ModoEnvio == TmodoEnvio::meLoteSincrono)
    return false;
  // P.NameSpace is pasted straight after the tag, so it needs its leading blank: "GerarNfseEnvio"
  // with " xmlns=\"n\"" gives "<GerarNfseEnvio xmlns=\"n\">…</GerarNfseEnvio>".
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + P.Xml + "</" + P.Prefixo + P.TagEnvio + ">";
  return true;
}

void TVORuNFSeProviderDialetoABRASFv2::CancelamentoComMunicipioDoComponente(TNFSeCancelaNFSeResponse& Response,
                                                                            TNFSeParamsResponse& Params) {
  TInfCancelamento& c = Response.InfCancelamento;
  // The request's municipality is saved and then restored after generation, so the response keeps
  // the caller's value. Clearing NameSpace2 drops the second namespace.
  const auto municipio = c.CodMunicipio;
  c.CodMunicipio = Owner().Configuracoes().Geral().CodigoMunicipio();
  Params.NameSpace2.clear();
  TVORuNFSeProviderABRASFv2::GerarMsgDadosCancelaNFSe(Response, Params);
  c.CodMunicipio = municipio;
}

void TVORuNFSeProviderDialetoABRASFv2::GuardarNotaDaConsultaPorRps(dfe::TVORuXmlNode* AComp,
                                                                   dfe::TVORuXmlNode* AInfNfse,
                                                                   const std::string& ANumeroRps,
                                                                   TNFSeConsultaNFSeporRpsResponse& Response) {
  // The response fields are filled before the note is chosen, because the NFS-e number read here
  // is the first key of NotaDaNfseOuDoRps.
  Response.NumeroNota = mensagem::Texto(AInfNfse, "Numero");
  Response.CodigoVerificacao = mensagem::Texto(AInfNfse, "CodigoVerificacao");
  Response.Data =
      dfe::ObterConteudoDoNo(mensagem::Filho(AInfNfse, "DataEmissao"), FpFormatoDataEmissao).AsDateTime();
  GuardarCompNfse(AComp, NotaDaNfseOuDoRps(Response.NumeroNota, ANumeroRps));
}

void LerConfirmacaoCancelamento(const dfe::TVORuXmlNode* AConfirmacao, TRetCancelamento& ARet) {
  using mensagem::Filho;
  using mensagem::Texto;
  // "DataHora" is optional, read with Filho, and always as tcDatHor rather than the dialect's
  // DataHora kind. "Pedido", "InfPedidoCancelamento" and "IdentificacaoNfse" raise when absent.
  ARet.DataHora =
      dfe::ObterConteudoDoNo(Filho(AConfirmacao, "DataHora"), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
  const dfe::TVORuXmlNode* inf = FilhoObrigatorio(FilhoObrigatorio(AConfirmacao, "Pedido"), "InfPedidoCancelamento");
  ARet.Pedido.CodigoCancelamento = Texto(inf, "CodigoCancelamento");
  const dfe::TVORuXmlNode* id = FilhoObrigatorio(inf, "IdentificacaoNfse");
  TIdentificacaoNfse& n = ARet.Pedido.IdentificacaoNfse;
  n.Numero = Texto(id, "Numero");
  // When "CpfCnpj" is present, an empty "Cnpj" falls back to "Cpf", which is stored in the Cnpj
  // field. Without "CpfCnpj", a bare "Cnpj" child is read.
  if (const dfe::TVORuXmlNode* cpfCnpj = Filho(id, "CpfCnpj")) {
    n.Cnpj = Texto(cpfCnpj, "Cnpj");
    if (n.Cnpj.empty()) n.Cnpj = Texto(cpfCnpj, "Cpf");
  } else {
    n.Cnpj = Texto(id, "Cnpj");
  }
  n.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  n.CodigoMunicipio = Texto(id, "CodigoMunicipio");
}

dfe::TVORuXmlNode* FilhoObrigatorio(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  dfe::TVORuXmlNode* filho = mensagem::Filho(ANo, ANome);
  if (!filho) throw dfe::EVORuDFeException("Elemento " + std::string(ANome) + " não encontrado no retorno.");
  return filho;
}

TServicoNFSe ServicoNfsecabecmsg(const TOperacaoABRASF& AOperacao, const std::string& ANameSpace) {
  const std::string& op = AOperacao.Operacao;
  // The action is empty and the answer path is "<op>Return" then Resposta. For example "GerarNfse"
  // gives "<def:GerarNfse><Nfsecabecmsg>{cabecalho}</Nfsecabecmsg>…</def:GerarNfse>".
  return {.Acao = "",
          .Corpo = "<def:" + op + "><Nfsecabecmsg>{cabecalho}</Nfsecabecmsg><Nfsedadosmsg>{dados}</Nfsedadosmsg></def:" +
                   op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Return", AOperacao.Resposta},
          .Namespaces = {"xmlns:def=\"" + ANameSpace + "\""}};
}

std::string InserirAntes(const std::string& ATexto, std::string_view AAncora, const std::string& AInserido) {
  // Only the first occurrence counts. For example, "<a></a>", "</a>" and "<b/>" give
  // "<a><b/></a>".
  const std::size_t p = ATexto.find(AAncora);
  if (p == std::string::npos) return ATexto;
  return ATexto.substr(0, p) + AInserido + ATexto.substr(p);
}

void TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  // The schema check sees the full namespaced request; the namespaces are taken off only after it
  // has passed.
  TVORuNFSeProviderABRASFv2::ValidarSchema(Response, AMetodo);
  RetirarNameSpace(Response.ArquivoEnvio, Dialeto().RetirarNameSpace);
}

}  // namespace nfse
